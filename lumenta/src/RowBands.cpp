#include "RowBands.h"

#include <algorithm>

namespace lumenta {

RowBands::RowBands(int threads) : m_threads(std::max(1, threads))
{
    m_pool.setMaxThreadCount(m_threads - 1);
}

RowBands::~RowBands()
{
    m_pool.waitForDone();
}

void RowBands::run(int rows, const std::function<void(int first, int end)>& job)
{
    const int bands = std::clamp(rows, 1, m_threads);
    const auto bandStart = [rows, bands](int band) {
        return static_cast<int>(static_cast<long long>(rows) * band / bands);
    };
    for (int band = 1; band < bands; ++band) {
        m_pool.start(
            [&job, first = bandStart(band), end = bandStart(band + 1)] { job(first, end); });
    }
    job(0, bandStart(1));
    m_pool.waitForDone();
}

}  // namespace lumenta
