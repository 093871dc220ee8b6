// Operations with dependencies on queues.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <thread>

#include "MainQueueRun.h"
#include "common/OperationQueue.h"

namespace {

// Operations that write their name into a shared, locked list.
struct Journal {
    // Guards entries, because a queue with several threads, such as the four-thread queue below,
    // can run two of these operations at the same time.
    std::mutex mutex;
    QStringList entries;
    std::shared_ptr<Operation> make(const QString& name)
    {
        // The block captures this, so the Journal must outlive every operation it makes; each test
        // keeps it on its stack until the queue has run them all.
        return Operation::blockOperation([this, name] {
            std::lock_guard lock(mutex);
            entries << name;
        });
    }
};

}  // namespace

TEST(OperationQueue, AddWithDependencyQueuesDepthFirstAndRunsDependenciesFirst)
{
    Journal journal;
    auto a = journal.make("A");
    auto b = journal.make("B");
    auto c = journal.make("C");
    auto d = journal.make("D");
    // The graph is A needing B and D, and B needing C. Adding A with its dependencies is expected
    // to queue A and then, depth first, B, C and D, returning the count 4. The expected run order
    // is C, B, D, A, because each operation waits for the ones it needs.
    a->addDependency(b);
    a->addDependency(d);
    b->addDependency(c);
    OperationQueue& queue = OperationQueue::mainQueue();
    EXPECT_EQ(queue.addOperationWithDependency(a), 4);
    EXPECT_EQ(queue.operations(), (QList<std::shared_ptr<Operation>>{a, b, c, d}));
    // The main queue's operations run only from the event loop, so nothing has run yet.
    EXPECT_TRUE(journal.entries.isEmpty());  // nothing runs before the event loop
    runMainQueue();
    EXPECT_EQ(journal.entries, (QStringList{"C", "B", "D", "A"}));
}

TEST(OperationQueue, SharedDependencyIsQueuedAndRunOnce)
{
    Journal journal;
    auto a = journal.make("A");
    auto b = journal.make("B");
    auto c = journal.make("C");
    auto shared = journal.make("S");
    a->addDependency(b);
    a->addDependency(c);
    b->addDependency(shared);
    c->addDependency(shared);
    OperationQueue queue(4);
    // S is reached through both B and C but is queued once, so the count is 4, not 5.
    EXPECT_EQ(queue.addOperationWithDependency(a), 4);
    // With four threads, B and C may finish in either order, so only the first and last entries
    // are fixed.
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(journal.entries.count("S"), 1);
    EXPECT_EQ(journal.entries.size(), 4);
    EXPECT_EQ(journal.entries.first(), "S");
    EXPECT_EQ(journal.entries.last(), "A");
}

TEST(OperationQueue, OperationAlreadyQueuedOrRunIsRefused)
{
    OperationQueue first(1);
    OperationQueue second(1);
    // Suspending keeps op queued and unrun, so the second add meets an operation that is still
    // queued, not one that has already finished.
    first.setSuspended(true);
    auto op = Operation::blockOperation([] {});
    EXPECT_TRUE(first.addOperation(op));
    EXPECT_FALSE(first.addOperation(op));
    EXPECT_FALSE(second.addOperation(op));
    EXPECT_FALSE(first.addOperation(nullptr));
    first.setSuspended(false);
    first.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(op->isFinished());
    // An operation that has finished is refused as well, not only one that is still queued.
    EXPECT_FALSE(second.addOperation(op));
}

TEST(OperationQueue, DependencyOnAnotherQueueAndCancelledWork)
{
    Journal journal;
    OperationQueue background(2);
    auto last = journal.make("main");
    auto first = journal.make("background");
    auto skipped = journal.make("cancelled");
    // The main-queue operation needs one on the background queue, so runMainQueue can return only
    // after the background operation has run.
    last->addDependency(first);
    // A cancelled operation is expected to end as finished without running its block, so
    // "cancelled" never reaches the journal.
    skipped->cancel();
    OperationQueue::mainQueue().addOperation(last);
    OperationQueue::mainQueue().addOperation(skipped);
    background.addOperation(first);
    runMainQueue();
    EXPECT_EQ(journal.entries, (QStringList{"background", "main"}));
    EXPECT_TRUE(skipped->isFinished());
}

TEST(OperationQueue, SerialQueueRunsInOrder)
{
    Journal journal;
    OperationQueue serial(1);
    // One thread runs operations in the order they were added: 0 through 19.
    for (int i = 0; i < 20; ++i) {
        serial.addOperation(journal.make(QString::number(i)));
    }
    serial.waitUntilAllOperationsAreFinished();
    QStringList expected;
    for (int i = 0; i < 20; ++i) {
        expected << QString::number(i);
    }
    EXPECT_EQ(journal.entries, expected);
    EXPECT_EQ(serial.operationCount(), 0);
}

// The main thread runs the main queue's operations itself: it is refused
// rather than blocked (or made to spin its event loop), while another thread
// waits for them until the main thread has run them.
TEST(OperationQueue, MainQueueIsWaitedForOffTheMainThreadOnly)
{
    Journal journal;
    OperationQueue& queue = OperationQueue::mainQueue();
    queue.addOperation(journal.make("main"));
    // On the main thread the wait is refused at once and returns false, and the operation stays
    // queued and unrun.
    EXPECT_FALSE(queue.waitUntilAllOperationsAreFinished());
    EXPECT_EQ(queue.operationCount(), 1);
    EXPECT_TRUE(journal.entries.isEmpty());

    std::atomic<int> waited{-1};
    // The waiter blocks until the main thread runs the queue below, then reports true. The atomic
    // starts at -1, so a wait that never returned can be told apart.
    std::thread waiter([&] { waited = queue.waitUntilAllOperationsAreFinished() ? 1 : 0; });
    runMainQueue();
    waiter.join();
    EXPECT_EQ(waited.load(), 1);
    EXPECT_EQ(journal.entries, QStringList{"main"});
}

TEST(Operation, StartRefusesWhenNotReadyAndThrowingWorkStillFinishes)
{
    auto dependency = Operation::blockOperation([] {});
    auto op = Operation::blockOperation([] { throw std::runtime_error("no"); });
    op->addDependency(dependency);
    // start refuses while a dependency is unfinished and refuses a second start. An exception
    // thrown by the block passes out of start, but the operation is still marked finished.
    EXPECT_FALSE(op->start());
    EXPECT_TRUE(dependency->start());
    EXPECT_FALSE(dependency->start());
    EXPECT_THROW(op->start(), std::runtime_error);
    EXPECT_TRUE(op->isFinished());
}
