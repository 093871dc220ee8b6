#include "KeyFramePlan.h"

#include <algorithm>
#include <utility>

namespace lumenta {

int KeyFramePlan::dvdGroupFrames(int framerate, int frameTime)
{
    // The B-frame pattern makes a group one frame longer than its size when
    // that is odd, so PAL asks for 14 to stay within the 15 frames allowed.
    const bool ntsc = static_cast<double>(framerate) / std::max(frameTime, 1) > 26.0;
    return ntsc ? 18 : 14;
}

void KeyFramePlan::setTimes(const QList<LMMediaTime>& times, AVRational rate)
{
    m_asked.clear();
    for (const LMMediaTime time : times) {
        if (time > 0) {
            m_asked << av_rescale(time, rate.num, int64_t(rate.den) * AV_TIME_BASE);
        }
    }
    std::sort(m_asked.begin(), m_asked.end());
}

// The key frames of the stretches that lead up to the frames asked for. The
// DVD multiplexer starts a video unit (where a cell can begin) only at a key
// frame at least 0.4 s after the unit before it, and the encoder puts a key
// frame of its own gopSize frames after the last one. So each stretch gets
// key frames of its own, at most gopSize - 2 frames apart (the encoder then
// never adds one), the last of them at least 0.4 s before the frame asked:
// where a full group would come closer, the rest is split in two halves.
void KeyFramePlan::plan(int gopSize, AVRational rate, bool dvd)
{
    m_keyFrames.clear();
    const int64_t step = std::max(1, gopSize - 2);
    const int64_t minimum =
        dvd ? av_rescale_rnd(4, rate.num, int64_t(rate.den) * 10, AV_ROUND_UP) : 0;
    int64_t from = 0;
    for (const int64_t target : std::as_const(m_asked)) {
        if (target <= from) {
            continue;
        }
        while (target - from > step) {
            if (target - from - step >= minimum) {
                from += step;
            } else {
                from += (target - from) / 2;
                m_keyFrames.insert(from);
                break;
            }
            m_keyFrames.insert(from);
        }
        m_keyFrames.insert(target);
        from = target;
    }
}

// A key frame asked for opens a group whose first picture shown is the key
// frame itself: the picture before it is made a reference of the group
// before, so that no B-picture shown ahead of the key frame is coded after it
// (MPEG-2's closed groups would also turn scene detection off).
AVPictureType KeyFramePlan::pictureTypeAt(int64_t index) const
{
    if (m_keyFrames.contains(index)) {
        return AV_PICTURE_TYPE_I;
    }
    return m_asked.contains(index + 1) ? AV_PICTURE_TYPE_P : AV_PICTURE_TYPE_NONE;
}

}  // namespace lumenta
