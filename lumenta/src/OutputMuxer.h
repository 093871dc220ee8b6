#pragma once
// The writer's multiplexer: the output file, its streams and the packets
// written into it.
//
// Owns the FFmpeg output context and the file. The container follows the
// path's extension: ".dvd" is a DVD program stream (2048-byte packs at the
// DVD's mux rate), ".dvdpart" a NUT file of DVD streams without syncpoints
// (to be read once from its start: it cannot be searched), anything else what
// FFmpeg guesses from the name. Streams are added while the file is being
// prepared, by the encoders or as copies of a media file's stream; start()
// then creates the file and writes its header, finish() its trailer.
//
// Packets may be written from any thread once started: each is rescaled from
// its codec's time base to its stream's and interleaved under one lock (the
// container is not thread-safe). A packet, encoder or trailer that fails is
// recorded in the WriterFailure given and the writing goes on; the caller
// then abandons the file. The rest is called by the writer's owner.

#include <QString>
#include <mutex>

#include "FFmpeg.h"
#include "LMFFItemData.h"
#include "WriterFailure.h"
#include "lumenta/LMMedia.h"

namespace lumenta {

class OutputMuxer {
public:
    explicit OutputMuxer(WriterFailure& failure) : m_failure(failure) {}
    ~OutputMuxer() { close(); }
    OutputMuxer(const OutputMuxer&) = delete;
    OutputMuxer& operator=(const OutputMuxer&) = delete;

    // Makes the output context for `path` unless there is one; false (logged)
    // when the path is empty or names no container.
    bool prepare(const QString& path);
    bool isPrepared() const { return m_output != nullptr; }
    // The DVD's encoding rules apply (".dvd" or ".dvdpart"), and its program
    // stream is written (".dvd").
    bool isDvd() const { return m_dvd; }
    bool isDvdContainer() const { return m_dvdContainer; }
    // The container's own codecs, and whether its encoders must put their
    // headers apart. Prepared only.
    AVCodecID defaultVideoCodec() const { return m_output->oformat->video_codec; }
    AVCodecID defaultAudioCodec() const { return m_output->oformat->audio_codec; }
    bool needsGlobalHeader() const { return m_output->oformat->flags & AVFMT_GLOBALHEADER; }

    // A stream of the encoder's parameters and time base; null when it cannot
    // be added.
    AVStream* addStream(const AVCodecContext* encoder);
    // A stream that copies the first video (or audio) stream of `media`; null
    // when it has none or cannot be read.
    AVStream* copyStream(const LMMedia::Ptr& media, bool video);

    // Creates the file at `path` and writes its header; false (logged) when
    // it cannot. A header that fails removes the file.
    bool start(const QString& path);
    // Writes a packet whose times count in `codecTimeBase`.
    void writePacket(AVPacket* packet, AVStream* stream, AVRational codecTimeBase);
    // Writes a copied packet with its times moved from its piece's to the
    // output's timeline.
    void writeCopied(const LMFFItem::Data& data, AVStream* stream);
    // Writes the packets the encoder has ready (all of them, flushing it,
    // when `flush`).
    void drain(AVCodecContext* encoder, AVStream* stream, bool flush);
    // Writes the trailer and closes the file.
    void finish();
    // Closes the file and removes it.
    void abandon();

private:
    void close();

    WriterFailure& m_failure;
    QString m_path;
    AVFormatContext* m_output = nullptr;
    bool m_dvd = false;
    bool m_dvdContainer = false;
    std::mutex m_mutex;
};

}  // namespace lumenta
