/*
 * Edits frames on worker threads and hands the results on in submission order. `submit()` numbers
 * each job and queues it, blocking while the queue is full. Each worker in `run()` pops a job,
 * edits it with its own chain, then waits in `deliverInTurn()` until every earlier job has been
 * delivered. One condition variable signals every change: queue space, new jobs, stopping and the
 * delivered count. `drain()` and the destructor depend on the rule that workers empty the queue
 * before they exit.
 */
#include "EditPipeline.h"

#include "VideoEditChain.h"

#include "platform/WorkerThreads.h"

#include <new>
#include <system_error>

namespace lumenta {

EditPipeline::EditPipeline(int threads)
{
    // At least one thread is asked for; the limit comes from this count, e.g. 4 gives a limit of
    // 8, even if fewer threads start.
    const int count = qMax(1, threads);
    m_limit = static_cast<size_t>(count) * 2;
    for (int i = 0; i < count; ++i) {
        try {
            m_threads.emplace_back([this] { run(); });
        } catch (const std::system_error&) {
            break;  // the threads that started will do
        }
    }
}

bool EditPipeline::isRunning() const
{
    return !m_threads.empty();
}

EditPipeline::~EditPipeline()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock so that a worker between its test and its wait cannot miss it.
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads) {
        thread.join();
    }
}

void EditPipeline::submit(FramePtr frame, AVRational sampleAspect, const EditSettings& edits,
                          const QSize& surface, bool surfaceFrame, bool surfaceFields,
                          Delivery delivery)
{
    std::unique_lock lock(m_mutex);
    // With a limit of 8 and 8 jobs waiting, this blocks until a worker pops one.
    m_changed.wait(lock, [this] { return m_jobs.size() < m_limit; });
    Job job;
    // Numbers run from 0 in submission order; `deliverInTurn()` waits on them.
    job.number = m_submitted++;
    job.frame = std::move(frame);
    job.sampleAspect = sampleAspect;
    job.edits = edits;
    job.surface = surface;
    job.surfaceFrame = surfaceFrame;
    job.surfaceFields = surfaceFields;
    job.delivery = std::move(delivery);
    m_jobs.push_back(std::move(job));
    lock.unlock();
    m_changed.notify_all();
}

void EditPipeline::drain()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_delivered == m_submitted; });
}

void EditPipeline::run()
{
    const WorkerThreads::Running worker;
    // One chain per thread: a chain is not thread-safe, and rebuilding it
    // only when the edits change needs it to stay with its thread.
    VideoEditChain chain;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // After stopping, a worker still takes jobs until none are left, so every submitted
            // job is delivered before the join.
            if (m_jobs.empty()) {
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Popping freed a slot, which may wake a blocked `submit()`.
        m_changed.notify_all();
        QImage picture;
        std::shared_ptr<const AVFrame> surfaceFrame;
        if (job.frame) {
            try {
                picture =
                    chain.apply(job.frame.get(), job.sampleAspect, job.edits, job.surface,
                                job.surfaceFrame ? &surfaceFrame : nullptr, job.surfaceFields);
            } catch (const std::bad_alloc&) {
                // Out of memory: the frame goes on without a picture, as a
                // failed decode does, and the chain starts afresh. (No
                // message: writing one needs memory too.)
                chain = VideoEditChain();
            }
            // The frame is freed before waiting its turn, so waiting workers hold no decoded
            // frames.
            job.frame.reset();
        }
        deliverInTurn(job.number, job.delivery, picture, surfaceFrame);
    }
}

void EditPipeline::deliverInTurn(uint64_t number, const Delivery& delivery, const QImage& picture,
                                 const std::shared_ptr<const AVFrame>& surfaceFrame)
{
    {
        std::unique_lock lock(m_mutex);
        // If job 5 finishes before job 4, it waits here until `m_delivered` reaches 5.
        m_changed.wait(lock, [this, number] { return m_delivered == number; });
    }
    if (delivery) {
        // The delivery runs outside the lock, so a blocking delivery does not hold up submitting
        // or editing.
        delivery(picture, surfaceFrame);
    }
    {
        std::lock_guard lock(m_mutex);
        // The count rises only after the delivery returns, so `drain()` returns after the last
        // delivery has finished.
        ++m_delivered;
    }
    m_changed.notify_all();
}

}  // namespace lumenta
