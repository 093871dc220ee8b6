#include "storage/ProjectChangeCheck.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/BoundedFile.h"
#include "storage/ProjectDocument.h"

namespace {

// A "project.data" larger than any archive is told by its size and time only.
constexpr qint64 LargestHashedFile = qint64(128) << 20;

}  // namespace

ProjectChangeCheck::Stamp ProjectChangeCheck::stampOf(const QString& folder)
{
    const QString path = QDir(folder).filePath(ProjectDocument::DataFileName);
    const QFileInfo info(path);
    // Read through the bounded reader: a pipe or a device is never opened.
    if (const auto bytes = BoundedFile::read(path, LargestHashedFile)) {
        return {true, QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256)};
    }
    return {info.exists() || info.isSymLink(),
            QByteArray::number(info.size()) + ' ' +
                QByteArray::number(info.lastModified().toMSecsSinceEpoch())};
}

namespace {

// A project that is gone (moved or removed) holds nothing to lose.
bool isChanged(const QString& folder, const std::optional<ProjectChangeCheck::Stamp>& expected)
{
    if (!expected) {
        return false;
    }
    const ProjectChangeCheck::Stamp now = ProjectChangeCheck::stampOf(folder);
    return now.exists && now != *expected;
}

}  // namespace

ProjectChangeCheck::Result ProjectChangeCheck::saveUnlessChanged(
    const QString& folder, const std::optional<Stamp>& expected, const Save& save,
    const ProjectSaveLock::Wait& wait)
{
    // Told before anything is written when it is changed already. Without
    // a stamp (another project saved over this folder), what is there now is
    // what the swap expects.
    if (isChanged(folder, expected)) {
        return {Outcome::ChangedOnDisk, {}, {}};
    }
    const Stamp compared = expected ? *expected : stampOf(folder);
    std::unique_ptr<ProjectSaveLock> lock;
    std::optional<Outcome> stopped;
    QString failure;
    // Asked once the new folder is complete, the lock taken then, and again
    // right before the swap: where no locks are offered, another copy may
    // have swapped its own project in meanwhile.
    int allowed = 0;
    const bool saved = save([&] {
        if (!lock) {
            lock = ProjectSaveLock::take(folder, wait);
            if (!lock) {
                stopped = Outcome::Cancelled;
            } else if (failure = lock->failure(); !failure.isEmpty()) {
                stopped = Outcome::Failed;
            }
        }
        if (!stopped && isChanged(folder, compared)) {
            stopped = Outcome::ChangedOnDisk;
        }
        allowed += stopped ? 0 : 1;
        return !stopped;
    });
    if (stopped) {
        return {*stopped, {}, failure};
    }
    // Failed after its swap began (a sync after the renames): what changed
    // there is the save's own doing, whose error tells what went wrong.
    if (!saved && allowed > 1) {
        return {Outcome::Failed, stampOf(folder), {}};
    }
    // A save cut short because another copy swapped its own project in
    // meanwhile (the folder it read from went away under it) was overtaken,
    // not broken: the user is asked as for any change on disk.
    if (!saved) {
        return {isChanged(folder, compared) ? Outcome::ChangedOnDisk : Outcome::Failed, {}, {}};
    }
    return {Outcome::Saved, stampOf(folder), {}};
}
