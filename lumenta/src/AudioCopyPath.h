#pragma once
// The copy path of a movie's audio: the selected stream's compressed packets
// one after the other from the movie's position on, for a writer that copies
// the stream as it is. It reads through a demuxer of its own, opened at the
// first packet and kept until close(); each packet moves the movie's
// position to its end. A seek asked for (the position was set) is made at
// the next packet.
//
// Thread-safe: one packet at a time, under the path's own lock. A movie
// without audio, or a stream at its end, gives null.

#include <memory>
#include <mutex>

#include "MovieState.h"
#include "VideoFrameReader.h"
#include "lumenta/LMFFItem.h"

namespace lumenta {

class AudioCopyPath {
public:
    explicit AudioCopyPath(MovieState& state) : m_state(state) {}

    // The next packet of `audio`'s stream.
    std::unique_ptr<LMFFItem> next(const MovieState::Audio& audio);
    // The next packet is read from the movie's position then.
    void seekLater();
    // Closes the reader (the stream changed, or the export ended).
    void close();

private:
    MovieState& m_state;
    std::mutex m_mutex;
    // Packets of any stream come through a video reader as they are.
    VideoFrameReader m_reader;
    bool m_opened = false;
    bool m_needsSeek = true;
};

}  // namespace lumenta
