/*
 * Rules of the burn settings sheet that need no window. They cover whether the project has clips
 * and the status text of the chosen output. They also cover checks on the output folder, limits
 * and cleaning of the disc name, and the choice of a fresh output path. Further rules measure free
 * space once per file system and format sizes. Each function works from its arguments and the file
 * system alone, with no shared state.
 */
#include "shell/core/BurnSettingRules.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <algorithm>

#include "model/DVDPageData.h"
#include "model/DVDTitleData.h"
#include "model/DataResource.h"
#include "shell/core/IBurnerState.h"

namespace BurnSettingRules {

bool hasMediaInList(const DataResource* media)
{
    if (!media) {
        return false;
    }
    const auto& pages = media->dvdPageArray();
    // Null pages and titles are skipped; one title with any clip is enough.
    return std::any_of(pages.begin(), pages.end(), [](const auto& page) {
        if (!page) {
            return false;
        }
        const auto& titles = page->titleDataArray();
        return std::any_of(titles.begin(), titles.end(), [](const auto& title) {
            return title && !title->mediaDataArray().isEmpty();
        });
    });
}

QString discStatus(bool hasMedia, const IBurnerState& burner, qint64 totalUsedSpace)
{
    // The first failing check wins. Example: no device and a non-blank disc give NoDevice.
    if (!hasMedia) {
        return NoMedia;
    }
    if (!burner.hasDevice()) {
        return NoDevice;
    }
    if (!burner.mediaIsPresent()) {
        return NoDisc;
    }
    if (!burner.mediaIsBlank()) {
        return NotBlank;
    }
    // Equal space passes; only strictly less is refused.
    if (burner.mediaWritableSpace() < totalUsedSpace) {
        return NoSpace;
    }
    return ReadyToBurn;
}

QString fileStatus(bool hasMedia, bool folderExists)
{
    if (!hasMedia) {
        return NoMedia;
    }
    return folderExists ? ReadyToBurn : NoDirectory;
}

bool isInsideFolder(const QString& path, const QString& folder)
{
    // canonicalFilePath is empty for a path that does not exist, which makes the answer false.
    const QString inner = QFileInfo(path).canonicalFilePath();
    const QString outer = QFileInfo(folder).canonicalFilePath();
    if (inner.isEmpty() || outer.isEmpty()) {
        return false;
    }
    // The added slash stops "/a/bc" from counting as inside "/a/b"; only a root path already ends
    // in one.
    return inner == outer ||
           inner.startsWith(outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/'));
}

QString outputFolderProblem(const QString& folder, const QString& projectFolder)
{
    if (!projectFolder.isEmpty() && isInsideFolder(folder, projectFolder)) {
        return QStringLiteral(
                   "%1 is inside the open project, whose folder each save writes anew. "
                   "Please choose an output Directory outside the project.")
            .arg(QDir::toNativeSeparators(folder));
    }
    // The template's X's become a unique name. The QTemporaryDir removes the folder when it goes
    // out of scope at the end of the function.
    const QTemporaryDir probe(QDir(folder).filePath(QStringLiteral(".brisane-output-XXXXXX")));
    if (!probe.isValid()) {
        return QStringLiteral(
                   "Nothing can be written into %1 (%2). Please choose another "
                   "output Directory.")
            .arg(QDir::toNativeSeparators(folder), probe.errorString());
    }
    return {};
}

QString discName(const QString& typed)
{
    return typed.isEmpty() ? DefaultDiscName : typed;
}

bool isNameTooLong(const QString& name)
{
    // Bytes, not characters: 16 "é" take 32 bytes and are too long.
    return name.toUtf8().size() > MaximumNameBytes;
}

QString nameTooLongText()
{
    return QStringLiteral("DVD Name is too long, the max length is %1 bytes .")
        .arg(MaximumNameBytes);
}

QString nameTooLongDetail(const QString& name)
{
    return QStringLiteral(
               "'%1' is too long: it takes %2 bytes (an accented letter takes 2, an "
               "emoji 4).")
        .arg(name)
        .arg(name.toUtf8().size());
}

QString fileNameComponent(const QString& name)
{
    QString component = name;
    component.replace(QLatin1Char('/'), QLatin1Char('_'));
    // QChar(u'\0') is a NUL character, replaced like "/".
    component.replace(QChar(u'\0'), QLatin1Char('_'));
    if (component.startsWith(QLatin1Char('.'))) {
        // Only the first character changes: ".." becomes "_.".
        component[0] = QLatin1Char('_');
    }
    return component;
}

namespace {

QString candidate(const QString& folder, const QString& name, int burnType, int counter)
{
    // Example: "My Disc" as an ISO gives "My Disc.iso", then "My Disc_1.iso"; disc and folder
    // outputs get no extension.
    QString file = counter == 0 ? name : QStringLiteral("%1_%2").arg(name).arg(counter);
    if (burnType == BurnPackage) {
        file += QStringLiteral(".dvdmedia");
    } else if (burnType == BurnIso) {
        file += QStringLiteral(".iso");
    }
    return QDir(folder).filePath(file);
}

bool takenAt(const QString& path)
{
    const QFileInfo info(path);
    // A dangling symbolic link fails exists(), which follows links, so isSymLink() still counts it
    // as taken.
    return info.exists() || info.isSymLink();
}

}  // namespace

QString uniqueOutputPath(const QString& folder, const QString& name, int burnType)
{
    const QString component = fileNameComponent(name);
    int counter = 0;
    QString path = candidate(folder, component, burnType, counter);
    // The counter grows until a free name turns up.
    while (takenAt(path)) {
        path = candidate(folder, component, burnType, ++counter);
    }
    return path;
}

qint64 neededSpace(qint64 totalUsedSpace)
{
    // Example: 1,000,000,001 gives 2,500,000,002.5, truncated to 2,500,000,002.
    return static_cast<qint64>(static_cast<double>(totalUsedSpace) * 2.5);
}

namespace {

QString nearestExisting(const QString& path)
{
    QFileInfo info(path);
    // Climbs parent by parent to the first existing path; it stops at the root or when a parent
    // equals its child.
    while (!info.exists() && !info.isRoot() && !info.absolutePath().isEmpty()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath()) {
            break;
        }
        info = QFileInfo(parent);
    }
    return info.absoluteFilePath();
}

}  // namespace

bool sameFileSystem(const QString& first, const QString& second)
{
    const QStorageInfo one(nearestExisting(first));
    const QStorageInfo two(nearestExisting(second));
    // Both the device and the mount root must match, and both must be readable.
    return one.isValid() && two.isValid() && one.device() == two.device() &&
           one.rootPath() == two.rootPath();
}

QStringList writtenFolders(int burnType, const QString& outputFolder, const QString& imageFolder,
                           const QString& tempRoot)
{
    QStringList folders;
    // A disc writes to the image folder, any other kind to the output folder; the temporary root
    // comes second either way.
    for (const QString& folder : {burnType == BurnDisc ? imageFolder : outputFolder, tempRoot}) {
        if (folder.isEmpty()) {
            continue;
        }
        // A folder on the same file system as one already listed is dropped, so free space is not
        // counted twice.
        const bool measured = std::any_of(folders.cbegin(), folders.cend(), [&](const QString& f) {
            return sameFileSystem(f, folder);
        });
        if (!measured) {
            folders.append(folder);
        }
    }
    return folders;
}

std::optional<qint64> freeBytesAt(const QString& path)
{
    const QStorageInfo storage(nearestExisting(path));
    if (!storage.isValid()) {
        return std::nullopt;
    }
    // bytesAvailable is the room open to this user, which can be less than the volume's total free
    // space.
    return storage.bytesAvailable();
}

QString spaceDisplayStringWithSize(qint64 bytes)
{
    // The bytes are divided as integers first. Example: 1,234,567,890 bytes give 1234 MB, then
    // 1.234, shown as "1.2 GB"; exactly 1000 MB stays "1000.0 MB".
    double size = static_cast<double>(bytes / 1000000);
    QString unit = QStringLiteral("MB");
    if (size > 1000.0) {
        size /= 1000.0;
        unit = QStringLiteral("GB");
    }
    return QString::asprintf("%.1f ", size) + unit;
}

}  // namespace BurnSettingRules
