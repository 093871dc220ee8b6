#pragma once
// The mark that a project folder is open in a copy of the program, as the
// desktop's editors mark an open document: a lock file beside the folder,
// ".~lock.<folder name>#", holding the process id, the program and the host
// of the copy that opened it. It lies outside the folder, so a save (which
// replaces the folder as a whole) keeps it and no copy of the project carries
// it along.
//
// Another copy that opens the project reads who holds it and says so; it may
// still open the project, without the mark. A mark whose copy no longer runs
// on this host (it crashed or was killed) counts for nothing and is taken
// over; one of another host is believed. A folder whose parent takes no new
// file is opened without a mark.
//
// Main thread (one per open project window).

#include <QString>
#include <memory>
#include <optional>

class QLockFile;

class ProjectLock {
public:
    // The copy that holds a project open.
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
    std::unique_ptr<QLockFile> m_lock;
    QString m_folder;
};
