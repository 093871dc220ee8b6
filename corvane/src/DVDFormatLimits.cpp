/*
 * Checks a disc against the DVD format's limits on titles, chapters per title and buttons per
 * menu, and turns each excess into a message. excesses() collects every breach instead of stopping
 * at the first. buttonCount() decides what counts as a button.
 */
#include "corvane/DVDFormatLimits.h"

#include "corvane/DVDMenuElement.h"
#include "corvane/DVDMenuPage.h"
#include "corvane/DVDTitleVideo.h"

QString DVDFormatLimits::Excess::description() const
{
    switch (kind) {
        case Kind::Titles:
            return QStringLiteral("The disc would hold %1 titles, more than the %2 a DVD can hold.")
                .arg(count)
                .arg(limit);
        // Positions are zero-based, so position 0 shows as "Title 1" or "Menu 1".
        case Kind::Chapters:
            return QStringLiteral(
                       "Title %1 would have %2 chapters, more than the %3 a DVD title can hold.")
                .arg(position + 1)
                .arg(count)
                .arg(limit);
        case Kind::Buttons:
            return QStringLiteral(
                       "Menu %1 would have %2 buttons, more than the %3 a DVD menu can hold.")
                .arg(position + 1)
                .arg(count)
                .arg(limit);
    }
    // Reached only for a kind value outside the enum; the message is then empty.
    return {};
}

QList<DVDFormatLimits::Excess> DVDFormatLimits::excesses(const DVDLibrary& dvd)
{
    QList<Excess> found;
    const QList<ObjectPtr>& titles = dvd.titles();
    if (titles.size() > MaximumTitles) {
        // A title excess concerns the whole disc, so it carries no object and position -1.
        found.append({Excess::Kind::Titles, titles.size(), MaximumTitles, nullptr, -1});
    }
    for (qsizetype t = 0; t < titles.size(); ++t) {
        const auto title = std::dynamic_pointer_cast<DVDTitleVideo>(titles.at(t));
        // A title that is not a DVDTitleVideo counts as having no chapters.
        const qsizetype chapters = title ? title->chapters().size() : 0;
        if (chapters > MaximumChapters) {
            found.append({Excess::Kind::Chapters, chapters, MaximumChapters, titles.at(t), t});
        }
    }
    // A disc without menus has no button limit to check.
    if (dvd.noMenu()) {
        return found;
    }
    const QList<DVDLibrary::MenuPtr>& menus = dvd.menus();
    for (qsizetype m = 0; m < menus.size(); ++m) {
        const qsizetype buttons = buttonCount(menus.at(m));
        if (buttons > MaximumButtons) {
            found.append({Excess::Kind::Buttons, buttons, MaximumButtons, menus.at(m), m});
        }
    }
    return found;
}

qsizetype DVDFormatLimits::buttonCount(const DVDLibrary::MenuPtr& menu)
{
    if (!menu) {
        return 0;
    }
    // Any element with a jump target counts as a button, whatever it shows; a null menu has none.
    qsizetype buttons = 0;
    for (const auto& element : menu->items()) {
        if (element && element->jump()) {
            ++buttons;
        }
    }
    return buttons;
}
