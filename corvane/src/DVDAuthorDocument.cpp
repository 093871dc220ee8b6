/*
 * Builds the dvdauthor description as one string: a first-play chain in the vmgm, then one title
 * set holding a chain per menu page, a root chain and a chain per title. Jumps come from
 * commandFor, which turns a menu page, chapter or title into a jump by its position from 1 in the
 * library, and gives "g3=0;" for anything it cannot place. Button, cell and menu post commands
 * come from the library's actionFor... methods. Title endings are chosen by titleEndCommand, and
 * by the auto-play length in titlePost.
 */
#include "corvane/DVDAuthorDocument.h"

#include <cmath>

#include <algorithm>

#include "corvane/DVDChapterVideo.h"
#include "corvane/DVDLibrary.h"
#include "corvane/DVDMenuElement.h"
#include "corvane/DVDMenuPage.h"
#include "corvane/DVDTitleResource.h"
#include "corvane/DVDTitleVideo.h"
#include "corvane/DVDWideMenuButtons.h"
#include "platform/Numeric.h"

namespace {

// The command that does nothing, so a button, cell or post that has no target still holds a valid
// command.
const QString kNothing = QStringLiteral("g3=0;");

QString number(qint64 value)
{
    return QString::number(value);
}

// Only a DVDTitleVideo flagged as the warning video counts; a title resource never does.
bool isWarningTitle(const ObjectPtr& title)
{
    auto video = std::dynamic_pointer_cast<DVDTitleVideo>(title);
    return video && video->isWarningVideo();
}

}  // namespace

QString DVDAuthorDocument::document() const
{
    return QStringLiteral("<dvdauthor>\n") + firstPlayPart() + QStringLiteral("\n") +
           titleSetPart() + QStringLiteral("\n</dvdauthor>");
}

// ---- commands

QString DVDAuthorDocument::commandFor(const ObjectPtr& target) const
{
    if (!target) {
        return kNothing;
    }
    // Menus are found by the library's index, so a page that is not in the library gives the
    // no-op. Index 0 becomes "jump menu 1;".
    if (auto menu = std::dynamic_pointer_cast<DVDMenuPage>(target)) {
        const qint64 index = m_library.indexOfMenu(menu);
        return index == DVDLibrary::NotFound
                   ? kNothing
                   : QStringLiteral("jump menu %1;").arg(number(index + 1));
    }
    // Both positions must be found: the title among titles() and the chapter among that title's
    // chapters. A title at 2 with the chapter at 0 gives "jump title 3 chapter 1;".
    if (auto chapter = std::dynamic_pointer_cast<DVDChapterVideo>(target)) {
        const auto title = m_library.getTitleForChapter(chapter);
        const qsizetype titleIndex = title ? m_library.titles().indexOf(ObjectPtr(title)) : -1;
        const qsizetype chapterIndex = title ? title->chapters().indexOf(chapter) : -1;
        if (titleIndex < 0 || chapterIndex < 0) {
            return kNothing;
        }
        return QStringLiteral("jump title %1 chapter %2;")
            .arg(number(titleIndex + 1), number(chapterIndex + 1));
    }
    // Titles are looked up by identity in titles(); any other kind of object falls through to the
    // no-op.
    if (std::dynamic_pointer_cast<DVDTitleResource>(target) ||
        std::dynamic_pointer_cast<DVDTitleVideo>(target)) {
        const qsizetype index = m_library.titles().indexOf(target);
        return index < 0 ? kNothing : QStringLiteral("jump title %1;").arg(number(index + 1));
    }
    return kNothing;
}

QString DVDAuthorDocument::titleEndCommand(const ObjectPtr& next) const
{
    if (next) {
        return commandFor(next);
    }
    // With menus, g2=1 tells the root chain to keep g1, so the page last shown opens again.
    // Without menus there is no root to call, and only the registers are set.
    return m_library.noMenu() ? QStringLiteral("g1=1;g2=1;")
                              : QStringLiteral("g2=1;call menu entry root;");
}

// The start with playFirstTitle, the end of the warning title and a root
// without pages all jump to the first normal title. That is title 1 unless a
// warning title stands first, which would otherwise be replayed for ever.
QString DVDAuthorDocument::jumpToFirstNormalTitle() const
{
    const auto normal = m_library.getAllNormalTitles();
    // Falls back to title 1 when there is no normal title, or when it is not among the titles. A
    // warning title at 0 and a normal one at 1 give "jump title 2;".
    const qsizetype index = normal.isEmpty() ? -1 : m_library.titles().indexOf(normal.first());
    return QStringLiteral("jump title %1;").arg(number(index < 0 ? 1 : index + 1));
}

QString DVDAuthorDocument::warningCheck() const
{
    // Without a warning title, commandFor(null) makes the guarded command the no-op.
    return QStringLiteral("if (g5 != 93) ") + commandFor(m_library.getWarningTitle());
}

QString DVDAuthorDocument::warningEnd() const
{
    // g5 is set before the jump, so every later warning check passes.
    return QStringLiteral("g5=93; ") + (m_library.playFirstTitle()
                                            ? jumpToFirstNormalTitle()
                                            : QStringLiteral("call menu entry root;"));
}

// ---- top level

QString DVDAuthorDocument::firstPlayPart() const
{
    // g4=1 marks the auto-play chain as running. Otherwise play starts at the title set's root
    // menu.
    const QString start = m_library.playFirstTitle()
                              ? QStringLiteral("g4=1;") + jumpToFirstNormalTitle()
                              : QStringLiteral("jump titleset 1 menu entry root;");
    // Every register is cleared before anything else runs.
    return QStringLiteral("<vmgm><fpc>g1=0;g2=0;g3=0;g4=0;g5=0; ") + start +
           QStringLiteral("</fpc></vmgm>");
}

QString DVDAuthorDocument::titleSetPart() const
{
    return QStringLiteral("<titleset><menus>\n") + menuList() +
           QStringLiteral("\n</menus><titles>\n") + titleList() +
           QStringLiteral("\n</titles></titleset>");
}

QString DVDAuthorDocument::streamLines(bool narrow) const
{
    // Only aspectType 1 gives 16:9, and `narrow` overrides it. The height comes from the library's
    // video size.
    const QString aspect =
        m_library.aspectType() == 1 && !narrow ? QStringLiteral("16:9") : QStringLiteral("4:3");
    return QStringLiteral("<video aspect=\"%1\" resolution=\"720x%2\" />")
               .arg(aspect, number(m_library.dvdVideoSize().height())) +
           QStringLiteral("<audio lang=\"en\" />");
}

// ---- menus

QString DVDAuthorDocument::menuList() const
{
    // 16:9 menus of many buttons are authored as 4:3 and marked wide after
    // (DVDWideMenuButtons).
    QString list = streamLines(DVDWideMenuButtons::authorsMenusNarrow(m_library));
    // A disc without menus has zero pages, so the root chain jumps straight to the first normal
    // title.
    const qint64 pageCount = m_library.noMenu() ? 0 : m_library.menus().size();
    for (qint64 k = 0; k < pageCount; ++k) {
        list += menuChain(k);
    }
    return list + rootChain(pageCount);
}

QString DVDAuthorDocument::menuChain(qint64 position) const
{
    const auto& menu = m_library.menus().at(position);
    // A null page has no items, so it gets no buttons and a button count of 0.
    const auto items = menu ? menu->items() : QList<std::shared_ptr<DVDMenuElement>>();
    QString buttons;
    qint64 targets = 0;
    for (qsizetype j = 0; j < items.size(); ++j) {
        const auto& element = items.at(j);
        // Elements without a jump are skipped, but j still counts them, so a button name carries
        // the element's index: page 2, element 5 gives "b25".
        if (!element || !element->jump()) {
            continue;
        }
        ++targets;
        buttons += QStringLiteral("<button name=\"b%1%2\"> g4=0;%3 </button>")
                       .arg(number(position), number(j), m_library.actionForJumpButton(element));
    }
    // The pre records the page in g1 and turns the highlighted button register into a button
    // number (register divided by 1024). A number outside 1..targets becomes 1. For example, a
    // register of 3072 on a page of 2 buttons gives 3, which is reset to button 1 (1024).
    return QStringLiteral("<pgc>") +
           QStringLiteral(
               "<pre>g1=%1;g3=0;g4=0;g3=button;g3=g3/1024; if ( g3 lt 1 || g3 gt %2 ) "
               "g3=1;g3=g3*1024;button=g3; </pre>")
               .arg(number(position + 1), number(targets)) +
           QStringLiteral("<vob file=\"menu%1.dvd\" />").arg(number(position)) + buttons +
           QStringLiteral("<post>%1</post>").arg(m_library.actionForMenuPostItem(menu)) +
           QStringLiteral("</pgc>\n");
}

QString DVDAuthorDocument::rootChain(qint64 pageCount) const
{
    // g2 is 0 unless the root was reached from a title's end, so only a fresh entry forgets the
    // last page. g2 is cleared at once, so the next entry is fresh again.
    QString chain =
        QStringLiteral("<pgc entry=\"root\"><pre> if (g2 == 0) g1=0; g2=0; ") + warningCheck();
    if (pageCount > 0) {
        // With 3 pages and g1=2 the chain jumps to menu 2. A g1 of 0 or above 3 falls through to
        // menu 1.
        for (qint64 m = 1; m <= pageCount; ++m) {
            chain += QStringLiteral("if (g1 == %1) jump menu %1;").arg(number(m));
        }
        chain += QStringLiteral("if (g1 == 0 || g1 > %1) jump menu 1;").arg(number(pageCount));
    } else {
        chain += jumpToFirstNormalTitle();
    }
    return chain + QStringLiteral("</pre></pgc>\n");
}

// ---- titles

QString DVDAuthorDocument::titleList() const
{
    QString list = streamLines();
    // Title positions here match the indices commandFor uses, and each chain reads
    // "title<position>.dvd".
    for (qint64 t = 0; t < m_library.titles().size(); ++t) {
        list += titleChain(t);
    }
    return list;
}

QString DVDAuthorDocument::titleChain(qint64 position) const
{
    const ObjectPtr& title = m_library.titles().at(position);
    QString chain = QStringLiteral("<pgc>");
    // The warning title has no check of its own, since the check would jump to itself.
    if (!isWarningTitle(title)) {
        chain += QStringLiteral("<pre> %1 </pre>").arg(warningCheck());
    }
    // Only title videos are split into chapter cells. A title resource gets its stream without
    // cells.
    if (std::dynamic_pointer_cast<DVDTitleVideo>(title)) {
        chain += QStringLiteral("<vob file=\"title%1.dvd\" >").arg(number(position)) +
                 titleCells(title) + QStringLiteral("</vob>");
    } else {
        chain += QStringLiteral("<vob file=\"title%1.dvd\" />").arg(number(position));
    }
    return chain + titlePost(title, position) + QStringLiteral("</pgc>\n");
}

QString DVDAuthorDocument::titleCells(const ObjectPtr& title) const
{
    QString cells;
    // Each cell starts where the previous one ended, and a null chapter counts as 0 seconds.
    // Durations 10.5 and 20 give a first cell from 00:00:00.00 to 00:00:10.50, and a second that
    // starts at 00:00:10.50 and has no end.
    double start = 0;
    const auto chapters = std::dynamic_pointer_cast<DVDTitleVideo>(title)->chapters();
    for (qsizetype i = 0; i < chapters.size(); ++i) {
        const auto& chapter = chapters[i];
        const double end = start + (chapter ? chapter->duration() : 0.0);
        // The title's last cell runs to the end of its stream. dvdauthor counts
        // cell times from the stream's clock, which starts past zero, so an
        // explicit end equal to the title's length loses the final VOBU.
        if (i + 1 == chapters.size()) {
            cells += QStringLiteral("<cell start=\"%1\" chapter=\"yes\">").arg(cellTime(start));
        } else {
            cells += QStringLiteral("<cell start=\"%1\" end=\"%2\" chapter=\"yes\">")
                         .arg(cellTime(start), cellTime(end));
        }
        cells += m_library.actionForChapterVideo(chapter) + QStringLiteral("</cell>");
        start = end;
    }
    return cells;
}

QString DVDAuthorDocument::titlePost(const ObjectPtr& title, qint64 position) const
{
    if (isWarningTitle(title)) {
        return QStringLiteral("<post>%1</post>").arg(warningEnd());
    }
    // The count is widened with its sign and compared unsigned, so a negative
    // count puts every title in the chain.
    const auto chainLength = static_cast<quint64>(static_cast<qint64>(m_library.autoPlayVideos()));
    // The ordinary ending follows the title's own action item jump.
    const QString ordinary = titleEndCommand(m_library.jumpForActionItem(title));
    // The chain applies only with menus, and only to the first autoPlayVideos positions; a count
    // of 3 covers titles 0 to 2. At run time, g4 picks the auto-play successor; other posts clear
    // g4 first.
    if (!m_library.noMenu() && chainLength > static_cast<quint64>(position)) {
        const QString chained = titleEndCommand(m_library.jumpForAutoPlayVideoPostItem(title));
        return QStringLiteral("<post>if ( g4 gt 0 ){%1}else{%2}</post>").arg(chained, ordinary);
    }
    return QStringLiteral("<post>g4=0;%1</post>").arg(ordinary);
}

QString DVDAuthorDocument::cellTime(double seconds)
{
    // Truncated to whole milliseconds in 32 bits; NaN and negative times
    // (which dvdauthor cannot read) are written as 0.
    const qint32 ms = std::max<qint32>(0, saturatingCast<qint32>(seconds * 1000));
    // For example, 3725.678 s gives ms 3725678, so hours 1, minutes 2, seconds 5 and hundredths
    // 67, written "01:02:05.67".
    const qint32 hours = ms / (3600 * 1000);
    const qint32 minutes = (ms / (60 * 1000)) % 60;
    const qint32 secs = (ms / 1000) % 60;
    const qint32 hundredths = (ms % 1000) / 10;
    return QString::asprintf("%02d:%02d:%02d.%02d", hours, minutes, secs, hundredths);
}
