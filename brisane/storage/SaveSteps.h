#pragma once
// The steps of a save in one project folder, put in order by ProjectSave.
// Each writes only under names nothing uses yet (a copy under a temporary
// name in its own folder, "project.data" under one beside it), so that what
// the folder held is whole until the commit renames "project.data" in.
// What a step wrote is removed again when the save fails, where nothing else
// took its name since; what a cut save wrote goes at the next save
// (removeCutSaves), temporary names of the program's form only.
//
// Any thread; one object belongs to one save, under the project's save lock.

#include <sys/types.h>
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>

#include "storage/ProjectCopies.h"

class SaveSteps {
public:
    explicit SaveSteps(QString folder);
    // Removes what this save wrote and did not commit.
    ~SaveSteps();
    SaveSteps(const SaveSteps&) = delete;
    SaveSteps& operator=(const SaveSteps&) = delete;

    // Removes the temporary names a cut save left in the folder.
    void removeCutSaves() const;
    // Whether the folder could be opened and is still the one the save
    // began in (not moved or removed meanwhile); else `error` says so.
    bool stillInPlace(QString* error) const;
    // Writes each copy of `copies` the folder does not hold yet, renaming
    // those that take a new name; the room for those that cannot be linked
    // and `archiveSize` more bytes is checked before they are copied. False
    // with `error` set when one could not be written.
    bool writeCopies(QList<ProjectCopies::Copy>& copies, qint64 archiveSize, QString* error);
    // Writes `archive` beside "project.data", synced and read back; false
    // with `error` set.
    bool writeData(const QByteArray& archive, QString* error);
    // Renames the written "project.data" over the folder's and syncs the
    // folder. `committed` tells whether the rename was made (a sync after
    // it may still fail).
    bool commit(QString* error, bool* committed);
    // Removes the program's own copies in the folder that `copies` do not
    // name.
    void removeUnnamed(const QList<ProjectCopies::Copy>& copies) const;

private:
    enum class Way { Link, Copy };
    bool isHeld(const ProjectCopies::Copy& copy) const;
    // Links or copies `copy` in; false with `error` left empty when it was
    // not linked.
    bool writeCopy(ProjectCopies::Copy& copy, Way way, QString* error);
    bool placeCopy(ProjectCopies::Copy& copy, const QString& written, QString* error);
    qint64 roomNeeded(const QList<ProjectCopies::Copy*>& copies, qint64 archiveSize) const;

    QString m_folder;
    // The folder, open: what was written is removed wherever it is now.
    int m_opened = -1;
    int m_openError = 0;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    // What this save wrote and did not commit ("project.data" last), with
    // the inode of each copy: a name another program took since is its.
    QList<std::pair<QString, ino_t>> m_written;
    QString m_data;
    QStringList m_madeFolders;
    // The sources copied in this save (their file) and the names they took.
    QHash<QString, QString> m_copied;
    QSet<QString> m_changedFolders;
    qint64 m_needed = 0;
};
