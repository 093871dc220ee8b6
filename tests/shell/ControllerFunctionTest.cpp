/*
 * Tests the ControllerFunction accessors, which walk from an AppDelegate through its main window
 * controller to the editors and to the menu editor's dialogs. `chain` gathers all eleven accessors
 * in a fixed order, and `expectNullFrom` checks that the tail of that list answers null. The tests
 * cover three things: null answers wherever a link is missing, the exact objects returned once
 * everything is installed, and lookups made while the main window controller is being destroyed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "RecordingControllers.h"
#include "shell/ControllerFunction.h"

namespace {

// The eleven accessors from `delegate`, by name, as plain pointers.
std::vector<std::pair<const char*, const void*>> chain(const AppDelegate* delegate)
{
    // The order matters: mainController is index 0, so `expectNullFrom(delegate, 1)` checks every
    // accessor except the main controller.
    return {
        {"mainController", ControllerFunction::mainController(delegate)},
        {"listEditController", ControllerFunction::listEditController(delegate)},
        {"clipEditController", ControllerFunction::clipEditController(delegate)},
        {"videoEditController", ControllerFunction::videoEditController(delegate)},
        {"menuEditController", ControllerFunction::menuEditController(delegate)},
        {"imageEditController", ControllerFunction::imageEditController(delegate)},
        {"bgMusicController", ControllerFunction::bgMusicController(delegate)},
        {"bgPictureController", ControllerFunction::bgPictureController(delegate)},
        {"playModeController", ControllerFunction::playModeController(delegate)},
        {"titleTextEditController", ControllerFunction::titleTextEditController(delegate)},
        {"buttonEditController", ControllerFunction::buttonEditController(delegate)},
    };
}

// Every accessor from `first` on answers null.
void expectNullFrom(const AppDelegate* delegate, size_t first)
{
    const auto links = chain(delegate);
    // If `first` is at or past the eleven entries, the loop checks nothing.
    for (size_t i = first; i < links.size(); ++i) {
        // Streaming the accessor's name labels each failure with the link that was not null.
        EXPECT_EQ(links[i].second, nullptr) << links[i].first;
    }
}

TEST(ControllerFunctionTest, AnswersNullAtEveryMissingLink)
{
    // A null delegate must make every accessor answer null, without dereferencing anything.
    expectNullFrom(nullptr, 0);

    AppDelegate delegate;
    expectNullFrom(&delegate, 0);

    delegate.setMainController(std::make_unique<MainWindowController>());
    EXPECT_NE(ControllerFunction::mainController(&delegate), nullptr);
    // With only a main window controller set, index 0 is found and indices 1 to 10 (the editors
    // and dialogs) are all null.
    expectNullFrom(&delegate, 1);

    // A menu editor that has not made its dialogs yet.
    auto main = std::make_unique<MainWindowController>();
    main->setMenuEditController(std::make_unique<testsupport::RecordingMenuEditController>());
    // This replaces the main controller set above, so the new one's menu editor is the one the
    // accessors reach.
    delegate.setMainController(std::move(main));
    EXPECT_NE(ControllerFunction::menuEditController(&delegate), nullptr);
    // Installing only a menu editor leaves the list editor link empty, so that accessor still
    // answers null.
    EXPECT_EQ(ControllerFunction::listEditController(&delegate), nullptr);
}

TEST(ControllerFunctionTest, WalksToTheInstalledEditorsAndDialogs)
{
    {
        testsupport::InstalledControllers installed;
        EXPECT_EQ(ControllerFunction::mainController(&installed.delegate),
                  installed.mainController);
        EXPECT_EQ(ControllerFunction::listEditController(&installed.delegate), installed.listEdit);
        EXPECT_EQ(ControllerFunction::clipEditController(&installed.delegate), installed.clipEdit);
        EXPECT_EQ(ControllerFunction::videoEditController(&installed.delegate),
                  installed.videoEdit);
        EXPECT_EQ(ControllerFunction::menuEditController(&installed.delegate), installed.menuEdit);
        EXPECT_EQ(ControllerFunction::imageEditController(&installed.delegate),
                  installed.imageEdit);
        EXPECT_EQ(ControllerFunction::bgMusicController(&installed.delegate),
                  &installed.menuEdit->bgMusic);
        EXPECT_EQ(ControllerFunction::bgPictureController(&installed.delegate),
                  &installed.menuEdit->bgPicture);
        EXPECT_EQ(ControllerFunction::playModeController(&installed.delegate),
                  &installed.menuEdit->playMode);
        EXPECT_EQ(ControllerFunction::titleTextEditController(&installed.delegate),
                  &installed.menuEdit->titleText);
        EXPECT_EQ(ControllerFunction::buttonEditController(&installed.delegate),
                  &installed.menuEdit->button);

        // Nothing is cached: a replaced editor is found at once, from any thread.
        installed.mainController->setListEditController(
            std::make_unique<testsupport::RecordingListEditController>());
        IListEditViewController* seen = nullptr;
        // The lookup runs on another thread, and `join` completes it before `seen` is read.
        std::thread([&] {
            seen = ControllerFunction::listEditController(&installed.delegate);
        }).join();
        EXPECT_NE(seen, nullptr);
        // A result different from the original editor shows the accessor returns the replacement,
        // not a cached pointer.
        EXPECT_NE(seen, installed.listEdit);
    }
}

// A list editor that looks the chain up while it goes: the main window
// controller going away is already out of the chain.
class GoingListEditor : public testsupport::RecordingListEditController {
public:
    std::function<void()> onDestroy;
    // `onDestroy` must be set before destruction, since calling an empty std::function throws.
    ~GoingListEditor() override { onDestroy(); }
};

TEST(ControllerFunctionTest, AnEditorGoingFindsNothingBelowTheDelegate)
{
    bool checked = false;
    {
        AppDelegate delegate;
        auto main = std::make_unique<MainWindowController>();
        auto list = std::make_unique<GoingListEditor>();
        // This runs when the delegate leaves the block: the delegate destroys the main controller,
        // which destroys this list editor, so the delegate is still being torn down when these
        // lookups run.
        list->onDestroy = [&checked, &delegate] {
            EXPECT_EQ(ControllerFunction::mainController(&delegate), nullptr);
            EXPECT_EQ(ControllerFunction::listEditController(&delegate), nullptr);
            EXPECT_EQ(ControllerFunction::menuEditController(&delegate), nullptr);
            EXPECT_EQ(ControllerFunction::bgMusicController(&delegate), nullptr);
            checked = true;
        };
        main->setListEditController(std::move(list));
        main->setMenuEditController(std::make_unique<testsupport::RecordingMenuEditController>());
        delegate.setMainController(std::move(main));
    }
    // This proves the destructor ran, so the expectations inside the callback were actually
    // evaluated.
    EXPECT_TRUE(checked);
}

}  // namespace
