#pragma once
// Keeps the open project from being lost to another copy of the program:
// it holds the open project's folder as the storage handed it over
// (ProjectStorage::Folder: the mark that it is open in this copy, and what
// "project.data" held when this copy last read or wrote it, so that a save
// asks before it replaces what someone else saved meanwhile), marks it open
// and tells another copy's mark when the project opens.
//
// The application delegate tells it when a project was opened or closed,
// takes the folder for a save and hands back what the save gave back.
// Main thread.

#include <QString>
#include <functional>
#include <utility>

#include "storage/ProjectStorage.h"

class QWidget;

class ProjectGuard {
public:
    // A project folder was read: the folder held before is let go, then
    // `folder` is marked open here, or a sheet on `window` tells which
    // running copy has it open. Where no locks are offered, that is said
    // once.
    void opened(ProjectStorage::Folder folder, QWidget* window);
    // The open project's folder, handed to a save; the guard holds none
    // until the save's is handed back.
    ProjectStorage::Folder takeForSave() { return std::exchange(m_folder, {}); }
    // What a save gave back (ProjectStorage::Saved::folder).
    void saved(ProjectStorage::Folder folder) { m_folder = std::move(folder); }
    // No project folder is open any more.
    void closed() { m_folder = {}; }
    QString markedFolder() const { return m_folder.markedPath(); }

    // Asks in a sheet on `window` whether to replace the project `folder`,
    // which was changed on disk; `answered` gets true for "Save Anyway",
    // false for "Cancel", once the sheet has ended.
    static void askToReplaceChanged(const QString& folder, QWidget* window,
                                    std::function<void(bool replace)> answered);

private:
    ProjectStorage::Folder m_folder;
};
