/*
 * Walks HEIF boxes straight from the file's bytes: the top-level meta box, then its pitm, iinf,
 * iloc, idat and iref children. primaryGridSize checks that the primary item is a grid, follows
 * its first extent to the grid description and reads the output width and height there.
 * primaryDerivesFromItself builds the dimg reference graph and searches it from the primary item
 * for a cycle. Every reader stops at the end of its slice, so truncated fields give nullopt, an
 * empty view or a shorter list.
 */
#include "HeifGridHeader.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <climits>

namespace {

// Big-endian fields read in turn from a box's payload; once past its end
// every read gives 0 and `ok` turns false.
class FieldReader {
public:
    explicit FieldReader(QByteArrayView bytes) : m_bytes(bytes) {}

    // Reads size bytes as one big-endian number; size 0 gives 0 without moving, which is how
    // absent iloc fields are skipped.
    quint64 read(int size)
    {
        // After a failure the position jumps to the end, so loops testing atEnd stop as well.
        if (size < 0 || m_at + size > m_bytes.size()) {
            m_ok = false;
            m_at = m_bytes.size();
            return 0;
        }
        quint64 value = 0;
        for (int i = 0; i < size; ++i) {
            value = (value << 8) | quint8(m_bytes[m_at++]);
        }
        return value;
    }
    QByteArrayView take(qsizetype size)
    {
        if (size < 0 || m_at + size > m_bytes.size()) {
            m_ok = false;
            m_at = m_bytes.size();
            return {};
        }
        m_at += size;
        return m_bytes.sliced(m_at - size, size);
    }
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at >= m_bytes.size(); }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    bool m_ok = true;
};

// The payload of the first box of `type` among the boxes in `bytes`.
std::optional<QByteArrayView> childBox(QByteArrayView bytes, const char* type)
{
    FieldReader reader(bytes);
    while (!reader.atEnd()) {
        // A box starts with a 32-bit size that counts its header, then a four-character type; size
        // 1 means a 64-bit size follows, and size 0 fails the check below, ending the search.
        quint64 size = reader.read(4);
        const QByteArrayView kind = reader.take(4);
        qint64 header = 8;
        if (size == 1) {
            size = reader.read(8);
            header = 16;
        }
        // A size of 20 with an 8-byte header gives a 12-byte payload; a size claiming more than
        // the whole input is refused before take.
        if (!reader.ok() || size < quint64(header) ||
            size - quint64(header) > quint64(bytes.size())) {
            return std::nullopt;
        }
        const QByteArrayView payload = reader.take(qsizetype(size - quint64(header)));
        if (!reader.ok()) {
            return std::nullopt;
        }
        if (kind == QByteArrayView(type, 4)) {
            return payload;
        }
    }
    return std::nullopt;
}

// The item type of `item` in the item information box.
QByteArrayView itemType(QByteArrayView iinf, quint32 item)
{
    FieldReader reader(iinf);
    const int version = int(reader.read(1));
    reader.read(3);
    // A full box: one version byte and three flag bytes, then an entry count of 16 bits in version
    // 0 and 32 bits otherwise.
    const quint64 count = reader.read(version == 0 ? 2 : 4);
    if (!reader.ok()) {
        return {};
    }
    QByteArrayView rest = iinf.sliced(version == 0 ? 6 : 8);
    for (quint64 i = 0; i < count; ++i) {
        FieldReader boxes(rest);
        const quint64 size = boxes.read(4);
        // Each entry's box header is read for its size only; its type is not checked.
        if (!boxes.ok() || size < 8 || size > quint64(rest.size())) {
            return {};
        }
        FieldReader infe(rest.sliced(8, qsizetype(size) - 8));
        rest = rest.sliced(qsizetype(size));
        const int infeVersion = int(infe.read(1));
        infe.read(3);
        // infe versions 0 and 1 carry no item type and are skipped.
        if (infeVersion < 2) {
            continue;
        }
        // Version 2 ids are 16 bits and version 3 ids 32 bits; the type follows the protection
        // index.
        const quint64 id = infe.read(infeVersion == 2 ? 2 : 4);
        infe.read(2);  // protection index
        const QByteArrayView type = infe.take(4);
        if (infe.ok() && id == item) {
            return type;
        }
    }
    return {};
}

// The first extent of `item` in the item location box: from the file's
// start (construction method 0) or from the item data box's (1).
struct Extent {
    int method = 0;
    quint64 offset = 0;
    quint64 length = 0;
};

std::optional<Extent> itemExtent(QByteArrayView iloc, quint32 item)
{
    FieldReader reader(iloc);
    const int version = int(reader.read(1));
    reader.read(3);
    const int sizes = int(reader.read(2));
    // Four nibbles give field sizes in bytes. With 0x4400, offsets and lengths are 4 bytes each
    // and base offsets are absent; the index size counts only from version 1.
    const int offsetSize = sizes >> 12;
    const int lengthSize = (sizes >> 8) & 0xf;
    const int baseSize = (sizes >> 4) & 0xf;
    const int indexSize = version >= 1 ? sizes & 0xf : 0;
    const quint64 count = reader.read(version < 2 ? 2 : 4);
    for (quint64 i = 0; i < count && reader.ok(); ++i) {
        const quint64 id = reader.read(version < 2 ? 2 : 4);
        // The construction method is the low nibble of a 16-bit field, present from version 1.
        const int method = version >= 1 ? int(reader.read(2) & 0xf) : 0;
        reader.read(2);  // data reference index
        const quint64 base = reader.read(baseSize);
        const quint64 extents = reader.read(2);
        Extent first{method, 0, 0};
        // Every extent must be read to reach the next item, but only the first is kept, with the
        // base offset added.
        for (quint64 e = 0; e < extents && reader.ok(); ++e) {
            reader.read(indexSize);
            const quint64 offset = reader.read(offsetSize);
            const quint64 length = reader.read(lengthSize);
            if (e == 0) {
                first.offset = base + offset;
                first.length = length;
            }
        }
        // An item with no extents is passed over, even when it is the one sought.
        if (reader.ok() && id == item && extents > 0) {
            return first;
        }
    }
    return std::nullopt;
}

// The boxes inside the meta box, after its version and flags; empty when
// there is none.
QByteArrayView metaBoxes(const QByteArray& bytes)
{
    const auto meta = childBox(bytes, "meta");
    // meta is a full box, so its children start after 4 bytes of version and flags.
    return meta && meta->size() >= 4 ? meta->sliced(4) : QByteArrayView();
}

// The primary item's id, from the primary item box; nullopt without one.
std::optional<quint32> primaryItem(QByteArrayView boxes)
{
    const auto pitm = childBox(boxes, "pitm");
    if (!pitm) {
        return std::nullopt;
    }
    FieldReader reader(*pitm);
    const int version = int(reader.read(1));
    reader.read(3);
    const auto primary = quint32(reader.read(version == 0 ? 2 : 4));
    return reader.ok() ? std::optional<quint32>(primary) : std::nullopt;
}

// The items each item is derived from ("dimg" references: a grid's tiles),
// from the item reference box; what cannot be read is left out.
QHash<quint32, QList<quint32>> derivations(QByteArrayView iref)
{
    QHash<quint32, QList<quint32>> from;
    FieldReader header(iref);
    const int idSize = header.read(1) == 0 ? 2 : 4;
    header.read(3);
    if (!header.ok()) {
        return from;
    }
    QByteArrayView rest = iref.sliced(4);
    // Stops at a malformed reference box and keeps the references read before it.
    while (rest.size() >= 8) {
        FieldReader box(rest);
        const quint64 size = box.read(4);
        const QByteArrayView type = box.take(4);
        if (!box.ok() || size < 8 || size > quint64(rest.size())) {
            break;
        }
        FieldReader entry(rest.sliced(8, qsizetype(size) - 8));
        rest = rest.sliced(qsizetype(size));
        if (type != QByteArrayView("dimg", 4)) {
            continue;
        }
        const auto item = quint32(entry.read(idSize));
        const quint64 count = entry.read(2);
        for (quint64 i = 0; i < count && entry.ok(); ++i) {
            const auto to = quint32(entry.read(idSize));
            if (entry.ok()) {
                from[item].append(to);
            }
        }
    }
    return from;
}

}  // namespace

std::optional<QSize> HeifGridHeader::primaryGridSize(const QByteArray& bytes)
{
    const QByteArrayView boxes = metaBoxes(bytes);
    const auto primary = primaryItem(boxes);
    const auto iinf = childBox(boxes, "iinf");
    const auto iloc = childBox(boxes, "iloc");
    // An item that is not found has an empty type, which never equals grid.
    if (!primary || !iinf || !iloc || itemType(*iinf, *primary) != QByteArrayView("grid", 4)) {
        return std::nullopt;
    }
    const auto extent = itemExtent(*iloc, *primary);
    if (!extent || extent->method > 1) {
        return std::nullopt;
    }
    // Method 0 offsets count from the file's start and method 1 offsets from the idat payload;
    // with no idat the source is empty, and the check below refuses it.
    const QByteArrayView source = extent->method == 0
                                      ? QByteArrayView(bytes)
                                      : childBox(boxes, "idat").value_or(QByteArrayView());
    // The shortest description is 8 bytes: version, flags, rows, columns and two 16-bit sizes.
    // Subtracting keeps offset plus 8 from overflowing.
    if (extent->offset > quint64(source.size()) || quint64(source.size()) - extent->offset < 8) {
        return std::nullopt;
    }
    FieldReader grid(source.sliced(qsizetype(extent->offset)));
    grid.read(1);  // version
    // With flag bit 0 set, width and height are 32 bits each and need 12 bytes; too few turn ok
    // false.
    const int fieldSize = (grid.read(1) & 1) ? 4 : 2;
    grid.read(2);  // rows and columns, less one each
    const quint64 width = grid.read(fieldSize);
    const quint64 height = grid.read(fieldSize);
    if (!grid.ok() || width > quint64(INT_MAX) || height > quint64(INT_MAX)) {
        return std::nullopt;
    }
    return QSize(int(width), int(height));
}

bool HeifGridHeader::primaryDerivesFromItself(const QByteArray& bytes)
{
    const QByteArrayView boxes = metaBoxes(bytes);
    const auto primary = primaryItem(boxes);
    const auto iref = childBox(boxes, "iref");
    if (!primary || !iref) {
        return false;
    }
    const QHash<quint32, QList<quint32>> from = derivations(*iref);
    // Depth first along the references, each item on the path once: an item
    // met again on its own path is a loop.
    QSet<quint32> onPath;
    QSet<quint32> done;
    // Each entry pairs an item with the index of its next source to visit; done keeps a tile
    // shared by several grids from being walked twice.
    QList<std::pair<quint32, qsizetype>> path{{*primary, 0}};
    onPath.insert(*primary);
    while (!path.isEmpty()) {
        auto& [item, next] = path.last();
        const QList<quint32> sources = from.value(item);
        if (next >= sources.size()) {
            onPath.remove(item);
            done.insert(item);
            path.removeLast();
            continue;
        }
        const quint32 source = sources[next++];
        // If primary 1 derives from 2 and 2 from 1, the path is 1 then 2, and 2's source 1 is
        // still on the path.
        if (onPath.contains(source)) {
            return true;
        }
        if (!done.contains(source)) {
            onPath.insert(source);
            path.append({source, 0});
        }
    }
    return false;
}
