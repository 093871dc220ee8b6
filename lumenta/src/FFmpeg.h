#pragma once
// The FFmpeg headers Lumenta uses, and owning pointers for FFmpeg objects.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/encryption_info.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QString>
#include <memory>
#include <optional>

#include "SampleTableCut.h"

namespace lumenta {

// Closes an input, and frees the reading Lumenta gave it where it read
// through one of its own (openInput's masked files).
void closeInput(AVFormatContext* context);
struct FormatInputDeleter {
    void operator()(AVFormatContext* c) const { closeInput(c); }
};
// Frees a codec context, and stops counting the worker threads it ran (see
// openCodec).
void freeCodecContext(AVCodecContext* context);
struct CodecContextDeleter {
    void operator()(AVCodecContext* c) const { freeCodecContext(c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwrDeleter {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
// Frees a scaler, and stops counting the worker threads it ran (see
// countScalerThreads).
void freeScaler(SwsContext* scaler);
struct SwsDeleter {
    void operator()(SwsContext* s) const { freeScaler(s); }
};
struct FilterGraphDeleter {
    void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};
struct AudioFifoDeleter {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};

using FormatInputPtr = std::unique_ptr<AVFormatContext, FormatInputDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphDeleter>;
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AudioFifoDeleter>;

inline FramePtr makeFrame()
{
    return FramePtr(av_frame_alloc());
}
inline PacketPtr makePacket()
{
    return PacketPtr(av_packet_alloc());
}

// FFmpeg's text for an error code.
QString errorText(int code);

// avcodec_open2, and the worker threads the opened codec runs counted among
// the program's (WorkerThreads) until its context is freed.
int openCodec(AVCodecContext* context, const AVCodec* codec, AVDictionary** options);
// The worker threads of an initialised scaler counted among the program's
// until it is freed.
void countScalerThreads(SwsContext* scaler);

// How a container opened for reading gets its stream information.
enum class Probe {
    Always,          // probed now (and what probing found recorded)
    UnlessRecorded,  // what an earlier probe of the same file found, else probed now
};

// Opens a container for reading with its stream information; null (logged)
// on failure. Quiet: FFmpeg's own log is kept to errors. A reader of one
// stream may take what an earlier probe found (see ProbeCache); a probe of
// the file for what it holds always probes.
//
// A reader of the one stream `onlyStream` of an ISO media file that an
// earlier probe found is given the file with the other tracks' sample tables
// hidden (TrackSampleMask): they keep their streams but have no packets, and
// the demuxer holds the index of that stream alone. Given the stretch `span`
// of the stream that such a reader will read, its sample table may be cut to
// it as well (SampleTableCut); `view` then tells what the cut shows, and is
// left without a cut otherwise. A transport stream whose clock jumps forward
// part way is read with its jumps joined (see openJoinedInput).
FormatInputPtr openInput(const QString& url, Probe probe = Probe::Always, int onlyStream = -1,
                         std::optional<SampleSpan> span = std::nullopt,
                         SampleCutView* view = nullptr);

// Opens `url` into `*context` (allocated when null, and given an interrupt
// callback or options by the caller, if any) as avformat_open_input does,
// without probing: a transport stream whose clock jumps forward is read with
// its jumps joined (TransportClockJoin), any other file as it is. FFmpeg's
// error code; a failed opening frees the context, as FFmpeg's does.
int openJoinedInput(AVFormatContext** context, const QString& url);

// Whether FFmpeg reads `input` as a still picture (a photo), with one of its
// picture readers ("image2", "image2pipe", "<format>_pipe"). Those decode
// the whole picture to probe it: openInput tells their decoder the bound of
// a picture decoded whole (BoundedImage::MaximumWholePixels) first.
bool isStillPicture(const AVFormatContext* input);

// A decoder for the stream, opened, on `threads` threads (0: FFmpeg's choice)
// or on one when those cannot be had; null (logged) on failure.
CodecContextPtr openDecoder(const AVStream* stream, int threads);

// Gives `decoder` the next packet of `stream` read from `input`; packets of
// other streams are dropped. Once the input is exhausted it sets `demuxEnd`
// and drains the decoder instead. A packet the decoder refuses is logged
// (as a `kind` packet) and skipped.
void feedDecoder(AVFormatContext* input, AVPacket* packet, AVCodecContext* decoder,
                 const AVStream* stream, bool& demuxEnd, const char* kind);

// A filter graph's "buffer" source named "in" for frames of the shape of
// `frame` (its size and pixel format), of pixel aspect `sampleAspect` and
// pts in microseconds, added to `graph`; FFmpeg's error code.
int addFrameSource(AVFilterGraph* graph, const AVFrame* frame, AVRational sampleAspect,
                   AVFilterContext** source);

// Links `source` ("in") to `sink` ("out") through the filters of
// `description` and configures `graph`; FFmpeg's error code.
int linkFilterChain(AVFilterGraph* graph, AVFilterContext* source, AVFilterContext* sink,
                    const QString& description);

// One field of an interlaced frame made a picture of its own: the rows of
// `parity` (0: the even rows, the top field) are kept and each row of the
// other field is the mean of the kept rows around it. The picture is marked
// progressive. Null for formats other than 8-bit planar ones, and when
// memory cannot be had.
FramePtr fieldPicture(const AVFrame* frame, int parity);

}  // namespace lumenta
