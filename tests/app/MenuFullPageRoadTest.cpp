// Full menu pages on the program's own road, on a PAL 16:9 disc: one-second
// clips imported through the title list's open panel, 13, 24 or 36 titles on
// one list page, or 12 on each of two pages (the first then has a next button
// too), produced as a DVD folder from the burn settings sheet with the real
// tools. Every button of every page is its own: in the menu editor each
// title's item has a place of its own on the page; the preview, clicked on
// the item, plays the item's own title (or shows the next page); the disc,
// read back with libdvdread, has 16:9 menus (their attributes and every
// picture) and every button's area apart from the others' and as the page
// lays it out, and, played with libdvdnav, the button under the item plays
// that same title (or shows that page). A page without room for its titles
// is told at the burn settings sheet before anything is made.
//
// When BRISANE_TEST_ARTIFACTS names a folder, each page is written there as
// "menu-full-page-<case>-page<n>.png": the menu picture at the DVD frame
// size with the disc's button areas outlined and each item's button number.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "../shell/DiscNavigator.h"
#include "../shell/DiscReadBack.h"
#include "LaunchedShellTest.h"
#include "RoadRun.h"
#include "TestSupport.h"
#include "corvane/DVDChapterVideo.h"
#include "corvane/DVDLibrary.h"
#include "corvane/DVDMenuElement.h"
#include "corvane/DVDMenuMake.h"
#include "corvane/DVDMenuPage.h"
#include "corvane/DVDTitleVideo.h"
#include "model/DVDPage.h"
#include "model/DVDPageData.h"
#include "model/DVDPageItem.h"
#include "model/DVDResource.h"
#include "model/DVDTitleData.h"
#include "model/DataResource.h"
#include "production/DVDPlayer.h"
#include "shell/AppDelegate.h"
#include "shell/BurnSettingWindow.h"
#include "shell/MainWindowController.h"
#include "shell/core/BurnSettingRules.h"

namespace {

using discnavigation::DiscNavigator;
using discnavigation::Place;

struct Case {
    const char* name;
    QList<int> titlesPerPage;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

std::string text(const QRectF& r)
{
    return QString("(%1, %2, %3, %4)")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

// The buttons of a page in the order the disc numbers them.
QList<std::shared_ptr<DVDMenuElement>> buttonsOf(const DVDLibrary::MenuPtr& menu)
{
    QList<std::shared_ptr<DVDMenuElement>> buttons;
    for (const auto& element : menu->items()) {
        if (element && element->jump()) {
            buttons.append(element);
        }
    }
    return buttons;
}

// Where the element leads, as the disc's commands are written: a menu (its
// chain, from 1) or a title and chapter.
Place target(const DVDLibrary& dvd, const std::shared_ptr<DVDMenuElement>& element)
{
    const ObjectPtr jump = dvd.jumpForActionItem(element);
    if (const auto menu = std::dynamic_pointer_cast<DVDMenuPage>(jump)) {
        return {"menu", dvd.indexOfMenu(menu) + 1, 0};
    }
    if (const auto chapter = std::dynamic_pointer_cast<DVDChapterVideo>(jump)) {
        const auto title = dvd.getTitleForChapter(chapter);
        return {"title", dvd.titles().indexOf(ObjectPtr(title)) + 1,
                title ? title->chapters().indexOf(chapter) + 1 : 0};
    }
    return {"title", dvd.titles().indexOf(jump) + 1, 1};
}

Place placeOf(const DVDPlayer& player, const DVDLibrary& dvd)
{
    if (const auto menu = player.currentPlayMenu()) {
        return {"menu", player.indexOfMenu(menu) + 1, 0};
    }
    const auto title = player.currentPlayTitle();
    if (!title) {
        return {"none", 0, 0};
    }
    const auto chapter = std::dynamic_pointer_cast<DVDChapterVideo>(player.current_play());
    return {"title", dvd.titles().indexOf(title) + 1, title->chapters().indexOf(chapter) + 1};
}

// The element's centre in video pixels, y down, as the disc lays it out.
QPoint videoCentre(const DVDLibrary& dvd, const DVDLibrary::MenuPtr& menu,
                   const std::shared_ptr<DVDMenuElement>& element)
{
    const QPointF centre =
        DVDMenuMake::scaleRect(element->frame(), menu->menuSize(), dvd.dvdVideoSize()).center();
    return QPoint(int(centre.x()), int(dvd.dvdVideoSize().height() - centre.y()));
}

class FullPageRoad : public LaunchedShellTest {
protected:
    void SetUp() override
    {
        LaunchedShellTest::SetUp();
        media = shell->folders.root() + "/media";
        out = shell->folders.root() + "/out";
        ASSERT_TRUE(QDir().mkpath(media));
        ASSERT_TRUE(QDir().mkpath(out));
        ASSERT_TRUE(testsupport::makeTestClip(media + "/clip.mp4", 1.0));
    }

    AppDelegate& delegate() const { return *shell->delegate; }
    DVDResource& disc() const { return *delegate().dvd(); }

    // Imports `count` copies of the clip into the list page `index`, adding
    // the page first when the list has none there.
    void fillPage(int index, int count)
    {
        if (index > 0) {
            listEditor()->addMenuPageAction();
        }
        const auto page = delegate().dateResource()->dvdPageArray().value(index);
        ASSERT_TRUE(page);
        listEditor()->setCurrentDVDPage(page);
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            paths << QString("%1/clip-%2-%3.mp4").arg(media).arg(index).arg(i);
            ASSERT_TRUE(QFile::copy(media + "/clip.mp4", paths.last()));
        }
        import(paths, &ListEditViewController::addVideoToListAction, count);
    }

    // In the menu editor's pages: every title of the list page has an item
    // of its own, inside the canvas and apart from every other item.
    void expectOwnPlaces(int index) const
    {
        const auto listPage = delegate().dateResource()->dvdPageArray().value(index);
        ASSERT_TRUE(listPage && listPage->menuPage());
        const auto& items = listPage->menuPage()->itemArray();
        const QRectF canvas(QPointF(0, 0), disc().menuCanvasSize());
        for (const auto& title : listPage->titleDataArray()) {
            const auto item = title->menuItem();
            ASSERT_TRUE(item && items.contains(item));
            EXPECT_FALSE(item->frame().isEmpty()) << text(item->frame());
            EXPECT_TRUE(canvas.contains(item->frame())) << text(item->frame());
            for (const auto& other : items) {
                if (other != item && !other->isStaticItem()) {
                    EXPECT_FALSE(item->frame().intersected(other->frame()).isValid())
                        << "page " << index + 1 << ": " << text(item->frame()) << " and "
                        << text(other->frame());
                }
            }
        }
    }

    // The preview, clicked on each button of page `k` (reached from the first
    // page through the next buttons `route`), goes where the button leads.
    void expectPreviewPresses(const std::shared_ptr<DVDLibrary>& dvd, qsizetype k,
                              const QList<std::shared_ptr<DVDMenuElement>>& route) const
    {
        for (const auto& button : buttonsOf(dvd->menus()[k])) {
            DVDPlayer player;
            player.setIsPreview(true);
            player.setDvd(dvd);
            player.playDVDItem(nullptr);
            QList<std::shared_ptr<DVDMenuElement>> clicks = route;
            clicks.append(button);
            for (const auto& step : clicks) {
                const auto menu = player.currentPlayMenu();
                ASSERT_TRUE(menu);
                const QPointF centre = step->frame().center();
                player.clickPoint({centre.x() / menu->menuSize().width(),
                                   centre.y() / menu->menuSize().height()});
            }
            EXPECT_EQ(placeOf(player, *dvd), target(*dvd, button))
                << "preview, page " << k + 1 << ", item " << text(button->frame());
            player.pause();
        }
    }

    // The disc played with libdvdnav: the button under each item of page `k`
    // goes where the item leads.
    void expectDiscPresses(const DVDLibrary& dvd, const QString& folder, qsizetype k,
                           const QList<std::shared_ptr<DVDMenuElement>>& route) const
    {
        const auto menu = dvd.menus()[k];
        for (const auto& button : buttonsOf(menu)) {
            DiscNavigator player(folder);
            ASSERT_TRUE(player.isOpen()) << qPrintable(player.error());
            ASSERT_EQ(player.start(), (Place{"menu", 1, 0})) << qPrintable(player.error());
            for (qsizetype i = 0; i < route.size(); ++i) {
                const int number = player.buttonAt(videoCentre(dvd, dvd.menus()[i], route[i]));
                ASSERT_GT(number, 0);
                ASSERT_EQ(player.press(number), (Place{"menu", i + 2, 0}))
                    << qPrintable(player.error());
            }
            const int number = player.buttonAt(videoCentre(dvd, menu, button));
            ASSERT_GT(number, 0) << "page " << k + 1 << ": no button under "
                                 << text(button->frame());
            EXPECT_EQ(player.buttons().size(), buttonsOf(menu).size());
            const std::optional<Place> place = player.press(number);
            ASSERT_TRUE(place) << qPrintable(player.error());
            EXPECT_EQ(*place, target(dvd, button)) << "disc, page " << k + 1 << ", button "
                                                   << number << " under " << text(button->frame());
        }
    }

    // Each page at the DVD frame size with the disc's areas outlined and each
    // item's button number (from 1, in the disc's order) at its area.
    static void writePictures(const DVDLibrary& dvd, const discreadback::ReadBack& back,
                              const QString& name)
    {
        for (qsizetype k = 0; k < dvd.menus().size() && k < back.menuButtons.size(); ++k) {
            const auto page = std::dynamic_pointer_cast<DVDPage>(dvd.menus()[k]);
            ASSERT_TRUE(page);
            QImage picture = page->imageAtTime(0).scaled(dvd.dvdVideoSize(), Qt::IgnoreAspectRatio,
                                                         Qt::SmoothTransformation);
            QPainter painter(&picture);
            painter.setPen(QPen(Qt::red, 2));
            for (const QList<int>& b : back.menuButtons[k]) {
                painter.drawRect(
                    QRect(QPoint(b[0], b[1]), QPoint(b[2], b[3])).adjusted(1, 1, -1, -1));
            }
            const auto buttons = buttonsOf(dvd.menus()[k]);
            for (qsizetype i = 0; i < buttons.size(); ++i) {
                const QPoint at = videoCentre(dvd, dvd.menus()[k], buttons[i]);
                painter.drawText(QRect(at - QPoint(20, 10), QSize(40, 20)), Qt::AlignCenter,
                                 QString::number(i + 1));
            }
            painter.end();
            testsupport::writeArtifact(
                picture, QString("menu-full-page-%1-page%2.png").arg(name).arg(k + 1));
        }
    }

    QString media;
    QString out;
};

class MenuFullPageRoadTest : public FullPageRoad, public testing::WithParamInterface<Case> {};

TEST_P(MenuFullPageRoadTest, EveryTitleHasItsOwnButtonInTheEditorThePreviewAndOnTheDisc)
{
    const Case& c = GetParam();
    disc().setDvdFormat(1);
    ASSERT_EQ(disc().aspectType(), 1);
    for (int index = 0; index < c.titlesPerPage.size(); ++index) {
        ASSERT_NO_FATAL_FAILURE(fillPage(index, c.titlesPerPage[index]));
    }
    for (int index = 0; index < c.titlesPerPage.size(); ++index) {
        expectOwnPlaces(index);
    }

    const auto dvd = shell->controller()->getDVDObj();
    ASSERT_TRUE(dvd);
    ASSERT_EQ(dvd->menus().size(), c.titlesPerPage.size());
    // The route to each page: the next button of every page before it.
    QList<QList<std::shared_ptr<DVDMenuElement>>> routes{{}};
    for (qsizetype k = 0; k + 1 < dvd->menus().size(); ++k) {
        const auto next = std::dynamic_pointer_cast<DVDPage>(dvd->menus()[k])->nextButtonItem();
        ASSERT_TRUE(next && next->jump() == dvd->menus()[k + 1]);
        QList<std::shared_ptr<DVDMenuElement>> route = routes.last();
        route.append(next);
        routes.append(route);
    }
    for (qsizetype k = 0; k < dvd->menus().size(); ++k) {
        expectPreviewPresses(dvd, k, routes[k]);
    }

    for (const auto& page : disc().pageArray()) {
        page->setMenuDuration(1.0);
    }
    const auto made =
        testsupport::startAndWait(*burnSheet(BurnSettingRules::BurnFolder, out, c.name));
    ASSERT_TRUE(made.has_value());
    ASSERT_TRUE(made->isSucceeded()) << qPrintable(made->toString());
    const QString folder = out + "/" + c.name;

    const discreadback::ReadBack back = discreadback::readBack(folder);
    ASSERT_TRUE(back.opened);
    EXPECT_TRUE(back.menusPalWide);
    // Every picture of the menus is 16:9 in the stream too.
    QString shapes;
    ASSERT_EQ(testsupport::runProgram("ffprobe",
                                      {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                       "frame=sample_aspect_ratio", "-of", "default=nw=1:nk=1",
                                       folder + "/VIDEO_TS/VTS_01_0.VOB"},
                                      &shapes),
              0);
    const QStringList frames = shapes.split('\n', Qt::SkipEmptyParts);
    EXPECT_FALSE(frames.isEmpty());
    EXPECT_EQ(frames.count("64:45"), frames.size()) << qPrintable(shapes.left(200));
    ASSERT_EQ(back.menuButtons.size(), dvd->menus().size());
    writePictures(*dvd, back, c.name);
    for (qsizetype k = 0; k < dvd->menus().size(); ++k) {
        // A set: a button that copies another's area counts once.
        EXPECT_EQ(back.menuButtons[k].size(), buttonsOf(dvd->menus()[k]).size()) << "page " << k;
        EXPECT_EQ(back.menuButtons[k], discreadback::expectedButtons(*dvd->menus()[k], *dvd))
            << "page " << k;
        for (const QList<int>& a : back.menuButtons[k]) {
            for (const QList<int>& b : back.menuButtons[k]) {
                const bool apart =
                    a == b || a[2] <= b[0] || b[2] <= a[0] || a[3] <= b[1] || b[3] <= a[1];
                EXPECT_TRUE(apart) << "page " << k << ": areas overlap";
            }
        }
        expectDiscPresses(*dvd, folder, k, routes[k]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    PalWide, MenuFullPageRoadTest,
    testing::Values(Case{"ThirteenTitles", {13}}, Case{"TwentyFourTitles", {24}},
                    Case{"ThirtySixTitles", {36}}, Case{"TwoPagesOfTwelve", {12, 12}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The user has made one title's picture as large as the page; titles
// imported then find no room. The burn settings sheet tells it and keeps
// Start disabled, and nothing is made.
TEST_F(FullPageRoad, APageWithoutRoomForItsTitlesIsToldAtTheSheet)
{
    disc().setDvdFormat(1);
    ASSERT_NO_FATAL_FAILURE(fillPage(0, 1));
    const auto listPage = delegate().dateResource()->dvdPageArray().value(0);
    const auto first = listPage->titleDataArray().first()->menuItem();
    ASSERT_TRUE(first);
    first->setFrame(QRectF(QPointF(0, 0), disc().menuCanvasSize()));
    QStringList paths;
    for (int i = 0; i < 2; ++i) {
        paths << QString("%1/more-%2.mp4").arg(media).arg(i);
        ASSERT_TRUE(QFile::copy(media + "/clip.mp4", paths.last()));
    }
    import(paths, &ListEditViewController::addVideoToListAction, 3);

    const QString expected = "has no room for 2 of its titles";
    BurnSettingWindow* sheet = burnSheet(BurnSettingRules::BurnFolder, out, "NoRoom");
    EXPECT_TRUE(sheet->statusString().contains(expected)) << qPrintable(sheet->statusString());
    EXPECT_FALSE(sheet->startButton()->isEnabled());
    const auto made = testsupport::startAndWait(*sheet);
    if (made) {
        EXPECT_FALSE(made->isSucceeded());
    }
    EXPECT_FALSE(QFileInfo::exists(out + "/NoRoom"));
}

}  // namespace
