#pragma once
// Which frames of a video stream are key frames, so that an authored chapter
// opens on the picture of its own time and a DVD cell can start there.
//
// Owns the frames asked to open a group of their own (by their place on the
// output's constant-rate timeline) and the key frames planned for them. It
// is set up by the writer's owner before the encoder opens, then only read:
// pictureTypeAt() is called on the conversion thread. It cannot fail; times
// at or before the start ask for nothing (the first frame is a key frame
// anyway).

#include <QList>
#include <QSet>

#include "FFmpeg.h"
#include "lumenta/LMMediaTime.h"

namespace lumenta {

class KeyFramePlan {
public:
    // Frames of one group of pictures in a DVD stream at the frame rate
    // (a scene change may start a group early).
    static int dvdGroupFrames(int framerate, int frameTime);

    // The output times that are to open a group, at `rate` frames a second:
    // each on the frame nearest it.
    void setTimes(const QList<LMMediaTime>& times, AVRational rate);
    // Plans the key frames for an encoder that puts one of its own every
    // `gopSize` frames; `dvd`: each at least 0.4 s after the one before, as
    // the DVD multiplexer needs to start a video unit there.
    void plan(int gopSize, AVRational rate, bool dvd);

    // The picture type the frame at `index` is to be coded as: a key frame,
    // a reference frame (the one before a group asked for), or the encoder's
    // choice (AV_PICTURE_TYPE_NONE).
    AVPictureType pictureTypeAt(int64_t index) const;
    const QSet<int64_t>& keyFrames() const { return m_keyFrames; }

private:
    QList<int64_t> m_asked;  // sorted
    QSet<int64_t> m_keyFrames;
};

}  // namespace lumenta
