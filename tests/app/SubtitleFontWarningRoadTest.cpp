// The warning before production about subtitles no font here can show, on
// the program's own road: one clip imported twice through the title list's
// open panel (two titles whose clips have the same name), a third title of
// another clip, a Chinese subtitle on the first, a Japanese one on the
// second, none on the third; then the sheet's Start, with fontconfig pointed
// at the Latin fonts alone, as imported and again after a save and a reopen
// as the desktop hands the project over.
//
// The warning names each title as the list shows it and the subtitle file
// the user chose (never the project's copy of it), once for the clips that
// share it, and each character by its code as well, since the characters
// no font here has show as boxes in the alert too. The fonts are checked off
// the main thread, with the sheet saying so and taking no second Start, and
// loaded once for all the subtitles; Cancel drops the check.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include "LaunchedShellTest.h"
#include "TestSupport.h"
#include "lumenta/SubtitleFonts.h"
#include "media/SubtitleFileOpener.h"
#include "model/DVDFileSource.h"
#include "model/DVDPage.h"
#include "model/DVDResource.h"
#include "model/DVDTitleData.h"
#include "model/MediaData.h"
#include "shell/AppDelegate.h"
#include "shell/BurnSettingWindow.h"
#include "shell/MainWindowController.h"
#include "shell/core/BurnSettingRules.h"

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray cue(const char* text)
{
    return QByteArray("1\n00:00:00,200 --> 00:00:01,000\n") + text + "\n\n";
}

class SubtitleFontWarningRoadTest : public LaunchedShellTest {
protected:
    void SetUp() override
    {
        LaunchedShellTest::SetUp();
        AppDelegate::setProjectChooser(
            [this](AppDelegate::ProjectPanel, QWidget*) { return saved; });
        root = shell->folders.root();
        saved = root + "/Fonts.brisane";
        latinOnly = root + "/latin-fonts.conf";
        ASSERT_TRUE(writeFile(latinOnly, QString("<?xml version=\"1.0\"?>\n<fontconfig>\n"
                                                 "<dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                                                 "<cachedir>%1/font-cache</cachedir>\n"
                                                 "</fontconfig>\n")
                                             .arg(root)
                                             .toUtf8()));
    }
    void TearDown() override
    {
        qunsetenv("FONTCONFIG_FILE");
        AppDelegate::setProjectChooser(nullptr);
        LaunchedShellTest::TearDown();
    }

    AppDelegate& delegate() const { return *shell->delegate; }
    testsupport::RecordingAlertService& alerts() const { return *shell->services.alerts; }

    QList<MediaData::Ptr> firstClips() const
    {
        QList<MediaData::Ptr> clips;
        for (const auto& title : listEditor()->currentDVDPage()->titleDataArray()) {
            clips.append(title->mediaDataArray().value(0));
        }
        return clips;
    }

    // Presses Start on the burn sheet with the Latin fonts alone, answers
    // "Stop Burn" to the warning and returns its words.
    QString warningAtStart()
    {
        for (const auto& page : delegate().dvd()->pageArray()) {
            page->setMenuDuration(1.0);
        }
        BurnSettingWindow* sheet = burnSheet(BurnSettingRules::BurnFolder, root, "Fonts");
        EXPECT_TRUE(sheet->startButton()->isEnabled());

        alerts().alerts.clear();
        alerts().answers = {AlertService::AlternateReturn};
        qputenv("FONTCONFIG_FILE", latinOnly.toUtf8());
        const int loadsBefore = SubtitleFonts::loads();
        EXPECT_FALSE(sheet->startBurnAction().has_value());
        EXPECT_TRUE(sheet->isCheckingFonts()) << "checked off the main thread";
        EXPECT_FALSE(sheet->startButton()->isEnabled());
        EXPECT_FALSE(sheet->dvdNameField()->isEnabled());
        EXPECT_TRUE(sheet->statusString().startsWith("Checking"))
            << qPrintable(sheet->statusString());
        testsupport::writeArtifact(sheet->grab().toImage(), "burn-sheet-checking-fonts.png");
        EXPECT_FALSE(sheet->startBurnAction().has_value()) << "no second start meanwhile";
        EXPECT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isCheckingFonts(); }, 60000));
        qunsetenv("FONTCONFIG_FILE");
        EXPECT_EQ(SubtitleFonts::loads() - loadsBefore, 1) << "the fonts are loaded once";
        EXPECT_TRUE(sheet->startButton()->isEnabled()) << "stopped at the warning";
        EXPECT_TRUE(sheet->dvdNameField()->isEnabled());
        EXPECT_EQ(sheet->statusString(), BurnSettingRules::ReadyToBurn);
        EXPECT_EQ(sheet->dvdBurner(), nullptr) << "nothing made";
        if (alerts().alerts.size() != 1) {
            ADD_FAILURE() << "alerts: " << qPrintable(alerts().messages().join('|'));
            return {};
        }
        EXPECT_EQ(alerts().alerts[0].content.message, "No font here can show some subtitles.");
        return alerts().alerts[0].content.informativeText;
    }

    QString root;
    QString saved;
    QString latinOnly;
};

TEST_F(SubtitleFontWarningRoadTest, NamesTheTitlesAndTheChosenFilesAlsoAfterAReopen)
{
    const QString film = root + "/film.mp4";
    const QString other = root + "/other.mp4";
    ASSERT_TRUE(testsupport::makeTestClip(film, 2.0));
    ASSERT_TRUE(testsupport::makeTestClip(other, 2.0));
    import({film}, &ListEditViewController::addVideoToListAction, 1);
    import({film}, &ListEditViewController::addVideoToListAction, 2);
    import({other}, &ListEditViewController::addVideoToListAction, 3);
    const QList<MediaData::Ptr> clips = firstClips();
    ASSERT_EQ(clips.size(), 3);
    ASSERT_TRUE(clips[0] && clips[1] && clips[2]);
    ASSERT_EQ(clips[0]->name(), clips[1]->name()) << "one clip's name for both titles";
    const QString chinese = root + "/chinese.srt";
    const QString japanese = root + "/japanese.srt";
    ASSERT_TRUE(writeFile(chinese, cue("你好，世界")));
    ASSERT_TRUE(writeFile(japanese, cue("こんにちは")));
    ASSERT_TRUE(SubtitleFileOpener::openSubtitlePath(*clips[0]->vcmovie(), chinese).hasSubtitle);
    ASSERT_TRUE(SubtitleFileOpener::openSubtitlePath(*clips[1]->vcmovie(), japanese).hasSubtitle);

    const QString expected =
        "Title \"Title_0\" on \"Menu Page_0\": the subtitle \"chinese.srt\" cannot show "
        "你 (U+4F60), 好 (U+597D), ， (U+FF0C), 世 (U+4E16), 界 (U+754C)\n"
        "Title \"Title_1\" on \"Menu Page_0\": the subtitle \"japanese.srt\" cannot show "
        "こ (U+3053), ん (U+3093), に (U+306B), ち (U+3061), は (U+306F)\n";
    {
        SCOPED_TRACE("as imported");
        const QString told = warningAtStart();
        EXPECT_TRUE(told.startsWith(expected)) << qPrintable(told);
    }

    alerts().alerts.clear();
    delegate().saveProjectAction();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !delegate().isBusy(); }, 60000));
    ASSERT_TRUE(alerts().alerts.isEmpty()) << qPrintable(alerts().messages().join('|'));
    ASSERT_TRUE(delegate().AppDelegate::applicationOpenFile(saved));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !delegate().isBusy(); }, 60000));
    ASSERT_TRUE(alerts().alerts.isEmpty()) << qPrintable(alerts().messages().join('|'));
    const QList<MediaData::Ptr> reopened = firstClips();
    ASSERT_EQ(reopened.size(), 3);
    ASSERT_TRUE(reopened[0] && reopened[0]->subtitleFileSource());
    ASSERT_TRUE(reopened[0]->subtitleFileSource()->path().startsWith(saved + "/"))
        << "the subtitle is read from the project's copy";
    {
        SCOPED_TRACE("saved and reopened");
        const QString told = warningAtStart();
        EXPECT_TRUE(told.startsWith(expected)) << qPrintable(told);
        EXPECT_FALSE(told.contains(DVDFileSource::FolderName)) << qPrintable(told);
    }

    // Cancel while the fonts are checked: the check is dropped, and nothing
    // is told or made when it ends.
    BurnSettingWindow* sheet = burnSheet(BurnSettingRules::BurnFolder, root, "Fonts");
    alerts().alerts.clear();
    qputenv("FONTCONFIG_FILE", latinOnly.toUtf8());
    EXPECT_FALSE(sheet->startBurnAction().has_value());
    ASSERT_TRUE(sheet->isCheckingFonts());
    sheet->cancelBurnAction();
    EXPECT_FALSE(sheet->isCheckingFonts());
    EXPECT_TRUE(sheet->dvdNameField()->isEnabled());
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(alerts().alerts.isEmpty()) << qPrintable(alerts().messages().join('|'));
    EXPECT_EQ(sheet->dvdBurner(), nullptr);
}

// Six clips of one recording with one subtitle file of a character no font
// here has: one line names the file, the first clip and the others by their
// number, and the character with its code.
TEST_F(SubtitleFontWarningRoadTest, OneLinePerSubtitleFileNamesTheCharacterByItsCode)
{
    const QString film = root + "/film.mp4";
    ASSERT_TRUE(testsupport::makeTestClip(film, 2.0));
    for (int titles = 1; titles <= 6; ++titles) {
        import({film}, &ListEditViewController::addVideoToListAction, titles);
    }
    const QString emoji = root + "/emoji.srt";
    ASSERT_TRUE(writeFile(emoji, cue("Hello \xF0\x9F\xA6\x84")));
    for (const MediaData::Ptr& clip : firstClips()) {
        ASSERT_TRUE(clip);
        ASSERT_TRUE(SubtitleFileOpener::openSubtitlePath(*clip->vcmovie(), emoji).hasSubtitle);
    }

    const QString told = warningAtStart();
    EXPECT_TRUE(
        told.startsWith("Title \"Title_0\" on \"Menu Page_0\" and 5 other clips: the "
                        "subtitle \"emoji.srt\" cannot show \U0001F984 (U+1F984)\n"))
        << qPrintable(told);
    EXPECT_EQ(told.count("emoji.srt"), 1) << qPrintable(told);
}

}  // namespace
