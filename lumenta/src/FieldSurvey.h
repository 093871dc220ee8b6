#pragma once
// Whether a picture stream that a probe found progressive is interlaced
// further on. A probe looks at a stream's first pictures only, and a
// recording that changes from progressive to interlaced part way (a camera
// switched over, recordings joined end to end) shows it a progressive start.
//
// The stream is sought to places spread over its length, a second or more
// apart, and the first picture decoded at each is looked at: the file is
// never read whole. An interlaced stretch shorter than the places are apart
// may go unseen.
//
// Any thread; it blocks while it reads.

#include <QString>

#include "lumenta/LMMediaTime.h"
#include "lumenta/LMStreamInfo.h"

namespace lumenta {

class FieldSurvey {
public:
    FieldSurvey() = delete;

    // The most places looked at.
    static constexpr int kPlaces = 32;

    // The field order of the first interlaced picture found at the places
    // over the `duration` of stream `streamIndex` of `url` (on the media's
    // timeline, which starts at `startTime` on the container's clock);
    // Progressive when none is found, and when the file cannot be read.
    static LMStreamInfo::FieldOrder interlacedOrder(const QString& url, int streamIndex,
                                                    LMMediaTime startTime, LMMediaTime duration);
};

}  // namespace lumenta
