/*
 * Tests DVDPage: what a new page holds, how its aspect and menu size follow the disc it sits on
 * (or the open project while it sits on none), and what imageAtTime draws. The drawing tests cover
 * a stretched background crop, item layering, button fit, shadows, crop refitting, live titles and
 * a whole composed menu. The fixture's helpers build pages and items with shadows, frames and
 * rounding turned off, so single pixels can be checked exactly. In the drawing checks, pixelUp
 * takes y counted upwards from the page's bottom, as the button and shadow numbers show.
 */
#include <QPainter>

#include "DVDResourceTestFixture.h"
#include "corvane/DVDMenuBackgroundResource.h"
#include "model/ButtonType.h"
#include "model/DVDPage.h"
#include "model/DVDPageItem.h"
#include "model/EffectTextImage.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

using namespace disctest;

namespace {

class DVDPageTest : public DiscSideTest {
protected:
    // A page without background and without shadows, for exact pixels.
    std::shared_ptr<DVDPage> plainPage()
    {
        auto page = std::make_shared<DVDPage>();
        page->setBackgourndPictureResource(nullptr);
        return page;
    }
    // Each still side is a tenth of the frame's side, so a 200×150 frame gets a 20×15 still of the
    // same shape, and filling the frame does not distort it.
    std::shared_ptr<DVDPageItem> stillItem(QRectF frame, QColor colour)
    {
        auto item = std::make_shared<DVDPageItem>();
        item->setFrame(frame);
        item->setUseFrame(false);
        item->setItemRoundValue(0);
        item->setHasShadow(false);
        // A still of the frame's shape, which it fills.
        item->setTitleVideoImage(
            solid(qRound(frame.width() / 10), qRound(frame.height() / 10), colour));
        item->setTitleUseImageFrom(1);
        return item;
    }
    // A type 2 item whose text is one space on a type 1 background, so what shows is a box in the
    // given colour. Text and item are linked both ways, through setMedia and setTextSource.
    std::shared_ptr<DVDPageItem> staticText(QRectF frame, QColor box)
    {
        auto item = std::make_shared<DVDPageItem>();
        item->setType(2);
        item->setFrame(frame);
        item->setHasShadow(false);
        auto text = std::make_shared<EffectTextImage>();
        text->setTextString(" ");  // the box alone
        text->setBackgroundType(1);
        text->setBackgroundColor(box);
        text->setMedia(item);
        item->setTextSource(text);
        return item;
    }
};

// A page made with the library starts with no items. Its three buttons, of types 11, 12 and 13,
// are kept apart from itemArray and items, each with a fixed frame 80×70.
TEST_F(DVDPageTest, NewPageKeepsItsButtonsAside)
{
    DVDPage page(services->library);
    EXPECT_TRUE(page.itemArray().isEmpty());
    EXPECT_TRUE(page.items().isEmpty());
    struct Case {
        std::shared_ptr<DVDPageItem> item;
        qint64 type;
        QRectF frame;
    } cases[] = {{page.playButtonItem(), 11, {450, 10, 80, 70}},
                 {page.preButtonItem(), 12, {300, 10, 80, 70}},
                 {page.nextButtonItem(), 13, {600, 10, 80, 70}}};
    for (const auto& c : cases) {
        ASSERT_TRUE(c.item);
        EXPECT_EQ(c.item->type(), c.type);
        EXPECT_EQ(c.item->frame(), c.frame);
        ASSERT_TRUE(c.item->buttonResource());
        EXPECT_EQ(ButtonType::type(*c.item->buttonResource()), c.type);
        // The first template button of its role.
        for (const auto& button : services->library->buttons()) {
            if (ButtonType::type(*button) == c.type) {
                EXPECT_EQ(c.item->buttonResource(), button);
                break;
            }
        }
    }
    // The defaults are a 15 s menu, not a sub-page, and the library's first background. Its canvas
    // rect is 16:9 and no wider than the background picture, the crop equals the canvas, and there
    // are 12 coder keys.
    EXPECT_DOUBLE_EQ(page.menuDuration(), 15.0);
    EXPECT_FALSE(page.isSubPage());
    EXPECT_EQ(page.backgourndPictureResource(), services->library->backgrounds().first());
    const QSize picture = page.backgourndPictureResource()->backgroundImage().size();
    EXPECT_NEAR(page.imageCanvasRect().width() / page.imageCanvasRect().height(), 16.0 / 9.0, 1e-9);
    EXPECT_LE(page.imageCanvasRect().width(), picture.width());
    EXPECT_EQ(page.imageCropRect(), page.imageCanvasRect());
    EXPECT_EQ(page.allCoderKeys().size(), 12);
}

// Aspect 0 gives 640×480, and aspects 1 and 2 both give 854×480; imageAtTime renders at that size.
// Once the disc is gone the page reports aspect 1.
TEST_F(DVDPageTest, AspectAndSizeComeFromTheDisc)
{
    const auto onDisc = std::make_shared<DVDPage>(services->library);
    services->disc->setPageArray({onDisc});
    DVDPage& page = *onDisc;
    struct Case {
        qint64 aspect;
        QSize size;
    } cases[] = {{0, {640, 480}}, {1, {854, 480}}, {2, {854, 480}}};
    for (const auto& c : cases) {
        services->disc->setAspectType(c.aspect);
        EXPECT_EQ(page.aspectType(), c.aspect);
        EXPECT_EQ(page.menuSize(), QSizeF(c.size));
        EXPECT_EQ(page.menuRect(), QRectF(QPointF(0, 0), QSizeF(c.size)));
        EXPECT_EQ(page.imageAtTime(DVDPageItem::stillTime).size(), c.size);
    }
    services->disc.reset();
    EXPECT_EQ(page.aspectType(), 1);
}

// The open project is one disc; the page belongs to another, as when a disc
// is built or loaded beside the project being edited. The page follows its
// own disc, also once taken from a project file, and the open project only
// while it is on no disc.
TEST_F(DVDPageTest, AspectComesFromTheDiscThePageBelongsTo)
{
    services->disc->setAspectType(1);
    auto page = std::make_shared<DVDPage>();
    auto own = std::make_shared<DVDResource>();
    own->setAspectType(0);
    EXPECT_FALSE(page->dvdResource());
    EXPECT_EQ(page->aspectType(), 1);

    // Putting the page in a disc's page array sets the page's link back to that disc.
    own->setPageArray({page});
    EXPECT_EQ(page->dvdResource(), own);
    EXPECT_EQ(page->aspectType(), 0);
    EXPECT_EQ(page->menuSize(), QSizeF(640, 480));
    EXPECT_EQ(page->imageAtTime(DVDPageItem::stillTime).size(), QSize(640, 480));

    // After the archive round trip, the loaded page links to the loaded disc, not to `own`.
    const QByteArray data = KeyedArchiver::archivedData(Value(own));
    const auto result = KeyedUnarchiver::unarchive(data);
    ASSERT_TRUE(result.root) << qPrintable(result.error);
    const auto loaded = result.root->objectAs<DVDResource>();
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->pageArray().size(), 1);
    EXPECT_EQ(loaded->pageArray().first()->dvdResource(), loaded);
    EXPECT_EQ(loaded->pageArray().first()->aspectType(), 0);

    // Dropping `own` leaves the page with no disc, so the page does not keep its disc alive, and
    // it falls back to the open project's aspect 1.
    own.reset();
    EXPECT_FALSE(page->dvdResource());
    EXPECT_EQ(page->aspectType(), 1);
}

TEST_F(DVDPageTest, BackgroundCropIsStretchedOverThePage)
{
    // The left half of the picture is red and the right half blue. The crop of the blue half,
    // stretched over 854×480, is blue at every checked point. With the whole picture, page x 200
    // maps to picture x 200×200/854 ≈ 46.8 (red) and x 650 maps to ≈ 152.2 (blue).
    QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    QPainter(&picture).fillRect(100, 0, 100, 100, Qt::blue);
    auto background = std::make_shared<DVDMenuBackgroundResource>();
    background->setImage(picture);
    auto page = plainPage();
    page->setBackgourndPictureResource(background);
    page->setImageCropRect(QRectF(100, 0, 100, 100));
    const QImage image = page->imageAtTime(0);
    for (QPoint p : {QPoint(1, 1), QPoint(427, 240), QPoint(852, 478)}) {
        EXPECT_EQ(image.pixelColor(p), QColor(Qt::blue)) << p.x();
    }
    page->setImageCropRect(QRectF(0, 0, 200, 100));
    const QImage whole = page->imageAtTime(0);
    EXPECT_EQ(whole.pixelColor(200, 240), QColor(Qt::red));
    EXPECT_EQ(whole.pixelColor(650, 240), QColor(Qt::blue));
}

TEST_F(DVDPageTest, StaticItemsLieOverTitleItemsWhateverTheOrder)
{
    // The text box is shifted 50 both ways. Point (200,200) lies in both items and must be blue in
    // either order; (120,120) lies only in the title and stays red.
    const QRectF overlap(100, 100, 200, 150);
    for (bool staticFirst : {true, false}) {
        auto page = plainPage();
        auto title = stillItem(overlap, Qt::red);
        auto text = staticText(overlap.translated(50, 50), Qt::blue);
        page->setItemArray(staticFirst ? DVDPage::ItemList{text, title}
                                       : DVDPage::ItemList{title, text});
        const QImage image = page->imageAtTime(0);
        EXPECT_EQ(pixelUp(image, 200, 200), QColor(Qt::blue)) << staticFirst;
        EXPECT_EQ(pixelUp(image, 120, 120), QColor(Qt::red)) << staticFirst;
    }
}

TEST_F(DVDPageTest, ButtonPicturesKeepTheirAspectInsideTheFrame)
{
    auto page = plainPage();
    // A 2:1 picture in the 80×70 pre-button frame is scaled to 80×40, not stretched to 70 high.
    // The checks one pixel outside that box on each side must be transparent.
    auto button = std::make_shared<PictureButton>();
    button->picture = solid(100, 50, Qt::red);
    auto item = page->preButtonItem();
    item->setButtonResource(button);
    item->setHasShadow(false);
    page->setItemArray({item});
    const QImage image = page->imageAtTime(0);
    // 80 x 40, flush with the frame's sides, 15 points above its bottom edge.
    EXPECT_EQ(pixelUp(image, 300, 25), QColor(Qt::red));
    EXPECT_EQ(pixelUp(image, 379, 64), QColor(Qt::red));
    EXPECT_EQ(pixelUp(image, 340, 24).alpha(), 0);
    EXPECT_EQ(pixelUp(image, 340, 65).alpha(), 0);
    EXPECT_EQ(pixelUp(image, 299, 45).alpha(), 0);
    EXPECT_EQ(pixelUp(image, 380, 45).alpha(), 0);
}

TEST_F(DVDPageTest, ShadowsAreOffsetAlongTheirAngle)
{
    auto page = plainPage();
    // With blur 0 and offset 6 at angle 90, the shadow is a hard half-alpha band (about 128) 3
    // points above the frame's top at 200, with nothing at 97 below. Angle 0 with blur 10 then
    // puts more shadow right of the item than left.
    auto item = stillItem(QRectF(100, 100, 100, 100), Qt::white);
    item->setHasShadow(true);
    item->setShadowBlursizeValue(0);
    item->setShadowOffsetValue(6);
    item->setShadowAngleValue(90);  // upwards
    page->setItemArray({item});
    const QImage image = page->imageAtTime(0);
    EXPECT_NEAR(pixelUp(image, 150, 203).alpha(), 128, 3);  // above the item
    EXPECT_EQ(pixelUp(image, 150, 97).alpha(), 0);          // nothing below
    EXPECT_EQ(pixelUp(image, 150, 150), QColor(Qt::white));

    item->setShadowAngleValue(0);  // to the right
    item->setShadowBlursizeValue(10);
    const QImage soft = page->imageAtTime(0);
    EXPECT_GT(pixelUp(soft, 203, 150).alpha(), 20);
    EXPECT_GT(pixelUp(soft, 203, 150).alpha(), pixelUp(soft, 97, 150).alpha());
}

// Aspect 1 keeps the 400 width and takes height 400×9/16 = 225, centred at 100 + (300−225)/2 =
// 137.5. Aspect 0 leaves a 4:3 crop as it is. For a 400×225 crop it keeps the height and takes
// width 225×4/3 = 300, centred at 100 + (400−300)/2 = 150.
TEST_F(DVDPageTest, CropRefitsToTheDiscAspect)
{
    struct Case {
        qint64 aspect;
        QRectF crop;
        QRectF expected;
    } cases[] = {{1, {100, 100, 400, 300}, {100, 137.5, 400, 225}},
                 {0, {100, 100, 400, 300}, {100, 100, 400, 300}},
                 {0, {100, 100, 400, 225}, {150, 100, 300, 225}}};
    for (const auto& c : cases) {
        services->disc->setAspectType(c.aspect);
        const auto onDisc = std::make_shared<DVDPage>(services->library);
        services->disc->setPageArray({onDisc});
        DVDPage& page = *onDisc;
        page.setImageCropRect(c.crop);
        page.changedBackgroundImageCropRectIfAspectChanged();
        EXPECT_EQ(page.imageCropRect(), c.expected) << c.aspect;
    }
}

TEST_F(DVDPageTest, LiveTitlesMoveWithTheMenuClock)
{
    // The title is one clip of ClockMovie covering 0 to 20 s. At menu time t the pixel must match
    // the movie at t + 5.5 s.
    auto movie = std::make_shared<ClockMovie>();
    auto clip = std::make_shared<DiscTestClip>();
    clip->pieces = {{movie, 0, seconds(20)}};
    auto title = std::make_shared<DiscTestTitle>();
    title->clips = {clip};
    auto page = plainPage();
    auto item = std::make_shared<DVDPageItem>();
    item->setFrame(QRectF(100, 100, 160, 120));
    item->setHasShadow(false);
    item->setMedia(title);
    page->setItemArray({item});
    for (double t : {0.0, 0.5, 1.0, 7.3}) {
        const QImage image = page->imageAtTime(seconds(t));
        EXPECT_EQ(pixelUp(image, 180, 160), ClockMovie::colourFor(seconds(t + 5.5))) << t;
    }
    // The four times, taken in rising order, must cost a single seek.
    EXPECT_EQ(movie->seeks, 1);  // one timeline, decoded forwards
}

TEST_F(DVDPageTest, FinishedMenuLooksLikeADiscMenu)
{
    // Builds a full menu: four tinted stills in library frames (the fourth unframed, with rounding
    // 0.15), a gradient outlined title and the three buttons. Only the size and an opaque
    // background pixel are checked; the picture is saved for viewing.
    auto dir = testsupport::makeTempDir();
    const QString still = dir.filePath("still.png");
    ASSERT_TRUE(testsupport::generateMedia(
        still, {"-f", "lavfi", "-i", "testsrc2=size=320x240:duration=1", "-frames:v", "1"}));
    const QImage video(still);
    ASSERT_FALSE(video.isNull());

    const auto& library = services->library;
    auto page = std::make_shared<DVDPage>();
    page->setBackgourndPictureResource(library->backgrounds().value(2));
    page->setImageCanvasRect(QRectF(0, 0, 854, 480));
    page->setImageCropRect(QRectF(0, 0, 854, 480));
    DVDPage::ItemList items;
    const QColor tints[] = {QColor(255, 160, 120), QColor(140, 200, 255), QColor(170, 255, 170),
                            QColor(255, 240, 150)};
    for (int i = 0; i < 4; ++i) {
        auto item = std::make_shared<DVDPageItem>();
        // The start frame for slot i, shrunk by 20 at the sides and 15 at top and bottom, then
        // shifted by −12 in y.
        item->setFrame(services->disc->initialPageItemFrameAtIndex(i)
                           .adjusted(20, 15, -20, -15)
                           .translated(0, -12));
        item->setFrameResource(library->frames().value(i));
        QImage picture = video.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Multiply tints each copy of the test picture with its own colour, so the four titles
        // differ.
        QPainter tint(&picture);
        tint.setCompositionMode(QPainter::CompositionMode_Multiply);
        tint.fillRect(picture.rect(), tints[i]);
        tint.end();
        item->setTitleVideoImage(picture);
        item->setTitleUseImageFrom(1);
        if (i == 3) {
            item->setUseFrame(false);
            item->setItemRoundValue(0.15);
        }
        items.append(item);
    }
    auto title = std::make_shared<DVDPageItem>();
    title->setType(2);
    auto text = std::make_shared<EffectTextImage>();
    text->setTextString("Summer Holiday");
    QFont font = text->textFont();
    font.setPointSizeF(44);
    font.setBold(true);
    text->setTextFont(font);
    text->setTextFillType(1);
    text->setTextGradient({{0, QColor(255, 250, 220)}, {1, QColor(255, 190, 60)}});
    text->setHasOutline(true);
    text->setTextOutlineColor(QColor(60, 30, 0));
    text->setOutlineWidth(40);
    text->setMedia(title);
    title->setTextSource(text);
    title->setFrame(QRectF(422, 442, 10, 10));  // centred at (427, 447)
    EffectTextImage::updaeDVDPageItemFrameWhenSizeChanged(*text);
    items.append(title);
    items.append(page->preButtonItem());
    items.append(page->playButtonItem());
    items.append(page->nextButtonItem());
    page->setItemArray(items);

    const QImage menu = page->imageAtTime(DVDPageItem::stillTime);
    ASSERT_EQ(menu.size(), QSize(854, 480));
    EXPECT_EQ(menu.pixelColor(427, 20).alpha(), 255);  // the background covers the page
    const QString path = savePicture(menu, "finished-menu-page");
    EXPECT_FALSE(path.isEmpty());
}

}  // namespace
