#include "model/SectionDataResource.h"

#include <QLocale>
#include <optional>

#include "common/CommonFunction.h"
#include "corvane/DVDMenu.h"
#include "lumenta/LMFunctions.h"
#include "lumenta/LMMedia.h"
#include "media/ImageRenderVideo.h"
#include "media/RenderItem.h"
#include "model/DVDFileSource.h"
#include "model/MediaSectionItem.h"
#include "model/SourceReach.h"
#include "platform/ClassRegistry.h"

BRISANE_REGISTER_CLASS(SectionDataResource)

namespace {

// A file item shorter than this (seconds) makes no section.
constexpr double MinimumSectionSeconds = 0.1;

VCMovie::Ptr fileItem(const DVDFileSource& file, QString* reason)
{
    VCMovie::Ptr item = VCMovie::movieWithSource(LMMediaSource::mediaWithPath(file.path()), reason);
    if (!item) {
        return nullptr;
    }
    if (!item->hasVideo() ||
        lm_ff_time_to_double(item->movie()->duration()) <= MinimumSectionSeconds) {
        if (reason) {
            *reason = item->hasVideo() ? QStringLiteral("the video is too short")
                                       : QStringLiteral("the file holds no video");
        }
        return nullptr;
    }
    item->movie()->setZoomType(2);
    return item;
}

VCMovie::Ptr slideshowItem(const std::shared_ptr<RenderItem>& slideshow,
                           const SectionDataResource::SlideshowMovieFactory& factory)
{
    const IMovie::Ptr movie = factory(slideshow);
    if (!movie) {
        qWarning("no slideshow movie source is installed");
        return nullptr;
    }
    return VCMovie::movieWithMovie(movie, movie->duration());
}

// What is told of a stretch of empty data with more of the file after it:
// its size and where it starts, when the packets before it tell.
QString emptyStretchText(const LMMedia::EmptyStretch& empty)
{
    const auto dataSize = [](qint64 bytes) {
        return QLocale::c().formattedDataSize(bytes, 0, QLocale::DataSizeTraditionalFormat);
    };
    const QString size = dataSize(empty.bytes);
    if (!empty.after) {
        return QStringLiteral(
                   "the file has %1 of empty data after its first %2; what follows it cannot "
                   "be read")
            .arg(size, dataSize(empty.start));
    }
    return QStringLiteral("the file has %1 of empty data after %2; what follows it cannot be read")
        .arg(size, CommonFunction::shortTimeStrFromSecond(
                       static_cast<float>(lm_ff_time_to_double(*empty.after))));
}

// Why a file with a stretch of empty data and more after it cannot be a
// clip, whatever its container: no demuxer reads past the stretch, nor
// finds the rest by seeking (an index that points into the stretch, a
// Matroska file's clusters), so a clip would lack what follows it. Looked
// at before the file is probed, which could read through the stretch, and
// whether or not it can be opened (one whose index lies beyond the stretch
// cannot). Empty for a file without such a stretch.
QString emptyStretchRefusal(const QString& path)
{
    const std::optional<LMMedia::EmptyStretch> empty = LMMedia(nullptr, path).emptyStretch();
    return empty ? emptyStretchText(*empty) : QString();
}

}  // namespace

IMovie::Ptr SectionDataResource::defaultSlideshowMovie(const std::shared_ptr<RenderItem>& slideshow)
{
    if (!slideshow) {
        return nullptr;
    }
    return std::make_shared<ImageRenderVideo>(slideshow);
}

void SectionDataResource::setSlideshowMovieFactory(SlideshowMovieFactory factory)
{
    m_slideshowMovie = factory ? std::move(factory) : SlideshowMovieFactory(&defaultSlideshowMovie);
}

std::shared_ptr<SectionDataResource> SectionDataResource::resourceWithPath(const QString& path)
{
    auto source = std::make_shared<SectionDataResource>();
    source->m_fileSource = DVDFileSource::sourceWithPath(path);
    return source;
}

std::shared_ptr<SectionDataResource> SectionDataResource::resourceWithImagePaths(
    const QStringList& paths)
{
    auto source = std::make_shared<SectionDataResource>();
    source->m_imageSource = RenderItem::renderItemWithPhotoPaths(paths);
    return source;
}

VCMovie::Ptr SectionDataResource::createVcmovieWithSectionDataSource(
    const SectionDataResource& source, const QSizeF& canvas, QString* reason)
{
    VCMovie::Ptr item;
    if (source.m_fileSource) {
        item = fileItem(*source.m_fileSource, reason);
    } else if (source.m_imageSource) {
        item = slideshowItem(source.m_imageSource, source.m_slideshowMovie);
    }
    if (item) {
        item->setVideoOutputSize(canvas);
    }
    return item;
}

std::shared_ptr<MediaSectionItem> SectionDataResource::createMediaSectionItem(QString* reason)
{
    if (m_fileSource) {
        if (const QString refusal = emptyStretchRefusal(m_fileSource->path()); !refusal.isEmpty()) {
            if (reason) {
                *reason = refusal;
            }
            return nullptr;
        }
    }
    // Only the length counts here: any disc's canvas will do.
    const VCMovie::Ptr item =
        createVcmovieWithSectionDataSource(*this, DVDMenu::menuSizeForAspectType(1), reason);
    if (!item) {
        return nullptr;
    }
    // A file whose packets end before the length it claims, by more than
    // its probe found (LMMediaSource), would make a clip that production
    // refuses.
    if (m_fileSource && !SourceReach::reachesEnd(*item->movie(), item->movie()->duration())) {
        if (reason) {
            *reason = QStringLiteral("the file is shorter than it claims (it was cut short)");
        }
        return nullptr;
    }
    auto section = std::make_shared<MediaSectionItem>();
    section->setStartTimeInMedia(0);
    section->setEndTimeInMedia(item->movie()->duration());
    section->setSuperResource(
        std::dynamic_pointer_cast<SectionDataResource>(weak_from_this().lock()));
    return section;
}

QStringList SectionDataResource::allCoderKeys() const
{
    return {"mediaSectionArray", "fileSource", "imageSource"};
}

const PropertyTable& SectionDataResource::properties()
{
    using S = SectionDataResource;
    static const PropertyTable table =
        PropertyTable(CodingBase::properties())
            .add("mediaSectionArray",
                 static_cast<const SectionList& (S::*)() const>(&S::mediaSectionArray),
                 &S::setMediaSectionArray)
            .add("fileSource", &S::fileSource, &S::setFileSource)
            .add("imageSource", &S::imageSource, &S::setImageSource);
    return table;
}
