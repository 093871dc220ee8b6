/*
 * Shows the sheets that keep two running copies from losing each other's work on one project.
 * opened() stores the folder handed over by storage, which lets go of the previous one. It then
 * marks the new folder open and, if another copy already holds the mark, tells who has it. It also
 * shows any lock notice storage left behind. askToReplaceChanged() asks before a save overwrites
 * changes made on disk by someone else.
 */
#include "shell/ProjectGuard.h"

#include "common/widgets/AlertService.h"
#include "shell/SaveAlerts.h"
#include "shell/core/FileLogger.h"

namespace {

void alertOpenElsewhere(const QString& folder, const ProjectStorage::Owner& owner, QWidget* window)
{
    AlertContent alert;
    alert.message = QStringLiteral("The project \"%1\" is open in another copy of Brisane.")
                        .arg(ProjectStorage::projectName(folder));
    // The process and host are named only when the owner's pid is positive; otherwise that
    // sentence is left out.
    const QString opener = owner.pid > 0 ? QStringLiteral("It was opened by process %1 on %2. ")
                                               .arg(owner.pid)
                                               .arg(owner.hostName)
                                         : QString();
    alert.informativeText =
        opener + QStringLiteral(
                     "You can read it here. Both copies may save it; a save asks first when the "
                     "other copy has saved meanwhile.");
    alert.defaultButton = QStringLiteral("OK");
    // The alert is written to the log before the sheet shows.
    FileLogger::writeLine(alert.message + QLatin1Char(' ') + alert.informativeText);
    AlertService::current()->beginAlertSheet(alert, window);
}

}  // namespace

void ProjectGuard::opened(ProjectStorage::Folder folder, QWidget* window)
{
    // The mark of the project open before goes as this one takes its place,
    // before it is marked: opening it again finds no mark of this copy's own.
    m_folder = std::move(folder);
    // markOpen() answers with the other copy's owner only when one holds the mark; otherwise this
    // copy's mark is set and no sheet shows.
    if (const std::optional<ProjectStorage::Owner> owner = m_folder.markOpen()) {
        alertOpenElsewhere(m_folder.path(), *owner, window);
    }
    // The notice is taken, not just read; an empty notice shows nothing.
    SaveAlerts::showLockNotice(ProjectStorage::takeLockNotice(), window);
}

void ProjectGuard::askToReplaceChanged(const QString& folder, QWidget* window,
                                       std::function<void(bool replace)> answered)
{
    AlertContent alert;
    alert.message =
        QStringLiteral("The project \"%1\" was changed on disk since it was opened or saved here.")
            .arg(ProjectStorage::projectName(folder));
    alert.informativeText = QStringLiteral(
        "Another copy of Brisane or another program saved it. If you save, its changes will be "
        "lost.");
    // Cancel is the default and Escape also gives the default, so only "Save Anyway" answers true.
    alert.defaultButton = QStringLiteral("Cancel");
    alert.alternateButton = QStringLiteral("Save Anyway");
    alert.escapeReturn = AlertService::DefaultReturn;
    AlertService::current()->beginAlertSheet(
        alert, window, [answered = std::move(answered)](int returnCode) {
            // An empty callback is allowed and is simply skipped.
            if (answered) {
                answered(returnCode == AlertService::AlternateReturn);
            }
        });
}
