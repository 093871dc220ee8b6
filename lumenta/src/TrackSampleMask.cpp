#include "TrackSampleMask.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>

namespace lumenta {

namespace {

constexpr int MaximumTopBoxes = 4096;
constexpr int MaximumChildren = 65536;
constexpr int64_t MaximumMovieBox = int64_t(512) << 20;

constexpr uint32_t boxType(const char (&name)[5])
{
    return (uint32_t(uint8_t(name[0])) << 24) | (uint32_t(uint8_t(name[1])) << 16) |
           (uint32_t(uint8_t(name[2])) << 8) | uint32_t(uint8_t(name[3]));
}

constexpr char Free[] = "free";

struct Box {
    int64_t start = 0;
    int64_t header = 0;
    int64_t size = 0;
    uint32_t type = 0;
    int64_t end() const { return start + size; }
};

uint32_t bigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) |
           uint32_t(bytes[3]);
}

bool readAt(int fd, uint8_t* into, int64_t length, int64_t position)
{
    while (length > 0) {
        const ssize_t got = ::pread(fd, into, static_cast<size_t>(length), position);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        into += got;
        length -= got;
        position += got;
    }
    return true;
}

// The box at `at`, which must lie whole before `end`.
std::optional<Box> boxAt(int fd, int64_t at, int64_t end)
{
    uint8_t header[16];
    if (end - at < 8 || !readAt(fd, header, 8, at)) {
        return std::nullopt;
    }
    Box box{at, 8, bigEndian32(header), bigEndian32(header + 4)};
    if (box.size == 1) {
        if (end - at < 16 || !readAt(fd, header + 8, 8, at + 8)) {
            return std::nullopt;
        }
        box.header = 16;
        box.size = (int64_t(bigEndian32(header + 8)) << 32) | bigEndian32(header + 12);
    } else if (box.size == 0) {
        box.size = end - at;  // to the end of its parent
    }
    if (box.size < box.header || box.size > end - at) {
        return std::nullopt;
    }
    return box;
}

// The boxes inside `parent`; none when one does not fit it. A few bytes too
// few for a box at its end are padding.
std::optional<std::vector<Box>> childrenOf(int fd, const Box& parent)
{
    std::vector<Box> children;
    for (int64_t at = parent.start + parent.header; parent.end() - at >= 8;) {
        const std::optional<Box> child = boxAt(fd, at, parent.end());
        if (!child || children.size() >= MaximumChildren) {
            return std::nullopt;
        }
        children.push_back(*child);
        at = child->end();
    }
    return children;
}

std::optional<Box> childOfType(int fd, const Box& parent, uint32_t type)
{
    const auto children = childrenOf(fd, parent);
    if (!children) {
        return std::nullopt;
    }
    for (const Box& child : *children) {
        if (child.type == type) {
            return child;
        }
    }
    return std::nullopt;
}

// The movie box, looked for among the first top-level boxes of a file that
// opens as an ISO media file does.
std::optional<Box> movieBox(int fd, int64_t size)
{
    static constexpr uint32_t opening[] = {boxType("ftyp"), boxType("moov"), boxType("mdat"),
                                           boxType("free"), boxType("skip"), boxType("wide")};
    int64_t at = 0;
    for (int count = 0; count < MaximumTopBoxes && at < size; ++count) {
        const std::optional<Box> box = boxAt(fd, at, size);
        if (!box || (count == 0 && std::find(std::begin(opening), std::end(opening), box->type) ==
                                       std::end(opening))) {
            return std::nullopt;
        }
        if (box->type == boxType("moov")) {
            return box->size <= MaximumMovieBox ? box : std::nullopt;
        }
        at = box->end();
    }
    return std::nullopt;
}

// The track ID its header ("tkhd") gives a track; 0 when it has none.
uint32_t trackId(int fd, const Box& track)
{
    const std::optional<Box> header = childOfType(fd, track, boxType("tkhd"));
    uint8_t content[24];
    if (!header || header->size - header->header < 24 ||
        !readAt(fd, content, 24, header->start + header->header)) {
        return 0;
    }
    // Version 1 has 64-bit creation and modification times.
    return bigEndian32(content + (content[0] == 1 ? 20 : 12));
}

// The sample table box of a track.
std::optional<Box> sampleTable(int fd, const Box& track)
{
    std::optional<Box> box = childOfType(fd, track, boxType("mdia"));
    for (const uint32_t type : {boxType("minf"), boxType("stbl")}) {
        if (!box) {
            return std::nullopt;
        }
        box = childOfType(fd, *box, type);
    }
    return box;
}

}  // namespace

std::optional<TrackSampleMask> TrackSampleMask::read(int fd, int64_t size, int keep)
{
    const std::optional<Box> movie = movieBox(fd, size);
    const auto children = movie ? childrenOf(fd, *movie) : std::nullopt;
    if (!children || keep < 0) {
        return std::nullopt;
    }
    TrackSampleMask mask;
    for (const Box& child : *children) {
        if (child.type == boxType("mvex")) {
            return std::nullopt;
        }
        if (child.type != boxType("trak")) {
            continue;
        }
        const int index = mask.m_trackCount++;
        if (index == keep) {
            mask.m_keptTrackId = trackId(fd, child);
            continue;
        }
        const std::optional<Box> table = sampleTable(fd, child);
        const auto tables = table ? childrenOf(fd, *table) : std::nullopt;
        if (!tables) {
            return std::nullopt;
        }
        for (const Box& box : *tables) {
            if (box.type != boxType("stsd")) {
                mask.m_hidden.push_back(box.start + 4);
            }
        }
    }
    if (keep >= mask.m_trackCount || mask.m_keptTrackId == 0) {
        return std::nullopt;
    }
    std::sort(mask.m_hidden.begin(), mask.m_hidden.end());
    return mask;
}

void TrackSampleMask::apply(int64_t position, uint8_t* data, int64_t length) const
{
    auto it = std::lower_bound(m_hidden.begin(), m_hidden.end(), position - 3);
    for (; it != m_hidden.end() && *it < position + length; ++it) {
        for (int k = 0; k < 4; ++k) {
            const int64_t at = *it + k - position;
            if (at >= 0 && at < length) {
                data[at] = static_cast<uint8_t>(Free[k]);
            }
        }
    }
}

}  // namespace lumenta
