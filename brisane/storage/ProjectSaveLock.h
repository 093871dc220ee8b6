#pragma once
// One save of a project at a time: a lock file beside the project folder,
// ".NAME.save-lock" (NAME as stem() shortens it), holding the saving process
// (ProcessMark::tryLock) from the save's first step to its last. Saves of
// other projects, and programs that lock the folder itself, never wait on it.
// A save that finds another's waits, looking again now and then so that the
// user may stop the wait; one nobody holds (its save was killed) is made
// anew. A folder, pipe, link or device at its name, or a file that names no
// process, is named as what is in the way. Any thread.

#include <QString>
#include <memory>

#include "platform/FileLock.h"
#include "storage/ProjectStorage.h"

class ProjectSaveLock {
public:
    // What a save does while another save of the project holds the lock.
    using Wait = ProjectStorage::Wait;

    // The NAME part of the hidden names beside the project folder
    // `projectFileName` (at most MaximumStemBytes bytes in UTF-8).
    static QString stem(const QString& projectFileName);
    static constexpr int MaximumStemBytes = 255 - 16;
    // The lock file of the project folder `project`.
    static QString lockPathFor(const QString& project);
    // The folder a save of `destination` writes: the destination, or where
    // it leads when it is a symbolic link (the real project, not the link).
    static QString realProjectPath(const QString& destination);

    // Takes the lock of the project folder `project` (where it leads when it
    // is a link), waiting for as long as another save holds it. Null when
    // `wait` was cancelled; one that failed() when it cannot be taken.
    static std::unique_ptr<ProjectSaveLock> take(const QString& project, const Wait& wait = {});
    // Takes the lock only when no other save holds it, without waiting:
    // null when one does (or it failed()).
    static std::unique_ptr<ProjectSaveLock> takeIfFree(const QString& project);
    // Lets go of the lock and removes its file.
    ~ProjectSaveLock();
    ProjectSaveLock(const ProjectSaveLock&) = delete;
    ProjectSaveLock& operator=(const ProjectSaveLock&) = delete;

    // Why the lock could not be taken; empty when it is held.
    QString failure() const { return m_failure; }

private:
    ProjectSaveLock(FileLock lock, QString failure)
        : m_lock(std::move(lock)), m_failure(std::move(failure))
    {
    }

    FileLock m_lock;
    QString m_failure;
};
