#pragma once
// Writes the chapters of the chapter editor into the title list, as
// ChapterApplyPlan says, in three steps: the plan is checked on the main
// thread (planWrite); every clip the apply needs is made, with its picture,
// off it (makeClips: that reads the source, which takes long on a long
// recording), so that a chapter that cannot be played leaves the project as
// it was; then, on the main thread again (writeMadeClips), the
// source's sections follow the markers, the new clips go near, into or after
// the clip the editor was opened from, and the clips that played the source
// before leave the list (the opened clip stays when the plan reuses it, with
// a fresh media item and picture). Nothing is written without a title list,
// or without a place there for the new clips.
//
// Made by the chapter editor with the title list and the document host it
// was given (not owned; either may be null). Main thread, but for makeClips.

#include <QImage>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <memory>
#include <optional>

#include "model/MediaData.h"
#include "videoedit/core/ChapterApplyPlan.h"
#include "videoedit/core/ClipMarkerRules.h"

class IDocumentHost;
class ListEditViewController;
class ListTableView;
class MediaSectionItem;
class SectionDataResource;

class ChapterListWriter {
public:
    ChapterListWriter(ListEditViewController* list, IDocumentHost* host);

    // The menu canvas of the disc the clip belongs to: its media item's
    // output size, which its disc gives it; a new disc's without a media item.
    static QSizeF canvasOf(const MediaData& clip);

    // The chapters of one apply, made before anything changes: the media
    // item the opened clip gets when the plan reuses it, with that clip's
    // new picture, and a new section and clip, with its picture, for each
    // other chapter (the sections not yet in the source's list).
    struct Made {
        bool made = false;  // false: a chapter cannot be played
        VCMovie::Ptr freshItem;
        QImage freshPicture;
        QList<std::shared_ptr<MediaSectionItem>> sections;
        MediaData::ClipList clips;
    };

    // The plan of writing the chapters of `kind` into `source`, opened from
    // `clip`; nullopt (logged) when nothing may be written: the clip or
    // its source has gone, or the title list or the place the plan puts the
    // new clips at is missing.
    std::optional<ChapterApplyPlan> planWrite(ChapterApplyPlan::Kind kind,
                                              const std::shared_ptr<SectionDataResource>& source,
                                              const MediaData::Ptr& clip, qsizetype chapters) const;
    // Makes the chapters between the marker times (ascending, the first
    // and the last included) of the plan on a disc of that canvas. Reads
    // the source and nothing of the list or the project: any thread.
    static Made makeClips(const std::shared_ptr<SectionDataResource>& source,
                          const QList<LMMediaTime>& times, const ChapterApplyPlan& plan,
                          const QSizeF& canvas);
    // Writes made chapters, checking the plan again; `oldClips` played the
    // source before. Answers whether they were written (and the list
    // reloaded).
    bool writeMadeClips(ChapterApplyPlan::Kind kind,
                        const std::shared_ptr<SectionDataResource>& source,
                        const MediaData::Ptr& clip, const QList<LMMediaTime>& times,
                        const MediaData::ClipList& oldClips, const Made& made) const;

    // The clip's picture from its first piece, or "DefaultImage"; pictures
    // of photo clips stay.
    static void resetMediaPreviewImage(const MediaData::Ptr& media);
    // That picture, made (any thread).
    static QImage pictureOf(const MediaData& media);

    // The title list operations a write uses, around the opened clip
    // `opened`; without a title list they log and do nothing.
    void insertMediaArrayToListTable(const MediaData::Ptr& opened,
                                     const MediaData::ClipList& clips) const;
    void addMediaArrayAfterMergedClip(const MediaData::Ptr& opened,
                                      const MediaData::ClipList& clips) const;
    void mergeMediaArrayToListTable(const MediaData::Ptr& opened,
                                    const MediaData::ClipList& clips) const;
    void removeMediaArrayInListTable(const MediaData::ClipList& clips) const;
    void listTableReloadView() const;

private:
    ListTableView* listTableView() const;
    // Whether the title list has the place the plan puts new clips at.
    bool hasPlaceInList(const ChapterApplyPlan& plan, const MediaData::Ptr& clip) const;
    void placeNewClips(ChapterApplyPlan::Placement placement, const MediaData::Ptr& opened,
                       const MediaData::ClipList& clips) const;

    QPointer<ListEditViewController> m_list;
    IDocumentHost* m_host;
};
