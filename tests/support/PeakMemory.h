#pragma once
// The most memory this process has held at once (its peak resident set,
// VmHWM), which a test resets before the work it bounds.

#include <QtGlobal>

namespace testsupport {

// Forgets the peak so far, so that the next reading covers only what runs
// from now; answers the resident bytes now, from which the peak then rises.
qint64 resetPeakMemory();

// The peak resident memory in bytes since the last reset (or the start).
qint64 peakMemoryBytes();

}  // namespace testsupport
