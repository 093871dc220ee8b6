/*
 * Turns the disc model's format excesses into user-facing sentences, using the names the title
 * list gives to pages, titles and clips. problems first describes each excess from DVDFormatLimits
 * in its order. Then, unless the disc has no menus, it adds one line per laid-out page whose
 * titles lack a frame. pageSubject and titleSubject find the name to show and fall back to the
 * position on the disc, counted from 1. The model is only read.
 */
#include "model/DiscLimitCheck.h"

#include <algorithm>

#include "corvane/DVDChapterVideo.h"
#include "corvane/DVDFormatLimits.h"
#include "corvane/DVDMenuElement.h"
#include "corvane/DVDTitleVideo.h"
#include "model/DVDPage.h"
#include "model/DVDPageData.h"
#include "model/DVDPageItem.h"
#include "model/DVDTitleData.h"
#include "model/ListNames.h"
#include "model/MediaData.h"

namespace {

using Excess = DVDFormatLimits::Excess;

QString pageSubject(const ObjectPtr& object, qsizetype position)
{
    const auto page = std::dynamic_pointer_cast<DVDPage>(object);
    const ObjectPtr media = page ? page->media() : nullptr;
    // A list page's name is tried first, then a title's chapter page. A non-page object or a
    // nameless media falls back to the position. Example: position 0 gives "Menu 1".
    if (const auto listPage = std::dynamic_pointer_cast<DVDPageData>(media)) {
        if (const QString name = ListNames::page(listPage); !name.isEmpty()) {
            return QStringLiteral("Menu page %1").arg(name);
        }
    }
    if (const auto title = std::dynamic_pointer_cast<DVDTitleData>(media)) {
        if (const QString name = ListNames::title(title); !name.isEmpty()) {
            return QStringLiteral("The chapter page of %1").arg(name);
        }
    }
    return QStringLiteral("Menu %1").arg(position + 1);
}

// The buttons of a page the program has laid out that found no room on it:
// the layout leaves a title it cannot place without a frame. A page never
// laid out (no item has a frame of the program's) is not judged here.
qsizetype unplacedButtons(const DVDPage& page)
{
    const auto& items = page.itemArray();
    const bool laidOut = std::any_of(items.begin(), items.end(), [](const auto& item) {
        return item && !item->lastTimeTitleFrame().isEmpty();
    });
    if (!laidOut) {
        return 0;
    }
    // Counts items that jump somewhere yet were given no frame by the layout.
    return std::count_if(items.begin(), items.end(), [](const auto& item) {
        return item && item->jump() && item->frame().isEmpty();
    });
}

// The list title or clip whose menu item leads to the title's chapters.
QString titleSubject(const Excess& excess, bool noMenu)
{
    // Without menus there is a single title, so no list entry needs to be looked up.
    if (noMenu) {
        return QStringLiteral(
            "The disc's one title (without menus, every clip is a chapter of it)");
    }
    const auto title = std::dynamic_pointer_cast<DVDTitleVideo>(excess.object);
    const auto chapters = title ? title->chapters() : QList<std::shared_ptr<DVDChapterVideo>>();
    QList<std::shared_ptr<DVDMenuElement>> leading;
    // The elements that lead to the title are taken from its first chapter.
    if (!chapters.isEmpty() && chapters.first()) {
        leading = chapters.first()->titles();
    }
    // The first element naming a list title or a named clip wins. A clip is shown with its owning
    // title when that title has a name.
    for (const auto& element : leading) {
        const auto item = std::dynamic_pointer_cast<DVDPageItem>(element);
        const ObjectPtr media = item ? item->media() : nullptr;
        if (const QString name = ListNames::title(std::dynamic_pointer_cast<DVDTitleData>(media));
            !name.isEmpty()) {
            return QStringLiteral("Title %1").arg(name);
        }
        const auto clip = std::dynamic_pointer_cast<MediaData>(media);
        if (clip && !clip->name().isEmpty()) {
            const QString owner = ListNames::title(clip->superTitleData());
            return owner.isEmpty() ? QStringLiteral("Clip %1").arg(ListNames::quoted(clip->name()))
                                   : QStringLiteral("Clip %1 of %2")
                                         .arg(ListNames::quoted(clip->name()), owner);
        }
    }
    return QStringLiteral("Title %1").arg(excess.position + 1);
}

QString describe(const Excess& excess, bool noMenu)
{
    switch (excess.kind) {
        case Excess::Kind::Titles:
            return QStringLiteral(
                       "The disc would hold %1 titles, more than the %2 a DVD can hold (every "
                       "title of a menu page and every clip of a chapter page is a title).")
                .arg(excess.count)
                .arg(excess.limit);
        case Excess::Kind::Chapters:
            return QStringLiteral(
                       "%1 would have %2 chapters, more than the %3 a DVD title can "
                       "hold.")
                .arg(titleSubject(excess, noMenu))
                .arg(excess.count)
                .arg(excess.limit);
        case Excess::Kind::Buttons:
            return QStringLiteral("%1 would have %2 buttons, more than the %3 a DVD menu can hold.")
                .arg(pageSubject(excess.object, excess.position))
                .arg(excess.count)
                .arg(excess.limit);
    }
    // Reached only for a kind value the switch does not name; the excess's own text is used.
    return excess.description();
}

}  // namespace

QStringList DiscLimitCheck::problems(const DVDLibrary& dvd)
{
    QStringList lines;
    for (const Excess& excess : DVDFormatLimits::excesses(dvd)) {
        lines.append(describe(excess, dvd.noMenu()));
    }
    const auto& menus = dvd.menus();
    // The loop condition skips every page when the disc has no menus.
    for (qsizetype m = 0; !dvd.noMenu() && m < menus.size(); ++m) {
        const auto page = std::dynamic_pointer_cast<DVDPage>(menus.at(m));
        // A zero count, or a menu that is not a DVDPage, adds no line.
        if (const qsizetype unplaced = page ? unplacedButtons(*page) : 0) {
            lines.append(
                QStringLiteral("%1 has no room for %2 of its titles: make room on the page or "
                               "move titles to another page.")
                    .arg(pageSubject(page, m))
                    .arg(unplaced));
        }
    }
    return lines;
}
