/*
 * Applies one tolerance, a tenth of a second in the default time base, to two questions about a
 * movie's media. The first is whether they hold what is played up to a given time. The second is
 * whether a file has grown since it was probed.
 */
#include "model/SourceReach.h"

#include <algorithm>

#include "lumenta/LMFunctions.h"
#include "lumenta/LMMediaSource.h"

bool SourceReach::reachesEnd(const IMovie& movie, LMMediaTime end)
{
    const LMMediaTime tolerance =
        static_cast<LMMediaTime>(LengthTolerance * lm_default_time_base());
    // A clip made before its file's frames were measured may reach what the
    // file claims.
    const QList<LMMedia::Ptr> medias = movie.medias();
    LMMediaTime claimedBeyond = 0;
    for (const LMMedia::Ptr& media : medias) {
        claimedBeyond = std::max(claimedBeyond, media->claimedDuration() - media->duration());
    }
    // The movie may fall short of `end` by the largest gap between a media's claimed and measured
    // duration, plus the tolerance; for example, with a 10 s movie, a 12 s end and one media
    // claiming 1.95 s more than it measured, 12 − 10 − 1.95 = 0.05 s, which is within 0.1 s.
    if (end - movie.duration() - claimedBeyond > tolerance) {
        return false;
    }
    return std::none_of(medias.begin(), medias.end(), [&](const LMMedia::Ptr& media) {
        // Each media is checked only up to the lesser of its own length and `end`, less the
        // tolerance, so a packet missing in the last tenth of a second does not count as ending
        // before.
        const LMMediaTime last = std::min(end, media->duration()) - tolerance;
        return media->reachesTime(last) == LMMedia::Reach::EndsBefore;
    });
}

std::optional<LMMediaTime> SourceReach::grownLength(const IMovie& movie)
{
    const LMMediaTime tolerance =
        static_cast<LMMediaTime>(LengthTolerance * lm_default_time_base());
    for (const LMMedia::Ptr& media : movie.medias()) {
        if (!media->changedSinceProbe()) {
            continue;
        }
        LMMediaTime now = 0;
        // The file is probed again from its URL, and the longest of the freshly made media gives
        // its length now.
        for (const LMMedia::Ptr& probed :
             LMMediaSource::mediaWithPath(media->url())->createMedias()) {
            now = std::max(now, probed->duration());
        }
        if (now - media->duration() > tolerance) {
            return now;
        }
    }
    return std::nullopt;
}
