/*
 * Keeps a FIFO of operations and hands each one out once it is cancelled or ready, as long as the
 * queue is not suspended and fewer than maxConcurrent are running. Work goes either to the queue's
 * own QThreadPool or, for the main queue, to the main event loop. All counters and lists live in a
 * shared State guarded by one mutex. Operations and dependency callbacks hold that State, so it
 * outlives the queue object while work is still in flight. Every path that starts or ends an
 * operation calls schedule() again, so waiting work is rechecked after each change.
 */
#include "common/OperationQueue.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QtDebug>
#include <condition_variable>
#include <mutex>
#include <unordered_set>

// Shared by the queue, its pool tasks and dependency callbacks; every field below is read and
// written only under the mutex.
struct OperationQueue::State {
    bool mainThread = false;
    mutable std::mutex mutex;
    std::condition_variable idle;
    // An operation stays in this list until operationDone removes it. operations(),
    // operationCount() and waitUntilAllOperationsAreFinished all read it.
    QList<std::shared_ptr<Operation>> all;      // added and not finished, in order
    QList<std::shared_ptr<Operation>> waiting;  // not yet handed out
    // Counts operations handed to dispatch whose operationDone has not run yet; schedule hands out
    // nothing more once it reaches maxConcurrent.
    int running = 0;
    int maxConcurrent = 1;
    bool suspended = false;
    bool closed = false;
    std::unique_ptr<QThreadPool> pool;
};

OperationQueue::OperationQueue(int maxConcurrentOperationCount) : state_(std::make_shared<State>())
{
    // A count of 0 or less becomes 1, a serial queue, and the pool's thread count is kept equal to
    // it.
    state_->maxConcurrent = std::max(1, maxConcurrentOperationCount);
    state_->pool = std::make_unique<QThreadPool>();
    state_->pool->setMaxThreadCount(state_->maxConcurrent);
}

// No pool is made here, so dispatch sends everything to the event loop.
// setMaxConcurrentOperationCount returns early so it never touches the missing pool.
OperationQueue::OperationQueue(bool mainThread) : state_(std::make_shared<State>())
{
    state_->mainThread = mainThread;
    state_->maxConcurrent = 1;
}

OperationQueue::~OperationQueue()
{
    {
        std::lock_guard lock(state_->mutex);
        // After this, addOperation refuses new work, and the cleared waiting list keeps schedule
        // from starting anything more. waitForDone then waits only for operations already handed
        // out.
        state_->closed = true;
        state_->waiting.clear();
    }
    if (state_->pool) {
        state_->pool->waitForDone();
    }
}

OperationQueue& OperationQueue::mainQueue()
{
    // A function-local static is built once, on first use, with thread-safe initialisation.
    static OperationQueue queue(true);
    return queue;
}

bool OperationQueue::addOperation(const std::shared_ptr<Operation>& operation)
{
    if (!operation) {
        qWarning() << "OperationQueue: cannot add a null operation";
        return false;
    }
    // The claim is taken before the lock, so an operation offered to two queues at once goes to
    // only one of them.
    if (!operation->claimForQueue()) {
        qWarning() << "OperationQueue: operation already queued or run, not added again";
        return false;
    }
    {
        std::lock_guard lock(state_->mutex);
        if (state_->closed) {
            return false;
        }
        state_->all.append(operation);
        state_->waiting.append(operation);
    }
    // Look again whenever a dependency finishes, whichever queue runs it.
    const std::weak_ptr<State> weakState = state_;
    for (const auto& dependency : operation->dependencies()) {
        // A dependency may belong to another queue and finish after this queue is gone; the weak
        // pointer then fails to lock and nothing runs.
        dependency->whenFinished([weakState] {
            if (auto state = weakState.lock()) {
                schedule(state);
            }
        });
    }
    schedule(state_);
    return true;
}

std::shared_ptr<Operation> OperationQueue::addOperationWithBlock(Operation::Block block)
{
    auto operation = Operation::blockOperation(std::move(block));
    return addOperation(operation) ? operation : nullptr;
}

int OperationQueue::addOperationWithDependency(const std::shared_ptr<Operation>& operation)
{
    // Pointers already seen are skipped, so shared and circular dependencies are visited once. For
    // A depending on B and C, both depending on D, the order is A, B, D, C, and the result is 4
    // when all were added.
    std::unordered_set<const Operation*> visited;
    int added = 0;
    std::function<void(const std::shared_ptr<Operation>&)> visit =
        [&](const std::shared_ptr<Operation>& current) {
            if (!current || !visited.insert(current.get()).second) {
                return;
            }
            if (addOperation(current)) {
                ++added;
            }
            for (const auto& dependency : current->dependencies()) {
                visit(dependency);
            }
        };
    visit(operation);
    return added;
}

QList<std::shared_ptr<Operation>> OperationQueue::operations() const
{
    std::lock_guard lock(state_->mutex);
    // A copy is returned, so callers such as cancelAllOperations can walk it without holding the
    // mutex.
    return state_->all;
}

int OperationQueue::operationCount() const
{
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(state_->all.size());
}

void OperationQueue::cancelAllOperations()
{
    for (const auto& operation : operations()) {
        operation->cancel();
    }
    // Cancelled operations count as startable in schedule, so this lets waiting ones be handed out
    // and finish at once.
    schedule(state_);
}

void OperationQueue::setSuspended(bool suspended)
{
    {
        std::lock_guard lock(state_->mutex);
        state_->suspended = suspended;
    }
    schedule(state_);
}

bool OperationQueue::isSuspended() const
{
    std::lock_guard lock(state_->mutex);
    return state_->suspended;
}

void OperationQueue::setMaxConcurrentOperationCount(int count)
{
    if (state_->mainThread) {
        return;  // the main thread runs one thing at a time
    }
    {
        std::lock_guard lock(state_->mutex);
        state_->maxConcurrent = std::max(1, count);
        state_->pool->setMaxThreadCount(state_->maxConcurrent);
    }
    schedule(state_);
}

int OperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lock(state_->mutex);
    return state_->maxConcurrent;
}

bool OperationQueue::waitUntilAllOperationsAreFinished()
{
    auto* app = QCoreApplication::instance();
    // The main queue's operations run on the main thread, so waiting here would block forever.
    if (state_->mainThread && app && QThread::currentThread() == app->thread()) {
        qWarning() << "OperationQueue: the main queue cannot be waited for on the main thread";
        return false;
    }
    std::unique_lock lock(state_->mutex);
    // operationDone notifies after each removal, and the predicate guards against spurious
    // wakeups.
    state_->idle.wait(lock, [this] { return state_->all.isEmpty(); });
    return true;
}

void OperationQueue::schedule(const std::shared_ptr<State>& state)
{
    QList<std::shared_ptr<Operation>> toStart;
    {
        std::lock_guard lock(state->mutex);
        // The scan keeps going past operations that are not ready, so a later one can start first.
        // For example, with max 2, running 1 and waiting [X not ready, Y ready, Z ready], Y starts
        // and then the limit stops the scan before Z.
        for (auto it = state->waiting.begin(); it != state->waiting.end();) {
            if (state->suspended || state->running >= state->maxConcurrent) {
                break;
            }
            const auto& operation = *it;
            if (operation->isCancelled() || operation->isReady()) {
                toStart.append(operation);
                ++state->running;
                it = state->waiting.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Dispatch happens outside the lock because dispatch can call operationDone directly, and
    // operationDone locks this non-recursive mutex.
    for (const auto& operation : toStart) {
        dispatch(state, operation);
    }
}

void OperationQueue::dispatch(const std::shared_ptr<State>& state,
                              const std::shared_ptr<Operation>& operation)
{
    auto run = [state, operation] {
        try {
            operation->start();
        } catch (...) {
            operationDone(state, operation);
            throw;
        }
        operationDone(state, operation);
    };
    if (!state->mainThread) {
        state->pool->start(run);
        return;
    }
    auto* app = QCoreApplication::instance();
    // When there is no application or the call cannot be queued, the operation is ended at once so
    // that waiters and counters are not stuck.
    if (!app || !QMetaObject::invokeMethod(app, run, Qt::QueuedConnection)) {
        qWarning() << "OperationQueue: no main event loop, operation not run";
        operationDone(state, operation);
    }
}

void OperationQueue::operationDone(const std::shared_ptr<State>& state,
                                   const std::shared_ptr<Operation>& operation)
{
    {
        std::lock_guard lock(state->mutex);
        --state->running;
        state->all.removeOne(operation);
    }
    // The notify comes after the unlock; schedule then fills the slot this operation freed.
    state->idle.notify_all();
    schedule(state);
}
