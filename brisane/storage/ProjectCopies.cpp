/*
 * Lists the files a project keeps copies of in its own folders, from its media and disc roots.
 * Each entry holds the file's current path, its folder, its saved name, a function that records a
 * new saved name, optional bytes to write instead of the file, and a function that loads the
 * source again from a project folder. The entries come in a fixed order: media file sources and
 * their slideshows, then disc page music and custom button images, then clip subtitles. The other
 * functions check a name against each folder's form and number a name that collides with another.
 */
#include "storage/ProjectCopies.h"

#include <QRegularExpression>

#include "media/MediaItem.h"
#include "media/PhotoItem.h"
#include "media/RenderItem.h"
#include "media/SlideshowFiles.h"
#include "model/CustomButtonImageResource.h"
#include "model/DVDFileSource.h"
#include "model/DVDPage.h"
#include "model/DVDResource.h"
#include "model/DataResource.h"
#include "model/MediaData.h"
#include "model/MediaSectionItem.h"
#include "model/MusicData.h"
#include "model/SectionDataResource.h"

namespace {

ProjectCopies::Copy fileCopy(const std::shared_ptr<DVDFileSource>& file)
{
    // Each lambda holds its own shared_ptr, so the entry keeps the source alive. The loader is
    // given the project folder itself, while slideshow entries pass the audio or photo subfolder.
    return {
        file->path(),          DVDFileSource::FolderName,
        file->savedFileName(), [file](const QString& name) { file->setSavedFileName(name); },
        std::nullopt,          [file](const QString& project) { file->loadSourceAtPath(project); }};
}

// A clip's subtitle; written from the text the clip holds when its file is
// gone and the clip still shows it.
ProjectCopies::Copy subtitleCopy(MediaData& clip, bool saving)
{
    ProjectCopies::Copy copy = fileCopy(clip.subtitleFileSource());
    // Content is set only during a save of a clip that keeps its subtitle text, and only when the
    // subtitle gives text; otherwise the file is copied as it is.
    if (saving && clip.keepSubtitleText()) {
        const IMovie::Ptr movie = clip.ffmovie();
        if (const std::optional<QString> text = movie->subtitle().toString()) {
            copy.content = text->toUtf8();
        }
    }
    return copy;
}

QString inFolder(const QString& project, const QString& folder)
{
    // Always joined with '/', whatever the platform.
    return project + QLatin1Char('/') + folder;
}

void addSlideshow(const RenderItem& slideshow, QList<ProjectCopies::Copy>& copies)
{
    const QString audio = SlideshowFiles::AudioFolderName;
    // For each slideshow, its audio items come before its photos.
    for (const auto& item : slideshow.audioItems()) {
        copies.append({item->path(), audio, item->itemPathName(),
                       [item](const QString& name) { item->setItemPathName(name); }, std::nullopt,
                       [item, audio](const QString& project) {
                           item->loadSourceAtPath(inFolder(project, audio));
                       }});
    }
    const QString photos = SlideshowFiles::PhotoFolderName;
    for (const auto& photo : slideshow.mtAryPhotoItems()) {
        copies.append({photo->strImagePath(), photos, photo->strSavedName(),
                       [photo](const QString& name) { photo->setStrSavedName(name); }, std::nullopt,
                       [photo, photos](const QString& project) {
                           photo->loadSourceAtPath(inFolder(project, photos));
                       }});
    }
}

// The form of a copy's name in each own folder: a key, the number a name
// beside another takes, the rest.
const QRegularExpression& formOf(const QString& folder)
{
    // A 64-digit lowercase hex key, an optional "-N", then an extension that must start with a
    // dot. Audio names are "item-" followed by hex; photo names are "Image-N", with an empty third
    // group so that numbered() adds no suffix.
    static const QRegularExpression files("^([0-9a-f]{64})(-[0-9]+)?(\\..*)$");
    static const QRegularExpression audio("^(item-[0-9a-fA-F]+)(-[0-9]+)?(\\..*)$");
    static const QRegularExpression photos("^(Image-[0-9]+)(-[0-9]+)?()$");
    if (folder == SlideshowFiles::AudioFolderName) {
        return audio;
    }
    // Any folder other than the audio and photo folders, even an unknown one, takes the key form.
    return folder == SlideshowFiles::PhotoFolderName ? photos : files;
}

}  // namespace

QList<ProjectCopies::Copy> ProjectCopies::of(const ProjectRoots& roots, bool saving)
{
    QList<Copy> copies;
    QList<const RenderItem*> slideshows;
    if (roots.media) {
        for (const auto& source : roots.media->sectionDataResourceArray()) {
            if (source->fileSource()) {
                copies << fileCopy(source->fileSource());
            }
            if (source->imageSource()) {
                addSlideshow(*source->imageSource(), copies);
            }
        }
    }
    if (roots.disc) {
        for (const auto& page : roots.disc->pageArray()) {
            if (page->music() && page->music()->fileSource()) {
                copies << fileCopy(page->music()->fileSource());
            }
        }
        for (const auto& button : roots.disc->customButtonImageResourceArray()) {
            // Button images that are not custom ones, or a failed cast, are skipped.
            const auto custom = std::dynamic_pointer_cast<CustomButtonImageResource>(button);
            if (custom && custom->fileSource()) {
                copies << fileCopy(custom->fileSource());
            }
        }
    }
    // A second pass over the media roots, so subtitle entries come after all disc entries.
    if (roots.media) {
        for (const auto& source : roots.media->sectionDataResourceArray()) {
            for (const auto& section : source->mediaSectionArray()) {
                const auto clip = section->associatedMedia();
                if (clip && clip->subtitleFileSource()) {
                    copies << subtitleCopy(*clip, saving);
                }
            }
        }
    }
    return copies;
}

QStringList ProjectCopies::folders()
{
    // The same three folders that OwnCopies::returnTo walks.
    return {DVDFileSource::FolderName, SlideshowFiles::PhotoFolderName,
            SlideshowFiles::AudioFolderName};
}

bool ProjectCopies::isOwnName(const QString& folder, const QString& name)
{
    return formOf(folder).match(name).hasMatch();
}

QString ProjectCopies::numbered(const QString& folder, const QString& name, int number)
{
    const QRegularExpressionMatch match = formOf(folder).match(name);
    if (!match.hasMatch()) {
        // A name outside the form gets the number appended: "notes.txt" with 2 gives
        // "notes.txt-2".
        return name + QLatin1Char('-') + QString::number(number);
    }
    // An earlier number is replaced, not stacked: "Image-3-1" with 4 gives "Image-3-4".
    return match.captured(1) + QLatin1Char('-') + QString::number(number) + match.captured(3);
}
