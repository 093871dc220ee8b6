#include "storage/ProjectLock.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

ProjectLock::ProjectLock() = default;

ProjectLock::~ProjectLock()
{
    release();
}

QString ProjectLock::lockPathFor(const QString& folder)
{
    const QFileInfo project(QDir::cleanPath(folder));
    return project.absolutePath() + QStringLiteral("/.~lock.") + project.fileName() +
           QLatin1Char('#');
}

std::optional<ProjectLock::Owner> ProjectLock::claim(const QString& folder)
{
    release();
    auto lock = std::make_unique<QLockFile>(lockPathFor(folder));
    // Held for as long as the project is open: only a holder that no longer
    // runs makes it stale.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        m_folder = QDir::cleanPath(folder);
        return std::nullopt;
    }
    Owner owner;
    if (lock->error() == QLockFile::LockFailedError &&
        lock->getLockInfo(&owner.pid, &owner.hostName, &owner.program)) {
        return owner;
    }
    qWarning().noquote() << QStringLiteral("The project %1 cannot be marked open (%2).")
                                .arg(folder, lockPathFor(folder));
    return std::nullopt;
}

void ProjectLock::claimIfFree(const QString& folder)
{
    if (m_lock && m_folder == QDir::cleanPath(folder)) {
        return;
    }
    claim(folder);
}

void ProjectLock::release()
{
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
    m_folder.clear();
}
