#pragma once
// A libavfilter graph of one input and one output, built from a description
// for frames of one size and format and built again when the description or
// the frames change: for the steps that take one frame to one frame (a
// picture's colours, see PictureColours). Not thread-safe.

#include <QString>

#include "FFmpeg.h"

namespace lumenta {

class FrameFilter {
public:
    // `threads`: the graph's filter threads.
    explicit FrameFilter(int threads = 1) : m_threads(threads) {}

    // What the steps of `description` make of `frame` (its own memory);
    // null (logged) when the graph cannot be built or gives no frame.
    FramePtr apply(const AVFrame* frame, const QString& description);
    // Builds the graph of `description` for frames like `frame` (only its
    // size, format and pixel aspect are read) ahead of them; false (logged)
    // when it cannot be built.
    bool prepare(const AVFrame* frame, const QString& description)
    {
        return build(frame, description);
    }
    // Frees the graph; the next frame builds it again.
    void release() { m_graph.reset(); }

private:
    bool build(const AVFrame* frame, const QString& description);

    int m_threads = 1;
    FilterGraphPtr m_graph;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
    QString m_description;
    int m_width = 0;
    int m_height = 0;
    int m_format = -1;
};

}  // namespace lumenta
