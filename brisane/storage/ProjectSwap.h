#pragma once
// The last steps of a save: the complete new project folder takes the
// project's place. Both folders are marked with one token (SaveWorkFolder),
// all the new folder holds is synced, the previous folder is renamed aside
// and the new one into place, what appeared in the previous folder since
// the first carry is moved over (CarriedEntries::carryLater), the renames
// are synced and the previous folder removed.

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
    // there). False with `error` set when it could not: before the previous
    // folder was set aside it is left as it was. Leftovers that could not
    // be removed are added to `leftovers`.
    static bool swapIn(SaveWorkFolder& fresh, const QFileInfo& target, const Written& written,
                       QString* error, QStringList* leftovers);

    // Called with the project folder right before the swap (tests write
    // into the folder there); null: nothing is.
    using Hook = std::function<void(const QString& project)>;
    static void setBeforeSwap(Hook hook);
};
