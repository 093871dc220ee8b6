#include "FFmpeg.h"

#include "ProbeCache.h"
#include "TrackSampleMask.h"
#include "TransportClockJoin.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDebug>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/BoundedFile.h"
#include "platform/BoundedImage.h"
#include "platform/WorkerThreads.h"

namespace lumenta {

QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return QString::fromUtf8(text);
}

static void quietenLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (av_log_get_level() > AV_LOG_ERROR) {
            av_log_set_level(AV_LOG_ERROR);
        }
    });
}

// Why the files `url` names cannot be opened without risk, or empty when they
// can: FFmpeg's file reader would wait for ever on a named pipe and read a
// device without end, so only regular files are handed to it (a "concat:"
// url names several, joined by '|').
static QString openProblem(const QString& url)
{
    static const QString concat = QStringLiteral("concat:");
    const QStringList files =
        url.startsWith(concat) ? url.mid(concat.size()).split(QLatin1Char('|')) : QStringList{url};
    for (const QString& file : files) {
        QString error;
        if (!BoundedFile::isRegularFile(file, &error)) {
            return files.size() == 1 ? error : file + QStringLiteral(": ") + error;
        }
    }
    return {};
}

namespace {

constexpr int MaskedBufferBytes = 64 * 1024;

// A file read through its TrackSampleMask, or with the jumps of its clock
// joined (TransportClockJoin): the only readings of Lumenta's own that an
// input is given, owned by the input's reading context.
struct MaskedFile {
    int fd = -1;
    int64_t size = 0;
    int64_t position = 0;
    TrackSampleMask mask;
    std::shared_ptr<const TransportClockJoin> join;

    MaskedFile(int descriptor, int64_t bytes, TrackSampleMask kept)
        : fd(descriptor), size(bytes), mask(std::move(kept))
    {
    }
    ~MaskedFile() { ::close(fd); }
    MaskedFile(const MaskedFile&) = delete;
    MaskedFile& operator=(const MaskedFile&) = delete;
};

int readMasked(void* opaque, uint8_t* buffer, int size)
{
    auto* file = static_cast<MaskedFile*>(opaque);
    int64_t got = 0;
    if (file->join) {
        got = file->join->read(file->fd, file->position, buffer, size);
    } else {
        do {
            got = ::pread(file->fd, buffer, static_cast<size_t>(size), file->position);
        } while (got < 0 && errno == EINTR);
    }
    if (got < 0) {
        return AVERROR(errno);
    }
    if (got == 0) {
        return AVERROR_EOF;
    }
    file->mask.apply(file->position, buffer, got);
    file->position += got;
    return static_cast<int>(got);
}

int64_t seekMasked(void* opaque, int64_t offset, int whence)
{
    auto* file = static_cast<MaskedFile*>(opaque);
    int64_t to = 0;
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return file->size;
        case SEEK_SET:
            to = offset;
            break;
        case SEEK_CUR:
            to = file->position + offset;
            break;
        case SEEK_END:
            to = file->size + offset;
            break;
        default:
            return AVERROR(EINVAL);
    }
    if (to < 0) {
        return AVERROR(EINVAL);
    }
    file->position = to;
    return to;
}

void freeMaskedReading(AVIOContext* io)
{
    if (io) {
        delete static_cast<MaskedFile*>(io->opaque);
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
}

// A reading context over `file`, which it then owns; null (the file freed)
// when memory cannot be had.
AVIOContext* readingOf(MaskedFile* file)
{
    auto* buffer = static_cast<uint8_t*>(av_malloc(MaskedBufferBytes));
    AVIOContext* io = buffer ? avio_alloc_context(buffer, MaskedBufferBytes, 0, file, readMasked,
                                                  nullptr, seekMasked)
                             : nullptr;
    if (!io) {
        av_free(buffer);
        delete file;
    }
    return io;
}

// The file of `url` opened for a reader of its stream `stream` with the other
// tracks' sample tables hidden (and its own cut to `span`, if it can be),
// its streams restored from the probe record; null when it is no ISO media
// file, the probe record does not fit it, or the demuxer's streams are not
// the tracks the mask read. `view` tells what a cut table shows.
FormatInputPtr openMasked(const QString& url, int stream, std::optional<SampleSpan> span,
                          SampleCutView* view)
{
    const int fd = ::open(QFile::encodeName(url).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat status {};
    std::optional<TrackSampleMask> mask;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        !(mask = TrackSampleMask::read(fd, status.st_size, stream, span)) || !mask->masks()) {
        ::close(fd);
        return nullptr;
    }
    AVIOContext* io = readingOf(new MaskedFile(fd, status.st_size, *mask));
    AVFormatContext* context = io ? avformat_alloc_context() : nullptr;
    if (!context) {
        freeMaskedReading(io);
        return nullptr;
    }
    auto* file = static_cast<MaskedFile*>(io->opaque);
    context->pb = io;
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    const QByteArray name = url.toUtf8();
    if (avformat_open_input(&context, name.constData(), nullptr, nullptr) < 0) {
        freeMaskedReading(io);  // the context is freed by the failed opening
        return nullptr;
    }
    FormatInputPtr input(context);
    if (static_cast<int>(context->nb_streams) != mask->trackCount() ||
        static_cast<uint32_t>(context->streams[stream]->id) != mask->keptTrackId() ||
        !ProbeCache::shared().restore(url, context)) {
        return nullptr;
    }
    if (view && mask->cut()) {
        *view = mask->cut()->view();
    }
    // The demuxer read the movie box while opening, and reads only samples
    // from now on: the mask (and a cut table, some hundred kilobytes) goes.
    file->mask = TrackSampleMask();
    return input;
}

// Gives `context` (not yet opened) the reading of `url` with the jumps of its
// clock joined, where it has any; false, the context left as it was,
// otherwise.
bool readJoined(AVFormatContext* context, const QString& url)
{
    const std::shared_ptr<const TransportClockJoin> join = TransportClockJoin::of(url);
    if (!join) {
        return false;
    }
    const int fd = ::open(QFile::encodeName(url).constData(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    auto* file = new MaskedFile(fd, status.st_size, TrackSampleMask());
    file->join = join;
    AVIOContext* io = readingOf(file);
    if (!io) {
        return false;
    }
    context->pb = io;
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    return true;
}

// The worker threads of each open codec and scaler that runs some, counted
// among the program's while it is open. Never destroyed: a decoder may still
// open or close on a movie's worker while the process's statics go.
struct CountedThreads {
    std::mutex mutex;
    std::unordered_map<const void*, int> byOwner;
};
CountedThreads& countedThreads()
{
    static auto* const counted = new CountedThreads;
    return *counted;
}

void count(const void* owner, int threads)
{
    if (threads <= 0) {
        return;
    }
    {
        CountedThreads& counted = countedThreads();
        const std::lock_guard lock(counted.mutex);
        counted.byOwner[owner] += threads;
    }
    WorkerThreads::add(threads);
}

void uncount(const void* owner)
{
    int threads = 0;
    {
        CountedThreads& counted = countedThreads();
        const std::lock_guard lock(counted.mutex);
        const auto found = counted.byOwner.find(owner);
        if (found == counted.byOwner.end()) {
            return;
        }
        threads = found->second;
        counted.byOwner.erase(found);
    }
    WorkerThreads::remove(threads);
}

}  // namespace

int openJoinedInput(AVFormatContext** context, const QString& url)
{
    if (!*context && !(*context = avformat_alloc_context())) {
        return AVERROR(ENOMEM);
    }
    readJoined(*context, url);
    AVIOContext* own = ((*context)->flags & AVFMT_FLAG_CUSTOM_IO) ? (*context)->pb : nullptr;
    const QByteArray name = url.toUtf8();
    const int ret = avformat_open_input(context, name.constData(), nullptr, nullptr);
    if (ret < 0) {
        freeMaskedReading(own);  // the context is freed by the failed opening
    }
    return ret;
}

// Probes the streams. A still picture's decoder decodes the whole picture
// to probe it: a picture the picture reader refuses from its header (the
// one rule for pictures decoded whole) is not decoded at all, and the
// decoder of another is told the bound of a picture decoded whole first,
// and refuses a larger one from its header.
static int findStreamInfo(AVFormatContext* context)
{
    if (!isStillPicture(context)) {
        return avformat_find_stream_info(context, nullptr);
    }
    if (const QString refusal = BoundedImage::wholePictureRefusal(QString::fromUtf8(context->url));
        !refusal.isEmpty()) {
        qWarning().noquote() << "Lumenta: not decoded:" << context->url << ":" << refusal;
        return AVERROR(EINVAL);
    }
    std::vector<AVDictionary*> options(context->nb_streams, nullptr);
    for (AVDictionary*& streamOptions : options) {
        av_dict_set_int(&streamOptions, "max_pixels", BoundedImage::MaximumWholePixels, 0);
    }
    const int result = avformat_find_stream_info(context, options.data());
    for (AVDictionary*& streamOptions : options) {
        av_dict_free(&streamOptions);
    }
    return result;
}

void closeInput(AVFormatContext* context)
{
    AVIOContext* own = context && (context->flags & AVFMT_FLAG_CUSTOM_IO) ? context->pb : nullptr;
    avformat_close_input(&context);
    freeMaskedReading(own);
}

FormatInputPtr openInput(const QString& url, Probe probe, int onlyStream,
                         std::optional<SampleSpan> span, SampleCutView* view)
{
    if (view) {
        *view = {};
    }
    quietenLog();
    if (const QString problem = openProblem(url); !problem.isEmpty()) {
        qWarning().noquote() << "Lumenta: cannot open" << url << ":" << problem;
        return nullptr;
    }
    if (probe == Probe::UnlessRecorded && onlyStream >= 0) {
        if (FormatInputPtr masked = openMasked(url, onlyStream, span, view)) {
            return masked;
        }
    }
    AVFormatContext* context = nullptr;
    int ret = openJoinedInput(&context, url);
    if (ret < 0) {
        qWarning().noquote() << "Lumenta: cannot open" << url << ":" << errorText(ret);
        return nullptr;
    }
    FormatInputPtr input(context);
    ProbeCache& cache = ProbeCache::shared();
    if (probe == Probe::UnlessRecorded && cache.restore(url, context)) {
        return input;
    }
    const QString declared = ProbeCache::declaration(url, context);
    ret = findStreamInfo(context);
    if (ret < 0) {
        qWarning().noquote() << "Lumenta: cannot read streams of" << url << ":" << errorText(ret);
        return nullptr;
    }
    cache.remember(url, declared, context);
    return input;
}

bool isStillPicture(const AVFormatContext* input)
{
    const QByteArray name(input && input->iformat ? input->iformat->name : "");
    return name == "image2" || name == "image2pipe" || name.endsWith("_pipe");
}

void freeCodecContext(AVCodecContext* context)
{
    uncount(context);
    avcodec_free_context(&context);
}

void freeScaler(SwsContext* scaler)
{
    uncount(scaler);
    sws_freeContext(scaler);
}

int openCodec(AVCodecContext* context, const AVCodec* codec, AVDictionary** options)
{
    const int ret = avcodec_open2(context, codec, options);
    if (ret >= 0) {
        // Frame threads each decode a frame; slice threads help the caller's.
        if ((context->active_thread_type & FF_THREAD_FRAME) != 0) {
            count(context, context->thread_count);
        } else if ((context->active_thread_type & FF_THREAD_SLICE) != 0) {
            count(context, context->thread_count - 1);
        }
    }
    return ret;
}

void countScalerThreads(SwsContext* scaler)
{
    int64_t threads = 1;
    if (av_opt_get_int(scaler, "threads", 0, &threads) >= 0) {
        count(scaler, static_cast<int>(threads) - 1);
    }
}

CodecContextPtr openDecoder(const AVStream* stream, int threads)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        qWarning() << "Lumenta: no decoder for" << avcodec_get_name(stream->codecpar->codec_id);
        return nullptr;
    }
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0) {
        return nullptr;
    }
    context->pkt_timebase = stream->time_base;
    context->thread_count = threads;
    int ret = openCodec(context.get(), codec, nullptr);
    if (ret < 0 && threads != 1) {
        // Its threads could not be had: decoding on the caller's thread alone
        // is slower, not wrong.
        qWarning().noquote() << "Lumenta: decoder" << codec->name
                             << "on one thread:" << errorText(ret);
        context.reset(avcodec_alloc_context3(codec));
        if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0) {
            return nullptr;
        }
        context->pkt_timebase = stream->time_base;
        context->thread_count = 1;
        ret = openCodec(context.get(), codec, nullptr);
    }
    if (ret < 0) {
        qWarning().noquote() << "Lumenta: cannot open decoder" << codec->name << ":"
                             << errorText(ret);
        return nullptr;
    }
    return context;
}

void feedDecoder(AVFormatContext* input, AVPacket* packet, AVCodecContext* decoder,
                 const AVStream* stream, bool& demuxEnd, const char* kind)
{
    if (demuxEnd) {
        avcodec_send_packet(decoder, nullptr);
        return;
    }
    int ret = av_read_frame(input, packet);
    if (ret < 0) {
        demuxEnd = true;
        avcodec_send_packet(decoder, nullptr);
        return;
    }
    if (packet->stream_index == stream->index) {
        ret = avcodec_send_packet(decoder, packet);
        if (ret < 0 && ret != AVERROR(EAGAIN)) {
            qWarning().noquote() << "Lumenta: bad" << kind << "packet skipped:" << errorText(ret);
        }
    }
    av_packet_unref(packet);
}

int linkFilterChain(AVFilterGraph* graph, AVFilterContext* source, AVFilterContext* sink,
                    const QString& description)
{
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    int ret = AVERROR(ENOMEM);
    if (outputs && inputs) {
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink;
        ret = avfilter_graph_parse_ptr(graph, description.toUtf8().constData(), &inputs, &outputs,
                                       nullptr);
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    return ret >= 0 ? avfilter_graph_config(graph, nullptr) : ret;
}

int addFrameSource(AVFilterGraph* graph, const AVFrame* frame, AVRational sampleAspect,
                   AVFilterContext** source)
{
    const QString args =
        QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=1/%4:pixel_aspect=%5/%6")
            .arg(frame->width)
            .arg(frame->height)
            .arg(frame->format)
            .arg(AV_TIME_BASE)
            .arg(sampleAspect.num)
            .arg(sampleAspect.den);
    return avfilter_graph_create_filter(source, avfilter_get_by_name("buffer"), "in",
                                        args.toUtf8().constData(), nullptr, graph);
}

FramePtr fieldPicture(const AVFrame* frame, int parity)
{
    const auto format = static_cast<AVPixelFormat>(frame->format);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    const uint64_t unsupported =
        AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL;
    if (!desc || (desc->flags & unsupported) || !(desc->flags & AV_PIX_FMT_FLAG_PLANAR) ||
        desc->comp[0].depth > 8 || frame->height < 4) {
        return nullptr;
    }
    FramePtr picture = makeFrame();
    if (!picture) {
        return nullptr;
    }
    picture->format = frame->format;
    picture->width = frame->width;
    picture->height = frame->height;
    if (av_frame_get_buffer(picture.get(), 0) < 0 ||
        av_frame_copy_props(picture.get(), frame) < 0) {
        return nullptr;
    }
    const int kept = parity & 1;
    for (int p = 0; p < av_pix_fmt_count_planes(format); ++p) {
        const int bytes = av_image_get_linesize(format, frame->width, p);
        const int shift = (p == 1 || p == 2) ? desc->log2_chroma_h : 0;
        const int rows = AV_CEIL_RSHIFT(frame->height, shift);
        const ptrdiff_t stride = frame->linesize[p];
        for (int y = 0; y < rows; ++y) {
            uint8_t* line = picture->data[p] + static_cast<ptrdiff_t>(y) * picture->linesize[p];
            if ((y & 1) == kept) {
                std::memcpy(line, frame->data[p] + y * stride, static_cast<size_t>(bytes));
                continue;
            }
            const uint8_t* above = frame->data[p] + (y > 0 ? y - 1 : y + 1) * stride;
            const uint8_t* below = frame->data[p] + (y + 1 < rows ? y + 1 : y - 1) * stride;
            for (int x = 0; x < bytes; ++x) {
                line[x] = static_cast<uint8_t>((above[x] + below[x] + 1) >> 1);
            }
        }
    }
    picture->interlaced_frame = 0;
    return picture;
}

}  // namespace lumenta
