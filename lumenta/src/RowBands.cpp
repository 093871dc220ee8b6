#include "RowBands.h"

#include <algorithm>
#include <atomic>

namespace lumenta {

namespace {

// Bands a thread: more bands than threads, taken in turn, so that a thread
// the machine holds back leaves its work to the others instead of keeping
// them all waiting.
constexpr int BandsPerThread = 4;

}  // namespace

RowBands::RowBands(int threads) : m_threads(std::max(1, threads))
{
    m_pool.setMaxThreadCount(m_threads - 1);
}

RowBands::~RowBands()
{
    m_pool.waitForDone();
}

void RowBands::run(int rows, const std::function<void(int first, int end, int worker)>& job)
{
    const int bands = std::clamp(rows, 1, m_threads * BandsPerThread);
    std::atomic<int> next{0};
    const auto work = [&](int worker) {
        for (int band = next++; band < bands; band = next++) {
            job(static_cast<int>(static_cast<long long>(rows) * band / bands),
                static_cast<int>(static_cast<long long>(rows) * (band + 1) / bands), worker);
        }
    };
    for (int helper = 1; helper < std::min(m_threads, bands); ++helper) {
        m_pool.start([&work, helper] { work(helper); });
    }
    work(0);
    m_pool.waitForDone();
}

}  // namespace lumenta
