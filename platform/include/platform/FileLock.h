#pragma once
// A lock held on a file the program names: a project's open mark, a save's
// turn, a running save's owner marker, a temporary root's lock. Every such
// lock is taken here, in one way and with one policy for when it cannot be.
//
// The file is opened without following a link and without blocking (a pipe
// at the name holds nobody up), closed on exec, and must be a regular file.
// It is locked with flock, without waiting. A holder removes its file while
// it still holds it, so a lock won on a file that is no longer at its name
// excludes nobody: the lock counts only once the name is seen to lead to
// the very file locked, and is taken again on what is there now otherwise.
//
// When the lock cannot be had:
// - another holder has it: Busy (the file stays open, to be read);
// - the file system offers no locks (ENOLCK, EOPNOTSUPP, ENOSYS: a network
//   share whose lock manager is away): Unsupported, the file open but not
//   locked. The caller goes on without excluding anyone and says so;
// - anything else (the file cannot be made or opened, is no regular file, a
//   link or a folder is at the name): Failed, with the reason.
//
// Only a holder's own file is ever removed (remove() checks the name first).
// Any thread; one object belongs to one holder.

#include <sys/types.h>
#include <QString>
#include <QtGlobal>

class Q_DECL_EXPORT FileLock {
public:
    enum class State { Held, Busy, Unsupported, Missing, Failed };
    // Create: opened for writing, made (with `permissions`) when missing.
    // CreateNew: made here, Failed with EEXIST when anything is at the name.
    // Existing: opened for reading; Missing when nothing is at the name.
    enum class Open { Create, CreateNew, Existing };
    enum class Kind { Exclusive, Shared };

    // Opens and locks the file at `path` as told above.
    static FileLock take(const QString& path, Open open = Open::Create, Kind kind = Kind::Exclusive,
                         mode_t permissions = 0644);
    // The policy alone, on a file the caller opened (one made under another
    // name first): Held, Busy, Unsupported or Failed (`error` set to errno).
    static State lock(int file, Kind kind = Kind::Exclusive, int* error = nullptr);
    // Whether `path` names the file open as `file` (the entry itself, not
    // where a link leads).
    static bool names(const QString& path, int file);

    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    State state() const { return m_state; }
    bool isHeld() const { return m_state == State::Held; }
    // Held, or no lock is to be had there: the caller may go on.
    bool mayProceed() const { return m_state == State::Held || m_state == State::Unsupported; }
    // The errno of the failure (Failed, Unsupported, Busy); 0 otherwise.
    int error() const { return m_error; }
    // Why the lock is not held, in words (empty when it is).
    QString reason() const { return m_reason; }
    QString path() const { return m_path; }
    // The open file (Held, Busy, Unsupported); -1 otherwise.
    int file() const { return m_file; }

    // Gives the file held the name `path` too (a hard link: nothing may be
    // there) and takes the old name away, so that a file made complete and
    // locked under another name appears whole. 0, or the errno of the link.
    int moveTo(const QString& path);
    // Removes the file when its name still leads to it, then lets go.
    void remove();
    // Lets go; the file stays.
    void release();

private:
    QString m_path;
    State m_state = State::Failed;
    int m_file = -1;
    int m_error = 0;
    QString m_reason;
};
