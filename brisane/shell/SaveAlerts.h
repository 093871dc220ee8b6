#pragma once
// The texts of the alerts a save or an open shows beside its outcome: the
// question of a save that finds files of the project missing, and the
// leftovers of earlier saves that could not be removed. Each is also written
// to the log when made.

#include <QStringList>

#include "common/widgets/AlertSheet.h"

class QWidget;

class SaveAlerts {
public:
    SaveAlerts() = delete;

    // "Cancel" (default) or "Save Without Them" (alternate).
    static AlertContent missingFiles(const QStringList& missing);
    // "OK".
    static AlertContent leftovers(const QStringList& leftovers);
    // Shows the alert above as a sheet on `window`, unless there are none.
    static void showLeftovers(const QStringList& leftovers, QWidget* window);
};
