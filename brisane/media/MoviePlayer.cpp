/*
 * Previews one item from a timer that ticks for the player's whole life; each tick acts only while
 * isPlay() holds, then keeps the range, resumes a run-out movie, sets the volume and asks for a
 * frame, in that order. Frames are asked of the movie with the shared frame sink as provider. The
 * sink counts requests and answers, which caps ticks at two open requests and tells
 * isAwaitingPicture() when the new item's first picture has come. Watermark news from file movies
 * also reaches the player only through the sink.
 */
#include "media/MoviePlayer.h"

#include <QPointer>
#include <QThreadPool>
#include <utility>

#include "lumenta/LMFFMovie.h"
#include "media/MoviePlayerFrameSink.h"
#include "media/VCMovie.h"

namespace {

// A new frame is asked for on a tick only while fewer requests than this are
// open, so a slow decoder never gathers a queue behind it.
constexpr int kMaxOpenTickRequests = 2;

// Where the items the players let go of are dropped: a pool of its own, so
// that a drop that waits keeps no thread of the shared pool, which drawing
// waits for.
QThreadPool& releasePool()
{
    static QThreadPool pool;
    return pool;
}

}  // namespace

// The sink runs the arrival callback on this object's thread, through a queued call.
MoviePlayer::MoviePlayer(QObject* parent)
    : QObject(parent),
      m_timer(new QTimer(this)),
      m_sink(std::make_shared<MoviePlayerFrameSink>(this))
{
    m_sink->setFrameArrived([this] { frameArrived(); });
    m_timer->setInterval(kTickMilliseconds);
    connect(m_timer, &QTimer::timeout, this, &MoviePlayer::timerUpdateImageMethod);
    m_timer->start();
}

// The timer stops first, so no tick runs during teardown. detach() then keeps late decoder answers
// and watermark posts from reaching this object.
MoviePlayer::~MoviePlayer()
{
    m_timer->stop();
    if (isPlay()) {
        // Nobody would be left to stop the sound.
        movie()->pause();
    }
    watchMovie(nullptr);
    m_sink->detach();
}

void MoviePlayer::setVcMovie(const IMediaItem::Ptr& item)
{
    if (item == m_vcMovie) {
        return;
    }
    IMediaItem::Ptr old = std::exchange(m_vcMovie, item);
    // Cleared so that ranOutAtEnd() and resumeAfterRunOut() never act on the new item until play()
    // is called for it.
    m_started = false;
    // The frames asked before it come first, then its own.
    m_awaitedAnswers = m_sink->answers() + static_cast<quint64>(m_sink->pendingRequests()) + 1;
    watchMovie(movie());
    if (!isPlay()) {
        updateImage();
    }
    letGo(std::move(old));
}

void MoviePlayer::letGo(IMediaItem::Ptr item)
{
    if (item) {
        // The lambda owns the player's reference and is mutable so reset() can run on the pool
        // thread, where the item goes if this was its last owner.
        releasePool().start([item = std::move(item)]() mutable { item.reset(); });
    }
}

IMovie::Ptr MoviePlayer::movie() const
{
    return m_vcMovie ? m_vcMovie->movie() : nullptr;
}

std::shared_ptr<VCMovie> MoviePlayer::vcMovieItem() const
{
    return std::dynamic_pointer_cast<VCMovie>(m_vcMovie);
}

QByteArray MoviePlayer::imageData() const
{
    return m_sink->imageData();
}

QImage MoviePlayer::originImage() const
{
    return m_sink->originImage();
}

QImage MoviePlayer::effectImage() const
{
    return m_sink->effectImage();
}

bool MoviePlayer::isAwaitingPicture() const
{
    return m_sink->answers() < m_awaitedAnswers;
}

// --- Playing ---

void MoviePlayer::play()
{
    const IMovie::Ptr m = movie();
    if (!m) {
        return;
    }
    m_vcMovie->setPlayer(this);
    m_started = true;
    watchMovie(m);
    m->play();
}

bool MoviePlayer::isPlay() const
{
    const IMovie::Ptr m = movie();
    // A later play() from another player on the same item takes it over. A run-out at the end
    // still counts as playing, so ticks go on and can loop the movie.
    if (!m || m_vcMovie->player() != this) {
        return false;
    }
    return m->isPlay() || ranOutAtEnd();
}

void MoviePlayer::pause()
{
    m_started = false;
    if (const IMovie::Ptr m = movie()) {
        m->pause();
    }
    updateImage();
}

void MoviePlayer::stop()
{
    m_started = false;
    if (const IMovie::Ptr m = movie()) {
        m->stop();
    }
    updateImage();
}

LMMediaTime MoviePlayer::duration() const
{
    const IMovie::Ptr m = movie();
    return m ? m->duration() : 0;
}

LMMediaTime MoviePlayer::currentTime() const
{
    return moviePosition();
}

void MoviePlayer::seek(LMMediaTime time)
{
    if (const IMovie::Ptr m = movie()) {
        m->setCurrentTime(time);
    }
    updateImage();
}

bool MoviePlayer::ranOutAtEnd() const
{
    const IMovie::Ptr m = movie();
    if (!m_started || !m || m_vcMovie->player() != this || m->isPlay()) {
        return false;
    }
    const LMMediaTime end = m->duration();
    return end > 0 && m->currentTime() >= end;
}

LMMediaTime MoviePlayer::moviePosition() const
{
    const IMovie::Ptr m = movie();
    if (!m) {
        return 0;
    }
    const LMMediaTime t = m->currentTime();  // may stop a movie that reached its end
    // currentTime() is read first so that ranOutAtEnd() sees the stopped state. Example: duration
    // 1000, stopped at 1000 gives 1001, which range keeping treats as past the end.
    return ranOutAtEnd() ? t + 1 : t;
}

void MoviePlayer::resumeAfterRunOut()
{
    const IMovie::Ptr m = movie();
    // This runs after range keeping in a tick. Once seek() has moved a run-out movie back inside
    // its duration, it is restarted here.
    if (m_started && m && m_vcMovie->player() == this && !m->isPlay() &&
        m->currentTime() < m->duration()) {
        m->play();
    }
}

// --- Pictures ---

bool MoviePlayer::showThumbnail() const
{
    if (m_isPreview) {
        return false;
    }
    return !(m_vcMovie && m_vcMovie->hasVideo());
}

QRectF MoviePlayer::originVideoRect() const
{
    if (const auto item = vcMovieItem()) {
        return QRectF(QPointF(0, 0), item->rotatedVideoSize());
    }
    const IMovie::Ptr m = movie();
    return m ? QRectF(QPointF(0, 0), m->videoSize()) : QRectF();
}

QRectF MoviePlayer::effectVideoRect() const
{
    if (showThumbnail()) {
        const auto item = vcMovieItem();
        return item ? QRectF(QPointF(0, 0), QSizeF(item->thumbnail().size())) : QRectF();
    }
    return m_vcMovie ? QRectF(QPointF(0, 0), m_vcMovie->videoOutputSize()) : QRectF();
}

void MoviePlayer::updateImage()
{
    const IMovie::Ptr m = movie();
    if (m && m_vcMovie->hasVideo()) {
        // Outside a tick (seek, pause, stop, item change), a frame is always asked for.
        // requestStarted() comes before the decode call, so an answer that arrives at once on
        // another thread finds its request counted.
        if (!m_inTick || m_sink->pendingRequests() < kMaxOpenTickRequests) {
            m_sink->requestStarted(effectVideoRect().size().toSize());
            m->decodeImageAtTime(m->currentTime(), m_sink.get());
        }
    } else {
        QImage picture;
        if (const auto item = vcMovieItem()) {
            picture = item->thumbnail();
        }
        // In preview, or with video absent but no thumbnail shown, the picture is black at the
        // output size, or null when that size is empty. It is set at once, so nothing is awaited.
        if (!showThumbnail()) {
            const QSize size = effectVideoRect().size().toSize();
            picture = QImage();
            if (!size.isEmpty()) {
                picture = QImage(size, QImage::Format_ARGB32);
                picture.fill(Qt::black);
            }
        }
        m_sink->setImages(picture, picture);
        m_awaitedAnswers = 0;
    }
    imageDidFlushInPlayer(this);
}

void MoviePlayer::frameArrived()
{
    // While playing, the next tick tells the delegate.
    if (!isPlay()) {
        imageDidFlushInPlayer(this);
    }
}

void MoviePlayer::imageDidFlushInPlayer(MoviePlayer* player)
{
    if (m_delegate) {
        m_delegate->imageDidFlushInPlayer(player);
    }
}

void MoviePlayer::timerUpdateImageMethod()
{
    if (!isPlay()) {
        return;
    }
    // The delegate may destroy the player during updateImage(); the guard keeps the flag write off
    // a destroyed object.
    QPointer<MoviePlayer> self(this);
    m_inTick = true;
    updatePlayerPlaySegment();
    resumeAfterRunOut();
    updatePlayerVolume();
    updateImage();  // the delegate may drop the player here
    if (self) {
        m_inTick = false;
    }
}

void MoviePlayer::clearPlayer()
{
    setVcMovie(nullptr);
}

// --- Range and volume ---

void MoviePlayer::updatePlayerPlaySegment()
{
    const IMovie::Ptr m = movie();
    if (!m) {
        return;
    }
    const LMMediaTime t = moviePosition();
    if (m_isPreview) {
        // This is a tenth of the default time base. With a base of 1000 and trimStart 5000, t 4950
        // is left alone and t 4800 seeks back.
        const double tolerance = 0.1 * static_cast<double>(lm_default_time_base());
        if (t > m_vcMovie->trimStop()) {
            playerIsAfterPreviewTime();
        } else if (static_cast<double>(t) <
                   static_cast<double>(m_vcMovie->trimStart()) - tolerance) {
            playerIsBeforePreviewTime();
        }
    } else if (t > m->duration()) {
        playerTimeIsToEnd();
    }
}

float MoviePlayer::fadeVolume(LMMediaTime t, LMMediaTime trimStart, LMMediaTime trimStop,
                              LMMediaTime fadeIn, LMMediaTime fadeOut)
{
    // Example with trimStart 0, trimStop 1000, fadeIn 100 and fadeOut 200: t 50 gives 0.5, t 900
    // gives 0.5, and t 500 gives 1. Outside the range, r or s is negative. The fade-in is computed
    // last, so it wins where the two fades overlap.
    double v = 1.0;
    const LMMediaTime r = trimStop - t;
    if (r >= 0 && r < fadeOut) {
        v = static_cast<double>(r) / static_cast<double>(qMax<LMMediaTime>(fadeOut, 1));
    }
    const LMMediaTime s = t - trimStart;
    if (s >= 0 && s < fadeIn) {
        v = static_cast<double>(s) / static_cast<double>(qMax<LMMediaTime>(fadeIn, 1));
    }
    return static_cast<float>(qBound(0.0, v, 1.0));
}

void MoviePlayer::updatePlayerVolume()
{
    const IMovie::Ptr m = movie();
    if (!m) {
        return;
    }
    float v = 1.0f;
    if (m_isPreview) {
        v = fadeVolume(moviePosition(), m_vcMovie->trimStart(), m_vcMovie->trimStop(),
                       m_vcMovie->fadeIn(), m_vcMovie->fadeOut());
    }
    m->setPlayVolume(static_cast<double>(v));
}

void MoviePlayer::playerTimeIsToEnd()
{
    seek(0);
}

void MoviePlayer::playerIsAfterPreviewTime()
{
    if (m_vcMovie) {
        seek(m_vcMovie->trimStart());
    }
}

void MoviePlayer::playerIsBeforePreviewTime()
{
    if (m_vcMovie) {
        seek(m_vcMovie->trimStart());
    }
}

// --- Watermark ---

void MoviePlayer::watchMovie(const IMovie::Ptr& movie)
{
    const IMovie::Ptr watched = m_watchedMovie.lock();
    // A token whose movie has gone cannot be removed through the expired weak pointer, so it is
    // only cleared below.
    if (watched == movie && (movie || m_watchToken == 0)) {
        return;
    }
    if (auto old = std::dynamic_pointer_cast<LMFFMovie>(watched); old && m_watchToken != 0) {
        old->removeWatermarkObserver(m_watchToken);
    }
    m_watchToken = 0;
    m_watchedMovie = movie;
    auto file = std::dynamic_pointer_cast<LMFFMovie>(movie);
    if (!file) {
        return;
    }
    std::weak_ptr<MoviePlayerFrameSink> sink = m_sink;
    // The observer may fire on any thread. It holds the sink weakly and reaches the player only
    // through postToOwner(), which drops the call after detach().
    m_watchToken = file->addWatermarkObserver([sink, this] {
        if (auto s = sink.lock()) {
            // A new watermark shows at once on a picture that stands still.
            s->postToOwner([this] {
                if (!isPlay()) {
                    updateImage();
                }
            });
        }
    });
}
