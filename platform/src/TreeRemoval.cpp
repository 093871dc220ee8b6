#include "platform/TreeRemoval.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The regular files below `folder` (links not followed), the largest first.
std::vector<std::pair<qint64, QString>> filesBelow(const QString& folder)
{
    std::vector<std::pair<qint64, QString>> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.emplace_back(it.fileInfo().size(), path);
    }
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    return files;
}

void unlinkSideBySide(const std::vector<std::pair<qint64, QString>>& files)
{
    std::atomic<size_t> next{0};
    const auto work = [&files, &next] {
        for (size_t i = next++; i < files.size(); i = next++) {
            QFile::remove(files[i].second);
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
}

}  // namespace

void TreeRemoval::removeFiles(const QStringList& paths)
{
    std::vector<std::pair<qint64, QString>> files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.exists() || info.isSymLink()) {
            files.emplace_back(info.isSymLink() ? 0 : info.size(), path);
        }
    }
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    unlinkSideBySide(files);
}

bool TreeRemoval::removeRecursively(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isDir())) {
        return QFile::remove(path);
    }
    if (!info.exists()) {
        return true;
    }
    unlinkSideBySide(filesBelow(path));
    return QDir(path).removeRecursively();
}
