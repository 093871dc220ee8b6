/*
 * Keeps the first failure of a written file: an atomic flag admits only the first caller, which
 * builds and logs the text under the mutex, with a fixed text when memory runs out.
 */
#include "WriterFailure.h"

#include <QDebug>
#include <new>

#include "FFmpeg.h"

namespace lumenta {

void WriterFailure::fail(const QString& what, int code)
{
    // exchange sets the flag and returns its earlier value, so any later caller returns here at
    // once.
    if (m_failed.exchange(true)) {
        return;
    }
    std::lock_guard lock(m_mutex);
    try {
        m_reason = code ? QStringLiteral("%1 (%2)").arg(what, errorText(code)) : what;
    } catch (const std::bad_alloc&) {
        m_reason = QStringLiteral("there was not enough memory");
        return;
    }
    try {
        qWarning().noquote() << "Lumenta: writing" << m_path << "failed:" << m_reason;
    } catch (const std::bad_alloc&) {
        // The failure and its text stand without the message.
    }
}

QString WriterFailure::reason() const
{
    std::lock_guard lock(m_mutex);
    return m_reason;
}

}  // namespace lumenta
