#include "JpegXlHeader.h"

#include <array>
#include <climits>
#include <optional>

namespace {

const QByteArray codestreamSignature("\xff\x0a", 2);
const QByteArray containerSignature("\x00\x00\x00\x0cJXL \x0d\x0a\x87\x0a", 12);

// Bits read least significant first, as the codestream stores them; nullopt
// once the bytes end.
class BitReader {
public:
    explicit BitReader(const QByteArray& bytes) : m_bytes(bytes) {}

    std::optional<quint32> bits(int count)
    {
        quint32 value = 0;
        for (int i = 0; i < count; ++i, ++m_position) {
            const qsizetype byte = m_position / 8;
            if (byte >= m_bytes.size()) {
                return std::nullopt;
            }
            value |= quint32((quint8(m_bytes[byte]) >> (m_position % 8)) & 1) << i;
        }
        return value;
    }

private:
    const QByteArray& m_bytes;
    qint64 m_position = 0;
};

quint32 bigEndian32(const QByteArray& bytes, qsizetype at)
{
    return (quint32(quint8(bytes[at])) << 24) | (quint32(quint8(bytes[at + 1])) << 16) |
           (quint32(quint8(bytes[at + 2])) << 8) | quint32(quint8(bytes[at + 3]));
}

// The start of the codestream in a container: its "jxlc" box, or its first
// "jxlp" box after that box's index. Empty when there is none.
QByteArray containedCodestream(const QByteArray& bytes)
{
    qsizetype at = containerSignature.size();
    while (at + 8 <= bytes.size()) {
        const quint64 size = bigEndian32(bytes, at);
        const QByteArray type = bytes.mid(at + 4, 4);
        qsizetype header = 8;
        if (size == 1 && at + 16 <= bytes.size()) {
            header = 16;  // a 64-bit size follows; only the box's start is read
        }
        const qsizetype payload = at + header;
        if (type == "jxlc") {
            return bytes.mid(payload);
        }
        if (type == "jxlp") {
            return bytes.mid(payload + 4);
        }
        if (size < quint64(header) || size == 1) {
            return {};  // a box to the end of the file, or one too large to skip
        }
        at += qsizetype(size);
    }
    return {};
}

// A side of the size header: a 2-bit choice of 9, 13, 18 or 30 bits.
std::optional<quint32> side(BitReader& reader)
{
    static constexpr std::array<int, 4> widths{9, 13, 18, 30};
    const auto choice = reader.bits(2);
    if (!choice) {
        return std::nullopt;
    }
    const auto value = reader.bits(widths[*choice]);
    return value ? std::optional<quint32>(*value + 1) : std::nullopt;
}

}  // namespace

bool JpegXlHeader::isJpegXl(const QByteArray& bytes)
{
    return bytes.startsWith(codestreamSignature) || bytes.startsWith(containerSignature);
}

QSize JpegXlHeader::size(const QByteArray& bytes)
{
    const QByteArray codestream =
        bytes.startsWith(containerSignature) ? containedCodestream(bytes) : bytes;
    if (!codestream.startsWith(codestreamSignature)) {
        return {};
    }
    BitReader reader(codestream);
    reader.bits(16);
    const auto small = reader.bits(1);
    if (!small) {
        return {};
    }
    const auto readSide = [&]() -> std::optional<quint32> {
        if (*small) {
            const auto eighths = reader.bits(5);
            return eighths ? std::optional<quint32>((*eighths + 1) * 8) : std::nullopt;
        }
        return side(reader);
    };
    const auto height = readSide();
    const auto ratio = reader.bits(3);
    if (!height || !ratio) {
        return {};
    }
    // The width as a ratio of the height, or stated when the ratio is 0.
    static constexpr std::array<std::array<quint64, 2>, 8> ratios{
        {{0, 1}, {1, 1}, {12, 10}, {4, 3}, {3, 2}, {16, 9}, {5, 4}, {2, 1}}};
    std::optional<quint64> width;
    if (*ratio == 0) {
        width = readSide();
    } else {
        width = quint64(*height) * ratios[*ratio][0] / ratios[*ratio][1];
    }
    if (!width || *width > quint64(INT_MAX) || *height > quint32(INT_MAX)) {
        return {};
    }
    return QSize(int(*width), int(*height));
}
