/*
 * Keeps files in a named folder under the platform's writable cache location, reached through one
 * directory descriptor opened at construction with links refused, so later reads, writes, touches
 * and removals go through calls relative to that descriptor. The constructor records a reason when
 * the folder cannot be had; an absent folder leaves the reason empty, which read passes on as an
 * empty error and write replaces with its own message. Writes go to a randomly suffixed temporary
 * name that is renamed over the target only once fully written, and each successful write prunes
 * temporaries older than an hour.
 */
#include "platform/CacheFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>

namespace {

// Turns an errno value into its text in the local encoding, copied into a QString at once.
QString reasonOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A file descriptor, closed when it goes.
class Descriptor {
public:
    // Takes ownership of fd; a negative value is accepted and means there is nothing to close.
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    // Copying is deleted so that no two objects close the same descriptor.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

CacheFolder::CacheFolder(const QString& name, bool make) : m_path(pathOf(name))
{
    // Without a cache location the folder is not opened, and read and write report this reason.
    if (m_path.isEmpty()) {
        m_reason = QStringLiteral("no cache folder");
        return;
    }
    // make asks for the folder and its parents to be created first; mkpath also succeeds when the
    // folder already exists.
    if (make && !QDir().mkpath(m_path)) {
        m_reason = QStringLiteral("the folder cannot be made");
        return;
    }
    // O_NOFOLLOW refuses a symbolic link as the last component and O_DIRECTORY anything but a
    // folder; O_CLOEXEC keeps the descriptor out of child processes.
    m_fd = ::open(QFile::encodeName(m_path).constData(),
                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_fd < 0) {
        // A missing folder leaves the reason empty, so read reports it like a missing file: no
        // content and an empty error.
        m_reason = errno == ENOENT ? QString()
                   : errno == ELOOP || errno == ENOTDIR
                       ? QStringLiteral("the folder's name is a link, or no folder")
                       : reasonOf(errno);
    }
}

CacheFolder::~CacheFolder()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

// For name "pictures" this gives the cache location followed by "/pictures".
QString CacheFolder::pathOf(const QString& name)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return cache.isEmpty() ? QString() : cache + QLatin1Char('/') + name;
}

std::optional<QByteArray> CacheFolder::read(const QByteArray& file, qint64 limit,
                                            QString* error) const
{
    // Every failure goes through here, so error is written only when the caller passed one.
    const auto failed = [error](const QString& reason) {
        if (error) {
            *error = reason;
        }
        return std::nullopt;
    };
    if (m_fd < 0) {
        return failed(m_reason);
    }
    // Opened relative to the folder's descriptor with links refused; O_NONBLOCK keeps the open
    // from waiting on a FIFO, which the regular-file test below then rejects.
    const Descriptor in(
        ::openat(m_fd, file.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (in.fd() < 0) {
        return failed(errno == ENOENT  ? QString()
                      : errno == ELOOP ? QStringLiteral("its name is a link")
                                       : reasonOf(errno));
    }
    struct stat status {};
    if (::fstat(in.fd(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return failed(QStringLiteral("not a regular file"));
    }
    // Size is checked before reading so an oversized file costs no memory; with limit 100, a
    // 101-byte file stops here.
    if (status.st_size > limit) {
        return failed(QStringLiteral("the file is too large"));
    }
    QFile reader;
    if (!reader.open(in.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return failed(reader.errorString());
    }
    // Asking for one byte past limit detects a file that grew after fstat: with limit 100, getting
    // 101 bytes means it did.
    const QByteArray content = reader.read(limit + 1);
    if (reader.error() != QFileDevice::NoError) {
        return failed(reader.errorString());
    }
    if (content.size() > limit) {
        // It grew since it was looked at.
        return failed(QStringLiteral("the file is too large"));
    }
    // Success clears any error left from an earlier call.
    if (error) {
        error->clear();
    }
    return content;
}

QString CacheFolder::write(const QByteArray& file, const QByteArray& content, Sync sync) const
{
    if (m_fd < 0) {
        return m_reason.isEmpty() ? QStringLiteral("the folder is not there") : m_reason;
    }
    // The temporary name is the file's name, ".new-" and 64 random bits in hex, which matches the
    // pattern pruneUnfinished removes; O_EXCL fails rather than reuse an existing name.
    const QByteArray temporary =
        file + ".new-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    const Descriptor out(::openat(m_fd, temporary.constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (out.fd() < 0) {
        return reasonOf(errno);
    }
    qint64 done = 0;
    // write may store fewer bytes than asked, so the loop resumes at done; an interrupted call is
    // retried, and an error or a zero-byte write ends the loop short.
    while (done < content.size()) {
        const ssize_t wrote = ::write(out.fd(), content.constData() + done,
                                      static_cast<size_t>(content.size() - done));
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            break;
        }
        done += wrote;
    }
    // Whole before it takes the name.
    const bool written = done == content.size() &&
                         (sync == Sync::Later || ::fsync(out.fd()) == 0) &&
                         ::renameat(m_fd, temporary.constData(), m_fd, file.constData()) == 0;
    if (!written) {
        // EIO's text is used when errno holds no code; the temporary is unlinked so a failed
        // attempt leaves nothing behind.
        const QString reason = reasonOf(errno ? errno : EIO);
        ::unlinkat(m_fd, temporary.constData(), 0);
        return reason;
    }
    // Cleanup runs only after a write that succeeded.
    pruneUnfinished();
    return {};
}

void CacheFolder::touch(const QByteArray& file) const
{
    // A null times array sets both access and modification times to now; AT_SYMLINK_NOFOLLOW acts
    // on a link itself rather than its target, and any failure is ignored.
    if (m_fd >= 0) {
        ::utimensat(m_fd, file.constData(), nullptr, AT_SYMLINK_NOFOLLOW);
    }
}

void CacheFolder::remove(const QByteArray& file) const
{
    if (m_fd >= 0) {
        ::unlinkat(m_fd, file.constData(), 0);
    }
}

void CacheFolder::pruneUnfinished() const
{
    // Temporaries last modified more than an hour ago count as abandoned; younger ones may belong
    // to a write still in progress.
    const QDateTime cutShort = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // Listing goes by path, including hidden and system entries, while each removal goes through
    // remove and so through the held descriptor.
    const QFileInfoList unfinished = QDir(m_path).entryInfoList(
        {QStringLiteral("*.new-*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : unfinished) {
        if (entry.lastModified() < cutShort) {
            remove(QFile::encodeName(entry.fileName()));
        }
    }
}
