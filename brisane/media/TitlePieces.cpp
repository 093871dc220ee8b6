/*
 * Splits one trimmed range of a single movie file into clip items that cover it end to end, each
 * on its own cloned movie, with cut frames chosen so that the slowest piece is as short as the
 * plans allow. split checks the range, turns chapter times into frames and asks bestCuts for the
 * cuts. bestCuts builds even cuts for each piece count with cutFrames, asks the file once for the
 * key frames of all of them, moves cuts with cutNearKeyFrames and scores each plan with
 * slowestPiece. Frames and times convert through frameTimeOf and frameAt, at framerate / frameTime
 * frames per second in lm_default_time_base ticks.
 */
#include "media/TitlePieces.h"

#include <QHash>
#include <cmath>
#include <optional>

#include "lumenta/LMFFMovieFileOutput.h"
#include "lumenta/LMFunctions.h"

// Multiplies before dividing so integer ticks lose no more than the last division; for example,
// frame 30 at 30000/1001 gives 1.001 s in ticks. A framerate below 1 is taken as 1.
LMMediaTime TitlePieces::frameTimeOf(int64_t frame, int framerate, int frameTime)
{
    return frame * frameTime * lm_default_time_base() / std::max(framerate, 1);
}

// The inverse of frameTimeOf, rounded to the nearest frame by adding half a frame's ticks before
// the integer division.
int64_t TitlePieces::frameAt(LMMediaTime time, int framerate, int frameTime)
{
    const int64_t ticks = int64_t(std::max(frameTime, 1)) * lm_default_time_base();
    return (time * std::max(framerate, 1) + ticks / 2) / ticks;
}

// Cuts fall on multiples of `group`: for 900 frames, 3 pieces and a group of 15, share is 20 and
// the cuts are 0, 300 and 600. A chapter at 310 is within one group of 300, so that cut becomes
// 310. The first entry is always 0.
QList<int64_t> TitlePieces::cutFrames(int64_t frames, int count, int64_t group,
                                      const QList<int64_t>& chapterFrames)
{
    QList<int64_t> cuts{0};
    group = std::max<int64_t>(group, 1);
    const double share = static_cast<double>(frames) / std::max(count, 1) / group;
    for (int k = 1; k < count; ++k) {
        int64_t cut = std::llround(share * k) * group;
        // A chapter this close to the cut would open a group too near the
        // piece's first picture to start a VOBU of its own: cut on it.
        int64_t nearest = group + 1;
        for (const int64_t chapter : chapterFrames) {
            if (std::abs(chapter - cut) < std::abs(nearest)) {
                nearest = chapter - cut;
            }
        }
        if (std::abs(nearest) <= group) {
            cut += nearest;
        }
        // Drops a cut that rounding or a chapter shift left at or before the previous cut, or at
        // or past the end, so the cuts stay strictly increasing below `frames`.
        if (cut > cuts.last() && cut < frames) {
            cuts << cut;
        }
    }
    return cuts;
}

// `before` is the key frame at or before the cut (negative when unknown), `after` a key frame past
// it. Example: cut 300, before 200, group 15 gives 85 dropped; after 320 rounds up to 330, and 30
// < 42.5, so the cut moves to 330 if it lies between previous and next.
int64_t TitlePieces::cutNearKeyFrames(int64_t cut, int64_t before, int64_t after, int64_t group,
                                      int64_t previous, int64_t next)
{
    group = std::max<int64_t>(group, 1);
    // In frames kept: a dropped frame costs half of one. Moving a cut back
    // makes its piece as much longer as it saves, so only a key frame after
    // the cut can pay.
    const double dropped =
        before >= 0 && before < cut ? std::max<int64_t>(0, cut - before - group) : 0;
    // No key frame after the cut (after ≤ cut, including -1) leaves nothing to move to.
    if (after <= cut) {
        return cut;
    }
    const int64_t moved = (after + group - 1) / group * group;
    const bool cheaper = static_cast<double>(moved - cut) < dropped / 2;
    return cheaper && moved > previous && moved < next ? moved : cut;
}

// Times are relative to the piece's first frame. A chapter on `first` is left out, as the piece
// opens there; a chapter on `end` is added last.
QList<LMMediaTime> TitlePieces::pieceKeyFrameTimes(int64_t first, int64_t end,
                                                   const QList<int64_t>& chapterFrames,
                                                   int framerate, int frameTime)
{
    QList<LMMediaTime> times;
    for (const int64_t chapter : chapterFrames) {
        if (chapter > first && chapter < end) {
            times << frameTimeOf(chapter - first, framerate, frameTime);
        }
    }
    if (chapterFrames.contains(end)) {
        times << frameTimeOf(end - first, framerate, frameTime);
    }
    return times;
}

// A new movie opened on the same medias, with the picture, audio, subtitle stream and output
// settings copied; null when the medias do not open.
LMFFMovie::Ptr TitlePieces::cloneMovie(const LMFFMovie& movie)
{
    auto copy = LMFFMovie::create();
    if (!copy->openMedias(movie.medias())) {
        return nullptr;
    }
    copy->setSelectAudioStreams(movie.selectAudioStreams());
    copy->setSelectSubtitleStreams(movie.selectSubtitleStreams());
    copy->setHflip(movie.hflip());
    copy->setVflip(movie.vflip());
    copy->setRotate(movie.rotate());
    copy->setBrightness(movie.brightness());
    copy->setSaturation(movie.saturation());
    copy->setContrast(movie.contrast());
    copy->setHue(movie.hue());
    copy->setEffectName(movie.effectName());
    copy->setVideoSize(movie.videoSize());
    copy->setCropRect(movie.cropRect());
    copy->setAspectType(movie.aspectType());
    copy->setZoomType(movie.zoomType());
    copy->setOutputVideoSize(movie.outputVideoSize());
    copy->setVolume(movie.volume());
    copy->setWatermark(movie.watermark());
    return copy;
}

// Both are null unless the items make exactly one range and that range's movie is an LMFFMovie.
std::pair<VCMovie::Ptr, LMFFMovie::Ptr> TitlePieces::oneRangeOfOneFile(
    const QList<IMediaItem::Ptr>& movies)
{
    const QList<IMediaItem::Ptr> ranges = VCMovie::moviesFromTrimMovies(movies);
    const auto range =
        ranges.size() == 1 ? std::dynamic_pointer_cast<VCMovie>(ranges.first()) : nullptr;
    const auto file = range ? std::dynamic_pointer_cast<LMFFMovie>(range->movie()) : nullptr;
    return {file ? range : nullptr, file};
}

double TitlePieces::rangeSeconds(const QList<IMediaItem::Ptr>& movies)
{
    const auto range = oneRangeOfOneFile(movies).first;
    return range ? lm_ff_time_to_double(range->trimDuration()) : 0.0;
}

VCMovie::Ptr TitlePieces::cloneRange(const QList<IMediaItem::Ptr>& movies)
{
    const auto [range, file] = oneRangeOfOneFile(movies);
    const auto movie = file ? cloneMovie(*file) : nullptr;
    if (!movie) {
        return nullptr;
    }
    auto item = VCMovie::create();
    item->setMovie(movie);
    item->setTrimStart(range->trimStart());
    item->setTrimStop(range->trimStop());
    item->setFadeIn(range->fadeIn());
    item->setFadeOut(range->fadeOut());
    return item;
}

// Each piece ends at the next cut, the last at `frames`. A cut without a known key frame (-1)
// counts no dropped frames, so it costs twice its length.
int64_t TitlePieces::slowestPiece(const QList<int64_t>& cuts, int64_t frames,
                                  const QHash<int64_t, int64_t>& keyFrames, int64_t group)
{
    int64_t slowest = 0;
    for (qsizetype k = 0; k < cuts.size(); ++k) {
        const int64_t end = k + 1 < cuts.size() ? cuts[k + 1] : frames;
        const int64_t key = keyFrames.value(cuts[k], -1);
        // Twice the frames' cost: a kept frame counts 2, a dropped one 1.
        const int64_t dropped = key >= 0 ? std::max<int64_t>(0, cuts[k] - key - group) : 0;
        slowest = std::max(slowest, 2 * (end - cuts[k]) + dropped);
    }
    return slowest;
}

// Cost is compared in slowestPiece's units against 2 * frames for the title whole. A plan replaces
// the best only when its cost is under nineteen twentieths of it: with 900 frames, two pieces at
// 900 pass (18000 < 34200), and three at 600 then pass (12000 < 17100).
QList<int64_t> TitlePieces::bestCuts(const VCMovie& range, const LMFFMovie& file, int64_t frames,
                                     int count, int64_t group, const QList<int64_t>& chapterFrames,
                                     int framerate, int frameTime)
{
    // The even cuts of every count of pieces, and the frames whose key
    // frames they need: the cut's own, and the one half way to the next cut
    // (a key frame after it the cut may move on to).
    QList<QList<int64_t>> plans;
    QList<int64_t> asked;
    for (int pieces = 2; pieces <= count; ++pieces) {
        plans << cutFrames(frames, pieces, group, chapterFrames);
        const QList<int64_t>& cuts = plans.last();
        for (qsizetype k = 1; k < cuts.size(); ++k) {
            const int64_t next = k + 1 < cuts.size() ? cuts[k + 1] : frames;
            asked << cuts[k] << cuts[k] + (next - cuts[k]) / 2;
        }
    }
    QList<LMMediaTime> times;
    for (const int64_t at : asked) {
        times << range.trimStart() + frameTimeOf(at, framerate, frameTime);
    }
    // The file answers every asked frame in one call; each answer is matched to its frame by
    // position.
    const QList<std::optional<LMMediaTime>> keys = file.keyFrameTimesAtOrBefore(times);
    const LMMediaTime frame = std::max<LMMediaTime>(frameTimeOf(1, framerate, frameTime), 1);
    QHash<int64_t, int64_t> keyFrames;  // frame asked -> the key frame at or before it
    for (qsizetype i = 0; i < asked.size(); ++i) {
        // A key time becomes a frame relative to the range's start by rounding up to the next
        // whole frame; -1 marks a frame with no key frame at or before it.
        keyFrames.insert(
            asked[i], keys[i] ? (*keys[i] - range.trimStart() + frame - 1) / frame : int64_t(-1));
    }

    QList<int64_t> best{0};
    int64_t bestCost = 2 * frames;  // the title whole
    // Taken by value, as its cuts are moved below; `even` keeps the unmoved cuts for the next-cut
    // bounds and midpoints.
    for (QList<int64_t> cuts : plans) {
        const QList<int64_t> even = cuts;
        for (qsizetype k = 1; k < cuts.size(); ++k) {
            if (chapterFrames.contains(cuts[k])) {
                continue;  // a chapter keeps its picture
            }
            const int64_t next = k + 1 < even.size() ? even[k + 1] : frames;
            const int64_t before = keyFrames.value(cuts[k], -1);
            const int64_t later = keyFrames.value(cuts[k] + (next - cuts[k]) / 2, -1);
            // The midpoint's key frame counts only when it lies past the cut. The previous cut may
            // already have moved; the next is the even one.
            const int64_t moved = cutNearKeyFrames(cuts[k], before, later > cuts[k] ? later : -1,
                                                   group, cuts[k - 1], next);
            if (moved != cuts[k]) {
                // The moved cut sits at or after `later`, so `later` is recorded as its key frame
                // for slowestPiece's cost.
                keyFrames.insert(moved, later);
                cuts[k] = moved;
            }
        }
        // More pieces only for a title made faster by a twentieth or more:
        // each takes a place, a movie and its memory.
        const int64_t cost = slowestPiece(cuts, frames, keyFrames, group);
        if (cost * 20 < bestCost * 19) {
            best = cuts;
            bestCost = cost;
        }
    }
    return best;
}

// Empty unless the items are one range of one file with video and audio and no subtitle, and
// framerate and frameTime are at least 1.
QList<TitlePieces::Piece> TitlePieces::split(const QList<IMediaItem::Ptr>& movies, int framerate,
                                             int frameTime, int count, double minimumSeconds,
                                             const QList<LMMediaTime>& chapterTimes)
{
    const auto [range, file] = oneRangeOfOneFile(movies);
    if (!file || !file->hasVideo() || !file->hasAudio() || file->hasSubtitle() || framerate < 1 ||
        frameTime < 1) {
        return {};
    }
    const double seconds = lm_ff_time_to_double(range->trimDuration());
    // Caps the count so no piece falls under minimumSeconds: 600 s at 120 s gives at most 5; fewer
    // than 2 gives no split.
    count = std::min<int>(count, static_cast<int>(seconds / std::max(minimumSeconds, 0.001)));
    if (count < 2) {
        return {};
    }
    const auto frames = static_cast<int64_t>(seconds * framerate / frameTime);
    QList<int64_t> chapterFrames;
    // A chapter at time 0 or before is skipped, as the first piece starts there.
    for (const LMMediaTime time : chapterTimes) {
        if (time > 0) {
            chapterFrames << frameAt(time, framerate, frameTime);
        }
    }
    const int64_t group = LMFFMovieFileOutput::dvdGroupFrames(framerate, frameTime);
    const QList<int64_t> cuts =
        bestCuts(*range, *file, frames, count, group, chapterFrames, framerate, frameTime);
    if (cuts.size() < 2) {
        return {};
    }
    QList<Piece> pieces;
    for (qsizetype k = 0; k < cuts.size(); ++k) {
        const auto movie = cloneMovie(*file);
        if (!movie) {
            return {};
        }
        auto item = VCMovie::create();
        item->setMovie(movie);
        item->setMosaicArray(range->mosaicArray());
        item->setThumbnail(range->thumbnail());
        // Each stop is its start plus the piece's own length in frames; only the last piece ends
        // at the range's own trim stop.
        const LMMediaTime start = range->trimStart() + frameTimeOf(cuts[k], framerate, frameTime);
        item->setTrimStart(start);
        // The frames of the piece, counted as the whole title's clock counts.
        item->setTrimStop(k + 1 < cuts.size()
                              ? start + frameTimeOf(cuts[k + 1] - cuts[k], framerate, frameTime)
                              : range->trimStop());
        // Its readers need the file's index of its own stretch alone.
        movie->setReadingSpan(item->trimStart(), item->trimStop());
        const int64_t end = k + 1 < cuts.size() ? cuts[k + 1] : frames;
        pieces.append(
            {item, cuts[k], pieceKeyFrameTimes(cuts[k], end, chapterFrames, framerate, frameTime)});
    }
    return pieces.size() >= 2 ? pieces : QList<Piece>();
}
