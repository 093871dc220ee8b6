#include "storage/ProjectDocument.h"

#include <stdio.h>
#include <sys/stat.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "media/RenderItem.h"
#include "media/SlideshowFiles.h"
#include "model/CustomButtonImageResource.h"
#include "model/DVDFileSource.h"
#include "model/DVDPage.h"
#include "model/DVDPageItem.h"
#include "model/DVDResource.h"
#include "model/DataResource.h"
#include "model/MediaData.h"
#include "model/MediaSectionItem.h"
#include "model/MusicData.h"
#include "model/SectionDataResource.h"
#include "platform/BoundedFile.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/WholeFileCopy.h"
#include "storage/CarriedEntries.h"
#include "storage/OwnCopies.h"
#include "storage/ProjectSaveLock.h"
#include "storage/ProjectSiblings.h"
#include "storage/ProjectSwap.h"
#include "storage/SaveLeftovers.h"
#include "storage/SaveRoom.h"
#include "storage/SaveWorkFolder.h"

namespace {

// The largest "project.data" read; the archive reader refuses more anyway.
constexpr qint64 MaximumDataFileSize = qint64(128) << 20;

QMutex writerLock;
ProjectDocument::ArchiveWriter archiveWriter;

struct SavedObjects {
    QList<std::shared_ptr<DVDFileSource>> files;
    QList<std::shared_ptr<RenderItem>> slideshows;
};

// The saved objects in their order (see the header).
SavedObjects savedObjects(const ProjectRoots& roots)
{
    SavedObjects saved;
    if (roots.media) {
        for (const auto& source : roots.media->sectionDataResourceArray()) {
            if (source->fileSource()) {
                saved.files << source->fileSource();
            }
            if (source->imageSource()) {
                saved.slideshows << source->imageSource();
            }
        }
    }
    if (roots.disc) {
        for (const auto& page : roots.disc->pageArray()) {
            if (page->music() && page->music()->fileSource()) {
                saved.files << page->music()->fileSource();
            }
        }
        for (const auto& button : roots.disc->customButtonImageResourceArray()) {
            const auto custom = std::dynamic_pointer_cast<CustomButtonImageResource>(button);
            if (custom && custom->fileSource()) {
                saved.files << custom->fileSource();
            }
        }
    }
    if (roots.media) {
        for (const auto& source : roots.media->sectionDataResourceArray()) {
            for (const auto& section : source->mediaSectionArray()) {
                const auto clip = section->associatedMedia();
                if (const auto subtitle = clip ? clip->subtitleFileSource() : nullptr) {
                    saved.files << subtitle;
                }
            }
        }
    }
    return saved;
}

// Writes `data` at `path` in one step: whole and synced under a hidden
// name beside it, then renamed (QSaveFile would not tell a failed sync).
// Writes `data` whole and synced beside `path`, then renames it there;
// false with `reason` (what the system said) when any step failed.
bool writeAtomically(const QString& path, const QByteArray& data, QString* reason)
{
    const QFileInfo target(path);
    const QString written =
        target.dir().filePath(QLatin1Char('.') + target.fileName() + QLatin1Char('-') +
                              QString::number(QRandomGenerator::system()->generate64(), 16));
    const WholeFileCopy::Result result = WholeFileCopy::writeSynced(written, data);
    if (!result) {
        *reason = result.reason;
        return false;
    }
    if (::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()) !=
        0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(written);
        return false;
    }
    return true;
}

bool writeArchive(const QString& path, const QByteArray& data, QString* reason)
{
    ProjectDocument::ArchiveWriter writer;
    {
        QMutexLocker lock(&writerLock);
        writer = archiveWriter;
    }
    return writer ? writer(path, data) : writeAtomically(path, data, reason);
}

void setError(QString* error, const QString& text)
{
    if (error) {
        *error = text;
    }
}

void appendLeftovers(QStringList* leftovers, const QStringList& more)
{
    if (leftovers) {
        leftovers->append(more);
    }
}

// One file a save puts into the project folder: `source` at `target`.
struct PlannedCopy {
    QString source;
    QString target;
};

// Where the copy of `file` goes in the project folder `folder`.
QString copyTarget(const QString& folder, const DVDFileSource& file)
{
    return QDir(folder).filePath(DVDFileSource::FolderName + QLatin1Char('/') +
                                 file.savedFileName());
}

QList<PlannedCopy> plannedCopies(const SavedObjects& saved, const QString& folder)
{
    const QDir project(folder);
    QList<PlannedCopy> copies;
    for (const auto& file : saved.files) {
        copies.append({file->path(), copyTarget(folder, *file)});
    }
    for (const auto& slideshow : saved.slideshows) {
        const QDir audio(project.filePath(SlideshowFiles::AudioFolderName));
        for (const auto& item : slideshow->audioItems()) {
            copies.append({item->path(), audio.filePath(item->itemPathName())});
        }
        const QDir photos(project.filePath(SlideshowFiles::PhotoFolderName));
        for (const auto& photo : slideshow->mtAryPhotoItems()) {
            copies.append({photo->strImagePath(), photos.filePath(photo->strSavedName())});
        }
    }
    return copies;
}

std::optional<dev_t> deviceOf(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    return status.st_dev;
}

// Whether files in `folder` can be hard links of one another (exFAT and FAT
// have none): tried on a file of its own, removed again.
bool hardLinksWorkIn(const QString& folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".brisane-link-probe-XXXXXX")));
    if (!probe.open()) {
        return false;
    }
    const QString link = probe.fileName() + QStringLiteral("-link");
    std::error_code code;
    std::filesystem::create_hard_link(QFile::encodeName(probe.fileName()).toStdString(),
                                      QFile::encodeName(link).toStdString(), code);
    QFile::remove(link);
    return !code;
}

// The volume a save writes to: its device, whether it has hard links and
// the block its files are counted in.
struct Volume {
    std::optional<dev_t> device;
    bool hardLinks = false;
    qint64 block = 4096;
};

Volume volumeOf(const QString& folder)
{
    const int block = QStorageInfo(folder).blockSize();
    return {deviceOf(folder), hardLinksWorkIn(folder), block > 0 ? block : 4096};
}

qint64 roundedToBlocks(qint64 bytes, qint64 block)
{
    return (bytes + block - 1) / block * block;
}

// The bytes a save into `folder` writes: the archive, the project's folders
// and every copy that cannot be a hard link (its file lies on another
// volume, or the volume has no hard links); `copies` tells whether there is
// any such copy.
qint64 roomNeeded(const SavedObjects& saved, const QString& folder, const Volume& volume,
                  qint64 archiveSize, bool* copies)
{
    *copies = false;
    qint64 needed = roundedToBlocks(archiveSize, volume.block) + 3 * volume.block;
    for (const PlannedCopy& copy : plannedCopies(saved, folder)) {
        const QFileInfo source(copy.source);
        if (copy.source.isEmpty() || !source.isFile() || QFileInfo::exists(copy.target)) {
            continue;
        }
        if (!volume.hardLinks || !volume.device || deviceOf(copy.source) != volume.device) {
            needed += roundedToBlocks(source.size(), volume.block);
            *copies = true;
        }
    }
    return needed;
}

// The clips whose subtitle copy a save writes from the text they hold (see
// MediaData::keepSubtitleText); run before the project is archived.
QList<std::shared_ptr<MediaData>> clipsKeepingSubtitleText(const ProjectRoots& roots)
{
    QList<std::shared_ptr<MediaData>> clips;
    if (!roots.media) {
        return clips;
    }
    for (const auto& source : roots.media->sectionDataResourceArray()) {
        for (const auto& section : source->mediaSectionArray()) {
            const auto clip = section->associatedMedia();
            if (clip && clip->keepSubtitleText()) {
                clips << clip;
            }
        }
    }
    return clips;
}

// Every copy, then "project.data". The project's own copies that `own`
// took stay as they were taken: what is at their source's name now is no
// newer version of them.
bool writeProject(const SavedObjects& saved, const QList<std::shared_ptr<MediaData>>& subtitleTexts,
                  const QString& folder, const QByteArray& archive, const OwnCopies* own,
                  QString* error)
{
    for (const auto& file : saved.files) {
        if (own && own->took(copyTarget(folder, *file))) {
            continue;
        }
        if (!file->saveSourceAtPath(folder) && QFileInfo::exists(file->path())) {
            setError(error, QStringLiteral("\"%1\" could not be copied.").arg(file->path()));
            return false;
        }
    }
    for (const auto& clip : subtitleTexts) {
        if (!clip->saveSubtitleTextAtPath(folder)) {
            setError(
                error,
                QStringLiteral("The subtitle of \"%1\" could not be written.").arg(clip->name()));
            return false;
        }
    }
    for (const auto& slideshow : saved.slideshows) {
        if (!slideshow->saveSourceAtPath(folder)) {
            // Only a file that is there and was not copied fails the save:
            // the missing ones were refused or let go before.
            for (const PlannedCopy& copy : plannedCopies({{}, {slideshow}}, folder)) {
                if (QFileInfo(copy.source).isFile() && !QFileInfo(copy.target).isFile()) {
                    setError(error, QStringLiteral("\"%1\" could not be copied.").arg(copy.source));
                    return false;
                }
            }
        }
    }
    const QString dataPath = QDir(folder).filePath(ProjectDocument::DataFileName);
    QString reason;
    if (!writeArchive(dataPath, archive, &reason)) {
        const QString written =
            QStringLiteral("\"%1\" could not be written").arg(ProjectDocument::DataFileName);
        setError(error, reason.isEmpty() ? written + QLatin1Char('.')
                                         : QStringLiteral("%1: %2.").arg(written, reason));
        return false;
    }
    return true;
}

// The previous folder's own copies among `copies`, before anything else:
// linked, or moved where files cannot be hard links, so that only what is
// new needs room (and a copy). A name that two sources would take (a file
// imported again, changed, under the path of an earlier import) is left to
// the copies, which keep the newer.
void takeOwnCopies(const QList<PlannedCopy>& copies, const Volume& volume, OwnCopies& own)
{
    QHash<QString, QString> sourceOf;
    QSet<QString> shared;
    for (const PlannedCopy& copy : copies) {
        if (sourceOf.value(copy.target, copy.source) != copy.source) {
            shared.insert(copy.target);
        }
        sourceOf.insert(copy.target, copy.source);
    }
    const auto way = volume.hardLinks ? OwnCopies::Way::Link : OwnCopies::Way::Move;
    for (const PlannedCopy& copy : copies) {
        if (!shared.contains(copy.target)) {
            own.take(copy.source, copy.target, way);
        }
    }
}

// Every path below `folder`, hidden ones included, links not followed.
QSet<QString> entriesBelow(const QString& folder)
{
    QSet<QString> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        entries.insert(it.next());
    }
    return entries;
}

// Removes what appeared below `folder` since `before` was listed, deepest first.
void removeEntriesNotIn(const QString& folder, const QSet<QString>& before)
{
    QStringList added;
    for (const QString& entry : entriesBelow(folder)) {
        if (!before.contains(entry)) {
            added.append(entry);
        }
    }
    std::sort(added.begin(), added.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& entry : added) {
        const QFileInfo info(entry);
        if (info.isDir() && !info.isSymLink()) {
            QDir().rmdir(entry);
        } else {
            QFile::remove(entry);
        }
    }
}

// What a save writes beside the project into its folder, counted in its
// room check: the entries carried from `previous` (none when empty).
struct AlsoWritten {
    QString previous;
    // Answers what the whole save needs.
    qint64* needed = nullptr;
    // Answers whether the project's files were copied in full (not linked):
    // the caller then syncs the volume. Without it, the save does.
    bool* copied = nullptr;
    // Takes the project's own copies from `previous` first (OwnCopies).
    OwnCopies* own = nullptr;
};

// saveDocumentAtPath, with the room for `also` counted too.
bool writeDocument(const ProjectRoots& roots, const QString& folder, QString* error,
                   ProjectDocument::MissingFiles missing, const AlsoWritten& also)
{
    if (missing == ProjectDocument::MissingFiles::Refuse) {
        const QStringList absent = ProjectDocument::missingSourceFiles(roots);
        if (!absent.isEmpty()) {
            setError(error, ProjectDocument::missingFilesText(absent));
            return false;
        }
    }
    const bool madeFolder = !QFileInfo::exists(folder) && !QFileInfo(folder).isSymLink();
    if (madeFolder && !QDir().mkpath(folder)) {
        setError(error, QStringLiteral("The folder could not be created."));
        return false;
    }
    // What was there before: a failed save removes everything else it wrote.
    const QSet<QString> before = madeFolder ? QSet<QString>() : entriesBelow(folder);
    const QList<std::shared_ptr<MediaData>> subtitleTexts = clipsKeepingSubtitleText(roots);
    const QByteArray archive = ProjectDocument::archivedProject(roots);
    const SavedObjects saved = savedObjects(roots);
    const Volume volume = volumeOf(folder);
    if (also.own) {
        takeOwnCopies(plannedCopies(saved, folder), volume, *also.own);
    }
    bool copies = false;
    qint64 needed = roomNeeded(saved, folder, volume, archive.size(), &copies);
    if (!also.previous.isEmpty() && volume.device) {
        needed += CarriedEntries::roomNeeded(also.previous, *volume.device, volume.hardLinks,
                                             volume.block);
    }
    if (also.needed) {
        *also.needed = needed;
    }
    if (also.copied) {
        *also.copied = copies;
    }
    const bool written = SaveRoom::roomIsFree(folder, needed, error) &&
                         writeProject(saved, subtitleTexts, folder, archive, also.own, error) &&
                         (also.copied || !copies || SaveRoom::volumeTookAll(folder, needed, error));
    if (written) {
        return true;
    }
    if (also.own) {
        also.own->moveBack();
    }
    if (madeFolder) {
        QDir(folder).removeRecursively();
    } else {
        removeEntriesNotIn(folder, before);
    }
    // Left free once the partial copies are gone, yet too little: a save
    // that ran out of room says so, and how much it needs.
    if (SaveRoom::hasTooLittleRoom(folder, SaveRoom::withMargin(needed))) {
        setError(error, SaveRoom::fullDiskMessage(folder, needed));
    }
    return false;
}

}  // namespace

QString ProjectDocument::documentExtension()
{
    return QStringLiteral("brisane");
}

QString ProjectDocument::projectName(const QString& folder)
{
    QString name = QFileInfo(QDir::cleanPath(folder)).fileName();
    const QString suffix = QStringLiteral(".") + documentExtension();
    if (name.endsWith(suffix) && name.size() > suffix.size()) {
        name.chop(suffix.size());
    }
    return name;
}

QString ProjectDocument::projectFolderForChosenPath(const QString& chosen)
{
    if (chosen.isEmpty()) {
        return {};
    }
    const QString clean = QDir::cleanPath(chosen);
    const QFileInfo info(clean);
    if (info.fileName() == DataFileName && !info.isDir()) {
        return info.absolutePath();
    }
    return info.absoluteFilePath();
}

QByteArray ProjectDocument::archivedProject(const ProjectRoots& roots)
{
    Value::Dictionary root;
    root.insert(MediaKey, Value(roots.media));
    root.insert(DiscKey, Value(roots.disc));
    return KeyedArchiver::archivedData(Value(root));
}

bool ProjectDocument::saveDocumentAtPath(const ProjectRoots& roots, const QString& folder,
                                         QString* error, MissingFiles missing)
{
    return writeDocument(roots, folder, error, missing, {});
}

namespace {

// A folder's identity on its volume, to tell whether a path still leads to it.
struct FolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FolderIdentity&) const = default;
};

std::optional<FolderIdentity> identityOf(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        return std::nullopt;
    }
    return FolderIdentity{status.st_dev, status.st_ino};
}

// Where a save began: the project folder (when there was one) and the
// folder it lies in.
struct SavePlace {
    QString project;
    std::optional<FolderIdentity> projectFolder;
    std::optional<FolderIdentity> parentFolder;

    static SavePlace of(const QString& project)
    {
        return {project, identityOf(project), identityOf(QFileInfo(project).absolutePath())};
    }
    // Why the save failed when either folder was moved or deleted since.
    QString movedAway() const
    {
        if (projectFolder && identityOf(project) != projectFolder) {
            return QStringLiteral(
                       "The project folder \"%1\" was moved or deleted while it was "
                       "saved.")
                .arg(project);
        }
        const QString parent = QFileInfo(project).absolutePath();
        if (identityOf(parent) != parentFolder) {
            return QStringLiteral(
                       "The folder \"%1\" was moved or deleted while the project was "
                       "saved into it.")
                .arg(parent);
        }
        return {};
    }
};

// Whether the leftovers of earlier saves beside the project folder
// `project` were removed before the save (SaveLeftovers::beforeSave, looked
// at here when the caller did not).
bool leftoversRemoved(const QString& project, ProjectDocument::EarlierLeftovers earlier,
                      QStringList* leftovers)
{
    if (earlier != ProjectDocument::EarlierLeftovers::NotLookedAt) {
        return earlier == ProjectDocument::EarlierLeftovers::Removed;
    }
    const SaveLeftovers::BeforeSave before = SaveLeftovers::beforeSave(project);
    appendLeftovers(leftovers, before.unremoved);
    return before.removed;
}

// ProjectDocument::saveAndReplace into the real project folder `target`,
// whose parent is there. `swapped` tells whether the new folder took the
// project's place.
bool replaceProject(const ProjectRoots& roots, const QFileInfo& target, QString* error,
                    ProjectDocument::MissingFiles missing, QStringList* leftovers,
                    const std::function<bool()>& mayReplace,
                    ProjectDocument::EarlierLeftovers earlier, bool* swapped)
{
    const QString parent = target.absolutePath();
    const QString finalPath = target.absoluteFilePath();
    const bool cleaned = leftoversRemoved(finalPath, earlier, leftovers);
    std::unique_ptr<SaveWorkFolder> fresh = SaveWorkFolder::create(finalPath, error);
    if (!fresh) {
        return false;
    }
    // What the user keeps in the project folder is counted in the room check.
    qint64 needed = 0;
    bool copied = false;
    OwnCopies ownCopies(finalPath, fresh->path(), fresh->isLocked());
    const AlsoWritten carried{target.isDir() ? finalPath : QString(), &needed, &copied,
                              target.isDir() ? &ownCopies : nullptr};
    if (!writeDocument(roots, fresh->path(), error, missing, carried)) {
        return false;
    }
    QString readBack;
    if (!ProjectDocument::readDocumentAtPath(fresh->path(), &readBack)) {
        setError(error,
                 QStringLiteral("The saved project could not be read back: %1").arg(readBack));
        return false;
    }
    if (mayReplace && !mayReplace()) {
        return false;
    }
    CarriedEntries::Copies copies;
    CarriedEntries::Taken taken;
    if (target.isDir() &&
        !CarriedEntries::carry(finalPath, fresh->path(), error, &copies, &taken)) {
        // The volume filled meanwhile (another program wrote to it): said as
        // a full disk, once the partial copies are gone.
        ownCopies.moveBack();
        fresh.reset();
        if (copies.diskFull || SaveRoom::hasTooLittleRoom(parent, SaveRoom::withMargin(needed))) {
            setError(error, SaveRoom::fullDiskMessage(parent, needed));
        }
        return false;
    }
    const bool done =
        ProjectSwap::swapIn(*fresh, target, {copied || copies.made, needed, taken, cleaned}, error,
                            leftovers, mayReplace, swapped);
    // Once the new folder is the project, its own copies stay in it,
    // whatever failed after.
    if (*swapped) {
        ownCopies.keep();
    }
    return done;
}

}  // namespace

bool ProjectDocument::saveAndReplace(const ProjectRoots& roots, const QString& destination,
                                     QString* error, MissingFiles missing, QStringList* leftovers,
                                     const std::function<bool()>& mayReplace,
                                     EarlierLeftovers earlier)
{
    // Through a link the real project is saved, never the link replaced.
    const QFileInfo target(SaveWorkFolder::realProjectPath(destination));
    const QString parent = target.absolutePath();
    if (!QFileInfo(parent).isDir()) {
        setError(error, QStringLiteral("The folder \"%1\" does not exist.").arg(parent));
        return false;
    }
    const SavePlace place = SavePlace::of(target.absoluteFilePath());
    QString failure;
    bool swapped = false;
    if (replaceProject(roots, target, &failure, missing, leftovers, mayReplace, earlier,
                       &swapped)) {
        return true;
    }
    // A step that failed because the folders moved under it says that; once
    // the new folder is in the project's place, the project folder is
    // another one by its own doing.
    const QString moved = failure.isEmpty() || swapped ? QString() : place.movedAway();
    setError(error, moved.isEmpty() ? failure : moved);
    return false;
}

QStringList ProjectDocument::missingSourceFiles(const ProjectRoots& roots)
{
    QSet<QString> fromText;
    for (const auto& clip : clipsKeepingSubtitleText(roots)) {
        fromText.insert(clip->subtitleFileSource()->path());
    }
    QStringList missing;
    for (const PlannedCopy& copy : plannedCopies(savedObjects(roots), QString())) {
        if (!QFileInfo(copy.source).isFile() && !fromText.contains(copy.source) &&
            !missing.contains(copy.source)) {
            missing << copy.source;
        }
    }
    return missing;
}

QString ProjectDocument::missingFilesText(const QStringList& missing)
{
    return QStringLiteral(
               "These files of the project are missing, so the save cannot copy "
               "them (moved or removed while the project was open?):\n") +
           missing.join(QLatin1Char('\n'));
}

void ProjectDocument::loadFileSourceWithProject(const ProjectRoots& roots, const QString& folder)
{
    const SavedObjects saved = savedObjects(roots);
    for (const auto& file : saved.files) {
        file->loadSourceAtPath(folder);
    }
    for (const auto& slideshow : saved.slideshows) {
        slideshow->loadSourceAtPath(folder);
    }
}

std::optional<ProjectRoots> ProjectDocument::readDocumentAtPath(const QString& folder,
                                                                QString* error)
{
    // Only a regular file, and no more than an archive can hold: a pipe or a
    // link to a device in its place must neither block nor fill memory.
    QString reason;
    const auto data =
        BoundedFile::read(QDir(folder).filePath(DataFileName), MaximumDataFileSize, &reason);
    if (!data) {
        setError(error, QStringLiteral("\"%1\" cannot be read: %2.").arg(DataFileName, reason));
        return std::nullopt;
    }
    const auto result = KeyedUnarchiver::unarchive(*data);
    if (!result.root || !result.root->isDictionary()) {
        setError(error, QStringLiteral("\"%1\" is damaged.").arg(DataFileName));
        return std::nullopt;
    }
    const auto& root = result.root->dictionary();
    ProjectRoots roots{root.value(MediaKey).objectAs<DataResource>(),
                       root.value(DiscKey).objectAs<DVDResource>()};
    if (!roots.media || !roots.disc) {
        setError(error, QStringLiteral("\"%1\" does not hold a project.").arg(DataFileName));
        return std::nullopt;
    }
    return roots;
}

std::optional<ProjectRoots> ProjectDocument::loadDocumentAtPath(const QString& folder,
                                                                QString* error)
{
    auto roots = readDocumentAtPath(folder, error);
    if (!roots) {
        return std::nullopt;
    }
    roots->media->setDvdResource(roots->disc);
    loadFileSourceWithProject(*roots, folder);
    for (const auto& source : roots->media->sectionDataResourceArray()) {
        for (const auto& section : source->mediaSectionArray()) {
            if (const auto clip = section->associatedMedia()) {
                clip->loadVCMovieFromProject(roots->disc->dvdVideoSize());
            }
        }
    }
    for (const auto& page : roots->disc->pageArray()) {
        if (page->music()) {
            page->music()->loadVCMovieFromProject();
        }
        for (const auto& item : page->itemArray()) {
            item->updateAllEditToItem();
        }
    }
    return roots;
}

void ProjectDocument::setArchiveWriter(ArchiveWriter writer)
{
    QMutexLocker lock(&writerLock);
    archiveWriter = std::move(writer);
}

void ProjectDocument::setBeforeSwap(SwapHook hook)
{
    ProjectSwap::setBeforeSwap(std::move(hook));
}
