#include "storage/ProjectSaveRun.h"

#include "storage/LockNotices.h"
#include "storage/SaveLeftovers.h"

ProjectSaveRun ProjectSaveRun::run(const ProjectRoots& roots, const QString& path,
                                   ProjectDocument::MissingFiles missing,
                                   const std::optional<ProjectChangeCheck::Stamp>& expected,
                                   const ProjectSaveLock::Wait& wait)
{
    ProjectSaveRun save;
    // A project folder a cut save left under a hidden name comes back first
    // (the open project's files may be in it), so that a save made without
    // the project open asks before replacing it, and one made with it open
    // compares with it.
    if (SaveLeftovers::bringBack(path) && !expected) {
        save.leftovers = SaveLeftovers::removeFor(path);
        save.result.outcome = ProjectChangeCheck::Outcome::ChangedOnDisk;
        return save;
    }
    if (missing == ProjectDocument::MissingFiles::Refuse) {
        save.missing = ProjectDocument::missingSourceFiles(roots);
        if (!save.missing.isEmpty()) {
            return save;
        }
    }
    save.result = ProjectChangeCheck::saveUnlessChanged(
        path, expected,
        [&](const std::function<bool()>& mayReplace) {
            return ProjectDocument::saveAndReplace(roots, path, &save.error, missing,
                                                   &save.leftovers, mayReplace);
        },
        wait);
    if (save.result.outcome == ProjectChangeCheck::Outcome::Saved) {
        ProjectDocument::loadFileSourceWithProject(roots, path);
    }
    if (save.error.isEmpty()) {
        save.error = save.result.error;
    }
    save.lockNotice = LockNotices::takeUntold();
    return save;
}
