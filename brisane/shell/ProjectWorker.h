#pragma once
// The one worker thread on which the open project is read or saved, so that
// the main thread never waits on the disk. One run at a time: while it runs
// the worker is busy, and its result comes back on the main thread, where
// the thread is joined before the result is handed on.
//
// Main thread only, but for the storage calls it makes on its thread.

#include <QObject>
#include <QString>
#include <functional>
#include <thread>

#include "model/ProjectRoots.h"
#include "storage/ProjectStorage.h"

class ProjectWorker {
public:
    // `receiver` is the object on whose thread results come back; it must
    // outlive the worker.
    explicit ProjectWorker(QObject* receiver);
    // Waits for a run that is still going.
    ~ProjectWorker();
    ProjectWorker(const ProjectWorker&) = delete;
    ProjectWorker& operator=(const ProjectWorker&) = delete;

    // Whether a read or a save runs.
    bool isBusy() const { return m_busy; }

    // Reads the project folder `folder`; `done` gets what was opened. Answers
    // why no run could start (no thread to be had), and then `done` is not
    // called; empty once the run has started.
    QString open(const QString& folder, std::function<void(ProjectStorage::Opened)> done);

    struct SaveRequest {
        ProjectRoots roots;
        QString path;
        ProjectStorage::MissingFiles missing = ProjectStorage::MissingFiles::Refuse;
        ProjectStorage::Changed changed = ProjectStorage::Changed::Ask;
        // The open project's folder, handed to the save and given back in
        // what it answers.
        ProjectStorage::Folder open;
    };
    // Told once when the save begins to wait for another save of the
    // project; calling `cancel` ends that wait without the save.
    using WaitBegan = std::function<void(std::function<void()> cancel)>;
    // Saves as `request` says; `done` gets the outcome. Where no run can
    // start, `done` is called at once with a failed save naming why, and the
    // folder handed in given back.
    void save(SaveRequest request, WaitBegan waitBegan,
              std::function<void(ProjectStorage::Saved)> done);

    // Waits for a run's thread to end; its result still comes back later.
    void join();

private:
    // Starts `work` on the thread; why not, when it cannot.
    QString start(std::function<void()> work);
    // Runs `deliver` on the main thread once the run's thread is joined.
    void finish(std::function<void()> deliver);

    QObject* m_receiver;
    std::thread m_thread;
    bool m_busy = false;
};
