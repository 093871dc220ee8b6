// The bounded picture reader reads the photos phones, cameras and the web
// save, which Qt has no reader for here: HEIC and AVIF through libheif, JPEG
// XL through FFmpeg. Each is read whole and upright (its own turn and mirror
// applied once, an EXIF orientation beside them not again), through a
// preparation as Qt's formats are, in sRGB from the wide colours it states,
// and refused from its header when it claims too many pixels.

#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <QColorSpace>
#include <QColorTransform>
#include <QFile>
#include <QImageReader>
#include <QTransform>
#include <algorithm>
#include <cstring>
#include <functional>

#include "HeifGrid.h"
#include "PhonePictures.h"
#include "TestSupport.h"
#include "platform/BoundedImage.h"

namespace {

using testsupport::PhoneFormat;

const QSize pictureSize(240, 180);

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An EXIF block whose one tag is Orientation, as libheif stores it.
QByteArray exifOrientation(quint16 orientation)
{
    QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8);    // big-endian, first IFD at 8
    tiff.append("\x00\x01", 2);                          // one entry
    tiff.append("\x01\x12\x00\x03\x00\x00\x00\x01", 8);  // Orientation, SHORT, count 1
    tiff.append(char(orientation >> 8)).append(char(orientation & 0xff)).append(2, '\0');
    tiff.append(4, '\0');  // no next IFD
    return QByteArray("Exif\0\0", 6) + tiff;
}

// What a photo written through libheif's encoder holds beside its picture.
struct HeifTags {
    heif_orientation orientation = heif_orientation_normal;  // in the file's own boxes
    QByteArray exif;                                         // beside the picture
    QByteArray icc;                                          // its colour profile
    int primaries = 0;  // of an nclx colour profile (sRGB transfer), when not 0
};

// Writes `stored` as a HEIC (HEVC) or AVIF (AV1) through libheif's encoder.
bool writeHeif(const QString& path, heif_compression_format format, const QImage& stored,
               const HeifTags& tags)
{
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    heif_image_handle* handle = nullptr;
    heif_encoding_options* options = heif_encoding_options_alloc();
    heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
    bool ok =
        heif_context_get_encoder_for_format(context, format, &encoder).code == heif_error_Ok &&
        heif_encoder_set_lossy_quality(encoder, 95).code == heif_error_Ok;
    const QImage rgb = stored.convertToFormat(QImage::Format_RGB888);
    ok = ok && heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB,
                                 heif_chroma_interleaved_RGB, &image)
                       .code == heif_error_Ok;
    ok = ok &&
         heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code ==
             heif_error_Ok;
    if (ok) {
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < rgb.height(); ++y) {
            std::memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
        }
        if (!tags.icc.isEmpty()) {
            ok = heif_image_set_raw_color_profile(image, "prof", tags.icc.constData(),
                                                  size_t(tags.icc.size()))
                     .code == heif_error_Ok;
        }
        if (tags.primaries != 0) {
            heif_nclx_color_profile_set_color_primaries(nclx, uint16_t(tags.primaries));
            nclx->transfer_characteristics = heif_transfer_characteristic_IEC_61966_2_1;
            nclx->matrix_coefficients = heif_matrix_coefficients_ITU_R_BT_601_6;
            nclx->full_range_flag = 1;
            ok = heif_image_set_nclx_color_profile(image, nclx).code == heif_error_Ok;
            options->output_nclx_profile = nclx;
        }
    }
    options->image_orientation = tags.orientation;
    ok = ok &&
         heif_context_encode_image(context, image, encoder, options, &handle).code == heif_error_Ok;
    if (ok && !tags.exif.isEmpty()) {
        ok = heif_context_add_exif_metadata(context, handle, tags.exif.constData(),
                                            int(tags.exif.size()))
                 .code == heif_error_Ok;
    }
    ok = ok && heif_context_write_to_file(context, QFile::encodeName(path).constData()).code ==
                   heif_error_Ok;
    heif_encoding_options_free(options);
    heif_nclx_color_profile_free(nclx);
    if (handle) {
        heif_image_handle_release(handle);
    }
    if (image) {
        heif_image_release(image);
    }
    if (encoder) {
        heif_encoder_release(encoder);
    }
    heif_context_free(context);
    return ok;
}

// The mean colour of the picture's middle 9 × 9 pixels.
QColor middleColour(const QImage& picture)
{
    int r = 0, g = 0, b = 0;
    const QPoint middle = picture.rect().center();
    for (int dy = -4; dy <= 4; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) {
            const QColor c = picture.pixelColor(middle + QPoint(dx, dy));
            r += c.red();
            g += c.green();
            b += c.blue();
        }
    }
    return QColor(r / 81, g / 81, b / 81);
}

int colourDistance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

}  // namespace

TEST(PhonePictures, EachFormatIsReadWholeAndThroughAPreparation)
{
    auto dir = testsupport::makeTempDir();
    const QImage picture = testsupport::cornerMarkedPicture(pictureSize);
    struct Case {
        const char* name;
        std::function<bool(const QString&)> write;
    };
    const Case cases[] = {
        {"photo.heic",
         [&](const QString& path) {
             return testsupport::writePhonePhoto(picture, PhoneFormat::Heic, path);
         }},
        {"items-only.avif",
         [&](const QString& path) {
             return testsupport::writePhonePhoto(picture, PhoneFormat::Avif, path);
         }},
        {"photo.jxl",
         [&](const QString& path) {
             return testsupport::writePhonePhoto(picture, PhoneFormat::JpegXl, path);
         }},
        // An AVIF as FFmpeg muxes it, under a name that does not say so.
        {"ffmpeg-avif.picture",
         [&](const QString& path) {
             const QString png = path + ".png";
             return picture.save(png) &&
                    testsupport::generateMedia(
                        path, {"-i", png, "-frames:v", "1", "-c:v", "libaom-av1", "-still-picture",
                               "1", "-f", "avif"});
         }},
        // An animated AVIF (an image sequence) is its first picture; the
        // others are in negative.
        {"animated.avif",
         [&](const QString& path) {
             const QString png = path + ".png";
             return picture.save(png) &&
                    testsupport::generateMedia(
                        path, {"-loop", "1", "-framerate", "5", "-t", "1", "-i", png, "-vf",
                               "negate=enable='gte(n,1)'", "-c:v", "libaom-av1", "-cpu-used", "8",
                               "-f", "avif"});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(c.write(path));
        QString error;
        const QImage read = BoundedImage::read(path, &error);
        ASSERT_EQ(read.size(), pictureSize) << qPrintable(error);
        EXPECT_EQ(testsupport::cornerFaults(read), "");
        EXPECT_EQ(BoundedImage::readUpright(path).size(), pictureSize);
        EXPECT_TRUE(BoundedImage::isReadable(path, &error)) << qPrintable(error);

        const auto half = [](QImageReader& reader, QString*) {
            reader.setScaledSize(reader.size() / 2);
            return true;
        };
        const QImage halved = BoundedImage::read(path, half);
        EXPECT_EQ(halved.size(), pictureSize / 2);
        EXPECT_EQ(testsupport::cornerFaults(halved), "");
        const auto refuse = [](QImageReader&, QString* reason) {
            *reason = "refused";
            return false;
        };
        EXPECT_TRUE(BoundedImage::read(path, refuse, &error).isNull());
        EXPECT_EQ(error, "refused");
    }
    for (const char* type : {"heic", "heif", "avif", "jxl", "png", "jpg"}) {
        EXPECT_TRUE(BoundedImage::readableTypes().contains(type)) << type;
    }
}

// A phone stores the picture as its sensor took it, with a turn (and mirror)
// in the file's own boxes and the same turn in its EXIF orientation: shown
// upright once, not turned a second time.
TEST(PhonePictures, TurnAndMirrorOfAHeicApplyOnce)
{
    auto dir = testsupport::makeTempDir();
    const QImage shown = testsupport::cornerMarkedPicture(pictureSize);
    struct Case {
        heif_orientation orientation;
        QTransform toStored;  // from the picture as shown to the one stored
    };
    const Case cases[] = {
        {heif_orientation_flip_horizontally, QTransform::fromScale(-1, 1)},
        {heif_orientation_rotate_180, QTransform().rotate(180)},
        {heif_orientation_rotate_90_cw_then_flip_horizontally, QTransform(0, 1, 1, 0, 0, 0)},
        {heif_orientation_rotate_90_cw, QTransform().rotate(-90)},
        {heif_orientation_rotate_90_cw_then_flip_vertically, QTransform(0, -1, -1, 0, 0, 0)},
        {heif_orientation_rotate_270_cw, QTransform().rotate(90)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.orientation));
        const QImage stored = shown.transformed(c.toStored);
        const QString path = dir.filePath(QString("turned-%1.heic").arg(int(c.orientation)));
        HeifTags tags;
        tags.orientation = c.orientation;
        tags.exif = exifOrientation(c.orientation);
        ASSERT_TRUE(writeHeif(path, heif_compression_HEVC, stored, tags));
        for (const QImage& read : {BoundedImage::read(path), BoundedImage::readUpright(path)}) {
            EXPECT_EQ(read.size(), pictureSize);
            EXPECT_EQ(testsupport::cornerFaults(read), "");
        }
    }
}

// A HEIC whose picture is a grid of coded tiles is read whole: a phone's
// (four tiles turned a quarter by the grid's own rotation), and the one
// libheif's encoder writes for a size its codec cannot code as it is.
TEST(PhonePictures, GridHeicIsReadWhole)
{
    auto dir = testsupport::makeTempDir();
    const QSize tileSize(128, 96);
    const QImage shown = testsupport::cornerMarkedPicture(tileSize.transposed() * 2);
    // Stored a quarter clockwise from the picture shown.
    const QImage stored = shown.transformed(QTransform().rotate(90));
    QList<testsupport::HeifTile> tiles;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            const QString path = dir.filePath(QString("tile-%1-%2.heic").arg(row).arg(column));
            const QImage part = stored.copy(
                QRect(QPoint(column * tileSize.width(), row * tileSize.height()), tileSize));
            ASSERT_TRUE(writeHeif(path, heif_compression_HEVC, part, {}));
            tiles << testsupport::heifTileOf(fileBytes(path));
            ASSERT_FALSE(tiles.last().configuration.isEmpty() || tiles.last().data.isEmpty());
        }
    }
    const QString phone = dir.filePath("phone-grid.heic");
    testsupport::HeifGridShape shape;
    shape.columns = 2;
    shape.rows = 2;
    shape.tileSize = tileSize;
    shape.quarterTurn = true;
    ASSERT_TRUE(writeBytes(phone, testsupport::heifGrid(tiles, shape, [](int column, int row) {
                               return row * 2 + column;
                           })));
    QString error;
    const QImage read = BoundedImage::read(phone, &error);
    EXPECT_EQ(read.size(), shown.size()) << qPrintable(error);
    EXPECT_EQ(testsupport::cornerFaults(read), "");

    const QSize odd(243, 181);
    const QString cropped = dir.filePath("cropped-grid.heic");
    ASSERT_TRUE(testsupport::writePhonePhoto(testsupport::cornerMarkedPicture(odd),
                                             PhoneFormat::Heic, cropped));
    ASSERT_TRUE(fileBytes(cropped).contains("grid")) << "the file holds no grid";
    const QImage readCropped = BoundedImage::read(cropped);
    EXPECT_EQ(readCropped.size(), odd);
    EXPECT_EQ(testsupport::cornerFaults(readCropped), "");
}

// A Display P3 photo (a HEIC with its ICC profile, as phones save it; an
// AVIF with the P3 primaries in its colour tags) comes back in sRGB.
TEST(PhonePictures, DisplayP3ColoursComeBackInSrgb)
{
    auto dir = testsupport::makeTempDir();
    const QColor p3(60, 200, 60);
    const QColorSpace displayP3(QColorSpace::DisplayP3);
    const QColor expected =
        displayP3.transformationToColorSpace(QColorSpace::SRgb).map(QColor(p3)).toRgb();
    ASSERT_GT(colourDistance(expected, p3), 30) << "the colour tells the two spaces apart";
    QImage picture(pictureSize, QImage::Format_RGB32);
    picture.fill(p3);

    const QString heic = dir.filePath("p3.heic");
    HeifTags profile;
    profile.icc = displayP3.iccProfile();
    ASSERT_TRUE(writeHeif(heic, heif_compression_HEVC, picture, profile));
    const QString avif = dir.filePath("p3.avif");
    HeifTags tags;
    tags.primaries = heif_color_primaries_SMPTE_EG_432_1;
    ASSERT_TRUE(writeHeif(avif, heif_compression_AV1, picture, tags));
    for (const QString& path : {heic, avif}) {
        SCOPED_TRACE(qPrintable(path));
        const QImage read = BoundedImage::read(path);
        ASSERT_FALSE(read.isNull());
        const QColor seen = middleColour(read);
        EXPECT_LE(colourDistance(seen, expected), 6)
            << qPrintable(seen.name()) << " for " << qPrintable(expected.name());
    }
}

// A photo whose header claims more pixels than the bound is refused from its
// header, before anything is decoded, with the bound said: a HEIC's size box,
// its grid cropped to a few pixels by its clean aperture, a grid whose size
// box claims less than its tiles make, a JPEG XL a column over the bound. A
// damaged file says so on one line, with the decoder's words; a format that
// only FFmpeg's other picture readers know is not read at all.
TEST(PhonePictures, WhatCannotBeReadIsRefusedWithTheReason)
{
    auto dir = testsupport::makeTempDir();
    const QString small = dir.filePath("small.heic");
    ASSERT_TRUE(testsupport::writePhonePhoto(testsupport::cornerMarkedPicture(pictureSize),
                                             PhoneFormat::Heic, small));
    QByteArray bytes = fileBytes(small);
    const qsizetype ispe = bytes.indexOf("ispe");
    ASSERT_GT(ispe, 0);
    // After the box's version and flags: width and height, 32 bits each.
    for (int field = 0; field < 2; ++field) {
        const quint32 side = 9000;
        for (int k = 0; k < 4; ++k) {
            bytes[ispe + 8 + field * 4 + k] = char((side >> (24 - 8 * k)) & 0xff);
        }
    }
    const QString bomb = dir.filePath("bomb.heic");
    ASSERT_TRUE(writeBytes(bomb, bytes));
    const QList<testsupport::HeifTile> grey{
        testsupport::codedTile(testsupport::cornerMarkedPicture(QSize(256, 256)), dir.path())};
    const auto oneTile = [](int, int) { return 0; };
    testsupport::HeifGridShape cropped;  // 20480 × 20480 shown as 64 × 64
    cropped.columns = cropped.rows = 80;
    cropped.tileSize = QSize(256, 256);
    cropped.crop = QSize(64, 64);
    const QString cropBomb = dir.filePath("crop-bomb.heic");
    ASSERT_TRUE(writeBytes(cropBomb, testsupport::heifGrid(grey, cropped, oneTile)));
    testsupport::HeifGridShape understated;  // 10240 × 10240 claiming 64 × 64
    understated.columns = understated.rows = 40;
    understated.tileSize = QSize(256, 256);
    understated.claimed = QSize(64, 64);
    const QString gridBomb = dir.filePath("grid-bomb.heic");
    ASSERT_TRUE(writeBytes(gridBomb, testsupport::heifGrid(grey, understated, oneTile)));
    const QString columnOver = dir.filePath("column-over.jxl");
    ASSERT_TRUE(writeBytes(columnOver, testsupport::jpegXlClaiming(QSize(8193, 8192), dir.path())));
    const QString huge = dir.filePath("huge.jxl");
    ASSERT_TRUE(writeBytes(huge, testsupport::jpegXlClaiming(QSize(12000, 12000), dir.path())));
    const QString truncated = dir.filePath("truncated.heic");
    ASSERT_TRUE(writeBytes(truncated, fileBytes(small).left(fileBytes(small).size() / 2)));
    const QString text = dir.filePath("text.jxl");
    ASSERT_TRUE(writeBytes(text, "not a picture at all"));
    const QString pcx = dir.filePath("picture.pcx");
    ASSERT_TRUE(testsupport::generateMedia(
        pcx, {"-f", "lavfi", "-i", "color=c=red:s=64x48", "-frames:v", "1"}));

    const QString tooLarge = "the picture is too large (more than 64 megapixels)";
    const QString tooLong = "the picture is too large (a side longer than 16384 pixels)";
    const QString unreadable = "the file is not a picture that can be read";
    struct Case {
        QString path;
        QString error;
    };
    const Case cases[] = {
        {bomb, tooLarge},     {cropBomb, tooLong},
        {gridBomb, tooLarge}, {columnOver, tooLarge},
        {huge, tooLarge},     {truncated, "the file is damaged or cut short ("},
        {text, unreadable},   {pcx, unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.path));
        QString error;
        EXPECT_TRUE(BoundedImage::read(c.path, &error).isNull());
        EXPECT_TRUE(error.startsWith(c.error)) << qPrintable(error);
        EXPECT_FALSE(error.contains('\n')) << qPrintable(error);
        error.clear();
        EXPECT_FALSE(BoundedImage::isReadable(c.path, &error));
        EXPECT_TRUE(error.startsWith(c.error)) << qPrintable(error);
    }
}

// Whether a photo can be read is answered from its header: one whose coded
// picture is damaged past its header counts as readable (the open and burn
// checks run over every button picture), and is refused only when decoded.
TEST(PhonePictures, ReadabilityIsAnsweredFromTheHeader)
{
    auto dir = testsupport::makeTempDir();
    const QImage picture = testsupport::cornerMarkedPicture(pictureSize);
    for (PhoneFormat format : {PhoneFormat::Heic, PhoneFormat::JpegXl}) {
        const QString path = dir.filePath("photo." + testsupport::extensionOf(format));
        SCOPED_TRACE(qPrintable(path));
        ASSERT_TRUE(testsupport::writePhonePhoto(picture, format, path));
        QByteArray bytes = fileBytes(path);
        // A HEIC's coded picture is all of its media data; a JPEG XL's
        // follows its first bytes (its size header).
        const qsizetype from = format == PhoneFormat::Heic ? bytes.indexOf("mdat") + 4 : 8;
        ASSERT_GT(from, 4);
        bytes.replace(from, bytes.size() - from, QByteArray(bytes.size() - from, '\0'));
        ASSERT_TRUE(writeBytes(path, bytes));
        QString error;
        EXPECT_TRUE(BoundedImage::isReadable(path, &error)) << qPrintable(error);
        EXPECT_TRUE(BoundedImage::read(path, &error).isNull());
        EXPECT_FALSE(error.isEmpty());
    }
}
