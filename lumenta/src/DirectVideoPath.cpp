/*
 * Hands on one video stream's items up to a requested time, reading through a reader of its own
 * that `deliver()` opens once and then keeps. `deliver()` seeks only when the requested time
 * leaves the reader's current run. It then takes items first from `m_pending`, then from
 * `readItem()`, and passes each to the caller's action. The first item that lies past the
 * requested time is held back for the next call. `release()` and `flush()` reset the opened,
 * positioned and pending state that `deliver()` tests.
 */
#include "DirectVideoPath.h"

#include "LMFFItemData.h"
#include "lumenta/LMFunctions.h"

namespace lumenta {

void DirectVideoPath::deliver(const MovieState::Video& video, LMMediaTime time, bool decode,
                              const std::function<void(LMFFItem*)>& action,
                              const std::function<bool()>& stopped)
{
    // The lock is held while `action` runs, so an action must not call back into this path.
    std::lock_guard lock(m_mutex);
    const LMMedia::Ptr& media = video.media;
    if (!media) {
        action(nullptr);
        return;
    }
    if (!m_opened) {
        m_opened = true;
        m_reader.open(media->url(), video.stream.index, media->startTime(), media->duration(),
                      lm_get_export_decoder_threads(), video.span);
    }
    const LMMediaTime frame = m_reader.frameDuration();
    // With 25 fps (frame 40000) and `m_last` at 10000000, a request for 9950000 seeks because
    // 9990000 < 10000000, and so does one for 15100000.
    if (!m_positioned || time + frame < m_last || time > m_last + 5 * AV_TIME_BASE) {
        m_reader.seek(time);
        // An item held back from before the seek would be out of place after it.
        m_pending.reset();
        m_positioned = true;
        m_last = time;
    }
    // Time 1000000 with frame 40000 gives a limit of 1020000, so an item at 1040000 is past it.
    const LMMediaTime limit = time + frame / 2;
    int zoomType = 0;
    {
        // The zoom type is read once, so every item of this call is fitted the same way.
        std::lock_guard stateLock(m_state.mutex);
        zoomType = m_state.edits.zoomType;
    }
    int delivered = 0;
    for (;;) {
        if (stopped && stopped()) {
            return;
        }
        std::unique_ptr<LMFFItem> item =
            m_pending ? std::move(m_pending) : readItem(decode, zoomType);
        if (!item) {
            if (delivered == 0) {
                action(nullptr);
            }
            return;
        }
        // An item past the limit is kept only when something was already delivered; otherwise it
        // is delivered and the loop ends below, so each call yields at least one item.
        if (item->time() > limit && delivered > 0) {
            m_pending = std::move(item);
            return;
        }
        // `m_last` only grows; a packet without timestamps takes this value in `readItem()`.
        m_last = qMax(m_last, item->time());
        m_state.noteVideoTime(item->time());
        action(item.get());
        ++delivered;
        if (item->time() > limit) {
            return;
        }
    }
}

void DirectVideoPath::release()
{
    std::lock_guard lock(m_mutex);
    m_reader = VideoFrameReader();
    m_shapeFit.release();
    m_opened = false;
    m_positioned = false;
    m_pending.reset();
}

void DirectVideoPath::flush()
{
    std::lock_guard lock(m_mutex);
    m_positioned = false;
    m_pending.reset();
    m_state.maxVideoTime = 0;
}

double DirectVideoPath::streamShape() const
{
    const AVStream* stream = m_reader.stream();
    // A stream of unknown size gives a shape of 0.
    if (!stream || stream->codecpar->width < 1 || stream->codecpar->height < 1) {
        return 0.0;
    }
    // 720x576 with sample aspect 16/15 gives 720 × 16/15 / 576 = 1.333.
    return stream->codecpar->width * av_q2d(m_reader.sampleAspect(nullptr)) /
           stream->codecpar->height;
}

std::unique_ptr<LMFFItem> DirectVideoPath::readItem(bool decode, int zoomType)
{
    auto data = std::make_unique<LMFFItem::Data>();
    data->video = true;
    if (decode) {
        FramePtr frame = m_reader.nextFrame();
        if (!frame) {
            return nullptr;
        }
        const AVRational aspect = m_reader.sampleAspect(frame.get());
        data->frame = m_shapeFit.fit(std::move(frame), aspect, streamShape(), zoomType);
        data->time = data->frame->pts;
        data->timeBase = m_reader.timeBase();
        data->frameDuration = m_reader.frameDuration();
    } else {
        data->packet = m_reader.nextPacket();
        if (!data->packet) {
            return nullptr;
        }
        data->timeBase = m_reader.timeBase();
        data->containerStart = m_reader.containerStart();
        // A packet without pts falls back to its dts.
        const int64_t pts =
            data->packet->pts != AV_NOPTS_VALUE ? data->packet->pts : data->packet->dts;
        // With time base 1/90000 and pts 180000, the time is 2000000 µs less the container start.
        data->time = pts == AV_NOPTS_VALUE
                         ? m_last
                         : av_rescale_q(pts, data->timeBase, AVRational{1, AV_TIME_BASE}) -
                               data->containerStart;
    }
    return std::make_unique<LMFFItem>(std::move(data));
}

}  // namespace lumenta
