#pragma once
// The writer's direct road for HDR pictures: a decoded frame scaled (bicubic,
// in its own signal, into 16-bit 4:4:4) to the encoder's size and brought to
// SDR (see HdrToneMap) in one stage. The rows are made in bands side by
// side, each band scaled by its thread's own scaler and converted at once,
// while its rows are still in the cache: scaling and conversion share every
// thread instead of taking turns, each on all of them.
//
// A frame may also be converted on a thread of the converter's own while
// its caller goes on (start(), then finish()), so that the writer converts
// one frame while it hands on the one before. Without that thread (its stack
// cannot be had) start() converts on its caller.
//
// Owns its scalers, threads and the scaled rows' memory, all rebuilt when the
// source's shape or the target's size changes. Not thread-safe: one frame at
// a time.

#include <future>
#include <vector>

#include "FFmpeg.h"
#include "RowBands.h"
#include "SerialWorker.h"

namespace lumenta {

class HdrFrameConverter {
public:
    // `threads`: the bands side by side.
    explicit HdrFrameConverter(int threads);
    ~HdrFrameConverter();

    // `source` (an HDR picture, see PictureColours::isHdr) scaled to
    // `target` (allocated, yuv420p or BGRA) and brought to its format;
    // false when the picture is no HDR picture or cannot be scaled, or when
    // a band fails (memory that cannot be had; logged). Throws nothing.
    bool convert(const AVFrame* source, AVFrame* target);
    // convert() on a thread of the converter's own; `source` and `target`
    // must stay until finish() gives its answer.
    void start(const AVFrame* source, AVFrame* target);
    // Waits for the conversion start() began and gives convert()'s answer
    // (false when it could not be started).
    bool finish();
    // Frees the scalers and the rows; the next frame makes them again.
    void release();

private:
    // convert() but for what a band throws.
    bool convertBands(const AVFrame* source, AVFrame* target);
    // The scalers and rows for `source` to `width` x `height`.
    bool fit(const AVFrame* source, int width, int height);

    RowBands m_bands;
    SerialWorker m_starter;  // start()'s one thread
    std::future<bool> m_started;
    std::vector<SwsPtr> m_scalers;  // a thread's each
    FramePtr m_scaled;              // the scaled rows, yuv444p16
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
    int m_sourceFormat = -1;
    bool m_fullRange = false;
};

}  // namespace lumenta
