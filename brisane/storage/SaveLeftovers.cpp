#include "storage/SaveLeftovers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include "storage/ProjectDocument.h"
#include "storage/SaveWorkFolder.h"

namespace {

QMutex toldLock;
QSet<QString> told;

bool isAsciiAlphanumeric(QChar c)
{
    return c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The name of a working folder of the project: the prefix and six letters
// or digits (as mkdtemp makes them).
bool isWorkingName(const QString& name, const QString& prefix)
{
    if (!name.startsWith(prefix) || name.size() != prefix.size() + 6) {
        return false;
    }
    const QStringView rest = QStringView(name).mid(prefix.size());
    return std::all_of(rest.begin(), rest.end(), isAsciiAlphanumeric);
}

// The name of a previous folder set aside: the prefix and a number.
bool isAsideName(const QString& name, const QString& prefix)
{
    if (!name.startsWith(prefix) || name.size() == prefix.size()) {
        return false;
    }
    const QStringView rest = QStringView(name).mid(prefix.size());
    return std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.isDigit(); });
}

// Whether a running save holds the owner marker of the working folder.
bool isOwned(const QString& folder)
{
    const QByteArray marker =
        QFile::encodeName(QDir(folder).filePath(SaveWorkFolder::OwnerFileName));
    const int file = ::open(marker.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file < 0) {
        return false;
    }
    const bool free = ::flock(file, LOCK_SH | LOCK_NB) == 0;
    ::close(file);
    return !free;
}

bool isRealFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

// `leftover` unless it was answered before in this run.
QStringList firstTime(const QString& leftover)
{
    QMutexLocker lock(&toldLock);
    if (told.contains(leftover)) {
        return {};
    }
    told.insert(leftover);
    return {leftover};
}

}  // namespace

QStringList SaveLeftovers::removeFor(const QString& project)
{
    const QFileInfo target(SaveWorkFolder::realProjectPath(project));
    const QString name = target.fileName();
    const QDir parent(target.absolutePath());
    const QString working = SaveWorkFolder::workingPrefix(name);
    const QString aside = SaveWorkFolder::asidePrefix(name);
    const bool swapped =
        QFileInfo(QDir(target.absoluteFilePath()).filePath(ProjectDocument::DataFileName)).isFile();
    QStringList unremoved;
    const QStringList entries =
        parent.entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const QString path = parent.filePath(entry);
        const bool leftover = (isWorkingName(entry, working) && !isOwned(path)) ||
                              (swapped && isAsideName(entry, aside));
        if (!leftover || !isRealFolder(path)) {
            continue;
        }
        if (!QDir(path).removeRecursively()) {
            unremoved << firstTime(path);
        }
    }
    return unremoved;
}

QString SaveLeftovers::describe(const QStringList& leftovers)
{
    return leftovers.join(QLatin1Char('\n')) +
           QStringLiteral(
               "\n\nThey hold nothing the project needs. Remove them yourself "
               "(they may belong to another account) to free their room.");
}
