#pragma once
// The writer's audio encoder: interleaved samples in, encoder frames out to
// the output's audio stream.
//
// Owns the encoder, the resampler from the input format to the encoder's and
// the samples waiting for a whole encoder frame. Samples are written from
// any thread (one call at a time: every call that touches the samples holds
// the encoder's lock), each call encoding the whole frames it completes. A
// stream that follows its video (a DVD's: its audio never runs past the end
// of its video, so that an authored cell ending at the stream's length keeps
// the last video unit) holds its frames back until enough video was taken;
// release() lets them go, finish() drops what would still run past the video
// and pads the last frame with silence. A conversion or encoding that fails,
// or memory that cannot be had, is recorded in the WriterFailure given and
// the samples of that call are lost.

#include <functional>
#include <mutex>

#include "FFmpeg.h"
#include "OutputMuxer.h"
#include "WriterFailure.h"
#include "lumenta/LMFormats.h"

namespace lumenta {

class AudioEncoder {
public:
    explicit AudioEncoder(WriterFailure& failure) : m_failure(failure) {}

    // Opens the encoder for `format` and adds its stream to `muxer`; a DVD
    // stream (the muxer's) brings the format to the DVD's AC-3. Its input is
    // then interleaved float at the format's rate and layout. False (logged)
    // when no encoder or stream can be had.
    bool open(LMFFMovieFileOutputFormat& format, OutputMuxer& muxer);
    bool isOpen() const { return m_encoder != nullptr; }

    // The format the encoder takes (open only).
    LMFFAudioFormat outputFormat() const;
    // The format write() takes.
    LMFFAudioFormat inputFormat() const { return m_input; }
    void setInputFormat(const LMFFAudioFormat& format);

    // Holds the audio within the video: `videoFrames` tells how many video
    // frames of `frameRate` were taken so far. Before the first write.
    void followVideo(std::function<int64_t()> videoFrames, AVRational frameRate);

    // Takes `frames` sample frames of the input format and encodes the
    // whole encoder frames they complete.
    void write(const uint8_t* buffer, int frames);
    // Encodes what the video taken since lets go.
    void release();
    // Encodes what is left (the last frame padded with silence, what runs
    // past the video dropped) and flushes the encoder.
    void finish();

private:
    // The samples the video lets the stream reach, in the encoder's rate.
    int64_t allowedEnd() const;
    void encode(bool final);
    bool ensureResampler();

    WriterFailure& m_failure;
    OutputMuxer* m_muxer = nullptr;
    CodecContextPtr m_encoder;
    AVStream* m_stream = nullptr;
    std::mutex m_mutex;
    LMFFAudioFormat m_input;
    SwrPtr m_resampler;
    AudioFifoPtr m_fifo;
    int64_t m_samplesSent = 0;
    std::function<int64_t()> m_videoFrames;
    AVRational m_frameRate{0, 1};
};

}  // namespace lumenta
