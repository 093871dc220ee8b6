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
// - the save lock (ProjectSaveLock) a killed save left goes when it is
//   empty, as the program makes it, and no save holds it.
//
// Anything else beside the project is left alone, whatever its name: the
// user's own folders, and previous folders set aside by saves of earlier
// versions, which wrote no token. Only real folders (no links) whose names have exactly
// those forms are looked at.
//
// A save cut between its two renames leaves no project folder: bringBack
// puts the newest complete copy back under the project's name. A save cut
// before them may have moved copies out of the project folder (OwnCopies):
// bringBack, and removeFor before it removes the working folder that holds
// them, put them back.

#include <QString>
#include <QStringList>

class SaveLeftovers {
public:
    SaveLeftovers() = delete;

    // Removes the leftovers of the project folder `project` (where it leads
    // when it is a symbolic link). Answers those that could not be
    // removed, each only the first time it is met in this run, so that the
    // user is told of it once.
    static QStringList removeFor(const QString& project);
    // Removes `folder`, the previous project folder a save just set aside;
    // answers it when it could not be removed, as removeFor does.
    static QStringList removeSetAside(const QString& folder);
    // When the project folder `project` is missing and no save of it runs:
    // renames the newest complete copy a cut save left beside it (the new
    // folder it was swapping in, else the previous one it had set aside) to
    // the project's name. False when nothing was brought back (a save of it
    // runs, or there is no copy); `copies` then names the hidden folders
    // beside it that hold a project, if any. When it is there, the copies a
    // save cut before its swap had moved out of it (OwnCopies) are moved
    // back, and false is answered.
    static bool bringBack(const QString& project, QStringList* copies = nullptr);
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
