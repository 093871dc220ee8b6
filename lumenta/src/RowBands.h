#pragma once
// Runs a job over the rows of a picture in bands side by side: the calling
// thread takes the first band, threads of its own the others, and run()
// returns once every band is done. Its threads stay between pictures. For
// work of each row alone (see HdrToneMap). run() is not reentrant: one
// picture at a time.

#include <QThreadPool>
#include <functional>

namespace lumenta {

class RowBands {
public:
    // At most `threads` bands side by side (at least one).
    explicit RowBands(int threads);
    ~RowBands();

    // Calls `job(first, end)` once for each band of [0, rows).
    void run(int rows, const std::function<void(int first, int end)>& job);

private:
    int m_threads;
    QThreadPool m_pool;
};

}  // namespace lumenta
