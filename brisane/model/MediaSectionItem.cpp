/*
 * Turns a section of a source resource into a clip. createMediaData asks the parent resource for a
 * media item sized to a canvas and refuses the item when it has no video or lasts under a second.
 * It then fills the clip's path, name and preview and links clip and section to each other. The
 * section is saved through a property table of four properties, of which allCoderKeys names the
 * first three.
 */
#include "model/MediaSectionItem.h"

#include <QFileInfo>

#include "common/NamedImage.h"
#include "corvane/DVDMenu.h"
#include "media/RenderItem.h"
#include "model/DVDFileSource.h"
#include "model/MediaData.h"
#include "model/SectionDataResource.h"
#include "platform/ClassRegistry.h"

BRISANE_REGISTER_CLASS(MediaSectionItem)

namespace {

// A clip shorter than this (seconds) is refused; exactly this is kept.
constexpr double MinimumClipSeconds = 1.0;

}  // namespace

std::shared_ptr<MediaData> MediaSectionItem::createMediaData(QString* reason)
{
    // Without a canvas, the menu size DVDMenu gives for aspect type 1 is used.
    return createMediaData(DVDMenu::menuSizeForAspectType(1), reason);
}

std::shared_ptr<MediaData> MediaSectionItem::createMediaData(const QSizeF& canvas, QString* reason)
{
    const auto source = superResource();
    auto clip = std::make_shared<MediaData>();
    const VCMovie::Ptr item =
        source ? SectionDataResource::createVcmovieWithSectionDataSource(*source, canvas, reason)
               : nullptr;
    clip->setVcmovie(item);
    clip->setIsImageData(false);
    if (source && source->imageSource()) {
        clip->setIsImageData(true);
        clip->setImageDataDuration(source->imageSource()->slideshowDuration());
    }
    const IMovie::Ptr movie = item ? item->movie() : nullptr;
    const double seconds = movie ? lm_ff_time_to_double(movie->duration()) : 0.0;
    // A null source gives a null item, and a null item leaves seconds at 0, so the first test is
    // true and item is not dereferenced. For example, a 0.6 s file is refused and a 1.0 s file is
    // kept.
    if (seconds < MinimumClipSeconds || !item->hasVideo()) {
        // A reason is written only when an item existed; otherwise whatever
        // createVcmovieWithSectionDataSource wrote into it stays.
        if (reason && item) {
            *reason = item->hasVideo() ? QStringLiteral("the video is shorter than 1 second")
                                       : QStringLiteral("the file holds no video");
        }
        return nullptr;
    }
    // Reaching this point means item, and so source, are non-null.
    clip->setPath(source->fileSource() ? source->fileSource()->path() : QString());
    clip->setName(clip->isImageData() ? QStringLiteral("PhotoSlideshow")
                                      : QFileInfo(clip->path()).completeBaseName());
    QImage preview = MediaData::thumbnailForMovie(movie);
    if (preview.isNull()) {
        preview = NamedImage::imageNamed(QStringLiteral("DefaultImage"));
    }
    // The preview and the movie's thumbnail share one premultiplied picture
    // (a film holds one per chapter).
    preview.convertTo(QImage::Format_ARGB32_Premultiplied);
    // The same premultiplied image is set both on the clip and as the item's thumbnail.
    clip->setPreviewImage(preview);
    item->setThumbnailNSImage(preview);
    // weak_from_this only locks when this section is owned by a shared_ptr; otherwise the clip
    // gets a null section.
    clip->setSectionItem(std::dynamic_pointer_cast<MediaSectionItem>(weak_from_this().lock()));
    m_associatedMedia = clip;
    return clip;
}

QStringList MediaSectionItem::allCoderKeys() const
{
    return {"superResource", "startTimeInMedia", "endTimeInMedia"};
}

const PropertyTable& MediaSectionItem::properties()
{
    using M = MediaSectionItem;
    static const PropertyTable table =
        PropertyTable(CodingBase::properties())
            .add("superResource", &M::superResource, &M::setSuperResource)
            .add("startTimeInMedia", &M::startTimeInMedia, &M::setStartTimeInMedia)
            .add("endTimeInMedia", &M::endTimeInMedia, &M::setEndTimeInMedia)
            .add("associatedMedia", &M::associatedMedia, &M::setAssociatedMedia);
    return table;
}
