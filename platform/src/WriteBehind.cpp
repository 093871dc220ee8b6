/*
 * WriteBehind follows a file while another writer grows it. A background thread wakes every
 * PollMilliseconds and asks the kernel to start writing back each whole Step already written. Once
 * data lies two Steps behind the written end, the thread waits for it to reach the disk and drops
 * it from the page cache. finish ends the thread, reopens the path if a different file now sits
 * there, flushes with fdatasync and reports the first error recorded. m_mutex guards m_stopping
 * and m_error, which the follower thread and the caller share.
 */
#include "platform/WriteBehind.h"

#include "platform/WorkerThreads.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace {

// Errors that say only that this file system does not write back on
// request; following then ends without a fault.
bool notSupported(int error)
{
    return error == EINVAL || error == ESPIPE || error == ENOSYS || error == EOPNOTSUPP;
}

}  // namespace

WriteBehind::WriteBehind(QString path) : m_path(std::move(path)) {}

WriteBehind::~WriteBehind()
{
    stop();
}

void WriteBehind::start()
{
    if (!m_thread.joinable() && m_fd < 0) {
        m_thread = std::thread([this] { follow(); });
    }
}

void WriteBehind::endThread()
{
    {
        std::lock_guard lock(m_mutex);
        // m_stopping is set under the mutex. The follower checks it while holding the lock, so it
        // cannot miss the wake-up between its check and its wait.
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void WriteBehind::stop()
{
    endThread();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool WriteBehind::finish()
{
    endThread();
    if (m_fd >= 0 && !stillAtPath()) {
        // The file followed was replaced by another of the same name.
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_fd < 0) {
        openFile();
    }
    // A failure the follower already recorded makes the result false, even when the final flush
    // succeeds.
    bool written = error().isEmpty();
    if (m_fd >= 0) {
        // A file system that cannot flush on request still counts as written.
        if (written && ::fdatasync(m_fd) != 0 && !notSupported(errno)) {
            written = fail("fdatasync");
        }
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(m_fd);
        m_fd = -1;
    }
    return written;
}

QString WriteBehind::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

bool WriteBehind::fail(const char* call)
{
    const int error = errno;
    std::lock_guard lock(m_mutex);
    // Only the first failure is kept. Later failures return false without replacing its message.
    if (m_error.isEmpty()) {
        m_error = QStringLiteral("%1 could not be written to the disk (%2: %3)")
                      .arg(m_path, QString::fromLatin1(call),
                           QString::fromLocal8Bit(std::strerror(error)));
    }
    return false;
}

bool WriteBehind::stillAtPath() const
{
    struct stat followed {};
    struct stat named {};
    // Matching device and inode numbers mean the path still names the open file. lstat is used so
    // that a symbolic link now at the path counts as a different file.
    return ::fstat(m_fd, &followed) == 0 &&
           ::lstat(QFile::encodeName(m_path).constData(), &named) == 0 &&
           followed.st_dev == named.st_dev && followed.st_ino == named.st_ino;
}

bool WriteBehind::openFile()
{
    // Not blocking: something other than a file at the path (a pipe) is
    // opened at once and then left alone.
    const int fd = ::open(QFile::encodeName(m_path).constData(),
                          O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void WriteBehind::follow()
{
    // The thread counts as a running worker for as long as this loop runs.
    const WorkerThreads::Running worker;
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        // The wait returns on a notify or after PollMilliseconds, whichever comes first.
        m_wake.wait_for(lock, std::chrono::milliseconds(PollMilliseconds));
        if (m_stopping) {
            break;
        }
        // The lock is released during file work, so slow syncing blocks neither error() nor
        // endThread.
        lock.unlock();
        bool going = true;
        struct stat status {};
        // Until a regular file exists at the path, each poll simply tries to open it again.
        if (m_fd >= 0 || openFile()) {
            going = ::fstat(m_fd, &status) == 0 && handOver(status.st_size);
        }
        lock.lock();
        // A failed fstat or handOver ends the follow. finish still flushes the file afterwards.
        if (!going) {
            break;
        }
    }
}

bool WriteBehind::handOver(qint64 size)
{
    if (size < m_handed) {
        // Cut short and written again: follow it again from its start.
        m_handed = m_dropped = 0;
    }
    // Example: if Step were 8 MiB, a size of 20 MiB would give whole = 16 MiB, leaving the partial
    // last step until it fills.
    const qint64 whole = size / Step * Step;
    if (whole > m_handed) {
        if (::sync_file_range(m_fd, m_handed, whole - m_handed, SYNC_FILE_RANGE_WRITE) != 0) {
            // Unsupported write-back stops the follow without recording an error. Any other
            // failure is recorded.
            return notSupported(errno) ? false : fail("sync_file_range");
        }
        m_handed = whole;
    }
    // The two most recent Steps stay cached. Continuing the example, m_handed = 24 MiB gives kept
    // = 8 MiB, so the first 8 MiB is waited on and then dropped from the cache.
    const qint64 kept = m_handed - 2 * Step;
    if (kept > m_dropped) {
        const unsigned int waited =
            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
        if (::sync_file_range(m_fd, m_dropped, kept - m_dropped, waited) != 0) {
            return notSupported(errno) ? false : fail("sync_file_range");
        }
        ::posix_fadvise(m_fd, m_dropped, kept - m_dropped, POSIX_FADV_DONTNEED);
        m_dropped = kept;
    }
    return true;
}
