/*
 * Gathers the sources a project or a disc model uses into UsedSources, then checks each one and
 * lists those that cannot be played as MissingSource records. The project path walks the media
 * root's resources that have clips, plus the disc root's pages and custom buttons. The disc path
 * walks each menu page's items, filing the clips they show and their buttons once each. check
 * tests media (video and slideshow), then page music, then buttons, and subtitles last. markClips
 * then writes each record's description onto its clips, and the first reason found for a clip
 * wins.
 */
#include "model/ProjectSourceCheck.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <optional>

#include "common/CommonFunction.h"
#include "corvane/DVDLibrary.h"
#include "lumenta/LMFunctions.h"
#include "media/RenderItem.h"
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
#include "model/SourceReach.h"
#include "platform/BoundedFile.h"
#include "platform/BoundedImage.h"

namespace {

using ClipList = QList<std::shared_ptr<MediaData>>;
using ButtonPtr = std::shared_ptr<CustomButtonImageResource>;

// The sources a check looks at, in the order it reports them.
struct UsedSources {
    struct Media {
        std::shared_ptr<SectionDataResource> source;
        ClipList clips;  // the clips that play it, at least one
    };
    QList<Media> media;
    QList<std::shared_ptr<DVDPage>> pages;
    QList<ButtonPtr> buttons;
};

// Why the file at `path` cannot be read at all; nothing when it can.
std::optional<QString> fileProblem(const QString& path)
{
    QString error;
    // An empty path counts as missing without asking the file system; other errors from
    // BoundedFile are reworded or passed on as given.
    if (path.isEmpty() || !BoundedFile::isRegularFile(path, &error)) {
        if (path.isEmpty() || error == QStringLiteral("no such file")) {
            return QStringLiteral("the file is missing");
        }
        return error == QStringLiteral("not a regular file") ? QStringLiteral("it is not a file")
                                                             : error;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("the file cannot be read (%1)").arg(file.errorString());
    }
    char byte = 0;
    // Reading one byte catches a file that opens but cannot be read; an empty file is not read and
    // passes this check.
    if (file.size() > 0 && file.read(&byte, 1) != 1) {
        return QStringLiteral("the file cannot be read (%1)").arg(file.errorString());
    }
    return std::nullopt;
}

std::optional<QString> pictureProblem(const QString& path)
{
    if (auto problem = fileProblem(path)) {
        return problem;
    }
    QString error;
    // A picture must first pass the file checks and then be readable by BoundedImage, whose error
    // text is returned as is.
    if (!BoundedImage::isReadable(path, &error)) {
        return error;
    }
    return std::nullopt;
}

// "mm:ss", to the nearest second.
QString roundedTime(LMMediaTime time)
{
    // For example, 83.6 s rounds to 84 s before it is formatted.
    return CommonFunction::shortTimeStrFromSecond(
        static_cast<float>(std::round(lm_ff_time_to_double(time))));
}

ClipList clipsOf(const SectionDataResource& source)
{
    ClipList clips;
    // Sections without a clip are skipped, so a source whose sections all lack clips gives an
    // empty list.
    for (const auto& section : source.mediaSectionArray()) {
        if (const auto clip = section ? section->associatedMedia() : nullptr) {
            clips.append(clip);
        }
    }
    return clips;
}

// Why the clips of a video file cannot play it: no media item could be made
// from the file, or the file no longer reaches the end of a clip's section.
std::optional<QString> videoProblem(const DVDFileSource& file, const ClipList& clips)
{
    if (auto problem = fileProblem(file.path())) {
        return problem;
    }
    // end becomes the furthest section end among the clips; it starts at 0, so clips without
    // sections only ask whether the movie reaches time 0.
    LMMediaTime end = 0;
    IMovie::Ptr movie;
    for (const auto& clip : clips) {
        const VCMovie::Ptr item = clip->vcmovie();
        // movie is overwritten for each clip, so the length tests below use the last clip's movie,
        // and any clip without a playable movie ends the check at once.
        movie = item ? item->movie() : nullptr;
        // A file with audio but no video still counts as playable here.
        if (!movie || (!movie->hasVideo() && !movie->hasAudio())) {
            return QStringLiteral("the file holds no video that can be played");
        }
        if (const auto section = clip->sectionItem()) {
            end = std::max(end, section->endTimeInMedia());
        }
    }
    // An empty clip list leaves movie null, so neither length test runs and only the file check
    // counts.
    if (movie && !SourceReach::reachesEnd(*movie, end)) {
        return QStringLiteral("the file is shorter than the clip made from it");
    }
    if (const auto now = movie ? SourceReach::grownLength(*movie) : std::nullopt) {
        return QStringLiteral(
                   "the file has grown since it was added: it lasts %1 now, the clips know "
                   "%2 of it (it was still being written); add it again")
            .arg(roundedTime(*now), roundedTime(movie->duration()));
    }
    return std::nullopt;
}

std::optional<QString> soundProblem(const QString& path, const VCMovie::Ptr& item)
{
    if (auto problem = fileProblem(path)) {
        return problem;
    }
    const IMovie::Ptr movie = item ? item->movie() : nullptr;
    if (!movie || !movie->hasAudio()) {
        return QStringLiteral("the file holds no sound that can be played");
    }
    // A trim stop of 0 or less means the whole file is used, so the movie's duration is checked
    // instead.
    const LMMediaTime kept = item->trimStop() > 0 ? item->trimStop() : movie->duration();
    if (!SourceReach::reachesEnd(*movie, kept)) {
        return QStringLiteral("the file is shorter than the sound used from it");
    }
    return std::nullopt;
}

// Why a clip shows no subtitle from the file it was given; nothing while it
// shows one, whatever became of the file since.
std::optional<QString> subtitleProblem(const MediaData& clip, const QString& path)
{
    const VCMovie::Ptr item = clip.vcmovie();
    const IMovie::Ptr movie = item ? item->movie() : nullptr;
    if (!movie || movie->hasSubtitle()) {
        return std::nullopt;  // a clip without movie is named for its video
    }
    // Reached only when the clip shows no subtitle; if the file itself is fine, the fault is its
    // content.
    if (auto problem = fileProblem(path)) {
        return problem;
    }
    return QStringLiteral("the file holds no subtitles that can be shown");
}

QString clipName(const ClipList& clips)
{
    return clips.isEmpty() ? QString() : clips.first()->name();
}

void checkSlideshow(const RenderItem& slideshow, const ClipList& clips,
                    QList<MissingSource>& missing)
{
    const auto photos = slideshow.mtAryPhotoItems();
    for (qsizetype i = 0; i < photos.size(); ++i) {
        const QString path = photos[i]->strImagePath();
        if (const auto problem = pictureProblem(path)) {
            // A photo is named by its 1-based position and the first clip's name, e.g. the third
            // photo of clip "Trip" becomes "3 of Trip".
            missing.append({QStringLiteral("photo"),
                            QStringLiteral("%1 of %2").arg(i + 1).arg(clipName(clips)), path,
                            *problem, clips});
        }
    }
    for (const auto& music : slideshow.audioItems()) {
        // Slideshow music is checked through its own media item, so a trimmed track only has to
        // reach its trim stop.
        if (const auto problem = soundProblem(music->path(), music->vcmovie())) {
            missing.append(
                {QStringLiteral("slideshow music"), music->name(), music->path(), *problem, clips});
        }
    }
}

void checkMedia(const UsedSources::Media& media, QList<MissingSource>& missing)
{
    // A resource may have a file source, an image source or both, and each one present is checked.
    if (const auto file = media.source->fileSource()) {
        if (const auto problem = videoProblem(*file, media.clips)) {
            missing.append({QStringLiteral("video"), file->userFileName(), file->path(), *problem,
                            media.clips});
        }
    }
    if (const auto slideshow = media.source->imageSource()) {
        checkSlideshow(*slideshow, media.clips, missing);
    }
}

void checkSubtitles(const ClipList& clips, QList<MissingSource>& missing)
{
    for (const auto& clip : clips) {
        const auto file = clip->subtitleFileSource();
        if (!file) {
            continue;
        }
        if (const auto problem = subtitleProblem(*clip, file->path())) {
            // Each subtitle record lists only its own clip, whereas a video record lists every
            // clip of the file.
            missing.append(
                {QStringLiteral("subtitle"), file->userFileName(), file->path(), *problem, {clip}});
        }
    }
}

void checkPage(const DVDPage& page, QList<MissingSource>& missing)
{
    const auto music = page.music();
    const auto file = music ? music->fileSource() : nullptr;
    // A page with no music, or with music but no file, has nothing to check.
    if (!file) {
        return;
    }
    if (const auto problem = soundProblem(file->path(), music->vcmovie())) {
        // Page and button records carry no clips, so markClips marks no clip for them.
        missing.append(
            {QStringLiteral("page music"), file->userFileName(), file->path(), *problem, {}});
    }
}

void checkButton(const CustomButtonImageResource& button, QList<MissingSource>& missing)
{
    const auto file = button.fileSource();
    if (!file) {
        return;
    }
    if (const auto problem = pictureProblem(file->path())) {
        missing.append(
            {QStringLiteral("button picture"), file->userFileName(), file->path(), *problem, {}});
    }
}

QList<MissingSource> check(const UsedSources& used)
{
    QList<MissingSource> missing;
    ClipList clips;
    for (const UsedSources::Media& media : used.media) {
        checkMedia(media, missing);
        // Clips are gathered across all media so that subtitles are checked after everything else
        // and their records come last.
        clips += media.clips;
    }
    for (const auto& page : used.pages) {
        checkPage(*page, missing);
    }
    for (const auto& button : used.buttons) {
        checkButton(*button, missing);
    }
    checkSubtitles(clips, missing);
    return missing;
}

UsedSources sourcesOfProject(const ProjectRoots& roots)
{
    UsedSources used;
    // Either root may be absent, and its part is then skipped.
    if (roots.media) {
        for (const auto& source : roots.media->sectionDataResourceArray()) {
            // Null resources and resources with no clips are left out, so unused files are never
            // checked.
            const ClipList clips = source ? clipsOf(*source) : ClipList();
            if (!clips.isEmpty()) {
                used.media.append({source, clips});
            }
        }
    }
    if (roots.disc) {
        for (const auto& page : roots.disc->pageArray()) {
            if (page) {
                used.pages.append(page);
            }
        }
        for (const auto& button : roots.disc->customButtonImageResourceArray()) {
            // Only entries that really are custom button resources are kept.
            if (auto custom = std::dynamic_pointer_cast<CustomButtonImageResource>(button)) {
                used.buttons.append(custom);
            }
        }
    }
    return used;
}

// The clips an item shows and leads to: a title's clips or the item's clip,
// a group clip by its members, which are what the disc plays of it (a group
// clip kept a section of its own in projects saved by earlier versions).
ClipList clipsOfItem(const DVDPageItem& item)
{
    ClipList clips;
    for (const auto& shown : item.getMovieMediasForItem()) {
        if (auto clip = std::dynamic_pointer_cast<MediaData>(shown)) {
            // A clip counts as a group when either its flag or a non-empty member list says so,
            // and it is replaced by its members.
            if (clip->hasSubMedia() || !clip->subMediaArray().isEmpty()) {
                clips += clip->subMediaArray();
            } else {
                clips.append(clip);
            }
        }
    }
    // Null members are dropped so that callers can dereference every entry.
    clips.removeAll(nullptr);
    return clips;
}

// Files `clip` under its source in `used`, once.
void addClip(UsedSources& used, QSet<const MediaData*>& seen,
             const std::shared_ptr<MediaData>& clip)
{
    const auto section = clip->sectionItem();
    const auto source = section ? section->superResource() : nullptr;
    // A clip without a section or resource is not filed; seen is keyed by address, so a clip shown
    // by several items is filed once.
    if (!source || seen.contains(clip.get())) {
        return;
    }
    seen.insert(clip.get());
    // The linear search keeps media in the order sources are first met, which is the report order.
    for (UsedSources::Media& media : used.media) {
        if (media.source == source) {
            media.clips.append(clip);
            return;
        }
    }
    used.media.append({source, {clip}});
}

UsedSources sourcesOfDisc(const DVDLibrary& dvd)
{
    UsedSources used;
    QSet<const MediaData*> seenClips;
    QSet<const CustomButtonImageResource*> seenButtons;
    for (const auto& menu : dvd.menus()) {
        const auto page = std::dynamic_pointer_cast<DVDPage>(menu);
        // Menus that are not DVDPage are skipped; every page is kept, even one without items, for
        // its music.
        if (!page) {
            continue;
        }
        used.pages.append(page);
        for (const auto& item : page->itemArray()) {
            if (!item) {
                continue;
            }
            for (const auto& clip : clipsOfItem(*item)) {
                addClip(used, seenClips, clip);
            }
            auto button =
                std::dynamic_pointer_cast<CustomButtonImageResource>(item->buttonResource());
            // Buttons are kept once each by address, like clips.
            if (button && !seenButtons.contains(button.get())) {
                seenButtons.insert(button.get());
                used.buttons.append(button);
            }
        }
    }
    return used;
}

}  // namespace

QString MissingSource::description() const
{
    // For example, kind video, name Trip.mp4, reason "the file is missing" and path clips/Trip.mp4
    // give: video "Trip.mp4": the file is missing (clips/Trip.mp4).
    return QStringLiteral("%1 \"%2\": %3 (%4)").arg(kind, name, reason, path);
}

QList<MissingSource> ProjectSourceCheck::missingSources(const ProjectRoots& roots)
{
    return check(sourcesOfProject(roots));
}

QList<MissingSource> ProjectSourceCheck::missingSources(const DVDLibrary& dvd)
{
    return check(sourcesOfDisc(dvd));
}

QList<std::shared_ptr<MediaData>> ProjectSourceCheck::playedClips(const DVDLibrary& dvd)
{
    ClipList clips;
    // Flattens the disc's media entries, so clips come grouped by source in first-met order, each
    // one once.
    for (const UsedSources::Media& media : sourcesOfDisc(dvd).media) {
        clips += media.clips;
    }
    return clips;
}

QString ProjectSourceCheck::describe(const QList<MissingSource>& missing)
{
    QStringList lines;
    for (const MissingSource& source : missing) {
        lines.append(source.description());
    }
    // An empty list gives an empty string.
    return lines.join(QLatin1Char('\n'));
}

void ProjectSourceCheck::markClips(const ProjectRoots& roots, const QList<MissingSource>& missing)
{
    // Every clip of the media root has its reason cleared first, so a clip whose file can be
    // played again loses its mark.
    if (roots.media) {
        for (const auto& source : roots.media->sectionDataResourceArray()) {
            for (const auto& clip : clipsOf(*source)) {
                clip->setMissingSource({});
            }
        }
    }
    for (const MissingSource& source : missing) {
        for (const auto& clip : source.clips) {
            // Only the first record that names a clip is written, so a missing video's reason wins
            // over a later subtitle one for the same clip.
            if (clip->missingSource().isEmpty()) {
                clip->setMissingSource(source.description());
            }
        }
    }
}
