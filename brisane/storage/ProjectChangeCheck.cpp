#include "storage/ProjectChangeCheck.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "platform/BoundedFile.h"
#include "storage/ProjectDocument.h"

namespace {

// A "project.data" larger than any archive is told by its size and time only.
constexpr qint64 LargestHashedFile = qint64(128) << 20;

}  // namespace

ProjectChangeCheck::Stamp ProjectChangeCheck::stampOf(const QString& folder)
{
    const QString path = QDir(folder).filePath(ProjectDocument::DataFileName);
    const QFileInfo info(path);
    // Read through the bounded reader: a pipe or a device is never opened.
    if (const auto bytes = BoundedFile::read(path, LargestHashedFile)) {
        return {true, QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256)};
    }
    return {info.exists() || info.isSymLink(),
            QByteArray::number(info.size()) + ' ' +
                QByteArray::number(info.lastModified().toMSecsSinceEpoch())};
}

bool ProjectChangeCheck::isChanged(const QString& folder, const std::optional<Stamp>& expected)
{
    if (!expected) {
        return false;
    }
    const Stamp now = stampOf(folder);
    return now.exists && now != *expected;
}
