#pragma once
// The mark that a project folder is open in a copy of the program, as the
// desktop's editors mark an open document: a lock file beside the folder,
// ".~lock.<folder name>#", holding the copy's process mark (ProcessMark, in
// the lines QLockFile writes, so that earlier versions see it too), locked
// while the project is open. Outside the folder, no copy of it carries it.
//
// Another copy that opens the project reads who holds it and says so; it
// may still open it, unmarked. A mark nobody holds is taken over, and so is
// anything at its name that cannot be one (a link, a pipe, other bytes); a
// mark of another host is believed. A folder at its name, or a parent that
// takes no new file, leaves the project opened unmarked (said in the log).
// Half-made marks (".~lock.new-XXXX") that earlier versions' opens left when
// killed go at the next open in their folder.
//
// Any thread; one object belongs to one holder (ProjectStorage::Folder).

#include <QString>
#include <optional>

#include "platform/FileLock.h"
#include "storage/ProjectStorage.h"

class ProjectLock {
public:
    using Owner = ProjectStorage::Owner;

    ProjectLock();
    ~ProjectLock();
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;

    // The lock file of the project folder `folder`.
    static QString lockPathFor(const QString& folder);

    // Marks `folder` open in this copy, letting go of any folder marked
    // before. Answers the other running copy that holds it (and then holds
    // nothing); nothing when this copy holds it now or it cannot be marked.
    std::optional<Owner> claim(const QString& folder);
    // Lets go of the mark (its file is removed).
    void release();
    // The folder this copy holds marked; empty when none.
    QString folder() const { return m_folder; }

private:
    FileLock m_mark;
    QString m_folder;
};
