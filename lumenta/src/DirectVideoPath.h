#pragma once
// The direct path of a movie's video, for unedited files: the stream's items
// from the last position up to a time, as decoded frames or compressed
// packets, handed on without composing a picture. It reads through a
// demuxer of its own, opened at the first call and kept until release(),
// and reads on from where it stopped while the times asked for go forward
// (a step back of more than a frame, or a jump of more than five seconds,
// seeks). An item read past the time asked for is held for the next call.
//
// A decoded frame of another shape than the stream's own (a recording that
// changes shape mid-stream) is handed on in the stream's shape, with bars
// or cut as the movie's zoom lays it out (see StreamShapeFit).
//
// Thread-safe: one call at a time, under the path's own lock. Each item
// delivered raises the movie's latest video time. A movie without video,
// or a stream at its end, delivers one null item.

#include <functional>
#include <memory>
#include <mutex>

#include "MovieState.h"
#include "StreamShapeFit.h"
#include "VideoFrameReader.h"
#include "lumenta/LMFFItem.h"

namespace lumenta {

class DirectVideoPath {
public:
    explicit DirectVideoPath(MovieState& state) : m_state(state) {}

    // Hands `action` the items of `video` up to `time` (at least one while
    // the stream goes on), on the calling thread. `stopped`, when given, is
    // asked before each item is read: once it answers true the call returns
    // with what it has handed on (a reader stopping while the frames from a
    // key frame to a far cut are decoded).
    void deliver(const MovieState::Video& video, LMMediaTime time, bool decode,
                 const std::function<void(LMFFItem*)>& action,
                 const std::function<bool()>& stopped = {});
    // Closes the reader.
    void release();
    // The next call seeks; the movie's latest video time starts again at 0.
    void flush();

private:
    // The next item of the stream; null at the end. A decoded frame comes
    // in the stream's shape under `zoomType`.
    std::unique_ptr<LMFFItem> readItem(bool decode, int zoomType);
    // The shape of the stream's own frames: width x pixel aspect / height.
    double streamShape() const;

    MovieState& m_state;
    std::mutex m_mutex;
    VideoFrameReader m_reader;
    StreamShapeFit m_shapeFit;
    bool m_opened = false;
    bool m_positioned = false;
    LMMediaTime m_last = 0;
    std::unique_ptr<LMFFItem> m_pending;
};

}  // namespace lumenta
