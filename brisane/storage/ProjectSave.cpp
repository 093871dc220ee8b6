#include "storage/ProjectSave.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <optional>

#include "platform/BoundedFile.h"
#include "platform/WholeFileCopy.h"
#include "storage/EarlierLeftovers.h"
#include "storage/ProcessMark.h"
#include "storage/ProjectDocument.h"
#include "storage/SaveRoom.h"
#include "storage/SaveSteps.h"

namespace {

using Outcome = ProjectSave::Outcome;
using Result = ProjectSave::Result;

// A "project.data" larger than any archive is told by its size and time only.
constexpr qint64 LargestHashedFile = qint64(128) << 20;

// Whether "project.data" of `folder` is there but no longer what `expected`
// names; a project that is gone holds nothing to lose.
bool isChanged(const QString& folder, const ProjectSave::Stamp& expected)
{
    const ProjectSave::Stamp now = ProjectSave::stampOf(folder);
    return now.exists && now != expected;
}

// The files the save would copy that are not there, each once.
QStringList missingFiles(const QList<ProjectCopies::Copy>& copies)
{
    QStringList missing;
    for (const ProjectCopies::Copy& copy : copies) {
        if (!copy.content && !QFileInfo(copy.source).isFile() && !missing.contains(copy.source)) {
            missing << copy.source;
        }
    }
    return missing;
}

// The folder a save into a folder not there yet writes beside it, marked as
// a save's (EarlierLeftovers); removed unless it was put in place. Whatever
// judges that mark does so under the project's save lock, which this save
// holds: a marked folder found then is a killed save's.
class NewFolder {
public:
    NewFolder(const QString& project, QString* error) : m_parent(QFileInfo(project).absolutePath())
    {
        QByteArray pattern = QFile::encodeName(QDir(m_parent).filePath(
            EarlierLeftovers::workingPrefix(QFileInfo(project).fileName()) + "XXXXXX"));
        if (::mkdtemp(pattern.data()) == nullptr) {
            *error = SaveRoom::diskFailure(m_parent, errno);
            return;
        }
        ::chmod(pattern.constData(), 0755);
        m_path = QFile::decodeName(pattern);
        const WholeFileCopy::Result marked = WholeFileCopy::writeSynced(
            QDir(m_path).filePath(EarlierLeftovers::OwnerFileName), ProcessMark::ofThisCopy());
        if (!marked) {
            *error = SaveRoom::diskFailure(m_parent, marked.error);
        }
    }
    ~NewFolder()
    {
        if (!m_path.isEmpty()) {
            QDir(m_path).removeRecursively();
        }
    }
    QString path() const { return m_path; }

    // Renames the folder to `project` (what is there, a file or a link, is
    // replaced) and syncs the folder it lies in; false with `result` telling
    // why not.
    bool putAt(const QString& project, Result& result)
    {
        QFile::remove(QDir(m_path).filePath(EarlierLeftovers::OwnerFileName));
        const QByteArray from = QFile::encodeName(m_path);
        const QByteArray to = QFile::encodeName(project);
        struct stat there {};
        const bool replacing = ::lstat(to.constData(), &there) == 0;
        int renamed = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(),
                                  replacing ? RENAME_EXCHANGE : RENAME_NOREPLACE);
        if (renamed == 0 && replacing) {
            renamed = ::unlink(from.constData());
        } else if (renamed != 0 && (replacing || errno == EINVAL || errno == ENOSYS)) {
            renamed = ::rename(from.constData(), to.constData());
        }
        const int error = renamed == 0 ? 0 : errno;
        const WholeFileCopy::Result synced =
            error == 0 ? WholeFileCopy::syncFolder(m_parent) : WholeFileCopy::Result{};
        if (error == 0) {
            m_path.clear();
        }
        const bool another = error == EEXIST || error == ENOTEMPTY;
        if (another) {
            result.outcome =
                ProjectSave::stampOf(project).exists ? Outcome::ChangedOnDisk : Outcome::Failed;
            result.error = QStringLiteral("Something was put at \"%1\" while it was saved.")
                               .arg(QDir::toNativeSeparators(project));
        } else if (error != 0 || !synced) {
            result.error = SaveRoom::diskFailure(m_parent, error != 0 ? error : synced.error);
        }
        return error == 0 && synced;
    }

private:
    QString m_parent;
    QString m_path;
};

}  // namespace

ProjectSave::Stamp ProjectSave::stampOf(const QString& folder)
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

ProjectSave::Result ProjectSave::save(const ProjectRoots& roots, const QString& destination,
                                      const Options& options)
{
    // Through a link the real project is saved, never the link replaced.
    const QString folder = ProjectSaveLock::realProjectPath(destination);
    const QString parent = QFileInfo(folder).absolutePath();
    Result result;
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
    // Missing files are asked about before a change on disk.
    QList<ProjectCopies::Copy> copies = ProjectCopies::of(roots);
    if (result.missing = options.allowMissing ? QStringList() : missingFiles(copies);
        !result.missing.isEmpty()) {
        return result;
    }
    const bool inPlace = QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink();
    const Stamp expected = options.expected ? *options.expected : stampOf(folder);
    if (inPlace && isChanged(folder, expected)) {
        result.outcome = Outcome::ChangedOnDisk;
        return result;
    }
    // A folder not there yet is written beside its name.
    std::optional<NewFolder> fresh;
    if (!inPlace) {
        EarlierLeftovers::removeEndedSaves(folder);
        fresh.emplace(folder, &result.error);
        if (!result.error.isEmpty()) {
            return result;
        }
    }
    const QString into = fresh ? fresh->path() : folder;
    SaveSteps steps(into);
    if (!steps.stillInPlace(&result.error)) {
        return result;
    }
    steps.removeCutSaves();
    // 2. The copies the folder does not hold yet.
    // A step that failed because the folder moved under it says that.
    const auto failed = [&] {
        steps.stillInPlace(&result.error);
        return result;
    };
    if (!steps.writeCopies(copies, ProjectDocument::archivedProject(roots).size(), &result.error)) {
        return failed();
    }
    // 3. "project.data" beside its name, with the names the copies took.
    const QByteArray archive = ProjectDocument::archivedProject(roots);
    if (!steps.writeData(archive, &result.error)) {
        return failed();
    }
    // 4. The check: nobody else saved the project meanwhile.
    ProjectDocument::runBeforeCommit(folder);
    if (inPlace && isChanged(folder, expected)) {
        result.outcome = Outcome::ChangedOnDisk;
        return result;
    }
    if (!steps.stillInPlace(&result.error)) {
        return result;
    }
    // 5. The rename, which is the save, and 6. the sync.
    bool committed = false;
    if (!steps.commit(&result.error, &committed)) {
        result.stamp = inPlace && committed ? stampOf(folder) : result.stamp;
        return result;
    }
    if (fresh && !fresh->putAt(folder, result)) {
        return result;
    }
    result.outcome = Outcome::Saved;
    result.stamp = {true, QCryptographicHash::hash(archive, QCryptographicHash::Sha256)};
    // 7. The program's own copies the project no longer names.
    steps.removeUnnamed(copies);
    return result;
}
