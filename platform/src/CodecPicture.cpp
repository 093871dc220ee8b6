/*
 * Decodes JPEG XL from a byte array in memory through FFmpeg. size checks the format and reads the
 * dimensions from the header alone, then applies the bounds; read repeats that check, feeds the
 * bytes to FFmpeg through a custom I/O context backed by MemoryInput, insists that FFmpeg chose
 * its JPEG XL reader, opens the stream's decoder with the pixel bound, decodes the first frame and
 * converts it to RGBA with swscale. Each FFmpeg object is held by a unique_ptr with one of the
 * deleter structs, so every early return frees what was allocated so far. Failures give a null or
 * invalid result and a message in error.
 */
#include "CodecPicture.h"

#include <QColorSpace>
#include <algorithm>
#include <cstring>
#include <memory>

#include "JpegXlHeader.h"
#include "PictureMessages.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

// Lets every caller pass a null error pointer.
void setError(QString* error, const QString& message)
{
    if (error) {
        *error = message;
    }
}

// av_strerror fills the zero-initialized buffer with FFmpeg's text for a negative error code.
QString messageOf(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// The bytes FFmpeg reads through its I/O context.
struct MemoryInput {
    // A reference: the QByteArray must outlive every use of the I/O context that reads from it.
    const QByteArray& bytes;
    qint64 position = 0;

    // Copies at most size bytes from position onward and reports AVERROR_EOF, not zero, at the
    // end; with 100 bytes and requests of 64, the calls return 64, then 36, then EOF.
    static int read(void* opaque, uint8_t* buffer, int size)
    {
        auto* input = static_cast<MemoryInput*>(opaque);
        const qint64 left = input->bytes.size() - input->position;
        if (left <= 0) {
            return AVERROR_EOF;
        }
        const int count = int(std::min<qint64>(size, left));
        std::memcpy(buffer, input->bytes.constData() + input->position, size_t(count));
        input->position += count;
        return count;
    }

    static int64_t seek(void* opaque, int64_t offset, int whence)
    {
        auto* input = static_cast<MemoryInput*>(opaque);
        const qint64 size = input->bytes.size();
        // AVSEEK_FORCE is masked off because memory can always seek; AVSEEK_SIZE asks for the
        // total length without moving.
        switch (whence & ~AVSEEK_FORCE) {
            case AVSEEK_SIZE:
                return size;
            case SEEK_SET:
                break;
            case SEEK_CUR:
                offset += input->position;
                break;
            case SEEK_END:
                offset += size;
                break;
            default:
                return AVERROR(EINVAL);
        }
        // Positions outside 0..size are refused; exactly size is allowed and makes the next read
        // report EOF.
        if (offset < 0 || offset > size) {
            return AVERROR(EINVAL);
        }
        input->position = offset;
        return offset;
    }
};

struct IoFree {
    void operator()(AVIOContext* io) const
    {
        // The buffer is freed through the context's own field, which holds the buffer it uses now,
        // and before the context itself.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct FormatClose {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct CodecFree {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// Whether FFmpeg read the file with its JPEG XL reader, the one format
// read here.
bool isJpegXlReader(const AVInputFormat* format)
{
    // qstrcmp accepts a null name, so a reader without one simply fails the test.
    return format && qstrcmp(format->name, "jpegxl_pipe") == 0;
}

// A decoder's failure: on coded data it stumbled on, or another.
QString decodingReason(int code)
{
    // AVERROR_EOF counts as damage too: the data ran out before a whole picture was decoded.
    return code == AVERROR_INVALIDDATA || code == AVERROR_EOF
               ? PictureMessages::damaged(messageOf(code))
               : PictureMessages::unreadable(messageOf(code));
}

// The first picture the decoder gives; a negative FFmpeg error when none.
int decodeFirst(AVFormatContext* format, int stream, AVCodecContext* codec, AVFrame* frame)
{
    const std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    int result = 0;
    // Packets are read until the decoder yields a frame; packets of other streams are only
    // released.
    while ((result = av_read_frame(format, packet.get())) >= 0) {
        if (packet->stream_index == stream) {
            result = avcodec_send_packet(codec, packet.get());
        }
        av_packet_unref(packet.get());
        // EAGAIN from sending means the decoder has output waiting, so control falls through to
        // receiving.
        if (result < 0 && result != AVERROR(EAGAIN)) {
            return result;
        }
        result = avcodec_receive_frame(codec, frame);
        // Anything but EAGAIN ends the loop, which hands both success (0) and a decoder error
        // straight to the caller.
        if (result != AVERROR(EAGAIN)) {
            return result;
        }
    }
    // At the end of input a null packet flushes the decoder, which may still hold a buffered
    // picture.
    avcodec_send_packet(codec, nullptr);
    return avcodec_receive_frame(codec, frame);
}

// The frame as 8-bit RGBA, tagged with the colours of its ICC profile.
QImage imageOf(const AVFrame* frame)
{
    // Format_RGBA8888 has the same byte order as AV_PIX_FMT_RGBA; a null QImage means the size was
    // invalid or memory could not be had.
    QImage picture(frame->width, frame->height, QImage::Format_RGBA8888);
    if (picture.isNull()) {
        return {};
    }
    // Source and destination have the same width and height, so the context changes only the pixel
    // format.
    SwsContext* scaler =
        sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                       frame->height, AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!scaler) {
        return {};
    }
    // RGBA is one plane, so only the first destination plane and stride are set; the stride comes
    // from QImage, whose lines may be padded.
    uint8_t* planes[4] = {picture.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(picture.bytesPerLine()), 0, 0, 0};
    const int rows =
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    sws_freeContext(scaler);
    // Fewer rows than the frame's height means the conversion did not finish, and a partial
    // picture is dropped.
    if (rows != frame->height) {
        return {};
    }
    // Without an ICC profile the image is given no colour space.
    if (const AVFrameSideData* icc = av_frame_get_side_data(frame, AV_FRAME_DATA_ICC_PROFILE)) {
        picture.setColorSpace(QColorSpace::fromIccProfile(
            QByteArray(reinterpret_cast<const char*>(icc->data), qsizetype(icc->size))));
    }
    return picture;
}

}  // namespace

QSize CodecPicture::size(const QByteArray& bytes, const PictureBounds& bounds, QString* error)
{
    if (!JpegXlHeader::isJpegXl(bytes)) {
        setError(error, PictureMessages::unreadable());
        return {};
    }
    const QSize size = JpegXlHeader::size(bytes);
    // isEmpty is true when either dimension is zero or negative, taken as a header with no usable
    // size.
    if (size.isEmpty()) {
        setError(error, PictureMessages::damaged(QStringLiteral("no size header")));
        return {};
    }
    // An empty refusal means the size is within bounds.
    if (const QString refusal = bounds.refusal(size); !refusal.isEmpty()) {
        setError(error, refusal);
        return {};
    }
    return size;
}

QImage CodecPicture::read(const QByteArray& bytes, const PictureBounds& bounds, QString* error)
{
    // size rejects other formats and oversized headers before any FFmpeg object exists, and has
    // already set error.
    if (!size(bytes, bounds, error).isValid()) {
        return {};
    }
    // avio_alloc_context takes the 64 KiB buffer over only when it succeeds, so on failure the
    // buffer is freed here.
    constexpr int BufferSize = 1 << 16;
    MemoryInput input{bytes};
    auto* buffer = static_cast<uint8_t*>(av_malloc(BufferSize));
    AVIOContext* rawIo = buffer
                             ? avio_alloc_context(buffer, BufferSize, 0, &input, &MemoryInput::read,
                                                  nullptr, &MemoryInput::seek)
                             : nullptr;
    if (!rawIo) {
        av_free(buffer);
        setError(error, PictureMessages::unreadable());
        return {};
    }
    const std::unique_ptr<AVIOContext, IoFree> io(rawIo);
    AVFormatContext* rawFormat = avformat_alloc_context();
    if (!rawFormat) {
        setError(error, PictureMessages::unreadable());
        return {};
    }
    // AVFMT_FLAG_CUSTOM_IO tells FFmpeg the I/O context is the caller's, which io frees itself.
    rawFormat->pb = io.get();
    rawFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure FFmpeg frees the context itself.
    if (avformat_open_input(&rawFormat, nullptr, nullptr, nullptr) < 0) {
        setError(error, PictureMessages::unreadable());
        return {};
    }
    // Declared after io, format is destroyed before it, so the I/O context outlives the format
    // context reading through it.
    const std::unique_ptr<AVFormatContext, FormatClose> format(rawFormat);
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // FFmpeg probes the bytes on its own, so a file that passed the header check could still be
    // taken by another reader; anything but the JPEG XL reader is refused.
    if (!isJpegXlReader(format->iformat) || stream < 0) {
        setError(error, PictureMessages::unreadable());
        return {};
    }
    const AVCodecParameters* parameters = format->streams[stream]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    // avcodec_alloc_context3 accepts a null decoder, which is why the decoder is tested only on
    // the next line.
    const std::unique_ptr<AVCodecContext, CodecFree> codec(avcodec_alloc_context3(decoder));
    if (!decoder || !codec || avcodec_parameters_to_context(codec.get(), parameters) < 0) {
        setError(error, PictureMessages::unreadable(QStringLiteral("no decoder")));
        return {};
    }
    // The decoder is told the bound too: it refuses a larger picture from its
    // own reading of the header, before its pixels.
    codec->max_pixels = bounds.pixels;
    if (const int result = avcodec_open2(codec.get(), decoder, nullptr); result < 0) {
        setError(error, PictureMessages::unreadable(messageOf(result)));
        return {};
    }
    const std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    if (const int result = decodeFirst(format.get(), stream, codec.get(), frame.get());
        result < 0) {
        // The decoder's code decides between a damaged and an unreadable message.
        setError(error, decodingReason(result));
        return {};
    }
    QImage picture = imageOf(frame.get());
    if (picture.isNull()) {
        setError(error, PictureMessages::unreadable());
    }
    return picture;
}
