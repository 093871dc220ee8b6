// One bound for every photo decoded whole, whatever its format: at most
// 64 megapixels (8192 × 8192) and 16384 pixels a side, the bound itself
// allowed. HEIC and AVIF as phones write them (grids of 512 × 512 tiles) and
// JPEG XL are read on the bounds and refused a row or a column over them,
// the refusal naming the bound passed as the README counts it.

#include <gtest/gtest.h>

#include <QFile>

#include "HeifGrid.h"
#include "PhonePictures.h"
#include "TestSupport.h"
#include "platform/BoundedImage.h"

namespace {

using testsupport::PhoneFormat;

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A HEIC or AVIF of `size` as phones write it: a grid of grey 512 × 512
// tiles, the last column and row hanging over.
QByteArray tiledPhoto(const testsupport::HeifTile& tile, const QSize& size)
{
    testsupport::HeifGridShape shape;
    shape.columns = (size.width() + 511) / 512;
    shape.rows = (size.height() + 511) / 512;
    shape.tileSize = QSize(512, 512);
    shape.output = size;
    return testsupport::heifGrid({tile}, shape, [](int, int) { return 0; });
}

// A JPEG XL of `size`: grey, coded by libjxl when it is to be read whole,
// else one that only claims the size (a few hundred bytes).
QByteArray jpegXl(const QSize& size, bool whole, const QString& scratch)
{
    if (!whole) {
        return testsupport::jpegXlClaiming(size, scratch);
    }
    const QString path =
        scratch + QStringLiteral("/whole-%1x%2.jxl").arg(size.width()).arg(size.height());
    const QString source =
        QStringLiteral("color=c=gray:s=%1x%2,format=rgb24").arg(size.width()).arg(size.height());
    if (!testsupport::generateMedia(path, {"-f", "lavfi", "-i", source, "-frames:v", "1", "-c:v",
                                           "libjxl", "-effort", "1"})) {
        return {};
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(PictureBounds, PhotosOnTheBoundsAreReadAndOverThemRefused)
{
    auto dir = testsupport::makeTempDir();
    QImage grey(512, 512, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    const testsupport::HeifTile hevc = testsupport::codedTile(grey, dir.path());
    const testsupport::HeifTile av1 = testsupport::codedTile(grey, dir.path(), true);
    ASSERT_FALSE(hevc.data.isEmpty() || av1.data.isEmpty());

    const QString pixelsOver = "the picture is too large (more than 64 megapixels)";
    const QString sideOver = "the picture is too large (a side longer than 16384 pixels)";
    struct Case {
        QSize size;
        QString refusal;  // empty: read whole
    };
    const Case cases[] = {
        {QSize(8192, 8192), {}},         {QSize(16384, 4096), {}},
        {QSize(8192, 8193), pixelsOver}, {QSize(16385, 2048), sideOver},
        {QSize(2048, 16385), sideOver},
    };
    for (PhoneFormat format : {PhoneFormat::Heic, PhoneFormat::Avif, PhoneFormat::JpegXl}) {
        for (const Case& c : cases) {
            const QString path = dir.filePath(QStringLiteral("%1x%2.%3")
                                                  .arg(c.size.width())
                                                  .arg(c.size.height())
                                                  .arg(testsupport::extensionOf(format)));
            SCOPED_TRACE(qPrintable(path));
            const QByteArray bytes =
                format == PhoneFormat::JpegXl
                    ? jpegXl(c.size, c.refusal.isEmpty(), dir.path())
                    : tiledPhoto(format == PhoneFormat::Heic ? hevc : av1, c.size);
            ASSERT_TRUE(writeBytes(path, bytes));
            QString error;
            EXPECT_EQ(BoundedImage::isReadable(path, &error), c.refusal.isEmpty());
            EXPECT_EQ(error.toStdString(), c.refusal.toStdString());
            error.clear();
            const QImage read = BoundedImage::read(path, &error);
            EXPECT_EQ(error.toStdString(), c.refusal.toStdString());
            EXPECT_EQ(read.isNull() ? QSize() : read.size(),
                      c.refusal.isEmpty() ? c.size : QSize());
            QFile::remove(path);
        }
    }
}

}  // namespace
