#pragma once
// The last steps of a save: the complete new project folder takes the
// project's place, and nothing of the previous folder is lost.
//
// In order:
// 1. both folders are marked with one token (SaveWorkFolder), each mark
//    written synced, its folder too;
// 2. all the new folder holds reaches the disk (its folders synced, or the
//    volume once when files were copied in full; checked);
// 3. the caller is asked once more whether it may replace the project
//    (ProjectChangeCheck compares the project's stamp there: the steps above
//    may take seconds on a slow stick, and where no locks are offered
//    another copy may have swapped its own project in meanwhile);
// 4. the new folder takes the project's name and the previous folder goes
//    aside (see below);
// 5. what appeared in the previous folder since the first carry is moved
//    over (CarriedEntries::carryLater); the previous folder is kept, its
//    mark taken out, when something cannot be;
// 6. the swap reaches the disk (a sync of the parent folder, checked; the
//    volume's too when entries were moved over);
// 7. the previous folder is removed, then the project's swap mark; the
//    leftovers of earlier saves too when the save's start could not.
//
// A failure before step 4 leaves the previous folder as it was (its mark
// taken out) and the caller removes the new one. A failure after it (a
// sync that failed) fails the save with the disk's error, the new folder in
// the project's place: it is the save's own doing, never a change by
// someone else; the previous folder stays set aside, and the next open or
// save removes it (SaveLeftovers).
//
// Where the file system takes it (ext4, xfs, btrfs, tmpfs), the new folder
// and the project are exchanged in one renameat2(RENAME_EXCHANGE), so that
// the project's name never leads nowhere; the previous folder, then under
// the working folder's name, is renamed to its set-aside name. Where the
// exchange is refused (EINVAL, ENOSYS, EOPNOTSUPP: exFAT, FUSE volumes,
// network shares, older kernels), the previous folder is renamed aside and
// the new one into place: a save cut between those two renames leaves no
// project folder, and the next open or save brings the newest complete
// copy back (SaveLeftovers::bringBack).
//
// Two saves of one project do not swap at once: the caller holds the
// project's save lock (ProjectSaveLock) from its comparison until this
// ends, where locks are offered. Any thread.

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <functional>

#include "storage/CarriedEntries.h"

class SaveWorkFolder;

class ProjectSwap {
public:
    ProjectSwap() = delete;

    // What the save did before the swap: what it wrote into the new folder,
    // and whether it removed the leftovers of earlier saves.
    struct Written {
        // Files were copied in full (not linked): the volume is synced.
        bool copiedInFull = false;
        // The bytes the whole save needs, for a full disk's message.
        qint64 needed = 0;
        // What the first carry took from the previous folder.
        CarriedEntries::Taken taken;
        // The leftovers of earlier saves were removed under the save lock
        // when the save began (SaveLeftovers); when they were not (another
        // save held it), the swap's end looks at them again.
        bool leftoversRemoved = false;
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
