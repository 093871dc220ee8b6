#pragma once
// When each piece of a title encoded side by side is expected to end, in
// seconds from now: the pieces running and those waiting for a place are
// played forward to the last end.
//
// A running piece goes through the title seconds it has `left` at its
// `pace` (title seconds per second); one without a pace, or with nothing
// left, is taken to end now. The waiting pieces take the places in their
// order at `waitingPace`: first the places no running piece holds, then each
// as it is freed. A place freed when none waits leaves its cores to the
// pieces still running: they share FreedPaceShare of its pace, each in
// proportion to its own pace, and none goes faster than MaximumSpeedUp times
// the pace it began with (its threads were counted for the places it
// shared); what they cannot take is lost.
//
// Measured here (8 cores, a 90-minute film in 14 pieces, 7 at a time): over
// the last 40 s, while the pieces ended a few seconds apart, each took its
// end at its own pace 1 to 3 s late, and the last one's end lay a quarter
// to two thirds of the way (half on average) from that towards the end of a
// machine giving every freed core to those left.
//
// Pure: no state, no threads.

#include <QList>
#include <optional>

class ConverterPieceEnds {
public:
    struct Running {
        qsizetype index = 0;
        double left = 0.0;  // title seconds
        double pace = 0.0;  // title seconds per second
    };
    struct Waiting {
        qsizetype index = 0;
        double length = 0.0;  // title seconds
    };
    struct End {
        double seconds = 0.0;  // from now
        qsizetype index = 0;
    };
    // A piece that runs or has ended, as the title's pace counts it.
    struct Run {
        double pace = 0.0;     // title seconds per second
        double seconds = 0.0;  // run, or run in all once ended
        bool ended = false;
    };
    static constexpr double FreedPaceShare = 0.5;
    static constexpr double MaximumSpeedUp = 1.5;
    // A piece's own pace counts once it has run SettleSeconds, and in full
    // once it has run TrustSeconds.
    static constexpr double SettleSeconds = 5.0;
    static constexpr double TrustSeconds = 30.0;

    // The pace a running piece is taken to keep, from its `own` pace over
    // the `seconds` it has run and the `titlePace` of the pieces that have
    // run a while: the title's until it has run SettleSeconds, then its own
    // for the share of TrustSeconds it has run and the title's for the rest.
    // A piece's first seconds go slower than the rest (here, the pieces that
    // began as others ended ran about a tenth slower over their first 10 to
    // 20 s), and a short run's later half still holds them.
    static double paceOf(double own, double seconds, double titlePace);

    // The title's pace, which the waiting pieces keep and which makes up
    // the pace of a piece that has run a short while: that of the pieces
    // that have ended, each over its whole run, and of those that have run
    // SettleSeconds, each weighed by the seconds it ran; of all running when
    // none has; 0 when none has a pace. An ended piece's run is what a piece
    // still to come goes through, its start-up included; without it, the
    // round of pieces that begins as the first ends would lend the title the
    // pace of its own start-up (here about a sixth slower, for 10 to 15 s).
    static double titlePaceOf(const QList<Run>& runs);

    // Every piece's end, in the order they end (`places` at least 1). None
    // when a piece waits and `waitingPace` is not above 0: no end can be told.
    static std::optional<QList<End>> of(const QList<Running>& running,
                                        const QList<Waiting>& waiting, int places,
                                        double waitingPace);
};
