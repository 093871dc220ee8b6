#pragma once
// Keeps the open project from being lost to another copy of the program:
// the project folder is marked open in this copy (ProjectLock), another
// copy's mark is told when the project opens, and what "project.data" held
// when this copy last read or wrote it is noted (ProjectStorage::Stamp), so that
// a save asks before it replaces what someone else saved meanwhile.
//
// The application delegate tells it when a project was opened, saved or
// closed. Main thread.

#include <QString>
#include <functional>
#include <optional>

#include "storage/ProjectLock.h"
#include "storage/ProjectStorage.h"

class QWidget;

class ProjectGuard {
public:
    // A project folder was read (`stamp` taken before): marks it open here,
    // or tells in a sheet on `window` which running copy has it open.
    // Where no locks are offered, that is said once.
    void opened(const QString& folder, const ProjectStorage::Stamp& stamp, QWidget* window);
    // The project was written into `folder`, which now holds `stamp`.
    void saved(const QString& folder, const ProjectStorage::Stamp& stamp);
    // A save into `folder` failed after it swapped its folder in, which now
    // holds `stamp`: a later save of the open project expects it (what this
    // copy wrote is no change by someone else). Nothing for another folder.
    void swappedIn(const QString& folder, const ProjectStorage::Stamp& stamp);
    // No project folder is open any more.
    void closed();
    // What a save into `folder` expects there; none for another folder.
    std::optional<ProjectStorage::Stamp> expectedFor(const QString& folder) const;
    QString markedFolder() const { return m_lock.folder(); }

    // Asks in a sheet on `window` whether to replace the project `folder`,
    // which was changed on disk; `answered` gets true for "Save Anyway",
    // false for "Cancel", once the sheet has ended.
    static void askToReplaceChanged(const QString& folder, QWidget* window,
                                    std::function<void(bool replace)> answered);

private:
    ProjectLock m_lock;
    QString m_folder;
    std::optional<ProjectStorage::Stamp> m_stamp;
};
