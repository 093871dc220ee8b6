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
#include "storage/ProjectSaveLock.h"
#include "storage/ProjectSiblings.h"
#include "storage/SaveWorkFolder.h"

namespace {

QMutex toldLock;
QSet<QString> told;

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

// Renames the newest of `complete` (new folders a save had finished and
// was swapping in), else of `setAside` (previous folders a save had set
// aside), to the project; false when there is none or it cannot be renamed.
bool renamedBack(const QStringList& complete, const QStringList& setAside,
                 ProjectSiblings& siblings)
{
    const bool swapping = !complete.isEmpty();
    const QString marker = swapping ? SaveWorkFolder::SwapFileName : SaveWorkFolder::AsideFileName;
    const QString folder = newestMarked(swapping ? complete : setAside, marker);
    const QString project = siblings.project();
    if (folder.isEmpty() || !QDir().rename(folder, project)) {
        return false;
    }
    QFile::remove(QDir(project).filePath(swapping ? SaveWorkFolder::OwnerFileName
                                                  : SaveWorkFolder::AsideFileName));
    QFile::remove(QDir(project).filePath(SaveWorkFolder::MovedFileName));
    siblings.broughtBack(folder);
    qInfo().noquote() << "brought back" << folder << "as" << project;
    return true;
}

// Removes the working folders of saves that have ended, but one holding a
// project while the project folder is missing (it may be its last copy:
// bringBack). The copies such a save had moved out of the project folder go
// back into it first.
QStringList removeEndedSaves(const ProjectSiblings& siblings)
{
    QStringList unremoved;
    for (const ProjectSiblings::Working& folder : siblings.working()) {
        // The previous folder a save exchanged with the project folder and
        // was cut before it renamed it aside is one set aside (below).
        const bool exchanged = !siblings.projectSwapToken().isEmpty() &&
                               folder.asideToken == siblings.projectSwapToken();
        if (exchanged || folder.owner != SaveWorkFolder::Owner::Ended ||
            (!siblings.projectInPlace() && folder.holdsProject)) {
            continue;
        }
        // One that still holds a copy the project needs is kept (said in
        // the log), and the next open or save tries again.
        if (siblings.projectInPlace() && !OwnCopies::returnTo(folder.path, siblings.project())) {
            continue;
        }
        if (!SaveWorkFolder::removeMarkedLast(folder.path, SaveWorkFolder::OwnerFileName)) {
            unremoved << firstTime(folder.path);
        }
    }
    return unremoved;
}

// Removes the previous folder the project folder replaced, known by the
// token both hold (under a working folder's name too, when the save that
// exchanged them was cut before renaming it aside); then the project's swap
// marker. One whose removal was cut after its marker is left empty: it goes
// too. When one cannot be removed, the marker stays, so that the next open
// or save knows it.
QStringList removeReplaced(const ProjectSiblings& siblings)
{
    const QByteArray& swapped = siblings.projectSwapToken();
    if (swapped.isEmpty()) {
        return {};
    }
    QStringList previous;
    for (const ProjectSiblings::Working& folder : siblings.working()) {
        if (folder.asideToken == swapped) {
            previous << folder.path;
        }
    }
    for (const ProjectSiblings::Aside& folder : siblings.aside()) {
        if (folder.asideToken == swapped) {
            previous << folder.path;
        } else {
            QDir().rmdir(folder.path);
        }
    }
    QStringList unremoved;
    bool allGone = true;
    for (const QString& path : previous) {
        if (!SaveWorkFolder::removeMarkedLast(path, SaveWorkFolder::AsideFileName)) {
            unremoved << firstTime(path);
            allGone = false;
        }
    }
    if (allGone) {
        QFile::remove(QDir(siblings.project()).filePath(SaveWorkFolder::SwapFileName));
    }
    return unremoved;
}

}  // namespace

QStringList SaveLeftovers::removeFor(const ProjectSiblings& siblings)
{
    QStringList unremoved = removeEndedSaves(siblings);
    unremoved << removeReplaced(siblings);
    // A save cut before it set the project folder aside leaves its marker there.
    if (!siblings.isSaving()) {
        QFile::remove(QDir(siblings.project()).filePath(SaveWorkFolder::AsideFileName));
    }
    return unremoved;
}

SaveLeftovers::BeforeSave SaveLeftovers::beforeSave(const QString& project)
{
    BeforeSave before;
    const std::unique_ptr<ProjectSaveLock> lock = ProjectSaveLock::takeIfFree(project);
    ProjectSiblings siblings = ProjectSiblings::of(project);
    before.broughtBack = bringBack(siblings);
    if (lock) {
        before.unremoved = removeFor(siblings);
        before.removed = true;
    }
    return before;
}

QStringList SaveLeftovers::removeSetAside(const QString& folder, const QString& project)
{
    if (!SaveWorkFolder::removeMarkedLast(folder, SaveWorkFolder::AsideFileName)) {
        return firstTime(folder);
    }
    QFile::remove(QDir(project).filePath(SaveWorkFolder::SwapFileName));
    return {};
}

bool SaveLeftovers::bringBack(ProjectSiblings& siblings, QStringList* copies)
{
    // The copies a save cut before its swap had moved out of the project
    // folder come back to it (while no save of it runs).
    const QFileInfo target(siblings.project());
    if (target.isDir() && !target.isSymLink() && !siblings.isSaving()) {
        for (const ProjectSiblings::Working& folder : siblings.working()) {
            if (folder.owner == SaveWorkFolder::Owner::Ended) {
                OwnCopies::returnTo(folder.path, siblings.project());
            }
        }
    }
    if (siblings.projectThere()) {
        return false;
    }
    // The newest complete copy: a new folder a save had finished and was
    // swapping in, else the previous folder it had set aside.
    QStringList complete;
    QStringList setAside;
    QStringList others;
    for (const ProjectSiblings::Working& folder : siblings.working()) {
        if (folder.owner == SaveWorkFolder::Owner::Ended && !folder.swapToken.isEmpty() &&
            folder.holdsProject) {
            complete << folder.path;
        } else if (folder.holdsProject) {
            others << folder.path;
        }
    }
    for (const ProjectSiblings::Aside& folder : siblings.aside()) {
        if (!folder.asideToken.isEmpty() && folder.holdsProject) {
            setAside << folder.path;
        } else if (folder.holdsProject) {
            others << folder.path;
        }
    }
    // While a save of it runs, the copies are only named.
    if (!siblings.isSaving() && renamedBack(complete, setAside, siblings)) {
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
