/*
 * Plays a DVD project inside the editor the way a disc player would. A target (a menu page, a
 * title, a chapter, or null for the disc's start) is resolved, turned into the movie pieces that
 * play it, and handed to the inherited multi-movie player with a seek to its start. If the disc
 * has a warning title, it plays first; m_playWarnVideo records that it has been passed.
 * timeIsAfterAllMovieTime, reached when the timeline ends, picks what follows from the disc
 * model's jumps, the last menu or the first menu. Menu pages load a highlight picture that clicks
 * and pointer moves light button by button, and the previous highlight stays while a new target's
 * first picture is awaited.
 */
#include "production/DVDPlayer.h"

#include <QPainter>

#include "common/ArrayExtension.h"
#include "corvane/DVDChapterVideo.h"
#include "corvane/DVDLibrary.h"
#include "corvane/DVDMenuElement.h"
#include "corvane/DVDMenuImageGenerator.h"
#include "corvane/DVDMenuPage.h"
#include "corvane/DVDTitleVideo.h"
#include "lumenta/LMMediaTime.h"
#include "media/DVDMenuVideo.h"
#include "media/DVDTitleVideo.h"
#include "media/VCMovie.h"

namespace {

// Converts seconds to media ticks by scaling with the default time base; the cast truncates toward
// zero, so with a base of B ticks a duration of 1.5 s becomes 1.5·B rounded down.
LMMediaTime mediaTimeOfSeconds(double seconds)
{
    return static_cast<LMMediaTime>(seconds * static_cast<double>(lm_default_time_base()));
}

// A rectangle of the y-up menu canvas in the top-down rows of an image of
// that canvas's height.
QRectF imageRectOfCanvasRect(const QRectF& rect, qreal canvasHeight)
{
    // Flips y: with a canvas height of 480, a rect at y 50 and height 40 has its top image row at
    // 480 − 50 − 40 = 390.
    return QRectF(rect.x(), canvasHeight - rect.y() - rect.height(), rect.width(), rect.height());
}

}  // namespace

DVDPlayer::DVDPlayer(QObject* parent) : MultiMoviePlayer(parent) {}

// --- Playing a target ---

void DVDPlayer::playDVDItem(const ObjectPtr& item)
{
    pause();
    if (!m_dvd) {
        return;
    }
    // A null item asks for the disc's start. If the disc has no warning title, there is nothing to
    // play before the start, so the warning is counted as passed.
    if (!item) {
        if (!m_playWarnVideo) {
            m_playWarnVideo = getWarnDVDTitle() == nullptr;
        }
        m_lastMenu = nullptr;
    }
    const ObjectPtr target = resolveTarget(item);
    // The picture left stays until the target's first one has come, lit as
    // it was (the button clicked).
    m_leavingHighlight = getDVDHighlightImage();
    m_loadingTarget = true;

    // The menu being left is captured before resetDVDPlayer clears m_lastMenu and is then put
    // back, so that timeIsAfterAllMovieTime can return to it after a title.
    MenuPtr previousMenu = currentPlayMenu();
    if (!previousMenu) {
        previousMenu = m_lastMenu;
    }
    resetDVDPlayer();
    m_lastMenu = previousMenu;
    m_currentPlay = target;
    m_highlightImage = QImage();
    m_highlightRect = QRectF();

    if (auto menu = std::dynamic_pointer_cast<DVDMenuPage>(target)) {
        loadHighlight(menu);
    }
    LMMediaTime start = 0;
    QList<IMediaItem::Ptr> movies = moviesForTarget(target, start);
    // A target with no pieces (no title for the chapter, no target at all) still gets one second
    // of empty movie, so the timeline ends and timeIsAfterAllMovieTime moves on.
    if (movies.isEmpty()) {
        movies = {emptySecond()};
        start = 0;
    }
    playMovies(movies);
    // A position exactly on a piece boundary belongs to the earlier piece;
    // one tick later the chapter's own first piece holds it.
    seek(start > 0 ? start + 1 : start);
    play();
}

ObjectPtr DVDPlayer::resolveTarget(const ObjectPtr& item) const
{
    if (std::dynamic_pointer_cast<DVDChapterVideo>(item)) {
        return item;
    }
    // A page handed in is where navigation has already led (a menu's or a
    // title's end, the Menu button): it plays itself. Asking the disc model
    // again would give what follows the page's end, which the disc plays
    // only after the page.
    if (m_playWarnVideo && std::dynamic_pointer_cast<DVDMenuPage>(item)) {
        return item;
    }
    // Before the warning has played, any request is turned into the warning title. After it, the
    // disc model's jump for the item decides. A title is played from its first chapter.
    ObjectPtr target = m_playWarnVideo ? m_dvd->jumpForActionItem(item) : getWarnDVDTitle();
    if (auto title = std::dynamic_pointer_cast<DVDTitleVideo>(target)) {
        target = firstObject(title->chapters());
    }
    return target;
}

QList<IMediaItem::Ptr> DVDPlayer::moviesForTarget(const ObjectPtr& target, LMMediaTime& start) const
{
    QList<IMediaItem::Ptr> movies;
    start = 0;
    // A chapter loads every piece of its whole title, so playback runs on into the following
    // chapters; `start` is the chapter's offset within that title.
    if (auto chapter = std::dynamic_pointer_cast<DVDChapterVideo>(target)) {
        const TitlePtr title = m_dvd->getTitleForChapter(chapter);
        if (!title) {
            return movies;
        }
        const auto chapters = title->chapters();
        for (const auto& piece : brisane::DVDTitleVideo::vcmoviesForChapters(chapters)) {
            movies.append(piece);
        }
        start = startTimeOfChapter(chapters, chapter);
    } else if (auto menu = std::dynamic_pointer_cast<DVDMenuPage>(target)) {
        for (const auto& piece : DVDMenuVideo::vcmovies(menu)) {
            movies.append(piece);
        }
    }
    return movies;
}

IMediaItem::Ptr DVDPlayer::emptySecond()
{
    // One second of nothing: the trim ends at one time base of ticks.
    VCMovie::Ptr movie = VCMovie::movieWithEmptyFFMovie();
    movie->setTrimStart(0);
    movie->setTrimStop(lm_default_time_base());
    return movie;
}

void DVDPlayer::loadHighlight(const MenuPtr& menu)
{
    DVDMenuImageGenerator generator;
    generator.setDvd(m_dvd);
    generator.setMenu(menu);
    QImage picture = generator.generatorImageForName(QStringLiteral("menu_highlight"));
    if (picture.isNull()) {
        return;
    }
    picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QSizeF canvas = menu->menuSize();
    // The picture is stretched to the menu's canvas size, so canvas rects index it directly; a
    // picture of one pixel or less in either direction, or an empty canvas, is kept as made.
    if (picture.width() > 1 && picture.height() > 1 && !canvas.isEmpty()) {
        picture = picture.scaled(canvas.toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    m_highlightImage = picture;
}

// --- Mouse ---

void DVDPlayer::clickPoint(const QPointF& point)
{
    // Remembers the clicked button's frame so that its highlight stays lit as the leaving picture
    // while the target loads.
    if (const ElementPtr item = findItemAtPoint(point)) {
        m_highlightRect = item->frame();
        playDVDItem(item);
    }
}

void DVDPlayer::moveAtPoint(const QPointF& point)
{
    if (const ElementPtr item = findItemAtPoint(point)) {
        m_highlightRect = item->frame();
    }
}

DVDPlayer::ElementPtr DVDPlayer::findItemAtPoint(const QPointF& point) const
{
    const MenuPtr menu = currentPlayMenu();
    if (!menu) {
        return nullptr;
    }
    const QSizeF size = menu->menuSize();
    // `point` is in fractions of the menu's size: (0.5, 0.25) on a 720×480 menu becomes (360,
    // 120). The first valid, non-static item whose frame contains it wins.
    const QPointF canvasPoint(point.x() * size.width(), point.y() * size.height());
    for (const auto& item : menu->items()) {
        if (item && item->isValid() && !item->isStaticItem() &&
            item->frame().contains(canvasPoint)) {
            return item;
        }
    }
    return nullptr;
}

bool DVDPlayer::isLoadingTarget() const
{
    return m_loadingTarget && isAwaitingPicture();
}

QImage DVDPlayer::getDVDHighlightImage() const
{
    // While a target loads, the highlight captured when it was requested is shown instead of the
    // new page's.
    return isLoadingTarget() ? m_leavingHighlight : highlightOfLitButton();
}

QImage DVDPlayer::highlightOfLitButton() const
{
    if (m_highlightRect.isEmpty() || m_highlightImage.isNull()) {
        return {};
    }
    // Grows the frame by half a unit on each side before rounding outward. For an image height of
    // 480, frame (100, 50, 200, 40) becomes (99.5, 49.5, 201, 41), which is image rect (99.5,
    // 389.5, 201, 41) and aligned (99, 389, 202, 42).
    const QRectF grown = m_highlightRect.adjusted(-0.5, -0.5, 0.5, 0.5);
    const QRectF inImage = imageRectOfCanvasRect(grown, m_highlightImage.height());
    const QRect crop = inImage.toAlignedRect().intersected(m_highlightImage.rect());
    if (crop.isEmpty()) {
        return {};
    }
    // The result has the full picture's size, transparent except for the lit button, so it
    // overlays the frame one to one.
    QImage result(m_highlightImage.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.drawImage(crop.topLeft(), m_highlightImage, crop);
    return result;
}

// --- Menus and chapters ---

void DVDPlayer::playMenu()
{
    playDVDItem(firstMenu());
}

void DVDPlayer::playPrevious()
{
    if (const ChapterPtr chapter = currentPlayItemRelative(-1)) {
        playDVDItem(chapter);
    }
}

void DVDPlayer::playNext()
{
    if (const ChapterPtr chapter = currentPlayItemRelative(1)) {
        playDVDItem(chapter);
    }
}

bool DVDPlayer::canPlayMenu() const
{
    return firstMenu() != nullptr;
}

bool DVDPlayer::canPlayPrevious() const
{
    return currentPlayItemRelative(-1) != nullptr;
}

bool DVDPlayer::canPlayNext() const
{
    return currentPlayItemRelative(1) != nullptr;
}

DVDPlayer::MenuPtr DVDPlayer::firstMenu() const
{
    if (!m_dvd || m_dvd->noMenu()) {
        return nullptr;
    }
    for (const auto& menu : m_dvd->menus()) {
        // The first menu without a parent is taken as the top menu; a disc flagged noMenu has
        // none.
        if (menu && !menu->parent()) {
            return menu;
        }
    }
    return nullptr;
}

qint64 DVDPlayer::indexOfMenu(const MenuPtr& menu) const
{
    if (!m_dvd || m_dvd->noMenu() || m_dvd->menus().isEmpty()) {
        return DVDLibrary::NotFound;
    }
    const qsizetype index = m_dvd->menus().indexOf(menu);
    return index < 0 ? DVDLibrary::NotFound : index;
}

DVDPlayer::MenuPtr DVDPlayer::currentPlayMenu() const
{
    return std::dynamic_pointer_cast<DVDMenuPage>(m_currentPlay);
}

DVDPlayer::TitlePtr DVDPlayer::currentPlayTitle() const
{
    if (auto title = std::dynamic_pointer_cast<DVDTitleVideo>(m_currentPlay)) {
        return title;
    }
    if (auto chapter = std::dynamic_pointer_cast<DVDChapterVideo>(m_currentPlay)) {
        return m_dvd ? m_dvd->getTitleForChapter(chapter) : nullptr;
    }
    return nullptr;
}

DVDPlayer::ChapterPtr DVDPlayer::currentPlayItemRelative(int offset) const
{
    const TitlePtr title = currentPlayTitle();
    if (!title) {
        return nullptr;
    }
    const auto chapters = title->chapters();
    // A time past every chapter finds none; the last chapter then stands in as the current one.
    ChapterPtr here = findChapterIn(chapters, currentTime());
    if (!here && !chapters.isEmpty()) {
        here = chapters.last();
    }
    return object(chapters, here, offset);
}

DVDPlayer::ChapterPtr DVDPlayer::findChapterIn(const QList<ChapterPtr>& chapters, LMMediaTime time)
{
    LMMediaTime start = 0;
    // Finds the first chapter whose end lies after `time`. With durations of 10 s and 20 s, a time
    // of 15 s finds the second, and so does exactly 10 s. A null chapter counts as zero length.
    for (const auto& chapter : chapters) {
        const LMMediaTime length = chapter ? mediaTimeOfSeconds(chapter->duration()) : 0;
        if (start + length > time) {
            return chapter;
        }
        start += length;
    }
    return nullptr;
}

LMMediaTime DVDPlayer::startTimeOfChapter(const QList<ChapterPtr>& chapters,
                                          const ChapterPtr& target)
{
    LMMediaTime start = 0;
    // Sums the durations before `target`; a target not in the list yields the whole title's
    // length.
    for (const auto& chapter : chapters) {
        if (chapter == target) {
            break;
        }
        start += chapter ? mediaTimeOfSeconds(chapter->duration()) : 0;
    }
    return start;
}

ObjectPtr DVDPlayer::getWarnDVDTitle() const
{
    if (!m_dvd) {
        return nullptr;
    }
    for (const auto& title : m_dvd->titles()) {
        auto video = std::dynamic_pointer_cast<DVDTitleVideo>(title);
        if (video && video->isWarningVideo()) {
            return title;
        }
    }
    return nullptr;
}

// --- State ---

void DVDPlayer::resetDVDPlayer()
{
    m_currentPlay = nullptr;
    m_lastMenu = nullptr;
}

void DVDPlayer::clearPlayer()
{
    m_playWarnVideo = false;
    m_loadingTarget = false;
    m_leavingHighlight = QImage();
    resetDVDPlayer();
    m_highlightImage = QImage();
    m_highlightRect = QRectF();
    m_dvd = nullptr;
    MultiMoviePlayer::clearPlayer();
}

// --- Navigation at the end of the timeline ---

void DVDPlayer::timeIsAfterAllMovieTime()
{
    if (!m_dvd) {
        pause();
        return;
    }
    ObjectPtr item = currentPlayMenu();
    if (!item) {
        item = currentPlayTitle();
    }
    // Follows the disc model's jump from the menu or title just ended, falling back to the menu
    // last left, then to the first menu.
    ObjectPtr next = item ? m_dvd->jumpForActionItem(item) : nullptr;
    if (!next) {
        next = m_lastMenu;
    }
    if (!next) {
        next = firstMenu();
    }
    // The end of the warning title marks it passed, and a null next then makes playDVDItem ask the
    // disc model for its start.
    if (!m_playWarnVideo) {
        m_playWarnVideo = true;
        next = nullptr;
    }
    // The disc's start gives nothing to play: stay paused rather than
    // looping over a second of nothing.
    const bool startIsEmpty = !next && !m_dvd->jumpForActionItem(nullptr) && !item;
    // A null next on a disc without menus also pauses here.
    if (!next && (m_dvd->noMenu() || startIsEmpty)) {
        pause();
        return;
    }
    playDVDItem(next);
}

void DVDPlayer::updatePlayerPlaySegment()
{
    // Once the awaited picture has come, loading ends and the captured leaving highlight is
    // dropped, so getDVDHighlightImage switches to the new page's buttons.
    if (m_loadingTarget && !isAwaitingPicture()) {
        m_loadingTarget = false;
        m_leavingHighlight = QImage();
    }
    MultiMoviePlayer::updatePlayerPlaySegment();
    const IMediaItem::Ptr piece = vcMovie();
    if (!piece) {
        return;
    }
    // A menu video may be the piece itself or the movie inside it; each form is told to update its
    // own segment.
    if (auto menuVideo = std::dynamic_pointer_cast<DVDMenuVideo>(piece)) {
        menuVideo->updatePlayerPlaySegment();
    } else if (auto movieMenu = std::dynamic_pointer_cast<DVDMenuVideo>(piece->movie())) {
        movieMenu->updatePlayerPlaySegment();
    }
}

void DVDPlayer::playerIsAfterPreviewTime()
{
    // Seeking to the current time re-positions the player on the piece that holds it.
    seek(currentTime());
}
