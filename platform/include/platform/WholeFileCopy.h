#pragma once
// Copies a regular file in full, or says that it did not. Every write's
// result counts (a short write goes on where it stopped, a failed one ends
// the copy), the copy is closed with its result checked, and it must end as
// long as the source was when the copy began. A copy that failed is removed,
// so nothing cut short stays at its name. Reaching the disk is checked once
// for many copies: syncVolume, after the last one; a rename that puts them
// in place is synced with syncFolder.
//
// Copies made through the standard library or QFile can report success for
// a file cut short when the volume fills during the copy; this one cannot.

#include <QString>

class WholeFileCopy {
public:
    struct Result {
        // 0 when the copy is whole; otherwise the errno of what failed.
        int error = 0;
        // What failed, for the user ("No space left on device").
        QString reason;

        explicit operator bool() const { return error == 0; }
        // The volume (or the user's quota on it) had no room left.
        bool isDiskFull() const;
    };

    // Copies `from` to the new file `to` (nothing may be there) with the
    // source's permissions where the volume keeps them; when `sync`, synced
    // as writeSynced is (one copy that must be on the disk before it counts).
    static Result copy(const QString& from, const QString& to, bool sync = false);
    // Writes `data` as the new file `to` (nothing may be there) with the
    // permissions `mode`, every write checked, and syncs it: whole on the
    // disk, or removed and failed.
    static Result writeSynced(const QString& to, const QByteArray& data, int mode = 0644);
    // Writes out everything waiting for the volume that holds `folder`,
    // answering whether all of it reached the disk.
    static Result syncVolume(const QString& folder);
    // Syncs the entries of `folder` (what a rename in it changed), answering
    // whether they reached the disk.
    static Result syncFolder(const QString& folder);
};
