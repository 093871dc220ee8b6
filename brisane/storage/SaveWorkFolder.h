#pragma once
// The hidden folders a save keeps beside the project folder: the working
// folder it writes the new project into (".NAME.saving-XXXXXX") and the
// previous project folder it sets aside while swapping the new one in
// (".NAME.old-N"), NAME being the project folder's name. Where the two are
// exchanged in one step, the previous folder is under the working folder's
// name until it is renamed aside.
//
// Both names stay within the file system's 255 bytes whatever the project's
// name: a NAME too long for them is cut on a character boundary and ends in
// a short digest of the whole name, so that the leftovers of one project are
// told from those of another whose name begins alike (see SaveLeftovers).
//
// A working folder is owned by the save that made it while that save runs:
// it holds a marker file locked by the saving process (FileLock; the lock
// goes with the process, however it ends), and names the saving process
// (ProcessMark). Where the file system offers no locks the marker is written
// all the same and the save goes on (noted in LockNotices); its save then
// counts as running for as long as the process it names runs on this host
// since the same boot (a marker of another host, or one that names no
// process, as for ever). The marker is taken out before the folder becomes
// the project.
//
// Just before its swap (ProjectSwap) a save writes one random token into both
// folders it swaps: the complete working folder (SwapFileName) and the
// previous project folder it is about to set aside (AsideFileName). A
// previous folder is then known as the save's own, and as the very one the
// project folder replaced, only while both hold the same token: a folder the
// user made or copied under such a name is never taken for a leftover. The
// save removes both markers once the swap is done; those a save cut short
// leaves are hidden, never carried into the next save, and taken out by the
// next open (SaveLeftovers).

#include <QString>
#include <memory>

#include "platform/FileLock.h"

class SaveWorkFolder {
public:
    // The marker file inside a working folder whose save still runs.
    static inline const QString OwnerFileName = QStringLiteral(".brisane-save-owner");
    // The swap's token in the new folder, and in the previous one set aside.
    static inline const QString SwapFileName = QStringLiteral(".brisane-swap");
    static inline const QString AsideFileName = QStringLiteral(".brisane-set-aside");
    // The project's own copies the save moved into it (OwnCopies), a path
    // below the folder a line.
    static inline const QString MovedFileName = QStringLiteral(".brisane-moved");

    // A new random token (hexadecimal).
    static QByteArray newToken();
    // Writes `token` as the marker `name` of `folder`, synced, and syncs the
    // folder; false when it cannot.
    static bool writeMarker(const QString& folder, const QString& name, const QByteArray& token);
    // The token of the marker `name` of `folder`; empty unless it is a
    // regular file holding one token as writeMarker writes it.
    static QByteArray markerOf(const QString& folder, const QString& name);
    // Whether `folder` holds an owner marker (a regular file), and whether
    // the save that wrote it still runs (holds it locked).
    enum class Owner { None, Running, Ended };
    static Owner ownerOf(const QString& folder);

    // The NAME part of the hidden names of `projectFileName` (at most
    // MaximumStemBytes bytes in UTF-8).
    static QString stem(const QString& projectFileName);
    static QString workingPrefix(const QString& projectFileName);  // ".NAME.saving-"
    static QString asidePrefix(const QString& projectFileName);    // ".NAME.old-"
    static constexpr int MaximumStemBytes = 255 - 16;

    // Removes `folder` with everything in it, the marker `marker` (one of
    // the names above) last: a removal cut short leaves a folder that is
    // still known as a save's own, and the next open or save finishes it.
    // True when nothing is left at `folder`.
    static bool removeMarkedLast(const QString& folder, const QString& marker);

    // The folder a save of `destination` writes: the destination, or where
    // it leads when it is a symbolic link (the real project, not the link).
    static QString realProjectPath(const QString& destination);

    // Makes a new working folder beside the project folder `project` (its
    // parent must exist) and marks it owned. Null with `error` set, saying
    // why, when no folder can be made.
    static std::unique_ptr<SaveWorkFolder> create(const QString& project, QString* error);
    // A working folder not yet handed over is removed with everything in it,
    // wherever it is now.
    ~SaveWorkFolder();
    SaveWorkFolder(const SaveWorkFolder&) = delete;
    SaveWorkFolder& operator=(const SaveWorkFolder&) = delete;

    QString path() const { return m_path; }
    // Whether its owner marker is locked: a cleanup can then tell once the
    // save has ended (not so where the file system offers no locks).
    bool isLocked() const { return m_owner.isHeld(); }
    // Renames the folder to `target` (nothing may be there), then takes out
    // the owner marker and the list of moved copies: the folder is the
    // caller's from then on. False, the
    // folder still a working folder, when the rename fails.
    bool moveTo(const QString& target);
    // Exchanges the folder with what is at `target` in one step (renameat2
    // with RENAME_EXCHANGE), then takes out the owner marker as moveTo does:
    // what was at `target` is then at the folder's former path. 0, or the
    // errno of the refused exchange (EINVAL where the file system has none:
    // exFAT, FUSE volumes, network shares), the folder still a working folder.
    int exchangeWith(const QString& target);

private:
    SaveWorkFolder(QString path, FileLock owner);
    // The folder, now at `target`, is the caller's.
    void handOver(const QString& target);
    // Where the folder is now (moved with the folder it lies in, or not).
    QString currentPath() const;

    QString m_path;
    FileLock m_owner;
};
