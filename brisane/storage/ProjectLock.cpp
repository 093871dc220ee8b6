#include "storage/ProjectLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "storage/LockNotices.h"
#include "storage/ProcessMark.h"

namespace {

// Rounds of looking at what is at the mark's name before giving up: another
// copy may be making or taking over the mark at the same moment.
constexpr int Rounds = 8;

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool writeWhole(int file, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t written =
            ::write(file, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += written;
    }
    return true;
}

QString newMarkPrefix()
{
    return QStringLiteral(".~lock.new-");
}

// Removes the marks opens of earlier versions killed while they wrote them
// left in `folder` (under their temporary names): those nobody holds
// locked, or, where the file system offers no locks, whose process no
// longer runs here.
void removeCutMarks(const QString& folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList({newMarkPrefix() + QLatin1Char('*')},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        const FileLock mark = FileLock::take(path, FileLock::Open::Existing);
        const std::optional<ProcessMark> info = mark.state() == FileLock::State::Unsupported
                                                    ? ProcessMark::read(mark.file())
                                                    : std::nullopt;
        const bool ended = mark.state() == FileLock::State::Held || (info && !info->mayStillRun());
        if (ended && FileLock::names(path, mark.file())) {
            ::unlink(encoded(path).constData());
        }
    }
}

// A new mark at `path`, made where nothing is, locked (written unlocked
// where the file system offers no locks). 0 with `mark` holding it, or an
// errno: EEXIST when something is at the name, or another copy judges what
// was just made there (it holds it locked, or took it away).
int createMark(const QString& path, FileLock* mark)
{
    FileLock made = FileLock::take(path, FileLock::Open::CreateNew);
    if (made.state() == FileLock::State::Busy) {
        return EEXIST;
    }
    if (!made.mayProceed()) {
        return made.error();
    }
    if (!writeWhole(made.file(), ProcessMark::ofThisCopy())) {
        const int error = errno;
        made.remove();
        return error;
    }
    ::fdatasync(made.file());
    if (!FileLock::names(path, made.file())) {
        return EEXIST;
    }
    *mark = std::move(made);
    return 0;
}

// What is at the mark's name, once looked at.
struct Found {
    enum Kind {
        Held,     // a running copy's mark: `owner`
        Busy,     // locked, yet unreadable or naming no running copy: being
                  // made or taken over by another copy (`owner` if read)
        Cleared,  // gone or replaced meanwhile, or taken away here: look again
        Folder,   // a folder, left alone
        Failed,   // cannot be judged or taken away: `reason`
    } kind;
    ProjectLock::Owner owner;
    QString reason;
};

Found removed(const QString& path)
{
    if (::unlink(encoded(path).constData()) == 0 || errno == ENOENT) {
        return {Found::Cleared, {}, {}};
    }
    return {Found::Failed, {}, systemReason(errno)};
}

Found lookAt(const QString& path)
{
    struct stat entry {};
    if (::lstat(encoded(path).constData(), &entry) != 0) {
        return {Found::Cleared, {}, {}};
    }
    if (S_ISDIR(entry.st_mode)) {
        return {Found::Folder, {}, {}};
    }
    if (!S_ISREG(entry.st_mode)) {
        // A link, a pipe or a device is no copy's mark: the entry itself
        // goes, never what a link leads to.
        return removed(path);
    }
    // The copy that holds a mark keeps it locked: a lock taken here means
    // nobody holds it. Where the file system offers no locks, its process
    // tells.
    const FileLock mark = FileLock::take(path, FileLock::Open::Existing);
    switch (mark.state()) {
        case FileLock::State::Missing:
            return {Found::Cleared, {}, {}};
        case FileLock::State::Failed:
            // Replaced by something else meanwhile: looked at again.
            return mark.error() == ELOOP || mark.error() == EISDIR || mark.error() == EINVAL
                       ? Found{Found::Cleared, {}, {}}
                       : Found{Found::Failed, {}, mark.reason()};
        case FileLock::State::Held:
        case FileLock::State::Busy:
        case FileLock::State::Unsupported:
            break;
    }
    const std::optional<ProcessMark> info = ProcessMark::read(mark.file());
    Found found{
        Found::Cleared,
        info ? ProjectLock::Owner{info->pid, info->hostName, info->program} : ProjectLock::Owner{},
        {}};
    const bool running = info && info->mayStillRun();
    if (mark.state() == FileLock::State::Busy) {
        found.kind = running ? Found::Held : Found::Busy;
    } else if (running && (mark.state() == FileLock::State::Unsupported || !info->isThisHost())) {
        found.kind = Found::Held;
    } else if (FileLock::names(path, mark.file())) {
        // Names no running copy: taken away while it is still the one judged.
        found = removed(path);
    }
    return found;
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
        const int made = createMark(path, &m_mark);
        if (made == 0) {
            m_folder = QDir::cleanPath(folder);
            if (m_mark.state() == FileLock::State::Unsupported) {
                LockNotices::note(QFileInfo(path).absolutePath(), m_mark.reason());
            }
            return std::nullopt;
        }
        if (made != EEXIST) {
            reason = systemReason(made);
            break;
        }
        const Found found = lookAt(path);
        if (found.kind == Found::Held) {
            return found.owner;
        }
        if (found.kind == Found::Busy) {
            if (round + 1 == Rounds) {
                return found.owner;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        if (found.kind == Found::Folder) {
            reason = QStringLiteral("a folder is there, and is left alone");
            break;
        }
        if (found.kind == Found::Failed) {
            reason = found.reason;
            break;
        }
    }
    qWarning().noquote() << QStringLiteral("The project %1 is opened without a mark (%2: %3).")
                                .arg(folder, path, reason);
    return std::nullopt;
}

void ProjectLock::claimIfFree(const QString& folder)
{
    if (m_mark.file() >= 0 && m_folder == QDir::cleanPath(folder)) {
        return;
    }
    claim(folder);
}

void ProjectLock::release()
{
    // Only our own mark goes: another copy may have taken the name since.
    m_mark.remove();
    m_folder.clear();
}
