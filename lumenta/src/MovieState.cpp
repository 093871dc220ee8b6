/*
 * Copies parts of the movie's state out under its mutex, so each snapshot is consistent, and
 * raises the latest video time without a lock.
 */
#include "MovieState.h"

#include <QtGlobal>

namespace lumenta {

EditSettings MovieState::snapshot() const
{
    std::lock_guard lock(mutex);
    return edits;
}

MovieState::Video MovieState::video() const
{
    std::lock_guard lock(mutex);
    return {videoMedia, videoStream, readingSpan};
}

MovieState::Audio MovieState::audio() const
{
    std::lock_guard lock(mutex);
    return {audioMedia, audioStreamIndexLocked(), volume};
}

int MovieState::audioStreamIndexLocked() const
{
    if (!audioMedia || audioStreams.isEmpty()) {
        return -1;
    }
    // A selection past either end is clamped: with three streams, a selectedAudio of 5 picks the
    // third.
    return audioStreams.value(qBound(0, selectedAudio, int(audioStreams.size()) - 1)).index;
}

void MovieState::noteVideoTime(LMMediaTime time)
{
    LMMediaTime seen = maxVideoTime.load();
    while (time > seen && !maxVideoTime.compare_exchange_weak(seen, time)) {
    }
}

}  // namespace lumenta
