#include "storage/ProjectSaveLock.h"

#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <thread>

#include "storage/LockNotices.h"
#include "storage/SaveWorkFolder.h"

namespace {

// How often a waiting save looks at the lock again.
constexpr std::chrono::milliseconds LookAgain(100);

}  // namespace

QString ProjectSaveLock::lockPathFor(const QString& project)
{
    const QFileInfo target(SaveWorkFolder::realProjectPath(project));
    return QDir(target.absolutePath())
        .filePath(QLatin1Char('.') + SaveWorkFolder::stem(target.fileName()) +
                  QStringLiteral(".save-lock"));
}

std::unique_ptr<ProjectSaveLock> ProjectSaveLock::take(const QString& project, const Wait& wait)
{
    const QString path = lockPathFor(project);
    bool waiting = false;
    for (;;) {
        FileLock lock = FileLock::take(path);
        if (lock.state() == FileLock::State::Unsupported) {
            LockNotices::note(QFileInfo(path).absolutePath(), lock.reason());
        }
        if (lock.state() != FileLock::State::Busy) {
            return std::unique_ptr<ProjectSaveLock>(new ProjectSaveLock(std::move(lock)));
        }
        lock.release();
        if (!waiting) {
            waiting = true;
            if (wait.began) {
                wait.began();
            }
        }
        if (wait.cancelled && wait.cancelled()) {
            return nullptr;
        }
        std::this_thread::sleep_for(LookAgain);
    }
}

std::unique_ptr<ProjectSaveLock> ProjectSaveLock::takeIfFree(const QString& project)
{
    Wait once;
    once.cancelled = [] { return true; };
    std::unique_ptr<ProjectSaveLock> lock = take(project, once);
    return lock && lock->failure().isEmpty() ? std::move(lock) : nullptr;
}

ProjectSaveLock::~ProjectSaveLock()
{
    // Also a file that could not be locked: no save keeps it once done. One
    // that holds something is not the program's own (it makes it empty).
    if (QFileInfo(m_lock.path()).size() == 0) {
        m_lock.remove();
    }
}

QString ProjectSaveLock::failure() const
{
    if (m_lock.state() != FileLock::State::Failed) {
        return {};
    }
    return QStringLiteral("Saves of the project cannot take turns (%1: %2).")
        .arg(QDir::toNativeSeparators(m_lock.path()), m_lock.reason());
}
