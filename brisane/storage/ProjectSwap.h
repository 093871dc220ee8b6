#pragma once
// The last steps of a save: the complete new project folder takes the
// project's place, and nothing of the previous folder is lost.
//
// In order: both folders are marked with one token (SaveWorkFolder); all the
// new folder holds reaches the disk (its folders synced, or the volume once
// when files were copied in full; checked); the new folder takes the
// project's name and the previous folder goes aside; what appeared in the
// previous folder since the first carry is moved over
// (CarriedEntries::carryLater); the swap reaches the disk (a sync of the
// parent folder, checked; the volume's too when entries were moved over);
// then the previous folder is removed. A failed sync fails the save.
//
// Where the file system takes it (ext4, xfs, btrfs, tmpfs), the new folder
// and the project are exchanged in one renameat2(RENAME_EXCHANGE), so that
// the project's name never leads nowhere, and the previous folder is then
// renamed from the working folder's name to its set-aside name. Where the
// exchange is refused (exFAT, FUSE volumes, network shares), the previous
// folder is renamed aside and the new one into place: a save cut between
// those two renames leaves no project folder, and the next open or save
// brings the newest complete copy back (SaveLeftovers::bringBack).
//
// Before the previous folder goes aside nothing of it has changed but its
// marker: a failure there leaves it as it was.

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <functional>

#include "storage/CarriedEntries.h"

class SaveWorkFolder;

class ProjectSwap {
public:
    ProjectSwap() = delete;

    // What the save wrote into the new folder before the swap.
    struct Written {
        // Files were copied in full (not linked): the volume is synced.
        bool copiedInFull = false;
        // The bytes the whole save needs, for a full disk's message.
        qint64 needed = 0;
        // What the first carry took from the previous folder.
        CarriedEntries::Taken taken;
    };
    // Swaps `fresh` in for the project folder `target` (its parent is
    // there). False with `error` set when it could not. Leftovers that could
    // not be removed are added to `leftovers`.
    //
    // `mayReplace`, when given, is asked right before the new folder takes
    // the project's place, after the syncs: when it says no, nothing is
    // replaced, no error set, and false answered. `swapped` tells whether the
    // new folder took the project's place (a later step may still fail).
    static bool swapIn(SaveWorkFolder& fresh, const QFileInfo& target, const Written& written,
                       QString* error, QStringList* leftovers,
                       const std::function<bool()>& mayReplace = {}, bool* swapped = nullptr);

    // Called with the project folder right before the swap (tests write
    // into the folder there); null: nothing is.
    using Hook = std::function<void(const QString& project)>;
    static void setBeforeSwap(Hook hook);
};
