#pragma once
// A track's sample table cut down to a stretch of its timeline, for a reader
// that reads that stretch alone. FFmpeg's demuxer of ISO media files keeps,
// for every sample of the track it reads, an index entry, its size, its
// chunk and its composition offset: some 6 MB for each reader of a 90-minute
// film's pictures, however little of it the reader reads.
//
// The cut table lists the track's first sample, then the samples from the
// last key sample at or before the stretch (less a margin) up to the first
// one past it (plus a margin). The first sample lasts up to the next one
// listed, so that every listed sample keeps its decoding time, composition
// offset, place and size, and the demuxer meets the edit list and the first
// samples exactly as it does in the whole table: the listed samples come out
// as the same packets at the same times. Packets before the stretch are not
// there to be read (but the first), nor packets after it; the reader of a cut
// table knows where it starts and whether it ends early (view()) and opens
// the whole file when it has to go further.
//
// The cut table is laid over the original in place, in a "stbl" box of the
// same size padded with a "free" box, so that nothing else in the file moves.
// No cut is made of a table it does not wholly understand: boxes other than
// stsd, stts, ctts, stss, stsz, stsc, stco, co64 and sdtp (and free space),
// samples all of one size (sound the demuxer indexes by chunks), counts that
// disagree, negative composition offsets, an edit list of more
// than one stretch of media, a first sample that is no key sample, fewer than
// two key samples listed, or a cut that would not fit the original's room.
// Only a track of pictures is cut: the demuxer trims sound at the start of
// an edit list by samples, and a cut sound table reads otherwise. A cut is a
// value.

#include <cstdint>
#include <optional>
#include <vector>

#include "IsoBox.h"

namespace lumenta {

// A stretch of a stream's timeline, in microseconds of the stream's own times
// (a movie time plus its container's start).
struct SampleSpan {
    int64_t from = 0;
    int64_t to = 0;
};

// What a reader sees of a cut table: the byte place of the first sample of
// the stretch, -1 when the table keeps the track's start; and whether the
// samples after the stretch are left out.
struct SampleCutView {
    int64_t firstPosition = -1;
    bool cutsEnd = false;

    bool cuts() const { return firstPosition >= 0 || cutsEnd; }
};

class SampleTableCut {
public:
    // Seconds of samples kept on either side of the stretch, beyond the key
    // sample before it and the shift of the track's edit list.
    static constexpr int MarginSeconds = 2;

    // The sample table of `track` (a "trak" box of a movie whose time scale
    // is `movieTimescale`) cut to `span`; none when it is not cut (see
    // above), nor when the cut would keep every sample.
    static std::optional<SampleTableCut> make(int fd, const IsoBox& track, uint32_t movieTimescale,
                                              SampleSpan span);

    SampleCutView view() const { return m_view; }
    // How many samples the cut table lists, and how many the track holds.
    int64_t listedSamples() const { return m_listed; }
    int64_t trackSamples() const { return m_total; }

    // Overwrites, in the `length` bytes at file position `position`, what
    // falls there of the cut table.
    void apply(int64_t position, uint8_t* data, int64_t length) const;

private:
    int64_t m_position = 0;  // of the sample table's content
    // Laid over its start: the cut tables, then the head of a free box that
    // covers the rest of the original.
    std::vector<uint8_t> m_content;
    SampleCutView m_view;
    int64_t m_listed = 0;
    int64_t m_total = 0;
};

}  // namespace lumenta
