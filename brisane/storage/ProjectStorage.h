#pragma once
// A project's storage behind one door: the shell opens a project folder and
// saves into one through these two entries, each answering the outcome and
// what the user must be told. This header is all of the storage the shell
// sees: it names none of the steps behind them.
//
// Any thread: the shell calls both on a worker.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "model/ProjectRoots.h"
#include "model/ProjectSourceCheck.h"

class ProjectStorage {
public:
    ProjectStorage() = delete;

    // The copy of the program that holds a project open.
    struct Owner {
        // 0 when its mark could not be read although it is held.
        qint64 pid = 0;
        QString hostName;
        QString program;
    };

    // A project folder as this copy opened or last saved it: the mark that
    // it is open here and what its "project.data" held then, which a later
    // save into the folder compares with what is there. An empty Folder
    // stands for a project not in any folder (new, or closed). Moved, never
    // copied; dropping it lets go of the mark. One holder at a time, on any
    // thread.
    class Folder {
    public:
        Folder();
        ~Folder();
        Folder(Folder&& other) noexcept;
        Folder& operator=(Folder&& other) noexcept;

        // The project folder; empty for an empty Folder.
        QString path() const;
        // The SHA-256 of "project.data" when it was read or written; empty
        // when there was none.
        QByteArray digest() const;
        // Marks the folder open in this copy (a mark held for another folder
        // by this object is let go first). Answers the other running copy
        // that has it open, and then holds nothing; none when this copy holds
        // it now or it cannot be marked. Call it once the project open before
        // has let go of its Folder, so that reopening it finds no own mark.
        std::optional<Owner> markOpen();
        // The folder this copy holds marked; empty when none.
        QString markedPath() const;

    private:
        friend class ProjectStorage;
        struct State;
        explicit Folder(std::unique_ptr<State> state);

        std::unique_ptr<State> m_state;
    };

    struct Opened {
        // The project's two roots, its sources pointed at their copies in
        // the folder; none when it could not be opened.
        std::optional<ProjectRoots> roots;
        // The folder as it was read, not marked open yet (Folder::markOpen).
        Folder folder;
        // Why it could not be opened, naming the hidden copies of it that
        // an earlier version's save cut short left beside it.
        QString error;
        // Its sources that are missing or cannot be read.
        QList<MissingSource> missing;
        // Leftovers of earlier saves that could not be removed, each named
        // only the first time in this run.
        QStringList leftovers;
    };
    // Opens the project folder `folder`, first bringing back what an earlier
    // version's save cut short left hidden, and removing what such saves
    // left once it is read.
    static Opened open(const QString& folder);

    enum class Outcome { Saved, Failed, ChangedOnDisk, Cancelled };
    // Whether files the project uses that cannot be copied stop the save.
    enum class MissingFiles { Refuse, Allow };
    // Whether a "project.data" someone else changed since the Folder was
    // read or written stops the save.
    enum class Changed { Ask, Replace };
    // What a save does while another save of the project holds its lock.
    struct Wait {
        // Told once, on the saving thread, when the wait begins.
        std::function<void()> began;
        // Asked while it waits; true ends the wait without the save.
        std::function<bool()> cancelled;
    };

    struct Saved {
        Outcome outcome = Outcome::Failed;
        // The Folder handed in, given back: after Saved, the saved folder's
        // (marked open here unless another copy holds it) with what was
        // written; after Failed past the commit into its own folder (a sync
        // after it failed), with what is there now; otherwise as handed in.
        Folder folder;
        // Why the save failed, when it did.
        QString error;
        // The files the save could not copy; nothing was written.
        QStringList missing;
    };
    // Saves the project `roots` into the folder `path` (where it leads when
    // it is a link); a failure or a cut at any step leaves the project there
    // as it was. Files it cannot copy are named and nothing is written,
    // unless `missing` is Allow. A "project.data" someone else changed since
    // `open` (the Folder of the project open here) read or wrote it, or, in
    // another folder, since the save began, is left alone (ChangedOnDisk)
    // unless `changed` is Replace. While another save holds the project's
    // lock it waits as long as `wait` lets it (Cancelled). After a save the
    // roots' sources are those of the saved folder.
    static Saved save(const ProjectRoots& roots, const QString& path, MissingFiles missing,
                      Folder open, Changed changed = Changed::Ask, const Wait& wait = {});

    // What the shell words and asks with.
    // The project folder's extension, without the dot.
    static QString documentExtension();
    // The folder's name without its extension.
    static QString projectName(const QString& folder);
    // A chosen path as a project folder ("project.data" inside stands for it).
    static QString projectFolderForChosenPath(const QString& chosen);
    // The notice of folders without locks met by opens and saves since the
    // last call, each told once in this run; empty when there are none.
    static QString takeLockNotice();
};
