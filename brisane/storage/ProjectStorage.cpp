#include "storage/ProjectStorage.h"

#include "storage/LockNotices.h"
#include "storage/SaveLeftovers.h"

ProjectStorage::Opened ProjectStorage::open(const QString& folder)
{
    Opened opened;
    QStringList copies;
    SaveLeftovers::bringBack(folder, &copies);
    opened.stamp = ProjectChangeCheck::stampOf(folder);
    opened.roots = ProjectDocument::loadDocumentAtPath(folder, &opened.error);
    if (!opened.roots) {
        opened.error += SaveLeftovers::describeCopies(copies);
        return opened;
    }
    opened.missing = ProjectSourceCheck::missingSources(*opened.roots);
    opened.leftovers = SaveLeftovers::removeUnlessSaving(folder);
    return opened;
}

ProjectStorage::Saved ProjectStorage::save(const ProjectRoots& roots, const QString& path,
                                           MissingFiles missing,
                                           const std::optional<Stamp>& expected, const Wait& wait)
{
    Saved save;
    // A project folder a cut save left under a hidden name comes back first
    // (the open project's files may be in it), so that a save made without
    // the project open asks before replacing it, and one made with it open
    // compares with it.
    if (SaveLeftovers::bringBack(path) && !expected) {
        save.leftovers = SaveLeftovers::removeUnlessSaving(path);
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
            return ProjectDocument::saveAndReplace(roots, path, &save.error, missing,
                                                   &save.leftovers, mayReplace);
        },
        wait);
    save.outcome = result.outcome;
    save.stamp = result.stamp;
    if (save.error.isEmpty()) {
        save.error = result.error;
    }
    if (save.outcome == Outcome::Saved) {
        ProjectDocument::loadFileSourceWithProject(roots, path);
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
