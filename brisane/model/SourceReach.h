#pragma once
// Whether a movie's files hold what is played from it up to a time: the
// length their containers claim, and their packets too
// (LMMedia::reachesTime), within a tenth of a second. The one rule that the
// import of a clip (SectionDataResource) and the check before production
// (ProjectSourceCheck) both apply, so that a clip the import makes is one
// production takes. Any thread; it blocks while the files are read.

#include <optional>

#include "lumenta/IMovie.h"

class SourceReach {
public:
    SourceReach() = delete;

    // A source shorter than what is played from it by more than this
    // (seconds) has been cut short.
    static constexpr double LengthTolerance = 0.1;

    static bool reachesEnd(const IMovie& movie, LMMediaTime end);

    // The length a movie's file has now, probed afresh, when it has changed
    // since the movie was made of it (LMMedia::changedSinceProbe) and now
    // lasts longer than the movie by more than LengthTolerance: a recording
    // that was still being written. Nothing otherwise; it reads the file
    // only when its stamp changed.
    static std::optional<LMMediaTime> grownLength(const IMovie& movie);
};
