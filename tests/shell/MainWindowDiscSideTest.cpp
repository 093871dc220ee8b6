// The main window controller's disc-side operations work on the open
// project: the rebuild with the menu editor's reload, the buttons, the menu
// duration, the estimate and the disc model.

#include "DiscSideFixture.h"
#include "RecordingControllers.h"
#include "corvane/DVDLibrary.h"
#include "shell/AppDelegate.h"
#include "shell/ControllerFunction.h"
#include "shell/MainWindowController.h"

using namespace discside;

namespace {

// Fixture whose delegate owns a main controller with a recording menu editor, so each test can
// check which editor calls the controller makes.
class MainWindowDiscSideTest : public DiscSideTest {
protected:
    void SetUp() override
    {
        DiscSideTest::SetUp();
        auto main = std::make_unique<MainWindowController>(services);
        auto menuEditor = std::make_unique<testsupport::RecordingMenuEditController>();
        // The raw pointer is taken before ownership moves into the controller, and stays valid
        // only while the controller keeps that editor.
        menuEdit = menuEditor.get();
        main->setMenuEditController(std::move(menuEditor));
        delegate.setMainController(std::move(main));
    }

    // Reaches the controller through the delegate without a null check, so the delegate must
    // already hold a main controller, as SetUp ensures.
    MainWindowController& main() { return *ControllerFunction::mainController(&delegate); }

    AppDelegate delegate;
    testsupport::RecordingMenuEditController* menuEdit = nullptr;
};

TEST_F(MainWindowDiscSideTest, RebuildsTheOpenProjectThenReloadsTheMenuEditor)
{
    const auto page = addPage();
    const auto title = addTitle(page, 2);
    // The rebuild lists the page's menu page first, then the title's sub page, and reloads the
    // menu editor exactly once.
    main().initDvdResource();
    EXPECT_EQ(disc().pageArray(),
              (DVDResource::PageList{page->menuPage(), title->menuItem()->subPage()}));
    EXPECT_EQ(menuEdit->calls, QStringList{"flushDVDPageEditWhenOpen"});

    page->menuPage()->setMenuDuration(42);
    EXPECT_EQ(main().getCurrentDVDMenuDuration(), 42.0);
    disc().setShowPlayButton(true);
    main().updatePreNextButtonForDVDPageArray();
    EXPECT_TRUE(page->menuPage()->itemArray().contains(page->menuPage()->playButtonItem()));

    const auto dvd = main().getDVDObj();
    ASSERT_TRUE(dvd);
    EXPECT_EQ(dvd->titles().size(), 2);
}

TEST_F(MainWindowDiscSideTest, EstimatesTheOpenProject)
{
    addTitle(addPage(), 1);
    main().initDvdResource();
    main().changeCapacityValue();
    // Expected size for the clip's 10 seconds (see totalMediaDataTime below) plus 15 more seconds,
    // at a bitrate of 4000.
    const qint64 expected = CapacityEstimate::usedSpaceForSeconds(10 + 15, 4000);
    EXPECT_EQ(main().totalUsedSpace(), expected);
    // The text shows whole megabytes by integer division, so 12,500,000 bytes would read as 12 MB.
    EXPECT_EQ(main().capacityEstimate().showString,
              QString("Need Spend DVD Space: %1 MB").arg(expected / 1000000));
    const auto clip =
        services->media->dvdPageArray().first()->titleDataArray().first()->mediaDataArray().first();
    EXPECT_EQ(main().totalMediaDataTime(clip), 10.0);
    EXPECT_EQ(main().totalMediaDataTime(nullptr), 0.0);
}

TEST_F(MainWindowDiscSideTest, WithoutAProjectNothingIsBuilt)
{
    // With neither a project nor an editor, every call below must fall back to zero, an empty
    // model or the default duration.
    delegate.mainController()->setOpenProject(nullptr);
    delegate.mainController()->setMenuEditController(nullptr);
    main().initDvdResource();
    main().changeCapacityValue();
    EXPECT_EQ(main().totalUsedSpace(), 0);
    EXPECT_EQ(main().capacityEstimate().showString, "Need Spend DVD Space: 0 MB");
    EXPECT_FALSE(main().getDVDObj());
    EXPECT_EQ(main().getCurrentDVDMenuDuration(), 15.0);
}

}  // namespace
