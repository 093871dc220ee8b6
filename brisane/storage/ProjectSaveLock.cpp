#include "storage/ProjectSaveLock.h"

#include <fcntl.h>
#include <sys/file.h>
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

#include "storage/SaveWorkFolder.h"

namespace {

// How often a waiting save looks at the lock again.
constexpr std::chrono::milliseconds LookAgain(100);

// Whether `path` still names the file open as `file`: a lock taken on a file
// its holder removed meanwhile excludes nobody.
bool stillNames(const QByteArray& path, int file)
{
    struct stat entry {};
    struct stat opened {};
    return ::lstat(path.constData(), &entry) == 0 && ::fstat(file, &opened) == 0 &&
           entry.st_dev == opened.st_dev && entry.st_ino == opened.st_ino;
}

}  // namespace

QString ProjectSaveLock::lockPathFor(const QString& project)
{
    const QFileInfo target(SaveWorkFolder::realProjectPath(project));
    return QDir(target.absolutePath())
        .filePath(QLatin1Char('.') + SaveWorkFolder::stem(target.fileName()) +
                  QStringLiteral(".save-lock"));
}

std::unique_ptr<ProjectSaveLock> ProjectSaveLock::take(const QString& project, const Wait& wait)
{
    const QString path = lockPathFor(project);
    const QByteArray name = QFile::encodeName(path);
    bool waiting = false;
    for (;;) {
        const int file = ::open(name.constData(),
                                O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        struct stat status {};
        int error = 0;
        if (file < 0 || ::fstat(file, &status) != 0) {
            error = errno;
        } else if (!S_ISREG(status.st_mode)) {
            error = EEXIST;
        } else if (::flock(file, LOCK_EX | LOCK_NB) == 0) {
            if (stillNames(name, file)) {
                return std::unique_ptr<ProjectSaveLock>(new ProjectSaveLock(file, path));
            }
            ::close(file);
            continue;
        } else {
            error = errno;
        }
        if (file >= 0) {
            ::close(file);
        }
        if (error == EINTR) {
            continue;
        }
        if (error != EWOULDBLOCK) {
            qWarning().noquote() << QStringLiteral(
                                        "Saves of %1 cannot exclude each other (%2: %3).")
                                        .arg(project, path,
                                             QString::fromLocal8Bit(std::strerror(error)));
            return std::unique_ptr<ProjectSaveLock>(new ProjectSaveLock(-1, {}));
        }
        if (!waiting) {
            waiting = true;
            if (wait.began) {
                wait.began();
            }
        }
        if (wait.cancelled && wait.cancelled()) {
            return nullptr;
        }
        std::this_thread::sleep_for(LookAgain);
    }
}

ProjectSaveLock::ProjectSaveLock(int file, QString path) : m_file(file), m_path(std::move(path)) {}

ProjectSaveLock::~ProjectSaveLock()
{
    if (m_file < 0) {
        return;
    }
    // Removed while still held: a save waiting on this file sees it gone.
    const QByteArray name = QFile::encodeName(m_path);
    if (stillNames(name, m_file)) {
        ::unlink(name.constData());
    }
    ::close(m_file);
}
