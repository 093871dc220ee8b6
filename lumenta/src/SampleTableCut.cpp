#include "SampleTableCut.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace lumenta {

namespace {

constexpr uint32_t box(const char (&name)[5])
{
    return IsoBox::fourCC(name);
}

// More samples than a track of ten hours at a hundred a second: no cut (the
// cut reads its tables whole, some 20 bytes a sample, before it lets go).
constexpr int64_t MaximumSamples = int64_t(4) << 20;

// A run of a table of runs: `count` samples of one duration (stts) or one
// composition offset (ctts).
struct Run {
    uint32_t count = 0;
    uint32_t value = 0;
};

// A run of chunks of one shape (stsc).
struct ChunkRun {
    uint32_t firstChunk = 0;  // counted from 1
    uint32_t perChunk = 0;
    uint32_t description = 0;
};

// The tables as read, each checked against its box's size.
struct Tables {
    std::vector<uint8_t> descriptions;  // the whole "stsd" box
    std::vector<Run> durations;
    std::optional<std::vector<Run>> offsets;
    uint8_t offsetsVersion = 0;
    std::optional<std::vector<uint32_t>> keys;  // counted from 1
    std::vector<uint32_t> sizes;
    int64_t count = 0;
    std::vector<ChunkRun> chunkRuns;
    std::vector<uint64_t> chunks;
    std::optional<std::vector<uint8_t>> dependencies;  // one per sample
    uint32_t dependenciesHead = 0;                     // its version and flags
    std::vector<uint32_t> order;                       // the tables' boxes as they stand
};

// Reads big-endian fields from a box's content, refusing to read past it.
class Fields {
public:
    explicit Fields(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}

    bool has(uint64_t bytes) const { return m_at + bytes <= m_bytes.size(); }
    uint8_t u8() { return has(1) ? m_bytes[m_at++] : fail(); }
    uint32_t u32()
    {
        if (!has(4)) {
            return fail();
        }
        const uint32_t value = bigEndian32(m_bytes.data() + m_at);
        m_at += 4;
        return value;
    }
    uint64_t u64()
    {
        if (!has(8)) {
            return fail();
        }
        const uint64_t value = bigEndian64(m_bytes.data() + m_at);
        m_at += 8;
        return value;
    }
    void skip(size_t bytes) { m_at = has(bytes) ? m_at + bytes : (fail(), m_at); }
    size_t left() const { return m_bytes.size() - std::min(m_at, m_bytes.size()); }
    bool ok() const { return m_ok; }

private:
    uint8_t fail()
    {
        m_ok = false;
        m_at = m_bytes.size();
        return 0;
    }

    const std::vector<uint8_t>& m_bytes;
    size_t m_at = 0;
    bool m_ok = true;
};

// A full box's entry count, refused when its entries of `entryBytes` would
// not fit what is left of the box.
std::optional<uint32_t> entryCount(Fields& fields, size_t entryBytes)
{
    const uint32_t count = fields.u32();
    if (!fields.ok() || uint64_t(count) * entryBytes > fields.left()) {
        return std::nullopt;
    }
    return count;
}

std::optional<std::vector<Run>> readRuns(Fields& fields)
{
    const auto count = entryCount(fields, 8);
    if (!count) {
        return std::nullopt;
    }
    std::vector<Run> runs(*count);
    for (Run& run : runs) {
        run.count = fields.u32();
        run.value = fields.u32();
    }
    return runs;
}

int64_t samplesOf(const std::vector<Run>& runs)
{
    int64_t total = 0;
    for (const Run& run : runs) {
        total += run.count;
    }
    return total;
}

// Reads one table box into `tables`; false for a box it does not know or a
// table that does not fit its box.
bool readTable(uint32_t type, const std::vector<uint8_t>& content, Tables& tables)
{
    Fields fields(content);
    const uint8_t version = fields.u8();
    fields.skip(3);  // flags
    if (type == box("stts")) {
        auto runs = readRuns(fields);
        tables.durations = runs ? std::move(*runs) : std::vector<Run>{};
        return runs.has_value();
    }
    if (type == box("ctts")) {
        tables.offsetsVersion = version;
        tables.offsets = readRuns(fields);
        // The demuxer takes the offsets as signed: one below zero shifts
        // every decoding time by the least of them, which a cut could change.
        return tables.offsets &&
               std::all_of(tables.offsets->begin(), tables.offsets->end(),
                           [](const Run& run) { return run.value <= 0x7fffffffu; });
    }
    if (type == box("stss")) {
        const auto count = entryCount(fields, 4);
        if (!count) {
            return false;
        }
        tables.keys.emplace(*count);
        for (uint32_t& key : *tables.keys) {
            key = fields.u32();
        }
        return true;
    }
    if (type == box("stsz")) {
        // Samples of one size are indexed a chunk at a time when they are
        // sound, so that a chunk cut in two would read as other packets.
        if (fields.u32() != 0) {
            return false;
        }
        const auto count = entryCount(fields, 4);
        if (!count) {
            return false;
        }
        tables.count = *count;
        tables.sizes.resize(*count);
        for (uint32_t& size : tables.sizes) {
            size = fields.u32();
        }
        return true;
    }
    if (type == box("stsc")) {
        const auto count = entryCount(fields, 12);
        if (!count) {
            return false;
        }
        tables.chunkRuns.resize(*count);
        for (ChunkRun& run : tables.chunkRuns) {
            run.firstChunk = fields.u32();
            run.perChunk = fields.u32();
            run.description = fields.u32();
        }
        return true;
    }
    if (type == box("stco") || type == box("co64")) {
        const bool wide = type == box("co64");
        const auto count = entryCount(fields, wide ? 8 : 4);
        if (!count) {
            return false;
        }
        tables.chunks.resize(*count);
        for (uint64_t& chunk : tables.chunks) {
            chunk = wide ? fields.u64() : fields.u32();
        }
        return true;
    }
    if (type == box("sdtp")) {
        tables.dependenciesHead = bigEndian32(content.data());
        tables.dependencies.emplace(content.begin() + 4, content.end());
        return true;
    }
    return false;
}

// The tables of a sample table box, checked against each other; none when
// one is missing, unknown or at odds with the others.
std::optional<Tables> readTables(int fd, const IsoBox& table)
{
    const auto children = IsoBox::childrenOf(fd, table);
    if (!children) {
        return std::nullopt;
    }
    Tables tables;
    bool chunkOffsets = false;
    for (const IsoBox& child : *children) {
        if (child.type == box("free") || child.type == box("skip")) {
            continue;
        }
        auto content = child.content(fd);
        if (!content || content->size() < 4) {
            return std::nullopt;
        }
        if (child.type == box("stsd")) {
            if (!tables.descriptions.empty()) {
                return std::nullopt;
            }
            tables.descriptions.resize(static_cast<size_t>(child.size));
            if (!readFileAt(fd, tables.descriptions.data(), child.size, child.start)) {
                return std::nullopt;
            }
        } else if (std::find(tables.order.begin(), tables.order.end(), child.type) !=
                       tables.order.end() ||
                   !readTable(child.type, *content, tables)) {
            return std::nullopt;
        }
        chunkOffsets = chunkOffsets || child.type == box("stco") || child.type == box("co64");
        tables.order.push_back(child.type);
    }
    const int64_t count = tables.count;
    if (count > MaximumSamples) {
        return std::nullopt;
    }
    const auto& keys = tables.keys;
    const auto& runs = tables.chunkRuns;
    const bool consistent =
        !tables.descriptions.empty() && chunkOffsets && !runs.empty() && count >= 2 &&
        samplesOf(tables.durations) == count &&
        (!tables.offsets || samplesOf(*tables.offsets) == count) &&
        (!keys ||
         (keys->size() >= 2 && keys->front() == 1 && keys->back() <= count &&
          std::adjacent_find(keys->begin(), keys->end(),
                             [](uint32_t a, uint32_t b) { return b <= a; }) == keys->end())) &&
        (!tables.dependencies || int64_t(tables.dependencies->size()) == count) &&
        runs.front().firstChunk == 1 &&
        std::all_of(runs.begin(), runs.end(),
                    [&](const ChunkRun& run) {
                        return run.perChunk >= 1 && run.description >= 1 &&
                               run.firstChunk <= tables.chunks.size();
                    }) &&
        std::adjacent_find(runs.begin(), runs.end(), [](const ChunkRun& a, const ChunkRun& b) {
            return b.firstChunk <= a.firstChunk;
        }) == runs.end();
    return consistent ? std::optional<Tables>(std::move(tables)) : std::nullopt;
}

// Whether the track holds pictures (its handler's type).
bool holdsPictures(int fd, const IsoBox& track)
{
    const auto handler = IsoBox::descendant(fd, track, {box("mdia"), box("hdlr")});
    const auto content = handler ? handler->content(fd) : std::nullopt;
    return content && content->size() >= 12 && bigEndian32(content->data() + 8) == box("vide");
}

// The track's time scale (its media header's), 0 when it cannot be read.
uint32_t mediaTimescale(int fd, const IsoBox& track)
{
    const auto header = IsoBox::descendant(fd, track, {box("mdia"), box("mdhd")});
    return header ? header->fieldAfterTimes(fd) : 0;
}

// How far, in the track's time scale, its edit list may shift its times: the
// media time its one stretch of media starts at and the empty stretches
// before it. None for an edit list of more than one stretch of media (the
// demuxer lays several stretches end to end).
std::optional<int64_t> editShift(int fd, const IsoBox& track, uint32_t movieTimescale,
                                 uint32_t timescale)
{
    const auto list = IsoBox::descendant(fd, track, {box("edts"), box("elst")});
    if (!list) {
        return 0;
    }
    const auto content = list->content(fd);
    if (!content) {
        return std::nullopt;
    }
    Fields fields(*content);
    const bool wide = fields.u8() == 1;
    fields.skip(3);
    const auto count = entryCount(fields, wide ? 20 : 12);
    if (!count || movieTimescale == 0) {
        return std::nullopt;
    }
    constexpr int64_t Largest = int64_t(1) << 40;
    int64_t shift = 0;
    int media = 0;
    for (uint32_t i = 0; i < *count; ++i) {
        const uint64_t duration = wide ? fields.u64() : fields.u32();
        const auto time =
            wide ? static_cast<int64_t>(fields.u64()) : static_cast<int32_t>(fields.u32());
        fields.skip(4);  // rate
        if (duration > uint64_t(Largest) || std::llabs(time) > Largest) {
            return std::nullopt;
        }
        if (time == -1) {
            shift += static_cast<int64_t>(duration) * timescale / movieTimescale + 1;
        } else {
            shift += std::llabs(time);
            ++media;
        }
    }
    return media <= 1 ? std::optional<int64_t>(shift) : std::nullopt;
}

int64_t toTimescale(int64_t microseconds, uint32_t timescale)
{
    return static_cast<int64_t>(static_cast<__int128>(microseconds) * timescale / 1000000);
}

// The runs of `runs` over the samples [from, to).
std::vector<Run> runsOver(const std::vector<Run>& runs, int64_t from, int64_t to)
{
    std::vector<Run> over;
    int64_t start = 0;
    for (const Run& run : runs) {
        const int64_t end = start + run.count;
        const int64_t first = std::max(start, from);
        const int64_t last = std::min(end, to);
        if (first < last) {
            over.push_back({static_cast<uint32_t>(last - first), run.value});
        }
        start = end;
    }
    return over;
}

class Writer {
public:
    void u32(uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8) {
            m_bytes.push_back(static_cast<uint8_t>(value >> shift));
        }
    }
    void u64(uint64_t value)
    {
        u32(static_cast<uint32_t>(value >> 32));
        u32(static_cast<uint32_t>(value));
    }
    void bytes(const uint8_t* data, size_t size)
    {
        m_bytes.insert(m_bytes.end(), data, data + size);
    }
    // Starts a full box of `type`; end() writes its size.
    void begin(uint32_t type, uint32_t versionAndFlags)
    {
        m_open = m_bytes.size();
        u32(0);
        u32(type);
        u32(versionAndFlags);
    }
    void end()
    {
        const auto size = static_cast<uint32_t>(m_bytes.size() - m_open);
        for (int k = 0; k < 4; ++k) {
            m_bytes[m_open + k] = static_cast<uint8_t>(size >> (24 - 8 * k));
        }
    }
    void runs(uint32_t type, uint32_t versionAndFlags, const std::vector<Run>& runs)
    {
        begin(type, versionAndFlags);
        u32(static_cast<uint32_t>(runs.size()));
        for (const Run& run : runs) {
            u32(run.count);
            u32(run.value);
        }
        end();
    }
    std::vector<uint8_t>& result() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_open = 0;
};

// A chunk of the cut table: where it starts, how many samples it holds and
// which description they take.
struct Chunk {
    uint64_t offset = 0;
    uint32_t samples = 0;
    uint32_t description = 0;
};

// The chunks holding the samples [from, to), the first one starting at
// `from`, after the first sample's own chunk when `lead`; none when the
// chunk table ends first.
std::optional<std::vector<Chunk>> chunksOver(const Tables& tables, int64_t from, int64_t to,
                                             bool lead)
{
    std::vector<Chunk> chunks;
    if (lead) {
        chunks.push_back({tables.chunks.front(), 1, tables.chunkRuns.front().description});
    }
    size_t run = 0;
    int64_t sample = 0;
    for (size_t chunk = 0; chunk < tables.chunks.size() && sample < to; ++chunk) {
        if (run + 1 < tables.chunkRuns.size() &&
            tables.chunkRuns[run + 1].firstChunk == chunk + 1) {
            ++run;
        }
        const ChunkRun& shape = tables.chunkRuns[run];
        const int64_t end = sample + shape.perChunk;
        if (end > from) {
            const int64_t first = std::max(sample, from);
            uint64_t offset = tables.chunks[chunk];
            for (int64_t s = sample; s < first; ++s) {
                offset += tables.sizes[s];
            }
            chunks.push_back(
                {offset, static_cast<uint32_t>(std::min(end, to) - first), shape.description});
        }
        sample = end;
    }
    return sample >= to ? std::optional(std::move(chunks)) : std::nullopt;
}

}  // namespace

std::optional<SampleTableCut> SampleTableCut::make(int fd, const IsoBox& track,
                                                   uint32_t movieTimescale, SampleSpan span)
{
    const auto table = IsoBox::descendant(fd, track, {box("mdia"), box("minf"), box("stbl")});
    const uint32_t timescale = holdsPictures(fd, track) ? mediaTimescale(fd, track) : 0;
    const auto shift = timescale ? editShift(fd, track, movieTimescale, timescale) : std::nullopt;
    auto tables = table && shift && span.from <= span.to ? readTables(fd, *table) : std::nullopt;
    if (!tables) {
        return std::nullopt;
    }
    const int64_t count = tables->count;
    // Decoding times, each sample's and the end's.
    std::vector<int64_t> times(static_cast<size_t>(count) + 1, 0);
    {
        int64_t sample = 0;
        for (const Run& run : tables->durations) {
            for (uint32_t k = 0; k < run.count; ++k, ++sample) {
                times[sample + 1] = times[sample] + run.value;
            }
        }
    }
    const int64_t margin = int64_t(MarginSeconds) * timescale + *shift;
    const int64_t low = toTimescale(span.from, timescale) - margin;
    const int64_t high = toTimescale(span.to, timescale) + margin;
    const int64_t first = std::min<int64_t>(
        std::lower_bound(times.begin(), times.end() - 1, low) - times.begin(), count - 1);
    int64_t from = first;
    if (tables->keys) {
        const auto key = std::upper_bound(tables->keys->begin(), tables->keys->end(),
                                          static_cast<uint32_t>(first + 1));
        from = int64_t(*(key - 1)) - 1;  // the first sample is a key sample
    }
    const int64_t to = std::max<int64_t>(
        from + 1, std::upper_bound(times.begin(), times.end() - 1, high) - times.begin());
    const bool lead = from > 0;
    if ((!lead && to >= count) ||
        (lead && times[from] > int64_t(std::numeric_limits<uint32_t>::max()))) {
        return std::nullopt;
    }
    const auto chunks = chunksOver(*tables, from, to, lead);
    if (!chunks) {
        return std::nullopt;
    }
    const int64_t listed = (lead ? 1 : 0) + (to - from);
    const auto listedIndex = [&](int64_t sample) {  // counted from 1
        return static_cast<uint32_t>(sample - from + (lead ? 1 : 0) + 1);
    };

    Writer out;
    for (const uint32_t type : tables->order) {
        if (type == box("stsd")) {
            out.bytes(tables->descriptions.data(), tables->descriptions.size());
        } else if (type == box("stts")) {
            std::vector<Run> runs;
            if (lead) {
                runs.push_back({1, static_cast<uint32_t>(times[from])});
            }
            const auto kept = runsOver(tables->durations, from, to);
            runs.insert(runs.end(), kept.begin(), kept.end());
            out.runs(type, 0, runs);
        } else if (type == box("ctts")) {
            std::vector<Run> runs = lead ? runsOver(*tables->offsets, 0, 1) : std::vector<Run>{};
            const auto kept = runsOver(*tables->offsets, from, to);
            runs.insert(runs.end(), kept.begin(), kept.end());
            out.runs(type, uint32_t(tables->offsetsVersion) << 24, runs);
        } else if (type == box("stss")) {
            std::vector<uint32_t> keys;
            if (lead) {
                keys.push_back(1);
            }
            for (const uint32_t key : *tables->keys) {
                if (key - 1 >= from && key - 1 < to) {
                    keys.push_back(listedIndex(key - 1));
                }
            }
            out.begin(type, 0);
            out.u32(static_cast<uint32_t>(keys.size()));
            for (const uint32_t key : keys) {
                out.u32(key);
            }
            out.end();
        } else if (type == box("stsz")) {
            out.begin(type, 0);
            out.u32(0);  // sizes of their own
            out.u32(static_cast<uint32_t>(listed));
            if (lead) {
                out.u32(tables->sizes.front());
            }
            for (int64_t s = from; s < to; ++s) {
                out.u32(tables->sizes[s]);
            }
            out.end();
        } else if (type == box("stsc")) {
            out.begin(type, 0);
            std::vector<ChunkRun> runs;
            for (size_t k = 0; k < chunks->size(); ++k) {
                const Chunk& chunk = (*chunks)[k];
                if (runs.empty() || runs.back().perChunk != chunk.samples ||
                    runs.back().description != chunk.description) {
                    runs.push_back(
                        {static_cast<uint32_t>(k + 1), chunk.samples, chunk.description});
                }
            }
            out.u32(static_cast<uint32_t>(runs.size()));
            for (const ChunkRun& run : runs) {
                out.u32(run.firstChunk);
                out.u32(run.perChunk);
                out.u32(run.description);
            }
            out.end();
        } else if (type == box("stco") || type == box("co64")) {
            const bool wide = std::any_of(chunks->begin(), chunks->end(), [](const Chunk& chunk) {
                return chunk.offset > std::numeric_limits<uint32_t>::max();
            });
            out.begin(wide ? box("co64") : box("stco"), 0);
            out.u32(static_cast<uint32_t>(chunks->size()));
            for (const Chunk& chunk : *chunks) {
                wide ? out.u64(chunk.offset) : out.u32(static_cast<uint32_t>(chunk.offset));
            }
            out.end();
        } else if (type == box("sdtp")) {
            out.begin(type, tables->dependenciesHead);
            const std::vector<uint8_t>& flags = *tables->dependencies;
            if (lead) {
                out.bytes(flags.data(), 1);
            }
            out.bytes(flags.data() + from, static_cast<size_t>(to - from));
            out.end();
        }
    }
    std::vector<uint8_t>& content = out.result();
    const int64_t room = table->contentSize() - static_cast<int64_t>(content.size());
    if (room < 0 || (room > 0 && room < 8)) {
        return std::nullopt;
    }
    if (room > 0) {
        Writer padding;
        padding.u32(static_cast<uint32_t>(room));
        padding.u32(box("free"));
        // What the free box covers of the original is left as it is.
        content.insert(content.end(), padding.result().begin(), padding.result().end());
    }
    SampleTableCut cut;
    cut.m_position = table->contentStart();
    cut.m_content = std::move(content);
    cut.m_view.firstPosition = lead ? static_cast<int64_t>((*chunks)[1].offset) : -1;
    cut.m_view.cutsEnd = to < count;
    cut.m_listed = listed;
    cut.m_total = count;
    return cut;
}

void SampleTableCut::apply(int64_t position, uint8_t* data, int64_t length) const
{
    const int64_t first = std::max(position, m_position);
    const int64_t end =
        std::min(position + length, m_position + static_cast<int64_t>(m_content.size()));
    if (first < end) {
        std::memcpy(data + (first - position), m_content.data() + (first - m_position),
                    static_cast<size_t>(end - first));
    }
}

}  // namespace lumenta
