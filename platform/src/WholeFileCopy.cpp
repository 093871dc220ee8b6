/*
 * These helpers copy a regular file into a newly created target, write a byte array into a new
 * file and flush directories or whole volumes. Each result is a Result carrying errno and its
 * strerror text. The copy and the write create their target exclusively and unlink it on any
 * failure, so no partial file is kept under the target's name. copy also compares the byte count
 * with the source's size and with the target's size read back by stat, and treats any mismatch as
 * EIO.
 */
#include "platform/WholeFileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// The error code is kept alongside its message so that isDiskFull can test it later.
WholeFileCopy::Result failure(int error)
{
    return {error, QString::fromLocal8Bit(std::strerror(error))};
}

// Writes all of `data`, going on after a short write; false with errno set.
bool writeAll(int file, const char* data, size_t size)
{
    while (size > 0) {
        // EINTR retries the same chunk. A zero-byte write is reported as EIO, which keeps the loop
        // from spinning forever.
        const ssize_t written = ::write(file, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Copies the content of `in` to `out`; the bytes copied, or -1 with errno
// set.
qint64 copyContent(int in, int out)
{
    // One 1 MiB buffer is reused for every read.
    std::vector<char> buffer(size_t(1) << 20);
    qint64 total = 0;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        // A zero-byte read is end of file. The caller checks the returned total against the
        // source's size.
        if (got == 0) {
            break;
        }
        if (!writeAll(out, buffer.data(), static_cast<size_t>(got))) {
            return -1;
        }
        total += got;
    }
    return total;
}

}  // namespace

bool WholeFileCopy::Result::isDiskFull() const
{
    // ENOSPC means the volume is full and EDQUOT means a quota is exhausted; both count as disk
    // full.
    return error == ENOSPC || error == EDQUOT;
}

WholeFileCopy::Result WholeFileCopy::copy(const QString& from, const QString& to, bool sync)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // Not blocking: a named pipe put where a file was is refused below, not
    // waited on.
    const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) {
        return failure(errno);
    }
    struct stat status {};
    // errno is captured here, before close can change it.
    const int statError = ::fstat(in, &status) != 0 ? errno : 0;
    if (statError != 0 || !S_ISREG(status.st_mode)) {
        ::close(in);
        // A source that is not a regular file, such as a directory or a pipe, fails with EINVAL.
        return failure(statError != 0 ? statError : EINVAL);
    }
    // O_EXCL refuses an existing target with EEXIST, so nothing is overwritten. The new file
    // starts as owner-only (0600) until the source's mode is copied onto it.
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return failure(error);
    }
    const qint64 copied = copyContent(in, out);
    // errno is read at once, before fchmod, fsync or close can overwrite it.
    int error = copied < 0 ? errno : 0;
    // A volume without permissions (FAT, exFAT) keeps its own: not a failure.
    if (::fchmod(out, status.st_mode & 07777) != 0) {
        errno = 0;
    }
    // fsync runs only when the caller asks for it and only if the copy itself succeeded.
    if (error == 0 && sync && ::fsync(out) != 0) {
        error = errno;
    }
    // close can report a deferred write error. It is kept only if nothing failed earlier.
    if (::close(out) != 0 && error == 0) {
        error = errno;
    }
    ::close(in);
    struct stat written {};
    // Example: a 10-byte source that grows to 14 bytes during the copy gives copied = 14, which
    // differs from st_size = 10, so the copy is discarded with EIO.
    if (error == 0 && (copied != status.st_size || ::stat(target.constData(), &written) != 0 ||
                       written.st_size != status.st_size)) {
        // Changed while it was copied, or not all of it reached the copy.
        error = EIO;
    }
    // Every failure unlinks the target. This call created that file itself, so no earlier file is
    // lost.
    if (error != 0) {
        ::unlink(target.constData());
        return failure(error);
    }
    return {};
}

WholeFileCopy::Result WholeFileCopy::writeSynced(const QString& to, const QByteArray& data,
                                                 int mode)
{
    const QByteArray target = QFile::encodeName(to);
    // As in copy, an existing path is refused. The file's permissions come from mode, reduced by
    // the process umask.
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (out < 0) {
        return failure(errno);
    }
    int error = writeAll(out, data.constData(), static_cast<size_t>(data.size())) ? 0 : errno;
    // Unlike copy, this always flushes the file before reporting success.
    if (error == 0 && ::fsync(out) != 0) {
        error = errno;
    }
    if (::close(out) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(target.constData());
        return failure(error);
    }
    return {};
}

WholeFileCopy::Result WholeFileCopy::syncFolder(const QString& folder)
{
    const int file =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (file < 0) {
        return failure(errno);
    }
    // fsync on a directory descriptor makes the directory's entries durable, such as names just
    // created in it.
    const int error = ::fsync(file) == 0 ? 0 : errno;
    ::close(file);
    return error == 0 ? Result{} : failure(error);
}

WholeFileCopy::Result WholeFileCopy::syncVolume(const QString& folder)
{
    const int file =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (file < 0) {
        return failure(errno);
    }
    // syncfs flushes the whole file system that holds the folder, not just the folder itself.
    const int error = ::syncfs(file) == 0 ? 0 : errno;
    ::close(file);
    return error == 0 ? Result{} : failure(error);
}
