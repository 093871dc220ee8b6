#pragma once
// A scaler kept for one input shape and rebuilt only when it changes, with
// the given libswscale flags.
//
// Owns its libswscale context. It runs on the writer's conversion thread, a
// stage of its own between the decoder and the encoder, and is not
// thread-safe. Bringing a 1080p frame to the disc's size costs about as much
// as decoding it with all the decoder's threads, so a whole frame is scaled
// in slices on the export's share of the cores; on one thread this stage
// alone set the pace of the road. (Fields go through the one-slice call, on
// one thread.) A scaler that cannot be made or a frame that cannot be scaled
// answers false; the caller decides what fails.

#include "FFmpeg.h"

namespace lumenta {

class FrameScaler {
public:
    explicit FrameScaler(int flags) : m_flags(flags) {}

    // Scales `source` into `target` (both allocated); false on failure.
    bool scale(const AVFrame* source, AVFrame* target);
    // Scales the two fields of an interlaced `source` each on its own into
    // the rows of the same field of `target`, so that no line of one field
    // is mixed into the other; false on failure or an odd height.
    bool scaleFields(const AVFrame* source, AVFrame* target);
    // Frees the scaler; the next frame makes it again.
    void release()
    {
        m_sws.reset();
        m_width = 0;
        m_height = 0;
        m_format = -1;
    }

private:
    // The scaler for the source's width, format and range at `height` (a
    // field's or the frame's), rebuilt when they change.
    bool fit(const AVFrame* source, int height, int targetWidth, int targetHeight,
             int targetFormat);

    int m_flags;
    SwsPtr m_sws;
    int m_width = 0;
    int m_height = 0;
    int m_format = -1;
    bool m_fullRange = false;
    int m_targetWidth = 0;
    int m_targetHeight = 0;
    int m_targetFormat = -1;
};

}  // namespace lumenta
