#include "FieldSurvey.h"

#include <QDebug>
#include <algorithm>

#include "FFmpeg.h"

namespace lumenta {

namespace {

// Packets read at one place before it is given up: enough to reach and
// decode the key picture the seek lands before.
constexpr int kPacketsAtAPlace = 512;

// The first picture the decoder gives from where the input was sought; null
// when none comes within the place's packets.
FramePtr firstPicture(AVFormatContext* input, AVCodecContext* decoder, const AVStream* stream)
{
    PacketPtr packet = makePacket();
    FramePtr frame = makeFrame();
    if (!packet || !frame) {
        return nullptr;
    }
    bool demuxEnd = false;
    for (int n = 0; n < kPacketsAtAPlace; ++n) {
        feedDecoder(input, packet.get(), decoder, stream, demuxEnd, "video");
        const int ret = avcodec_receive_frame(decoder, frame.get());
        if (ret >= 0) {
            return frame;
        }
        if (ret != AVERROR(EAGAIN)) {
            return nullptr;
        }
    }
    return nullptr;
}

}  // namespace

LMStreamInfo::FieldOrder FieldSurvey::interlacedOrder(const QString& url, int streamIndex,
                                                      LMMediaTime startTime, LMMediaTime duration)
{
    FormatInputPtr input = openInput(url, Probe::UnlessRecorded, streamIndex);
    if (!input || streamIndex < 0 || streamIndex >= static_cast<int>(input->nb_streams)) {
        return LMStreamInfo::FieldOrder::Progressive;
    }
    const AVStream* stream = input->streams[streamIndex];
    CodecContextPtr decoder = openDecoder(stream, 1);
    if (!decoder) {
        return LMStreamInfo::FieldOrder::Progressive;
    }
    // The start itself is what the probe saw.
    const int places =
        static_cast<int>(std::clamp<LMMediaTime>(duration / AV_TIME_BASE, 1, kPlaces));
    for (int place = 1; place < places; ++place) {
        const LMMediaTime at = startTime + duration * place / places;
        if (av_seek_frame(input.get(), -1, at, AVSEEK_FLAG_BACKWARD) < 0) {
            break;
        }
        avcodec_flush_buffers(decoder.get());
        const FramePtr picture = firstPicture(input.get(), decoder.get(), stream);
        if (picture && picture->interlaced_frame) {
            qInfo().noquote() << "Lumenta: the pictures of" << url << "are interlaced from about"
                              << lm_ff_time_to_double(at - startTime) << "s on";
            return picture->top_field_first ? LMStreamInfo::FieldOrder::TopFirst
                                            : LMStreamInfo::FieldOrder::BottomFirst;
        }
    }
    return LMStreamInfo::FieldOrder::Progressive;
}

}  // namespace lumenta
