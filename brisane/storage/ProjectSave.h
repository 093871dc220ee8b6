#pragma once
// A save of a project, with one commit point, as git's lockfile and
// SQLite's journal have.
//
// Into a project folder that is there (the open project's, or another one
// the user chose to replace): under the project's save lock
// (ProjectSaveLock), held from the first step to the last, what a cut save
// left is removed, the copies the folder does not hold yet are written,
// then "project.data" beside its name, synced and read back; the change
// stamp is compared, and "project.data" renamed into place and the folder
// synced. That rename is the save. After it, the program's own copies the
// project no longer names go. The steps are SaveSteps'. A cut at any step
// leaves the previous "project.data" and every copy it names; nothing else
// in the folder is read, moved, copied or removed.
//
// Into a folder that is not there yet: a new folder is written beside it
// (".NAME.saving-XXXXXX", marked as a save's) and renamed to its name in one
// step; a save cut before leaves nothing at the name, and the next open or
// save of it, under its save lock, removes the new folder (EarlierLeftovers).
//
// Any thread.

#include <QString>
#include <QStringList>
#include <optional>

#include "model/ProjectRoots.h"
#include "storage/ProjectChangeCheck.h"
#include "storage/ProjectSaveLock.h"
#include "storage/ProjectStorage.h"

class ProjectSave {
public:
    ProjectSave() = delete;

    using Outcome = ProjectStorage::Outcome;
    struct Options {
        // Files the project uses that are missing are left out; otherwise
        // the save is refused naming them.
        bool allowMissing = false;
        // What "project.data" must still hold for the save to replace it;
        // none: what it held when the save took its lock.
        std::optional<ProjectChangeCheck::Stamp> expected;
        ProjectSaveLock::Wait wait;
    };
    struct Result {
        Outcome outcome = Outcome::Failed;
        // After Saved: what the save wrote; after Failed once the commit
        // was made (a sync after it failed): what is there now.
        ProjectChangeCheck::Stamp stamp;
        QString error;
        // The files the save could not copy; nothing was written.
        QStringList missing;
    };
    // Saves `roots` into `destination` (where it leads when it is a link).
    // The roots' copies that took new names are renamed; their sources are
    // not pointed at the copies.
    static Result save(const ProjectRoots& roots, const QString& destination,
                       const Options& options);
};
