/*
 * Tests EffectTextImage, the styled text that page and menu items show. They cover its defaults,
 * the size it reports and the picture textSourceImage draws at that size, box corners, fill kinds,
 * outline width, and how it resizes, copies its style onto and links back to the DVDPageItem or
 * DVDMenuItem it serves. Pictures are judged by counting pixels with share and opaque, or against
 * a reference through pictureDifference. Element tests link the item and the text both ways with
 * setMedia and setTextSource, and the resize test also places the item on a page of the fixture's
 * disc before the static update runs.
 */
#include <QFontDatabase>
#include <QPainter>

#include "DVDResourceTestFixture.h"
#include "corvane/DVDMenu.h"
#include "corvane/DVDMenuItem.h"
#include "model/DVDPage.h"
#include "model/DVDPageItem.h"
#include "model/EffectTextImage.h"

using namespace disctest;

namespace {

using EffectTextImageTest = DiscSideTest;

// The share of pixels of a picture that satisfy a test.
template <typename Test>
double share(const QImage& image, Test test)
{
    // Counts the pixels that pass the test and divides by the pixel count; 1000 hits in a 100x50
    // picture give 0.2.
    qint64 hits = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            hits += test(image.pixelColor(x, y)) ? 1 : 0;
        }
    }
    // The max with 1 keeps a picture with no pixels from dividing by zero, giving 0 for it.
    return static_cast<double>(hits) / std::max(1, image.width() * image.height());
}

bool opaque(const QColor& c)
{
    // Only pixels with alpha above 200 count as letter, so faint anti-aliased edges are left out.
    return c.alpha() > 200;
}

TEST_F(EffectTextImageTest, NewTextIsWhiteOnTransparentAtItsOwnSize)
{
    EffectTextImage text;
    EXPECT_EQ(text.textString(), "Text Here");
    EXPECT_DOUBLE_EQ(text.textFont().pointSizeF(), 60);
    EXPECT_EQ(text.textFont().family(),
              QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    // The 15 keys are the default text's coder keys.
    EXPECT_EQ(text.allCoderKeys().size(), 15);

    const QSizeF size = text.size();
    EXPECT_GT(size.width(), 150);
    EXPECT_GT(size.height(), 55);
    const QImage image = text.textSourceImage();
    // The picture is the reported size rounded up in each direction: 201.3 by 70.2 would give
    // 202x71.
    EXPECT_EQ(image.size(), QSize(std::ceil(size.width()), std::ceil(size.height())));
    // Letters are white, everything else transparent.
    const double letters = share(image, opaque);
    EXPECT_GT(letters, 0.05);
    EXPECT_LT(letters, 0.6);
    // No opaque pixel has red below 240, so the letters are white.
    EXPECT_EQ(share(image, [](const QColor& c) { return opaque(c) && c.red() < 240; }), 0.0);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

TEST_F(EffectTextImageTest, EmptyTextIsOnePointSquare)
{
    EffectTextImage text;
    text.setTextString("");
    // Empty text still measures 1x1 rather than zero, so its picture is not null.
    EXPECT_EQ(text.size(), QSizeF(1, 1));
    EXPECT_EQ(text.textSourceImage().size(), QSize(1, 1));
}

TEST_F(EffectTextImageTest, MultipleLinesAddLineHeights)
{
    EffectTextImage one;
    EffectTextImage two;
    two.setTextString("Text Here\nand more");
    // The two-line text must be taller than 1.8 times the one-line default, so each line adds
    // close to a full line height.
    EXPECT_GT(two.size().height(), one.size().height() * 1.8);
}

TEST_F(EffectTextImageTest, BoxCornersFollowTheRadius)
{
    EffectTextImage text;
    // Background type 1 draws a box behind the text.
    text.setBackgroundType(1);
    text.setBackgroundColor(Qt::blue);
    const QSizeF s = text.size();
    const double shorter = std::min(s.width(), s.height());

    text.setBackgroundRadius(1.0f);
    // A radius of 1.0 rounds by half the shorter side: a 300x70 text would get 35.
    EXPECT_NEAR(text.backgroundCornerRadius(), shorter * 0.5, 1e-3);
    QImage rounded = text.textSourceImage();
    EXPECT_EQ(rounded.pixelColor(0, 0).alpha(), 0);  // the corner is cut away
    // Row 1 rather than row 0 is used, so the anti-aliased top edge is avoided.
    EXPECT_EQ(rounded.pixelColor(rounded.width() / 2, 1), QColor(Qt::blue));

    text.setBackgroundRadius(0.0f);
    EXPECT_EQ(text.backgroundCornerRadius(), 0.0f);
    const QImage square = text.textSourceImage();
    // A radius of 0 leaves square corners, so even pixel (0, 0) is box blue.
    EXPECT_EQ(square.pixelColor(0, 0), QColor(Qt::blue));
}

// Fills 5, 2 without a picture, and 1 without a gradient each draw like plain yellow letters,
// within a pictureDifference of 2.
TEST_F(EffectTextImageTest, UnknownAndIncompleteFillsDrawSolidLetters)
{
    EffectTextImage solidText;
    solidText.setTextColor(Qt::yellow);
    const QImage reference = solidText.textSourceImage();

    struct Case {
        quint64 fill;
        bool withPicture;
    } cases[] = {{5, false}, {2, false}, {1, false}};
    for (const auto& c : cases) {
        EffectTextImage text;
        text.setTextColor(Qt::yellow);
        text.setTextFillType(c.fill);
        EXPECT_LE(pictureDifference(text.textSourceImage(), reference), 2) << c.fill;
    }
}

TEST_F(EffectTextImageTest, GradientAndPictureFillOnlyTheLetters)
{
    EffectTextImage text;
    text.setTextString("HHHH");
    text.setTextFillType(1);
    text.setTextGradient({{0.0, Qt::red}, {1.0, Qt::blue}});
    const QImage gradient = text.textSourceImage();
    // Letters only: where nothing is drawn it stays transparent.
    EXPECT_EQ(gradient.pixelColor(0, 0).alpha(), 0);
    // Redder at the top of the letters, bluer at the bottom.
    auto rowMean = [&gradient](int y, auto channel) {
        double sum = 0;
        int count = 0;
        for (int x = 0; x < gradient.width(); ++x) {
            const QColor c = gradient.pixelColor(x, y);
            if (c.alpha() == 255) {
                sum += channel(c);
                ++count;
            }
        }
        return count ? sum / count : -1.0;
    };
    // Rows are located from the text font at 60 pixels, matching the text's default size of 60.
    const QFontMetricsF metrics([&] {
        QFont f = text.textFont();
        f.setPixelSize(60);
        return f;
    }());
    // With ascent 56 and cap height 43, top is row 16, inside the tops of the capitals, and bottom
    // is row 53, just above the baseline.
    const int top = static_cast<int>(metrics.ascent() - metrics.capHeight()) + 3;
    const int bottom = static_cast<int>(metrics.ascent()) - 3;
    // Red must fall and blue must rise by more than 40 from the top row to the bottom row.
    EXPECT_GT(rowMean(top, [](QColor c) { return c.red(); }),
              rowMean(bottom, [](QColor c) { return c.red(); }) + 40);
    EXPECT_LT(rowMean(top, [](QColor c) { return c.blue(); }),
              rowMean(bottom, [](QColor c) { return c.blue(); }) - 40);

    text.setTextFillType(2);
    text.setTextImage(solid(10, 10, Qt::green));
    const QImage picture = text.textSourceImage();
    EXPECT_GT(share(picture, [](const QColor& c) { return c == QColor(Qt::green); }), 0.05);
    // With a green picture fill, green covers the letters and no opaque pixel is any other colour.
    EXPECT_EQ(share(picture, [](const QColor& c) { return opaque(c) && c.green() < 200; }), 0.0);
}

TEST_F(EffectTextImageTest, OutlineStrokeWidthScalesWithTheFont)
{
    EffectTextImage text;
    text.setOutlineWidth(10);
    // Both checks fit width × point size / 1000: 10 at 60 points gives 0.6, and 10 at 30 points
    // gives 0.3.
    EXPECT_FLOAT_EQ(text.outlineStrokeWidth(), 0.6f);
    QFont font = text.textFont();
    font.setPointSizeF(30);
    text.setTextFont(font);
    EXPECT_FLOAT_EQ(text.outlineStrokeWidth(), 0.3f);

    // The outline pass adds outline colour around the letters.
    text.setOutlineWidth(100);
    text.setTextColor(Qt::white);
    text.setTextOutlineColor(Qt::red);
    const QImage plain = text.textSourceImage();
    text.setHasOutline(true);
    const QImage outlined = text.textSourceImage();
    EXPECT_NE(plain, outlined);
    EXPECT_GT(share(outlined, [](const QColor& c) { return c.red() > 150 && c.green() < 120; }),
              0.0);
}

TEST_F(EffectTextImageTest, ResizingKeepsTheElementCentre)
{
    auto item = std::make_shared<DVDPageItem>();
    item->setType(2);
    // The frame's centre is (250, 140), which the resize must keep.
    item->setFrame(QRectF(100, 100, 300, 80));
    auto text = std::make_shared<EffectTextImage>();
    text->setMedia(item);
    item->setTextSource(text);
    const auto page = std::make_shared<DVDPage>();
    page->setItemArray({item});
    // The item sits on a page of the fixture's disc, so the redisplay count can be checked.
    services->disc->setPageArray({page});

    QFont font = text->textFont();
    font.setPointSizeF(30);
    text->setTextFont(font);
    const int before = services->redisplays;
    // Sets the frame to the new, smaller text size around the old centre, and asks for exactly one
    // redisplay.
    EffectTextImage::updaeDVDPageItemFrameWhenSizeChanged(*text);
    EXPECT_EQ(item->frame().size(), text->size());
    EXPECT_NEAR(item->frame().center().x(), 250, 1e-9);
    EXPECT_NEAR(item->frame().center().y(), 140, 1e-9);
    EXPECT_EQ(services->redisplays, before + 1);
}

TEST_F(EffectTextImageTest, StyleCopyLeavesStringAndElement)
{
    EffectTextImage source;
    source.setTextString("Source");
    source.setBackgroundType(2);
    source.setBackgroundRadius(0.3f);
    source.setTextFillType(1);
    source.setTextGradient({{0, Qt::red}, {1, Qt::black}});
    source.setTextColor(Qt::cyan);
    source.setTextOutlineColor(Qt::magenta);
    source.setHasOutline(true);
    source.setOutlineWidth(4);
    source.setAlignment(2);

    // A text title showing `other`.
    auto item = std::make_shared<DVDPageItem>();
    item->setType(4);
    item->setFrame(QRectF(0, 0, 10, 10));
    auto shown = std::make_shared<EffectTextImage>();
    EffectTextImage& other = *shown;
    item->setTextSource(shown);
    other.setTextString("Other");
    other.setMedia(item);
    // Copies every style attribute, but other keeps its own string and its item. Because the item
    // shows other, its frame is resized to other's new size.
    source.flushOtherEffectTextWithSelfAttributes(other);
    EXPECT_EQ(other.textString(), "Other");
    EXPECT_EQ(other.media(), item);
    EXPECT_EQ(other.backgroundType(), 2u);
    EXPECT_FLOAT_EQ(other.backgroundRadius(), 0.3f);
    EXPECT_EQ(other.textFillType(), 1u);
    EXPECT_EQ(other.textGradient(), source.textGradient());
    EXPECT_EQ(other.textColor(), QColor(Qt::cyan));
    EXPECT_EQ(other.textOutlineColor(), QColor(Qt::magenta));
    EXPECT_TRUE(other.hasOutline());
    EXPECT_FLOAT_EQ(other.outlineWidth(), 4);
    EXPECT_EQ(other.alignment(), 2u);
    EXPECT_EQ(item->frame().size(), other.size());

    // Taken off its item (the title became a picture), the text no longer
    // sizes it, though it still names the item.
    item->setTextSource(nullptr);
    // After the item stops showing the text and becomes type 1, copying style still leaves media
    // pointing at the item but no longer touches the frame.
    item->setType(1);
    item->setFrame(QRectF(0, 0, 200, 150));
    source.flushOtherEffectTextWithSelfAttributes(other);
    EXPECT_EQ(other.media(), item);
    EXPECT_EQ(item->frame(), QRectF(0, 0, 200, 150));
}

}  // namespace

// The styled text serves a library menu item as its text source: the item
// shows the text's picture, and a copied item holds a text of its own that
// looks the same.
TEST_F(EffectTextImageTest, ServesALibraryMenuItemAsItsTextSource)
{
    auto text = std::make_shared<EffectTextImage>();
    text->setTextString("Chapters");
    text->setTextColor(Qt::yellow);
    text->setBackgroundType(1);
    text->setBackgroundColor(Qt::darkBlue);

    auto item = std::make_shared<DVDMenuItem>();
    // The frame starts at the text's size, and useTextSource(true) makes the item a text item.
    item->setFrame(QRectF(QPointF(0, 0), text->size()));
    item->setTextSource(text);
    item->useTextSource(true);
    ASSERT_TRUE(item->isTextItem());
    const QImage shown = item->imageAtTime(DVDMenu::menuThumbnailTime);
    ASSERT_FALSE(shown.isNull());
    // At the menu thumbnail time, the item shows exactly the text's own picture.
    EXPECT_EQ(shown, text->textSourceImage());

    // The copy holds a different EffectTextImage that has the same string and draws the same
    // picture.
    const auto copied = item->copy();
    const auto copiedText = std::dynamic_pointer_cast<EffectTextImage>(copied->textSource());
    ASSERT_NE(copiedText, nullptr);
    EXPECT_NE(copiedText, text);
    EXPECT_EQ(copiedText->textString(), "Chapters");
    EXPECT_EQ(copied->imageAtTime(DVDMenu::menuThumbnailTime), shown);
    // A library item is no page item: the copy links no element back.
    EXPECT_EQ(copiedText->media(), nullptr);

    // Given a page item, the text links back to it.
    const auto pageItem = std::make_shared<DVDPageItem>();
    // setMenuItem with a page item makes that item the text's media.
    copiedText->setMenuItem(pageItem);
    EXPECT_EQ(copiedText->media(), pageItem);
}
