// Quitting leaves nothing of a clip's subtitle in the temporary folder: the
// folder its movie keeps the subtitle's copies in goes when the program
// quits, as the program's own temporary root does.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <QComboBox>
#include "LaunchedShellTest.h"
#include "ProjectSaving.h"
#include "TestSupport.h"
#include "lumenta/IMovie.h"
#include "model/DVDTitleData.h"
#include "model/MediaData.h"
#include "storage/ProjectDocument.h"
#include "videoedit/VideoEditSubtitleTab.h"
#include "videoedit/VideoEditWindowController.h"

namespace {

class SubtitleFoldersOnQuit : public LaunchedShellTest {
protected:
    // In the temporary folder of the launched program.
    QStringList subtitleFolders() const
    {
        return QDir(shell->folders.tmp())
            .entryList({"lumenta-subtitle-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir scratch = testsupport::makeTempDir();
};

}  // namespace

TEST_F(SubtitleFoldersOnQuit, TheSubtitleCopiesGoWhenTheProgramQuits)
{
    const QString clip = scratch.filePath("clip.mp4");
    ASSERT_TRUE(testsupport::makeTestClip(clip, 2.0));
    const QString subtitle = scratch.filePath("clip.srt");
    QFile srt(subtitle);
    ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
    srt.write("1\n00:00:00,500 --> 00:00:01,500\nHello\n\n");
    srt.close();
    import({clip}, &ListEditViewController::addVideoToListAction, 1);
    {
        // Chosen on the video edit sheet's subtitle page.
        const auto media =
            listEditor()->currentDVDPage()->titleDataArray().value(0)->mediaDataArray().value(0);
        ASSERT_TRUE(media);
        auto* sheet = dynamic_cast<VideoEditWindowController*>(
            ControllerFunction::videoEditController(shell->delegate.get()));
        ASSERT_TRUE(sheet);
        sheet->updateWindowWithMedia(media);
        sheet->pause();
        sheet->segmentSelectChanged(3);
        VideoEditSubtitleTab& page = *sheet->subtitleTab();
        page.addSubtitlePathToList(subtitle);
        QCoreApplication::processEvents();
        emit page.subtitlePathButton()->activated(page.subtitlePathButton()->count() - 1);
        ASSERT_TRUE(media->ffmovie()->hasSubtitle()) << page.subtitleProblem().toStdString();
        sheet->doneVideoEdit();
    }
    ASSERT_FALSE(subtitleFolders().isEmpty());

    // Saved, and opened again as the program opens a project.
    const QString project = scratch.filePath("With Subtitle.brisane");
    QString error;
    ASSERT_TRUE(testsupport::saveProject({shell->delegate->dateResource(), shell->delegate->dvd()},
                                         project, &error))
        << qPrintable(error);
    ASSERT_TRUE(shell->delegate->loadDocumentAtPath(project));
    QTest::qWait(500);

    // Quit as the program quits: the main window closed, then the end of
    // main(), where the delegate goes.
    shell->delegate->mainWindowDidClose();
    shell->delegate.reset();
    EXPECT_EQ(subtitleFolders().join(", ").toStdString(), "");
}
