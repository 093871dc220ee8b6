#include "RowBands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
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

RowBands::RowBands(int threads) : m_threads(std::max(1, threads)) {}

RowBands::~RowBands() = default;

void RowBands::run(int rows, const std::function<void(int first, int end, int worker)>& job)
{
    const int bands = std::clamp(rows, 1, m_threads * BandsPerThread);
    std::atomic<int> next{0};
    std::mutex mutex;  // failure and helping
    std::condition_variable helpersEnded;
    std::exception_ptr failure;
    int helping = 0;
    const auto work = [&](int worker) {
        for (int band = next++; band < bands; band = next++) {
            try {
                job(static_cast<int>(static_cast<long long>(rows) * band / bands),
                    static_cast<int>(static_cast<long long>(rows) * (band + 1) / bands), worker);
            } catch (...) {
                const std::lock_guard lock(mutex);
                if (!failure) {
                    failure = std::current_exception();
                }
                next = bands;
            }
        }
    };
    const int helpers = std::min(m_threads, bands) - 1;
    try {
        while (static_cast<int>(m_helpers.size()) < helpers) {
            m_helpers.push_back(std::make_unique<SerialWorker>());
        }
    } catch (const std::bad_alloc&) {
        // The helpers that cannot be had leave their bands to the others.
    }
    for (int helper = 1; helper <= std::min(helpers, static_cast<int>(m_helpers.size()));
         ++helper) {
        {
            const std::lock_guard lock(mutex);
            ++helping;
        }
        try {
            // Without a thread of its own the helper works on this one.
            m_helpers[helper - 1]->post([&, helper] {
                work(helper);
                const std::lock_guard lock(mutex);
                --helping;
                helpersEnded.notify_all();  // held: the waiter's state outlives it
            });
        } catch (const std::bad_alloc&) {
            const std::lock_guard lock(mutex);
            --helping;
        }
    }
    work(0);
    std::unique_lock lock(mutex);
    helpersEnded.wait(lock, [&] { return helping == 0; });
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace lumenta
