/*
 * Takes a non-blocking flock on a file opened by path without following links, then checks the
 * path still names the locked file, trying again up to Rounds times if it was replaced or removed
 * meanwhile. The returned FileLock keeps the outcome as a State, an errno value and a readable
 * reason. Its descriptor stays open when Held, Busy or Unsupported, and is closed by release, the
 * destructor, remove or a move assignment over it.
 */
#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Rounds of taking the lock again when the file locked was replaced at its
// name meanwhile: another holder may be making or removing it.
constexpr int Rounds = 16;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int openFlags(FileLock::Open open)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO at the name before the regular-file check
    // refuses it; O_NOFOLLOW makes a link there fail with ELOOP.
    const int common = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    switch (open) {
        case FileLock::Open::Create:
            return common | O_RDWR | O_CREAT;
        case FileLock::Open::CreateNew:
            return common | O_RDWR | O_CREAT | O_EXCL;
        case FileLock::Open::Existing:
            break;
    }
    return common | O_RDONLY;
}

}  // namespace

FileLock::State FileLock::lock(int file, Kind kind, int* error)
{
    // Never waits for another holder: a lock held elsewhere fails at once with EWOULDBLOCK.
    const int operation = (kind == Kind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    int result = 0;
    // A signal cutting the call short is no result, so the call is made again.
    do {
        result = ::flock(file, operation);
    } while (result != 0 && errno == EINTR);
    const int failure = result == 0 ? 0 : errno;
    if (error) {
        *error = failure;
    }
    if (failure == 0) {
        return State::Held;
    }
    if (failure == EWOULDBLOCK || failure == EAGAIN) {
        return State::Busy;
    }
    // Codes for a lock the system cannot take at all, kept apart from Failed.
    if (failure == ENOLCK || failure == EOPNOTSUPP || failure == ENOSYS) {
        return State::Unsupported;
    }
    return State::Failed;
}

bool FileLock::names(const QString& path, int file)
{
    struct stat entry {};
    struct stat opened {};
    // lstat, so a link now at the name never matches; device and inode together identify the file.
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0 &&
           ::fstat(file, &opened) == 0 && entry.st_dev == opened.st_dev &&
           entry.st_ino == opened.st_ino;
}

FileLock FileLock::take(const QString& path, Open open, Kind kind, mode_t permissions)
{
    const QByteArray name = QFile::encodeName(path);
    FileLock taken;
    taken.m_path = path;
    for (int round = 0; round < Rounds; ++round) {
        const int file = ::open(name.constData(), openFlags(open), permissions);
        if (file < 0) {
            taken.m_error = errno;
            // An interrupted open spends a round and is tried again.
            if (taken.m_error == EINTR) {
                continue;
            }
            taken.m_state =
                open == Open::Existing && taken.m_error == ENOENT ? State::Missing : State::Failed;
            taken.m_reason = taken.m_error == ELOOP ? QStringLiteral("a link is at its name")
                                                    : systemReason(taken.m_error);
            return taken;
        }
        struct stat status {};
        if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
            // status starts zeroed, so a failed fstat reports EINVAL.
            taken.m_error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
            taken.m_state = State::Failed;
            taken.m_reason = QStringLiteral("it is no regular file");
            ::close(file);
            return taken;
        }
        taken.m_state = lock(file, kind, &taken.m_error);
        if (taken.m_state == State::Failed) {
            taken.m_reason = systemReason(taken.m_error);
            ::close(file);
            return taken;
        }
        // The descriptor is kept open in these states too, and is closed when the lock goes.
        if (taken.m_state == State::Busy || taken.m_state == State::Unsupported) {
            taken.m_reason = systemReason(taken.m_error);
            taken.m_file = file;
            return taken;
        }
        // Checked after locking: a holder that removes the file while holding it leaves the winner
        // locking a file no longer at the name.
        if (names(path, file)) {
            taken.m_file = file;
            return taken;
        }
        // Won on a file its holder removed, or replaced meanwhile.
        ::close(file);
        struct stat entry {};
        // With Existing, a name now gone ends as Missing; otherwise the next round opens the name
        // again.
        if (open == Open::Existing && ::lstat(name.constData(), &entry) != 0 && errno == ENOENT) {
            taken.m_state = State::Missing;
            taken.m_error = ENOENT;
            taken.m_reason = systemReason(ENOENT);
            return taken;
        }
    }
    taken.m_state = State::Failed;
    taken.m_error = EAGAIN;
    taken.m_reason = QStringLiteral("it is replaced again and again");
    return taken;
}

FileLock::~FileLock()
{
    release();
}

// The source gives up its descriptor as -1, so its destructor closes nothing.
FileLock::FileLock(FileLock&& other) noexcept
    : m_path(std::move(other.m_path)),
      m_state(other.m_state),
      m_file(std::exchange(other.m_file, -1)),
      m_error(other.m_error),
      m_reason(std::move(other.m_reason))
{
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        release();
        m_path = std::move(other.m_path);
        m_state = other.m_state;
        m_file = std::exchange(other.m_file, -1);
        m_error = other.m_error;
        m_reason = std::move(other.m_reason);
    }
    return *this;
}

// A hard link to the new name, then unlinking the old one, keeps the same file and lock. link
// fails rather than replace a file already at path, and its errno is returned; 0 on success.
int FileLock::moveTo(const QString& path)
{
    const QByteArray from = QFile::encodeName(m_path);
    if (::link(from.constData(), QFile::encodeName(path).constData()) != 0) {
        return errno;
    }
    ::unlink(from.constData());
    m_path = path;
    return 0;
}

// Unlinks only while the path still names the held file, so a file another process put there is
// left alone.
void FileLock::remove()
{
    // Removed while still held: whoever waits on it, or judges it, sees it
    // gone before the lock goes.
    if (m_file >= 0 && names(m_path, m_file)) {
        ::unlink(QFile::encodeName(m_path).constData());
    }
    release();
}

void FileLock::release()
{
    if (m_file >= 0) {
        ::close(m_file);
        m_file = -1;
    }
}
