#pragma once
// A project's storage behind one door: the shell opens a project folder and
// saves into one through these two entries, and knows nothing of the steps
// behind them (the project a cut save left under a hidden name brought back,
// what "project.data" held, the load, the leftovers of earlier saves, the
// working folder, the save's locks and its check for changes on disk). Each
// answers the outcome and what the user must be told. The mark that a
// project is open in this copy (ProjectLock) the shell holds itself for as
// long as the project is open.
//
// Any thread: the shell calls both on a worker; tests call them directly.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "model/ProjectRoots.h"
#include "model/ProjectSourceCheck.h"
#include "storage/ProjectChangeCheck.h"
#include "storage/ProjectDocument.h"
#include "storage/ProjectSaveLock.h"

class ProjectStorage {
public:
    ProjectStorage() = delete;

    // What "project.data" held, compared by a later save (ProjectChangeCheck).
    using Stamp = ProjectChangeCheck::Stamp;
    using Outcome = ProjectChangeCheck::Outcome;
    using MissingFiles = ProjectDocument::MissingFiles;
    using Wait = ProjectSaveLock::Wait;

    struct Opened {
        // The project's two roots, its sources pointed at their copies in
        // the folder; none when it could not be opened.
        std::optional<ProjectRoots> roots;
        // What "project.data" held before it was read.
        Stamp stamp;
        // Why it could not be opened, naming the hidden copies of it that a
        // save which ended before its time left beside it.
        QString error;
        // Its sources that are missing or cannot be read.
        QList<MissingSource> missing;
        // Leftovers of earlier saves that could not be removed, each named
        // only the first time in this run.
        QStringList leftovers;
    };
    // Opens the project folder `folder`: a project a save cut between its
    // renames left hidden is brought back first, then it is read, and the
    // leftovers of earlier saves of it are removed.
    static Opened open(const QString& folder);

    struct Saved {
        Outcome outcome = Outcome::Failed;
        // After Saved: what the save wrote; after Failed once the save's swap
        // began (a sync after it failed): what is there now, which a later
        // save expects (see ProjectChangeCheck::Result).
        Stamp stamp;
        // Why the save failed, when it did.
        QString error;
        // The files the save could not copy; nothing was written.
        QStringList missing;
        // Leftovers of earlier saves that could not be removed (as above).
        QStringList leftovers;
        // Where the save went on without its locks (the file system offers
        // none), that copies do not exclude each other there; told once for
        // each folder in this run, empty otherwise.
        QString lockNotice;
    };
    // Saves the project `roots` into the folder `path` (where it leads when
    // it is a link): nothing is written, and the files it cannot copy are
    // named, unless `missing` is Allow; a "project.data" that someone else
    // changed since `expected` is left alone (ChangedOnDisk); while another
    // save of the project swaps its folder in it waits for as long as `wait`
    // lets it (Cancelled). A project folder a cut save left under a hidden
    // name is brought back first, and then counts as changed on disk unless
    // `expected` is given. After a save the roots' sources are those of the
    // saved folder.
    static Saved save(const ProjectRoots& roots, const QString& path, MissingFiles missing,
                      const std::optional<Stamp>& expected, const Wait& wait = {});

    // What the shell words and asks with.
    // The project folder's extension, without the dot.
    static QString documentExtension();
    // The folder's name without its extension.
    static QString projectName(const QString& folder);
    // A chosen path as a project folder ("project.data" inside stands for it).
    static QString projectFolderForChosenPath(const QString& chosen);
    // The alert's message and informative text naming leftovers.
    static QString leftoversHeading();
    static QString describeLeftovers(const QStringList& leftovers);
    // The alert's message telling a lock notice, and the notice of folders
    // without locks met since the last call (the open mark's too); empty
    // when there are none.
    static QString lockNoticeHeading();
    static QString takeLockNotice();
};
