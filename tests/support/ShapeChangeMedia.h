#pragma once
// A stream that changes shape mid-stream, as a television recording that
// switches from a 16:9 programme to 4:3 adverts does, and the measure of
// what each part shows: a white square on grey in the middle of every
// picture, whose shape on screen tells whether the part keeps its own.

#include <QImage>
#include <QRectF>
#include <QString>

namespace testsupport {

// `seconds` of 640 x 360 (square pixels, 16:9), then `seconds` of 720 x 576
// stated 4:3 (pixels of 16:15), both H.264 at 25 fps with an AAC tone, each
// part a transport stream of its own joined end to end, its clock running on
// from the first's. Each part shows a white square on grey in its middle,
// a third of the picture high. Fails the current test when ffmpeg fails.
bool makeShapeChangingStream(const QString& path, double seconds);

// The box of the white square in `image` (pixels brighter than 200), in
// units of its display: x and width multiplied by `pixelAspect` (width /
// height of a pixel). Empty when the picture shows none.
QRectF whiteSquare(const QImage& image, double pixelAspect);

// Whether the columns of the picture's left and right `share` (of its
// width) are black, as bars are, and the columns just inside them are not.
bool hasSideBars(const QImage& image, double share);

}  // namespace testsupport
