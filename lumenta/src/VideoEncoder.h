#pragma once
// The writer's video encoder: frames taken in output order, brought to the
// encoder's shape and encoded into the output's video stream.
//
// Owns the encoder, its stream's settings, the key-frame plan it follows and
// two threads of its own: the conversion thread scales and converts each
// frame (a drawing context's colours, a decoded frame's size and fields), the
// encoder thread encodes them and hands the packets to the multiplexer. The
// callers' side only hands a frame over: take() queues it (a few frames at
// most wait on each stage, so a caller that runs ahead is held back, never
// buffered without bound) and gives it the next place on the constant-rate
// timeline. take() may be called from one thread at a time; open() and
// start()/stop() by the writer's owner.
//
// A frame that cannot be converted or encoded is recorded in the
// WriterFailure given and left out; the encoding goes on so that stop()
// always ends both threads. Threads that cannot be started fail the same way.

#include <QImage>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "FFmpeg.h"
#include "FrameScaler.h"
#include "HdrFrameConverter.h"
#include "KeyFramePlan.h"
#include "OutputMuxer.h"
#include "PictureColours.h"
#include "WriterFailure.h"
#include "lumenta/LMFormats.h"
#include "lumenta/LMFunctions.h"

namespace lumenta {

class VideoEncoder {
public:
    explicit VideoEncoder(WriterFailure& failure) : m_failure(failure) {}
    ~VideoEncoder() { stop(); }
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Opens the encoder for `format` and adds its stream to `muxer`. A DVD
    // stream (the muxer's) brings the format to the DVD's frames and rate;
    // `fields`: a DVD stream coded interlaced, whose decoded frames of fields
    // keep them apart. `plan` holds the times asked to open a group. False
    // (logged) when no encoder or stream can be had.
    bool open(LMFFMovieFileOutputFormat& format, bool fields, OutputMuxer& muxer,
              KeyFramePlan plan);
    bool isOpen() const { return m_encoder != nullptr; }

    // Starts the two threads; false (the failure recorded, none left running)
    // when they cannot be had.
    bool start();
    // Converts and encodes the frames still waiting, flushes the encoder and
    // ends both threads.
    void stop();
    // Frees the encoder (with its threads), the scalers, the frames' memory
    // and the last decoded frame once the file is closed: a writer that has
    // ended holds none of them.
    void release();

    // Takes `source` as the next frame on the output's timeline: a drawing
    // context's copy (`context`) or a decoded frame; null repeats the last
    // decoded frame (of fields: its field shown last, in both).
    void take(FramePtr source, bool context);
    // Frames taken so far (their conversion may still be under way); any
    // thread.
    int64_t taken() const { return m_taken.load(); }
    // A copy of a drawing context's pixels in memory of the encoder's pool,
    // so that the context may be drawn into again while its copy is
    // converted; null when memory cannot be had.
    FramePtr contextCopy(const QImage& image);

private:
    struct Conversion {
        FramePtr source;
        bool context = false;
        int64_t pts = 0;
    };
    struct BufferPoolDeleter {
        void operator()(AVBufferPool* pool) const { av_buffer_pool_uninit(&pool); }
    };
    using BufferPoolPtr = std::unique_ptr<AVBufferPool, BufferPoolDeleter>;

    void runConversions();
    // The frame of the encoder's shape that `job` becomes; null when it is
    // left out.
    FramePtr convert(Conversion& job);
    // A decoded HDR frame is brought to the encoder's shape and to SDR on
    // a converter's own thread while the conversion thread goes on: it
    // starts the next one, then hands on the one before (see m_pendingHdr).
    // False when `job` is no such frame.
    bool startHdr(Conversion& job);
    // Hands on the HDR frame still being converted, if any, once it is done.
    void finishHdr();
    // A repeated frame of fields shows its field shown last in both, so that
    // a still after moving fields never steps back.
    void holdLastField();
    // Hands a frame of the encoder's shape to the encoder thread, in order.
    void submit(FramePtr frame);
    void runEncoder();
    // A frame of the encoder's shape whose memory comes from the pool.
    FramePtr poolFrame();
    // True when `frame` is of the encoder's size and pixel format.
    bool isEncoderShape(const AVFrame* frame) const;

    WriterFailure& m_failure;
    OutputMuxer* m_muxer = nullptr;
    CodecContextPtr m_encoder;
    AVStream* m_stream = nullptr;
    bool m_fields = false;
    KeyFramePlan m_plan;
    // A drawing context has the frame's size: only its colour is brought to
    // 4:2:0, each chroma sample the mean of the two by two it stands for (so
    // a picture whose chroma was spread over two by two comes back exactly).
    FrameScaler m_contextScaler{SWS_AREA};
    FrameScaler m_itemScaler{SWS_BICUBIC};
    FrameScaler m_fieldScaler{SWS_BICUBIC};
    // Two, taking turns: a frame's conversion begins before the one before
    // it is done, so two are converted at once, sharing the export's
    // threads.
    HdrFrameConverter m_hdrConverters[2]{
        HdrFrameConverter(std::max(1, lm_get_export_threads() / 2)),
        HdrFrameConverter(std::max(1, lm_get_export_threads() / 2))};
    struct PendingHdr {
        FramePtr source;
        FramePtr frame;
        int64_t pts = 0;
        int converter = 0;
    };
    std::optional<PendingHdr> m_pendingHdr;
    int m_nextHdrConverter = 0;
    // Memory of the frames handed to the encoder, reused once it lets go,
    // and of the copies of drawing contexts.
    BufferPoolPtr m_framePool;
    BufferPoolPtr m_contextPool;
    std::atomic<int64_t> m_taken{0};

    std::mutex m_conversionMutex;
    std::condition_variable m_conversionChanged;
    std::deque<Conversion> m_conversions;
    bool m_conversionsClosed = false;
    std::thread m_conversionThread;
    FramePtr m_lastItemFrame;     // the last decoded frame converted
    bool m_lastItemHeld = false;  // and made the picture of its last field

    std::mutex m_queueMutex;
    std::condition_variable m_queueChanged;
    std::deque<FramePtr> m_queue;
    bool m_queueClosed = false;
    std::thread m_encoderThread;
};

}  // namespace lumenta
