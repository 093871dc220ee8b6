#include "model/SourceReach.h"

#include <algorithm>

#include "lumenta/LMFunctions.h"

bool SourceReach::reachesEnd(const IMovie& movie, LMMediaTime end)
{
    const LMMediaTime tolerance =
        static_cast<LMMediaTime>(LengthTolerance * lm_default_time_base());
    if (end - movie.duration() > tolerance) {
        return false;
    }
    const QList<LMMedia::Ptr> medias = movie.medias();
    return std::none_of(medias.begin(), medias.end(), [&](const LMMedia::Ptr& media) {
        const LMMediaTime last = std::min(end, media->duration()) - tolerance;
        return media->reachesTime(last) == LMMedia::Reach::EndsBefore;
    });
}
