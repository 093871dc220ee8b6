#include "platform/TreeRemoval.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using SizedFiles = std::vector<std::pair<qint64, QString>>;

void largestFirst(SizedFiles& files)
{
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
}

// Adds the regular files below `folder` (links not followed).
void addFilesBelow(const QString& folder, SizedFiles& files)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.emplace_back(it.fileInfo().size(), path);
    }
}

// Files this large are unlinked while held open and closed on a thread of
// their own: the name goes at once, and the file system's freeing of the
// blocks and the cached pages (about a quarter of a second for each
// gigabyte here, hardly faster side by side) happens at the close, after
// the caller has moved on.
constexpr qint64 DeferredFreeBytes = qint64(64) << 20;

// The regular file at `path` opened, when it has at least DeferredFreeBytes;
// -1 otherwise.
int holdLargeFile(const QString& path, qint64 size)
{
    if (size < DeferredFreeBytes) {
        return -1;
    }
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat status {};
    if (fd >= 0 && (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void closeAll(const std::vector<int>& held)
{
    for (const int fd : held) {
        ::close(fd);
    }
}

void closeLater(const std::vector<int>& held)
{
    if (held.empty()) {
        return;
    }
    try {
        std::thread(closeAll, held).detach();
    } catch (const std::system_error&) {
        closeAll(held);
    }
}

void unlinkSideBySide(const SizedFiles& files)
{
    std::atomic<size_t> next{0};
    std::mutex heldMutex;
    std::vector<int> held;
    const auto work = [&] {
        for (size_t i = next++; i < files.size(); i = next++) {
            const int fd = holdLargeFile(files[i].second, files[i].first);
            const bool removed = QFile::remove(files[i].second);
            if (fd >= 0 && removed) {
                const std::lock_guard lock(heldMutex);
                held.push_back(fd);
            } else if (fd >= 0) {
                ::close(fd);
            }
        }
    };
    std::vector<std::thread> helpers;
    const size_t count = std::min<size_t>(TreeRemoval::Threads, files.size());
    try {
        for (size_t i = 1; i < count; ++i) {
            helpers.emplace_back(work);
        }
    } catch (const std::system_error&) {
        // Without a helper thread, this one removes them all.
    }
    work();
    for (std::thread& helper : helpers) {
        helper.join();
    }
    closeLater(held);
}

}  // namespace

void TreeRemoval::removeFiles(const QStringList& paths)
{
    SizedFiles files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.exists() || info.isSymLink()) {
            files.emplace_back(info.isSymLink() ? 0 : info.size(), path);
        }
    }
    largestFirst(files);
    unlinkSideBySide(files);
}

bool TreeRemoval::removeRecursively(const QString& path)
{
    return removeAll({path});
}

bool TreeRemoval::removeAll(const QStringList& paths)
{
    // Files and links given themselves go in the same pass as the files
    // below the folders.
    SizedFiles files;
    QStringList folders;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isSymLink() || (info.exists() && !info.isDir())) {
            files.emplace_back(info.isSymLink() ? 0 : info.size(), path);
        } else if (info.exists()) {
            addFilesBelow(path, files);
            folders << path;
        }
    }
    largestFirst(files);
    unlinkSideBySide(files);
    bool removed = true;
    for (const QString& folder : folders) {
        removed = QDir(folder).removeRecursively() && removed;
    }
    for (const QString& path : paths) {
        const QFileInfo info(path);
        removed = removed && !info.exists() && !info.isSymLink();
    }
    return removed;
}
