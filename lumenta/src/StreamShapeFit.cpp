#include "StreamShapeFit.h"

#include <cmath>

namespace lumenta {

namespace {

// Shapes this close to the stream's are stretched with it, as the direct
// path takes a clip within about as much of the output's shape.
constexpr double Tolerance = 0.02;

// `value` rounded to a multiple of `step`.
int roundTo(double value, int step)
{
    return qMax(step, static_cast<int>(std::lround(value / step)) * step);
}

// Half of `space`, down to a multiple of `step`.
int middle(int space, int step)
{
    return space / 2 / step * step;
}

}  // namespace

QString StreamShapeFit::describe(int width, int height, double frameAspect, double streamShape,
                                 int zoomType)
{
    if (zoomType == 1 || zoomType == 3 || zoomType == 4 || width < 2 || height < 2 ||
        frameAspect <= 0.0 || streamShape <= 0.0) {
        return {};
    }
    const double shape = width * frameAspect / height;
    if (std::fabs(shape / streamShape - 1.0) <= Tolerance) {
        return {};
    }
    // Columns in twos for the chroma of 4:2:0; rows in fours, so that the
    // two fields of a frame of fields keep theirs.
    const bool fill = zoomType == 5;
    const bool narrower = shape < streamShape;
    if (narrower != fill) {
        const int columns = roundTo(height * streamShape / frameAspect, 2);
        if (columns == width) {
            return {};
        }
        return fill ? QStringLiteral("crop=%1:%2:%3:0")
                          .arg(columns)
                          .arg(height)
                          .arg(middle(width - columns, 2))
                    : QStringLiteral("pad=%1:%2:%3:0:black")
                          .arg(columns)
                          .arg(height)
                          .arg(middle(columns - width, 2));
    }
    const int rows = roundTo(width * frameAspect / streamShape, 4);
    if (rows == height) {
        return {};
    }
    return fill ? QStringLiteral("crop=%1:%2:0:%3")
                      .arg(width)
                      .arg(rows)
                      .arg(middle(height - rows, 4))
                : QStringLiteral("pad=%1:%2:0:%3:black")
                      .arg(width)
                      .arg(rows)
                      .arg(middle(rows - height, 4));
}

FramePtr StreamShapeFit::fit(FramePtr frame, AVRational frameAspect, double streamShape,
                             int zoomType)
{
    if (!frame) {
        return frame;
    }
    const QString description =
        describe(frame->width, frame->height, av_q2d(frameAspect), streamShape, zoomType);
    if (description.isEmpty()) {
        return frame;
    }
    FramePtr fitted = m_filter.apply(frame.get(), description);
    if (!fitted) {
        return frame;  // stretched with the others, as it would have been
    }
    fitted->pts = frame->pts;
    return fitted;
}

}  // namespace lumenta
