/*
 * Builds a stream whose picture size and stated aspect change halfway, and measures pictures
 * decoded from it. makePart has ffmpeg, through generateMedia, draw and code each part with a
 * clock that continues from the last one. joinParts then lays the parts end to end and deletes
 * them. whiteSquare and hasSideBars read pictures a test has decoded: the first finds the bright
 * square's box in display units, the second checks for black bars at the sides.
 */
#include "ShapeChangeMedia.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace testsupport {

namespace {

// One part: `size` pictures of pixel aspect stated by `aspect`, a white
// square `square` (in pixels) in the middle, its clock `offset` seconds on.
bool makePart(const QString& path, const QSize& size, const QSize& square, const QString& aspect,
              double seconds, double offset)
{
    // Grey source, a white box centred by halving the margins, then setdar to state the display
    // aspect. For 640 x 360 with a 120 square the box sits at x 260, y 120.
    const QString pictures =
        QStringLiteral(
            "color=c=0x808080:size=%1x%2:rate=25:duration=%3,"
            "drawbox=x=%4:y=%5:w=%6:h=%7:color=white:t=fill,setdar=%8,format=yuv420p")
            .arg(size.width())
            .arg(size.height())
            .arg(seconds)
            .arg((size.width() - square.width()) / 2)
            .arg((size.height() - square.height()) / 2)
            .arg(square.width())
            .arg(square.height())
            .arg(aspect);
    // -output_ts_offset moves the part's timestamps on by `offset`, so the second part's clock
    // starts where the first ends. The mpegts format is named outright so that transport streams
    // can be laid end to end.
    return generateMedia(
        path, {"-f",
               "lavfi",
               "-i",
               pictures,
               "-f",
               "lavfi",
               "-i",
               QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds),
               "-c:v",
               "libx264",
               "-preset",
               "ultrafast",
               "-crf",
               "18",
               "-c:a",
               "aac",
               "-shortest",
               "-output_ts_offset",
               QString::number(offset),
               "-f",
               "mpegts"});
}

// The grey background is 128 and the white square is far above it, so only bars fall under 30.
bool isBlack(QRgb pixel)
{
    return qGray(pixel) < 30;
}

}  // namespace

bool makeShapeChangingStream(const QString& path, double seconds)
{
    // Both parts sit beside `path` and are removed by joinParts once copied.
    const QString wide = path + ".wide.ts";
    const QString narrow = path + ".narrow.ts";
    // 720 x 576 at 4:3 has pixels of 16:15: 180 of them are 192 wide.
    if (!makePart(wide, {640, 360}, {120, 120}, "16/9", seconds, 0.0) ||
        !makePart(narrow, {720, 576}, {180, 192}, "4/3", seconds, seconds)) {
        return false;
    }
    return joinParts(path, {wide, narrow});
}

QRectF whiteSquare(const QImage& image, double pixelAspect)
{
    // The box starts inverted, so a picture with no bright pixel leaves right below left.
    int left = image.width();
    int right = -1;
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) > 200) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    if (right < left || bottom < top) {
        return {};
    }
    // Bounds are inclusive, hence the +1. In the narrow part, 180 pixels at 16/15 give 192,
    // matching its height.
    return QRectF(left * pixelAspect, top, (right - left + 1) * pixelAspect, bottom - top + 1);
}

bool hasSideBars(const QImage& image, double share)
{
    // For 720 wide and share 0.125, bars are 90 wide and are sampled at columns 45 and 674, with
    // the inside samples at 126 and 593.
    const int bar = static_cast<int>(image.width() * share);
    const int inside = bar + image.width() / 20;
    // Every fourth row of the middle three quarters is tested, so bars at top and bottom do not
    // spoil it.
    for (int y = image.height() / 8; y < image.height() * 7 / 8; y += 4) {
        if (!isBlack(image.pixel(bar / 2, y)) ||
            !isBlack(image.pixel(image.width() - 1 - bar / 2, y)) ||
            isBlack(image.pixel(inside, y)) ||
            isBlack(image.pixel(image.width() - 1 - inside, y))) {
            return false;
        }
    }
    return true;
}

}  // namespace testsupport
