#include "storage/ProjectLock.h"

#include <unistd.h>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "storage/ProcessMark.h"

namespace {

// Rounds of looking at what is at the mark's name before giving up: another
// copy may be making or taking over the mark at the same moment.
constexpr int Rounds = 8;

// The marks opens of earlier versions killed while they wrote them left in
// `folder` (under their temporary names) go, once nobody holds them.
void removeCutMarks(const QString& folder)
{
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral(".~lock.new-*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        ProcessMark::lookAt(dir.filePath(name), {});
    }
}

}  // namespace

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
    const QString path = lockPathFor(folder);
    removeCutMarks(QFileInfo(path).absolutePath());
    QString reason = QStringLiteral("another copy keeps making it anew");
    for (int round = 0; round < Rounds; ++round) {
        ProcessMark::Tried tried = ProcessMark::tryLock(path, {.otherHostsHold = true});
        const std::optional<ProcessMark>& holder = tried.holder;
        if (tried.found == ProcessMark::Found::Taken) {
            m_mark = std::move(tried.lock);
            m_folder = QDir::cleanPath(folder);
            return std::nullopt;
        }
        if (tried.found == ProcessMark::Found::Held) {
            // Locked, yet naming no running copy: another copy is making or
            // taking over the mark.
            if ((holder && holder->mayStillRun()) || round + 1 == Rounds) {
                return holder ? Owner{holder->pid, holder->hostName, holder->program} : Owner{};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } else if (tried.found == ProcessMark::Found::NotAFile && tried.error != EISDIR) {
            // A link, a pipe or a device is no copy's mark: the entry goes.
            ::unlink(QFile::encodeName(path).constData());
        } else if (tried.found != ProcessMark::Found::Cleared) {
            reason = tried.error == EISDIR ? QStringLiteral("a folder is there, and is left alone")
                                           : QString::fromLocal8Bit(std::strerror(tried.error));
            break;
        }
    }
    qWarning().noquote() << QStringLiteral("The project %1 is opened without a mark (%2: %3).")
                                .arg(folder, path, reason);
    return std::nullopt;
}

void ProjectLock::release()
{
    // Only our own mark goes: another copy may have taken the name since.
    m_mark.remove();
    m_folder.clear();
}
