#pragma once
// What a reader of one track of an ISO media file (MP4, MOV, M4A, 3GP) hides
// of the others, and of its own track beyond the stretch it reads. FFmpeg's
// demuxer of these files builds, on opening, an index entry for every sample
// of every track: for a 90-minute film with stereo sound about 400 000
// entries, 10 MB for each reader. A title encoded in pieces opens a reader of
// its picture for each piece and one of its sound, so the index of what a
// reader never reads is most of what a long film costs beyond a short one.
//
// The mask finds the sample tables ("stbl" children other than the sample
// descriptions "stsd") of every track but the kept one, and overwrites their
// box types with "free" as the bytes pass to the demuxer: those tracks keep
// their streams, codecs and durations, and have no samples. Given a stretch
// of the kept track's timeline, it also lays a table cut down to that stretch
// over the kept track's own (SampleTableCut), where it can. Nothing moves, so
// every offset in the file stays true.
//
// read() answers no mask, and the file is to be read as it is, when it is not
// a plain ISO media file: no movie box within the first boxes, a fragmented
// movie ("mvex", whose samples are not in these tables), a box that does not
// fit its parent, or fewer tracks than the kept one. A mask is a value;
// apply() may be called from any thread.

#include <cstdint>
#include <optional>
#include <vector>

#include "SampleTableCut.h"

namespace lumenta {

class TrackSampleMask {
public:
    // Reads the box layout of the file open at `fd` (`size` bytes) for a
    // reader of the `keep`th track (in the order of the movie's "trak"
    // boxes), of the stretch `span` of it when one is given.
    static std::optional<TrackSampleMask> read(int fd, int64_t size, int keep,
                                               std::optional<SampleSpan> span = std::nullopt);

    // The track ID (from its header) of the kept track.
    uint32_t keptTrackId() const { return m_keptTrackId; }
    // How many tracks the movie holds.
    int trackCount() const { return m_trackCount; }
    // How many sample tables are hidden.
    int hiddenTables() const { return static_cast<int>(m_hidden.size()); }
    // The kept track's table cut to the stretch asked for, if it is cut.
    const std::optional<SampleTableCut>& cut() const { return m_cut; }
    // Whether the mask changes anything the demuxer reads.
    bool masks() const { return !m_hidden.empty() || m_cut.has_value(); }

    // Overwrites, in the `length` bytes at file position `position`, what
    // falls there of the hidden box types and the cut table.
    void apply(int64_t position, uint8_t* data, int64_t length) const;

private:
    std::vector<int64_t> m_hidden;  // file positions of the hidden box types, in order
    std::optional<SampleTableCut> m_cut;
    uint32_t m_keptTrackId = 0;
    int m_trackCount = 0;
};

}  // namespace lumenta
