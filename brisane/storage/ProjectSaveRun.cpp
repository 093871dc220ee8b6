#include "storage/ProjectSaveRun.h"

ProjectSaveRun ProjectSaveRun::run(const ProjectRoots& roots, const QString& path,
                                   ProjectDocument::MissingFiles missing,
                                   const std::optional<ProjectChangeCheck::Stamp>& expected)
{
    ProjectSaveRun save;
    if (missing == ProjectDocument::MissingFiles::Refuse) {
        save.missing = ProjectDocument::missingSourceFiles(roots);
        if (!save.missing.isEmpty()) {
            return save;
        }
    }
    save.result = ProjectChangeCheck::saveUnlessChanged(path, expected, [&] {
        return ProjectDocument::saveAndReplace(roots, path, &save.error, missing, &save.leftovers);
    });
    if (save.result.outcome == ProjectChangeCheck::Outcome::Saved) {
        ProjectDocument::loadFileSourceWithProject(roots, path);
    }
    return save;
}
