#pragma once
// The mark that a project folder is open in a copy of the program, as the
// desktop's editors mark an open document: a lock file beside the folder,
// ".~lock.<folder name>#", holding the process id, the program, the host,
// the machine's and the boot's ids of the copy that opened it (one line
// each, as QLockFile writes them, so that copies of earlier versions and this
// one see each other's marks). The copy that holds the mark keeps it locked
// (FileLock) for as long as it is open. It lies outside the folder, so no
// copy of the project carries it along.
//
// Another copy that opens the project reads who holds it and says so; it may
// still open the project, without the mark. A mark is a file we did not
// write: only a regular file is opened, never followed through a link,
// without blocking, and no more than a few hundred bytes of it are read.
//
// A mark is made in place, where nothing is at its name, and locked; a
// mark an open killed while writing it names no running copy and is taken
// over. Earlier versions wrote it under a temporary name (".~lock.new-XXXX")
// first: those an open killed meanwhile left are removed by the next open in
// the folder, once nobody holds them.
//
// What names no running copy is taken over: a mark of this host that nobody
// holds locked (its copy crashed or was killed), or whose process no longer
// runs where the file system offers no locks (there the mark is written
// unlocked, and the folder noted in LockNotices), and anything at the mark's
// name that cannot be a live mark (an empty file, other bytes, a file too
// large, a link, a pipe). Only that entry is replaced; a link's target is never
// touched. A mark of another host is believed. A folder at the mark's name,
// or a parent that takes no new file, leaves the project opened without a
// mark (said in the log).
//
// Any thread; one object belongs to one holder (the open project's Folder,
// ProjectStorage).

#include <QString>
#include <optional>

#include "platform/FileLock.h"

class ProjectLock {
public:
    // The copy that holds a project open; `pid` 0 when its mark could not
    // be read although it is held.
    struct Owner {
        qint64 pid = 0;
        QString hostName;
        QString program;
    };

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
