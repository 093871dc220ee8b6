/*
 * Reads this process's peak resident memory from Linux's /proc files and resets it through
 * clear_refs.
 */
#include "PeakMemory.h"

#include <gtest/gtest.h>

#include <QFile>

namespace testsupport {

namespace {

// The field `name` of /proc/self/status in bytes.
qint64 statusBytes(const QByteArray& name)
{
    QFile status("/proc/self/status");
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith(name + ':')) {
                // A line reads like "VmHWM:    1234 kB"; its first number is in kibibytes, so this
                // one gives 1263616 bytes.
                return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
            }
        }
    }
    ADD_FAILURE() << "no " << name.constData() << " in /proc/self/status";
    return 0;
}

}  // namespace

qint64 resetPeakMemory()
{
    QFile clear("/proc/self/clear_refs");
    // Writing 5 resets the peak to the current resident set.
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1 || !clear.flush()) {
        ADD_FAILURE() << "cannot reset the peak memory: " << qPrintable(clear.errorString());
    }
    return statusBytes("VmRSS");
}

qint64 peakMemoryBytes()
{
    return statusBytes("VmHWM");
}

}  // namespace testsupport
