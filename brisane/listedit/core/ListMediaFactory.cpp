#include "listedit/core/ListMediaFactory.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>

#include "listedit/core/ListSelection.h"
#include "lumenta/LMDVD.h"
#include "lumenta/LMMediaSource.h"
#include "media/PhotoItem.h"
#include "media/RenderItem.h"
#include "model/DVDFileSource.h"
#include "model/DVDPageData.h"
#include "model/DVDTitleData.h"
#include "model/DataResource.h"
#include "model/MediaSectionItem.h"
#include "model/SectionDataResource.h"
#include "platform/FileStamp.h"
#include "platform/ThreadBudget.h"

namespace {

// Why the path cannot be a title's source as part of an authored DVD: a DVD
// folder, its VIDEO_TS folder, a file inside that (a .VOB, .IFO or .BUP),
// or a DVD image, each told by what it holds whatever its name. Empty for
// any other path. A project saves and produces from single video files;
// the titles of an authored disc are not read as sources.
QString authoredDiscRefusal(const QString& path)
{
    const QFileInfo info(path);
    // The folder holding the file holds VIDEO_TS.IFO itself.
    const bool inDiscFolder =
        !info.isDir() && LMDVD::folderRoot(info.absolutePath()) == info.absolutePath();
    if (!inDiscFolder && !LMMediaSource::mediaWithPath(path)->isDVD()) {
        return {};
    }
    const QString what =
        info.isDir() || inDiscFolder ? QStringLiteral("folder") : QStringLiteral("image");
    return QStringLiteral("a DVD %1 cannot be added: add the videos the disc was made from")
        .arg(what);
}

// The threads photos are read on, apart from Qt's shared pool: Qt's own
// painting and image conversion on the main thread hand parts of their work
// to the shared pool and wait for them, and a photo read there would hold
// a thread for as long as it waits on the decode budget and decodes.
QThreadPool& photoReaders()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(ThreadBudget::cores());
        return true;
    }();
    Q_UNUSED(sized);
    return pool;
}

// The clip of a section over the whole source, the section not yet
// appended to the source's sections; null with why in `reason`.
MediaData::Ptr cutClip(const std::shared_ptr<SectionDataResource>& source, const QSizeF& canvas,
                       std::shared_ptr<MediaSectionItem>& section, QString& reason)
{
    if (source->fileSource()) {
        reason = authoredDiscRefusal(source->fileSource()->path());
        if (!reason.isEmpty()) {
            return nullptr;
        }
    }
    section = source->createMediaSectionItem(&reason);
    return section ? section->createMediaData(canvas, &reason) : nullptr;
}

// The clip of a section over the whole source; null with why in `reason`.
// A file that changes while it is read (a recorder still writes it) is
// refused whatever was read of it: its length is not known yet.
ListMediaFactory::MadeClip makeClip(const std::shared_ptr<SectionDataResource>& source,
                                    const QSizeF& canvas, QString& reason)
{
    if (!source) {
        reason = QStringLiteral("the file cannot be opened");
        return {};
    }
    const QString path = source->fileSource() ? source->fileSource()->path() : QString();
    const FileStamp before = FileStamp::of(path);
    std::shared_ptr<MediaSectionItem> section;
    const MediaData::Ptr clip = cutClip(source, canvas, section, reason);
    if (before.isValid() && FileStamp::of(path) != before) {
        reason = QStringLiteral(
            "the file is still being written (its size or time changed while it was read): add "
            "it once it is complete");
        return {};
    }
    if (!clip) {
        return {};
    }
    source->mediaSectionArray().append(section);
    return {clip, source, {}};
}

QString refusalText(const QString& reason)
{
    return reason.isEmpty() ? QStringLiteral("the file cannot be used") : reason;
}

}  // namespace

ListMediaFactory::MadeClip ListMediaFactory::makeMediaDataWithResource(
    const std::shared_ptr<SectionDataResource>& source, const QSizeF& canvas)
{
    QString reason;
    return makeClip(source, canvas, reason);
}

ListMediaFactory::MadeClip ListMediaFactory::makeMediaDataWithPath(const QString& path,
                                                                   const QSizeF& canvas)
{
    QString reason;
    MadeClip made = makeClip(SectionDataResource::resourceWithPath(path), canvas, reason);
    if (!made) {
        made.refused.append({path, refusalText(reason)});
    }
    return made;
}

ListMediaFactory::MadeClip ListMediaFactory::makeMediaDataWithImagePaths(const QStringList& paths,
                                                                         const QSizeF& canvas)
{
    // Each picture is read once, on the photo readers side by side (the
    // picture reader keeps large photos decoded at once within its memory
    // bound), and taken in pick order.
    struct Read {
        QString path;
        std::shared_ptr<PhotoItem> photo;
        QString reason;
    };
    const QList<Read> reads =
        QtConcurrent::blockingMapped<QList<Read>>(&photoReaders(), paths, [](const QString& path) {
            Read read{path, nullptr, {}};
            read.photo = PhotoItem::itemWithPhotoPath(path, &read.reason,
                                                      BoundedImage::Decoding::SideBySide);
            return read;
        });
    QList<ImportRefusal> refused;
    QList<std::shared_ptr<PhotoItem>> photos;
    for (const Read& read : reads) {
        if (read.photo) {
            photos.append(read.photo);
        } else {
            refused.append({read.path, refusalText(read.reason)});
        }
    }
    MadeClip made;
    if (!photos.isEmpty()) {
        auto slideshow = RenderItem::create();
        slideshow->addPhotoItems(photos);
        auto source = std::make_shared<SectionDataResource>();
        source->setImageSource(slideshow);
        QString reason;
        made = makeClip(source, canvas, reason);
        if (!made) {
            for (const QString& path : paths) {
                if (std::none_of(refused.begin(), refused.end(),
                                 [&path](const ImportRefusal& r) { return r.path == path; })) {
                    refused.append({path, refusalText(reason)});
                }
            }
        }
    }
    made.refused = refused;
    return made;
}

QString ListMediaFactory::describeRefusals(const QList<ImportRefusal>& refused)
{
    QStringList lines;
    for (const ImportRefusal& refusal : refused) {
        lines.append(
            QStringLiteral("%1: %2").arg(QFileInfo(refusal.path).fileName(), refusal.reason));
    }
    return lines.join(QLatin1Char('\n'));
}

void ListMediaFactory::registerSourceOfMedia(DataResource& project, const MadeClip& made)
{
    if (made) {
        project.addSectionDataResourceToArray(made.source);
    }
}

MediaData::Ptr ListMediaFactory::createMediaDataWithResource(
    DataResource& project, const std::shared_ptr<SectionDataResource>& source)
{
    const MadeClip made = makeMediaDataWithResource(source, project.discCanvasSize());
    registerSourceOfMedia(project, made);
    return made.media;
}

MediaData::Ptr ListMediaFactory::createMediaDataWithPath(DataResource& project, const QString& path)
{
    return createMediaDataWithResource(project, SectionDataResource::resourceWithPath(path));
}

MediaData::Ptr ListMediaFactory::createMediaDataWithImagePaths(DataResource& project,
                                                               const QStringList& paths)
{
    return createMediaDataWithResource(project, SectionDataResource::resourceWithImagePaths(paths));
}

std::shared_ptr<DVDTitleData> ListMediaFactory::createDVDTitleDataWithMedia(
    const MediaData::Ptr& clip)
{
    auto title = std::make_shared<DVDTitleData>();
    title->setName(QStringLiteral("Title _ 0"));
    if (clip) {
        title->mediaDataArray().append(clip);
        clip->flushSuperTitleData(title);
    }
    return title;
}

void ListMediaFactory::appendTitleToPage(const std::shared_ptr<DVDTitleData>& title,
                                         const std::shared_ptr<DVDPageData>& page)
{
    if (!title || !page) {
        return;
    }
    title->setSuperPage(page);
    page->titleDataArray().append(title);
}

std::shared_ptr<DVDPageData> ListMediaFactory::addMenuPageToArray(DataResource& project,
                                                                  ListSelection& selection)
{
    auto page = std::make_shared<DVDPageData>();
    project.addDvdPageToArray(page);
    selection.currentDVDPage = page;
    return page;
}
