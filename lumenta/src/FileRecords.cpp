#include "FileRecords.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <utility>

#include "platform/BoundedFile.h"

namespace lumenta {

FileRecords::FileRecords(QString folder, QByteArray format, int capacity)
    : m_folder(std::move(folder)), m_format(std::move(format)), m_capacity(capacity)
{
}

QString FileRecords::folder() const
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return cache.isEmpty() ? QString() : cache + QLatin1Char('/') + m_folder;
}

QString FileRecords::recordOf(const QString& path, QByteArray* canonical) const
{
    *canonical = QFile::encodeName(QFileInfo(path).canonicalFilePath());
    const QString records = folder();
    if (canonical->isEmpty() || records.isEmpty()) {
        return {};
    }
    const QByteArray name = QCryptographicHash::hash(*canonical, QCryptographicHash::Sha1).toHex();
    return records + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".record");
}

QByteArray FileRecords::headOf(const QByteArray& canonical, const QString& identity) const
{
    return m_format + '\n' + canonical.toPercentEncoding("/") + '\n' + identity.toUtf8() + '\n';
}

std::optional<QByteArray> FileRecords::recalled(const QString& path, const QString& identity) const
{
    QByteArray canonical;
    const QString file = recordOf(path, &canonical);
    if (file.isEmpty() || identity.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<QByteArray> content = BoundedFile::read(file, maxBytes());
    const QByteArray head = headOf(canonical, identity);
    if (!content || !content->startsWith(head)) {
        return std::nullopt;
    }
    // Used now: among the last to go.
    ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), nullptr, 0);
    return content->mid(head.size());
}

bool FileRecords::record(const QString& path, const QString& identity, const QByteArray& body) const
{
    QByteArray canonical;
    const QString file = recordOf(path, &canonical);
    const QByteArray content = headOf(canonical, identity) + body;
    QString error;
    if (file.isEmpty() || identity.isEmpty()) {
        error = QStringLiteral("no cache folder, or the file has no canonical path");
    } else if (content.size() > maxBytes()) {
        error = QStringLiteral("the record would be too large");
    } else if (!QDir().mkpath(QFileInfo(file).path())) {
        error = QStringLiteral("the folder cannot be made");
    } else {
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() ||
            !out.commit()) {
            error = out.errorString();
        }
    }
    if (!error.isEmpty()) {
        qWarning().noquote() << QStringLiteral(
                                    "Lumenta: cannot record what reading %1 found (in %2): %3; "
                                    "it is read again next time")
                                    .arg(path, file.isEmpty() ? folder() : file, error);
        return false;
    }
    prune();
    return true;
}

void FileRecords::prune() const
{
    // Newest first (a record recalled is touched).
    const QFileInfoList records = QDir(folder()).entryInfoList(
        {QStringLiteral("*.record")}, QDir::Files | QDir::Hidden, QDir::Time);
    for (qsizetype i = m_capacity; i < records.size(); ++i) {
        QFile::remove(records[i].filePath());
    }
}

}  // namespace lumenta
