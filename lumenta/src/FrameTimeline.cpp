#include "FrameTimeline.h"

#include <QDebug>
#include <algorithm>
#include <cmath>

#include "lumenta/LMFunctions.h"

namespace lumenta {

void FrameTimeline::write(const LMFFItem::Data& data)
{
    if (isOfOtherFieldRate(data) && writeAtFieldRate(data)) {
        return;
    }
    finishRun();
    const double place =
        static_cast<double>(data.time - data.realStart) / AV_TIME_BASE * av_q2d(m_rate);
    const int64_t index = placeOf(data);
    if (index < m_sink.taken()) {
        // Behind the timeline: dropped, but kept as the nearest picture of
        // a piece's first frames until a later one comes.
        m_droppedFrame.reset(av_frame_clone(data.frame.get()));
        m_droppedPlace = place;
        m_droppedStart = data.realStart;
        return;
    }
    // The decoded frame itself (a new reference, no copy) goes to be scaled.
    FramePtr source(av_frame_clone(data.frame.get()));
    if (!source) {
        m_failure.fail(QStringLiteral("no memory for a frame"), 0);
        return;
    }
    const int64_t gapLimit = m_sink.taken() + 10 * llround(av_q2d(m_rate));
    if (m_itemTaken && m_takenStart != data.realStart) {
        // A new piece (a cut) opens on its own frame nearest each of its first
        // places, never on the frame the piece before ended with.
        const bool dropped = m_droppedFrame && m_droppedStart == data.realStart;
        while (m_sink.taken() < qMin(index, gapLimit)) {
            const auto at = static_cast<double>(m_sink.taken());
            if (dropped && at - m_droppedPlace < place - at) {
                m_sink.take(FramePtr(av_frame_clone(m_droppedFrame.get())));
            } else {
                m_sink.take(FramePtr(av_frame_clone(source.get())));
            }
        }
    }
    // A gap in the source repeats the frame before it; at most ten seconds.
    while (m_itemTaken && m_sink.taken() < qMin(index, gapLimit)) {
        m_sink.take(nullptr);
    }
    m_itemTaken = true;
    m_takenStart = data.realStart;
    m_droppedFrame.reset();
    m_sink.take(std::move(source));
}

int64_t FrameTimeline::placeOf(const LMFFItem::Data& data) const
{
    // How far the frame's time may be from its true one: half a tick of its
    // stream's time base, and half a microsecond, rounded up; no more than a
    // tenth of a place (a time base of whole frames, as AVI's, holds the
    // frames' times exactly). Taken as that much earlier, a frame halfway
    // between two places goes to the earlier, and one on a place to that
    // place, whichever way its time was rounded.
    const AVRational tick = data.timeBase.num > 0 && data.timeBase.den > 0
                                ? data.timeBase
                                : AVRational{1, AV_TIME_BASE};
    const int64_t halfTick =
        av_rescale_rnd(tick.num, AV_TIME_BASE, 2 * int64_t(tick.den), AV_ROUND_UP) + 1;
    const int64_t tenthOfAPlace = int64_t(m_rate.den) * AV_TIME_BASE / (10 * int64_t(m_rate.num));
    const int64_t slack = std::max<int64_t>(1, std::min(halfTick, tenthOfAPlace));
    const int64_t time = data.time - data.realStart - slack;
    // The place is the least k not below time * rate - 1/2.
    const int64_t perPlace = 2 * int64_t(m_rate.den) * AV_TIME_BASE;
    return av_rescale_rnd(2 * time * m_rate.num - int64_t(m_rate.den) * AV_TIME_BASE, 1, perPlace,
                          AV_ROUND_UP);
}

void FrameTimeline::hold(LMMediaTime outputTime)
{
    if (!m_itemTaken) {
        return;
    }
    // The place nearest the time ends the held stretch.
    const int64_t frames = av_rescale_rnd(outputTime, m_rate.num,
                                          int64_t(m_rate.den) * AV_TIME_BASE, AV_ROUND_NEAR_INF);
    while (m_sink.taken() < frames) {
        m_sink.take(nullptr);
    }
}

bool FrameTimeline::isOfOtherFieldRate(const LMFFItem::Data& data) const
{
    if (!m_fields || m_fieldRateRefused || !data.frame->interlaced_frame ||
        data.frameDuration <= 0) {
        return false;
    }
    // The source's frame in output frames: a rate within a hundredth of the
    // output's keeps its fields as they are.
    const double frames = static_cast<double>(data.frameDuration) / AV_TIME_BASE * av_q2d(m_rate);
    return std::abs(frames - 1.0) > 0.01;
}

bool FrameTimeline::writeAtFieldRate(const LMFFItem::Data& data)
{
    if (!m_fieldRate) {
        m_fieldRate = std::make_unique<FieldRateConverter>(m_rate, lm_get_export_threads());
    }
    if (!m_fieldRate->isRunning() || m_fieldRateStart != data.realStart) {
        // A piece of its own starts at the output's next place.
        finishRun();
        m_fieldRate->start(m_sink.taken());
        m_fieldRateStart = data.realStart;
    }
    const double rate = av_q2d(m_rate);
    const double place = static_cast<double>(data.time - data.realStart) / AV_TIME_BASE * rate;
    const double length = static_cast<double>(data.frameDuration) / AV_TIME_BASE * rate;
    std::vector<FramePtr> done;
    if (!m_fieldRate->push(data.frame.get(), place, length, done)) {
        // Kept as they are, rather than lost.
        m_fieldRateRefused = true;
        m_runEnd = 0;
        qWarning() << "Lumenta: the fields are written at their own rate";
        return false;
    }
    takeConverted(done, data.realStart);
    m_runEnd = m_fieldRate->end();
    return true;
}

void FrameTimeline::finishRun()
{
    if (!m_fieldRate || !m_fieldRate->isRunning()) {
        return;
    }
    std::vector<FramePtr> done;
    m_fieldRate->finish(done);
    takeConverted(done, m_fieldRateStart);
    m_runEnd = 0;
}

void FrameTimeline::takeConverted(std::vector<FramePtr>& frames, LMMediaTime realStart)
{
    for (FramePtr& frame : frames) {
        m_sink.take(std::move(frame));
        m_itemTaken = true;
        m_takenStart = realStart;
        m_droppedFrame.reset();
    }
}

}  // namespace lumenta
