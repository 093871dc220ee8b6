// A movie still held when the program ends (by a worker that has not
// finished, or a production quit half way) never goes, and neither did the
// folder of its subtitle's copies: every quit in such a state left a
// "lumenta-subtitle-*" folder in the temporary folder. It goes when the
// program exits.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "ChildTestRun.h"
#include "TestSupport.h"
#include "lumenta/LMFFMovie.h"

namespace {

// The temporary folder of the child run that holds a movie to its end.
const char* const HeldVariable = "BRISANE_TEST_HELD_SUBTITLE_TMP";

QStringList subtitleFolders(const QString& temporary)
{
    return QDir(temporary).entryList({"lumenta-subtitle-*"},
                                     QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

TEST(SubtitleFoldersAtExit, AMovieStillHeldAtTheEndLeavesNoSubtitleFolder)
{
    if (const QString temporary = qEnvironmentVariable(HeldVariable); !temporary.isEmpty()) {
        // The child: a movie with a subtitle, held beyond the program's end.
        const QString srt = QDir(temporary).filePath("../held.srt");
        QFile file(srt);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1\n00:00:00,500 --> 00:00:01,500\nHeld\n\n");
        file.close();
        auto* held = new LMFFMovie::Ptr(LMFFMovie::create());
        ASSERT_TRUE((*held)->openSubtitle(srt)) << qPrintable((*held)->subtitleError());
        ASSERT_EQ(subtitleFolders(temporary).size(), 1);
        return;
    }
    QTemporaryDir scratch = testsupport::makeTempDir();
    const QString temporary = scratch.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(temporary));
    testsupport::rerunWithVariables(
        "SubtitleFoldersAtExit.AMovieStillHeldAtTheEndLeavesNoSubtitleFolder",
        {{HeldVariable, temporary}, {"TMPDIR", temporary}});
    EXPECT_EQ(subtitleFolders(temporary).join(", ").toStdString(), "");
}
