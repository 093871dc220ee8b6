/*
 * Runs project reads and saves on one std::thread and posts each result back to the receiver's
 * thread. open() and save() mark the worker busy and hand their work to start(), which first joins
 * any earlier thread. The work finishes by calling finish(), which queues the delivery on the
 * receiver's thread. There the thread is joined, busy is cleared and the callback runs. Results
 * are held through shared_ptr because std::function needs a copyable callable.
 */
#include "shell/ProjectWorker.h"

#include <QMetaObject>
#include <atomic>
#include <memory>
#include <system_error>
#include <utility>

ProjectWorker::ProjectWorker(QObject* receiver) : m_receiver(receiver) {}

ProjectWorker::~ProjectWorker()
{
    // Destroying a std::thread that can still be joined calls std::terminate, so the run is waited
    // for here.
    join();
}

QString ProjectWorker::open(const QString& folder, std::function<void(ProjectStorage::Opened)> done)
{
    m_busy = true;
    const QString why = start([this, folder, done = std::move(done)] {
        auto opened = std::make_shared<ProjectStorage::Opened>(ProjectStorage::open(folder));
        finish([done, opened] { done(std::move(*opened)); });
    });
    // Busy stays set only when the thread actually started.
    m_busy = why.isEmpty();
    return why;
}

void ProjectWorker::save(SaveRequest request, WaitBegan waitBegan,
                         std::function<void(ProjectStorage::Saved)> done)
{
    m_busy = true;
    // The cancel flag is shared between the main thread, which sets it, and the storage wait on
    // the worker thread, which polls it.
    const auto cancelled = std::make_shared<std::atomic<bool>>(false);
    ProjectStorage::Wait wait;
    // Runs on the worker thread and posts the call to waitBegan onto the receiver's thread; the
    // cancel function it passes only sets the flag.
    wait.began = [receiver = m_receiver, waitBegan, cancelled] {
        QMetaObject::invokeMethod(
            receiver, [waitBegan, cancelled] { waitBegan([cancelled] { *cancelled = true; }); },
            Qt::QueuedConnection);
    };
    wait.cancelled = [cancelled] { return cancelled->load(); };
    const auto shared = std::make_shared<SaveRequest>(std::move(request));
    const QString why = start([this, shared, wait, done] {
        auto saved = std::make_shared<ProjectStorage::Saved>(
            ProjectStorage::save(shared->roots, shared->path, shared->missing,
                                 std::move(shared->open), shared->changed, wait));
        finish([done, saved] { done(std::move(*saved)); });
    });
    if (!why.isEmpty()) {
        // Told as a failed save; the project stays open, its edits unsaved.
        m_busy = false;
        ProjectStorage::Saved failed;
        failed.error = why;
        // The thread never ran, so the request's folder is still there to give back.
        failed.folder = std::move(shared->open);
        done(std::move(failed));
    }
}

QString ProjectWorker::start(std::function<void()> work)
{
    // Assigning to a std::thread that can still be joined terminates the program, so the previous
    // run is joined first.
    join();
    try {
        m_thread = std::thread(std::move(work));
    } catch (const std::system_error& error) {
        return QStringLiteral(
                   "The system has no room for another thread (%1). Close other programs or "
                   "windows and try again; the open project is as it was.")
            .arg(QString::fromLocal8Bit(error.what()));
    }
    return {};
}

void ProjectWorker::finish(std::function<void()> deliver)
{
    // Queued, so delivery waits for the receiver's event loop. The worker thread ends right after
    // posting, so the join in the lambda returns promptly.
    QMetaObject::invokeMethod(
        m_receiver,
        [this, deliver = std::move(deliver)] {
            join();
            m_busy = false;
            deliver();
        },
        Qt::QueuedConnection);
}

void ProjectWorker::join()
{
    // Joining a thread that cannot be joined throws, hence the check; a second call is harmless.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}
