#pragma once
// Whether a project folder was saved by someone else (another copy of the
// program, another program) since this copy opened or saved it, and a save
// that replaces it only when it was not, or when the user said so.
//
// What is compared is the SHA-256 of the folder's "project.data", noted
// before a load reads it and after a save wrote it: what another save wrote
// differs, whatever its size and time. It is compared before anything is
// written, again once the new folder is complete, under the project's save
// lock (ProjectSaveLock), held until the folder is in place, and once more
// right before the swap: two saves of one project at once cannot both pass
// the comparison, the later one finds the folder changed. Where the file
// system offers no locks, that last comparison is all that keeps them apart. The long part of a
// save, writing the new folder, waits on nothing.
//
// Any thread; saveUnlessChanged waits while another save of the project
// swaps its folder in, for as long as the caller's Wait lets it.

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "storage/ProjectSaveLock.h"

class ProjectChangeCheck {
public:
    // What "project.data" held; `exists` false when there was none.
    struct Stamp {
        bool exists = false;
        QByteArray digest;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const QString& folder);

    enum class Outcome { Saved, Failed, ChangedOnDisk, Cancelled };
    struct Result {
        Outcome outcome = Outcome::Failed;
        // After Saved: what the save wrote; after Failed once the save's swap
        // began: what is there now (its own, when the swap was made).
        Stamp stamp;
        // After Failed: why, when the save could not take its turn.
        QString error;
    };
    // Writes the project into a folder and swaps it in, answering whether it
    // did; before it changes anything beside the project it asks
    // `mayReplace`, and again right before its swap, and stops there,
    // nothing replaced, when that says no. A save that fails after the
    // second yes failed on its own, not for a change on disk.
    using Save = std::function<bool(const std::function<bool()>& mayReplace)>;
    // Runs `save` unless "project.data" of `folder` is there but no longer
    // what `expected` names (when not given: what it held when the save
    // began, so that a save over another project's folder finds another
    // save of it made meanwhile): then nothing is written (or the folder
    // written is dropped) and the outcome is ChangedOnDisk. A project folder
    // that is gone is written anew. While another save of the project
    // holds its lock, `wait` is told; Cancelled when it ends the wait;
    // Failed (with `error`) when the lock cannot be taken.
    static Result saveUnlessChanged(const QString& folder, const std::optional<Stamp>& expected,
                                    const Save& save, const ProjectSaveLock::Wait& wait = {});
};
