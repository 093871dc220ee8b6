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

// --- A grid of tiles, as a phone writes its HEIC ---------------------------

QByteArray u16(quint16 value)
{
    QByteArray bytes;
    bytes.append(char(value >> 8)).append(char(value & 0xff));
    return bytes;
}

QByteArray u32(quint32 value)
{
    return u16(quint16(value >> 16)) + u16(quint16(value & 0xffff));
}

QByteArray box(const char* type, const QByteArray& payload)
{
    return u32(quint32(8 + payload.size())) + QByteArray(type, 4) + payload;
}

QByteArray fullBox(const char* type, quint8 version, quint32 flags, const QByteArray& payload)
{
    return box(type, u32((quint32(version) << 24) | flags) + payload);
}

// The box of `type` among the boxes in `data`: its whole bytes with
// `whole`, else its payload; empty when there is none.
QByteArray childBox(const QByteArray& data, const char* type, bool whole = false)
{
    qsizetype at = 0;
    while (at + 8 <= data.size()) {
        const quint32 size = (quint32(quint8(data[at])) << 24) |
                             (quint32(quint8(data[at + 1])) << 16) |
                             (quint32(quint8(data[at + 2])) << 8) | quint32(quint8(data[at + 3]));
        if (size < 8 || at + size > data.size()) {
            return {};
        }
        if (data.mid(at + 4, 4) == type) {
            return whole ? data.mid(at, size) : data.mid(at + 8, size - 8);
        }
        at += size;
    }
    return {};
}

// A coded tile taken from a one-picture HEIC of libheif's: its decoder
// configuration box and its coded bytes (all that file's media data).
struct Tile {
    QByteArray hvcC;
    QByteArray data;
};

Tile tileOf(const QByteArray& heic)
{
    const QByteArray meta = childBox(heic, "meta").mid(4);  // after its version and flags
    return {childBox(childBox(childBox(meta, "iprp"), "ipco"), "hvcC", true),
            childBox(heic, "mdat")};
}

// A HEIC whose primary picture is a grid of `columns` × `rows` tiles of
// `tileSize` (items 1 to n, hidden), turned a quarter anticlockwise by its
// own rotation when `quarterTurn`.
QByteArray gridHeic(const QList<Tile>& tiles, int columns, int rows, const QSize& tileSize,
                    bool quarterTurn)
{
    const quint16 grid = quint16(tiles.size() + 1);
    const QSize whole(tileSize.width() * columns, tileSize.height() * rows);
    const QByteArray gridData = QByteArray(2, '\0') + char(rows - 1) + char(columns - 1) +
                                u16(quint16(whole.width())) + u16(quint16(whole.height()));
    QByteArray infos = u16(grid);
    QByteArray references = u16(grid) + u16(quint16(tiles.size()));
    QByteArray properties;
    QByteArray associations = u32(grid);
    for (int i = 0; i < tiles.size(); ++i) {
        const quint16 item = quint16(i + 1);
        infos += fullBox("infe", 2, 1, u16(item) + u16(0) + "hvc1" + QByteArray(1, '\0'));
        references += u16(item);
        properties += tiles[i].hvcC;
        // Its configuration (essential) and the tiles' size, after the n configurations.
        associations += u16(item) + char(2) + char(0x80 | (i + 1)) + char(tiles.size() + 1);
    }
    infos += fullBox("infe", 2, 0, u16(grid) + u16(0) + "grid" + QByteArray(1, '\0'));
    properties +=
        fullBox("ispe", 0, 0, u32(quint32(tileSize.width())) + u32(quint32(tileSize.height())));
    properties += fullBox("ispe", 0, 0, u32(quint32(whole.width())) + u32(quint32(whole.height())));
    properties += box("irot", QByteArray(1, char(1)));
    const int gridSize = int(tiles.size()) + 2;
    associations += u16(grid) + char(quarterTurn ? 2 : 1) + char(gridSize);
    if (quarterTurn) {
        associations += char(0x80 | (gridSize + 1));
    }

    const QByteArray ftyp = box("ftyp", QByteArray("heic") + u32(0) + "mif1heic");
    // The item locations, once where the media data begins is known.
    const auto meta = [&](quint32 dataStart) {
        QByteArray locations = QByteArray("\x44\x00", 2) + u16(grid);
        quint32 offset = dataStart;
        for (int i = 0; i <= tiles.size(); ++i) {
            const QByteArray& bytes = i < tiles.size() ? tiles[i].data : gridData;
            locations +=
                u16(quint16(i + 1)) + u16(0) + u16(1) + u32(offset) + u32(quint32(bytes.size()));
            offset += quint32(bytes.size());
        }
        return fullBox(
            "meta", 0, 0,
            fullBox("hdlr", 0, 0, u32(0) + "pict" + QByteArray(13, '\0')) +
                fullBox("pitm", 0, 0, u16(grid)) + fullBox("iloc", 0, 0, locations) +
                fullBox("iinf", 0, 0, infos) + fullBox("iref", 0, 0, box("dimg", references)) +
                box("iprp", box("ipco", properties) + fullBox("ipma", 0, 0, associations)));
    };
    const quint32 dataStart = quint32(ftyp.size() + meta(0).size() + 8);
    QByteArray media;
    for (const Tile& tile : tiles) {
        media += tile.data;
    }
    media += gridData;
    return ftyp + meta(dataStart) + box("mdat", media);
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
    QList<Tile> tiles;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            const QString path = dir.filePath(QString("tile-%1-%2.heic").arg(row).arg(column));
            const QImage part = stored.copy(
                QRect(QPoint(column * tileSize.width(), row * tileSize.height()), tileSize));
            ASSERT_TRUE(writeHeif(path, heif_compression_HEVC, part, {}));
            tiles << tileOf(fileBytes(path));
            ASSERT_FALSE(tiles.last().hvcC.isEmpty() || tiles.last().data.isEmpty());
        }
    }
    const QString phone = dir.filePath("phone-grid.heic");
    ASSERT_TRUE(writeBytes(phone, gridHeic(tiles, 2, 2, tileSize, true)));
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

// A HEIC whose header claims more pixels than the bound is refused before
// anything is decoded; so is what nothing here reads.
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
    const QString truncated = dir.filePath("truncated.heic");
    ASSERT_TRUE(writeBytes(truncated, fileBytes(small).left(fileBytes(small).size() / 2)));
    const QString text = dir.filePath("text.jxl");
    ASSERT_TRUE(writeBytes(text, "not a picture at all"));

    struct Case {
        QString path;
        QString error;
    };
    const Case cases[] = {
        {bomb, "the picture is too large"},
        {truncated, "the file is not a picture that can be read"},
        {text, "the file is not a picture that can be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.path));
        QString error;
        EXPECT_TRUE(BoundedImage::read(c.path, &error).isNull());
        EXPECT_TRUE(error.startsWith(c.error)) << qPrintable(error);
        error.clear();
        EXPECT_FALSE(BoundedImage::isReadable(c.path, &error));
        EXPECT_TRUE(error.startsWith(c.error)) << qPrintable(error);
    }
}
