#pragma once
// The folders where a lock of the program's was not to be had because the
// file system offers none (FileLock's Unsupported): there two copies of the
// program do not exclude each other. The storage's locks note each such
// folder as they go on without the lock; the save and the open answer what
// was noted, each folder only the first time in this run, so that the user
// is told once.
//
// Any thread.

#include <QString>
#include <QStringList>

class LockNotices {
public:
    LockNotices() = delete;

    // Notes that no lock is to be had in `folder`, and why (logged).
    static void note(const QString& folder, const QString& reason);
    // The text telling of the folders noted and not yet told since the last
    // call; empty when there are none.
    static QString takeUntold();
};
