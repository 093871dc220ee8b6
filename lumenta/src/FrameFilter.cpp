/*
 * Keeps one libavfilter graph and reuses it while the description and the frames' size and format
 * stay the same. apply calls build when any of those differ, then sends a copy of the frame
 * through the graph and returns the last frame the sink has ready. build drops the old graph
 * first, so after a failed build no graph is held and the next apply builds again.
 */
#include "FrameFilter.h"

#include <QDebug>

namespace lumenta {

bool FrameFilter::build(const AVFrame* frame, const QString& description)
{
    // Dropped before the new graph is made, so that a failure below leaves m_graph null and never
    // pairs an old graph with new settings.
    m_graph.reset();
    FilterGraphPtr graph(avfilter_graph_alloc());
    if (!graph) {
        return false;
    }
    graph->nb_threads = m_threads;
    // A zero numerator means an unknown pixel aspect, which is given to the source as square
    // pixels (1:1).
    const AVRational aspect =
        frame->sample_aspect_ratio.num > 0 ? frame->sample_aspect_ratio : AVRational{1, 1};
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    int ret = addFrameSource(graph.get(), frame, aspect, &source);
    if (ret >= 0) {
        ret = avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out",
                                           nullptr, nullptr, graph.get());
    }
    if (ret >= 0) {
        ret = linkFilterChain(graph.get(), source, sink, description);
    }
    if (ret < 0) {
        qWarning().noquote() << "Lumenta: filter" << description
                             << "cannot be built:" << errorText(ret);
        return false;
    }
    // Set only on success, so these fields always describe the graph that is held.
    m_graph = std::move(graph);
    m_source = source;
    m_sink = sink;
    m_description = description;
    m_width = frame->width;
    m_height = frame->height;
    m_format = frame->format;
    return true;
}

FramePtr FrameFilter::apply(const AVFrame* frame, const QString& description)
{
    if (!frame) {
        return nullptr;
    }
    if (!m_graph || m_description != description || m_width != frame->width ||
        m_height != frame->height || m_format != frame->format) {
        if (!build(frame, description)) {
            return nullptr;
        }
    }
    FramePtr input(av_frame_clone(frame));
    if (!input) {
        return nullptr;
    }
    // The buffer source takes the frame's references and resets it, so it is given a clone and the
    // caller's const frame is left whole.
    int ret = av_buffersrc_add_frame(m_source, input.get());
    if (ret < 0) {
        qWarning().noquote() << "Lumenta: filter refused a frame:" << errorText(ret);
        // Without a graph, the next apply builds it again.
        m_graph.reset();
        return nullptr;
    }
    FramePtr output;
    // Drains every frame the sink has ready, until it answers EAGAIN or an error. Only the last is
    // kept; earlier ones are freed as `output` is replaced.
    for (;;) {
        FramePtr next = makeFrame();
        if (!next || av_buffersink_get_frame(m_sink, next.get()) < 0) {
            break;
        }
        output = std::move(next);
    }
    if (!output) {
        qWarning().noquote() << "Lumenta: filter" << description << "gave no frame";
    }
    return output;
}

}  // namespace lumenta
