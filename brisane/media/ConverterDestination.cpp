/*
 * Gives a conversion a hidden temporary file beside its destination and later renames that file
 * into place. makeTemporary makes the folder, removes leftover part-files of the same name
 * pattern, then creates and closes an empty file for the job to write into. place must come after
 * the writing is finished; it only renames, and it fails rather than overwrite a file already at
 * the destination.
 */
#include "media/ConverterDestination.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <utility>

namespace {

// Removes the part-files that an earlier job for `destination`, ended before
// it could finish (killed, crashed), left beside it: ".<name>-XXXXXX.<suffix>".
void removeStalePartFiles(const QFileInfo& destination)
{
    // For the destination movie.mp4 this matches .movie-a1B2c3.mp4 but not .movie.mp4 or
    // .movie-a1B2c3.mov, the same shape as the XXXXXX template below.
    const QRegularExpression partFile(
        QStringLiteral("^\\.%1-[A-Za-z0-9]{6}\\.%2$")
            .arg(QRegularExpression::escape(destination.completeBaseName()),
                 QRegularExpression::escape(destination.suffix())));
    QDir folder = destination.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (partFile.match(name).hasMatch() && folder.remove(name)) {
            qInfo().noquote() << "Removed the unfinished output" << folder.filePath(name);
        }
    }
}

}  // namespace

ConverterDestination::ConverterDestination(QString path) : m_path(std::move(path)) {}

ConverterDestination::Temporary ConverterDestination::makeTemporary() const
{
    const QFileInfo info(m_path);
    if (m_path.isEmpty() || !QDir().mkpath(info.absolutePath())) {
        return {{}, QStringLiteral("the folder of the destination cannot be made")};
    }
    removeStalePartFiles(info);
    QTemporaryFile temp(info.absoluteDir().filePath(
        QStringLiteral(".%1-XXXXXX.%2").arg(info.completeBaseName(), info.suffix())));
    // The file is kept after close so that place can rename it; otherwise QTemporaryFile would
    // delete it when temp goes out of scope.
    temp.setAutoRemove(false);
    if (!temp.open()) {
        return {{}, QStringLiteral("the destination folder is not writable")};
    }
    // The finished file gets the permissions of any new file, not the
    // temporary file's private ones.
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    const QString tempPath = temp.fileName();
    temp.close();
    return {tempPath, {}};
}

QString ConverterDestination::place(const QString& temporary) const
{
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()) || !QFile::rename(temporary, m_path)) {
        // The reason depends on whether something now occupies the destination path.
        return QFileInfo::exists(m_path)
                   ? QStringLiteral("a file is already at the destination")
                   : QStringLiteral("the output cannot be moved to the destination");
    }
    return {};
}
