#include "shell/core/RemainingTimeEstimate.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace {

std::optional<double> shareOf(std::optional<double> told)
{
    return told && std::isfinite(*told) ? std::optional(std::clamp(*told, 0.0, 1.0)) : std::nullopt;
}

}  // namespace

RemainingTimeEstimate::RemainingTimeEstimate(QList<Stage> stages, double settle)
    : m_stages(std::move(stages)), m_settleSeconds(settle)
{
}

void RemainingTimeEstimate::addSample(double seconds, double shown, std::optional<double> ownLeft,
                                      std::optional<double> nextShareLeft,
                                      std::optional<double> nextShareUndone,
                                      std::optional<double> nextReadyIn)
{
    qsizetype stage = m_current;
    while (stage + 1 < m_stages.size() && shown >= m_stages[stage + 1].from) {
        ++stage;
    }
    if (stage != m_current) {
        // A tool that has ended tells how the machine runs the tools now,
        // unless it ran too shortly to tell (as one that had done most of
        // its work before its stage began).
        if (m_current >= 0 && m_stages[m_current].predictedSeconds > 0.0) {
            const double ran =
                m_lastSeconds - m_samples.first().first - m_stages[m_current].finishSeconds;
            if (ran >= m_settleSeconds) {
                m_slowness = enteredSlowness(ran / predictedOfCurrent());
            }
        }
        // A stage begins where the one before left off, at the last sample
        // still short of it, with what its step did before done.
        m_current = stage;
        m_enteredShare = enteredShare(seconds, shown);
        const Stage& entered = m_stages[stage];
        const double doneBefore =
            entered.reach() - m_enteredShare * (entered.reach() - entered.from);
        m_samples.clear();
        m_nextReading = {};
        m_samples.append(m_current == 0
                             ? std::pair{0.0, 0.0}
                             : std::pair{m_lastSeconds, std::max({m_lastShown, entered.from,
                                                                  std::min(doneBefore, shown)})});
    }
    m_samples.append({seconds, shown});
    const std::optional<double> undone = shareOf(nextShareUndone);
    if (undone) {
        m_nextReading.add(seconds, m_lastSeconds, *undone);
    }
    m_lastSeconds = seconds;
    m_lastShown = shown;
    m_ownLeft = ownLeft;
    m_nextShareLeft = shareOf(nextShareLeft);
    m_nextShareUndone = undone;
    m_nextReadyIn = nextReadyIn && std::isfinite(*nextReadyIn)
                        ? std::optional(std::max(*nextReadyIn, 0.0))
                        : std::nullopt;
}

void RemainingTimeEstimate::NextReading::add(double seconds, double sampleBefore, double undone)
{
    if (last && undone < *last) {
        // Between two falls close together it went on unseen (its share is
        // told in steps); after a longer stillness it waited, and a new
        // stretch of work begins with the interval since the sample before.
        const double sinceFall = seconds - lastFall;
        if (sinceFall > MovingGapSeconds) {
            stretch = {};
        }
        const Moved step{sinceFall <= MovingGapSeconds ? sinceFall : seconds - sampleBefore,
                         *last - undone};
        stretch.seconds += step.seconds;
        stretch.share += step.share;
        all.seconds += step.seconds;
        all.share += step.share;
        lastFall = seconds;
    }
    last = undone;
}

std::optional<double> RemainingTimeEstimate::NextReading::pace(double settle) const
{
    if (stretch.seconds >= StretchSettleSeconds) {
        return stretch.share / stretch.seconds;
    }
    return all.seconds >= settle && all.share > 0.0 ? std::optional(all.share / all.seconds)
                                                    : std::nullopt;
}

double RemainingTimeEstimate::enteredShare(double seconds, double shown) const
{
    // A step may have done part of its work before its stage began (a tool
    // that read what the step before gave as it came): what its first
    // sample shows beyond what its prediction allows since the sample
    // before was done before, and only the rest of its range lies ahead.
    const Stage& stage = m_stages[m_current];
    const double range = stage.reach() - stage.from;
    if (range <= 0.0 || stage.predictedSeconds <= 0.0) {
        return 1.0;
    }
    const double since = std::max(seconds - m_lastSeconds, 0.0);
    const double left = (stage.reach() - std::max(shown, stage.from)) / range +
                        since / (stage.predictedSeconds * m_slowness);
    return std::clamp(left, MinimumEnteredShare, 1.0);
}

std::pair<double, double> RemainingTimeEstimate::paceEnd() const
{
    // Searched from the end: the bar has mostly moved at the last sample.
    const auto before =
        std::find_if(m_samples.rbegin(), m_samples.rend(),
                     [this](const auto& sample) { return sample.second < m_lastShown; });
    return *before.base();
}

double RemainingTimeEstimate::currentPace() const
{
    const double start = m_samples.first().first;
    const auto [endSeconds, endShown] = paceEnd();
    // A stage whose bar stopped before it settled keeps its prediction.
    if (endSeconds - start < m_settleSeconds) {
        return 0.0;
    }
    // From the last sample at the start of the later half of the stage's time.
    const double half = start + (endSeconds - start) / 2.0;
    const auto from =
        std::prev(std::upper_bound(m_samples.begin(), m_samples.end(), half,
                                   [](double t, const auto& sample) { return t < sample.first; }));
    const double ran = endSeconds - from->first;
    const double moved = endShown - from->second;
    return ran > 0.0 && moved > 0.0 ? moved / ran : 0.0;
}

double RemainingTimeEstimate::leftOfCurrent(double pace) const
{
    const Stage& stage = m_stages[m_current];
    const double ran = m_lastSeconds - m_samples.first().first;
    const double expected = predictedOfCurrent() * m_slowness;
    const double predicted = std::max(expected - ran, 0.0) + stage.finishSeconds;
    if (pace <= 0.0) {
        return predicted;
    }
    // Since the bar last moved, its work and finish have gone on unseen.
    const auto [endSeconds, endShown] = paceEnd();
    const double paced = std::max(std::max(stage.reach() - endShown, 0.0) / pace +
                                      stage.finishSeconds - (m_lastSeconds - endSeconds),
                                  0.0);
    if (stage.predictedSeconds <= 0.0) {
        return paced;
    }
    // A tool's first seconds go at a pace it does not keep (it reads what
    // is cached, and writes into the page cache until the disk holds it
    // back; mkisofs starts slow and speeds up): its pace counts for as much
    // of its prediction as it has run.
    const double trust = std::min(ran / expected, 1.0);
    return trust * paced + (1.0 - trust) * predicted;
}

double RemainingTimeEstimate::slownessOfCurrent(double left) const
{
    const Stage& stage = m_stages[m_current];
    if (stage.predictedSeconds <= 0.0) {
        return m_slowness;
    }
    const double ran = m_lastSeconds - m_samples.first().first;
    return enteredSlowness(std::max(ran + left - stage.finishSeconds, 0.0) / predictedOfCurrent());
}

double RemainingTimeEstimate::enteredSlowness(double overrun) const
{
    // The prediction of a stage entered part way is a guess at the share of
    // the work the step before left it; how far it overran that guess tells
    // the machine's pace only as much as the share weighs.
    const double bounded = std::clamp(overrun, MinimumSlowness, MaximumSlowness);
    return 1.0 + (bounded - 1.0) * m_enteredShare;
}

double RemainingTimeEstimate::predictedOfCurrent() const
{
    return m_stages[m_current].predictedSeconds * m_enteredShare;
}

std::optional<double> RemainingTimeEstimate::ownLeftOfCurrent() const
{
    const Stage& stage = m_stages[m_current];
    const double ran = m_lastSeconds - m_samples.first().first;
    if (stage.predictedSeconds >= 0.0 || !m_ownLeft || !std::isfinite(*m_ownLeft) ||
        ran < m_settleSeconds) {
        return std::nullopt;
    }
    return std::max(*m_ownLeft, 0.0);
}

std::optional<double> RemainingTimeEstimate::remainingSeconds() const
{
    if (m_current < 0) {
        return std::nullopt;
    }
    const double pace = currentPace();
    const std::optional<double> own = ownLeftOfCurrent();
    if (!own && pace <= 0.0 && (m_current == 0 || m_stages[m_current].predictedSeconds < 0.0)) {
        return std::nullopt;
    }
    const double current = own ? *own : leftOfCurrent(pace);
    const double slowness = slownessOfCurrent(current);
    double left = current;
    for (qsizetype later = m_current + 1; later < m_stages.size(); ++later) {
        const Stage& stage = m_stages[later];
        if (stage.predictedSeconds >= 0.0) {
            const double seconds = stage.predictedSeconds * slowness;
            left += seconds * (later == m_current + 1 ? nextShareAtEnd(current, seconds) : 1.0) +
                    stage.finishSeconds;
        } else if (pace > 0.0) {
            left += (stage.reach() - stage.from) / pace + stage.finishSeconds;
        } else {
            return std::nullopt;
        }
    }
    return left;
}

double RemainingTimeEstimate::nextShareAtEnd(double untilEnd, double nextSeconds) const
{
    if (!m_nextShareLeft) {
        return 1.0;
    }
    if (!m_nextShareUndone || nextSeconds <= 0.0) {
        return *m_nextShareLeft;
    }
    // Beside the running step it goes at the pace it has kept there while
    // it moved, which the cores the running step holds make slower than
    // its own.
    const double pace = m_nextReading.pace(m_settleSeconds).value_or(1.0 / nextSeconds);
    // Waiting, it reads on only once what it waits for is ready.
    const double reading = m_nextReadyIn && m_nextReading.waitsAt(m_lastSeconds)
                               ? std::max(untilEnd - *m_nextReadyIn, 0.0)
                               : untilEnd;
    return std::clamp(*m_nextShareUndone - reading * pace, *m_nextShareLeft, 1.0);
}
