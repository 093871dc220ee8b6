/*
 * Turns time-ordered progress samples of a staged road into a time left. addSample moves the stage
 * index forward and keeps a window of the current stage's bar moves, rebasing it when a stage is
 * entered, when the bar stalls or when its pace changes. remainingSeconds adds leftOfCurrent to
 * predictionOf for each later stage, which draw on firstSeconds, writingRate and scale. All of
 * them share m_current, m_entered, m_now and the move window. Before the first sample, no time is
 * reported.
 */
#include "shell/core/RemainingTimeEstimate.h"

#include <algorithm>
#include <cmath>

RemainingTimeEstimate::RemainingTimeEstimate(QList<Stage> stages, double settle)
    : m_stages(std::move(stages)), m_entered(m_stages.size(), -1.0), m_settle(settle)
{
}

void RemainingTimeEstimate::addSample(double seconds, double shown)
{
    if (m_stages.isEmpty()) {
        return;
    }
    // A stage began at the last sample short of it.
    const double began = m_current < 0 ? 0.0 : m_now;
    // The scan only goes forward. A sample that jumps past stages leaves them unentered; for
    // example, with stages starting at 0, 0.5 and 0.8, a first sample of 0.85 enters stage 2
    // directly.
    qsizetype stage = std::max<qsizetype>(m_current, 0);
    while (stage + 1 < m_stages.size() && shown >= m_stages[stage + 1].from) {
        ++stage;
    }
    if (stage != m_current) {
        enterStage(stage, began);
    }
    m_now = seconds;
    // A sample that does not raise the bar only advances m_now, which is what a later stall check
    // measures from.
    if (shown <= m_moves.last().shown) {
        return;
    }
    // m_now is already this sample's time, so this checks the gap since the last move. The move
    // that ends a stall becomes the new base.
    if (isStalled()) {
        measureAgainFrom({seconds, shown});
        return;
    }
    m_moves.append({seconds, shown});
    dropMovesBeforeWindow();
    if (hasPaceChanged()) {
        measureAgainFrom(m_moves.last());
    }
}

void RemainingTimeEstimate::enterStage(qsizetype stage, double began)
{
    // m_scale is fixed only when stage 0 ends and it had a prediction: having begun at 120 seconds
    // against a prediction of 60 gives 2.0, clamped to 0.25 through 4. If stage 0 was skipped,
    // m_current is -1 here and no scale is set.
    const double predicted = m_current == 0 ? m_stages[0].predictedSeconds : -1.0;
    if (predicted > 0.0) {
        m_scale = std::clamp(began / predicted, MinimumScale, MaximumScale);
    }
    m_current = stage;
    m_entered[stage] = began;
    m_base = {began, m_stages[stage].from};
    m_moves = {m_base};
    m_measuredAgain = false;
}

void RemainingTimeEstimate::measureAgainFrom(const Move& base)
{
    m_base = base;
    m_moves = {m_base};
    m_measuredAgain = true;
}

void RemainingTimeEstimate::dropMovesBeforeWindow()
{
    const double last = m_moves.last().shown;
    // With the base at 0.2 and the last move at 0.6, the window starts at 0.4. Removal stops at
    // the last move at or below 0.4, and at least two moves always remain.
    const double windowStart = last - WindowShare * (last - m_base.shown);
    while (m_moves.size() > 2 && m_moves[1].shown <= windowStart) {
        m_moves.removeFirst();
    }
}

double RemainingTimeEstimate::longestGap() const
{
    double longest = 0.0;
    for (qsizetype i = 1; i < m_moves.size(); ++i) {
        longest = std::max(longest, m_moves[i].seconds - m_moves[i - 1].seconds);
    }
    return longest;
}

double RemainingTimeEstimate::recentSeconds() const
{
    // Never below `settle`; with a longest gap of 3 seconds this gives 6.
    return std::max(m_settle, StillGaps * longestGap());
}

bool RemainingTimeEstimate::isStalled() const
{
    return m_now - m_moves.last().seconds > recentSeconds();
}

bool RemainingTimeEstimate::hasPaceChanged() const
{
    // Compares the pace over the whole window with the pace since the last move at or before the
    // recent stretch's start. For example, a window pace of 0.01 a second against a recent 0.002
    // is below a quarter of it, so the pace counts as changed.
    const Move& first = m_moves.first();
    const Move& last = m_moves.last();
    const double recentStart = last.seconds - recentSeconds();
    // The last move at or before the recent stretch's start.
    auto recent = m_moves.crend();
    for (auto move = m_moves.crbegin(); move != m_moves.crend(); ++move) {
        if (move->seconds <= recentStart) {
            recent = move;
            break;
        }
    }
    // With no move old enough, the recent pace cannot be judged, so no change is reported.
    if (recent == m_moves.crend() || last.seconds <= first.seconds) {
        return false;
    }
    const double window = (last.shown - first.shown) / (last.seconds - first.seconds);
    const double pace = (last.shown - recent->shown) / (last.seconds - recent->seconds);
    return pace < ChangeShare * window || pace * ChangeShare > window;
}

bool RemainingTimeEstimate::isPaceKnown() const
{
    const Move& first = m_moves.first();
    const Move& last = m_moves.last();
    const double to = m_stages[m_current].to;
    // The bar must have covered KnownShare of what was left at the base: from a base of 0.2 with
    // the range ending at 0.6, that is 0.02.
    return last.seconds > first.seconds && last.seconds - m_base.seconds >= m_settle &&
           last.shown - m_base.shown >= KnownShare * (to - m_base.shown);
}

std::optional<double> RemainingTimeEstimate::leftOfCurrent() const
{
    const Stage& stage = m_stages[m_current];
    // Stage 0 gets no prediction here; its time always comes from its bar.
    const std::optional<double> predicted =
        m_current > 0 ? predictionOf(m_current) : std::optional<double>();
    // A stage with a measured share counts its prediction down from its entry, whatever its bar
    // does, until that runs out.
    if (predicted && stage.measured) {
        const double left = *predicted - (m_now - m_entered[m_current]);
        if (left > 0.0) {
            return left;
        }
    }
    if (isStalled()) {
        return std::nullopt;
    }
    const Move& last = m_moves.last();
    // Clamped so that a bar past its range's end leaves nothing rather than a negative amount.
    const double rangeLeft = std::max(stage.to - last.shown, 0.0);
    if (!isPaceKnown()) {
        if (!predicted || m_measuredAgain) {
            return std::nullopt;
        }
        // Uses the prediction in proportion to the range left: 100 predicted seconds, a range of
        // 0.2 to 0.6 and the bar at 0.5 give 25. The 1e-9 keeps a zero-width range from dividing
        // by zero.
        return *predicted * rangeLeft / std::max(stage.to - stage.from, 1e-9);
    }
    const Move& first = m_moves.first();
    const double pace = (last.shown - first.shown) / (last.seconds - first.seconds);
    // Counted down from the last move, so the figure falls while the bar stands still. A negative
    // result means the bar is behind its pace, and nothing is reported.
    const double left = rangeLeft / pace - (m_now - last.seconds);
    return left >= 0.0 ? std::optional(left) : std::nullopt;
}

double RemainingTimeEstimate::scale() const
{
    // Once stage 0 has ended, the factor fixed by enterStage is used.
    if (m_scale) {
        return *m_scale;
    }
    const double predicted = m_stages.isEmpty() ? -1.0 : m_stages[0].predictedSeconds;
    if (m_current != 0 || predicted <= 0.0) {
        return 1.0;
    }
    const std::optional<double> left = leftOfCurrent();
    // While stage 0 runs, its projected total, elapsed plus left, is compared with its prediction.
    // This factor moves with each sample until enterStage fixes it.
    return left ? std::clamp((m_now + *left) / predicted, MinimumScale, MaximumScale) : 1.0;
}

std::optional<double> RemainingTimeEstimate::firstSeconds() const
{
    if (m_current == 0) {
        const std::optional<double> left = leftOfCurrent();
        return left ? std::optional(m_now + *left) : std::nullopt;
    }
    // The next entered stage's entry time marks the end of stage 0, even if stages in between were
    // skipped.
    for (qsizetype next = 1; next < m_entered.size(); ++next) {
        if (m_entered[next] >= 0.0) {
            return m_entered[next] - m_entered[0];
        }
    }
    return std::nullopt;
}

std::optional<double> RemainingTimeEstimate::writingRate() const
{
    // The last stage that has ended, told its bytes and took some time.
    qsizetype next = m_current;
    // Walks back over the ended later stages, skipping unentered ones. Each is timed up to the
    // next entered stage: entered at 100, with the current stage entered at 160 and 6e8 bytes
    // written, it gives 1e7 bytes a second.
    for (qsizetype stage = m_current - 1; stage > 0; --stage) {
        if (m_entered[stage] < 0.0) {
            continue;
        }
        const double seconds = m_entered[next] - m_entered[stage];
        if (m_stages[stage].bytes > 0.0 && seconds > 0.0) {
            return m_stages[stage].bytes / seconds;
        }
        // `next` moves back only past a stage that could not give a rate, so it is always the
        // entered stage after `stage`.
        next = stage;
    }
    const std::optional<double> first = firstSeconds();
    if (m_stages[0].bytes <= 0.0 || !first || *first <= 0.0) {
        return std::nullopt;
    }
    return m_stages[0].bytes / *first;
}

std::optional<double> RemainingTimeEstimate::predictionOf(qsizetype stage) const
{
    const Stage& later = m_stages[stage];
    const Stage& first = m_stages[0];
    // For a measured stage, this is the ratio of the predictions times stage 0's real time: 30 and
    // 60 predicted, with the first stage taking 90, gives 45.
    if (later.measured && later.predictedSeconds >= 0.0 && first.predictedSeconds > 0.0) {
        const std::optional<double> seconds = firstSeconds();
        return seconds ? std::optional(later.predictedSeconds / first.predictedSeconds * *seconds)
                       : std::nullopt;
    }
    if (!later.measured && later.bytes > 0.0) {
        if (const std::optional<double> rate = writingRate()) {
            return later.bytes / *rate;
        }
        // When stage 0 tells its bytes, a rate will come once its time is known, so the default is
        // not used meanwhile.
        if (first.bytes > 0.0) {
            return std::nullopt;
        }
    }
    if (later.predictedSeconds < 0.0) {
        return std::nullopt;
    }
    return later.predictedSeconds * scale();
}

std::optional<double> RemainingTimeEstimate::remainingSeconds() const
{
    if (m_current < 0) {
        return std::nullopt;
    }
    std::optional<double> left = leftOfCurrent();
    // The loop stops at the first unknown part, and one unknown makes the whole time unknown.
    for (qsizetype later = m_current + 1; left && later < m_stages.size(); ++later) {
        const std::optional<double> predicted = predictionOf(later);
        left = predicted ? std::optional(*left + *predicted) : std::nullopt;
    }
    return left;
}

QList<double> RemainingTimeEstimate::stageShares() const
{
    if (m_current < 1 || m_entered[0] < 0.0) {
        return {};
    }
    // Entered [0, 60, -1, 90] with stage 3 current and m_now at 100 gives seconds [60, 30, 0, 10],
    // so shares [0.6, 0.3, 0, 0.1].
    QList<double> seconds(m_stages.size(), 0.0);
    qsizetype entered = 0;
    for (qsizetype next = 1; next <= m_current; ++next) {
        if (m_entered[next] >= 0.0) {
            seconds[entered] = m_entered[next] - m_entered[entered];
            entered = next;
        }
    }
    seconds[entered] = m_now - m_entered[entered];
    // A zero-length first stage would fail areShares' rule that the first share is above 0, so no
    // shares are given.
    if (seconds[0] <= 0.0) {
        return {};
    }
    double total = 0.0;
    for (const double stage : seconds) {
        total += stage;
    }
    for (double& share : seconds) {
        share /= total;
    }
    return seconds;
}

bool RemainingTimeEstimate::areShares(const QList<double>& shares, qsizetype count)
{
    // Written as a negated comparison so that a NaN first share is also rejected.
    if (count < 1 || shares.size() != count || !(shares[0] > 0.0)) {
        return false;
    }
    double total = 0.0;
    for (const double share : shares) {
        if (!std::isfinite(share) || share < 0.0 || share > 1.0) {
            return false;
        }
        total += share;
    }
    return std::abs(total - 1.0) <= ShareSumTolerance;
}

QList<RemainingTimeEstimate::Stage> RemainingTimeEstimate::predictedByShares(
    QList<Stage> stages, const QList<double>& shares)
{
    if (!areShares(shares, stages.size()) || stages[0].predictedSeconds <= 0.0) {
        return stages;
    }
    for (qsizetype later = 1; later < stages.size(); ++later) {
        // Shares [0.5, 0.2, 0.3] with a first prediction of 100 give 40 and 60 seconds. A share of
        // 0 predicts 0 seconds.
        stages[later].predictedSeconds = shares[later] / shares[0] * stages[0].predictedSeconds;
        stages[later].measured = true;
    }
    return stages;
}

QString RemainingTimeEstimate::textFor(double seconds)
{
    // Minutes are rounded, so 90 seconds gives 2 ("about 2 minutes left"), while 60 to 89 seconds
    // gives 1 ("about a minute left").
    const auto minutes = static_cast<long>(std::lround(seconds / 60.0));
    if (seconds < 60.0) {
        return QStringLiteral("less than a minute left");
    }
    if (minutes < 2) {
        return QStringLiteral("about a minute left");
    }
    if (minutes < 60) {
        return QStringLiteral("about %1 minutes left").arg(minutes);
    }
    // Past an hour, to five minutes.
    const long rounded = (minutes + 2) / 5 * 5;
    const long hours = rounded / 60;
    const QString hourText =
        hours == 1 ? QStringLiteral("1 hour") : QStringLiteral("%1 hours").arg(hours);
    if (rounded % 60 == 0) {
        return QStringLiteral("about %1 left").arg(hourText);
    }
    return QStringLiteral("about %1 %2 minutes left").arg(hourText).arg(rounded % 60);
}
