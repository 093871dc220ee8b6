#include "RowBands.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <new>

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
    std::mutex failureMutex;
    std::exception_ptr failure;
    const auto work = [&](int worker) {
        for (int band = next++; band < bands; band = next++) {
            try {
                job(static_cast<int>(static_cast<long long>(rows) * band / bands),
                    static_cast<int>(static_cast<long long>(rows) * (band + 1) / bands), worker);
            } catch (...) {
                const std::lock_guard lock(failureMutex);
                if (!failure) {
                    failure = std::current_exception();
                }
                next = bands;
            }
        }
    };
    try {
        for (int helper = 1; helper < std::min(m_threads, bands); ++helper) {
            m_pool.start([&work, helper] { work(helper); });
        }
    } catch (const std::bad_alloc&) {
        // A helper that cannot be had leaves its bands to the others.
    }
    work(0);
    m_pool.waitForDone();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace lumenta
