#include "shell/SaveAlerts.h"

#include "common/widgets/AlertService.h"
#include "shell/core/FileLogger.h"
#include "shell/core/SaveLeftovers.h"

AlertContent SaveAlerts::missingFiles(const QStringList& missing)
{
    AlertContent alert;
    alert.message =
        QStringLiteral("%1 file(s) of the project are missing and cannot be saved with it.")
            .arg(missing.size());
    alert.informativeText =
        missing.join(QLatin1Char('\n')) +
        QStringLiteral(
            "\n\nThey were moved or removed while the project was open. Put them "
            "back and save again, or save the project without them.");
    alert.defaultButton = QStringLiteral("Cancel");
    alert.alternateButton = QStringLiteral("Save Without Them");
    FileLogger::writeLine(alert.message + QLatin1Char('\n') + missing.join(QLatin1Char('\n')));
    return alert;
}

AlertContent SaveAlerts::leftovers(const QStringList& leftovers)
{
    AlertContent alert;
    alert.message = SaveLeftovers::heading();
    alert.informativeText = SaveLeftovers::describe(leftovers);
    alert.defaultButton = QStringLiteral("OK");
    FileLogger::writeLine(alert.message + QLatin1Char('\n') + alert.informativeText);
    return alert;
}

void SaveAlerts::showLeftovers(const QStringList& leftovers, QWidget* window)
{
    if (!leftovers.isEmpty()) {
        AlertService::current()->beginAlertSheet(SaveAlerts::leftovers(leftovers), window);
    }
}
