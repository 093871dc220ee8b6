/*
 * Builds a transition or index composition from a property-list dictionary and keeps its timing
 * values. compositionWithFile reads the file and hands the dictionary to
 * compositionWithDescription, which checks the kind and stores the whole dictionary as parameters.
 * The parameter getters read typed values from that dictionary, each with a fallback. setTiming
 * and setTransitionTime later adjust the stored timing, replacing non-finite or out-of-range
 * input.
 */
#include "media/Composition.h"

#include <QDebug>
#include <cmath>

#include "media/TransitionEffects.h"
#include "platform/PropertyList.h"

const QString Composition::IndexKind = QStringLiteral("standardIndexes");

namespace {

// NaN and infinities fail isfinite and take the fallback, so zero, negative or non-finite
// durations never reach the timing.
double positiveOr(double value, double fallback)
{
    return std::isfinite(value) && value > 0.0 ? value : fallback;
}

double nonNegativeOr(double value, double fallback)
{
    return std::isfinite(value) && value >= 0.0 ? value : fallback;
}

}  // namespace

std::shared_ptr<Composition> Composition::compositionWithFile(const QString& path)
{
    auto description = PropertyList::readDictionary(path);
    if (!description) {
        return nullptr;
    }
    auto composition = compositionWithDescription(*description);
    if (!composition) {
        qWarning().noquote() << "Unknown transition kind in" << path;
    }
    return composition;
}

std::shared_ptr<Composition> Composition::compositionWithDescription(
    const Value::Dictionary& description)
{
    const QString kind = description.value(QStringLiteral("Kind")).toString().value_or(QString());
    // Index compositions are accepted here without asking TransitionEffects.
    if (kind != IndexKind && !TransitionEffects::knowsKind(kind)) {
        return nullptr;
    }
    auto composition = std::make_shared<Composition>();
    composition->m_kind = kind;
    composition->m_parameters = description;
    composition->m_timing.transitionTime =
        nonNegativeOr(composition->doubleParameter(QStringLiteral("TransitionTime"), 1.0), 1.0);
    return composition;
}

double Composition::doubleParameter(const QString& key, double fallback) const
{
    return m_parameters.value(key).toDouble().value_or(fallback);
}

QString Composition::stringParameter(const QString& key, const QString& fallback) const
{
    return m_parameters.value(key).toString().value_or(fallback);
}

void Composition::setTiming(double normalDuration, double firstRatio, double lastRatio)
{
    m_timing.normalDuration = positiveOr(normalDuration, 5.0);
    m_timing.firstRatio = nonNegativeOr(firstRatio, 1.0);
    m_timing.lastRatio = nonNegativeOr(lastRatio, 1.0);
}

void Composition::setTransitionTime(double seconds)
{
    // An invalid value keeps the current transition time instead of resetting it to a default.
    m_timing.transitionTime = nonNegativeOr(seconds, m_timing.transitionTime);
}
