/*
 * Writes a small menu template bundle into a temporary folder and provides test doubles for page
 * drawing. Bundle's constructor lays out buttons, frames, backgrounds and menu pages on disk,
 * mixing good entries with a hidden file, a non-picture file, a plist whose root is not a
 * dictionary, a truncated plist and a page with no items. PictureElement always hands back one
 * fixed picture, ColourTitle fills whatever it paints into with one colour and records the time it
 * was asked for, and TextSource returns a fixed yellow picture. pixelUp and near let a test check
 * drawn pixels from the bottom-left corner and within a tolerance.
 */
#pragma once
// A small template bundle written by a test, plus test doubles for the
// objects Corvane draws through: a fixed-picture element, a title resource
// that paints its "video" in one colour and a text source.

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "TestSupport.h"
#include "corvane/DLBitmapImage.h"
#include "corvane/DVDLibraryResource.h"
#include "corvane/DVDMenuElement.h"
#include "corvane/DVDMenuItemTextSource.h"
#include "corvane/DVDTitleResource.h"

namespace templatefixture {

// Premultiplied ARGB keeps an alpha channel, so a fill with Qt::transparent and the clear mode in
// framePicture really produce transparent pixels.
inline QImage solid(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Creates the parent folder first. ASSERT_TRUE inside a void helper only returns from this helper
// on failure; the calling test goes on, and the QFile closes when it goes out of scope.
inline void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Like writeFile, the failing ASSERT_TRUE ends only this helper, not the test that calls it.
inline void writePng(const QString& path, const QImage& image)
{
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(image.save(path, "PNG"));
}

// A 20 x 20 frame: a white 2-pixel border, transparent inside. Its mask is
// opaque over the left 4 columns only.
inline QImage framePicture()
{
    QImage image = solid(20, 20, Qt::white);
    QPainter p(&image);
    // Clear mode is needed because filling with a transparent colour in the default source-over
    // mode would leave the white untouched; this clears the 16 x 16 inside from (2, 2) to (17,
    // 17).
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(2, 2, 16, 16, Qt::transparent);
    return image;
}

inline QImage maskPicture()
{
    // Fully transparent except for opaque black over columns 0 to 3 of every row.
    QImage image = solid(20, 20, Qt::transparent);
    QPainter p(&image);
    p.fillRect(0, 0, 4, 20, Qt::black);
    return image;
}

inline QByteArray plist(const QByteArray& body)
{
    // Wraps the body in the XML declaration and a plist root element, so each page in Bundle only
    // writes its inner dictionary or array.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body +
           "\n</plist>\n";
}

// A bundle with unsorted names, hidden files and a few bad pages.
struct Bundle {
    // Declared before path, so dir exists when path is built from it. The folder is removed when
    // the Bundle is destroyed.
    QTemporaryDir dir = testsupport::makeTempDir();
    QString path = dir.filePath("menu_template.plugin");

    Bundle()
    {
        // All five button files share this 8 x 6 red picture; the names are unsorted, one starts
        // with a dot and one with a capital letter.
        const QImage button = solid(8, 6, Qt::red);
        for (const char* name :
             {"b-next.png", "a-play.png", "a-pre.png", ".hidden-play.png", "Z-play.png"}) {
            writePng(path + "/buttons/" + name, button);
        }
        // The plain frame has a mask next to it, the fancy one has none and shares its folder with
        // a text file that is not a picture.
        writePng(path + "/frames/plain-frame.png", framePicture());
        writePng(path + "/frames/plain-mask.png", maskPicture());
        writePng(path + "/frames/fancy-frame.png", framePicture());
        writeFile(path + "/frames/fancy-notes.txt", "not a frame");
        // Two background shapes, 16 x 9 and 4 x 3.
        writePng(path + "/backgrounds/blue.png", solid(16, 9, Qt::blue));
        writePng(path + "/backgrounds/green.png", solid(4, 3, Qt::green));
        // A page with a size, a background rectangle and name, and three items: a framed item with
        // rotation, level and itemBehind; a button item that also carries a textInfo string; and
        // an item that names a frame missing from the bundle and has no frame rectangle.
        writeFile(path + "/menus/Party-1.plist",
                  plist("<dict><key>menuSize</key><string>{854, 480}</string>"
                        "<key>backgroundImageRect</key><string>{{1, 2}, {3, 4}}</string>"
                        "<key>bgName</key><string>green</string>"
                        "<key>items</key><array>"
                        "<dict><key>frame</key><string>{{10, 20}, {100, 80}}</string>"
                        "<key>rotation</key><real>12.5</real><key>level</key><integer>5</integer>"
                        "<key>itemBehind</key><true/><key>frameName</key><string>plain</string>"
                        "</dict>"
                        "<dict><key>frame</key><string>{{300, 40}, {80, 50}}</string>"
                        "<key>level</key><integer>2</integer>"
                        "<key>buttonName</key><string>a-play</string>"
                        "<key>textInfo</key><string>ignored</string></dict>"
                        "<dict><key>frameName</key><string>missing</string></dict>"
                        "</array></dict>"));
        // Well-formed plist whose root is an array, not a dictionary.
        writeFile(path + "/menus/Li.plist", plist("<array><string>not a page</string></array>"));
        // Truncated XML that does not parse.
        writeFile(path + "/menus/Broken-0.plist", "<plist><dict><key>menuSize</key>");
        // A page with a size, no items and an empty background name.
        writeFile(path + "/menus/Empty-0.plist",
                  plist("<dict><key>menuSize</key><string>{640, 480}</string>"
                        "<key>bgName</key><string></string></dict>"));
    }
};

// An element with a fixed picture, for page drawing.
class PictureElement : public DVDMenuElement {
public:
    // A static item that is always valid, never a button or text item and jumps nowhere.
    PictureElement(QRectF frame, QImage picture, int level = 0)
        : m_frame(frame), m_picture(std::move(picture)), m_level(level)
    {
    }
    double rotation() const override { return m_rotation; }
    int level() const override { return m_level; }
    bool isValid() const override { return true; }
    bool highlightModeEmptyInDVD() const override { return false; }
    bool isStaticItem() const override { return true; }
    bool isTextItem() const override { return false; }
    bool isButtonItem() const override { return false; }
    QRectF frame() const override { return m_frame; }
    // The time is ignored, so every frame of the page shows the same picture.
    QImage imageAtTime(qint64) override { return m_picture; }
    std::shared_ptr<Object> jump() const override { return nullptr; }
    std::optional<Shadow> shadow() const override { return m_shadow; }
    double roundValue() const override { return 0; }

    // Public, so a test can set rotation and shadow after construction; they default to no
    // rotation and no shadow.
    double m_rotation = 0;
    std::optional<Shadow> m_shadow;

private:
    QRectF m_frame;
    QImage m_picture;
    int m_level;
};

// A title whose video is one colour; remembers the last time it was asked for.
class ColourTitle : public DVDTitleResource {
public:
    explicit ColourTitle(QColor colour) : m_colour(colour) {}
    bool useVideoFrame() const override { return true; }
    // Paints the whole target device, not just the element's frame, and remembers the requested
    // time so a test can check which moment was drawn.
    void item(DVDMenuElement&, qint64 time, QPainter& context) override
    {
        lastTime = time;
        context.fillRect(QRectF(0, 0, context.device()->width(), context.device()->height()),
                         m_colour);
    }
    // The remaining overrides do nothing and vcmovies returns an empty list.
    void setVideoSize(QSizeF) override {}
    QList<ObjectPtr> vcmovies() const override { return {}; }
    void setExportMovie(bool) override {}
    void setCurrentTime(qint64) override {}
    void flushOperation() override {}

    // Stays -1 until item is first called.
    qint64 lastTime = -1;

private:
    QColor m_colour;
};

class TextSource : public DVDMenuItemTextSource {
public:
    // Always a 30 x 10 yellow picture, whatever item is set.
    QImage textSourceImage() const override { return solid(30, 10, Qt::yellow); }
    void setMenuItem(const std::shared_ptr<Object>& item) override { menuItem = item; }
    std::shared_ptr<DVDMenuItemTextSource> copy() const override
    {
        // The copy is a fresh source, so menuItem is not carried over.
        return std::make_shared<TextSource>();
    }
    // A weak pointer, so the source does not keep its item alive.
    std::weak_ptr<Object> menuItem;
};

// The colour of the pixel at (x, y) counted from the bottom-left corner.
inline QColor pixelUp(const QImage& image, int x, int y)
{
    // Row 0 from the bottom is image row height - 1: in a 20-high image y = 0 reads row 19 and y =
    // 19 reads row 0.
    return image.pixelColor(x, image.height() - 1 - y);
}

inline bool near(QColor a, QColor b, int tolerance = 8)
{
    // Every channel, alpha included, must lie within the tolerance; the default of 8 allows small
    // differences from blending.
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance &&
           std::abs(a.alpha() - b.alpha()) <= tolerance;
}

}  // namespace templatefixture
