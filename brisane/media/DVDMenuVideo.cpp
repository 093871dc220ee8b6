/*
 * Presents a DVD menu page as a movie whose clock is an audio movie: a sound set for it, or a
 * silent one. Time, export and flush calls go to that clock and to each page element that is a
 * MenuElementClock. Frames come from the page's imageAtTime, drawn into the provider's buffer or
 * on the preview drawing thread. In preview, the page's music plays beside the clock:
 * updatePlayerPlaySegment maps the clock's time into the music's loop, sets its fade volume and
 * seeks it when it drifts. musicVcMovies lays copies of the music end to end over the menu's
 * length.
 */
#include "media/DVDMenuVideo.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "corvane/DVDMenuElement.h"
#include "lumenta/IFrameProvider.h"
#include "lumenta/LMDrawContext.h"
#include "media/MenuElementClock.h"
#include "media/MenuPreviewDrawing.h"

namespace {

// The music is kept where it is while it is at most this far off (seconds).
constexpr double MusicSyncTolerance = 0.2;

LMMediaTime halfSecond()
{
    // Half a second in the default time base: a base of 1000 gives 500.
    return static_cast<LMMediaTime>(0.5 * static_cast<double>(lm_default_time_base()));
}

}  // namespace

DVDMenuVideo::Ptr DVDMenuVideo::create(const std::shared_ptr<DVDMenuPage>& menu)
{
    auto source = std::make_shared<DVDMenuVideo>();
    source->m_menu = menu;
    // Starts with a silent clock, so there is a clock to drive before any sound is set.
    source->m_audioMovie = VCMovie::movieWithEmptyFFMovie();
    return source;
}

QList<DVDMenuVideo::Ptr> DVDMenuVideo::vcmovies(const std::shared_ptr<DVDMenuPage>& menu)
{
    return {create(menu)};
}

// --- Properties ---

VCMovie::Ptr DVDMenuVideo::audioMovie() const
{
    std::lock_guard lock(m_lock);
    return m_audioMovie;
}

void DVDMenuVideo::setAudioMovie(const VCMovie::Ptr& movie)
{
    // Without a sound of its own the menu keeps a silent clock.
    VCMovie::Ptr audio = movie ? movie : VCMovie::movieWithEmptyFFMovie();
    std::lock_guard lock(m_lock);
    m_audioMovie = std::move(audio);
}

IMovie::Ptr DVDMenuVideo::audio() const
{
    const VCMovie::Ptr item = audioMovie();
    return item ? item->movie() : nullptr;
}

VCMovie::Ptr DVDMenuVideo::menuMusicMovie() const
{
    // The page's "music", then that music's "vcmovie".
    static const QString musicKey = QStringLiteral("music");
    static const QString movieKey = QStringLiteral("vcmovie");
    if (!m_menu || !m_menu->propertyTable().contains(musicKey)) {
        return nullptr;
    }
    // Both keys must be present; any missing step answers no music.
    const ObjectPtr music = m_menu->valueForKey(musicKey).object();
    if (!music || !music->propertyTable().contains(movieKey)) {
        return nullptr;
    }
    return music->valueForKey(movieKey).objectAs<VCMovie>();
}

IMovie::Ptr DVDMenuVideo::menuMusic() const
{
    const VCMovie::Ptr music = menuMusicMovie();
    return music ? music->movie() : nullptr;
}

QList<VCMovie::Ptr> DVDMenuVideo::musicVcMovies() const
{
    QList<VCMovie::Ptr> copies;
    const VCMovie::Ptr music = menuMusicMovie();
    if (!music) {
        return copies;
    }
    const LMMediaTime length = trimDuration();
    const LMMediaTime musicLength = music->trimDuration();
    const LMMediaTime half = halfSecond();
    LMMediaTime covered = 0;
    // One copy per round until less than half a second is left uncovered. Music of half a second
    // or less gives no copies at all. A 30 s menu with 12 s music covers 12, 24, then 36 s, and
    // the third copy is trimmed by 6 s. A 24.3 s menu stops at 24 s, the last 0.3 s left bare.
    while (length - covered > half && musicLength > half) {
        auto copy = VCMovie::create();
        copy->setMovie(music->movie());
        copy->setFadeIn(music->fadeIn());
        copy->setFadeOut(music->fadeOut());
        copy->setTrimStart(music->trimStart());
        copy->setTrimStop(music->trimStop());
        covered += musicLength;
        if (covered > length) {
            // Only the copy that overshoots the menu's end is shortened.
            copy->setTrimStop(copy->trimStop() - (covered - length));
        }
        copies << copy;
    }
    return copies;
}

LMMediaTime DVDMenuVideo::menuLength() const
{
    double seconds = m_menu ? m_menu->duration() : 0.0;
    if (!std::isfinite(seconds) || seconds <= 0.0) {
        // A missing, non-finite, zero or negative duration falls back to the default, then is held
        // to the minimum.
        seconds = DefaultMenuSeconds;
    }
    seconds = std::max(seconds, MinimumMenuSeconds);
    return static_cast<LMMediaTime>(seconds * static_cast<double>(lm_default_time_base()));
}

void DVDMenuVideo::forEachElementClock(const std::function<void(MenuElementClock&)>& action) const
{
    if (!m_menu) {
        return;
    }
    for (const auto& element : m_menu->items()) {
        // Elements that keep no MenuElementClock are skipped.
        if (auto* clock = dynamic_cast<MenuElementClock*>(element.get())) {
            action(*clock);
        }
    }
}

// --- IMediaItem ---

IMovie::Ptr DVDMenuVideo::movie() const
{
    // The menu is its own movie: empty when no shared pointer owns this object.
    return std::const_pointer_cast<DVDMenuVideo>(weak_from_this().lock());
}

QList<IMediaItem::Ptr> DVDMenuVideo::validVCMovies()
{
    if (auto self = weak_from_this().lock()) {
        return {self};
    }
    return {};
}

QSizeF DVDMenuVideo::videoOutputSize() const
{
    return m_menu ? m_menu->menuSize() : QSizeF();
}

// --- IMovie ---

LMMediaTime DVDMenuVideo::currentTime() const
{
    const IMovie::Ptr clock = audio();
    // 0 when the clock item holds no movie.
    return clock ? clock->currentTime() : 0;
}

void DVDMenuVideo::setCurrentTime(LMMediaTime time)
{
    if (const IMovie::Ptr clock = audio()) {
        clock->setCurrentTime(time);
    }
    forEachElementClock([time](MenuElementClock& element) { element.setCurrentTime(time); });
}

void DVDMenuVideo::setExportMovie(bool on)
{
    if (const IMovie::Ptr clock = audio()) {
        clock->setExportMovie(on);
    }
    forEachElementClock([on](MenuElementClock& element) { element.setExportMovie(on); });
}

void DVDMenuVideo::flushOperation()
{
    if (const IMovie::Ptr clock = audio()) {
        clock->flushOperation();
    }
    forEachElementClock([](MenuElementClock& element) { element.flushOperation(); });
}

// The argument is ignored: the clock's video is always disabled.
void DVDMenuVideo::setDisableVideo(bool)
{
    if (const IMovie::Ptr clock = audio()) {
        clock->setDisableVideo(true);
    }
}

void DVDMenuVideo::configOutputFormat(const LMFFAudioFormat& format)
{
    // The base keeps the format first, then the clock is told.
    IMovie::configOutputFormat(format);
    if (const IMovie::Ptr clock = audio()) {
        clock->configOutputFormat(format);
    }
}

bool DVDMenuVideo::readSample(uint8_t* buffer, int, int frames)
{
    if (const IMovie::Ptr clock = audio()) {
        // The clock is always read with 0 for the ignored argument.
        return clock->readSample(buffer, 0, frames);
    }
    // Without a clock movie, the base class answers.
    return IMovie::readSample(buffer, 0, frames);
}

void DVDMenuVideo::decodeImageAtTime(LMMediaTime time, IFrameProvider* provider, bool)
{
    if (!provider) {
        return;
    }
    // Copied into the block, so the page outlives this call while it is drawn.
    const std::shared_ptr<DVDMenuPage> menu = m_menu;
    provider->fillImageBufferWithBlock([menu, time](LMDrawContext& context) {
        const QImage page = menu ? menu->imageAtTime(time) : QImage();
        QImage& target = context.image();
        // Pool contexts come back with an older frame in them.
        target.fill(Qt::black);
        if (page.isNull()) {
            return;
        }
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The page is scaled to the context's size, whatever its own.
        painter.drawImage(QRectF(0, 0, context.width(), context.height()), page);
    });
}

void DVDMenuVideo::decodeImageAtTime(LMMediaTime time, IFrameProvider* provider)
{
    if (!provider) {
        return;
    }
    // The page is drawn on the preview's drawing thread, holding what it
    // draws; the provider is answered from there.
    const std::shared_ptr<const DVDMenuVideo> self = weak_from_this().lock();
    const std::shared_ptr<DVDMenuPage> menu = m_menu;
    IMovie* const answering = this;
    MenuPreviewDrawing::post([self, menu, answering, time, provider] {
        const QImage page = menu ? menu->imageAtTime(time) : QImage();
        // mediaImage only when the provider wants it; mediaEffectImage every time.
        if (provider->wantsMediaImage()) {
            provider->mediaImage(answering, page);
        }
        provider->mediaEffectImage(answering, page);
    });
}

// --- Preview ---

bool DVDMenuVideo::isPlay() const
{
    const IMovie::Ptr clock = audio();
    return clock && clock->isPlay();
}

void DVDMenuVideo::play()
{
    if (const IMovie::Ptr clock = audio()) {
        clock->play();
    }
    // The music starts only when it is long enough to play, after a forced seek to the clock's
    // position.
    if (updatePlayerPlaySegment(true)) {
        if (const IMovie::Ptr music = menuMusic()) {
            music->play();
        }
    }
}

void DVDMenuVideo::pause()
{
    if (const IMovie::Ptr clock = audio()) {
        clock->pause();
    }
    // Paused and stopped whatever its length, unlike play.
    if (const IMovie::Ptr music = menuMusic()) {
        music->pause();
    }
}

void DVDMenuVideo::stop()
{
    if (const IMovie::Ptr clock = audio()) {
        clock->stop();
    }
    if (const IMovie::Ptr music = menuMusic()) {
        music->stop();
    }
}

bool DVDMenuVideo::updatePlayerPlaySegment(bool force)
{
    const VCMovie::Ptr music = menuMusicMovie();
    const IMovie::Ptr player = music ? music->movie() : nullptr;
    if (!player) {
        return false;
    }
    const LMMediaTime musicLength = music->trimDuration();
    // Music of half a second or less is not played, and the modulo below never sees a length of 0.
    if (static_cast<double>(musicLength) <= 0.5 * static_cast<double>(lm_default_time_base())) {
        return false;
    }
    const LMMediaTime menu = menuLength();
    const LMMediaTime time = currentTime();
    // The clock's time wrapped into one round of the music, negative times too: -2 s with 10 s
    // music gives 8 s.
    const LMMediaTime position = ((time % musicLength) + musicLength) % musicLength;

    // Fade out before the earlier of the music's end and the menu's end (in
    // any round of the music), fade in at each start.
    const LMMediaTime menuTime = ((time % menu) + menu) % menu;
    const double end = std::min(static_cast<double>(menu), static_cast<double>(musicLength));
    // Time to the earlier end of this music round or of the menu's loop. Menu 30 s, music 40 s,
    // time 25 s: min(30 - 25, 30 - 25) = 5; with an 8 s fade out the volume is 5/8.
    const auto remaining =
        std::min(static_cast<LMMediaTime>(end - static_cast<double>(position)), menu - menuTime);
    double volume = 1.0;
    // Fade out is tried first, so it wins where both fades overlap.
    if (remaining < music->fadeOut()) {
        volume = static_cast<double>(remaining) /
                 static_cast<double>(std::max<LMMediaTime>(music->fadeOut(), 1));
    } else if (position < music->fadeIn()) {
        // A 2 s fade in at 0.5 s gives 0.25.
        volume = static_cast<double>(position) /
                 static_cast<double>(std::max<LMMediaTime>(music->fadeIn(), 1));
    }
    // The clamp keeps the volume within 0 to 1.
    player->setPlayVolume(std::clamp(volume, 0.0, 1.0));

    // The position counts from the music's trim start in its file.
    const LMMediaTime target = position + music->trimStart();
    const double offset = std::fabs(lm_ff_time_to_double(player->currentTime() - target));
    // Unforced, it seeks only when more than 0.2 s off, so small drift is left alone.
    if (force || offset > MusicSyncTolerance) {
        player->setCurrentTime(target);
    }
    // True: the music can be played at this position.
    return true;
}
