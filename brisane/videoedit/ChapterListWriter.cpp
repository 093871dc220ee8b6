/*
 * Chapter edits reach the title list through three calls in a fixed order. planWrite checks that
 * the clip, its source, the title list and the plan's place for new clips are all there. makeClips
 * then builds every new section, clip and picture without touching the source's section list or
 * the title list, so a chapter that cannot be played stops the apply before anything changes.
 * writeMadeClips runs planWrite again, then edits the source's sections and the title list
 * together. The list helpers below look up the title list on every call and skip their work when
 * it is missing.
 */
#include "videoedit/ChapterListWriter.h"

#include <QImage>
#include <QtDebug>

#include "common/NamedImage.h"
#include "corvane/DVDMenu.h"
#include "listedit/ListEditViewController.h"
#include "listedit/ListTableView.h"
#include "listedit/core/ListDropState.h"
#include "listedit/core/ListMediaPlacement.h"
#include "media/VCMovie.h"
#include "model/MediaSectionItem.h"
#include "model/SectionDataResource.h"
#include "shell/core/IDocumentHost.h"

// Reads the output size of the clip's media item, and otherwise falls back to DVDMenu's menu size
// for aspect type 1.
QSizeF ChapterListWriter::canvasOf(const MediaData& clip)
{
    const VCMovie::Ptr item = clip.vcmovie();
    return item ? item->videoOutputSize() : DVDMenu::menuSizeForAspectType(1);
}

ChapterListWriter::ChapterListWriter(ListEditViewController* list, IDocumentHost* host)
    : m_list(list), m_host(host)
{
}

// The checks run from the cheapest to the one that needs the project, and each failing check
// returns nullopt before the plan is built.
std::optional<ChapterApplyPlan> ChapterListWriter::planWrite(
    ChapterApplyPlan::Kind kind, const std::shared_ptr<SectionDataResource>& source,
    const MediaData::Ptr& clip, qsizetype chapters) const
{
    if (!source || !clip || !clip->sectionItem()) {
        qWarning() << "chapter edit: the clip or its source has gone; nothing applied";
        return std::nullopt;
    }
    // The new clips and the removals go through the title list: without it,
    // or without a place there for the new clips, nothing may change, or
    // sections would be left without clips.
    if (!listTableView()) {
        return std::nullopt;
    }
    // Whether the clip is a sub clip is passed in, so the plan can differ for sub clips and
    // top-level clips.
    const ChapterApplyPlan plan = ChapterApplyPlan::planFor(kind, chapters, clip->isSubMedia());
    if (!hasPlaceInList(plan, clip)) {
        qWarning() << "chapter edit: the clip is not in the title list; nothing applied";
        return std::nullopt;
    }
    return plan;
}

// `times` holds one more entry than there are chapters. For example, 4 marker times give 3
// chapters. When the plan reuses the opened clip, the fresh item plays chapter 0 and the loop
// makes chapters 1 and 2; otherwise the loop makes chapters 0, 1 and 2.
ChapterListWriter::Made ChapterListWriter::makeClips(
    const std::shared_ptr<SectionDataResource>& source, const QList<LMMediaTime>& times,
    const ChapterApplyPlan& plan, const QSizeF& canvas)
{
    Made made;
    if (plan.reuseForFirstChapter) {
        // Reading `times[0]` and `times[1]` below needs at least two marker times when the plan
        // reuses the opened clip.
        made.freshItem = SectionDataResource::createVcmovieWithSectionDataSource(*source, canvas);
        if (!made.freshItem) {
            qWarning() << "chapter edit: the source gives no media item; nothing applied";
            // Returning an empty Made leaves `made` false, which makes writeMadeClips refuse the
            // whole apply.
            return {};
        }
        // The opened clip's picture once it plays the first chapter.
        auto first = std::make_shared<MediaSectionItem>();
        first->setStartTimeInMedia(times[0]);
        first->setEndTimeInMedia(times[1]);
        MediaData shown;
        shown.setVcmovie(made.freshItem);
        shown.setSectionItem(first);
        made.freshPicture = pictureOf(shown);
    }
    for (qsizetype k = plan.reuseForFirstChapter ? 1 : 0; k + 1 < times.size(); ++k) {
        auto section = std::make_shared<MediaSectionItem>();
        section->setSuperResource(source);
        section->setStartTimeInMedia(times[k]);
        section->setEndTimeInMedia(times[k + 1]);
        const MediaData::Ptr clip = section->createMediaData(canvas);
        if (!clip) {
            qWarning() << "chapter edit: chapter" << k << "cannot be played; nothing applied";
            return {};
        }
        clip->setPreviewImage(pictureOf(*clip));
        made.sections.append(section);
        made.clips.append(clip);
    }
    made.made = true;
    return made;
}

// The plan is checked again with `times.size() - 1` chapters, because the title list or the clip
// may have changed while makeClips ran.
bool ChapterListWriter::writeMadeClips(ChapterApplyPlan::Kind kind,
                                       const std::shared_ptr<SectionDataResource>& source,
                                       const MediaData::Ptr& clip, const QList<LMMediaTime>& times,
                                       const MediaData::ClipList& oldClips, const Made& made) const
{
    const std::optional<ChapterApplyPlan> plan = planWrite(kind, source, clip, times.size() - 1);
    if (!made.made || !plan) {
        return false;
    }
    // This reference to the section is taken before the clip drops it, so it is still reachable in
    // the reuse step below.
    const auto ownSection = clip->sectionItem();
    auto& sections = source->mediaSectionArray();
    if (plan->dropOwnSectionFirst) {
        // The clip becomes the merged clip of the chapters: like any merged
        // clip it plays its members and no section of its own. A section
        // kept here would be saved with it, but a reopened project rebuilds
        // media items only for the sections its sources list, so the
        // merged clip would come back with a section and nothing to play.
        sections.removeAll(ownSection);
        clip->setSectionItem(nullptr);
    }
    if (plan->reuseForFirstChapter) {
        ownSection->setStartTimeInMedia(times[0]);
        ownSection->setEndTimeInMedia(times[1]);
        clip->setVcmovie(made.freshItem);
        clip->setPreviewImage(made.freshPicture);
    }
    // The new sections join the source before their clips are placed in the list.
    sections.append(made.sections);
    placeNewClips(plan->placement, clip, made.clips);
    // The clips that played the source before leave the list and their
    // sections the source; the opened clip stays when the plan reuses it.
    MediaData::ClipList gone = oldClips;
    // When the plan removes the opened clip, removeAll(nullptr) only drops null entries, so the
    // opened clip stays in `gone`. Otherwise the opened clip is taken out of `gone` and survives.
    gone.removeAll(plan->removeOpenedClip ? nullptr : clip);
    for (const auto& old : gone) {
        // The sections leave the source before their clips leave the list, as
        // removeMediaArrayInListTable expects.
        sections.removeAll(old->sectionItem());
    }
    removeMediaArrayInListTable(gone);
    listTableReloadView();
    return true;
}

void ChapterListWriter::placeNewClips(ChapterApplyPlan::Placement placement,
                                      const MediaData::Ptr& opened,
                                      const MediaData::ClipList& clips) const
{
    // Each placement here matches a case in hasPlaceInList, so the place checked in planWrite is
    // the place the clips go.
    switch (placement) {
        case ChapterApplyPlan::Placement::NearClip:
            insertMediaArrayToListTable(opened, clips);
            break;
        case ChapterApplyPlan::Placement::IntoClip:
            mergeMediaArrayToListTable(opened, clips);
            break;
        case ChapterApplyPlan::Placement::AfterMergedClip:
            addMediaArrayAfterMergedClip(opened, clips);
            break;
        case ChapterApplyPlan::Placement::None:
            break;
    }
}

// Photo clips keep their picture, and a null `media` is ignored.
void ChapterListWriter::resetMediaPreviewImage(const MediaData::Ptr& media)
{
    if (media && !media->isImageData()) {
        media->setPreviewImage(pictureOf(*media));
    }
}

// Only the first segment movie is used. When there are no segments or no thumbnail, the result is
// the "DefaultImage" picture, so the result is never deliberately left null.
QImage ChapterListWriter::pictureOf(const MediaData& media)
{
    const QList<VCMovie::Ptr> pieces = media.segmentMovies();
    QImage picture = pieces.isEmpty() ? QImage() : MediaData::thumbnailForVcMovie(*pieces.first());
    if (picture.isNull()) {
        picture = NamedImage::imageNamed(QStringLiteral("DefaultImage"));
    }
    return picture;
}

bool ChapterListWriter::hasPlaceInList(const ChapterApplyPlan& plan,
                                       const MediaData::Ptr& clip) const
{
    const auto project = m_host ? m_host->dateResource() : nullptr;
    if (!project) {
        return false;
    }
    // The drop state mirrors the placement that placeNewClips will perform: NearClip goes at sub
    // clip level for a sub clip, and AfterMergedClip always goes at clip level.
    ListDropState state;
    switch (plan.placement) {
        case ChapterApplyPlan::Placement::None:
            // Nothing is placed, so no check against the project is needed.
            return true;
        case ChapterApplyPlan::Placement::NearClip:
            state.insertUnder(
                clip->isSubMedia() ? ListDropState::SubClipLevel : ListDropState::ClipLevel, clip);
            break;
        case ChapterApplyPlan::Placement::AfterMergedClip:
            state.insertUnder(ListDropState::ClipLevel, clip);
            break;
        case ChapterApplyPlan::Placement::IntoClip:
            state.mergeInto(clip);
            break;
    }
    return ListMediaPlacement(*project).canPlace(state);
}

ListTableView* ChapterListWriter::listTableView() const
{
    // A null list controller, or a controller without a table, logs a warning on every call.
    ListTableView* table = m_list ? m_list->listTableView() : nullptr;
    if (!table) {
        qWarning() << "chapter edit: no title list to change";
    }
    return table;
}

void ChapterListWriter::insertMediaArrayToListTable(const MediaData::Ptr& opened,
                                                    const MediaData::ClipList& clips) const
{
    ListTableView* table = listTableView();
    if (!table) {
        return;
    }
    // The insert helpers pass 1 here and the merge helper passes 2. The inserted type is 4 for a
    // sub clip and 3 otherwise, matching the drop levels checked in hasPlaceInList.
    table->setInsertOrMerge(1);
    table->setInsertedType(opened && opened->isSubMedia() ? 4 : 3);
    table->setInsertUnderData(opened);
    table->addMediaArrayToList(clips);
}

void ChapterListWriter::addMediaArrayAfterMergedClip(const MediaData::Ptr& opened,
                                                     const MediaData::ClipList& clips) const
{
    ListTableView* table = listTableView();
    if (!table) {
        return;
    }
    table->setInsertOrMerge(1);
    // Always type 3, the same as the clip level that hasPlaceInList checks for this placement.
    table->setInsertedType(3);
    table->setInsertUnderData(opened);
    table->addMediaArrayToList(clips);
}

void ChapterListWriter::mergeMediaArrayToListTable(const MediaData::Ptr& opened,
                                                   const MediaData::ClipList& clips) const
{
    ListTableView* table = listTableView();
    if (!table) {
        return;
    }
    table->setInsertOrMerge(2);
    // A merge names its target with setMergeMedia instead of the insert-under data.
    table->setMergeMedia(opened);
    table->clipEditControllerMergeMediaArrayToList(clips);
}

void ChapterListWriter::removeMediaArrayInListTable(const MediaData::ClipList& clips) const
{
    ListTableView* table = listTableView();
    if (!table) {
        return;
    }
    // The apply has taken the clips' sections out of the source already.
    table->setIsOnlyMove(true);
    for (const auto& clip : clips) {
        table->removeSelectedMedia(clip);
    }
    table->setIsOnlyMove(false);
}

void ChapterListWriter::listTableReloadView() const
{
    if (ListTableView* table = listTableView()) {
        table->reloadView();
    }
}
