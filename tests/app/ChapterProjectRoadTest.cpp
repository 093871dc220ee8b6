// Chapters on the program's own road, through a save and a reopen: a clip
// (an MP4, or a camcorder's transport stream that starts at 1.4 s) imported
// through the title list's open panel, trimmed or not, opened in the chapter
// editor from its row's chapter button, split at 2 s and 4 s with the Add
// button and applied with Apply to Video or Apply to Submenu; then the
// project is saved, opened again as the desktop hands it over, and produced
// as a DVD folder from the burn settings sheet with the real tools. The
// reopened project opens without a word and makes its disc; libdvdread reads
// the chapters back. An apply drops the clip's edits, so a trimmed clip gives
// the same chapters as a plain one.
//
// Apply to Video: one title of three chapters, starting within a GOP of 0, 2
// and 4 s. Apply to Submenu: three titles of one chapter, 2 s each.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include "../shell/DiscReadBack.h"
#include "InterlacedMedia.h"
#include "LaunchedShellTest.h"
#include "RoadRun.h"
#include "TestSupport.h"
#include "listedit/ClipMarkEditView.h"
#include "listedit/MediaDataView.h"
#include "media/MovieTrimItem.h"
#include "model/DVDPage.h"
#include "model/DVDResource.h"
#include "model/DVDTitleData.h"
#include "model/DataResource.h"
#include "model/MediaData.h"
#include "shell/AppDelegate.h"
#include "shell/BurnSettingWindow.h"
#include "shell/MainWindowController.h"
#include "shell/core/BurnSettingRules.h"
#include "videoedit/ClipEditWindowController.h"

namespace {

// A GOP of the PAL stream the converter writes is at most 15 frames.
constexpr double kGopSeconds = 0.6;

struct Case {
    const char* name;
    bool camcorder;       // the transport stream, else an MP4
    bool trimmed;         // trim segments on the clip before the chapters
    bool toSubmenu;       // Apply to Submenu, else Apply to Video
    QList<int> chapters;  // per title of the disc
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

LMMediaTime sec(double s)
{
    return static_cast<LMMediaTime>(s * static_cast<double>(lm_default_time_base()));
}

class ChapterProjectRoadTest : public LaunchedShellTest, public testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        LaunchedShellTest::SetUp();
        AppDelegate::setProjectChooser(
            [this](AppDelegate::ProjectPanel, QWidget*) { return saved; });
        media = shell->folders.root() + "/media";
        out = shell->folders.root() + "/out";
        saved = shell->folders.root() + "/Chapters.brisane";
        ASSERT_TRUE(QDir().mkpath(media));
        ASSERT_TRUE(QDir().mkpath(out));
    }
    void TearDown() override
    {
        AppDelegate::setProjectChooser(nullptr);
        LaunchedShellTest::TearDown();
    }

    AppDelegate& delegate() const { return *shell->delegate; }
    testsupport::RecordingAlertService& alerts() const { return *shell->services.alerts; }

    // The one clip of the list's first title.
    MediaData::Ptr firstClip() const
    {
        const auto titles = listEditor()->currentDVDPage()->titleDataArray();
        return titles.isEmpty() || titles.first()->mediaDataArray().isEmpty()
                   ? nullptr
                   : titles.first()->mediaDataArray().first();
    }

    // Opens the chapter editor from the clip's row, adds markers at 2 s and
    // 4 s with the Add button and presses the apply button of the case.
    void splitInEditor(const MediaData::Ptr& clip, bool toSubmenu)
    {
        auto* row = dynamic_cast<MediaDataView*>(clip->mediaDataView());
        ASSERT_NE(row, nullptr);
        ClipMarkEditView* chapterButton = row->clipMarkEditView();
        ASSERT_NE(chapterButton, nullptr);
        QTest::mouseClick(chapterButton, Qt::LeftButton, {}, chapterButton->rect().center());
        auto* editor = dynamic_cast<ClipEditWindowController*>(
            ControllerFunction::clipEditController(shell->delegate.get()));
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->isVisible());
        ASSERT_EQ(editor->importMedia(), clip);
        editor->pause();
        for (double at : {2.0, 4.0}) {
            editor->seek(sec(at));
            editor->flushPlayerProgress();
            QCoreApplication::processEvents();
            ASSERT_TRUE(editor->addMarkButton()->isEnabled()) << at;
            QTest::mouseClick(editor->addMarkButton(), Qt::LeftButton);
        }
        ASSERT_EQ(editor->markerArray().size(), 4);
        alerts().alerts.clear();
        QAbstractButton* apply =
            toSubmenu ? editor->applyToSubmenuButton() : editor->applyToVideoButton();
        QCoreApplication::processEvents();
        ASSERT_TRUE(apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([editor] { return !editor->isApplying(); }, 60000));
        ASSERT_EQ(alerts().alerts.size(), 1);
        EXPECT_TRUE(alerts().alerts[0].content.message.startsWith(
            "Do you want to apply the chapter markers to"));
        EXPECT_FALSE(editor->isVisible());
    }

    void save()
    {
        alerts().alerts.clear();
        delegate().saveProjectAction();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !delegate().isBusy(); }, 60000));
        ASSERT_TRUE(alerts().alerts.isEmpty()) << qPrintable(alerts().messages().join('|'));
    }

    // Produces a DVD folder named `name` from the burn settings sheet.
    std::optional<ProductionResult> produce(const QString& name)
    {
        for (const auto& page : delegate().dvd()->pageArray()) {
            page->setMenuDuration(1.0);
        }
        return testsupport::startAndWait(*burnSheet(BurnSettingRules::BurnFolder, out, name));
    }

    QString media;
    QString out;
    QString saved;
};

TEST_P(ChapterProjectRoadTest, AppliedChaptersSurviveASaveAndAReopenAndReachTheDisc)
{
    const Case& c = GetParam();
    const QString file = media + (c.camcorder ? "/camcorder.m2ts" : "/clip.mp4");
    ASSERT_TRUE(c.camcorder ? testsupport::makeCamcorderStream(file, 6.0, 0.5)
                            : testsupport::makeTestClip(file, 6.0));
    import({file}, &ListEditViewController::addVideoToListAction, 1);
    MediaData::Ptr clip = firstClip();
    ASSERT_TRUE(clip && clip->vcmovie());
    if (c.trimmed) {
        clip->vcmovie()->setTrimArray({std::make_shared<MovieTrimItem>(0.5, 3.0)});
    }
    ASSERT_NO_FATAL_FAILURE(splitInEditor(clip, c.toSubmenu));
    ASSERT_NO_FATAL_FAILURE(save());

    alerts().alerts.clear();
    ASSERT_TRUE(delegate().AppDelegate::applicationOpenFile(saved));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !delegate().isBusy(); }, 60000));
    EXPECT_TRUE(alerts().alerts.isEmpty()) << qPrintable(alerts().messages().join('|'));
    const auto reopened = firstClip();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->hasSubMedia(), !c.toSubmenu);
    EXPECT_EQ(reopened->sectionItem() == nullptr, !c.toSubmenu)
        << "a merged clip plays its members and no section of its own";

    const auto made = produce("Chapters");
    ASSERT_TRUE(made.has_value());
    ASSERT_TRUE(made->isSucceeded()) << qPrintable(made->toString());
    const QString disc = out + "/Chapters";
    const discreadback::ReadBack read = discreadback::readBack(disc);
    ASSERT_TRUE(read.opened);
    EXPECT_EQ(read.chapters, c.chapters);
    ASSERT_EQ(read.titleSeconds.size(), c.chapters.size());
    if (c.toSubmenu) {
        for (double seconds : read.titleSeconds) {
            EXPECT_NEAR(seconds, 2.0, kGopSeconds);
        }
        return;
    }
    EXPECT_NEAR(read.titleSeconds[0], 6.0, kGopSeconds);
    const QList<double> starts = discreadback::chapterStarts(disc, 1);
    ASSERT_EQ(starts.size(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(starts[k], 2.0 * k, kGopSeconds) << "chapter " << k + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ChapterProjectRoad, ChapterProjectRoadTest,
    testing::Values(Case{"VideoOnAPlainMp4", false, false, false, {3}},
                    Case{"VideoOnATrimmedCamcorderStream", true, true, false, {3}},
                    Case{"SubmenuOnAPlainCamcorderStream", true, false, true, {1, 1, 1}},
                    Case{"SubmenuOnATrimmedMp4", false, true, true, {1, 1, 1}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
