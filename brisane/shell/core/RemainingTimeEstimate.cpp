#include "shell/core/RemainingTimeEstimate.h"

#include <algorithm>
#include <cmath>

RemainingTimeEstimate::RemainingTimeEstimate(QList<Stage> stages, double settle)
    : m_stages(std::move(stages)), m_settle(settle)
{
}

void RemainingTimeEstimate::addSample(double seconds, double shown, std::optional<double> stepLeft)
{
    qsizetype stage = m_current;
    while (stage + 1 < m_stages.size() && shown >= m_stages[stage + 1].from) {
        ++stage;
    }
    if (stage != m_current) {
        // It began at the last sample short of it.
        const double began = m_samples.isEmpty() ? 0.0 : m_samples.last().first;
        const double predicted = m_current == 0 ? m_stages[0].predictedSeconds : -1.0;
        if (predicted > 0.0) {
            m_scale = std::clamp(began / predicted, MinimumScale, MaximumScale);
        }
        m_current = stage;
        m_stageStart = began;
        m_samples.clear();
    }
    m_samples.append({seconds, shown});
    // The oldest sample kept begins the window.
    while (m_samples.size() > 2 && seconds - m_samples[1].first >= RateWindowSeconds) {
        m_samples.removeFirst();
    }
    m_stepLeft = stepLeft && std::isfinite(*stepLeft) ? std::optional(std::max(*stepLeft, 0.0))
                                                      : std::nullopt;
}

std::optional<double> RemainingTimeEstimate::leftOfCurrent() const
{
    const Stage& stage = m_stages[m_current];
    const auto [now, shown] = m_samples.last();
    const double rangeLeft = std::max(stage.to - shown, 0.0);
    if (now - m_stageStart < m_settle) {
        if (stage.predictedSeconds < 0.0 || m_current == 0) {
            return std::nullopt;
        }
        return stage.predictedSeconds * scale() * rangeLeft / std::max(stage.to - stage.from, 1e-9);
    }
    if (m_stepLeft) {
        return m_stepLeft;
    }
    const auto [then, before] = m_samples.first();
    if (shown <= before || now <= then) {
        return std::nullopt;
    }
    return rangeLeft * (now - then) / (shown - before);
}

double RemainingTimeEstimate::scale() const
{
    if (m_scale) {
        return *m_scale;
    }
    const double predicted = m_stages.isEmpty() ? -1.0 : m_stages[0].predictedSeconds;
    if (m_current != 0 || predicted <= 0.0) {
        return 1.0;
    }
    const std::optional<double> left = leftOfCurrent();
    return left ? std::clamp((m_samples.last().first + *left) / predicted, MinimumScale,
                             MaximumScale)
                : 1.0;
}

std::optional<double> RemainingTimeEstimate::remainingSeconds() const
{
    if (m_current < 0) {
        return std::nullopt;
    }
    std::optional<double> left = leftOfCurrent();
    const double factor = scale();
    for (qsizetype later = m_current + 1; left && later < m_stages.size(); ++later) {
        const double predicted = m_stages[later].predictedSeconds;
        left = predicted < 0.0 ? std::nullopt : std::optional(*left + predicted * factor);
    }
    return left;
}

QString RemainingTimeEstimate::textFor(double seconds)
{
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
