#pragma once
// The writer's direct road for HDR pictures: a decoded frame scaled (bicubic,
// in its own signal, into 16-bit 4:4:4) to the encoder's size and brought to
// SDR (see HdrToneMap) in one stage. The rows are made in bands side by
// side, each band scaled by its thread's own scaler and converted at once,
// while its rows are still in the cache: scaling and conversion share every
// thread instead of taking turns, each on all of them.
//
// Owns its scalers, threads and the scaled rows' memory, all rebuilt when the
// source's shape or the target's size changes. Not thread-safe: one frame at
// a time.

#include <vector>

#include "FFmpeg.h"
#include "RowBands.h"

namespace lumenta {

class HdrFrameConverter {
public:
    // `threads`: the bands side by side.
    explicit HdrFrameConverter(int threads) : m_bands(threads) {}

    // `source` (an HDR picture, see PictureColours::isHdr) scaled to
    // `target` (allocated, yuv420p or BGRA) and brought to its format;
    // false when the picture is no HDR picture or cannot be scaled.
    bool convert(const AVFrame* source, AVFrame* target);
    // Frees the scalers and the rows; the next frame makes them again.
    void release();

private:
    // The scalers and rows for `source` to `width` x `height`.
    bool fit(const AVFrame* source, int width, int height);

    RowBands m_bands;
    std::vector<SwsPtr> m_scalers;  // a thread's each
    FramePtr m_scaled;              // the scaled rows, yuv444p16
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
    int m_sourceFormat = -1;
    bool m_fullRange = false;
};

}  // namespace lumenta
