#pragma once
// One save of a project at a time compares its "project.data" and swaps the
// new folder in: a lock (FileLock) on a hidden file beside the project
// folder, ".NAME.save-lock" (NAME as SaveWorkFolder shortens it), held by a
// save only from that comparison until the new folder is in place, the file
// removed when it is let go (unless it holds something: the program makes it
// empty). Saves of other projects, in the same folder or not, and programs
// that lock the folder itself never wait on it.
//
// A save that finds the lock held waits, looking again now and then, so that
// the user may stop the wait. Where the file system offers no locks, the
// save goes on without it, and the folder is noted (LockNotices) so that the
// user is told once that two copies do not exclude each other there. A lock
// file that cannot be made or locked for any other reason fails the save.
//
// Any thread.

#include <QString>
#include <functional>
#include <memory>

#include "platform/FileLock.h"

class ProjectSaveLock {
public:
    // What a save does while another save of the project holds the lock.
    struct Wait {
        // Told once, on the saving thread, when the wait begins.
        std::function<void()> began;
        // Asked while it waits; true ends the wait without the lock.
        std::function<bool()> cancelled;
    };

    // The lock file of the project folder `project`.
    static QString lockPathFor(const QString& project);

    // Takes the lock of the project folder `project` (where it leads when it
    // is a link), waiting for as long as another save holds it. Null when
    // `wait` was cancelled; a lock holding nothing where locks are not
    // offered, and one that failed() when it cannot be taken.
    static std::unique_ptr<ProjectSaveLock> take(const QString& project, const Wait& wait = {});
    // Takes the lock only when no other save holds it, without waiting:
    // null when one does (or it failed()).
    static std::unique_ptr<ProjectSaveLock> takeIfFree(const QString& project);
    // Lets go of the lock and removes its file.
    ~ProjectSaveLock();
    ProjectSaveLock(const ProjectSaveLock&) = delete;
    ProjectSaveLock& operator=(const ProjectSaveLock&) = delete;

    // Why the lock could not be taken; empty when it is held or not offered.
    QString failure() const;

private:
    explicit ProjectSaveLock(FileLock lock) : m_lock(std::move(lock)) {}

    FileLock m_lock;
};
