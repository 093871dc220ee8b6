#pragma once
// How long a production road still needs, from the progress its window shows.
//
// The road is a row of stages in order, each covering a range of the shown
// progress [from, to): the titles and menus encoded, dvdauthor, mkisofs, the
// burn. The shares of the bar are fixed, but the stages move through them at
// very different paces (encoding a film takes most of the time, dvdauthor
// and mkisofs go through their shares in seconds), so the bar's pace alone
// would overstate the time left by the tools' shares.
//
// The stage running is the last one whose range the progress has reached. Its
// time left is what is left of its range at its own pace: the progress it
// made over the later half of the time it has run (so that its start-up fades
// out and a change of pace shows), once it has run settleSeconds and moved;
// until then its predicted seconds stand for it, less the time it has run. A
// stage with a prediction (a tool, whose first seconds go at a pace it does
// not keep) weighs its pace by the share of its prediction it has run, and
// its prediction less the time run by the rest. Each later stage adds its
// predicted seconds, or, where it has none, its range at the pace of the
// stage running.
//
// The tools run one after the other on the same machine, and a machine busy
// with other work, or faster than the one the predictions were measured on,
// slows or speeds them alike. So while a stage with a prediction runs, the
// later predictions are stretched as much as its own time (run and left)
// overruns its own; once it has ended, every prediction after it is
// stretched as much as it overran (within MinimumSlowness to MaximumSlowness),
// when it ran settleSeconds at least. A stage entered part way stretches
// them only as much as the share of its range it had left weighs: its
// prediction for that share is a guess at what the step before left it.
//
// A sample may also tell the share of the next stage's work that will be
// left when the running one ends (dvdauthor reading the titles as they are
// encoded does most of its work beside the encoding): the next stage's
// prediction then counts for that share alone. It may tell as well the share
// the next step has not done yet (dvdauthor lags behind the titles on a busy
// machine): the next step goes through it until the running stage ends, and
// what it cannot get through then counts instead when it is more. It goes
// at the pace it has kept beside the running step while it moved (dvdauthor
// reading the titles while their encoding holds the cores goes at a third
// to two thirds of its pace alone): over its latest stretch of work once
// that has gone a second, else over all its work once that has gone
// settleSeconds, and until then at its predicted pace. While it waits (its
// share has not fallen for a second), it reads only once what it waits for
// is ready, when the sample tells how far off that is (dvdauthor has read
// every piece that has ended, and the next in order ends a few seconds
// before the last).
//
// A stage entered part way (its step did part of its work while the one
// before ran, as dvdauthor reading the titles as they are encoded) has only
// the share of its prediction its range still holds at its first sample.
//
// A stage's range may show only part of its work (the bar of its step is
// held short of the step's end, with the last of dvdauthor's VOBs and its
// last pass beyond): its work reaches past `to`, and its shares, paces and
// predictions are of the whole of it.
//
// A stage may have a finish after its work (its step places what it made
// and removes what it read, which the bar does not show): its seconds come
// after the stage's own, at their prediction whatever the machine's pace.
// A stage's pace is taken up to the last sample that moved, and the time
// since counts down its work and finish, so that its last seconds, which
// the bar stops short of, still go by.
//
// A sample may carry the running step's own reckoning of its time left
// (several encoders side by side end with the slowest, whose pace the bar's
// does not show). A stage without a prediction takes it for its own time
// left once it has run settleSeconds; its later stages without one still go
// at the pace of the bar.
//
// Samples come in order, their times in seconds from the road's start.
// Nothing is known until the first stage has run settleSeconds (by default
// two seconds) and moved.

#include <QList>
#include <algorithm>
#include <optional>
#include <utility>

class RemainingTimeEstimate {
public:
    struct Stage {
        double from = 0.0;
        double to = 1.0;
        // Seconds it is expected to take; negative when not known.
        double predictedSeconds = -1.0;
        // Seconds its step goes on once its work is through, which the bar
        // does not show (placing what it made, removing what it read).
        double finishSeconds = 0.0;
        // The share of its work the bar shows, up to `to`, where the bar of
        // its step stops short of its end: the rest goes on unseen.
        double shownShare = 1.0;

        // Where the bar would reach at the end of its work, were it not held
        // at `to`.
        double reach() const { return from + (to - from) / std::max(shownShare, 0.01); }
    };
    static constexpr double settleSeconds = 2.0;
    static constexpr double MinimumSlowness = 0.5;
    static constexpr double MaximumSlowness = 3.0;
    // The least share of a prediction a stage entered part way keeps.
    static constexpr double MinimumEnteredShare = 0.05;

    explicit RemainingTimeEstimate(QList<Stage> stages = {}, double settle = settleSeconds);

    void addSample(double seconds, double shown, std::optional<double> ownLeft = std::nullopt,
                   std::optional<double> nextShareLeft = std::nullopt,
                   std::optional<double> nextShareUndone = std::nullopt,
                   std::optional<double> nextReadyIn = std::nullopt);
    // Seconds still needed after the last sample; none while not known.
    std::optional<double> remainingSeconds() const;

private:
    // The pace of the stage running (progress per second), 0 while not known.
    double currentPace() const;
    // The sample the stage running's pace is taken up to: the first that
    // showed the progress the last one shows.
    std::pair<double, double> paceEnd() const;
    double leftOfCurrent(double pace) const;
    // The stage running's time (run and `left`) over its prediction, within
    // the bounds; the last tool's for a stage without one.
    double slownessOfCurrent(double left) const;
    // The running stage's `overrun` of its prediction, within the bounds,
    // as far as the share of its range it was entered with lets it tell.
    double enteredSlowness(double overrun) const;
    // The share of the range of the stage just entered still ahead of it,
    // from its first sample.
    double enteredShare(double seconds, double shown) const;
    // The prediction of the stage running, for the share of its range it
    // had left when it began.
    double predictedOfCurrent() const;
    // The running step's own time left, when the stage running takes it.
    std::optional<double> ownLeftOfCurrent() const;
    // The share of the next stage's prediction still ahead of it when the
    // running stage ends `untilEnd` seconds from now, the prediction taking
    // `nextSeconds` in full.
    double nextShareAtEnd(double untilEnd, double nextSeconds) const;

    QList<Stage> m_stages;
    double m_settleSeconds = settleSeconds;
    qsizetype m_current = -1;
    // The samples of the stage running (time, progress), from its start.
    QList<std::pair<double, double>> m_samples;
    double m_lastSeconds = 0.0;
    double m_lastShown = 0.0;
    std::optional<double> m_ownLeft;          // of the last sample
    std::optional<double> m_nextShareLeft;    // of the last sample
    std::optional<double> m_nextShareUndone;  // of the last sample
    std::optional<double> m_nextReadyIn;      // of the last sample
    // How the next step has gone through its undone share beside the
    // stage running, from the samples that told it.
    struct NextReading {
        // Two falls of the share further apart than this have a wait
        // between them, not work: a new stretch of work begins.
        static constexpr double MovingGapSeconds = 1.0;
        // The latest stretch tells the pace once it has gone this long.
        static constexpr double StretchSettleSeconds = 1.0;
        struct Moved {
            double seconds = 0.0;
            double share = 0.0;
        };
        std::optional<double> last;  // the share last told
        double lastFall = -1e9;      // when it last fell
        Moved stretch;               // the latest stretch of work
        Moved all;                   // every stretch

        // `undone` told at `seconds`, the sample before at `sampleBefore`.
        void add(double seconds, double sampleBefore, double undone);
        // It has not moved for MovingGapSeconds at `seconds`.
        bool waitsAt(double seconds) const { return seconds - lastFall > MovingGapSeconds; }
        // The share per second it went through over its latest stretch of
        // work once that has gone StretchSettleSeconds (the cores the
        // running step frees as it ends speed it up), else over all its
        // stretches once they have gone `settle` seconds.
        std::optional<double> pace(double settle) const;
    };
    NextReading m_nextReading;
    // The last tool that ended: its seconds over its prediction.
    double m_slowness = 1.0;
    // The share of its range the stage running had left at its first sample.
    double m_enteredShare = 1.0;
};
