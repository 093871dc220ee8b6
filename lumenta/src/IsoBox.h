#pragma once
// The boxes of an ISO media file (MP4, MOV, M4A, 3GP), read where they lie
// in a file open for reading: a box's place, header and type, the boxes
// inside it, and its bytes. Nothing here trusts a size it reads: a box that
// does not fit its parent is no box, and a parent with too many children has
// none.

#include <cstdint>
#include <optional>
#include <vector>

namespace lumenta {

struct IsoBox {
    int64_t start = 0;
    int64_t header = 0;  // 8, or 16 with a 64-bit size
    int64_t size = 0;
    uint32_t type = 0;

    int64_t end() const { return start + size; }
    int64_t contentStart() const { return start + header; }
    int64_t contentSize() const { return size - header; }

    static constexpr uint32_t fourCC(const char (&name)[5])
    {
        return (uint32_t(uint8_t(name[0])) << 24) | (uint32_t(uint8_t(name[1])) << 16) |
               (uint32_t(uint8_t(name[2])) << 8) | uint32_t(uint8_t(name[3]));
    }

    // The box at `at`, which must lie whole before `end`.
    static std::optional<IsoBox> at(int fd, int64_t at, int64_t end);
    // The boxes inside `parent`; none when one does not fit it. A few bytes
    // too few for a box at its end are padding.
    static std::optional<std::vector<IsoBox>> childrenOf(int fd, const IsoBox& parent);
    // The first box of `type` inside `parent`.
    static std::optional<IsoBox> childOfType(int fd, const IsoBox& parent, uint32_t type);
    // The box found by following `types` down from `parent`.
    static std::optional<IsoBox> descendant(int fd, const IsoBox& parent,
                                            std::initializer_list<uint32_t> types);
    // The movie box, looked for among the first top-level boxes of a file
    // (of `size` bytes) that opens as an ISO media file does; none above
    // 512 MiB.
    static std::optional<IsoBox> movie(int fd, int64_t size);

    // The box's content (after its header); none when it cannot be read.
    std::optional<std::vector<uint8_t>> content(int fd) const;
    // Of a header box (mvhd, tkhd, mdhd): the 32-bit field after its creation
    // and modification times (the movie's or the media's time scale, the
    // track's ID); 0 when it cannot be read.
    uint32_t fieldAfterTimes(int fd) const;
};

// Reads `length` bytes at `position`; false when the file ends first.
bool readFileAt(int fd, uint8_t* into, int64_t length, int64_t position);

uint32_t bigEndian32(const uint8_t* bytes);
uint64_t bigEndian64(const uint8_t* bytes);

}  // namespace lumenta
