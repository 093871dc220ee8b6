#include "storage/ProjectSaveRun.h"

ProjectSaveRun ProjectSaveRun::run(const ProjectRoots& roots, const QString& path,
                                   ProjectDocument::MissingFiles missing,
                                   const std::optional<ProjectChangeCheck::Stamp>& expected,
                                   const ProjectSaveLock::Wait& wait)
{
    ProjectSaveRun save;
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
    return save;
}
