#include "platform/BoundedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QLocale>

namespace {

void setError(QString* error, const QString& message)
{
    if (error) {
        *error = message;
    }
}

// A file past `limit`, the bound said in the units a file manager shows.
QString tooLarge(qint64 limit)
{
    return QStringLiteral("the file is too large (more than %1)")
        .arg(QLocale::c().formattedDataSize(limit, 0, QLocale::DataSizeTraditionalFormat));
}

}  // namespace

QString BoundedFile::invalidNameMessage()
{
    return QStringLiteral("the file name is not valid UTF-8; rename the file");
}

bool BoundedFile::hasUndecodableName(const QString& path)
{
    return path.contains(QChar::ReplacementCharacter);
}

bool BoundedFile::isRegularFile(const QString& path, QString* error)
{
    struct stat status {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0) {
        setError(error,
                 hasUndecodableName(path) ? invalidNameMessage() : QStringLiteral("no such file"));
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        setError(error, QStringLiteral("not a regular file"));
        return false;
    }
    return true;
}

namespace {

// The regular file at `path` opened for reading, its status in `status`;
// -1 with the reason in `error` for anything else. Opened without blocking
// and looked at again through the handle: the path may have been swapped
// for a pipe between the look and the open.
int openRegular(const QString& path, struct stat& status, QString* error)
{
    if (!BoundedFile::isRegularFile(path, error)) {
        return -1;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (fd >= 0) {
            ::close(fd);
        }
        setError(error, fd < 0 ? QStringLiteral("cannot open the file")
                               : QStringLiteral("not a regular file"));
        return -1;
    }
    return fd;
}

}  // namespace

std::optional<QByteArray> BoundedFile::readHead(const QString& path, qint64 bytes, QString* error)
{
    struct stat status {};
    const int fd = openRegular(path, status, error);
    if (fd < 0) {
        return std::nullopt;
    }
    QByteArray head(static_cast<qsizetype>(qMax<qint64>(qMin<qint64>(bytes, status.st_size), 0)),
                    Qt::Uninitialized);
    qsizetype got = 0;
    while (got < head.size()) {
        const ssize_t read = ::read(fd, head.data() + got, size_t(head.size() - got));
        if (read <= 0) {
            break;
        }
        got += read;
    }
    ::close(fd);
    head.truncate(got);
    return head;
}

std::optional<QByteArray> BoundedFile::read(const QString& path, qint64 limit, QString* error)
{
    struct stat status {};
    const int fd = openRegular(path, status, error);
    if (fd < 0) {
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        setError(error, file.errorString());
        return std::nullopt;
    }
    if (status.st_size > limit) {
        setError(error, tooLarge(limit));
        return std::nullopt;
    }
    // In pieces, so that memory follows what is really there.
    constexpr qint64 Piece = 1 << 20;
    QByteArray content;
    content.reserve(static_cast<qsizetype>(qMin(status.st_size, limit) + 1));
    while (content.size() <= limit) {
        const QByteArray piece = file.read(qMin(Piece, limit + 1 - content.size()));
        if (piece.isEmpty()) {
            break;
        }
        content += piece;
    }
    if (content.size() > limit) {
        setError(error, tooLarge(limit));
        return std::nullopt;
    }
    if (file.error() != QFileDevice::NoError) {
        setError(error, file.errorString());
        return std::nullopt;
    }
    return content;
}
