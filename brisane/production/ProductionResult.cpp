/*
 * Builds the three kinds of result and their one-line text.
 */
#include "production/ProductionResult.h"

#include <utility>

ProductionResult::ProductionResult(Status status, QString reason)
    : m_status(status), m_reason(std::move(reason))
{
}

// An empty reason becomes "unknown error", so a failure always has words to show.
ProductionResult ProductionResult::failed(const QString& reason)
{
    return ProductionResult(Status::Failed,
                            reason.isEmpty() ? QStringLiteral("unknown error") : reason);
}

ProductionResult ProductionResult::failedAndShown(const QString& reason)
{
    ProductionResult result = failed(reason);
    result.m_shown = true;
    return result;
}

QString ProductionResult::toString() const
{
    // Failed leaves the switch, so the fall-back line below gives its text.
    switch (m_status) {
        case Status::Succeeded:
            return m_output.isEmpty() ? QStringLiteral("succeeded")
                                      : QStringLiteral("succeeded at ") + m_output;
        case Status::Cancelled:
            return QStringLiteral("cancelled");
        case Status::Failed:
            break;
    }
    return QStringLiteral("failed: ") + m_reason;
}
