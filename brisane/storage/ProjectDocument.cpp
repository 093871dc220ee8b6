/*
 * Reads and writes a project's "project.data" archive. A load goes readDocumentAtPath, which reads
 * the file with a size bound, then rootsOfArchive, which decodes it and keeps it only when both
 * roots are there; loadDocumentAtPath then joins the roots, points each saved object at its copy
 * in the folder and rebuilds media and edits. A save builds the archive with archivedProject and
 * writes it with writeArchive. Both test hooks are state shared by the whole process, behind one
 * mutex; callers get copies of them, so a hook always runs with the mutex released.
 */
#include "storage/ProjectDocument.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>

#include "media/RenderItem.h"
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
#include "storage/ProjectCopies.h"

namespace {

// The largest "project.data" read; the archive reader refuses more anyway.
constexpr qint64 MaximumDataFileSize = qint64(128) << 20;

// What tests put in place of the archive's write and before the commit.
QMutex hooksLock;
ProjectDocument::ArchiveWriter archiveWriter;
ProjectDocument::CommitHook beforeCommit;

// Copies the hook while holding the lock and returns the copy, so the caller runs it unlocked; a
// hook that itself calls setArchiveWriter or setBeforeCommit cannot block on the non-recursive
// mutex.
template <class Hook>
Hook hooked(const Hook& hook)
{
    QMutexLocker lock(&hooksLock);
    return hook;
}

// A null `error` means the caller wants no text, only the nullopt.
void setError(QString* error, const QString& text)
{
    if (error) {
        *error = text;
    }
}

}  // namespace

// Two entries, under the same keys rootsOfArchive looks up, so a written archive decodes back into
// the same pair.
QByteArray ProjectDocument::archivedProject(const ProjectRoots& roots)
{
    Value::Dictionary root;
    root.insert(MediaKey, Value(roots.media));
    root.insert(DiscKey, Value(roots.disc));
    return KeyedArchiver::archivedData(Value(root));
}

bool ProjectDocument::writeArchive(const QString& path, const QByteArray& data, QString* reason)
{
    // A set writer replaces the synced write entirely.
    if (const ArchiveWriter writer = hooked(archiveWriter)) {
        return writer(path, data);
    }
    const WholeFileCopy::Result result = WholeFileCopy::writeSynced(path, data);
    *reason = result.reason;
    return bool(result);
}

void ProjectDocument::loadFileSourceWithProject(const ProjectRoots& roots, const QString& folder)
{
    // `saving` is false here, so listing the copies does not tell clips to keep their subtitle
    // text, which is done only for a save.
    for (const ProjectCopies::Copy& copy : ProjectCopies::of(roots, false)) {
        copy.point(folder);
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
    // The bounded read fails for a missing file, anything that is not a regular file, or one over
    // 128 MiB, with `reason` saying which.
    if (!data) {
        setError(error, QStringLiteral("\"%1\" cannot be read: %2.").arg(DataFileName, reason));
        return std::nullopt;
    }
    return rootsOfArchive(*data, error);
}

std::optional<ProjectRoots> ProjectDocument::rootsOfArchive(const QByteArray& data, QString* error)
{
    const auto result = KeyedUnarchiver::unarchive(data);
    if (!result.root || !result.root->isDictionary()) {
        setError(error, QStringLiteral("\"%1\" is damaged.").arg(DataFileName));
        return std::nullopt;
    }
    const auto& root = result.root->dictionary();
    ProjectRoots roots{root.value(MediaKey).objectAs<DataResource>(),
                       root.value(DiscKey).objectAs<DVDResource>()};
    // Half a project is never returned: a missing root fails the whole load.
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
    // The media root is joined to the disc root before any copy is re-pointed or any clip rebuilt.
    roots->media->setDvdResource(roots->disc);
    // Re-pointing comes before the rebuilds below, so they see the copies' paths in `folder`.
    loadFileSourceWithProject(*roots, folder);
    for (const auto& source : roots->media->sectionDataResourceArray()) {
        for (const auto& section : source->mediaSectionArray()) {
            // Sections with no clip are skipped.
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
    QMutexLocker lock(&hooksLock);
    archiveWriter = std::move(writer);
}

void ProjectDocument::setBeforeCommit(CommitHook hook)
{
    QMutexLocker lock(&hooksLock);
    beforeCommit = std::move(hook);
}

// Does nothing when no hook is set.
void ProjectDocument::runBeforeCommit(const QString& project)
{
    if (const CommitHook hook = hooked(beforeCommit)) {
        hook(project);
    }
}
