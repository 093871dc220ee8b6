/*
 * Scans the movie box's children once in read(). It counts the "trak" boxes, notes the kept
 * track's ID and its optional table cut, and collects the file position of the type field of every
 * sample-table child except "stsd" in the other tracks. apply() then writes "free" over those
 * four-byte types in whatever byte window passes through, and hands the same window to the cut.
 */
#include "TrackSampleMask.h"

#include <algorithm>

namespace lumenta {

namespace {

// Only the four letters are written over each hidden type; the array's terminating zero is never
// copied.
constexpr char Free[] = "free";

constexpr uint32_t box(const char (&name)[5])
{
    return IsoBox::fourCC(name);
}

// The field after the times of the header box of `type` in `parent`: a
// track's ID, a movie's time scale; 0 when it cannot be read.
uint32_t headerField(int fd, const IsoBox& parent, uint32_t type)
{
    const std::optional<IsoBox> header = IsoBox::childOfType(fd, parent, type);
    return header ? header->fieldAfterTimes(fd) : 0;
}

}  // namespace

std::optional<TrackSampleMask> TrackSampleMask::read(int fd, int64_t size, int keep,
                                                     std::optional<SampleSpan> span)
{
    const std::optional<IsoBox> movie = IsoBox::movie(fd, size);
    const auto children = movie ? IsoBox::childrenOf(fd, *movie) : std::nullopt;
    // A negative keep could never match a track, so it is refused before any scanning.
    if (!children || keep < 0) {
        return std::nullopt;
    }
    TrackSampleMask mask;
    for (const IsoBox& child : *children) {
        // A fragmented movie refuses the whole mask, even after some tracks were already scanned.
        if (child.type == box("mvex")) {
            return std::nullopt;
        }
        if (child.type != box("trak")) {
            continue;
        }
        // Tracks are numbered from 0 in box order, and the counter grows for every track, kept or
        // not.
        const int index = mask.m_trackCount++;
        if (index == keep) {
            mask.m_keptTrackId = headerField(fd, child, box("tkhd"));
            if (span) {
                // The movie's time scale comes from "mvhd", and is passed on as 0 when that header
                // cannot be read.
                mask.m_cut =
                    SampleTableCut::make(fd, child, headerField(fd, *movie, box("mvhd")), *span);
            }
            continue;
        }
        const std::optional<IsoBox> table =
            IsoBox::descendant(fd, child, {box("mdia"), box("minf"), box("stbl")});
        const auto tables = table ? IsoBox::childrenOf(fd, *table) : std::nullopt;
        if (!tables) {
            return std::nullopt;
        }
        for (const IsoBox& entry : *tables) {
            if (entry.type != box("stsd")) {
                // Adding 4 skips the box's 32-bit size field and lands on its type.
                mask.m_hidden.push_back(entry.start + 4);
            }
        }
    }
    // A kept track whose "tkhd" is missing or reads ID 0 also refuses the mask.
    if (keep >= mask.m_trackCount || mask.m_keptTrackId == 0) {
        return std::nullopt;
    }
    // apply() binary-searches this list, so it has to stay sorted.
    std::sort(mask.m_hidden.begin(), mask.m_hidden.end());
    return mask;
}

void TrackSampleMask::apply(int64_t position, uint8_t* data, int64_t length) const
{
    // Starting at position - 3 also catches a type that begins up to three bytes before the window
    // and spills into it. For example, a type at 997 with the window at 1000 gets its last letter
    // "e" written at data[0].
    auto it = std::lower_bound(m_hidden.begin(), m_hidden.end(), position - 3);
    for (; it != m_hidden.end() && *it < position + length; ++it) {
        for (int k = 0; k < 4; ++k) {
            const int64_t at = *it + k - position;
            if (at >= 0 && at < length) {
                data[at] = static_cast<uint8_t>(Free[k]);
            }
        }
    }
    if (m_cut) {
        m_cut->apply(position, data, length);
    }
}

}  // namespace lumenta
