// What the program places by itself on a menu page keeps off what the user
// placed there, on the program's own roads, in 16:9 and 4:3: six titles
// imported through the title list's open panel, a text added with the menu
// editor's Add Text button and dragged with the mouse to the foot of the
// page, then a seventh title imported, a second list page (which puts a
// next button on the first menu) and another text added. After each step
// no two items of the page lie on each other and every item lies inside
// the picture; the text the user placed stays where it was put.
//
// When BRISANE_TEST_ARTIFACTS names a folder, the first menu is written
// there as "menu-placement-<aspect>.png".

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "LaunchedShellTest.h"
#include "TestSupport.h"
#include "menuedit/MenuEditCanvasView.h"
#include "menuedit/MenuEditShapeView.h"
#include "menuedit/MenuEditViewController.h"
#include "model/DVDPage.h"
#include "model/DVDPageData.h"
#include "model/DVDPageItem.h"
#include "model/DVDResource.h"
#include "model/DVDTitleData.h"
#include "model/DataResource.h"
#include "shell/AppDelegate.h"
#include "shell/MainWindowController.h"

namespace {

using ItemPtr = std::shared_ptr<DVDPageItem>;

std::string text(const QRectF& r)
{
    return QString("(%1, %2, %3, %4)")
        .arg(r.x(), 0, 'f', 3)
        .arg(r.y(), 0, 'f', 3)
        .arg(r.width(), 0, 'f', 3)
        .arg(r.height(), 0, 'f', 3)
        .toStdString();
}

bool overlap(const QRectF& a, const QRectF& b)
{
    return std::min(a.right(), b.right()) > std::max(a.left(), b.left()) &&
           std::min(a.bottom(), b.bottom()) > std::max(a.top(), b.top());
}

// Every item of the page, texts included, inside the canvas and on no
// other; the offenders otherwise.
std::string collisions(const DVDPage& page, const QSizeF& canvas)
{
    QStringList found;
    const QRectF whole(QPointF(0, 0), canvas);
    const auto items = page.itemArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QRectF a = items[i]->frame();
        if (a.isEmpty() || !whole.contains(a)) {
            found << QString("item %1 %2 outside").arg(i).arg(text(a).c_str());
        }
        for (qsizetype j = i + 1; j < items.size(); ++j) {
            if (overlap(a, items[j]->frame())) {
                found << QString("items %1 (type %2) %3 and %4 (type %5) %6")
                             .arg(i)
                             .arg(items[i]->type())
                             .arg(text(a).c_str())
                             .arg(j)
                             .arg(items[j]->type())
                             .arg(text(items[j]->frame()).c_str());
            }
        }
    }
    return found.join("; ").toStdString();
}

class MenuPlacementRoadTest : public LaunchedShellTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        LaunchedShellTest::SetUp();
        media = shell->folders.root() + "/media";
        ASSERT_TRUE(QDir().mkpath(media));
        ASSERT_TRUE(testsupport::makeTestClip(media + "/clip.mp4", 1.2));
    }

    MenuEditViewController& menuEditor() const
    {
        auto* editor = dynamic_cast<MenuEditViewController*>(
            ControllerFunction::menuEditController(shell->delegate.get()));
        EXPECT_NE(editor, nullptr);
        return *editor;
    }
    DVDResource& disc() const { return *shell->delegate->dvd(); }
    std::shared_ptr<DVDPageData> listPage(int index) const
    {
        return shell->delegate->dateResource()->dvdPageArray().value(index);
    }

    // Imports `count` copies of the clip into the list page through the
    // list's open panel; the list then has the disc side rebuilt.
    void importInto(const std::shared_ptr<DVDPageData>& page, int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            paths << QString("%1/clip-%2.mp4").arg(media).arg(++imported);
            ASSERT_TRUE(QFile::copy(media + "/clip.mp4", paths.last()));
        }
        listEditor()->setCurrentDVDPage(page);
        listEditor()->setOpenPanel([paths](const MediaOpenPanel::Request&, QWidget*,
                                           MediaOpenPanel::Completion done) { done(paths); });
        listEditor()->addVideoToListAction();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !listEditor()->isImporting(); }, 60000));
    }

    // The menu editor's Add Text button; answers the text it added.
    ItemPtr addText(const std::shared_ptr<DVDPage>& page)
    {
        menuEditor().updateMenuPage(page);
        auto* button = menuEditor().view()->findChild<QPushButton*>("addTextButton");
        EXPECT_NE(button, nullptr);
        const auto before = page->itemArray();
        QTest::mouseClick(button, Qt::LeftButton);
        const auto after = page->itemArray();
        EXPECT_EQ(after.size(), before.size() + 1);
        return after.isEmpty() ? nullptr : after.last();
    }

    // Drags the item with the mouse on the menu editor's canvas until its
    // frame starts at `to` (canvas units), as near as the pixels and the
    // guide lines allow; answers the frame it ends with.
    QRectF dragTo(const ItemPtr& item, const QPointF& to)
    {
        MenuEditShapeView* shapes = menuEditor().canvasView()->shapeView();
        const QTransform& toView = menuEditor().canvasView()->canvasToView();
        const QPoint start = toView.map(item->frame().center()).toPoint();
        const QPoint end =
            toView.map(item->frame().center() + (to - item->frame().topLeft())).toPoint();
        QTest::mouseClick(shapes, Qt::LeftButton, Qt::NoModifier, start);
        QTest::mousePress(shapes, Qt::LeftButton, Qt::NoModifier, start);
        for (int step = 1; step <= 4; ++step) {
            const QPoint at = start + (end - start) * step / 4;
            QMouseEvent move(QEvent::MouseMove, at, shapes->mapToGlobal(at), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(shapes, &move);
        }
        QTest::mouseRelease(shapes, Qt::LeftButton, Qt::NoModifier, end);
        menuEditor().clearShapeViewSelection();
        EXPECT_NEAR(item->frame().x(), to.x(), 12) << text(item->frame());
        EXPECT_NEAR(item->frame().y(), to.y(), 12) << text(item->frame());
        return item->frame();
    }

    QString media;
    int imported = 0;
};

TEST_P(MenuPlacementRoadTest, AutomaticPlacementKeepsOffTheUsersText)
{
    const int aspect = GetParam();
    menuEditor().setAspectIndex(aspect);
    menuEditor().aspectChangedAction();
    ASSERT_EQ(disc().aspectType(), aspect);
    const QSizeF canvas = disc().menuCanvasSize();

    const auto first = listPage(0);
    ASSERT_TRUE(first);
    importInto(first, 6);
    ASSERT_EQ(first->titleDataArray().size(), 6);
    const auto menu = first->menuPage();
    ASSERT_TRUE(menu);

    // The menu editor in the main window, as the user sees it.
    MainWindowController* controller = shell->controller();
    controller->showWindow();
    controller->window()->resize(1024, 720);
    QTest::mouseClick(controller->mainEditModeBtn(), Qt::LeftButton);
    ASSERT_EQ(controller->selectedTabIdentifier(), "menu");
    QCoreApplication::processEvents();

    // A new text finds room beside the six thumbnails.
    const ItemPtr caption = addText(menu);
    ASSERT_TRUE(caption);
    EXPECT_EQ(collisions(*menu, canvas), "") << "a text added";

    // The user drags it to the foot of the page, in the middle.
    const double width = caption->frame().width();
    QRectF placed = dragTo(caption, QPointF((canvas.width() - width) / 2, 14));

    // A seventh title: its thumbnail finds room off the text.
    importInto(first, 1);
    ASSERT_EQ(first->titleDataArray().size(), 7);
    EXPECT_EQ(collisions(*menu, canvas), "") << "a seventh title";
    EXPECT_EQ(text(caption->frame()), text(placed));

    // The user drags the text into the lower right corner, where a next
    // button goes; then adds a second list page, which puts a next button
    // on the first menu: the button keeps off the text.
    placed = dragTo(caption, QPointF(canvas.width() - width - 90, 14));
    listEditor()->addMenuPageAction();
    importInto(listPage(1), 1);
    ASSERT_TRUE(menu->itemArray().contains(menu->nextButtonItem()));
    EXPECT_EQ(collisions(*menu, canvas), "") << "a second page";
    EXPECT_EQ(text(caption->frame()), text(placed));

    // Another text on the crowded page: off the thumbnails and the button.
    ASSERT_TRUE(addText(menu));
    EXPECT_EQ(collisions(*menu, canvas), "") << "another text added";
    EXPECT_EQ(text(caption->frame()), text(placed));

    testsupport::writeArtifact(menu->imageAtTime(0),
                               QString("menu-placement-%1.png").arg(aspect == 1 ? "16x9" : "4x3"));
}

INSTANTIATE_TEST_SUITE_P(Aspects, MenuPlacementRoadTest, testing::Values(1, 0),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "Wide" : "Narrow");
                         });

}  // namespace
