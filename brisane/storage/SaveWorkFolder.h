#pragma once
// The hidden folders a save keeps beside the project folder: the working
// folder it writes the new project into (".NAME.saving-XXXXXX") and the
// previous project folder it sets aside while swapping the new one in
// (".NAME.old-N"), NAME being the project folder's name.
//
// Both names stay within the file system's 255 bytes whatever the project's
// name: a NAME too long for them is cut on a character boundary and ends in
// a short digest of the whole name, so that the leftovers of one project are
// told from those of another whose name begins alike (see SaveLeftovers).
//
// A working folder is owned by the save that made it while that save runs:
// it holds a marker file locked by the saving process (the lock goes with
// the process, however it ends). The marker is taken out before the folder
// becomes the project.

#include <QString>
#include <memory>

class SaveWorkFolder {
public:
    // The marker file inside a working folder whose save still runs.
    static inline const QString OwnerFileName = QStringLiteral(".brisane-save-owner");

    // The NAME part of the hidden names of `projectFileName` (at most
    // MaximumStemBytes bytes in UTF-8).
    static QString stem(const QString& projectFileName);
    static QString workingPrefix(const QString& projectFileName);  // ".NAME.saving-"
    static QString asidePrefix(const QString& projectFileName);    // ".NAME.old-"
    static constexpr int MaximumStemBytes = 255 - 16;

    // The folder a save of `destination` writes: the destination, or where
    // it leads when it is a symbolic link (the real project, not the link).
    static QString realProjectPath(const QString& destination);

    // Makes a new working folder beside the project folder `project` (its
    // parent must exist) and marks it owned. Null with `error` set, saying
    // why, when no folder can be made.
    static std::unique_ptr<SaveWorkFolder> create(const QString& project, QString* error);
    // A working folder not yet handed over is removed with everything in it.
    ~SaveWorkFolder();
    SaveWorkFolder(const SaveWorkFolder&) = delete;
    SaveWorkFolder& operator=(const SaveWorkFolder&) = delete;

    QString path() const { return m_path; }
    // Renames the folder to `target` (nothing may be there), then takes out
    // the owner marker: the folder is the caller's from then on. False, the
    // folder still a working folder, when the rename fails.
    bool moveTo(const QString& target);

private:
    SaveWorkFolder(QString path, int ownerFile);

    QString m_path;
    int m_ownerFile = -1;
};
