#include "storage/ProjectSave.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <cerrno>
#include <optional>

#include "platform/FileLock.h"
#include "platform/WholeFileCopy.h"
#include "storage/EarlierLeftovers.h"
#include "storage/ProcessMark.h"
#include "storage/ProjectDocument.h"
#include "storage/SaveRoom.h"
#include "storage/SaveSteps.h"

namespace {

using Outcome = ProjectSave::Outcome;
using Result = ProjectSave::Result;

QMutex hookLock;
ProjectSave::Hook beforeCommit;

void runBeforeCommit(const QString& project)
{
    ProjectSave::Hook hook;
    {
        QMutexLocker lock(&hookLock);
        hook = beforeCommit;
    }
    if (hook) {
        hook(project);
    }
}

// The folder a save into a folder not there yet writes beside it, marked as
// a running save's (EarlierLeftovers); removed unless it was put in place.
class NewFolder {
public:
    explicit NewFolder(const QString& project, QString* error)
    {
        const QFileInfo target(project);
        QByteArray pattern = QFile::encodeName(
            QDir(target.absolutePath())
                .filePath(EarlierLeftovers::workingPrefix(target.fileName()) + "XXXXXX"));
        if (::mkdtemp(pattern.data()) == nullptr) {
            *error = SaveRoom::diskFailure(target.absolutePath(), errno);
            return;
        }
        ::chmod(pattern.constData(), 0755);
        m_path = QFile::decodeName(pattern);
        // Locked under a name no cleanup reads, then renamed to the owner's:
        // a cleanup never finds an unlocked owner of a running save.
        const QString made = QDir(m_path).filePath(EarlierLeftovers::OwnerFileName + ".new");
        m_owner = FileLock::take(made, FileLock::Open::CreateNew);
        const QByteArray mark = ProcessMark::ofThisCopy();
        if (!m_owner.mayProceed() ||
            ::write(m_owner.file(), mark.constData(), size_t(mark.size())) != mark.size() ||
            ::rename(made.toLocal8Bit().constData(), ownerPath().toLocal8Bit().constData()) != 0) {
            *error = SaveRoom::diskFailure(target.absolutePath(), errno ? errno : EIO);
        }
    }
    ~NewFolder()
    {
        if (!m_path.isEmpty()) {
            QDir(m_path).removeRecursively();
        }
    }
    QString path() const { return m_path; }
    // Renames the folder to `project`; what was there, a file or a link,
    // is replaced. 0, or the errno.
    int putAt(const QString& project)
    {
        QFile::remove(ownerPath());
        m_owner.release();
        const QByteArray from = QFile::encodeName(m_path);
        const QByteArray to = QFile::encodeName(project);
        struct stat there {};
        int result = 0;
        if (::lstat(to.constData(), &there) == 0) {
            result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(),
                                 RENAME_EXCHANGE) == 0
                         ? ::unlink(from.constData())
                         : ::rename(from.constData(), to.constData());
        } else {
            result =
                ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
            if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
                result = ::rename(from.constData(), to.constData());
            }
        }
        if (result != 0) {
            return errno;
        }
        m_path.clear();
        return 0;
    }

private:
    QString ownerPath() const { return QDir(m_path).filePath(EarlierLeftovers::OwnerFileName); }

    QString m_path;
    FileLock m_owner;
};

// Puts the new folder `fresh` at `project` and syncs the folder it lies
// in; false with `result` telling why not.
bool placed(NewFolder& fresh, const QString& project, Result& result)
{
    const QString parent = QFileInfo(project).absolutePath();
    if (const int error = fresh.putAt(project); error != 0) {
        const bool another = error == EEXIST || error == ENOTEMPTY;
        result.outcome = another && ProjectChangeCheck::stampOf(project).exists
                             ? Outcome::ChangedOnDisk
                             : Outcome::Failed;
        result.error = another ? QStringLiteral("Something was put at \"%1\" while it was saved.")
                                     .arg(QDir::toNativeSeparators(project))
                               : SaveRoom::diskFailure(parent, error);
        return false;
    }
    const WholeFileCopy::Result synced = WholeFileCopy::syncFolder(parent);
    if (!synced) {
        result.outcome = Outcome::Failed;
        result.error = SaveRoom::diskFailure(parent, synced.error);
    }
    return bool(synced);
}

}  // namespace

ProjectSave::Result ProjectSave::save(const ProjectRoots& roots, const QString& destination,
                                      const Options& options)
{
    // Through a link the real project is saved, never the link replaced.
    const QString folder = ProjectSaveLock::realProjectPath(destination);
    const QString parent = QFileInfo(folder).absolutePath();
    Result result{Outcome::Failed, {}, {}, folder};
    if (!QFileInfo(parent).isDir()) {
        result.error = QStringLiteral("The folder \"%1\" does not exist.").arg(parent);
        return result;
    }
    // 1. The lock, held to the last step.
    const std::unique_ptr<ProjectSaveLock> lock = ProjectSaveLock::take(folder, options.wait);
    if (!lock) {
        result.outcome = Outcome::Cancelled;
        return result;
    }
    if (result.error = lock->failure(); !result.error.isEmpty()) {
        return result;
    }
    const bool inPlace = QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink();
    const std::optional<ProjectChangeCheck::Stamp> expected =
        options.expected ? options.expected : std::optional(ProjectChangeCheck::stampOf(folder));
    if (inPlace && ProjectChangeCheck::isChanged(folder, expected)) {
        result.outcome = Outcome::ChangedOnDisk;
        return result;
    }
    if (!options.allowMissing) {
        const QStringList missing = ProjectDocument::missingSourceFiles(roots);
        if (!missing.isEmpty()) {
            result.error = ProjectDocument::missingFilesText(missing);
            return result;
        }
    }
    // A folder not there yet is written beside its name.
    std::optional<NewFolder> fresh;
    if (!inPlace) {
        EarlierLeftovers::removeEndedSaves(folder);
        fresh.emplace(folder, &result.error);
        if (fresh->path().isEmpty() || !result.error.isEmpty()) {
            return result;
        }
    }
    const QString into = fresh ? fresh->path() : folder;
    SaveSteps steps(into);
    steps.removeCutSaves();
    // 2. The copies the folder does not hold yet.
    // A step that failed because the folder moved under it says that.
    const auto failed = [&] {
        steps.stillInPlace(&result.error);
        return result;
    };
    QList<ProjectCopies::Copy> copies = ProjectCopies::of(roots);
    if (!steps.writeCopies(copies, ProjectDocument::archivedProject(roots).size(), &result.error)) {
        return failed();
    }
    // 3. "project.data" beside its name, with the names the copies took.
    const QByteArray archive = ProjectDocument::archivedProject(roots);
    if (!steps.writeData(archive, &result.error)) {
        return failed();
    }
    // 4. The check: nobody else saved the project meanwhile.
    runBeforeCommit(folder);
    if (inPlace && ProjectChangeCheck::isChanged(folder, expected)) {
        result.outcome = Outcome::ChangedOnDisk;
        return result;
    }
    if (!steps.stillInPlace(&result.error)) {
        return result;
    }
    // 5. The rename, which is the save, and 6. the sync.
    bool committed = false;
    if (!steps.commit(&result.error, &committed)) {
        result.stamp = inPlace && committed ? ProjectChangeCheck::stampOf(folder) : result.stamp;
        return result;
    }
    if (fresh && !placed(*fresh, folder, result)) {
        return result;
    }
    result.outcome = Outcome::Saved;
    result.stamp = {true, QCryptographicHash::hash(archive, QCryptographicHash::Sha256)};
    // 7. The program's own copies the project no longer names.
    steps.removeUnnamed(ProjectCopies::named(copies));
    return result;
}

void ProjectSave::setBeforeCommit(Hook hook)
{
    QMutexLocker lock(&hookLock);
    beforeCommit = std::move(hook);
}
