#pragma once
// What a copy of the program writes into a mark that tells it is at work (a
// project's open mark, its save lock, an earlier save's owner marker), and
// what another copy reads back: the process id, the program, the host, the
// machine's and the boot's ids, one line each (marks of earlier versions end
// after the host). A mark is a file we did not write: it is read bounded,
// and only its lines count.
//
// A lock file holding a mark (tryLock) is made only where nothing is at its
// name (O_CREAT|O_EXCL), locked (FileLock) and written with this copy's
// mark; where the file system offers no locks it is written unlocked, and
// the folder is noted: two copies there do not exclude each other, which
// the user is told once for each folder in this run (takeLockNotice). One
// that another copy made is held while that copy keeps it locked, or, where
// no locks are offered, while the process it names may still run (one of
// another host may, for ever). One nobody holds (its copy was killed) is
// taken away, that entry alone, never what a link leads to.
//
// Any thread.

#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/FileLock.h"

class ProcessMark {
public:
    // A mark is five short lines; anything longer is no mark.
    static constexpr qsizetype LargestMark = 512;

    // The mark of this copy.
    static QByteArray ofThisCopy();
    // The mark open as `file` (read from its start); none when it holds no
    // process id or more than LargestMark bytes.
    static std::optional<ProcessMark> read(int file);

    // What one try at a lock file found at its name.
    enum class Found {
        Taken,     // made here: `lock` holds it
        Held,      // by another copy (`holder`, when its mark could be read)
        Cleared,   // nothing there now, or nobody's and taken away: try again
        NotAFile,  // a folder (`error` EISDIR), a link, a pipe or a device
        Foreign,   // a file nobody holds that holds no mark, left alone
        Failed,    // it cannot be made, judged or taken away: `error`
    };
    struct Tried;
    struct Rules {
        // A running mark of another host holds, though its lock is not held.
        bool otherHostsHold = false;
        // A file holding something else than a mark is no stale lock.
        bool keepForeign = false;
    };
    // Makes the lock file `path` held by this copy, or looks at what is
    // there (lookAt).
    static Tried tryLock(const QString& path, const Rules& rules);
    // Judges what is at `path` once, taking it away when nobody holds it.
    static Tried lookAt(const QString& path, const Rules& rules);
    // The text telling of the folders without locks met and not told since
    // the last call; empty when there are none.
    static QString takeLockNotice();

    // Whether the mark was written on this machine.
    bool isThisHost() const;
    // Whether the process it names runs on this host since the same boot,
    // as the program it names (a process id is reused by others).
    bool isRunningHere() const;
    // Whether the copy it names may still run: a copy of another host may.
    bool mayStillRun() const { return !isThisHost() || isRunningHere(); }

    qint64 pid = 0;
    QString program;
    QString hostName;
    QByteArray machineId;
    QByteArray bootId;
};

struct ProcessMark::Tried {
    explicit Tried(Found found, int error = 0) : found(found), error(error) {}

    Found found;
    int error;
    FileLock lock;
    std::optional<ProcessMark> holder;
};
