#pragma once
// The mark that a project folder is open in a copy of the program, as the
// desktop's editors mark an open document: a lock file beside the folder,
// ".~lock.<folder name>#", holding the copy's process mark (ProcessMark,
// lines as QLockFile writes them, so that copies of earlier versions and
// this one see each other's marks), kept locked while the project is open.
// It lies outside the folder, so no copy of the project carries it along.
//
// Another copy that opens the project reads who holds it and says so; it may
// still open the project, without the mark. A mark naming no running copy is
// taken over, and so is anything at its name that cannot be a live mark (an
// empty file, other bytes, a file too large, a link, a pipe); a mark of
// another host is believed. Earlier versions wrote it under a temporary
// name (".~lock.new-XXXX") first: those an open killed meanwhile left are
// removed by the next open in the folder, once nobody holds them. A folder
// at the mark's name, or a parent that takes no new file, leaves the
// project opened without a mark (said in the log).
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
    // Takes the mark of `folder` unless this copy holds it already; quiet
    // when another copy still holds it.
    void claimIfFree(const QString& folder);
    // Lets go of the mark (its file is removed).
    void release();
    // The folder this copy holds marked; empty when none.
    QString folder() const { return m_folder; }

private:
    FileLock m_mark;
    QString m_folder;
};
