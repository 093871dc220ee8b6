#pragma once
// One save of the open project into a folder, on any thread: it writes
// nothing and names the files it cannot copy unless told to save without
// them, leaves alone a "project.data" that someone else changed since
// `expected` (ProjectChangeCheck), waits while another save of the project
// swaps its folder in for as long as `wait` lets it, and names the leftovers
// of earlier interrupted saves it could not remove. A project folder that a
// save cut between its renames left under a hidden name is brought back
// first, and then counts as changed on disk. Where the file system offers
// no locks the save goes on without them, and says so once. After a save,
// the project's sources are those of the saved folder.

#include <QString>
#include <QStringList>
#include <optional>

#include "model/ProjectRoots.h"
#include "storage/ProjectChangeCheck.h"
#include "storage/ProjectDocument.h"

struct ProjectSaveRun {
    ProjectChangeCheck::Result result;
    // Why the save failed, when it did.
    QString error;
    // The files the save could not copy; nothing was written.
    QStringList missing;
    QStringList leftovers;
    // Told once for each folder where the save went on without its locks
    // (LockNotices); empty otherwise.
    QString lockNotice;

    static ProjectSaveRun run(const ProjectRoots& roots, const QString& path,
                              ProjectDocument::MissingFiles missing,
                              const std::optional<ProjectChangeCheck::Stamp>& expected,
                              const ProjectSaveLock::Wait& wait = {});
};
