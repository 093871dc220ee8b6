// The sheet's subtitle page with real widgets offscreen over a real movie:
// files in every encoding open and show their text, the UTF-8 copy is gone
// after every call, a file that gives no subtitles keeps its path and shows
// why, the chooser appends (twice when chosen twice) and cancelling it
// changes nothing, the subtitles stay on later frames and after a seek, and
// the font, colour and position reach the movie only as described.
//
// When BRISANE_TEST_ARTIFACTS names a folder, a screenshot of the page with a
// Japanese subtitle in the picture is written there.
#include <gtest/gtest.h>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

#include "RecordingControllers.h"
#include "RecordingServices.h"
#include "SpinBoxArrows.h"
#include "SubtitleFixtures.h"
#include "UserFolders.h"
#include "VideoEditTestSupport.h"
#include "common/FileManagerExtention.h"
#include "media/SubtitleFileOpener.h"
#include "media/VideoEditPlayer.h"
#include "videoedit/SubtitleFontComboBox.h"
#include "videoedit/VideoEditSubtitleTab.h"
#include "videoedit/VideoEditTabView.h"
#include "videoedit/VideoEditWindowController.h"

using namespace videoedittest;
using namespace subtitlefixtures;

namespace {

// Three passes of the event loop, so that work posted while handling one event also runs before
// the test checks what the sheet or the movie holds.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

// Bright pixels in the lower third of a picture over black: subtitle text.
int lowerThirdInk(const QImage& picture)
{
    int ink = 0;
    // Only the rows from two thirds of the height down are counted, and a pixel counts when its
    // grey is above 150; a 320 by 180 picture gives rows 120 to 179, 19200 pixels looked at.
    for (int y = picture.height() * 2 / 3; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            ink += qGray(picture.pixel(x, y)) > 150 ? 1 : 0;
        }
    }
    return ink;
}

// Names of the files left in the temporary folder the subtitle opener uses; the tests expect none
// after each call, and print the names when some remain.
QStringList copiesLeft()
{
    const QDir folder(
        FileManagerExtention::tempFileDirectory(SubtitleFileOpener::temporaryFolderName()));
    // Hidden is included so a dot-file left there still counts; NoDotAndDotDot keeps the two
    // directory entries out of the list.
    return folder.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Each test gets its own clip, movie and sheet over one clip file made for the whole suite, with
// the sheet already on the subtitle page.
class SubtitleTab : public ::testing::Test {
protected:
    // The clip file is made once, and its folder is held on the heap so it lives across all tests
    // until TearDownTestSuite deletes it; a failed ASSERT here only leaves this function.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir(testsupport::makeTempDir());
        ASSERT_TRUE(makeTwoToneClip(s_dir->filePath("clip.mp4")));
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    // Builds the clip from the shared file: an item whose movie must be an LMFFMovie, a section
    // from 0 to the movie's full duration, and a paused sheet turned to page 3.
    void SetUp() override
    {
        ASSERT_TRUE(folders.isValid());
        const VCMovie::Ptr item = VCMovie::movieWithPath(s_dir->filePath("clip.mp4"));
        ASSERT_TRUE(item);
        movie = std::dynamic_pointer_cast<LMFFMovie>(item->movie());
        ASSERT_TRUE(movie);
        movie->setOutputVideoSize(QSizeF(320, 180));
        section = std::make_shared<MediaSectionItem>();
        section->setStartTimeInMedia(0);
        section->setEndTimeInMedia(movie->duration());
        clip = std::make_shared<MediaData>();
        clip->setVcmovie(item);
        clip->setSectionItem(section);
        // The item and the section are set on the clip before the sheet is given it, so the sheet
        // reads a complete clip.
        sheet.updateWindowWithMedia(clip);
        sheet.pause();
        sheet.segmentSelectChanged(3);
        settle();
    }
    // Each test leaves the sheet through doneVideoEdit, also when a check failed.
    void TearDown() override { sheet.doneVideoEdit(); }

    VideoEditSubtitleTab& tab() { return *sheet.subtitleTab(); }
    VCMovie::Ptr item() const { return clip->vcmovie(); }
    // Writes into this test's own folder; EXPECT rather than ASSERT because the helper returns a
    // value, so the path comes back even when the write failed.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
    // Chooses the file through the pop-up and the chooser.
    void choose(const QString& path)
    {
        // Row 0 of the file pop-up is the Load Subtitle entry, which opens the file chooser.
        tab().subtitlePathButton()->activated(0);
        QFileDialog* chooser = tab().subtitleFileDialog();
        ASSERT_TRUE(chooser);
        chooser->selectFile(path);
        // Through QDialog the call is public; being virtual it still runs the chooser's own
        // accept, which takes the selected file.
        static_cast<QDialog*>(chooser)->accept();  // as the Open button does
        settle();
    }
    // Picks the encoding row whose item data is the value; when a file is already chosen the tests
    // expect it to be opened again in that encoding.
    void chooseEncoding(quint64 encoding)
    {
        QComboBox* box = tab().subtitleEncodingButton();
        box->activated(box->findData(QVariant::fromValue(encoding)));
        settle();
    }
    // An empty string when the movie's subtitle yields no text.
    QString shownText() const { return movie->subtitle().toString().value_or(QString()); }

    static inline QTemporaryDir* s_dir = nullptr;
    testsupport::UserFolders folders;
    QTemporaryDir dir = testsupport::makeTempDir();
    testsupport::InstalledControllers installed;
    LMFFMovie::Ptr movie;
    std::shared_ptr<MediaSectionItem> section;
    std::shared_ptr<MediaData> clip;
    // Declared after installed, so it is built after the controllers it is handed and destroyed
    // before them.
    VideoEditWindowController sheet{nullptr, installed.mainController};
};

// Every fixture is opened twice, once under Automatic and once under its own row, and must show
// the same text, leave no copy and show no problem.
TEST_F(SubtitleTab, EveryEncodingOpensUnderAutomaticAndItsOwnRowLeavingNoCopy)
{
    for (const Fixture& fixture : fixtures()) {
        SCOPED_TRACE(fixture.label);
        const QString path =
            file(QString("%1.srt").arg(fixture.label), encode(fixture.text, fixture.iconvName));
        chooseEncoding(SubtitleEncodings::kAutomatic);
        choose(path);
        EXPECT_EQ(item()->subtitlePath(), path);
        EXPECT_TRUE(movie->hasSubtitle());
        EXPECT_EQ(shownText(), fixture.text);
        EXPECT_TRUE(copiesLeft().isEmpty()) << copiesLeft().join(", ").toStdString();
        EXPECT_TRUE(tab().subtitleProblemLabel()->text().isEmpty());

        // The row change alone reopens the file; both pop-ups must then show the new row and the
        // same path.
        chooseEncoding(fixture.row);  // opens the same file again
        EXPECT_EQ(item()->subtitleEncoding(), fixture.row);
        EXPECT_EQ(shownText(), fixture.text);
        EXPECT_TRUE(copiesLeft().isEmpty());
        EXPECT_EQ(tab().subtitleEncodingButton()->currentData().value<quint64>(), fixture.row);
        EXPECT_EQ(tab().subtitlePathButton()->currentData().toString(), path);
    }
}

// The Big5 fixture is the last one; opened with UTF-8 chosen, it still shows its text, while the
// stored choice stays UTF-8.
TEST_F(SubtitleTab, AnExplicitWrongEncodingFallsBack)
{
    const Fixture& big5 = fixtures().last();
    const QString path = file("big5.srt", encode(big5.text, big5.iconvName));
    chooseEncoding(SubtitleEncodings::kUTF8);
    choose(path);
    EXPECT_EQ(item()->subtitleEncoding(), SubtitleEncodings::kUTF8) << "the choice stays";
    EXPECT_EQ(shownText(), big5.text);
}

TEST_F(SubtitleTab, GarbageLeavesNoSubtitleKeepsThePathAndShowsWhy)
{
    const QString good = file("good.srt", fixtures().first().text.toUtf8());
    choose(good);
    ASSERT_TRUE(movie->hasSubtitle());
    // A file that gives no subtitles, chosen after a good one: the movie then has none at all, yet
    // the path is kept and the label shows the opener's reason.
    const QString bad = file("garbage.srt", garbage());
    choose(bad);
    EXPECT_FALSE(movie->hasSubtitle()) << "the earlier file's subtitles are gone too";
    EXPECT_EQ(item()->subtitlePath(), bad);
    EXPECT_TRUE(copiesLeft().isEmpty());
    EXPECT_FALSE(tab().subtitleProblem().isEmpty());
    EXPECT_EQ(tab().subtitleProblemLabel()->text(), tab().subtitleProblem());
    EXPECT_FALSE(movie->thumbnailAtTime(lm_default_time_base(), QSize()).isNull())
        << "the picture goes on";

    // Choosing the good file again must bring the subtitle back and clear the label.
    choose(good);
    EXPECT_TRUE(movie->hasSubtitle());
    EXPECT_TRUE(tab().subtitleProblemLabel()->text().isEmpty());
}

TEST_F(SubtitleTab, DamagedUTF8IsShownAsUTF8AndAnAlertNamesTheDamagedLine)
{
    testsupport::InstalledServices services;
    for (const DamagedUtf8& damaged : damagedUtf8()) {
        SCOPED_TRACE(damaged.label);
        // Cleared for each case, so the count of one alert belongs to this file alone.
        services.alerts->alerts.clear();
        choose(file("damaged.srt", damaged.bytes));
        EXPECT_TRUE(movie->hasSubtitle());
        EXPECT_EQ(shownText(), damaged.text) << "handed to the movie as UTF-8";
        ASSERT_EQ(services.alerts->alerts.size(), 1);
        const auto& shown = services.alerts->alerts.first();
        QStringList lines;
        for (const int line : damaged.lines) {
            lines << QString::number(line);
        }
        EXPECT_EQ(shown.content.message,
                  lines.size() == 1
                      ? QString("Line %1 of the subtitle file \"damaged.srt\" is damaged.")
                            .arg(lines.first())
                      : QString("Lines %1 of the subtitle file \"damaged.srt\" are damaged.")
                            .arg(lines.join(", ")));
        // The alert must not wait and must sit on the window that holds the subtitle page.
        EXPECT_FALSE(shown.waited) << "a sheet that does not wait";
        EXPECT_EQ(shown.window, tab().window());
    }
    services.alerts->alerts.clear();
    choose(file("clean.srt", umlautText().toUtf8()));
    EXPECT_EQ(shownText(), umlautText());
    EXPECT_TRUE(services.alerts->alerts.isEmpty()) << "nothing to tell for a clean file";
}

// A file whose one cue holds control characters (a bell, an escape, a NUL,
// as some converters leave them) is shown without them: the cue's text, on
// the picture too. Tabs and line ends stay.
TEST_F(SubtitleTab, ControlCharactersInACueAreDroppedAndTheCueShown)
{
    // The bell and the escapes are dropped but the text after each escape stays, so "\x1b[1mBold"
    // becomes "[1mBold"; the tab stays and the NUL is dropped before " end".
    const QByteArray cue("Ding\aDong \x1b[1mBold\x1b[0m\tNul");
    const QString shown = srt({QStringLiteral("DingDong [1mBold[0m\tNul end")});
    // The cue goes into the file's bytes only after srt() has built the text, so the bell, the
    // escapes and the NUL are written as raw bytes.
    QByteArray bytes = srt({"@"}).toUtf8();
    bytes.replace("@", cue + QByteArray(1, '\0') + " end");
    ASSERT_EQ(bytes.count('\0'), 1);
    choose(file("controls.srt", bytes));
    ASSERT_TRUE(movie->hasSubtitle()) << qPrintable(tab().subtitleProblem());
    EXPECT_TRUE(tab().subtitleProblemLabel()->text().isEmpty());
    EXPECT_EQ(shownText(), shown);
    // The cue must also be drawn: more than 20 bright pixels low in the picture at 1.5 s.
    EXPECT_GT(lowerThirdInk(movie->thumbnailAtTime(sec(1.5), QSize())), 20);
}

// UTF-16 under Automatic is read as UTF-16 in either byte order, with a byte
// order mark or without: its zero bytes are not control characters of a
// single-byte text. The mark is not shown.
TEST_F(SubtitleTab, UTF16IsReadAsUTF16WithOrWithoutAByteOrderMark)
{
    const QString text = srt({QStringLiteral("Grüße 日本")});
    chooseEncoding(SubtitleEncodings::kAutomatic);
    // The first two names give bytes without a mark, while "UTF-16" gives a marked file, as the
    // next check makes sure.
    for (const auto& [name, marked] :
         {std::pair{"UTF-16LE", false}, std::pair{"UTF-16BE", false}, std::pair{"UTF-16", true}}) {
        SCOPED_TRACE(name);
        const QByteArray bytes = encode(text, name);
        ASSERT_EQ(bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff"), marked);
        choose(file(QString("%1.srt").arg(name), bytes));
        ASSERT_TRUE(movie->hasSubtitle()) << qPrintable(tab().subtitleProblem());
        EXPECT_EQ(shownText(), text) << qPrintable(shownText());
        EXPECT_TRUE(tab().subtitleProblemLabel()->text().isEmpty());
    }
}

// A MicroDVD file counts its cues in frames. On the 25 fps clip, one that
// names no frame rate is timed at 25 fps (the reader's own default,
// 23.976 fps, shows the cue from 2.085 s to 3.128 s); one that names its
// rate keeps it. The middle cue is looked for in the pictures just inside
// and outside its times.
TEST_F(SubtitleTab, MicroDVDCuesAreTimedAtTheClipsFrameRateUnlessTheFileNamesOne)
{
    struct Case {
        const char* label;
        QByteArray bytes;
        double shownFrom;  // seconds
        double shownUntil;
    };
    // Without a rate line the cue {50}{75} at 25 fps runs from 50/25 = 2.0 s to 75/25 = 3.0 s;
    // with "{1}{1}50" the cue {100}{125} runs from 100/50 = 2.0 s to 125/50 = 2.5 s.
    const Case cases[] = {
        {"no rate line", "{10}{20}One\n{50}{75}Hello there\n{90}{95}Three\n", 2.0, 3.0},
        {"its own rate line, 50 fps", "{1}{1}50\n{20}{40}One\n{100}{125}Hello there\n", 2.0, 2.5},
    };
    // One frame of the 25 fps clip, 1/25 s, so each probe falls just inside or just outside a
    // cue's edge.
    const double frame = 0.04;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        choose(file("cues.sub", c.bytes));
        ASSERT_TRUE(movie->hasSubtitle()) << qPrintable(tab().subtitleProblem());
        const auto ink = [this](double s) {
            return lowerThirdInk(movie->thumbnailAtTime(sec(s), QSize()));
        };
        EXPECT_EQ(ink(c.shownFrom - frame), 0);
        EXPECT_GT(ink(c.shownFrom + frame), 20);
        EXPECT_GT(ink(c.shownUntil - frame), 20);
        EXPECT_EQ(ink(c.shownUntil + frame), 0);
    }
}

TEST_F(SubtitleTab, LoadSubtitleOpensTheChooserAndCancellingChangesNothing)
{
    const QString path = file("one.srt", fixtures().first().text.toUtf8());
    choose(path);
    // Two entries: the Load Subtitle row and the file just chosen.
    ASSERT_EQ(tab().subtitlePaths().size(), 2);

    tab().subtitlePathButton()->activated(0);
    QFileDialog* chooser = tab().subtitleFileDialog();
    ASSERT_TRUE(chooser);
    EXPECT_TRUE(chooser->isVisible());
    // The chooser is modal to the sheet's window, takes one existing file and offers SubRip, ASS
    // and SAMI names in its filters.
    EXPECT_EQ(chooser->windowModality(), Qt::WindowModal);
    EXPECT_EQ(chooser->fileMode(), QFileDialog::ExistingFile);
    for (const char* type : {"*.srt", "*.ass", "*.smi", "*.sami"}) {
        EXPECT_TRUE(chooser->nameFilters().join(' ').contains(type)) << type;
    }
    chooser->reject();
    settle();
    // The tab drops its chooser once it is cancelled, and the list, the clip's path and the
    // subtitle stay as they were.
    EXPECT_EQ(tab().subtitleFileDialog(), nullptr);
    EXPECT_EQ(tab().subtitlePaths().size(), 2);
    EXPECT_EQ(item()->subtitlePath(), path);
    EXPECT_TRUE(movie->hasSubtitle());
    EXPECT_EQ(tab().subtitlePathButton()->currentData().toString(), path)
        << "the pop-up shows the clip's file again";
}

TEST_F(SubtitleTab, ChosenFilesAreAppendedTwiceWhenChosenTwiceAndOutliveTheClip)
{
    const QString path = file("twice.srt", fixtures().first().text.toUtf8());
    choose(path);
    choose(path);
    const auto& list = tab().subtitlePaths();
    // Choosing the same file twice appends it twice: the Load Subtitle row, then the path twice,
    // each titled with the file's name.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].object, VideoEditSubtitleTab::loadActionPath());
    EXPECT_EQ(list[0].title, QString("Load Subtitle"));
    EXPECT_EQ(list[1].object, path);
    EXPECT_EQ(list[1].title, QString("twice.srt"));
    EXPECT_EQ(list[2].object, path);
    EXPECT_EQ(tab().subtitlePathButton()->count(), 3);

    // Another clip: the list stays, the pop-up shows that clip has no file.
    sheet.doneVideoEdit();
    // The list belongs to the tab, not the clip: a clip with no file shows row 0 while the three
    // rows stay.
    const Clip other = makeClip();
    sheet.updateWindowWithMedia(other.media);
    settle();
    EXPECT_EQ(tab().subtitlePaths().size(), 3);
    EXPECT_EQ(tab().subtitlePathButton()->currentIndex(), 0);
    // A listed file chosen from the pop-up opens on this clip exactly once and leaves no copy.
    tab().subtitlePathButton()->activated(2);  // a listed file opens on this clip
    EXPECT_EQ(other.item()->subtitlePath(), path);
    EXPECT_EQ(other.movie->count("openSubtitle"), 1);
    EXPECT_TRUE(copiesLeft().isEmpty());
}

TEST_F(SubtitleTab, SubtitlesStayOnLaterFramesAndAfterASeekOnceTheCopyIsGone)
{
    // A Shift JIS file, found under Automatic, whose single cue the checks below expect from after
    // 0.5 s until before 3.0 s.
    const QString path =
        file("cue.srt", encode(srt({QStringLiteral("字幕のテスト")}), "SHIFT_JIS"));
    choose(path);
    ASSERT_TRUE(movie->hasSubtitle());
    ASSERT_TRUE(copiesLeft().isEmpty());
    tab().setSubtitleFontSize(28);
    ASSERT_EQ(movie->subtitleFont().pointSize(), 28);
    const auto at = [this](double s) { return movie->thumbnailAtTime(sec(s), QSize()); };
    const QImage before = at(0.5);
    const QImage during = at(1.5);
    const QImage after = at(3.0);
    // Taken after the frame at 3.0 s, so it is a step backwards into the cue.
    const QImage back = at(1.2);  // a seek backwards into the cue
    ASSERT_FALSE(during.isNull());
    EXPECT_EQ(lowerThirdInk(before), 0);
    EXPECT_GT(lowerThirdInk(during), 20);
    EXPECT_EQ(lowerThirdInk(after), 0);
    EXPECT_GT(lowerThirdInk(back), 20);
    testsupport::writeArtifact(during, "subtitle-frame-1.5s.png");

    // The player's own picture carries it too.
    sheet.seek(sec(1.5));
    sheet.flushPlayerImage();
    // The player's picture arrives through the event loop, so it is polled in 20 ms slices for up
    // to ten seconds before the final check.
    QElapsedTimer waited;
    waited.start();
    while (lowerThirdInk(sheet.player()->effectImage()) <= 20 && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_GT(lowerThirdInk(sheet.player()->effectImage()), 20);
    // A fixed size, so the screenshot shows the whole sheet at the same size each run.
    sheet.resize(820, 640);
    settle();
    testsupport::writeArtifact(sheet.grab().toImage(), "video-edit-subtitle-tab.png");
}

TEST_F(SubtitleTab, FontNameAndSizeOnlyToFontsThatExist)
{
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    tab().setSubtitleFontSize(30);
    tab().setSubtitleFontName(families.first());
    EXPECT_EQ(movie->subtitleFont().family(), families.first());
    EXPECT_EQ(movie->subtitleFont().pointSize(), 30);
    const QFont kept = movie->subtitleFont();

    // An unknown family and sizes of 0 and -3 each leave the movie's font unchanged, and after the
    // events run the menu and the field show the kept family and size.
    tab().setSubtitleFontName("No Such Font Anywhere 4711");
    tab().setSubtitleFontSize(0);
    tab().setSubtitleFontSize(-3);
    EXPECT_EQ(movie->subtitleFont(), kept);
    settle();
    EXPECT_EQ(tab().subtitleFontMenu()->currentText(), families.first());
    EXPECT_EQ(tab().subtitleFontSizeField()->value(), 30);

    // A value typed into the field reaches the movie at once and keeps the family.
    tab().subtitleFontSizeField()->setValue(44);  // the field writes through
    EXPECT_EQ(movie->subtitleFont().pointSize(), 44);
    EXPECT_EQ(movie->subtitleFont().family(), families.first());

    SubtitleFontComboBox* menu = tab().subtitleFontMenu();
    // The menu lists one row per installed family; after menuWillOpen the first and the last row
    // each carry a font of their own family at 11 points.
    EXPECT_EQ(menu->count(), families.size());
    menu->menuWillOpen();
    for (int i : {0, static_cast<int>(menu->count()) - 1}) {
        const QFont face = menu->itemData(i, Qt::FontRole).value<QFont>();
        EXPECT_EQ(face.family(), menu->itemText(i));
        EXPECT_EQ(face.pointSize(), 11);
    }
}

TEST_F(SubtitleTab, ColourPanelActsOnlyWhileTheSubtitleTabIsShownAndPositionIsTaken)
{
    const QColor before = movie->subtitleColor();
    // On another page the panel's colour does not reach the movie.
    sheet.segmentSelectChanged(2);  // the watermark page
    tab().colorPanel()->setCurrentColor(Qt::red);
    EXPECT_EQ(movie->subtitleColor(), before);

    sheet.segmentSelectChanged(3);
    tab().subtitleColorButton()->click();
    EXPECT_TRUE(tab().colorPanel()->isVisible());
    tab().colorPanel()->setCurrentColor(Qt::yellow);
    EXPECT_EQ(movie->subtitleColor(), QColor(Qt::yellow));

    // Row 2 of the position pop-up is passed through as position 2.
    tab().subtitlePositionButton()->activated(2);
    EXPECT_EQ(movie->subtitlePosition(), 2);
    sheet.doneVideoEdit();
    EXPECT_FALSE(tab().colorPanel()->isVisible()) << "the panel goes with the sheet";
}

// The font size field shows its value and arrows that can be seen on the
// sheet's dark ground.
TEST_F(SubtitleTab, FontSizeFieldShowsItsValueAndArrows)
{
    // Shown, so the layout gives the field its real size before it is measured.
    sheet.show();
    settle();
    QSpinBox* field = tab().subtitleFontSizeField();
    field->setValue(24);
    EXPECT_GE(field->width(), field->sizeHint().width());
    EXPECT_GE(field->height(), field->sizeHint().height());
    EXPECT_TRUE(testsupport::hasDarkArrows(*field));
    sheet.hide();
}

// Outside the fixture: a clip from makeClip whose movie records its calls, with a path that does
// not exist and Big5 stored.
TEST(SubtitleTabRefresh, OpeningAClipWritesNoSubtitleValue)
{
    testsupport::InstalledControllers installed;
    VideoEditWindowController sheet{nullptr, installed.mainController};
    Clip clip = makeClip();
    clip.item()->setSubtitlePath("/nowhere/old.srt");
    clip.item()->setSubtitleEncoding(SubtitleEncodings::kBig5);
    // The calls made while setting the stored values are cleared, so only those caused by the
    // sheet are counted.
    clip.movie->calls.clear();
    sheet.updateWindowWithMedia(clip.media);
    sheet.segmentSelectChanged(3);
    settle();
    // Showing the clip and turning to the subtitle page must call none of these setters on the
    // movie.
    for (const char* call : {"openSubtitle", "setSubtitleFont", "setSubtitleColor",
                             "setSubtitlePosition", "setVolume", "setSelectAudioStreams"}) {
        EXPECT_EQ(clip.movie->count(call), 0) << call;
    }
    VideoEditSubtitleTab& tab = *sheet.subtitleTab();
    // The stored encoding picks its row among the eight, and the missing file's path stays as it
    // was.
    EXPECT_EQ(tab.subtitleEncodingButton()->currentText(), QString("Traditional Chinese (Big 5)"));
    EXPECT_EQ(tab.subtitleEncodingButton()->count(), 8);
    EXPECT_EQ(clip.item()->subtitlePath(), QString("/nowhere/old.srt"));
    sheet.doneVideoEdit();
}

}  // namespace
