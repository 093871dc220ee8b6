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

#include <sys/types.h>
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
    static bool carry(const QString& previous, const QString& fresh, QString* error,
                      Copies* copies = nullptr);
    // The bytes carrying `previous` into a folder on `device` writes when
    // files there are hard links (`hardLinks`) or not, in whole blocks of
    // `block` bytes.
    static qint64 roomNeeded(const QString& previous, dev_t device, bool hardLinks, qint64 block);
};
