#pragma once
// What the user keeps in a project folder beside the project itself (notes,
// a disc folder made there, any file put there): a save writes the project
// into a new folder and swaps it in, so everything else in the previous
// folder is carried into the new one first, at no cost in room where the
// volume allows: files as hard links (full copies, each checked whole, only
// where the volume has no links), folders made anew, symbolic links made
// again.
//
// The save's own entries ("project.data", "dvd-file", "slideshow-photo",
// "slideshow-audio") are not carried: the save writes them whole; nor are
// the markers a save writes (SaveWorkFolder).
//
// Another program may write into the previous folder while the save runs:
// the first carry notes what it took (Taken), and once the previous folder
// is set aside and the new one is in its place, carryLater moves over what
// appeared or was replaced after that, so that every entry the folder held
// at the swap is in the saved project.

#include <sys/types.h>
#include <QByteArray>
#include <QHash>
#include <QString>

class CarriedEntries {
public:
    CarriedEntries() = delete;

    // Whether `name`, at the top of a project folder, is written by a save.
    static bool isSavesOwn(const QString& name);
    // Carries every entry of `previous` that a save does not write into
    // `fresh`. False with `error` naming the entry and why it cannot be kept;
    // what was carried so far stays in `fresh` (the caller drops it).
    // `copies` tells whether any file was copied in full, and whether a
    // copy failed for want of room.
    struct Copies {
        bool made = false;
        bool diskFull = false;
    };
    // What a carry took: for each entry (its path below the folder), the
    // entry as it was then, and the size and time of the one it made for it
    // (a full copy's own, a hard link's shared with the entry).
    struct Entry {
        dev_t device = 0;
        ino_t inode = 0;
        mode_t type = 0;
        off_t size = 0;
        qint64 modified = 0;  // nanoseconds
        off_t madeSize = 0;
        qint64 madeModified = 0;
        bool operator==(const Entry&) const = default;
    };
    using Taken = QHash<QByteArray, Entry>;
    static bool carry(const QString& previous, const QString& fresh, QString* error,
                      Copies* copies = nullptr, Taken* taken = nullptr);
    // After the swap, `previous` set aside and `fresh` in its place: moves
    // into `fresh` each entry of `previous` that `taken` does not hold as it
    // is now: a new one to a name `fresh` does not hold yet (a new folder
    // into one made there since, entry by entry), a replaced or rewritten
    // one over what the first carry made for it while that is as it was made
    // (what someone put or wrote into `fresh` since the swap is newer and
    // stays). An entry that cannot be renamed (another volume inside the
    // folder) is copied. False with `error` naming an entry that could not
    // be moved; what was not moved stays in `previous`. `moved` tells
    // whether anything was.
    static bool carryLater(const QString& previous, const QString& fresh, const Taken& taken,
                           QString* error, bool* moved = nullptr);
    // The bytes carrying `previous` into a folder on `device` writes when
    // files there are hard links (`hardLinks`) or not, in whole blocks of
    // `block` bytes.
    static qint64 roomNeeded(const QString& previous, dev_t device, bool hardLinks, qint64 block);
};
