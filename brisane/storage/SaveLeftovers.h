#pragma once
// The leftovers of a project's earlier saves that ended before their time
// (the process killed, the machine stopped, a folder that could not be
// removed): working folders (".NAME.saving-XXXXXX") and previous project
// folders set aside (".NAME.old-N") beside the project folder, named as
// SaveWorkFolder names them. A save and an open of the project take away
// only what a save can show is its own:
//
// - a working folder goes when it holds a save's owner marker and that save
//   no longer runs (of this copy of the program or another; where no locks
//   are offered, judged by the process the marker names), except one
//   holding a project while the project folder is missing;
// - a previous folder goes once the project folder in its place holds the
//   token it holds (one under a working folder's name too: a save that
//   exchanged it with the project folder was cut before it renamed it
//   aside): the swap that set it aside was completed. Its marker goes last
//   (so does a working folder's), so that a removal cut short is finished
//   by the next open or save; one cut after the marker leaves an empty
//   folder, which goes while the project folder still holds the token.
//
// The save lock a killed save left goes when the open or save that looks
// takes it and lets go of it (ProjectSaveLock removes it then, when it is
// empty, as the program makes it).
//
// Anything else beside the project is left alone, whatever its name: the
// user's own folders, and previous folders set aside by saves of earlier
// versions, which wrote no token. Only real folders (no links) whose names
// have exactly those forms are looked at.
//
// A save cut between its two renames leaves no project folder: bringBack
// puts the newest complete copy back under the project's name. A save cut
// before them may have moved copies out of the project folder (OwnCopies):
// bringBack, and removeFor before it removes the working folder that holds
// them, put them back.
//
// Both read the siblings as classified once (ProjectSiblings). An open or a
// save classifies them under the project's save lock (ProjectSaveLock,
// taken without waiting) and removes leftovers only while it holds it:
// another copy's save that holds it may be between its swap and its late
// carry, its previous folder still needed. Where it is held, copies are
// only brought back while no save runs, and that save's own end removes the
// leftovers.

#include <QString>
#include <QStringList>

class ProjectSiblings;

class SaveLeftovers {
public:
    SaveLeftovers() = delete;

    // Removes the leftovers among `siblings`. Answers those that could not
    // be removed, each only the first time it is met in this run, so that
    // the user is told of it once.
    static QStringList removeFor(const ProjectSiblings& siblings);
    // Removes `folder`, the previous project folder a save of `project` just
    // set aside, then the project's swap marker; answers it when it could not
    // be removed, as removeFor does (the marker then stays, so that the next
    // open or save knows it).
    static QStringList removeSetAside(const QString& folder, const QString& project);
    // When the project folder is missing and no save of it runs: renames the
    // newest complete copy a cut save left beside it (the new folder it was
    // swapping in, else the previous one it had set aside) to the project's
    // name, and notes it in `siblings`. False when nothing was brought back
    // (a save of it runs, or there is no copy); `copies` then names the
    // hidden folders beside it that hold a project, if any. When it is
    // there, the copies a save cut before its swap had moved out of it
    // (OwnCopies) are moved back, and false is answered.
    static bool bringBack(ProjectSiblings& siblings, QStringList* copies = nullptr);

    // What a save's start did (beforeSave).
    struct BeforeSave {
        // A copy a cut save left was brought back under the project's name.
        bool broughtBack = false;
        // The save lock was free: the leftovers were removed.
        bool removed = false;
        // Those that could not be, as removeFor answers them.
        QStringList unremoved;
    };
    // Before a save of the project folder `project`: its siblings looked at
    // once (ProjectSiblings), under its save lock taken without waiting. A
    // copy a cut save left comes back (bringBack), to be saved over, not
    // beside, and while no other save holds the lock the leftovers go
    // (removeFor): their room may be needed.
    static BeforeSave beforeSave(const QString& project);
    // Text to add to the failed open of a project, naming `copies` (empty
    // when there are none).
    static QString describeCopies(const QStringList& copies);
    // The alert's informative text naming `leftovers`.
    static QString describe(const QStringList& leftovers);
    // The alert's message.
    static QString heading()
    {
        return QStringLiteral("Files left by an earlier save could not be removed.");
    }
};
