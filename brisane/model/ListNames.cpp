/*
 * Builds the quoted names that messages give pages, titles and clips, each built on the one
 * before: a clip is named through its owning title, and a title through its page.
 */
#include "model/ListNames.h"

#include "model/DVDPageData.h"
#include "model/DVDTitleData.h"
#include "model/MediaData.h"

QString ListNames::quoted(const QString& name)
{
    return QStringLiteral("\"%1\"").arg(name);
}

QString ListNames::page(const std::shared_ptr<DVDPageData>& page)
{
    return page && !page->name().isEmpty() ? quoted(page->name()) : QString();
}

QString ListNames::title(const std::shared_ptr<DVDTitleData>& title)
{
    if (!title || title->name().isEmpty()) {
        return {};
    }
    const QString onPage = page(title->superPage());
    // With no named page, only the quoted title is given, so a title "Title_2" on an unnamed page
    // reads just "Title_2".
    return onPage.isEmpty() ? quoted(title->name())
                            : QStringLiteral("%1 on %2").arg(quoted(title->name()), onPage);
}

QString ListNames::clip(const MediaData& clip)
{
    const MediaData::Ptr merged = clip.superMediaData();
    // A member of a merged clip is named by the title that owns the merged clip, not by a title of
    // its own.
    const std::shared_ptr<DVDTitleData> owner =
        merged ? merged->superTitleData() : clip.superTitleData();
    const QString named = title(owner);
    if (named.isEmpty()) {
        return QStringLiteral("Clip %1").arg(quoted(clip.name()));
    }
    // Only an unmerged clip that is its title's sole clip is named as the title itself.
    if (!merged && owner->mediaDataArray().size() == 1) {
        return QStringLiteral("Title %1").arg(named);
    }
    return QStringLiteral("Clip %1 of %2").arg(quoted(clip.name()), named);
}
