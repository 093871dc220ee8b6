#include "platform/BoundedImage.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <algorithm>

#include "CodecPicture.h"
#include "DecodeBudget.h"
#include "HeifPicture.h"
#include "JpegXlHeader.h"
#include "PictureMessages.h"
#include "platform/BoundedFile.h"
#include "platform/ThreadBudget.h"

namespace {

void setError(QString* error, const QString& message)
{
    if (error) {
        *error = message;
    }
}

// The size `prepare` asked of the reader: its scaled size, else its clip,
// else the whole picture.
QSize requestedSize(const QImageReader& reader)
{
    if (reader.scaledSize().isValid()) {
        return reader.scaledSize();
    }
    if (reader.clipRect().isValid()) {
        return reader.clipRect().size();
    }
    return reader.size();
}

// The size the reader is about to decode at: its scaled size or clip where
// the format decodes straight at them (JPEG, PNG), else the whole picture,
// which Qt then clips and scales (TIFF).
QSize decodedSize(const QImageReader& reader)
{
    const bool scaled = reader.scaledSize().isValid();
    const bool clipped = reader.clipRect().isValid();
    if ((!scaled || reader.supportsOption(QImageIOHandler::ScaledSize)) &&
        (!clipped || reader.supportsOption(QImageIOHandler::ClipRect))) {
        return requestedSize(reader);
    }
    return reader.size();
}

// The bytes Qt's reader may allocate for one picture: MaximumPixels at 16
// bits a channel (a scanner's 48-bit RGB), above Qt's own default, which
// refuses such a picture far inside the bound of pixels.
constexpr qint64 QtDecodeBytes = BoundedImage::MaximumPixels * 8;

void allowQtDecodes()
{
    static const bool allowed = [] {
        QImageReader::setAllocationLimit(int(QtDecodeBytes >> 20));
        return true;
    }();
    Q_UNUSED(allowed);
}

// Why Qt's reader cannot decode a picture of `size` in `format` within its
// bounds; empty when it can. The bytes are those of Qt's own limit, said as
// the megapixels they hold at the picture's depth.
QString qtRefusal(const QSize& size, QImage::Format format)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > BoundedImage::MaximumPixels) {
        return PictureMessages::tooLarge(BoundedImage::MaximumPixels);
    }
    const int bits =
        format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 bytesPerPixel = std::max(1, bits / 8);
    if (pixels * bytesPerPixel > QtDecodeBytes) {
        return PictureMessages::tooLarge(QtDecodeBytes / bytesPerPixel);
    }
    return {};
}

// The picture in `bytes` read by Qt's reader, once `prepare` readied it.
QImage readWithQt(QByteArray& bytes, const BoundedImage::Preparation& prepare, QString* error)
{
    allowQtDecodes();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (prepare && !prepare(reader, error)) {
        return {};
    }
    const QSize size = decodedSize(reader);
    if (!size.isValid() || size.isEmpty()) {
        setError(error, PictureMessages::unreadable());
        return {};
    }
    if (const QString refusal = qtRefusal(size, reader.imageFormat()); !refusal.isEmpty()) {
        setError(error, refusal);
        return {};
    }
    QImage image = reader.read();
    if (image.isNull()) {
        setError(error, PictureMessages::unreadable(reader.errorString()));
    }
    return image;
}

// What `prepare` asks of a picture another library decodes (upright, of
// `size`): it readies a reader of a bare header stating that size, and the
// clip rectangle and scaled size it sets are what is made of the picture.
// Nullopt, with the reason in `error`, when it refuses the picture or asks
// for more than the bound.
std::optional<HeifPicture::Output> requested(const QSize& size,
                                             const BoundedImage::Preparation& prepare,
                                             QString* error)
{
    if (!prepare) {
        return HeifPicture::Output{};
    }
    QByteArray header =
        QStringLiteral("P6\n%1 %2\n255\n").arg(size.width()).arg(size.height()).toLatin1();
    QBuffer buffer(&header);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ppm");
    if (!prepare(reader, error)) {
        return std::nullopt;
    }
    const QSize asked = requestedSize(reader);
    if (qint64(asked.width()) * asked.height() > BoundedImage::MaximumWholePixels) {
        setError(error, PictureMessages::tooLarge(BoundedImage::MaximumWholePixels));
        return std::nullopt;
    }
    return HeifPicture::Output{reader.clipRect(), reader.scaledSize()};
}

// `output` made of a picture decoded whole.
QImage applied(QImage picture, const HeifPicture::Output& output)
{
    if (output.clip.isValid()) {
        picture = picture.copy(output.clip);
    }
    if (output.size.isValid() && output.size != picture.size()) {
        picture = picture.scaled(output.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return picture;
}

// The picture in the program's colours (sRGB), from those its file states.
QImage inProgramColours(QImage picture)
{
    const QColorSpace colours = picture.colorSpace();
    if (picture.isNull() || !colours.isValid() || colours == QColorSpace::SRgb) {
        return picture;
    }
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32 &&
        picture.format() != QImage::Format_ARGB32_Premultiplied) {
        picture.convertTo(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
    picture.convertToColorSpace(QColorSpace::SRgb);
    return picture;
}

// One bound for every picture decoded whole, whatever its format.
const PictureBounds wholeBounds{BoundedImage::MaximumWholePixels, BoundedImage::MaximumWholeSide};

// The size of the picture in `bytes`, which Qt has no reader for here, from
// its header: the HEIF family through libheif, JPEG XL through its header.
QSize headerSize(const QByteArray& bytes, QString* error)
{
    return HeifPicture::isHeif(bytes) ? HeifPicture::size(bytes, wholeBounds, error)
                                      : CodecPicture::size(bytes, wholeBounds, error);
}

// The picture in `bytes`, which Qt has no reader for here, decoded whole
// once the decodes under way leave room for it, and made what `prepare`
// asks before that room is given back: a HEIF picture's planes straight to
// the size asked, another's whole picture then clipped and scaled.
QImage readWithLibraries(const QByteArray& bytes, const BoundedImage::Preparation& prepare,
                         BoundedImage::Decoding decoding, QString* error)
{
    const QSize size = headerSize(bytes, error);
    if (!size.isValid()) {
        return {};
    }
    const std::optional<HeifPicture::Output> output = requested(size, prepare, error);
    if (!output) {
        return {};
    }
    static DecodeBudget budget(BoundedImage::WholeDecodeBytes);
    const DecodeBudget::Reservation room(
        budget, qint64(size.width()) * size.height() * BoundedImage::BytesPerWholePixel);
    if (HeifPicture::isHeif(bytes)) {
        // A picture decoded beside others keeps to its own thread; one
        // decoded alone spreads a grid's tiles over the cores.
        const int tileThreads =
            decoding == BoundedImage::Decoding::SideBySide ? 0 : ThreadBudget::cores();
        return HeifPicture::read(bytes, wholeBounds, *output, tileThreads, error);
    }
    const QImage decoded = CodecPicture::read(bytes, wholeBounds, error);
    return decoded.isNull() ? QImage() : applied(decoded, *output);
}

}  // namespace

QImage BoundedImage::read(const QString& path, QString* error)
{
    return read(path, Preparation(), error);
}

QImage BoundedImage::readUpright(const QString& path, QString* error)
{
    return read(
        path,
        [](QImageReader& reader, QString*) {
            reader.setAutoTransform(true);
            return true;
        },
        error);
}

QImage BoundedImage::read(const QString& path, const Preparation& prepare, QString* error,
                          Decoding decoding)
{
    std::optional<QByteArray> bytes = BoundedFile::read(path, MaximumFileBytes, error);
    if (!bytes) {
        return {};
    }
    {
        QBuffer buffer(&*bytes);
        buffer.open(QIODevice::ReadOnly);
        if (QImageReader(&buffer).canRead()) {
            return inProgramColours(readWithQt(*bytes, prepare, error));
        }
    }
    return inProgramColours(readWithLibraries(*bytes, prepare, decoding, error));
}

bool BoundedImage::isReadable(const QString& path, QString* error)
{
    std::optional<QByteArray> bytes = BoundedFile::read(path, MaximumFileBytes, error);
    if (!bytes) {
        return false;
    }
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead()) {
        return headerSize(*bytes, error).isValid();
    }
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        setError(error, PictureMessages::unreadable());
        return false;
    }
    return true;
}

QString BoundedImage::wholePictureRefusal(const QString& path)
{
    // Its first bytes tell its kind: the file of a video is read no further.
    // Only JPEG XL is looked at: a video's own brands may name HEIF's, and
    // FFmpeg's readers here decode no HEIF picture.
    constexpr qint64 HeadBytes = 64;
    QString error;
    const std::optional<QByteArray> head = BoundedFile::readHead(path, HeadBytes, &error);
    if (!head || !JpegXlHeader::isJpegXl(*head)) {
        return {};
    }
    const std::optional<QByteArray> bytes = BoundedFile::read(path, MaximumFileBytes, &error);
    if (!bytes) {
        return error;
    }
    return headerSize(*bytes, &error).isValid() ? QString() : error;
}

QStringList BoundedImage::readableTypes()
{
    QStringList types;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        types.append(QString::fromLatin1(format).toLower());
    }
    types << QStringLiteral("heic") << QStringLiteral("heif") << QStringLiteral("avif")
          << QStringLiteral("jxl");
    types.removeDuplicates();
    return types;
}
