#pragma once
// The direct path's answer to a stream that changes shape mid-stream (a
// television recording switching between a 16:9 programme and 4:3
// adverts, clips of two shapes joined end to end). The writer stretches
// every decoded frame over the output's frame, which the direct path is
// chosen for only when the stream's own frames have the output's shape (or
// the movie's zoom stretches them anyway). A frame of another shape is
// therefore first brought to the shape of the stream's own frames, in its
// own pixels, as the edit chain lays out such a picture: set in the middle
// on black where the zoom fits the picture, cut around its middle where the
// zoom fills the frame. It is then scaled once, with the others.
//
// Frames of the stream's own shape, of a shape within a few hundredths of
// it, and every frame under a zoom that stretches or states the picture's
// aspect pass as they are. Not thread-safe; the direct path keeps one.

#include <QString>

#include "FFmpeg.h"
#include "FrameFilter.h"

namespace lumenta {

class StreamShapeFit {
public:
    // Where a frame of `width` x `height` pixels of `frameAspect` (pixel
    // width / height) goes to be shown with the shape of pictures
    // `streamShape` wide for one high (width x pixel aspect / height),
    // under `zoomType` (the edit chain's: 1 stretch, 3 and 4 state 16:9 and
    // 4:3, 5 fill, others fit): the filter that takes it there, empty
    // when the frame passes as it is. Exposed for tests.
    static QString describe(int width, int height, double frameAspect, double streamShape,
                            int zoomType);

    // The frame brought to the stream's shape (see above), or the frame
    // itself: where it passes, and where the filter cannot be had (logged).
    FramePtr fit(FramePtr frame, AVRational frameAspect, double streamShape, int zoomType);
    // Frees the filter; the next frame of another shape builds it again.
    void release() { m_filter.release(); }

private:
    FrameFilter m_filter;
};

}  // namespace lumenta
