#include "storage/ProjectStorage.h"

#include <QDir>

#include "storage/LockNotices.h"
#include "storage/ProjectChangeCheck.h"
#include "storage/ProjectDocument.h"
#include "storage/ProjectLock.h"
#include "storage/ProjectSaveLock.h"
#include "storage/ProjectSiblings.h"
#include "storage/SaveLeftovers.h"

struct ProjectStorage::Folder::State {
    QString path;
    ProjectChangeCheck::Stamp stamp;
    ProjectLock mark;
};

ProjectStorage::Folder::Folder() = default;
ProjectStorage::Folder::~Folder() = default;
ProjectStorage::Folder::Folder(Folder&& other) noexcept = default;
ProjectStorage::Folder& ProjectStorage::Folder::operator=(Folder&& other) noexcept = default;

ProjectStorage::Folder::Folder(std::unique_ptr<State> state) : m_state(std::move(state)) {}

QString ProjectStorage::Folder::path() const
{
    return m_state ? m_state->path : QString();
}

QByteArray ProjectStorage::Folder::digest() const
{
    return m_state ? m_state->stamp.digest : QByteArray();
}

std::optional<ProjectStorage::Owner> ProjectStorage::Folder::markOpen()
{
    if (!m_state) {
        return std::nullopt;
    }
    const std::optional<ProjectLock::Owner> owner = m_state->mark.claim(m_state->path);
    if (!owner) {
        return std::nullopt;
    }
    return Owner{owner->pid, owner->hostName, owner->program};
}

QString ProjectStorage::Folder::markedPath() const
{
    return m_state ? m_state->mark.folder() : QString();
}

ProjectStorage::Opened ProjectStorage::open(const QString& folder)
{
    Opened opened;
    // The siblings are looked at once, under the save lock while no save
    // holds it: a copy a cut save left comes back before the project is
    // read, and the leftovers go once it has been read.
    std::unique_ptr<ProjectSaveLock> lock = ProjectSaveLock::takeIfFree(folder);
    ProjectSiblings siblings = ProjectSiblings::of(folder);
    QStringList copies;
    SaveLeftovers::bringBack(siblings, &copies);
    auto state = std::make_unique<Folder::State>();
    state->path = QDir::cleanPath(folder);
    state->stamp = ProjectChangeCheck::stampOf(folder);
    opened.roots = ProjectDocument::loadDocumentAtPath(folder, &opened.error);
    if (!opened.roots) {
        opened.error += SaveLeftovers::describeCopies(copies);
        return opened;
    }
    if (lock) {
        opened.leftovers = SaveLeftovers::removeFor(siblings);
        lock.reset();
    }
    opened.folder = Folder(std::move(state));
    opened.missing = ProjectSourceCheck::missingSources(*opened.roots);
    return opened;
}

namespace {

ProjectStorage::Outcome outcomeOf(ProjectChangeCheck::Outcome outcome)
{
    switch (outcome) {
        case ProjectChangeCheck::Outcome::Saved:
            return ProjectStorage::Outcome::Saved;
        case ProjectChangeCheck::Outcome::ChangedOnDisk:
            return ProjectStorage::Outcome::ChangedOnDisk;
        case ProjectChangeCheck::Outcome::Cancelled:
            return ProjectStorage::Outcome::Cancelled;
        case ProjectChangeCheck::Outcome::Failed:
            break;
    }
    return ProjectStorage::Outcome::Failed;
}

ProjectDocument::MissingFiles documentMissingFiles(ProjectStorage::MissingFiles missing)
{
    return missing == ProjectStorage::MissingFiles::Allow ? ProjectDocument::MissingFiles::Allow
                                                          : ProjectDocument::MissingFiles::Refuse;
}

}  // namespace

ProjectStorage::Saved ProjectStorage::save(const ProjectRoots& roots, const QString& path,
                                           MissingFiles missing, Folder open, Changed changed,
                                           const Wait& wait)
{
    Saved save;
    const QString folder = QDir::cleanPath(path);
    const bool sameFolder = open.m_state && open.m_state->path == folder;
    // What a save into the open project's folder compares with; a save
    // into another folder compares with what it held when the save began.
    const std::optional<ProjectChangeCheck::Stamp> expected =
        sameFolder && changed == Changed::Ask ? std::optional(open.m_state->stamp) : std::nullopt;
    save.folder = std::move(open);
    // A project folder a cut save left under a hidden name comes back first
    // (the open project's files may be in it), so that a save made without
    // the project open asks before replacing it, and one made with it open
    // compares with it.
    const SaveLeftovers::BeforeSave before = SaveLeftovers::beforeSave(path);
    save.leftovers = before.unremoved;
    if (before.broughtBack && !expected) {
        save.outcome = Outcome::ChangedOnDisk;
        return save;
    }
    if (missing == MissingFiles::Refuse) {
        save.missing = ProjectDocument::missingSourceFiles(roots);
        if (!save.missing.isEmpty()) {
            return save;
        }
    }
    const ProjectChangeCheck::Result result = ProjectChangeCheck::saveUnlessChanged(
        path, expected,
        [&](const std::function<bool()>& mayReplace) {
            return ProjectDocument::saveAndReplace(
                roots, path, &save.error, documentMissingFiles(missing), &save.leftovers,
                mayReplace,
                before.removed ? ProjectDocument::EarlierLeftovers::Removed
                               : ProjectDocument::EarlierLeftovers::LeftWhileSaving);
        },
        ProjectSaveLock::Wait{wait.began, wait.cancelled});
    save.outcome = outcomeOf(result.outcome);
    if (save.error.isEmpty()) {
        save.error = result.error;
    }
    if (save.outcome == Outcome::Saved) {
        ProjectDocument::loadFileSourceWithProject(roots, path);
        if (!sameFolder) {
            // The Folder handed in (another folder's) lets go of its mark.
            save.folder = Folder(std::make_unique<Folder::State>());
            save.folder.m_state->path = folder;
        }
        save.folder.m_state->stamp = result.stamp;
        save.folder.m_state->mark.claimIfFree(folder);
    } else if (save.outcome == Outcome::Failed && sameFolder && result.stamp.exists) {
        // Failed after its swap: the project there now is this copy's own.
        save.folder.m_state->stamp = result.stamp;
    }
    save.lockNotice = LockNotices::takeUntold();
    return save;
}

QString ProjectStorage::documentExtension()
{
    return ProjectDocument::documentExtension();
}

QString ProjectStorage::projectName(const QString& folder)
{
    return ProjectDocument::projectName(folder);
}

QString ProjectStorage::projectFolderForChosenPath(const QString& chosen)
{
    return ProjectDocument::projectFolderForChosenPath(chosen);
}

QString ProjectStorage::leftoversHeading()
{
    return SaveLeftovers::heading();
}

QString ProjectStorage::describeLeftovers(const QStringList& leftovers)
{
    return SaveLeftovers::describe(leftovers);
}

QString ProjectStorage::lockNoticeHeading()
{
    return LockNotices::heading();
}

QString ProjectStorage::takeLockNotice()
{
    return LockNotices::takeUntold();
}
