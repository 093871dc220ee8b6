/*
 * Makes test pictures in the formats phones write and checks decoded ones. cornerMarkedPicture
 * paints four coloured squares on grey, writePhonePhoto encodes a picture as HEIC or AVIF with
 * heif-enc or as JPEG XL with ffmpeg, and cornerFaults tests the four corners by their mean
 * colours. jpegXlClaiming codes a tiny JPEG XL and rewrites its headers bit by bit with
 * JpegXlBits, so that it claims a larger size that its upsampling fills. codedTile takes the one
 * tile heif-enc wrote for a picture.
 */
#include "PhonePictures.h"

#include "HeifGrid.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRectF>
#include <QStandardPaths>

#include "TestSupport.h"

namespace testsupport {

namespace {

bool hasTool(const QString& tool)
{
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
        ADD_FAILURE() << qPrintable(tool) << " is not installed (scripts/install-deps provides it)";
        return false;
    }
    return true;
}

// Bits in the order a JPEG XL codestream stores them, least significant first.
class JpegXlBits {
public:
    explicit JpegXlBits(QByteArray bytes = {}) : m_bytes(std::move(bytes)) {}

    // Bits past the end read as zero, so a short or empty file parses to values that the later
    // checks reject.
    quint32 read(int count)
    {
        quint32 value = 0;
        for (int i = 0; i < count; ++i, ++m_position) {
            const qsizetype byte = m_position / 8;
            const int bit =
                byte < m_bytes.size() ? (quint8(m_bytes[byte]) >> (m_position % 8)) & 1 : 0;
            value |= quint32(bit) << i;
        }
        return value;
    }
    // A zero byte is appended whenever the position reaches a byte boundary, so the unused high
    // bits of the last byte stay zero.
    void write(quint32 value, int count)
    {
        for (int i = 0; i < count; ++i, ++m_position) {
            if (m_position % 8 == 0) {
                m_bytes.append('\0');
            }
            m_bytes[m_position / 8] =
                char(quint8(m_bytes[m_position / 8]) | (((value >> i) & 1) << (m_position % 8)));
        }
    }
    // A side of the size header (not the small form): the fewest bits of 9,
    // 13, 18 or 30 that hold it.
    void writeSide(int side)
    {
        const quint32 value = quint32(side - 1);
        const int widths[] = {9, 13, 18, 30};
        int choice = 0;
        // Side 4000 gives value 3999, which is beyond 9 bits (511) but within 13 (8191), so choice
        // 1 and 13 bits.
        while (choice < 3 && value >= (quint32(1) << widths[choice])) {
            ++choice;
        }
        write(quint32(choice), 2);
        write(value, widths[choice]);
    }
    void skipSide(bool small)
    {
        if (small) {
            read(5);
        } else {
            const int widths[] = {9, 13, 18, 30};
            read(widths[read(2)]);
        }
    }
    qint64 position() const { return m_position; }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    qint64 m_position = 0;
};

}  // namespace

// The mean colour of the 7 × 7 pixels around `at`.
QColor meanAround(const QImage& picture, const QPoint& at)
{
    int r = 0, g = 0, b = 0, n = 0;
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (picture.rect().contains(p)) {
                const QColor c = picture.pixelColor(p);
                r += c.red();
                g += c.green();
                b += c.blue();
                ++n;
            }
        }
    }
    // Near an edge only the pixels inside the picture are averaged; with none inside, the colour
    // is invalid.
    return n == 0 ? QColor() : QColor(r / n, g / n, b / n);
}

// Whether `seen` is plainly `expected`, one of the marker colours.
bool looksLike(const QColor& seen, const QColor& expected)
{
    // Each channel must be above 150 where the marker has it and below 90 where it has none:
    // yellow needs red and green above 150 and blue below 90. The grey 140 background matches no
    // marker.
    const auto near = [](int value, int target) { return target > 0 ? value > 150 : value < 90; };
    return seen.isValid() && near(seen.red(), expected.red()) &&
           near(seen.green(), expected.green()) && near(seen.blue(), expected.blue());
}

QString extensionOf(PhoneFormat format)
{
    switch (format) {
        case PhoneFormat::Heic:
            return QStringLiteral("heic");
        case PhoneFormat::Avif:
            return QStringLiteral("avif");
        case PhoneFormat::JpegXl:
            return QStringLiteral("jxl");
    }
    return {};
}

const QList<QColor>& cornerMarkerColours()
{
    static const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::yellow};
    return colours;
}

QImage cornerMarkedPicture(const QSize& size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(140, 140, 140));
    // Each square is a quarter of the shorter side: 400×300 gives 75-pixel squares.
    const int m = std::min(size.width(), size.height()) / 4;
    const auto& colours = cornerMarkerColours();
    QPainter painter(&picture);
    painter.fillRect(0, 0, m, m, colours[0]);
    painter.fillRect(size.width() - m, 0, m, m, colours[1]);
    painter.fillRect(0, size.height() - m, m, m, colours[2]);
    painter.fillRect(size.width() - m, size.height() - m, m, m, colours[3]);
    return picture;
}

QString cornerFaults(const QImage& picture, const QRectF& area)
{
    if (picture.isNull()) {
        return QStringLiteral("no picture");
    }
    const QRectF photo = area.isValid() ? area : QRectF(picture.rect());
    // A marker's middle: an eighth of the shorter side in from each edge.
    const double in = std::min(photo.width(), photo.height()) / 8;
    // For a 400×300 photo `in` is 37.5, the middle of a 75-pixel square, and the top left point
    // rounds to (38, 38).
    const QList<QPointF> middles{{photo.left() + in, photo.top() + in},
                                 {photo.right() - in, photo.top() + in},
                                 {photo.left() + in, photo.bottom() - in},
                                 {photo.right() - in, photo.bottom() - in}};
    static const QStringList names{"top left", "top right", "bottom left", "bottom right"};
    QStringList faults;
    for (int c = 0; c < 4; ++c) {
        const QColor seen = meanAround(picture, middles[c].toPoint());
        if (!looksLike(seen, cornerMarkerColours()[c])) {
            faults << QStringLiteral("%1 is %2, not %3")
                          .arg(names[c], seen.name(), cornerMarkerColours()[c].name());
        }
    }
    return faults.join(QStringLiteral("; "));
}

bool writePhonePhoto(const QImage& picture, PhoneFormat format, const QString& path)
{
    const QString png = path + QStringLiteral(".source.png");
    if (!picture.save(png, "PNG")) {
        ADD_FAILURE() << "cannot write " << qPrintable(png);
        return false;
    }
    if (format == PhoneFormat::JpegXl) {
        return generateMedia(path, {"-i", png, "-frames:v", "1", "-c:v", "libjxl"});
    }
    if (!hasTool(QStringLiteral("heif-enc"))) {
        return false;
    }
    QStringList arguments{"-q", "90"};
    if (format == PhoneFormat::Avif) {
        arguments << "-A";
    }
    arguments << "-o" << path << png;
    QString output;
    // Both the exit status and the file are checked, so a run that reports success without writing
    // a file still fails.
    if (runProgram(QStringLiteral("heif-enc"), arguments, &output) != 0 ||
        !QFileInfo(path).isFile()) {
        ADD_FAILURE() << "heif-enc failed: " << qPrintable(output);
        return false;
    }
    return true;
}

QByteArray jpegXlClaiming(const QSize& size, const QString& scratch)
{
    // Coded at an eighth of the size claimed, which its frame header then
    // asks to be upsampled eight times: libjxl decodes it to the whole size.
    const QString small = scratch + QStringLiteral("/claimed-size-source.jxl");
    // Rounded up to whole eighths: 1000×750 becomes 125×94, which upsampled eight times covers the
    // claimed size.
    const QString source = QStringLiteral("color=c=gray:s=%1x%2")
                               .arg((size.width() + 7) / 8)
                               .arg((size.height() + 7) / 8);
    if (!generateMedia(small, {"-f", "lavfi", "-i", source, "-frames:v", "1", "-c:v", "libjxl"})) {
        return {};
    }
    QFile file(small);
    const QByteArray coded = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // Its headers: the signature, the size header, then the image metadata
    // and the transform data, both "all default" (a bit each), then zero
    // bits up to the byte where the frame begins.
    JpegXlBits old(coded);
    const bool signature = old.read(16) == 0x0aff;
    const bool isSmall = old.read(1) != 0;
    old.skipSide(isSmall);
    // A ratio of 0 means the width is stated separately, so it is skipped too.
    if (old.read(3) == 0) {
        old.skipSide(isSmall);
    }
    const bool defaults = old.read(1) == 1 && old.read(1) == 1;
    // The frame starts at the next whole byte: a header ending at bit 43 puts it at byte 6.
    const qint64 frame = (old.position() + 7) / 8;
    const bool padded = old.read(int(frame * 8 - old.position())) == 0;
    // The frame header: not all default, a regular frame, VarDCT, no flags
    // (7 zero bits), then the choice of its upsampling (1, 2, 4 or 8).
    const bool plainFrame = old.read(7) == 0 && old.read(2) == 0;
    // Any other shape would put the upsampling bits elsewhere, so the rewrite is refused.
    if (!signature || !defaults || !padded || !plainFrame) {
        ADD_FAILURE() << "libjxl's picture has headers of another shape: "
                      << coded.left(8).toHex().constData();
        return {};
    }
    // The new header keeps the same order (large-form height, ratio 0, width, then the two default
    // bits), and write pads its last byte with zeros, so the frame again begins on a byte.
    JpegXlBits header;
    header.write(0x0aff, 16);
    header.write(0, 1);  // not the small form
    header.writeSide(size.height());
    header.write(0, 3);  // the width stated, no ratio
    header.writeSide(size.width());
    header.write(1, 1);
    header.write(1, 1);
    QByteArray frames = coded.mid(frame);
    // Bits go least significant first, so the two upsampling bits after the frame header's first
    // seven are bit 7 of its first byte and bit 0 of its second; setting both gives choice 3,
    // where the check above read 0.
    frames[0] = char(quint8(frames[0]) | 0x80);  // upsampling 8: choice 3
    frames[1] = char(quint8(frames[1]) | 0x01);
    return header.bytes() + frames;
}

HeifTile codedTile(const QImage& picture, const QString& scratch, bool av1)
{
    // Shared by all calls, so each tile gets its own file name and tiles coded into one folder do
    // not overwrite each other.
    static int count = 0;
    const QString path =
        QDir(scratch).filePath(QString("tile-%1.%2")
                                   .arg(++count)
                                   .arg(av1 ? QStringLiteral("avif") : QStringLiteral("heic")));
    if (!writePhonePhoto(picture, av1 ? PhoneFormat::Avif : PhoneFormat::Heic, path)) {
        return {};
    }
    QFile file(path);
    const HeifTile tile = file.open(QIODevice::ReadOnly) ? heifTileOf(file.readAll()) : HeifTile();
    if (tile.configuration.isEmpty() || tile.data.isEmpty()) {
        ADD_FAILURE() << "heif-enc wrote no tile that can be taken: " << qPrintable(path);
    }
    return tile;
}

}  // namespace testsupport
