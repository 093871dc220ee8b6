/*
 * Builds the alert contents shown around an open or a save, and writes each one to the log as it
 * is built. The show functions add the step of opening a sheet, and skip it when there is nothing
 * to report.
 */
#include "shell/SaveAlerts.h"

#include "common/widgets/AlertList.h"
#include "common/widgets/AlertService.h"
#include "shell/core/FileLogger.h"
#include "storage/ProjectStorage.h"

AlertContent SaveAlerts::failure(const QString& message, const QString& reason)
{
    // Message and reason go to the log on one line, joined by a space.
    FileLogger::writeLine(message + QLatin1Char(' ') + reason);
    AlertContent alert;
    alert.message = message;
    alert.informativeText = reason;
    alert.defaultButton = QStringLiteral("OK");
    return alert;
}

AlertContent SaveAlerts::missingSources(const QString& name, const QList<MissingSource>& missing)
{
    // Example: three missing sources in "Trip" give "3 file(s) of the project "Trip" are missing
    // or cannot be read."
    const QString message =
        QStringLiteral("%1 file(s) of the project \"%2\" are missing or cannot be read.")
            .arg(missing.size())
            .arg(name);
    QStringList lines;
    for (const MissingSource& source : missing) {
        // One line per source, in the order given; AlertList shows them as the alert's list.
        lines.append(source.description());
    }
    // Logged as the message followed by one source per line.
    FileLogger::writeLine(message + QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
    AlertContent alert;
    alert.message = message;
    AlertList::setNames(alert, lines,
                        QStringLiteral("Their clips are marked in the list. The project cannot "
                                       "be made into a DVD until the files are back."));
    alert.defaultButton = QStringLiteral("OK");
    return alert;
}

AlertContent SaveAlerts::missingFiles(const QStringList& missing)
{
    AlertContent alert;
    alert.message =
        QStringLiteral("%1 file(s) of the project are missing and cannot be saved with it.")
            .arg(missing.size());
    AlertList::setNames(alert, missing,
                        QStringLiteral("They were moved or removed while the project was open. "
                                       "Put them back and save again, or save the project "
                                       "without them."));
    // Cancel is the default and Escape also cancels, so only "Save Without Them" lets the save go
    // on without the files.
    alert.defaultButton = QStringLiteral("Cancel");
    alert.alternateButton = QStringLiteral("Save Without Them");
    alert.escapeReturn = AlertService::DefaultReturn;
    FileLogger::writeLine(alert.message + QLatin1Char('\n') + missing.join(QLatin1Char('\n')));
    return alert;
}

AlertContent SaveAlerts::leftovers(const QStringList& leftovers)
{
    AlertContent alert;
    alert.message = QStringLiteral("Files left by an earlier save could not be removed.");
    const QString advice = QStringLiteral(
        "They hold nothing the project needs. Remove them yourself (they may belong to another "
        "account) to free their room.");
    // The advice becomes the text beside the list, and is logged after a blank line.
    AlertList::setNames(alert, leftovers, advice);
    alert.defaultButton = QStringLiteral("OK");
    FileLogger::writeLine(alert.message + QLatin1Char('\n') + leftovers.join(QLatin1Char('\n')) +
                          QStringLiteral("\n\n") + advice);
    return alert;
}

void SaveAlerts::showLeftovers(const QStringList& leftovers, QWidget* window)
{
    // An empty list shows no sheet.
    if (!leftovers.isEmpty()) {
        AlertService::current()->beginAlertSheet(SaveAlerts::leftovers(leftovers), window);
    }
}

void SaveAlerts::showLockNotice(const QString& notice, QWidget* window)
{
    // An empty notice means the locks were in place, so nothing is shown or logged.
    if (notice.isEmpty()) {
        return;
    }
    AlertContent alert;
    alert.message = QStringLiteral("Copies of Brisane do not exclude each other here.");
    alert.informativeText = notice;
    alert.defaultButton = QStringLiteral("OK");
    FileLogger::writeLine(alert.message + QLatin1Char(' ') + alert.informativeText);
    AlertService::current()->beginAlertSheet(alert, window);
}
