/*
 * Collects, for the whole process, the folders whose file system offers no locks. `note` logs a
 * warning once for each cleaned folder path and queues that path. `takeUntold` turns the queued
 * folders into one message for the user and empties the queue. All shared state sits behind a
 * single mutex.
 */
#include "storage/LockNotices.h"

#include <QDebug>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace {

struct Notices {
    QMutex mutex;
    QSet<QString> told;
    QStringList untold;
};

Notices& notices()
{
    // A function-local static is built once, even when threads race to first use it.
    static Notices instance;
    return instance;
}

}  // namespace

void LockNotices::note(const QString& folder, const QString& reason)
{
    // Cleaning the path makes "a/b/" and "a/b" one folder, so it is warned about only once.
    const QString clean = QDir::cleanPath(folder);
    Notices& all = notices();
    QMutexLocker locker(&all.mutex);
    if (all.told.contains(clean)) {
        return;
    }
    all.told.insert(clean);
    all.untold.append(clean);
    qWarning().noquote() << QStringLiteral("No locks are to be had in %1 (%2).").arg(clean, reason);
}

QString LockNotices::takeUntold()
{
    Notices& all = notices();
    QMutexLocker locker(&all.mutex);
    if (all.untold.isEmpty()) {
        return {};
    }
    QStringList folders;
    for (const QString& folder : std::as_const(all.untold)) {
        folders.append(QDir::toNativeSeparators(folder));
    }
    // Clearing the queue names each folder in one message only. `told` keeps its entries, so later
    // notes of the same folder stay silent.
    all.untold.clear();
    return QStringLiteral(
               "The file system of %1 offers no locks: two copies of Brisane that open or save "
               "a project there do not exclude each other. Open each project in one copy only.")
        .arg(folders.join(QStringLiteral(", ")));
}
