#pragma once
// How long a production road still needs, told only as far as the work done
// so far supports it.
//
// The road is a row of stages (the encoding, dvdauthor, mkisofs, the burn),
// each covering a range [from, to) of the progress its window shows. The
// window samples it at each refresh with the time since the road started and
// the progress shown; the stage running is the last whose range the progress
// has reached.
//
// A stage's pace is measured over the later WindowShare of the way the bar
// went from its base (where it began, or where it was last measured again)
// to its last move (the bar grew), so that a slow start soon weighs little;
// its time left is what is left of its range at that pace, counted down from
// that move, so that it never grows while the bar stands still. The pace is known once the stage
// has moved through KnownShare of what was left of its range at the base, and over `settle`
// seconds. The stage tells nothing
// - while its pace is not known; until it is first measured again, a stage
//   with a prediction counts the share of it its range has left instead
//   (but the first stage, which has no measure yet);
// - once the bar has stood still longer than `settle` seconds and StillGaps
//   times the longest stretch between the moves its pace is measured over
//   (the recent stretch): its next move is its new base;
// - once its count down has run out: the bar is later than its pace says.
// A pace over the recent stretch below ChangeShare of the window's, or above
// its inverse (the bar crawls, or the crawl has ended), is measured again
// from that move, its new base.
//
// Each later stage counts its predicted seconds:
// - one measured on an earlier road (below) at its share of the first
//   stage's time: while the first runs, its time run and left; once it has
//   ended, the time it took;
// - one not measured that tells the bytes it writes at the rate the last
//   stage that has ended wrote its own, the first stage's while no later
//   one has: a tool that writes the disc's bytes is counted at the time the
//   encoding (then the tool before it) took to write them, however busy
//   the machine is;
// - else its stated default, scaled once by how the first stage's time
//   compares with its own prediction (within MinimumScale to MaximumScale).
// A later stage without any leaves the time unknown.
//
// A road measures what its stages took as shares of its whole time
// (stageShares: each from 0 to 1, together 1, the first's above 0); a road
// like it after it may predict its later stages by them (predictedByShares),
// unless they are no shares a road can have (areShares). Such a stage, once
// running, counts its prediction down from its start while any is left,
// however its bar moves (a tool's bar need not follow its work: dvdauthor's
// may crawl, then jump), and the pace of its bar after that.

#include <QList>
#include <QString>
#include <optional>

class RemainingTimeEstimate {
public:
    struct Stage {
        double from = 0.0;
        double to = 1.0;
        // Seconds it is expected to take; negative when not known.
        double predictedSeconds = -1.0;
        // The prediction is its measured share of the first stage's.
        bool measured = false;
        // The bytes it writes; negative when not known.
        double bytes = -1.0;
    };
    static constexpr double SettleSeconds = 2.0;
    static constexpr double KnownShare = 0.05;
    static constexpr double WindowShare = 0.5;
    static constexpr double StillGaps = 2.0;
    static constexpr double ChangeShare = 0.25;
    static constexpr double MinimumScale = 0.25;
    static constexpr double MaximumScale = 4.0;
    // How far the shares of a road may sum away from 1 (they are kept
    // rounded).
    static constexpr double ShareSumTolerance = 1e-4;

    explicit RemainingTimeEstimate(QList<Stage> stages = {}, double settle = SettleSeconds);

    // Samples come in order; `seconds` since the road started.
    void addSample(double seconds, double shown);
    // Seconds still needed after the last sample; none while not known.
    std::optional<double> remainingSeconds() const;
    // The seconds each stage took up to the last sample (from the sample it
    // was entered at to the next entered stage's), each as a share of the
    // road's time so far: 0 for a stage the bar went past. Empty until a
    // later stage has been entered.
    QList<double> stageShares() const;
    // Whether `shares` are what a road of `count` stages can have measured:
    // one for each stage, each finite and from 0 to 1, the first's above 0,
    // together 1.
    static bool areShares(const QList<double>& shares, qsizetype count);
    // `stages` with each later stage predicted at its share of the first's
    // prediction (measured); as they are when the shares are no shares of
    // them (areShares) or the first has no prediction.
    static QList<Stage> predictedByShares(QList<Stage> stages, const QList<double>& shares);

    // The words shown for a time left, rounded: "less than a minute left",
    // "about 4 minutes left", "about 1 hour 20 minutes left".
    static QString textFor(double seconds);

private:
    struct Move {
        double seconds = 0.0;
        double shown = 0.0;
    };

    void enterStage(qsizetype stage, double began);
    void measureAgainFrom(const Move& base);
    // The moves kept: the last at or below the window's start, and those after.
    void dropMovesBeforeWindow();
    // The longest stretch between the moves kept.
    double longestGap() const;
    // The stretch of time a stall or a change of pace is judged over.
    double recentSeconds() const;
    bool isStalled() const;
    bool hasPaceChanged() const;
    bool isPaceKnown() const;
    std::optional<double> leftOfCurrent() const;
    // The factor of the later stages' stated defaults.
    double scale() const;
    // The seconds the first stage takes: once it has ended, what it took;
    // while it runs, its time run and left. None while not known.
    std::optional<double> firstSeconds() const;
    // The bytes a second the last ended stage that tells its bytes wrote, or
    // the first stage; none while not known.
    std::optional<double> writingRate() const;
    // The seconds the later stage `stage` is predicted to take; none when
    // not known.
    std::optional<double> predictionOf(qsizetype stage) const;

    QList<Stage> m_stages;
    // The sample each stage was entered at; negative for one not entered.
    QList<double> m_entered;
    double m_settle = SettleSeconds;
    qsizetype m_current = -1;
    double m_now = 0.0;
    // The running stage's base, and its moves from the window's start on
    // (the last is its last move).
    Move m_base;
    QList<Move> m_moves;
    bool m_measuredAgain = false;
    // Set once the first stage has ended.
    std::optional<double> m_scale;
};
