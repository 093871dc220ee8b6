/*
 * Plays the pieces forward one end at a time. Each round takes the held piece with the least time
 * to go and advances every other held piece by that time. It then hands the freed place to the
 * next waiting piece, or spreads part of the freed pace over those left. paceOf and titlePaceOf
 * derive the paces fed in: a blend of a piece's own pace with the title's, and a seconds-weighted
 * mean.
 */
#include "media/ConverterPieceEnds.h"

#include <algorithm>
#include <cmath>

namespace {

// A piece holding a place: title seconds left, its current pace, and the cap `fastest` that
// share() may raise that pace to.
struct Place {
    qsizetype index = 0;
    double left = 0.0;
    double pace = 0.0;
    double fastest = 0.0;
};

Place placeOf(qsizetype index, double left, double pace)
{
    // The cap is fixed from the starting pace: a pace of 2 gives fastest 3 with MaximumSpeedUp
    // 1.5.
    return {index, left, pace, pace * ConverterPieceEnds::MaximumSpeedUp};
}

// The pieces still running share `freed` title seconds per second.
void share(QList<Place>& places, double freed)
{
    double paces = 0.0;
    for (const Place& place : places) {
        paces += place.pace;
    }
    // An empty list has nothing to share among.
    if (paces <= 0.0) {
        return;
    }
    for (Place& place : places) {
        // Paces 1 and 3, freed 1: they become 1.25 and 3.75, below caps 1.5 and 4.5. What a cap
        // cuts off is not passed on to the others.
        place.pace = std::min(place.pace + freed * place.pace / paces, place.fastest);
    }
}

}  // namespace

double ConverterPieceEnds::paceOf(double own, double seconds, double titlePace)
{
    if (seconds < SettleSeconds) {
        return titlePace;
    }
    // At 15 s, trust is 0.5, so own 2 and title 1 give 1.5; from 30 s on, only its own pace
    // counts.
    const double trust = std::min(seconds / TrustSeconds, 1.0);
    return trust * own + (1.0 - trust) * titlePace;
}

double ConverterPieceEnds::titlePaceOf(const QList<Run>& runs)
{
    double settled = 0.0;
    double settledWeights = 0.0;
    double any = 0.0;
    double anyWeights = 0.0;
    for (const Run& run : runs) {
        // Runs without a finite positive pace and length add nothing.
        if (!(run.pace > 0.0 && std::isfinite(run.pace) && run.seconds > 0.0 &&
              std::isfinite(run.seconds))) {
            continue;
        }
        if (run.ended || run.seconds >= SettleSeconds) {
            settled += run.pace * run.seconds;
            settledWeights += run.seconds;
        } else {
            any += run.pace * run.seconds;
            anyWeights += run.seconds;
        }
    }
    // An ended run of pace 2 over 60 s and a settled running one of pace 1 over 20 s give (120 +
    // 20) / 80 = 1.75.
    return settledWeights > 0.0 ? settled / settledWeights
           : anyWeights > 0.0   ? any / anyWeights
                                : 0.0;
}

std::optional<QList<ConverterPieceEnds::End>> ConverterPieceEnds::of(const QList<Running>& running,
                                                                     const QList<Waiting>& waiting,
                                                                     int places, double waitingPace)
{
    // Waiting pieces advance only at waitingPace; with none waiting it is never used.
    if (!waiting.isEmpty() && !(waitingPace > 0.0 && std::isfinite(waitingPace))) {
        return std::nullopt;
    }
    QList<End> ends;
    QList<Place> held;
    for (const Running& piece : running) {
        // Pieces without a pace or with nothing left end at 0, listed first in their running
        // order.
        if (piece.pace > 0.0 && std::isfinite(piece.pace) && piece.left > 0.0) {
            held << placeOf(piece.index, piece.left, piece.pace);
        } else {
            ends << End{0.0, piece.index};
        }
    }
    qsizetype next = 0;
    const auto takePlace = [&] {
        held << placeOf(waiting[next].index, std::max(waiting[next].length, 0.0), waitingPace);
        ++next;
    };
    // `places` below 1 counts as 1; the free places are filled from the waiting pieces in order.
    while (held.size() < std::max(places, 1) && next < waiting.size()) {
        takePlace();
    }
    double now = 0.0;
    while (!held.isEmpty()) {
        const auto first = std::min_element(
            held.begin(), held.end(),
            [](const Place& a, const Place& b) { return a.left / a.pace < b.left / b.pace; });
        const double step = first->left / first->pace;
        const Place ended = *first;
        held.erase(first);
        now += step;
        ends << End{now, ended.index};
        for (Place& place : held) {
            // Clamped so rounding never leaves a negative time to go.
            place.left = std::max(place.left - place.pace * step, 0.0);
        }
        // A freed place goes to the next waiting piece; only once none waits do the remaining
        // pieces share the freed pace, using the ended piece's pace as share() may already have
        // raised it.
        if (next < waiting.size()) {
            takePlace();
        } else {
            share(held, ended.pace * FreedPaceShare);
        }
    }
    return ends;
}
