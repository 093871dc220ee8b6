// A clip's colours reach the disc as the clip shows them, whatever its
// colour tags: a phone's HDR clip (HEVC Main 10, BT.2020, HLG or PQ) and SDR
// clips in the HD (BT.709) and SD (BT.601) matrices, each one picture of
// saturated bands, go through the title list's import and production's
// road, unedited (the direct road) and flipped (the composed road), and the
// authored disc is read back with libdvdread. The clip's thumbnail shows the
// same colours.
//
// The HDR clips are made from an SDR picture with zscale, its white at the
// HDR reference white (203 cd/m2), so the SDR picture is what the disc
// should show. Frames are written into $BRISANE_TEST_ARTIFACTS.

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>

#include "../shell/DiscReadBack.h"
#include "TestSupport.h"
#include "VideoEditDiscSupport.h"
#include "lumenta/LMFFMovie.h"
#include "lumenta/LMFunctions.h"

namespace {

using namespace videoedittest;

// The bands, top to bottom; each 34 lines of a 480 x 272 picture.
const QList<QColor> Bands{QColor(255, 0, 0),     QColor(40, 200, 40),  QColor(30, 40, 230),
                          QColor(230, 220, 40),  QColor(40, 200, 220), QColor(220, 40, 200),
                          QColor(200, 150, 120), QColor(128, 128, 128)};
constexpr int BandHeight = 34;

QString writeBands(const QString& path)
{
    QImage image(480, BandHeight * Bands.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb colour = Bands[y / BandHeight].rgb();
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, colour);
        }
    }
    return image.save(path) ? path : QString();
}

struct Source {
    const char* name;
    QStringList encode;  // the filter and encoder arguments after the picture
};

// zscale from the SDR picture into the transfer given, then HEVC Main 10.
QStringList hdr(const QString& transfer)
{
    return {"-vf",
            QString("zscale=rin=full:pin=709:tin=709:min=gbr:t=%1:p=2020:m=2020_ncl:r=limited:"
                    "npl=203,format=yuv420p10le")
                .arg(transfer),
            "-c:v",
            "libx265",
            "-x265-params",
            "log-level=error",
            "-crf",
            "10",
            "-preset",
            "ultrafast",
            "-color_primaries",
            "bt2020",
            "-color_trc",
            transfer,
            "-colorspace",
            "bt2020nc"};
}

QStringList sdr(const QString& matrix, const QString& tag)
{
    return {
        "-vf",         QString("scale=out_color_matrix=%1:out_range=tv,format=yuv420p").arg(matrix),
        "-c:v",        "libx264",
        "-crf",        "8",
        "-colorspace", tag};
}

const Source Sources[] = {
    {"hlg", hdr("arib-std-b67")},
    {"pq", hdr("smpte2084")},
    {"bt709", sdr("bt709", "bt709")},
    {"bt601", sdr("bt601", "smpte170m")},
};

// The mean colour of the middle of band `band` of a picture of the bands
// (whatever its size), away from the band's edges.
QColor bandColour(const QImage& image, int band)
{
    const int rows = image.height() / Bands.size();
    const int top = band * rows + rows / 3;
    const int bottom = (band + 1) * rows - rows / 3;
    const int left = image.width() / 4;
    const int right = image.width() * 3 / 4;
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const QRgb p = image.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
            ++n;
        }
    }
    return QColor(int(r / n + 0.5), int(g / n + 0.5), int(b / n + 0.5));
}

// Each band within `levels` of the SDR picture's, channel by channel.
void expectBands(const QImage& image, int levels)
{
    ASSERT_FALSE(image.isNull());
    for (qsizetype i = 0; i < Bands.size(); ++i) {
        const QColor seen = bandColour(image, int(i));
        const QColor want = Bands[i];
        EXPECT_LE(std::abs(seen.red() - want.red()), levels)
            << "band " << i << " " << qPrintable(seen.name()) << " for " << qPrintable(want.name());
        EXPECT_LE(std::abs(seen.green() - want.green()), levels)
            << "band " << i << " " << qPrintable(seen.name()) << " for " << qPrintable(want.name());
        EXPECT_LE(std::abs(seen.blue() - want.blue()), levels)
            << "band " << i << " " << qPrintable(seen.name()) << " for " << qPrintable(want.name());
    }
}

class PictureColoursDisc : public ::testing::TestWithParam<Source> {};

TEST_P(PictureColoursDisc, BandsKeepTheirColoursOnBothRoadsAndInTheThumbnail)
{
    const Source& source = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = writeBands(dir.filePath("bands.png"));
    ASSERT_FALSE(picture.isEmpty());
    const QString clipPath = dir.filePath(QString("%1.mkv").arg(source.name));
    ASSERT_TRUE(testsupport::generateMedia(
        clipPath, QStringList{"-loop", "1", "-i", picture, "-t", "2", "-r", "25"} + source.encode));

    const auto plain = importClip(clipPath, 2.0);
    const auto flipped = importClip(clipPath, 2.0);
    ASSERT_TRUE(plain && flipped && flipped->vcmovie());
    flipped->vcmovie()->movie()->setHflip(true);  // bands run across: the same picture

    const QImage thumbnail =
        plain->vcmovie()->movie()->thumbnailAtTime(lm_default_time_base() / 2, QSize(240, 136));
    testsupport::writeArtifact(thumbnail,
                               QString("picture-colours-%1-thumbnail.png").arg(source.name));
    {
        SCOPED_TRACE("thumbnail");
        expectBands(thumbnail, 6);
    }

    const QString folder = authorClips({plain, flipped}, dir.filePath("work"));
    ASSERT_FALSE(folder.isEmpty());
    for (int title = 1; title <= 2; ++title) {
        SCOPED_TRACE(title == 1 ? "direct road" : "composed road");
        const QString vob = dir.filePath(QString("title%1.vob").arg(title));
        ASSERT_TRUE(discreadback::extractTitle(folder, title, vob));
        const QImage frame = frameOf(vob, 25, dir.filePath(QString("title%1.png").arg(title)));
        testsupport::writeArtifact(
            frame, QString("picture-colours-%1-title%2.png").arg(source.name).arg(title));
        expectBands(frame, 6);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, PictureColoursDisc, ::testing::ValuesIn(Sources),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
