#pragma once
// The texts of the alerts a save or an open shows beside its outcome: a
// project that could not be saved or opened, the sources an opened project
// misses, the question of a save that finds files of the project missing,
// the leftovers of earlier saves that could not be removed, and a folder
// where copies of the program do not exclude each other. Each is also
// written to the log when made.

#include <QList>
#include <QStringList>

#include "common/widgets/AlertSheet.h"
#include "model/ProjectSourceCheck.h"

class QWidget;

class SaveAlerts {
public:
    SaveAlerts() = delete;

    // "OK": `message`, and `reason` as its details.
    static AlertContent failure(const QString& message, const QString& reason);
    // "OK": the sources of the project `name` that are missing or unreadable.
    static AlertContent missingSources(const QString& name, const QList<MissingSource>& missing);
    // "Cancel" (default) or "Save Without Them" (alternate).
    static AlertContent missingFiles(const QStringList& missing);
    // "OK".
    static AlertContent leftovers(const QStringList& leftovers);
    // Shows the alert above as a sheet on `window`, unless there are none.
    static void showLeftovers(const QStringList& leftovers, QWidget* window);
    // "OK": copies do not exclude each other where `notice` says (the text
    // of a save or an open that went on without its locks); shown as a
    // sheet on `window` unless `notice` is empty.
    static void showLockNotice(const QString& notice, QWidget* window);
};
