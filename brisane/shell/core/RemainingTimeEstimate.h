#pragma once
// How long a production road still needs, as exact as a plain rate allows.
//
// The road is a row of stages (the encoding, dvdauthor, mkisofs, the burn),
// each covering a range [from, to) of the progress its window shows. The
// window samples it at each refresh: the time since the road started, the
// progress shown and the running step's own time left, when it tells one.
// The stage running is the last whose range the progress has reached.
//
// Its time left is the step's own, or else what is left of its range at the
// pace the bar kept over the stage's last RateWindowSeconds. Until the stage
// has run `settle` seconds, a stage with a prediction counts the share of it
// its range has left, and one without tells nothing; a stage whose bar has
// not moved over that stretch (stalled) tells nothing either.
//
// Each later stage counts its predicted seconds, scaled once by how the first
// stage's time compares with its own prediction: while it runs, its time run
// and left; once it has ended, the time it took (within MinimumScale to
// MaximumScale). A later stage without a prediction leaves the time unknown.

#include <QList>
#include <QString>
#include <optional>
#include <utility>

class RemainingTimeEstimate {
public:
    struct Stage {
        double from = 0.0;
        double to = 1.0;
        // Seconds it is expected to take; negative when not known.
        double predictedSeconds = -1.0;
    };
    static constexpr double SettleSeconds = 2.0;
    static constexpr double RateWindowSeconds = 30.0;
    static constexpr double MinimumScale = 0.25;
    static constexpr double MaximumScale = 4.0;

    explicit RemainingTimeEstimate(QList<Stage> stages = {}, double settle = SettleSeconds);

    // Samples come in order; `seconds` since the road started.
    void addSample(double seconds, double shown, std::optional<double> stepLeft = std::nullopt);
    // Seconds still needed after the last sample; none while not known.
    std::optional<double> remainingSeconds() const;

    // The words shown for a time left, rounded: "less than a minute left",
    // "about 4 minutes left", "about 1 hour 20 minutes left".
    static QString textFor(double seconds);

private:
    std::optional<double> leftOfCurrent() const;
    // The factor of the later stages' predictions.
    double scale() const;

    QList<Stage> m_stages;
    double m_settle = SettleSeconds;
    qsizetype m_current = -1;
    double m_stageStart = 0.0;
    // The running stage's samples (time, shown) over its last RateWindowSeconds.
    QList<std::pair<double, double>> m_samples;
    std::optional<double> m_stepLeft;
    // Set once the first stage has ended.
    std::optional<double> m_scale;
};
