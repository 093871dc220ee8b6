#pragma once
// A save of a project, with one commit point, as git's lockfile and
// SQLite's journal have.
//
// Into a project folder that is there, under the project's save lock
// (ProjectSaveLock) held from the first step to the last: the copies the
// folder lacks, then "project.data" beside its name, the change check, the
// rename of "project.data" into place, which is the save, and the removal of
// the own copies it no longer names (SaveSteps). A cut at any step leaves
// the previous "project.data" and every copy it names; nothing else in the
// folder is read, moved, copied or removed.
//
// The change check compares the SHA-256 of "project.data" with what it held
// when this copy read or last wrote it (another save writes other bytes,
// whatever its size and time), before anything is written and once more
// right before the commit, under the lock: of two saves of one project at
// once, the later finds it changed.
//
// Into a folder that is not there yet: a new folder is written beside it
// (".NAME.saving-XXXXXX", marked as a save's) and renamed to its name in one
// step; a save cut before leaves nothing at the name, and the next open or
// save of it, under its save lock, removes the new folder (EarlierLeftovers).
//
// Any thread.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "model/ProjectRoots.h"
#include "storage/ProjectSaveLock.h"
#include "storage/ProjectStorage.h"

class ProjectSave {
public:
    ProjectSave() = delete;

    using Outcome = ProjectStorage::Outcome;
    // What "project.data" of a folder holds (its SHA-256; its size and time
    // when it cannot be read whole); `exists` false when there is none.
    struct Stamp {
        bool exists = false;
        QByteArray digest;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const QString& folder);

    struct Options {
        // Files the project uses that are missing are left out; otherwise
        // the save is refused naming them.
        bool allowMissing = false;
        // What "project.data" must still hold for the save to replace it;
        // none: what it held when the save took its lock.
        std::optional<Stamp> expected;
        ProjectSaveLock::Wait wait;
    };
    struct Result {
        Outcome outcome = Outcome::Failed;
        // After Saved: what the save wrote; after Failed once the commit
        // was made (a sync after it failed): what is there now.
        Stamp stamp;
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
