#include "storage/SaveLeftovers.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include "storage/OwnCopies.h"
#include "storage/ProjectDocument.h"
#include "storage/ProjectSaveLock.h"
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

bool holdsProject(const QString& folder)
{
    return QFileInfo(QDir(folder).filePath(ProjectDocument::DataFileName)).isFile();
}

// The hidden folders of one project beside it, as a save names them.
struct Siblings {
    QString project;
    QStringList working;
    QStringList aside;
    // A running save owns one of the working folders.
    bool saving = false;
};

Siblings siblingsOf(const QString& project)
{
    const QFileInfo target(SaveWorkFolder::realProjectPath(project));
    const QString name = target.fileName();
    const QDir parent(target.absolutePath());
    const QString working = SaveWorkFolder::workingPrefix(name);
    const QString aside = SaveWorkFolder::asidePrefix(name);
    Siblings siblings{target.absoluteFilePath(), {}, {}, false};
    const QStringList entries =
        parent.entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const QString path = parent.filePath(entry);
        if (!isRealFolder(path)) {
            continue;
        }
        if (isWorkingName(entry, working)) {
            siblings.working << path;
            siblings.saving =
                siblings.saving || SaveWorkFolder::ownerOf(path) == SaveWorkFolder::Owner::Running;
        } else if (isAsideName(entry, aside)) {
            siblings.aside << path;
        }
    }
    return siblings;
}

// Of `folders`, the one whose marker `name` was written last (none empty).
QString newestMarked(const QStringList& folders, const QString& name)
{
    QString newest;
    QDateTime newestTime;
    for (const QString& folder : folders) {
        const QDateTime time = QFileInfo(QDir(folder).filePath(name)).lastModified();
        if (newest.isEmpty() || time > newestTime) {
            newest = folder;
            newestTime = time;
        }
    }
    return newest;
}

// The save lock a killed save left beside the project (an empty file that
// nobody holds): taken without waiting and let go, which removes it.
void removeLeftSaveLock(const QString& project)
{
    const QFileInfo lock(ProjectSaveLock::lockPathFor(project));
    if (!lock.isFile() || lock.isSymLink() || lock.size() != 0) {
        return;
    }
    ProjectSaveLock::Wait once;
    once.cancelled = [] { return true; };
    ProjectSaveLock::take(project, once);
}

// Renames the newest of `complete` (new folders a save had finished and
// was swapping in), else of `setAside` (previous folders a save had set
// aside), to `project`; false when there is none or it cannot be renamed.
bool renamedBack(const QStringList& complete, const QStringList& setAside, const QString& project)
{
    const bool swapping = !complete.isEmpty();
    const QString marker = swapping ? SaveWorkFolder::SwapFileName : SaveWorkFolder::AsideFileName;
    const QString folder = newestMarked(swapping ? complete : setAside, marker);
    if (folder.isEmpty() || !QDir().rename(folder, project)) {
        return false;
    }
    QFile::remove(QDir(project).filePath(swapping ? SaveWorkFolder::OwnerFileName
                                                  : SaveWorkFolder::AsideFileName));
    qInfo().noquote() << "brought back" << folder << "as" << project;
    return true;
}

}  // namespace

QStringList SaveLeftovers::removeFor(const QString& project)
{
    removeLeftSaveLock(project);
    const Siblings siblings = siblingsOf(project);
    const bool inPlace = holdsProject(siblings.project);
    // The token of the save whose swap put the project folder in place and
    // was cut before it removed the previous folder.
    const QByteArray swapped =
        SaveWorkFolder::markerOf(siblings.project, SaveWorkFolder::SwapFileName);
    QStringList unremoved;
    QStringList aside = siblings.aside;
    for (const QString& path : siblings.working) {
        // The previous folder a save exchanged with the project folder and
        // was cut before it renamed it aside: the working folder's name, the
        // set-aside folder's marker.
        if (!swapped.isEmpty() &&
            SaveWorkFolder::markerOf(path, SaveWorkFolder::AsideFileName) == swapped) {
            aside << path;
            continue;
        }
        // Only a save's own whose save has ended; while the project folder
        // is missing one holding a project may be its last copy (bringBack).
        if (SaveWorkFolder::ownerOf(path) != SaveWorkFolder::Owner::Ended ||
            (!inPlace && holdsProject(path))) {
            continue;
        }
        if (inPlace) {
            OwnCopies::returnTo(path, siblings.project);
        }
        if (!SaveWorkFolder::removeMarkedLast(path, SaveWorkFolder::OwnerFileName)) {
            unremoved << firstTime(path);
        }
    }
    bool asideLeft = false;
    for (const QString& path : aside) {
        // Only the very folder the project folder replaced; its removal cut
        // after the marker, before the folder itself, leaves it empty.
        if (swapped.isEmpty()) {
            continue;
        }
        if (SaveWorkFolder::markerOf(path, SaveWorkFolder::AsideFileName) != swapped) {
            QDir().rmdir(path);
            continue;
        }
        if (!SaveWorkFolder::removeMarkedLast(path, SaveWorkFolder::AsideFileName)) {
            unremoved << firstTime(path);
            asideLeft = true;
        }
    }
    if (!swapped.isEmpty() && !asideLeft) {
        QFile::remove(QDir(siblings.project).filePath(SaveWorkFolder::SwapFileName));
    }
    // A save cut before it set the project folder aside leaves its marker there.
    if (!siblings.saving) {
        QFile::remove(QDir(siblings.project).filePath(SaveWorkFolder::AsideFileName));
    }
    return unremoved;
}

QStringList SaveLeftovers::removeSetAside(const QString& folder)
{
    return SaveWorkFolder::removeMarkedLast(folder, SaveWorkFolder::AsideFileName)
               ? QStringList()
               : firstTime(folder);
}

bool SaveLeftovers::bringBack(const QString& project, QStringList* copies)
{
    const Siblings siblings = siblingsOf(project);
    const QFileInfo target(siblings.project);
    // The copies a save cut before its swap had moved out of the project
    // folder come back to it (while no save of it runs).
    if (target.isDir() && !target.isSymLink() && !siblings.saving) {
        for (const QString& path : siblings.working) {
            if (SaveWorkFolder::ownerOf(path) == SaveWorkFolder::Owner::Ended) {
                OwnCopies::returnTo(path, siblings.project);
            }
        }
    }
    if (target.exists() || target.isSymLink()) {
        return false;
    }
    // The newest complete copy: a new folder a save had finished and was
    // swapping in, else the previous folder it had set aside.
    QStringList complete;
    QStringList setAside;
    QStringList others;
    for (const QString& path : siblings.working) {
        if (SaveWorkFolder::ownerOf(path) == SaveWorkFolder::Owner::Ended &&
            !SaveWorkFolder::markerOf(path, SaveWorkFolder::SwapFileName).isEmpty() &&
            holdsProject(path)) {
            complete << path;
        } else if (holdsProject(path)) {
            others << path;
        }
    }
    for (const QString& path : siblings.aside) {
        if (!SaveWorkFolder::markerOf(path, SaveWorkFolder::AsideFileName).isEmpty() &&
            holdsProject(path)) {
            setAside << path;
        } else if (holdsProject(path)) {
            others << path;
        }
    }
    // While a save of it runs, the copies are only named.
    if (!siblings.saving && renamedBack(complete, setAside, siblings.project)) {
        return true;
    }
    if (copies) {
        *copies = complete + setAside + others;
    }
    return false;
}

QString SaveLeftovers::describeCopies(const QStringList& copies)
{
    if (copies.isEmpty()) {
        return {};
    }
    return QStringLiteral(
               "\n\nAn earlier save that ended before its time kept copies of the project "
               "beside it; rename the one you want to the project's name to open it:\n") +
           copies.join(QLatin1Char('\n'));
}

QString SaveLeftovers::describe(const QStringList& leftovers)
{
    return leftovers.join(QLatin1Char('\n')) +
           QStringLiteral(
               "\n\nThey hold nothing the project needs. Remove them yourself "
               "(they may belong to another account) to free their room.");
}
