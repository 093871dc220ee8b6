/*
 * Tests the template store, which loads button, frame and background pictures and menu pages from
 * a bundle folder, or from an older folder layout. The bundle search path is static, so each test
 * sets it before building a store, and the fixture clears it afterwards. Lists are compared by
 * names in order. Resources found through a page or a lookup are compared by pointer with the
 * store's own entries, so a lookup has to return the loaded object and not a copy. Writing a
 * bundle and loading it back must give the same lists and pages.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QCoreApplication>

#include "TemplateFixture.h"
#include "corvane/DVDLibraryButtonResource.h"
#include "corvane/DVDLibraryFrameResource.h"
#include "corvane/DVDMenu.h"
#include "corvane/DVDMenuBackgroundResource.h"
#include "corvane/DVDMenuItem.h"

using namespace templatefixture;

namespace {

// Collects name() from each element in order, so a whole list's contents and ordering can be
// checked with one comparison.
template <typename List>
QStringList namesOf(const List& list)
{
    QStringList names;
    for (const auto& resource : list) {
        names << resource->name();
    }
    return names;
}

// A store filled from the bundle at `path`; pictures are looked up there too.
std::shared_ptr<DVDLibraryResource> storeFor(const QString& path)
{
    // The search path is global state read by stores made after this call, so it must be set
    // before make_shared.
    DVDLibraryResource::setBundleSearchPath(path);
    auto store = std::make_shared<DVDLibraryResource>();
    store->load();
    return store;
}

class TemplateStoreTest : public ::testing::Test {
protected:
    // Clears the static search path so later tests, such as the shipped-bundle test that expects
    // the default path, do not inherit this test's bundle.
    void TearDown() override { DVDLibraryResource::setBundleSearchPath(QString()); }
    // A fresh temporary bundle per test, so files a test adds (pipes, odd pages) never reach
    // another test.
    Bundle bundle;
};

}  // namespace

TEST_F(TemplateStoreTest, ListsFollowTheByteOrderOfNamesAndSkipHiddenEntries)
{
    auto store = storeFor(bundle.path);
    EXPECT_EQ(store->resourcePath(), QDir(bundle.path).absolutePath());
    // Byte order puts 'Z' (0x5A) before 'a' (0x61), so "Z-play" comes first, where a locale
    // collation would sort it last.
    EXPECT_EQ(namesOf(store->buttons()), QStringList({"Z-play", "a-play", "a-pre", "b-next"}));
    EXPECT_EQ(store->buttons().at(1)->path(), "buttons/a-play.png");
    EXPECT_EQ(namesOf(store->frames()), QStringList({"fancy", "plain"}))
        << "one frame per -frame.png entry";
    // Frame and mask paths stay relative to the bundle root and share the "plain" stem.
    EXPECT_EQ(store->frames().at(1)->frame(), "frames/plain-frame.png");
    EXPECT_EQ(store->frames().at(1)->mask(), "frames/plain-mask.png");
    EXPECT_EQ(namesOf(store->backgrounds()), QStringList({"blue", "green"}));
    EXPECT_TRUE(store->backgrounds().at(0)->isResource());
    EXPECT_EQ(store->backgrounds().at(0)->path(), "backgrounds/blue.png");
    // Pages are listed by name without the "-<n>" suffix that their identifiers and file names
    // carry.
    EXPECT_EQ(namesOf(store->menus()), QStringList({"Empty", "Party"}))
        << "pages that cannot be read are not listed";
}

TEST_F(TemplateStoreTest, ReadsAPageWithItsElements)
{
    auto store = storeFor(bundle.path);
    // Identifiers name one page file; "Party-0" is absent (checked in the lookup test), so only
    // this variant exists.
    auto page = store->dvdMenuForIdentifier("Party-1");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->menuSize(), QSizeF(854, 480));
    EXPECT_EQ(page->backgroundImageRect(), QRectF(1, 2, 3, 4));
    EXPECT_EQ(page->backgroundImageDrawMode(), 1);
    ASSERT_TRUE(page->backgroundResource());
    EXPECT_EQ(page->backgroundResource()->name(), "green");
    ASSERT_EQ(page->items().size(), 3);

    auto behind = std::dynamic_pointer_cast<DVDMenuItem>(page->items().at(0));
    EXPECT_EQ(behind->frame(), QRectF(10, 20, 100, 80));
    EXPECT_DOUBLE_EQ(behind->rotation(), 12.5);
    // A behind-item gets level -100 whatever level the page file stores.
    EXPECT_EQ(behind->level(), -100) << "itemBehind wins over the level";
    EXPECT_TRUE(behind->itemBehind());
    // The page refers to the store's own frame object by pointer, not to a copy.
    EXPECT_EQ(behind->frameResource(), store->frames().at(1));

    auto play = std::dynamic_pointer_cast<DVDMenuItem>(page->items().at(1));
    EXPECT_EQ(play->level(), 2);
    EXPECT_EQ(play->buttonResource(), store->buttons().at(1));
    EXPECT_EQ(page->buttonForButtonType("play"), play);
    // The page has no "next" item, so the lookup by role gives null instead of falling back to
    // another button.
    EXPECT_EQ(page->buttonForButtonType("next"), nullptr);

    auto bare = std::dynamic_pointer_cast<DVDMenuItem>(page->items().at(2));
    // An item without a stored rectangle gets a null QRectF.
    EXPECT_EQ(bare->frame(), QRectF());
    EXPECT_EQ(bare->frameResource(), nullptr) << "a name that matches nothing";
    EXPECT_TRUE(bare->isStaticItem());
}

TEST_F(TemplateStoreTest, BadPagesAreSkipped)
{
    // Pages whose canvas could never be drawn.
    for (const char* size : {"{0, 480}", "{854, -1}", "{}", "{1e9, 480}"}) {
        // Each size gets its own file, named after the hash of its string. The four sizes are zero
        // width, negative height, empty and far too large.
        writeFile(
            bundle.path + "/menus/Odd" + QByteArray::number(qHash(QByteArray(size))) + "-0.plist",
            plist(QByteArray("<dict><key>menuSize</key><string>") + size + "</string></dict>"));
    }
    auto store = storeFor(bundle.path);
    EXPECT_EQ(namesOf(store->menus()), QStringList({"Empty", "Party"}))
        << "unreadable pages, pages that are no dictionary and odd sizes are left out";
    auto empty = store->dvdMenuForIdentifier("Empty-0");
    ASSERT_TRUE(empty);
    // An empty background name gives no resource, rather than matching the first background.
    EXPECT_EQ(empty->backgroundResource(), nullptr) << "an empty bgName";
}

// Special entries in the bundle (a pipe, a link to an endless device) are
// skipped; they neither block the store nor take it down.
TEST_F(TemplateStoreTest, SpecialEntriesAreSkipped)
{
    // Opening a FIFO for reading blocks until a writer appears, so loading must skip it without
    // opening it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(bundle.path + "/menus/Pipe-0.plist").constData(), 0600),
              0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(bundle.path + "/buttons/c-play.png").constData(), 0600),
              0);
    // A link to /dev/zero never reaches end of file when read, so reading it as a picture or page
    // would not finish.
    ASSERT_TRUE(QFile::link("/dev/zero", bundle.path + "/backgrounds/zero.png"));
    ASSERT_TRUE(QFile::link("/dev/zero", bundle.path + "/menus/Zero-1.plist"));
    auto store = storeFor(bundle.path);
    EXPECT_EQ(namesOf(store->menus()), QStringList({"Empty", "Party"}));
    EXPECT_EQ(namesOf(store->buttons()), QStringList({"Z-play", "a-play", "a-pre", "b-next"}));
    EXPECT_EQ(namesOf(store->backgrounds()), QStringList({"blue", "green"}));
    // A picture lookup on the endless link gives a null image.
    EXPECT_TRUE(store->imageWithName("backgrounds/zero.png").isNull());
    EXPECT_FALSE(store->imageWithName("backgrounds/blue.png").isNull());
}

TEST_F(TemplateStoreTest, FindResourceTakesTheLastMatchByNameOrPathEnd)
{
    auto store = storeFor(bundle.path);
    auto byPath = std::make_shared<DVDLibraryButtonResource>();
    byPath->setName("other");
    byPath->setPath("elsewhere/a-play");
    auto buttons = store->buttons();
    // Appended last, so "a-play" now matches two entries: the bundle button by name and byPath
    // because its path ends in "a-play".
    buttons.append(byPath);
    store->setButtons(buttons);
    // Of the two matches, the later one in the list wins.
    EXPECT_EQ(store->buttonResourceForPath("a-play"), byPath);
    // Only "buttons/a-play.png" ends in "a-play.png", so the bundle button is the only match.
    EXPECT_EQ(store->buttonResourceForPath("a-play.png"), store->buttons().at(1));
    // An empty name matches nothing, although every path ends with the empty string.
    EXPECT_EQ(store->buttonResourceForPath(""), nullptr);
    EXPECT_EQ(store->frameResourceForPath("plain"), store->frames().at(1));
    EXPECT_EQ(store->backgroundResourceForPath("blue.png"), store->backgrounds().at(0));
    EXPECT_EQ(store->dvdMenuForIdentifier("Party-0"), nullptr);
}

TEST_F(TemplateStoreTest, AMissingBundleGivesEmptyListsAndNoPictures)
{
    // The folder does not exist, so both the picture lookup and the load have nothing to read.
    DVDLibraryResource::setBundleSearchPath(bundle.dir.filePath("nowhere.plugin"));
    auto store = std::make_shared<DVDLibraryResource>();
    store->loadMenuResourceTemplate(bundle.dir.filePath("nowhere.plugin"));
    EXPECT_TRUE(store->buttons().isEmpty());
    EXPECT_TRUE(store->frames().isEmpty());
    EXPECT_TRUE(store->backgrounds().isEmpty());
    EXPECT_TRUE(store->menus().isEmpty());
    EXPECT_EQ(store->defaultMenu(), nullptr);
    // An empty path also loads nothing and does not fall back to the search path.
    store->loadMenuResourceTemplate(QString());
    EXPECT_TRUE(store->buttons().isEmpty());
}

TEST_F(TemplateStoreTest, PicturesAreReadByRelativePath)
{
    auto store = storeFor(bundle.path);
    // Names are taken relative to the bundle root; the fixture's green picture is 4 by 3 pixels.
    EXPECT_EQ(store->imageWithName("backgrounds/green.png").size(), QSize(4, 3));
    EXPECT_TRUE(store->imageWithName("backgrounds/none.png").isNull());
    // A file that exists but is not a picture also gives a null image.
    EXPECT_TRUE(store->imageWithName("menus/Party-1.plist").isNull());
    EXPECT_TRUE(store->imageWithName("").isNull());
}

TEST_F(TemplateStoreTest, TheDefaultPageIsOneOfTheLoadedPages)
{
    auto store = storeFor(bundle.path);
    // Repeated so that a choice that may differ between calls is checked many times; every result
    // must be one of menus().
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(store->menus().contains(store->defaultMenu()));
    }
}

TEST_F(TemplateStoreTest, TheSharedStoreIsMadeOnce)
{
    auto first = DVDLibraryResource::share();
    // share() gives the same object on every call.
    EXPECT_EQ(DVDLibraryResource::share(), first);
    const auto buttons = first->buttons();
    DVDLibraryResource::setBundleSearchPath(bundle.path);
    // Changing the search path after the first share() does not reload the shared store.
    EXPECT_EQ(DVDLibraryResource::share()->buttons(), buttons) << "loaded once only";
}

TEST_F(TemplateStoreTest, WrittenBundleReadsBackTheSame)
{
    auto store = storeFor(bundle.path);
    // A bundle may only be written from pictures that are all there.
    store->setFrames({store->frames().at(1)});
    auto out = testsupport::makeTempDir();
    // The result is the path of the written bundle, a menu_template.plugin folder inside the given
    // folder.
    const QString written = store->saveMenuResourceTemplate(out.path());
    ASSERT_EQ(written, out.filePath("menu_template.plugin"));
    auto copy = std::make_shared<DVDLibraryResource>();
    copy->loadMenuResourceTemplate(written);
    EXPECT_EQ(namesOf(copy->buttons()), namesOf(store->buttons()));
    // Only the frame kept at the setFrames call is written, so the copy has just "plain".
    EXPECT_EQ(namesOf(copy->frames()), QStringList({"plain"}));
    EXPECT_EQ(namesOf(copy->backgrounds()), namesOf(store->backgrounds()));
    auto page = copy->dvdMenuForIdentifier("Party-1");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->backgroundImageRect(), QRectF(1, 2, 3, 4));
    EXPECT_EQ(page->backgroundResource()->name(), "green");
    ASSERT_EQ(page->items().size(), 3);
    EXPECT_EQ(page->items().at(0)->level(), -100);
    EXPECT_EQ(page->items().at(0)->frame(), QRectF(10, 20, 100, 80));
    EXPECT_EQ(std::dynamic_pointer_cast<DVDMenuItem>(page->items().at(1))->buttonResource()->name(),
              "a-play");
    // The mask picture is copied along with the frame picture.
    EXPECT_TRUE(QFileInfo(written + "/frames/plain-mask.png").isFile());
}

TEST_F(TemplateStoreTest, ReadsTheOlderLayout)
{
    auto root = testsupport::makeTempDir();
    const QString r = root.path();
    writePng(r + "/Button/Blue/playBtn.png", solid(8, 6, Qt::blue));
    writePng(r + "/Frame/Wood/frame.png", framePicture());
    writePng(r + "/Menu/Kids/Zoo/Background.png", solid(16, 9, Qt::green));
    writeFile(r + "/Menu/Kids/Zoo/Template.plist",
              plist("<dict><key>FrameRate43</key><dict>"
                    "<key>Frame</key><array><dict>"
                    "<key>FrameRect</key><string>{{0.5, 0.25}, {0.25, 0.5}}</string>"
                    "<key>FrameName</key><string>Wood</string></dict></array>"
                    "<key>PlayButtonPoint</key><string>{0.5, 0.1}</string>"
                    "<key>PlayButtonName</key><string>Blue-play</string>"
                    "</dict></dict>"));
    auto store = std::make_shared<DVDLibraryResource>();
    store->loadOldTemplate(r);
    // The button folder "Blue" gives three buttons, one per role, named folder plus role, although
    // only the play picture exists.
    EXPECT_EQ(namesOf(store->buttons()), QStringList({"Blue-pre", "Blue-next", "Blue-play"}));
    EXPECT_EQ(store->buttons().at(2)->path(), "Button/Blue/playBtn.png");
    // The mask path is a sibling "mask.png" in the frame folder, even though no such file was
    // written.
    EXPECT_EQ(store->frames().at(0)->mask(), "Frame/Wood/mask.png");
    ASSERT_EQ(store->backgrounds().size(), 1);
    // The background name joins the folders below Menu with '-': Menu/Kids/Zoo gives "Kids-Zoo".
    EXPECT_EQ(store->backgrounds().at(0)->name(), "Kids-Zoo");
    // The plist has only the FrameRate43 key, so one 4:3 page with suffix "-0" is made.
    ASSERT_EQ(store->menus().size(), 1) << "only the 4:3 page exists";
    auto page = store->menus().at(0);
    EXPECT_EQ(page->identifier(), "Kids-Zoo-0");
    EXPECT_EQ(page->menuSize(), QSizeF(640, 480));
    EXPECT_DOUBLE_EQ(page->duration(), 15);
    EXPECT_EQ(page->backgroundImageDrawMode(), 0);
    EXPECT_EQ(page->backgroundResource(), store->backgrounds().at(0));
    ASSERT_EQ(page->items().size(), 4);
    // Rectangle {{0.5, 0.25}, {0.25, 0.5}} scaled by 640x480 gives x 320, y 120, width 160, height
    // 240.
    EXPECT_EQ(page->items().at(0)->frame(), QRectF(320, 120, 160, 240));
    // Play point {0.5, 0.1} scaled by 640x480 gives (320, 48); the item is 80 by 50.
    EXPECT_EQ(page->items().at(3)->frame(), QRectF(320, 48, 80, 50));
    EXPECT_EQ(std::dynamic_pointer_cast<DVDMenuItem>(page->items().at(3))->buttonResource(),
              store->buttons().at(2));
}

// Checks the bundle installed next to the test binary, not a fixture.
TEST(TemplateShippedBundleTest, TheShippedBundleIsCompleteAndStable)
{
    // With an empty search path the store falls back to menu_template.plugin in the application
    // folder.
    DVDLibraryResource::setBundleSearchPath(QString());
    auto store = std::make_shared<DVDLibraryResource>();
    ASSERT_EQ(store->resourcePath(),
              QDir(QCoreApplication::applicationDirPath()).filePath("menu_template.plugin"));
    store->load();
    EXPECT_GE(store->buttons().size(), 18);
    for (const char* role : {"play", "pre", "next"}) {
        int count = 0;
        for (const auto& button : store->buttons()) {
            count += button->name().endsWith(role) ? 1 : 0;
            EXPECT_FALSE(button->image().isNull()) << button->name().toStdString();
        }
        // Each role, matched by the end of the name, must have at least six buttons.
        EXPECT_GE(count, 6) << role;
    }
    EXPECT_GE(store->frames().size(), 8);
    for (const auto& frame : store->frames()) {
        EXPECT_FALSE(frame->name().contains('-'));
        EXPECT_FALSE(frame->frameImage().isNull()) << frame->name().toStdString();
        // A mask must match its frame picture pixel for pixel in size.
        EXPECT_EQ(frame->maskImage().size(), frame->frameImage().size());
    }
    EXPECT_GE(store->backgrounds().size(), 16);
    for (const auto& background : store->backgrounds()) {
        EXPECT_FALSE(background->backgroundImage().isNull());
    }
    EXPECT_EQ(store->backgrounds().first()->backgroundImage().size(), QSize(854, 480));
    for (const char* identifier : {"Showcase-0", "Showcase-1"}) {
        auto page = store->dvdMenuForIdentifier(identifier);
        ASSERT_TRUE(page) << identifier;
        EXPECT_TRUE(page->backgroundResource()) << identifier;
        EXPECT_TRUE(page->buttonForButtonType("play")) << identifier;
        EXPECT_TRUE(page->buttonForButtonType("pre")) << identifier;
        EXPECT_TRUE(page->buttonForButtonType("next")) << identifier;
    }
    // A second independent load must list everything in the same order, so ordering must not
    // depend on anything that varies between loads.
    auto again = std::make_shared<DVDLibraryResource>();
    again->load();
    EXPECT_EQ(namesOf(again->buttons()), namesOf(store->buttons()));
    EXPECT_EQ(namesOf(again->frames()), namesOf(store->frames()));
    EXPECT_EQ(namesOf(again->backgrounds()), namesOf(store->backgrounds()));
}
