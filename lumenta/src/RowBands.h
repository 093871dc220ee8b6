#pragma once
// Runs a job over the rows of a picture in bands side by side: the calling
// thread and threads of its own take the bands in turn, and run() returns
// once every band is done. Its threads stay between pictures. For work of
// each row alone (see HdrToneMap). run() is not reentrant: one picture at a
// time.
//
// A thread that cannot be had (its stack is memory too) leaves its bands to
// the others: the calling thread alone takes them all at worst. A band that
// throws (memory that cannot be had) leaves the bands not yet begun undone:
// once those begun have ended, run() throws the first band's exception on
// the calling thread, never on one of its own.

#include <functional>
#include <memory>
#include <vector>

#include "SerialWorker.h"

namespace lumenta {

class RowBands {
public:
    // At most `threads` bands side by side (at least one).
    explicit RowBands(int threads);
    ~RowBands();

    // Calls `job(first, end, worker)` once for each band of [0, rows) (a
    // caller whose rows go in pairs counts pairs). `worker`, from 0 to
    // threads() - 1, tells which thread runs it: one thread runs one band at
    // a time. Throws what a band threw.
    void run(int rows, const std::function<void(int first, int end, int worker)>& job);
    int threads() const { return m_threads; }

private:
    int m_threads;
    // The helpers: worker 1 on the first, and so on (worker 0 is the caller).
    std::vector<std::unique_ptr<SerialWorker>> m_helpers;
};

}  // namespace lumenta
