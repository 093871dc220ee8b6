/*
 * Reads the boxes of an ISO base media file straight from a file descriptor with pread, fetching
 * only headers until content() or fieldAfterTimes() asks for bytes. at() parses one header and
 * checks that it fits before its parent's end. childrenOf() walks a parent's content from each
 * child's end to the next, and childOfType() and descendant() build on it to reach a box by a path
 * of types. movie() walks the top-level boxes to find moov. Every loop and allocation is bounded
 * by a fixed count or by 512 MiB, whatever sizes the file claims.
 */
#include "IsoBox.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>

namespace lumenta {

namespace {

constexpr int MaximumTopBoxes = 4096;
constexpr int MaximumChildren = 65536;
constexpr int64_t MaximumMovieBox = int64_t(512) << 20;

}  // namespace

uint32_t bigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) |
           uint32_t(bytes[3]);
}

uint64_t bigEndian64(const uint8_t* bytes)
{
    return (uint64_t(bigEndian32(bytes)) << 32) | bigEndian32(bytes + 4);
}

// pread may return fewer bytes than asked, so the loop resumes where it stopped; EINTR is retried,
// while end of file (0) or any other error gives false and may leave part of `into` written.
bool readFileAt(int fd, uint8_t* into, int64_t length, int64_t position)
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

std::optional<IsoBox> IsoBox::at(int fd, int64_t at, int64_t end)
{
    uint8_t header[16];
    if (end - at < 8 || !readFileAt(fd, header, 8, at)) {
        return std::nullopt;
    }
    // The 32-bit size comes first, then the four-character type; size 1 means a 64-bit size
    // follows, and 0 means the box runs to `end`.
    IsoBox box{at, 8, bigEndian32(header), bigEndian32(header + 4)};
    if (box.size == 1) {
        if (end - at < 16 || !readFileAt(fd, header + 8, 8, at + 8)) {
            return std::nullopt;
        }
        box.header = 16;
        const uint64_t size = bigEndian64(header + 8);
        // The size is compared while still unsigned, so a value above INT64_MAX is refused rather
        // than turning negative in the cast.
        if (size > uint64_t(end - at)) {
            return std::nullopt;
        }
        box.size = static_cast<int64_t>(size);
    } else if (box.size == 0) {
        box.size = end - at;  // to the end of its parent
    }
    // Every box is at least its header long (8 or 16), which keeps contentSize() from going
    // negative and makes each step of childrenOf() advance by at least 8 bytes.
    if (box.size < box.header || box.size > end - at) {
        return std::nullopt;
    }
    return box;
}

std::optional<std::vector<IsoBox>> IsoBox::childrenOf(int fd, const IsoBox& parent)
{
    std::vector<IsoBox> children;
    for (int64_t at = parent.contentStart(); parent.end() - at >= 8;) {
        const std::optional<IsoBox> child = IsoBox::at(fd, at, parent.end());
        // One bad child fails the whole list, so childOfType() finds nothing even when the type it
        // wants came before the bad child.
        if (!child || children.size() >= MaximumChildren) {
            return std::nullopt;
        }
        children.push_back(*child);
        at = child->end();
    }
    return children;
}

std::optional<IsoBox> IsoBox::childOfType(int fd, const IsoBox& parent, uint32_t type)
{
    const auto children = childrenOf(fd, parent);
    if (!children) {
        return std::nullopt;
    }
    for (const IsoBox& child : *children) {
        if (child.type == type) {
            return child;
        }
    }
    return std::nullopt;
}

std::optional<IsoBox> IsoBox::descendant(int fd, const IsoBox& parent,
                                         std::initializer_list<uint32_t> types)
{
    // An empty list of types gives the parent itself; each step takes only the first match, so
    // {trak, mdia} looks only inside the first trak.
    std::optional<IsoBox> box = parent;
    for (const uint32_t type : types) {
        if (!box) {
            return std::nullopt;
        }
        box = childOfType(fd, *box, type);
    }
    return box;
}

std::optional<IsoBox> IsoBox::movie(int fd, int64_t size)
{
    static constexpr uint32_t opening[] = {fourCC("ftyp"), fourCC("moov"), fourCC("mdat"),
                                           fourCC("free"), fourCC("skip"), fourCC("wide")};
    int64_t at = 0;
    for (int count = 0; count < MaximumTopBoxes && at < size; ++count) {
        const std::optional<IsoBox> box = IsoBox::at(fd, at, size);
        // Only the first box must have one of the opening types; the boxes after it may be of any
        // type.
        if (!box || (count == 0 && std::find(std::begin(opening), std::end(opening), box->type) ==
                                       std::end(opening))) {
            return std::nullopt;
        }
        if (box->type == fourCC("moov")) {
            // A moov above 512 MiB ends the search with nothing rather than looking on.
            return box->size <= MaximumMovieBox ? box : std::nullopt;
        }
        at = box->end();
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> IsoBox::content(int fd) const
{
    if (contentSize() > MaximumMovieBox) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(contentSize()));
    if (!readFileAt(fd, bytes.data(), contentSize(), contentStart())) {
        return std::nullopt;
    }
    return bytes;
}

uint32_t IsoBox::fieldAfterTimes(int fd) const
{
    uint8_t content[24];
    // Version 0 has 4 bytes of version and flags and two 4-byte times, so the field sits at 12;
    // version 1's 8-byte times put it at 4 + 8 + 8 = 20, and 24 bytes cover both.
    if (contentSize() < 24 || !readFileAt(fd, content, 24, contentStart())) {
        return 0;
    }
    // Version 1 has 64-bit times.
    return bigEndian32(content + (content[0] == 1 ? 20 : 12));
}

}  // namespace lumenta
