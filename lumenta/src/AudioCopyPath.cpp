/*
 * Packets are read only when asked for. The reader is opened and sought lazily under the lock, and
 * each packet's end is written back into the shared movie position.
 */
#include "AudioCopyPath.h"

#include "LMFFItemData.h"

namespace lumenta {

std::unique_ptr<LMFFItem> AudioCopyPath::next(const MovieState::Audio& audio)
{
    // With no stream selected, this returns null before the lock is taken and before any reader is
    // opened.
    if (!audio.media || audio.index < 0) {
        return nullptr;
    }
    std::lock_guard lock(m_mutex);
    if (!m_opened) {
        m_opened = true;
        // Only the selected stream's index is read. The flag is set before opening, so an open
        // that fails is not retried until close() clears it.
        m_reader.open(audio.media->url(), audio.index, audio.media->startTime(),
                      audio.media->duration(), 1);
        m_needsSeek = true;
    }
    if (m_needsSeek) {
        m_needsSeek = false;
        m_reader.seek(m_state.position.load());
    }
    auto data = std::make_unique<LMFFItem::Data>();
    data->video = false;
    data->packet = m_reader.nextPacket();
    if (!data->packet) {
        return nullptr;
    }
    data->timeBase = m_reader.timeBase();
    data->containerStart = m_reader.containerStart();
    // A packet without a pts is timed by its dts; one with neither leaves the position where it
    // was. Example: a pts of 90000 in a 1/90000 time base with container start 0 gives 1000000 µs,
    // and a duration of 2880 ticks moves the position to 1032000.
    const int64_t pts = data->packet->pts != AV_NOPTS_VALUE ? data->packet->pts : data->packet->dts;
    if (pts != AV_NOPTS_VALUE) {
        data->time =
            av_rescale_q(pts, data->timeBase, AVRational{1, AV_TIME_BASE}) - data->containerStart;
        m_state.position = data->time + av_rescale_q(data->packet->duration, data->timeBase,
                                                     AVRational{1, AV_TIME_BASE});
    }
    return std::make_unique<LMFFItem>(std::move(data));
}

void AudioCopyPath::seekLater()
{
    std::lock_guard lock(m_mutex);
    m_needsSeek = true;
}

void AudioCopyPath::close()
{
    std::lock_guard lock(m_mutex);
    // A fresh reader drops the old demuxer, so the next packet reopens the file and seeks to the
    // movie's position.
    m_reader = VideoFrameReader();
    m_opened = false;
    m_needsSeek = true;
}

}  // namespace lumenta
