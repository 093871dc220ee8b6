/*
 * Reads coded images out of HEIF/AVIF files and writes new files that arrange them as a grid
 * image. Everything is ISO base media boxes, a 32-bit big-endian size and a four-letter type,
 * which the helpers build and find. heifTileOf takes one configuration and the whole mdat.
 * heifTilesOf follows ipco, ipma and iloc to pair each coded item with its bytes. heifGrid builds
 * ftyp, meta and mdat, laying meta out twice because the item locations hold absolute file offsets
 * that depend on meta's own size.
 */
#include "HeifGrid.h"

#include <QHash>

namespace testsupport {

namespace {

// Big-endian; bits above the low 16 are dropped.
QByteArray u16(quint32 value)
{
    QByteArray bytes;
    bytes.append(char((value >> 8) & 0xff)).append(char(value & 0xff));
    return bytes;
}

QByteArray u32(quint32 value)
{
    return u16(value >> 16) + u16(value & 0xffff);
}

QByteArray box(const char* type, const QByteArray& payload)
{
    // The size counts the 8 header bytes: a 4-byte payload gives size 12.
    return u32(quint32(8 + payload.size())) + QByteArray(type, 4) + payload;
}

QByteArray fullBox(const char* type, quint8 version, quint32 flags, const QByteArray& payload)
{
    // A full box's extra 4 bytes: the version in the top byte, 24-bit flags below.
    return box(type, u32((quint32(version) << 24) | flags) + payload);
}

// The box of `type` among the boxes in `data`: its whole bytes with
// `whole`, else its payload; empty when there is none.
QByteArray childBox(const QByteArray& data, const char* type, bool whole = false)
{
    // Only siblings are scanned, with no descent into children. A size below 8 (which includes the
    // 0 and 1 forms) or a size reaching past the data ends the search with nothing.
    qsizetype at = 0;
    while (at + 8 <= data.size()) {
        const quint32 size = (quint32(quint8(data[at])) << 24) |
                             (quint32(quint8(data[at + 1])) << 16) |
                             (quint32(quint8(data[at + 2])) << 8) | quint32(quint8(data[at + 3]));
        if (size < 8 || at + size > data.size()) {
            return {};
        }
        if (data.mid(at + 4, 4) == type) {
            return whole ? data.mid(at, size) : data.mid(at + 8, size - 8);
        }
        at += size;
    }
    return {};
}

// A property association of ipma (16-bit indexes): essential or not.
QByteArray association(int property, bool essential)
{
    // The top bit marks an essential property and the index takes the low 15 bits. This is the
    // 16-bit form that heifGrid selects with ipma flags 1.
    return u16(quint32(property) | (essential ? 0x8000u : 0u));
}

// The byte at `at`, 0 past the end.
quint8 byteAt(const QByteArray& data, qsizetype at)
{
    // Reads are bounds-checked, so a truncated box yields zeros instead of reading outside.
    return at >= 0 && at < data.size() ? quint8(data[at]) : 0;
}

quint32 readU16(const QByteArray& data, qsizetype at)
{
    return (quint32(byteAt(data, at)) << 8) | quint32(byteAt(data, at + 1));
}

quint32 readU32(const QByteArray& data, qsizetype at)
{
    return (readU16(data, at) << 16) | readU16(data, at + 2);
}

}  // namespace

HeifTile heifTileOf(const QByteArray& heif)
{
    // Takes the first hvcC, else av1C, kept as whole boxes so they can be copied straight into
    // ipco, and the whole mdat payload as the tile data.
    const QByteArray meta = childBox(heif, "meta").mid(4);  // after its version and flags
    const QByteArray properties = childBox(childBox(meta, "iprp"), "ipco");
    const QByteArray hevc = childBox(properties, "hvcC", true);
    if (!hevc.isEmpty()) {
        return {hevc, childBox(heif, "mdat"), "hvc1"};
    }
    return {childBox(properties, "av1C", true), childBox(heif, "mdat"), "av01"};
}

QList<HeifTile> heifTilesOf(const QByteArray& heif)
{
    const QByteArray meta = childBox(heif, "meta").mid(4);  // after its version and flags
    const QByteArray iprp = childBox(meta, "iprp");
    // The properties in order (their index in ipma is one more).
    QList<QByteArray> properties;
    const QByteArray ipco = childBox(iprp, "ipco");
    for (qsizetype at = 0; at + 8 <= ipco.size();) {
        const quint32 size = readU32(ipco, at);
        if (size < 8 || at + size > ipco.size()) {
            break;
        }
        properties << ipco.mid(at, size);
        at += size;
    }
    // Each item's configuration, through its associations.
    QHash<quint32, QByteArray> configurations;
    const QByteArray ipma = childBox(iprp, "ipma");
    // An ipma version other than 0 means 32-bit item IDs. Flags bit 1 means 16-bit entries with
    // 15-bit indexes; otherwise 8-bit entries with 7-bit indexes.
    const bool wideIds = ipma.size() > 0 && ipma[0] != 0;
    const bool wideIndexes = ipma.size() > 3 && (ipma[3] & 1);
    // Entries start after the version/flags word and the 32-bit entry count.
    qsizetype at = 8;
    for (quint32 entry = 0, count = ipma.size() >= 8 ? readU32(ipma, 4) : 0;
         entry < count && at < ipma.size(); ++entry) {
        const quint32 item = wideIds ? readU32(ipma, at) : readU16(ipma, at);
        at += wideIds ? 4 : 2;
        const int associations = quint8(ipma[at++]);
        for (int k = 0; k < associations; ++k) {
            const quint32 index =
                (wideIndexes ? readU16(ipma, at) & 0x7fff : quint8(ipma[at]) & 0x7f);
            at += wideIndexes ? 2 : 1;
            // Index 0 means no property; value(-1) gives an empty array, so such associations are
            // skipped.
            const QByteArray property = properties.value(qsizetype(index) - 1);
            if (property.mid(4, 4) == "hvcC" || property.mid(4, 4) == "av1C") {
                configurations[item] = property;
            }
        }
    }
    // Each item's bytes, in the order the item locations list them (version
    // 0 or 1, one extent each, from the file's start).
    QList<HeifTile> tiles;
    const QByteArray iloc = childBox(meta, "iloc");
    // Byte 4 holds the offset and length sizes as nibbles, the top of byte 5 the base offset size,
    // and bytes 6 and 7 the item count.
    const int version = iloc.isEmpty() ? 0 : quint8(iloc[0]);
    const int offsetSize = byteAt(iloc, 4) >> 4;
    const int lengthSize = byteAt(iloc, 4) & 0xf;
    const int baseSize = byteAt(iloc, 5) >> 4;
    at = 8;
    // Reads a big-endian field of `size` bytes at the shared `at` and moves past it; size 0 gives
    // 0 and reads nothing.
    const auto field = [&](int size) {
        quint64 value = 0;
        for (int k = 0; k < size; ++k) {
            value = (value << 8) | byteAt(iloc, at++);
        }
        return value;
    };
    for (quint32 item = 0, count = iloc.size() >= 8 ? readU16(iloc, 6) : 0; item < count; ++item) {
        const quint32 id = quint32(field(2));
        if (version == 1) {
            field(2);  // construction method
        }
        field(2);  // data reference index
        const quint64 base = field(baseSize);
        const quint64 extents = field(2);
        quint64 offset = 0;
        quint64 length = 0;
        // Every extent is read so that `at` reaches the next item; with one extent per item these
        // are that item's bytes.
        for (quint64 e = 0; e < extents; ++e) {
            offset = base + field(offsetSize);
            length = field(lengthSize);
        }
        // Items with no hvcC or av1C association, such as a grid, are left out.
        if (configurations.contains(id)) {
            const QByteArray type = configurations[id].mid(4, 4) == "hvcC" ? "hvc1" : "av01";
            tiles << HeifTile{configurations[id], heif.mid(qsizetype(offset), qsizetype(length)),
                              type};
        }
    }
    return tiles;
}

QByteArray heifGrid(const QList<HeifTile>& tiles, const HeifGridShape& shape,
                    const std::function<int(int column, int row)>& tileAt)
{
    // Cells become items 1 to cells, and the grid item comes one after: a 2 × 2 grid has tiles 1
    // to 4 and grid 5.
    const QByteArray itemType = tiles.value(0).itemType;
    const int cells = shape.columns * shape.rows;
    const quint32 grid = quint32(cells + 1);
    // Defaults to the tile size times the grid: 256 × 256 tiles in 3 columns and 2 rows give 768 ×
    // 512.
    const QSize output = shape.output.isValid() ? shape.output
                                                : QSize(shape.tileSize.width() * shape.columns,
                                                        shape.tileSize.height() * shape.rows);
    const QSize claimed = shape.claimed.isValid() ? shape.claimed : output;
    // ImageGrid payload: version 0, flags 0 (16-bit sizes), rows - 1, columns - 1, then output
    // width and height.
    const QByteArray gridData = QByteArray(2, '\0') + char(shape.rows - 1) +
                                char(shape.columns - 1) + u16(quint32(output.width())) +
                                u16(quint32(output.height()));

    // Properties: each tile's configuration (1 to n), the tiles' size, the
    // grid's claimed size, then its clean aperture and rotation when it has them.
    QByteArray properties;
    for (const HeifTile& tile : tiles) {
        properties += tile.configuration;
    }
    const int n = int(tiles.size());
    properties += fullBox(
        "ispe", 0, 0, u32(quint32(shape.tileSize.width())) + u32(quint32(shape.tileSize.height())));
    properties +=
        fullBox("ispe", 0, 0, u32(quint32(claimed.width())) + u32(quint32(claimed.height())));
    // Property n + 2 is the grid's ispe and is not essential; clap and irot are marked essential
    // because a reader must apply them.
    QByteArray gridProperties = association(n + 2, false);
    int count = n + 2;
    if (shape.crop.isValid()) {
        // A clean aperture of width/1 by height/1 with offsets 0/1, that is, centred.
        properties += box("clap", u32(quint32(shape.crop.width())) + u32(1) +
                                      u32(quint32(shape.crop.height())) + u32(1) + u32(0) + u32(1) +
                                      u32(0) + u32(1));
        gridProperties += association(++count, true);
    }
    if (shape.quarterTurn) {
        // irot angle 1 turns by 90 degrees anticlockwise.
        properties += box("irot", QByteArray(1, char(1)));
        gridProperties += association(++count, true);
    }

    QByteArray infos = u16(grid);
    QByteArray references = u16(grid) + u16(quint32(cells));
    QByteArray associations = u32(grid);
    QList<int> tileOfCell;
    for (int cell = 0; cell < cells; ++cell) {
        const quint32 item = quint32(cell + 1);
        // Cells go row by row: cell 5 of 3 columns is column 2, row 1. tileAt gives an index into
        // `tiles`, whose configuration is property tile + 1.
        const int tile = tileAt(cell % shape.columns, cell / shape.columns);
        tileOfCell << tile;
        // infe version 2 with flags 1 marks each cell hidden, so that only the grid is shown; then
        // protection index 0, the type and an empty name.
        infos += fullBox("infe", 2, 1, u16(item) + u16(0) + itemType + QByteArray(1, '\0'));
        // With referencesItself, the first cell's dimg reference names the grid itself.
        references += u16(cell == 0 && shape.referencesItself ? grid : item);
        associations +=
            u16(item) + char(2) + association(tile + 1, true) + association(n + 1, false);
    }
    infos += fullBox("infe", 2, 0, u16(grid) + u16(0) + "grid" + QByteArray(1, '\0'));
    // The association count is the number of 16-bit entries in gridProperties.
    associations += u16(grid) + char(gridProperties.size() / 2) + gridProperties;

    const QByteArray brand = itemType == "av01" ? "avif" : "heic";
    const QByteArray ftyp = box("ftyp", brand + u32(0) + "mif1" + brand);
    // The item locations, once where the media data begins is known: each
    // tile's bytes once, then the grid's.
    const auto meta = [&](quint32 dataStart) {
        QList<quint32> tileOffsets;
        quint32 offset = dataStart;
        for (const HeifTile& tile : tiles) {
            tileOffsets << offset;
            offset += quint32(tile.data.size());
        }
        // iloc version 0: 0x44 means 4-byte offsets and lengths, 0x00 no base offset. Each entry
        // holds an id, data reference 0, one extent, its offset and its length.
        QByteArray locations = QByteArray("\x44\x00", 2) + u16(grid);
        for (int cell = 0; cell < cells; ++cell) {
            const int tile = tileOfCell[cell];
            locations += u16(quint32(cell + 1)) + u16(0) + u16(1) + u32(tileOffsets[tile]) +
                         u32(quint32(tiles[tile].data.size()));
        }
        locations += u16(grid) + u16(0) + u16(1) + u32(offset) + u32(quint32(gridData.size()));
        return fullBox(
            "meta", 0, 0,
            fullBox("hdlr", 0, 0, u32(0) + "pict" + QByteArray(13, '\0')) +
                fullBox("pitm", 0, 0, u16(grid)) + fullBox("iloc", 0, 0, locations) +
                fullBox("iinf", 0, 0, infos) + fullBox("iref", 0, 0, box("dimg", references)) +
                box("iprp", box("ipco", properties) + fullBox("ipma", 0, 1, associations)));
    };
    // meta(0) has the same size as the final meta because every offset is a fixed 4-byte field;
    // the 8 is mdat's header, so dataStart is the file offset of the first tile byte.
    const quint32 dataStart = quint32(ftyp.size() + meta(0).size() + 8);
    QByteArray media;
    for (const HeifTile& tile : tiles) {
        media += tile.data;
    }
    media += gridData;
    return ftyp + meta(dataStart) + box("mdat", media);
}

}  // namespace testsupport
