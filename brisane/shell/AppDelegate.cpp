/*
 * Keeps the open project's roots (OpenProject), the main window's controller, a worker that opens
 * and saves projects off the main thread, and a guard over the project's folder, and drives the
 * app's launch, quit, New, Open and Save through them. launch() builds the roots and the
 * controller at once, then shows the window and opens a given project on the event loop's next
 * turn. An open disables the window, lets the worker read the folder and installs the roots it
 * returns; a save hands the worker the roots and the guard's folder, and doSomethingAfterSave then
 * asks again, alerts, or runs the close, New or Open that waited on it. m_lock guards the
 * controller pointer, the disc swap and the existing project's path, which other threads may read.
 */
#include "shell/AppDelegate.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <cstdlib>
#include <utility>

#include "common/FileManagerExtention.h"
#include "common/widgets/AlertService.h"
#include "corvane/DVDLibraryResource.h"
#include "media/PhotoItem.h"
#include "media/VideoConverterManager.h"
#include "model/DVDResource.h"
#include "model/DataResource.h"
#include "model/ProjectSourceCheck.h"
#include "model/UserConfig.h"
#include "production/DVDMenuImageGeneratorCustomImage.h"
#include "shell/HelpDocuments.h"
#include "shell/HelperExtention.h"
#include "shell/MainWindowController.h"
#include "shell/ProjectPanels.h"
#include "shell/SaveAlerts.h"
#include "shell/core/FileLogger.h"
#include "shell/core/HelperFunction.h"
#include "shell/core/IListEditViewController.h"
#include "shell/core/IMenuEditViewController.h"
#include "shell/core/OpenProject.h"

namespace {
// Runs `action` on the main thread after the current event (a sheet's end).
void queueOnMainThread(std::function<void()> action)
{
    // Queued to the application object, so the action runs on the main thread only after the
    // current event has returned, such as the sheet callback that asked for it.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(action),
                              Qt::QueuedConnection);
}
}  // namespace

// The project is made here, so m_project is never null and every root accessor below dereferences
// it without a check.
AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent), m_project(std::make_shared<OpenProject>()), m_worker(this)
{
}

AppDelegate::~AppDelegate()
{
    // Joined first, so the worker is done before the controller and the roots it may have been
    // handed go.
    m_worker.join();
    // The editors may still reach the roots while the window goes.
    std::unique_ptr<MainWindowController> controller;
    {
        QMutexLocker lock(&m_lock);
        // Moved out under the lock but destroyed outside it: editors that call mainController()
        // while the window goes would otherwise lock m_lock a second time, and mainController()
        // already answers null.
        controller = std::move(mainController_);
    }
    controller.reset();
    // The disc may outlive the delegate; it redisplays nothing any more.
    if (const auto disc = dvd()) {
        // The callback set in setDvd captures this, so it is cleared before the delegate goes.
        disc->setCanvasRedisplay({});
    }
}

// --- Roots -------------------------------------------------------------------

MainWindowController* AppDelegate::mainController() const
{
    QMutexLocker lock(&m_lock);
    return mainController_.get();
}

QWidget* AppDelegate::mainWindow()
{
    MainWindowController* controller = mainController();
    return controller ? controller->window() : nullptr;
}

void AppDelegate::setMainController(std::unique_ptr<MainWindowController> controller)
{
    std::unique_ptr<MainWindowController> previous;
    {
        QMutexLocker lock(&m_lock);
        // The old controller is destroyed when previous leaves scope, after the lock is released,
        // for the same reason as in the destructor.
        previous = std::exchange(mainController_, std::move(controller));
    }
}

std::shared_ptr<DataResource> AppDelegate::dateResource() const
{
    return m_project->dateResource();
}

void AppDelegate::setDateResource(const std::shared_ptr<DataResource>& resource)
{
    if (resource) {
        // New data is linked to the current disc here, and setDvd links the current data to a new
        // disc, so either order of the two setters ends with both linked: openNewProject sets the
        // disc while the data is null and the link is made by this line.
        resource->setDvdResource(dvd());
    }
    m_project->setDateResource(resource);
}

std::shared_ptr<DVDLibraryResource> AppDelegate::dvdLibSource() const
{
    return m_project->dvdLibSource();
}

void AppDelegate::setDvdLibSource(const std::shared_ptr<DVDLibraryResource>& library)
{
    m_project->setDvdLibSource(library);
}

std::shared_ptr<DVDResource> AppDelegate::dvd() const
{
    return m_project->dvd();
}

void AppDelegate::setDvd(const std::shared_ptr<DVDResource>& dvd)
{
    if (dvd) {
        // The disc may ask for a redisplay from any thread; the callback goes through
        // displayMenuCanvasOnMainThread so the editor is only touched on the delegate's thread.
        dvd->setCanvasRedisplay([this] { displayMenuCanvasOnMainThread(); });
    }
    if (const auto media = dateResource()) {
        media->setDvdResource(dvd);
    }
    std::shared_ptr<DVDResource> previous;
    {
        QMutexLocker lock(&m_lock);
        previous = m_project->dvd();
        m_project->setDvd(dvd);
    }
    // Only a different previous disc loses its callback: setting the same disc again would
    // otherwise clear the callback just installed above.
    if (previous && previous != dvd) {
        previous->setCanvasRedisplay({});
    }
}

void AppDelegate::displayMenuCanvas()
{
    MainWindowController* controller = mainController();
    if (IMenuEditViewController* menuEditor =
            controller ? controller->menuEditController() : nullptr) {
        menuEditor->displayCanvasView();
    }
}

void AppDelegate::displayMenuCanvasOnMainThread()
{
    // thread() is the thread the delegate lives on; from any other thread the call is queued to
    // it, and a queued call on this is dropped if the delegate has been destroyed.
    if (QThread::currentThread() == thread()) {
        displayMenuCanvas();
        return;
    }
    QMetaObject::invokeMethod(this, &AppDelegate::displayMenuCanvas, Qt::QueuedConnection);
}

QString AppDelegate::existedProjectPath() const
{
    QMutexLocker lock(&m_lock);
    return m_existedProjectPath;
}

void AppDelegate::setExistedProjectPath(const QString& path)
{
    QMutexLocker lock(&m_lock);
    m_existedProjectPath = path;
}

void AppDelegate::addSectionDataResourceToArray(const std::shared_ptr<SectionDataResource>& source)
{
    if (auto media = dateResource()) {
        media->addSectionDataResourceToArray(source);
    }
}

void AppDelegate::removeSectionDataResourceFromArray(
    const std::shared_ptr<SectionDataResource>& source)
{
    if (auto media = dateResource()) {
        media->removeSectionDataResourceFromArray(source);
    }
}

void AppDelegate::addDvdPageToArray(const std::shared_ptr<DVDPageData>& page)
{
    if (auto media = dateResource()) {
        media->addDvdPageToArray(page);
    }
}

void AppDelegate::removeDvdPageFromArray(const std::shared_ptr<DVDPageData>& page)
{
    if (auto media = dateResource()) {
        media->removeDvdPageFromArray(page);
    }
}

// --- Launch and quit ---------------------------------------------------------

void AppDelegate::launch(const QString& projectPath)
{
    applicationWillFinishLaunching();
    // Zero delay: the window is shown and the project opened only once the event loop runs, after
    // the controller has been made and set up.
    QTimer::singleShot(0, this, [this, projectPath] {
        applicationDidFinishLaunching();
        // An empty path means no project was given, and launch ends with the window shown.
        if (!projectPath.isEmpty()) {
            applicationOpenFile(projectPath);
        }
    });
}

void AppDelegate::applicationWillFinishLaunching()
{
    if (m_logsToFile) {
        FileLogger::share().openLogger();
    }
    setDateResource(std::make_shared<DataResource>());
    setDvdLibSource(DVDLibraryResource::share());
    setDvd(std::make_shared<DVDResource>());
    installModelServices();

    setMainController(std::make_unique<MainWindowController>(m_project, this));
    // Set up once installed: the editors reach the controller while they
    // are made.
    mainController()->awakeFromNib();
    mainController()->centerWindow();
}

void AppDelegate::installModelServices()
{
    DVDMenuImageGeneratorCustomImage::install();
    // The lambda reads the user setting each time it is called, not once at install.
    VideoConverterManager::setMaxConvertCountSource(
        [] { return static_cast<int>(UserConfig::share()->maxConvertCount()); });
}

void AppDelegate::applicationDidFinishLaunching()
{
    // The temp root is claimed before any temp path is asked for and released only in
    // applicationWillTerminate.
    FileManagerExtention::claimTempRoot();
    const QString photoFolder =
        FileManagerExtention::tempFilePath(QStringLiteral("temp-photo"), QStringLiteral("dir"));
    // When no path can be had, no folder is made and PhotoItem is still given that empty path.
    if (!photoFolder.isEmpty()) {
        makeNewDirAtPath(photoFolder);
    }
    PhotoItem::updateAppTempPath(photoFolder);
    setupApp();
    openMainWindowController();
    m_finishedLaunching = true;
}

void AppDelegate::applicationWillTerminate()
{
    HelperFunction::saveUserConfig();
    // The project folder is given back to the guard before the temp root is released.
    m_guard.closed();
    FileManagerExtention::releaseTempRoot();
}

void AppDelegate::terminate()
{
    MainWindowController* controller = mainController();
    QWidget* window = controller ? controller->window() : nullptr;
    if (window && window->isVisible()) {
        window->close();  // asks about unsaved changes; mainWindowDidClose follows
        return;
    }
    // With no window, or a hidden one, nothing can be asked and the app quits at once.
    mainWindowDidClose();
}

void AppDelegate::mainWindowDidClose()
{
    // Both terminate() and the window's close reach here; the flag makes the save of the settings
    // and the quit happen once.
    if (m_terminated) {
        return;
    }
    m_terminated = true;
    applicationWillTerminate();
    quitApplication();
}

void AppDelegate::quitApplication()
{
    QCoreApplication::quit();
}

bool AppDelegate::applicationOpenFile(const QString& path)
{
    FileLogger::writeLine(QStringLiteral("Open project: %1").arg(path));
    // Answers false when the worker is busy or has no thread; true only means the open has begun.
    return openInBackground(ProjectStorage::projectFolderForChosenPath(path));
}

void AppDelegate::openMainWindowController()
{
    if (MainWindowController* controller = mainController()) {
        controller->showWindow();
    }
}

void AppDelegate::makeNewDirAtPath(const QString& path)
{
    const QFileInfo info(path);
    // isDir follows links, so a link to a folder is removed as a file: the folder it points to is
    // not emptied. Whatever stood there is removed, then the directory is made fresh.
    if (info.isDir() && !info.isSymLink()) {
        QDir(path).removeRecursively();
    } else if (info.exists() || info.isSymLink()) {
        QFile::remove(path);
    }
    FileManagerExtention::createDirectoryAtPathIfCan(path);
}

// --- Menus -------------------------------------------------------------------

void AppDelegate::setupApp()
{
    MainWindowController* controller = mainController();
    if (controller && controller->mainMenu()) {
        HelperExtention::setupApp(controller->mainMenu(), QCoreApplication::applicationName());
    }
}

void AppDelegate::orderFrontStandardAboutPanel()
{
    MainWindowController* controller = mainController();
    const QString name = QCoreApplication::applicationName();
    QMessageBox::about(controller ? controller->window() : nullptr,
                       QStringLiteral("About %1").arg(name),
                       QStringLiteral("%1 %2").arg(name, QCoreApplication::applicationVersion()));
}

void AppDelegate::support()
{
    openSupportLink();
}

void AppDelegate::openSupportLink()
{
    const QUrl page = HelperExtention::supportURL();
    if (!HelpDocuments::openUrl(page)) {
        alertProjectFailure(QStringLiteral("The support page cannot be shown: no program here "
                                           "opens web pages."),
                            QStringLiteral("It is at:\n%1").arg(page.toString()));
    }
}

bool AppDelegate::isOptionKeyDown() const
{
    return HelperExtention::isOptionKeyDown();
}

int AppDelegate::getANewRandNumber()
{
    return std::rand();
}

// --- Project documents -------------------------------------------------------

void AppDelegate::alertSavePanelWithAction(std::function<void()> save,
                                           std::function<void()> dontSave,
                                           std::function<void()> cancel)
{
    AlertContent alert;
    alert.message = QStringLiteral("Do you want to save the changes made to the document?");
    alert.informativeText = QStringLiteral("Your changes will be lost if you don’t save them.");
    alert.defaultButton = QStringLiteral("Save");
    alert.alternateButton = QStringLiteral("Don't Save");
    alert.otherButton = QStringLiteral("Cancel");
    MainWindowController* controller = mainController();
    AlertService::current()->beginAlertSheet(
        alert, controller ? controller->window() : nullptr,
        [save = std::move(save), dontSave = std::move(dontSave),
         cancel = std::move(cancel)](int returnCode) {
            // DefaultReturn runs save, AlternateReturn runs dontSave, any other code runs cancel;
            // an empty function, such as the cancel askToSaveThen passes, runs nothing.
            const std::function<void()>& action = returnCode == AlertService::DefaultReturn ? save
                                                  : returnCode == AlertService::AlternateReturn
                                                      ? dontSave
                                                      : cancel;
            if (action) {
                action();
            }
        });
}

void AppDelegate::saveProjectAndCloseWindow()
{
    // The flag is set before the save starts because the save ends later, on the worker's
    // callback, where doSomethingAfterSave reads it.
    setCloseWindowAfterSave(true);
    saveProjectAction();
}

void AppDelegate::saveProjectAndOpenNew()
{
    setOpenNewAfterSave(true);
    saveProjectAction();
}

void AppDelegate::saveProjectAndOpenExist()
{
    setOpenExistAfterSave(true);
    saveProjectAction();
}

void AppDelegate::openNewProjectAction()
{
    MainWindowController* controller = mainController();
    // While an open or save runs, or with no controller, the request is dropped without a message.
    if (m_worker.isBusy() || !controller) {
        return;
    }
    controller->closePreviewWindow();
    // An unedited document needs no question and the action runs at once.
    if (!controller->isDocumentEdited()) {
        openNewProject();
        return;
    }
    askToSaveThen(&AppDelegate::saveProjectAndOpenNew, &AppDelegate::openNewProject);
}

void AppDelegate::openExistProjectAction()
{
    MainWindowController* controller = mainController();
    if (m_worker.isBusy() || !controller) {
        return;
    }
    controller->closePreviewWindow();
    if (!controller->isDocumentEdited()) {
        openExistProject();
        return;
    }
    askToSaveThen(&AppDelegate::saveProjectAndOpenExist, &AppDelegate::openExistProject);
}

void AppDelegate::askToSaveThen(void (AppDelegate::*afterSave)(),
                                void (AppDelegate::*withoutSaving)())
{
    const QPointer<AppDelegate> self(this);
    // Each answer is turned into a function that queues the member action for after the sheet's
    // end; the QPointer makes it do nothing if the delegate has gone by then.
    const auto later = [self](void (AppDelegate::*action)()) {
        return [self, action] {
            queueOnMainThread([self, action] {
                if (self) {
                    (self->*action)();
                }
            });
        };
    };
    alertSavePanelWithAction(later(afterSave), later(withoutSaving), {});
}

void AppDelegate::saveProjectAction()
{
    MainWindowController* controller = mainController();
    if (m_worker.isBusy()) {
        return;
    }
    if (controller) {
        controller->closePreviewWindow();
    }
    // A project that was opened or saved before saves back to its path with no panel.
    if (isExistedProject() && !existedProjectPath().isEmpty()) {
        saveAndLoadDocumentAtPath(existedProjectPath());
        return;
    }
    const QString chosen =
        ProjectPanels::choose(ProjectPanel::Save, controller ? controller->window() : nullptr);
    if (chosen.isEmpty()) {
        // Nothing was saved: no action may wait for it.
        clearAfterSaveFlags();
        return;
    }
    // The stored path is made absolute and cleaned: "b/../Proj" chosen with /home/u as the working
    // folder becomes "/home/u/Proj", the form existedProjectPath later holds.
    saveAndLoadDocumentAtPath(QDir::cleanPath(QFileInfo(chosen).absoluteFilePath()));
}

void AppDelegate::setProjectChooser(ProjectChooser chooser)
{
    ProjectPanels::setChooser(std::move(chooser));
}

void AppDelegate::clearAfterSaveFlags()
{
    setCloseWindowAfterSave(false);
    setOpenNewAfterSave(false);
    setOpenExistAfterSave(false);
}

// --- New and open ------------------------------------------------------------

void AppDelegate::openNewProject()
{
    setIsExistedProject(false);
    // The guard gives up the old folder before the old roots are dropped.
    m_guard.closed();
    resetWindowWhenOpenNewProject();
    // The disc is set while the data is still null from the reset, so setDateResource on the next
    // line makes the link.
    setDvd(std::make_shared<DVDResource>());
    setDateResource(std::make_shared<DataResource>());
    MainWindowController* controller = mainController();
    if (!controller) {
        return;
    }
    if (IListEditViewController* list = controller->listEditController()) {
        // A new project starts with a single menu page in the list.
        list->addMenuPageToArray();
        list->reloadView();
    }
    controller->updateDVDQualityPopBtnWhenOpenProject();
    controller->clearDocumentChangedStatus();
    changeProjectName(QStringLiteral("Untitled"));
}

void AppDelegate::resetWindowWhenOpenNewProject()
{
    MainWindowController* controller = mainController();
    if (controller) {
        controller->setIsEditSource(true);
        // The editors are switched to source editing and flushed before their contents are
        // removed.
        controller->flushEditSourceOrMenuIfChanged();
        if (IListEditViewController* list = controller->listEditController()) {
            list->removeAllWhenCloseProject();
        }
    }
    if (auto media = dateResource()) {
        // The old data's sections are emptied before it is dropped.
        media->setSectionDataResourceArray({});
    }
    if (controller) {
        if (IMenuEditViewController* menu = controller->menuEditController()) {
            // Editors let go of the old menu and page before the roots that hold them go.
            menu->setCurrentMenu(nullptr);
        }
        if (IListEditViewController* list = controller->listEditController()) {
            list->setCurrentDVDPage(nullptr);
        }
    }
    setDateResource(nullptr);
    // Setting null clears the old disc's redisplay callback, since it differs from the new one.
    setDvd(nullptr);
    if (controller) {
        // Capacity is recomputed with no disc installed.
        controller->changeCapacityValue();
    }
}

void AppDelegate::openExistProject()
{
    MainWindowController* controller = mainController();
    if (m_worker.isBusy()) {
        return;
    }
    const QString folder = ProjectStorage::projectFolderForChosenPath(
        ProjectPanels::choose(ProjectPanel::Open, controller ? controller->window() : nullptr));
    // A cancelled panel gives an empty folder and nothing happens.
    if (folder.isEmpty()) {
        return;
    }
    openInBackground(folder);
}

bool AppDelegate::openInBackground(const QString& folder)
{
    if (m_worker.isBusy()) {
        qWarning().noquote() << "The project" << folder
                             << "is not opened: another open or a save is running";
        return false;
    }
    // The open project stays until the new one has been read completely;
    // meanwhile the window takes no edits.
    setMainWindowBusy(true);
    // The window is enabled again before the roots are installed or a failure is alerted.
    const QString noThread = m_worker.open(folder, [this, folder](ProjectStorage::Opened opened) {
        setMainWindowBusy(false);
        installProject(folder, std::move(opened));
    });
    // A non-empty string is the reason no thread could run the open; the window is enabled again
    // and the open project stays.
    if (!noThread.isEmpty()) {
        setMainWindowBusy(false);
        alertProjectFailure(QStringLiteral("The project \"%1\" could not be opened.").arg(folder),
                            noThread);
        return false;
    }
    return true;
}

void AppDelegate::setMainWindowBusy(bool busy)
{
    if (QWidget* window = mainWindow()) {
        window->setEnabled(!busy);
    }
}

// --- Load and save -----------------------------------------------------------

bool AppDelegate::loadDocumentAtPath(const QString& path)
{
    return installProject(path, ProjectStorage::open(path));
}

bool AppDelegate::installProject(const QString& path, ProjectStorage::Opened opened)
{
    // With no roots the open project is left as it was: the reset below is not reached.
    if (!opened.roots) {
        alertProjectFailure(QStringLiteral("The project \"%1\" could not be opened.").arg(path),
                            opened.error);
        return false;
    }
    const ProjectRoots& roots = *opened.roots;
    // The old project is torn down only once the new roots are in hand.
    resetWindowWhenOpenNewProject();
    setDvd(roots.disc);
    // The disc is set first so this setter links the new data to it.
    setDateResource(roots.media);
    setIsExistedProject(true);
    setExistedProjectPath(path);
    changeProjectName(ProjectStorage::projectName(path));
    // Clips are marked before the reload so the views show them as missing.
    ProjectSourceCheck::markClips(roots, opened.missing);
    reloadProject();
    MainWindowController* controller = mainController();
    m_guard.opened(std::move(opened.folder), controller ? controller->window() : nullptr);
    // Missing sources are reported after the project is installed, not instead of it.
    if (!opened.missing.isEmpty()) {
        alertMissingSources(path, opened.missing);
    }
    SaveAlerts::showLeftovers(opened.leftovers, mainWindow());
    return true;
}

void AppDelegate::alertMissingSources(const QString& path, const QList<MissingSource>& missing)
{
    AlertService::current()->beginAlertSheet(
        SaveAlerts::missingSources(ProjectStorage::projectName(path), missing), mainWindow());
}

void AppDelegate::reloadProject()
{
    MainWindowController* controller = mainController();
    if (!controller) {
        return;
    }
    controller->changeCapacityValue();
    if (IListEditViewController* list = controller->listEditController()) {
        list->reloadView();
    }
    controller->updateDVDQualityPopBtnWhenOpenProject();
    controller->clearDocumentChangedStatus();
}

void AppDelegate::saveAndLoadDocumentAtPath(const QString& path,
                                            ProjectStorage::MissingFiles missing,
                                            ProjectStorage::Changed changed)
{
    if (m_worker.isBusy()) {
        return;
    }
    // Kept for askBeforeSavingAgain, which saves again to the same path with the same policy.
    m_saveDestination = path;
    m_saveMissingFiles = missing;
    if (MainWindowController* controller = mainController()) {
        controller->showSaveWindow();
    }
    // The save holds the open project's folder until it gives it back.
    ProjectWorker::SaveRequest request{
        {dateResource(), dvd()}, path, missing, changed, m_guard.takeForSave()};
    // While another save of the project holds it, the sheet says so and its
    // Cancel ends the wait.
    const auto waitBegan = [this](std::function<void()> cancel) {
        if (MainWindowController* controller = mainController()) {
            controller->showSaveWaiting(std::move(cancel));
        }
    };
    // The result is kept in m_saveRun for the after-save steps, and the folder taken for the save
    // is given back to the guard before they run.
    m_worker.save(std::move(request), waitBegan, [this](ProjectStorage::Saved saved) {
        m_saveRun = std::move(saved);
        m_guard.saved(std::move(m_saveRun.folder));
        doSomethingAfterSave();
    });
}

bool AppDelegate::askBeforeSavingAgain()
{
    const QPointer<AppDelegate> self(this);
    // The path is captured by value so a retry saves to the destination the question was about; a
    // no clears every pending action.
    auto again = [self, path = m_saveDestination](ProjectStorage::MissingFiles missing,
                                                  ProjectStorage::Changed changed, bool yes) {
        if (self) {
            yes ? self->saveAndLoadDocumentAtPath(path, missing, changed)
                : self->clearAfterSaveFlags();
        }
    };
    // Missing files are asked about first: the alternate button saves again allowing them, with a
    // change on disk still to be asked; any other button drops the save.
    if (!m_saveRun.missing.isEmpty()) {
        AlertService::current()->beginAlertSheet(
            SaveAlerts::missingFiles(m_saveRun.missing), mainWindow(), [again](int returnCode) {
                again(ProjectStorage::MissingFiles::Allow, ProjectStorage::Changed::Ask,
                      returnCode == AlertService::AlternateReturn);
            });
        return true;
    }
    // A project changed on disk since it was read: a yes saves again replacing it, keeping the
    // first missing-files policy; the answer is queued to the main thread.
    if (m_saveRun.outcome == ProjectStorage::Outcome::ChangedOnDisk) {
        ProjectGuard::askToReplaceChanged(
            m_saveDestination, mainWindow(), [again, missing = m_saveMissingFiles](bool replace) {
                queueOnMainThread(
                    [=] { again(missing, ProjectStorage::Changed::Replace, replace); });
            });
        return true;
    }
    // Nothing was asked and the after-save steps go on.
    return false;
}

void AppDelegate::doSomethingAfterSave()
{
    MainWindowController* controller = mainController();
    if (controller) {
        controller->closeSaveWindow();
    }
    // A pending close, New or Open waits for the answer.
    if (askBeforeSavingAgain()) {
        return;
    }
    // A cancelled save drops the pending actions with no alert.
    if (m_saveRun.outcome == ProjectStorage::Outcome::Cancelled) {
        clearAfterSaveFlags();
        return;
    }
    // Any other outcome but Saved is a failure: the pending actions are dropped and the reason
    // shown.
    if (m_saveRun.outcome != ProjectStorage::Outcome::Saved) {
        clearAfterSaveFlags();
        alertProjectFailure(
            QStringLiteral("The project could not be saved to \"%1\".").arg(m_saveDestination),
            m_saveRun.error);
        return;
    }
    setIsExistedProject(true);
    setExistedProjectPath(m_saveDestination);
    changeProjectName(ProjectStorage::projectName(m_saveDestination));
    if (controller) {
        controller->clearDocumentChangedStatus();
    }
    SaveAlerts::showLockNotice(ProjectStorage::takeLockNotice(), mainWindow());
    if (closeWindowAfterSave()) {
        // Each flag is cleared before its action runs, so a save started by that action does not
        // run it again; when more than one flag is set, close, New and Open run in that order.
        setCloseWindowAfterSave(false);
        if (controller && controller->window()) {
            controller->window()->close();
        }
    }
    if (openNewAfterSave()) {
        setOpenNewAfterSave(false);
        openNewProject();
    }
    if (openExistAfterSave()) {
        setOpenExistAfterSave(false);
        openExistProject();
    }
}

void AppDelegate::alertProjectFailure(const QString& message, const QString& reason)
{
    AlertService::current()->beginAlertSheet(SaveAlerts::failure(message, reason), mainWindow());
}

// --- Title -------------------------------------------------------------------

void AppDelegate::changeMainWindowName(const QString& name)
{
    // Queued to the delegate's thread, so it may be called from any thread; the controller is only
    // touched there.
    QMetaObject::invokeMethod(
        this, [this, name] { changeProjectName(name); }, Qt::QueuedConnection);
}

void AppDelegate::changeProjectName(const QString& name)
{
    if (MainWindowController* controller = mainController()) {
        controller->setDocumentTitle(name);
    }
}

// --- Help --------------------------------------------------------------------

void AppDelegate::help()
{
    openHelpDocument(QStringLiteral("Brisane Help.pdf"));
}

void AppDelegate::help2()
{
    openHelpDocument(QStringLiteral("Orvella Help.pdf"));
}

QString AppDelegate::openHelpDocument(const QString& fileName)
{
    const HelpDocuments::Opened opened = HelpDocuments::openHelpDocument(fileName);
    // A non-empty message means the document could not be shown, and the path still returned is
    // HelpDocuments' copy field as it came.
    if (!opened.message.isEmpty()) {
        alertProjectFailure(opened.message, opened.reason);
    }
    return opened.copy;
}
