/*
 * Wraps a decoded movie with its kept range, fades, trim segments, mosaic regions and watermark
 * settings, and builds these wrappers from files, from music pieces, or from the segments of
 * another wrapper. validVCMovies hands every segment a wrapper of its own over the same IMovie and
 * thumbnail. The watermark is drawn once into a cached picture in output pixels, is faded to its
 * opacity on each watermark() call, and is pushed to the IMovie. m_lock guards the movie pointer,
 * the thumbnail, the watermark fields and the cache with its origin. A static initializer installs
 * the duration probe used by MediaItem.
 */
#include "media/VCMovie.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <QTimer>
#include <cmath>

#include "media/MediaItem.h"
#include "platform/GeometryStrings.h"

namespace {

LMMediaTime secondsToTime(double seconds)
{
    // lm_default_time_base() is treated as units per second here. The product is truncated toward
    // zero, not rounded.
    return static_cast<LMMediaTime>(seconds * static_cast<double>(lm_default_time_base()));
}

// Scalar keys take a null value as 0.
template <typename T, typename Getter, typename Setter>
PropertyTable::Property scalarOrZero(Getter getter, Setter setter)
{
    // The getter converts the member through T. The setter maps a null value to T{} (0 or false).
    // It returns false and leaves the member unchanged when the value does not convert to T.
    return PropertyTable::Property{
        [getter](const Object& o) {
            return ValueTraits<T>::toValue(T((dynamic_cast<const VCMovie&>(o).*getter)()));
        },
        [setter](Object& o, const Value& v) {
            if (v.isNull()) {
                (dynamic_cast<VCMovie&>(o).*setter)(T{});
                return true;
            }
            const auto typed = ValueTraits<T>::fromValue(v);
            if (!typed) {
                return false;
            }
            (dynamic_cast<VCMovie&>(o).*setter)(*typed);
            return true;
        }};
}

// A separable box blur run three times: close to a Gaussian of the radius.
QImage boxBlur(const QImage& source, int radius)
{
    // Integer box passes that clamp at the edges, so border pixels repeat beyond the picture. For
    // radius 20, r is 10 and each window averages 21 pixels. Any radius below 4 still gives r = 1,
    // a 3-pixel window.
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    const int r = qMax(1, radius / 2);
    // Holds the horizontal pass so the vertical pass can read it back into `image`.
    QImage scratch(w, h, QImage::Format_ARGB32_Premultiplied);
    auto pass = [&](const QImage& in, QImage& out, bool horizontal) {
        const int length = horizontal ? w : h;
        const int lines = horizontal ? h : w;
        for (int line = 0; line < lines; ++line) {
            auto at = [&](const QImage& img, int i) -> QRgb {
                const int c = qBound(0, i, length - 1);
                // The same pass serves both directions: a horizontal pass walks one scan line, and
                // a vertical pass walks column `line` across scan lines.
                return horizontal ? reinterpret_cast<const QRgb*>(img.constScanLine(line))[c]
                                  : reinterpret_cast<const QRgb*>(img.constScanLine(c))[line];
            };
            // The sum starts over the window centred on index 0, with clamped indices. At the left
            // edge that counts pixel 0 r+1 times.
            int sum[4] = {0, 0, 0, 0};
            for (int i = -r; i <= r; ++i) {
                const QRgb p = at(in, i);
                sum[0] += qAlpha(p), sum[1] += qRed(p), sum[2] += qGreen(p), sum[3] += qBlue(p);
            }
            const int n = 2 * r + 1;
            for (int i = 0; i < length; ++i) {
                // The average is truncated by integer division, so each pass can darken a channel
                // by up to one step.
                const QRgb value = qRgba(sum[1] / n, sum[2] / n, sum[3] / n, sum[0] / n);
                if (horizontal) {
                    reinterpret_cast<QRgb*>(out.scanLine(line))[i] = value;
                } else {
                    reinterpret_cast<QRgb*>(out.scanLine(i))[line] = value;
                }
                // Slides the window one step: it adds the pixel entering on the right (i+r+1) and
                // drops the one leaving on the left (i-r), so each output costs a constant amount
                // of work.
                const QRgb add = at(in, i + r + 1);
                const QRgb sub = at(in, i - r);
                sum[0] += qAlpha(add) - qAlpha(sub);
                sum[1] += qRed(add) - qRed(sub);
                sum[2] += qGreen(add) - qGreen(sub);
                sum[3] += qBlue(add) - qBlue(sub);
            }
        }
    };
    // Each round writes horizontally into scratch and vertically back into image, so after three
    // rounds `image` holds the result.
    for (int i = 0; i < 3; ++i) {
        pass(image, scratch, true);
        pass(scratch, image, false);
    }
    return image;
}

// Lower-left rectangle `r` inside a picture whose lower-left extent is `area`,
// as a top-left rectangle of that picture.
QRectF toImageRect(const QRectF& r, const QRectF& area)
{
    // The y axis flips inside the area. With area (0,0,100,50) and r (10,5,20,10), the result is x
    // 10, y 50-5-10 = 35, size 20x10.
    return QRectF(r.x() - area.x(), area.height() - (r.y() - area.y()) - r.height(), r.width(),
                  r.height());
}

// Runs when this file's statics are initialized, before any other code here is called. The bool
// itself is never read.
const bool probeInstalled = [] {
    VCMovie::installDurationProbe();
    return true;
}();

}  // namespace

VCMovie::VCMovie()
{
    resetWatermark();
}

VCMovie::~VCMovie() = default;

// --- Constructors ---

VCMovie::Ptr VCMovie::movieWithMovie(const IMovie::Ptr& movie, LMMediaTime duration)
{
    // Only the movie and the trim stop are set, so the kept range runs from the default trim start
    // to `duration`.
    auto item = create();
    item->m_movie = movie;
    item->m_trimStop = duration;
    return item;
}

VCMovie::Ptr VCMovie::movieWithPath(const QString& path)
{
    return movieWithSource(LMMediaSource::mediaWithPath(path));
}

VCMovie::Ptr VCMovie::movieWithSource(const LMMediaSource::Ptr& source, QString* reason)
{
    // Writes the reason only when the caller passed somewhere to put it, and always yields a null
    // movie.
    const auto refuse = [reason](const QString& why) {
        if (reason) {
            *reason = why;
        }
        return nullptr;
    };
    if (!source) {
        return refuse(QStringLiteral("the file cannot be opened"));
    }
    // The suffix is compared lower-cased, so a name ending in .VOB is refused too. This check
    // comes before any media is opened.
    if (QFileInfo(source->path()).suffix().toLower() == QLatin1String("vob")) {
        qWarning("ignore vob");
        return refuse(QStringLiteral("single .vob files of a DVD cannot be added"));
    }
    auto movie = LMFFMovie::create();
    movie->openMedias(source->createMedias());
    if (source->isStillPicture()) {
        return refuse(
            QStringLiteral("the file is a picture, not a video: add it with Add Picture"));
    }
    if (source->isDRM()) {
        qWarning("ignore drm");
        return refuse(QStringLiteral("the file is copy-protected (DRM)"));
    }
    // Limits a DVD to its first audio stream and no subtitle streams.
    if (source->isDVD()) {
        movie->setSelectAudioStreams({0});
        movie->setSelectSubtitleStreams(IMovie::IndexSet{});
    }
    // A file with neither stream is refused. The source's own error text is preferred to the
    // generic reason when it has one.
    if (!movie->hasAudio() && !movie->hasVideo()) {
        const QString error = source->errorString();
        const QString why =
            error.isEmpty() ? QStringLiteral("the file holds no audio or video") : error;
        qWarning().noquote() << "Cannot use" << source->path() << ":" << why;
        return refuse(why);
    }
    // The kept range starts as the whole file: its stop is the full duration.
    return movieWithMovie(movie, movie->duration());
}

VCMovie::Ptr VCMovie::movieWithEmptyFFMovie()
{
    auto movie = LMFFMovie::create();
    movie->openMedias({});
    // Since lm_default_time_base() counts units per second, this is 360000 seconds (100 hours) of
    // empty movie.
    return movieWithMovie(movie, 3600 * 100 * lm_default_time_base());
}

QList<IMediaItem::Ptr> VCMovie::moviesFromTrimMovies(const QList<IMediaItem::Ptr>& movies)
{
    QList<IMediaItem::Ptr> pieces;
    for (const auto& item : movies) {
        if (item) {
            pieces += item->validVCMovies();
        }
    }
    return pieces;
}

QList<VCMovie::Ptr> VCMovie::moviesFromMusicPieces(const QList<MusicPiece>& pieces)
{
    QList<Ptr> movies;
    // Pieces of the same file share one opened IMovie. A file that fails to open, or has no audio,
    // is not cached, so it is tried again and warned about for every piece that names it.
    QHash<QString, IMovie::Ptr> opened;
    for (const MusicPiece& piece : pieces) {
        IMovie::Ptr movie = opened.value(piece.path);
        if (!movie) {
            const Ptr item = movieWithPath(piece.path);
            if (!item || !item->hasAudio()) {
                qWarning().noquote() << "Cannot open music" << piece.path;
                continue;
            }
            movie = item->movie();
            opened.insert(piece.path, movie);
        }
        // Each piece gets its own trim and fades over the shared movie, in the order of `pieces`.
        auto item = movieWithMovie(movie, piece.trimStop);
        item->m_trimStart = piece.trimStart;
        item->m_fadeIn = piece.fadeIn;
        item->m_fadeOut = piece.fadeOut;
        movies << item;
    }
    return movies;
}

void VCMovie::installDurationProbe()
{
    // Opens the file afresh on each call. It answers the duration only when the medias open and
    // hold audio, and nullopt otherwise.
    MediaItem::setDurationProbe([](const QString& path) -> std::optional<qint64> {
        auto movie = LMFFMovie::create();
        if (!movie->openMedias(LMMediaSource::mediaWithPath(path)->createMedias()) ||
            !movie->hasAudio()) {
            return std::nullopt;
        }
        return movie->duration();
    });
}

// --- Movie ---

IMovie::Ptr VCMovie::movie() const
{
    std::lock_guard lock(m_lock);
    return m_movie;
}

void VCMovie::setMovie(const IMovie::Ptr& movie)
{
    std::lock_guard lock(m_lock);
    m_movie = movie;
}

QImage VCMovie::thumbnail() const
{
    std::lock_guard lock(m_lock);
    return m_thumbnail;
}

// A null picture clears the thumbnail. Any format other than RGB32 or premultiplied ARGB32 is
// converted to premultiplied ARGB32.
void VCMovie::setThumbnail(const QImage& v)
{
    // An opaque picture is already premultiplied: it is shared, not copied
    // (a film's chapters each hold one beside their preview).
    const bool premultiplied =
        v.format() == QImage::Format_RGB32 || v.format() == QImage::Format_ARGB32_Premultiplied;
    std::lock_guard lock(m_lock);
    m_thumbnail = v.isNull()      ? QImage()
                  : premultiplied ? v
                                  : v.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// --- Trimming ---

VCMovie::TrimArray VCMovie::validTrimArray() const
{
    // Without segments the kept range becomes one item in seconds, its length clamped at 0. A
    // start of 5 s with a stop of 3 s gives a length of 0, not -2.
    const TrimArray segments = trimArray();
    if (segments.isEmpty()) {
        const double start = lm_ff_time_to_double(m_trimStart);
        const double duration = qMax(lm_ff_time_to_double(m_trimStop) - start, 0.0);
        return {std::make_shared<MovieTrimItem>(start, duration, lm_ff_time_to_double(m_fadeIn),
                                                lm_ff_time_to_double(m_fadeOut))};
    }
    // Each segment's base is the sum of the lengths before it. Segments of 3 s and 5 s get bases 0
    // and 3 s, so trimArrayDuration is 8 s.
    LMMediaTime base = 0;
    for (const auto& member : segments) {
        member->setBase(base);
        base += member->durationTime();
    }
    return segments;
}

LMMediaTime VCMovie::trimArrayDuration() const
{
    const TrimArray segments = validTrimArray();
    // validTrimArray never returns an empty list: it returns either one built item or a non-empty
    // segment list, so last() is valid here.
    return segments.last()->base() + segments.last()->durationTime();
}

QList<IMediaItem::Ptr> VCMovie::validVCMovies()
{
    // The watermark is set on the shared movie first, so every piece made below sees the same one.
    updateMovieWatermarkImageIfNeeded();
    QList<IMediaItem::Ptr> pieces;
    const IMovie::Ptr sharedMovie = movie();
    const QImage sharedThumbnail = thumbnail();
    const MosaicArray sharedMosaics = mosaicArray();
    // With no segments, each piece keeps the exact trim times instead of times rebuilt from
    // seconds. The stop is clamped to no less than the start.
    const bool wholeRange = trimArray().isEmpty();
    const LMMediaTime start = m_trimStart;
    const LMMediaTime stop = m_trimStop;
    for (const auto& member : validTrimArray()) {
        auto piece = create();
        piece->m_movie = sharedMovie;
        piece->m_thumbnail = sharedThumbnail;
        piece->m_mosaicArray = sharedMosaics;
        if (wholeRange) {
            // The kept range itself: no round trip through seconds.
            piece->m_trimStart = start;
            piece->m_trimStop = qMax(stop, start);
        } else {
            piece->m_trimStart = member->startTime();
            piece->m_trimStop = member->stopTime();
        }
        // The fades come back from seconds and are truncated by secondsToTime.
        piece->m_fadeIn = secondsToTime(member->fadeIn());
        piece->m_fadeOut = secondsToTime(member->fadeOut());
        pieces << piece;
    }
    return pieces;
}

// --- Sizes ---

QSizeF VCMovie::videoOutputSize() const
{
    const IMovie::Ptr m = movie();
    return m ? m->outputVideoSize() : QSizeF();
}

// The cached watermark is in output pixels, so changing the size discards it and clears the
// movie's copy. The next watermark() call rebuilds it at the new size.
void VCMovie::setVideoOutputSize(const QSizeF& size)
{
    const IMovie::Ptr m = movie();
    if (m) {
        m->setOutputVideoSize(size);
    }
    setWatermarkCacheImage(QImage());
    if (m) {
        m->setWatermark(LMPicture());
    }
}

QSizeF VCMovie::roatedSize(const QSizeF& size) const
{
    const IMovie::Ptr m = movie();
    const float rotate = m ? m->rotate() : 0.0f;
    // The rotation is truncated to whole degrees after adding 0.1, so 89.95 counts as 90. Any
    // rotation that is not a multiple of 180 swaps width and height.
    const auto whole = static_cast<long long>(rotate + 0.1);
    return whole % 180 != 0 ? size.transposed() : size;
}

QSizeF VCMovie::rotatedVideoSize() const
{
    const IMovie::Ptr m = movie();
    return roatedSize(m ? m->videoSize() : QSizeF());
}

QSizeF VCMovie::contentImageSize() const
{
    const IMovie::Ptr m = movie();
    return roatedSize(m ? m->cropRect().size() : QSizeF());
}

// Non-DVD sources give 5. A DVD gives 4 when its title set's display aspect ratio reads "4:3", and
// 3 otherwise.
int VCMovie::defaultZoomType() const
{
    const IMovie::Ptr m = movie();
    const QList<LMMedia::Ptr> videos = m ? m->videos() : QList<LMMedia::Ptr>();
    if (videos.isEmpty() || !videos.last()->source() || !videos.last()->source()->isDVD()) {
        return 5;
    }
    return videos.last()->value("title_set.display_aspect_ratio").toString() == "4:3" ? 4 : 3;
}

// --- Watermark settings ---

void VCMovie::resetWatermark()
{
    // Type 0 is drawn as a picture and type 1 as text (see forceUpdateWatermarkImage). The rect is
    // kept as fractions of the output size: 0.3 by 0.3 at the origin.
    m_enableWatermark = false;
    m_watermarkType = 0;
    QFont font;
    font.setPointSizeF(80.0);
    {
        std::lock_guard lock(m_lock);
        m_watermarkText.clear();
        m_watermarkTextFont = font;
        m_watermarkTextColor = Qt::white;
        m_watermarkImagePath.clear();
        m_watermarkImage = QImage();
        m_watermarkRect = QRectF(0.0, 0.0, 0.3, 0.3);
    }
    setWatermarkCacheImage(QImage());
    m_watermarkOpacity = 1.0f;
}

QImage VCMovie::watermarkCacheImage() const
{
    std::lock_guard lock(m_lock);
    return m_watermarkCacheImage;
}

void VCMovie::setWatermarkCacheImage(const QImage& v)
{
    std::lock_guard lock(m_lock);
    m_watermarkCacheImage = v;
    // A new cache has no placement until forceUpdateWatermarkImage sets the origin with it.
    m_watermarkCacheOrigin = QPointF();
}

QString VCMovie::watermarkRectString() const
{
    return stringFromRect(watermarkRect());
}

void VCMovie::setWatermarkRectString(const QString& v)
{
    setWatermarkRect(rectFromString(v));
}

QString VCMovie::watermarkTextSizeString() const
{
    return stringFromSize(watermarkTextSize());
}

void VCMovie::setWatermarkTextSizeString(const QString& v)
{
    setWatermarkTextSize(sizeFromString(v));
}

// --- Watermark geometry ---

QRectF VCMovie::maxWatermarkRect() const
{
    return QRectF(QPointF(0, 0), videoOutputSize());
}

QPointF VCMovie::watermarkPoint() const
{
    // Scales the stored fractions by the output size: rect x 0.1, y 0.5 on a 720x480 output gives
    // the point (72, 240).
    const QSizeF out = videoOutputSize();
    const QRectF rect = watermarkRect();
    return QPointF(rect.x() * out.width(), rect.y() * out.height());
}

void VCMovie::setWatermarkPoint(const QPointF& point)
{
    const QSizeF out = videoOutputSize();
    // Sizes below 1 are raised to 1, so an empty output size stores the point in pixels rather
    // than dividing by zero.
    const float w = qMax(static_cast<float>(out.width()), 1.0f);
    const float h = qMax(static_cast<float>(out.height()), 1.0f);
    std::lock_guard lock(m_lock);
    m_watermarkRect.moveTo(point.x() / w, point.y() / h);
}

QSizeF VCMovie::watermarkImageDisplaySize() const
{
    const QSizeF out = videoOutputSize();
    const QRectF rect = watermarkRect();
    return QSizeF(rect.width() * out.width(), rect.height() * out.height());
}

void VCMovie::setWatermarkImageDisplaySize(const QSizeF& size)
{
    const QSizeF out = videoOutputSize();
    std::lock_guard lock(m_lock);
    // As with the point, an output size of 0 counts as 1.
    m_watermarkRect.setSize(
        QSizeF(size.width() / qMax(out.width(), 1.0), size.height() / qMax(out.height(), 1.0)));
}

QSizeF VCMovie::watermarkTextDisplaySize() const
{
    const QSizeF out = videoOutputSize();
    const QSizeF text = watermarkTextSize();
    return QSizeF(text.width() * out.width(), text.height() * out.height());
}

void VCMovie::setWatermarkTextDisplaySize(const QSizeF& size)
{
    const QSizeF out = videoOutputSize();
    setWatermarkTextSize(
        QSizeF(size.width() / qMax(out.width(), 1.0), size.height() / qMax(out.height(), 1.0)));
}

QRectF VCMovie::realWatermarkRect() const
{
    // Type 1 takes its size from the text size and any other type from the image size. The point
    // is shared by both.
    return QRectF(watermarkPoint(),
                  m_watermarkType == 1 ? watermarkTextDisplaySize() : watermarkImageDisplaySize());
}

void VCMovie::setRealWatermarkRect(const QRectF& rect)
{
    // The point is set before the size. The type picks which of the two stored sizes the rect's
    // size goes to.
    setWatermarkPoint(rect.topLeft());
    if (m_watermarkType == 1) {
        setWatermarkTextDisplaySize(rect.size());
    } else {
        setWatermarkImageDisplaySize(rect.size());
    }
}

// --- Watermark picture ---

void VCMovie::forceUpdateWatermarkImage()
{
    // While the watermark is disabled, the cache is left as it was.
    if (!m_enableWatermark) {
        return;
    }
    const bool isPicture = m_watermarkType == 0;
    const QRectF target(watermarkPoint(),
                        isPicture ? watermarkImageDisplaySize() : watermarkTextDisplaySize());
    // The target is clipped to the output frame. On 720x480, a target at (600,400) sized 200x100
    // gives an area and a cache of 120x80. A target wholly outside the frame empties the cache.
    const QRectF area = target.intersected(maxWatermarkRect());
    const QSize size(qRound(area.width()), qRound(area.height()));
    if (area.isEmpty() || size.isEmpty()) {
        setWatermarkCacheImage(QImage());
        return;
    }
    QImage cache(size, QImage::Format_ARGB32_Premultiplied);
    cache.fill(Qt::transparent);
    QPainter painter(&cache);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (isPicture) {
        const QImage picture = watermarkImage();
        if (!picture.isNull()) {
            // Source mode copies the picture's pixels, alpha included, over the transparent fill
            // instead of blending with it.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            // Places the whole target in cache coordinates. Any part clipped off by the area falls
            // outside the cache and is not drawn.
            painter.drawImage(toImageRect(target, area), picture);
        }
    } else {
        const QString text = watermarkText();
        const QFont font = watermarkTextFont();
        const QFontMetricsF metrics(font);
        const QSizeF natural(metrics.horizontalAdvance(text), metrics.height());
        // Text whose advance or line height is 1 pixel or less draws nothing, and the cache stays
        // transparent.
        if (natural.width() > 1.0 && natural.height() > 1.0) {
            // At the picture's lower-left corner, scaled to the target size.
            painter.translate(0, size.height() - target.height());
            painter.scale(target.width() / natural.width(), target.height() / natural.height());
            painter.setFont(font);
            painter.setPen(watermarkTextColor());
            // Clips to the text's natural box, so glyph parts past its advance or line height are
            // not drawn.
            painter.setClipRect(QRectF(QPointF(0, 0), natural));
            painter.drawText(QRectF(QPointF(0, 0), natural),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        }
    }
    painter.end();
    // The cache and its origin are stored under one lock, so watermark() always reads a matching
    // pair.
    std::lock_guard lock(m_lock);
    m_watermarkCacheImage = cache;
    m_watermarkCacheOrigin = area.topLeft();
}

void VCMovie::updateWatermarkImage()
{
    // The cache is rebuilt only when it is null. resetWatermark and setVideoOutputSize clear it to
    // force a rebuild.
    if (watermarkCacheImage().isNull()) {
        forceUpdateWatermarkImage();
    }
}

LMPicture VCMovie::watermark()
{
    updateWatermarkImage();
    QImage cache;
    QPointF origin;
    {
        std::lock_guard lock(m_lock);
        cache = m_watermarkCacheImage;
        origin = m_watermarkCacheOrigin;
    }
    if (cache.isNull()) {
        return {};
    }
    // Opacity is applied to a copy on every call, not to the cache. DestinationIn scales every
    // pixel by the fill's alpha: opacity 0.5 gives alpha 128 (about half), and values outside 0 to
    // 1 are bounded to 0 to 255.
    QImage picture = cache.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(picture.rect(),
                     QColor(255, 255, 255, qBound(0, qRound(m_watermarkOpacity * 255.0f), 255)));
    painter.end();
    return LMPicture{picture, origin};
}

void VCMovie::updateMovieWatermarkImage()
{
    // Every call takes a new request number. A scheduled run acts only if no later call has come
    // since, so a burst of calls leads to one update, made by the last one.
    const quint64 request = ++m_watermarkRequest;
    std::weak_ptr<Object> weak = weak_from_this();
    // A movie not owned through a shared pointer, or a process with no application object, updates
    // at once instead.
    if (weak.expired() || !QCoreApplication::instance()) {
        updateMovieWatermarkImageHelper();
        return;
    }
    auto* context = QThread::currentThread() == qApp->thread() ? qApp : nullptr;
    // The run holds only a weak pointer, so it does nothing if the movie has been destroyed before
    // the timer fires.
    auto run = [weak, request] {
        auto self = std::dynamic_pointer_cast<VCMovie>(weak.lock());
        if (self && self->m_watermarkRequest.load() == request) {
            self->updateMovieWatermarkImageHelper();
        }
    };
    if (context) {
        QTimer::singleShot(1, context, run);
    } else {
        QTimer::singleShot(1, run);
    }
}

void VCMovie::updateMovieWatermarkImageHelper()
{
    if (const IMovie::Ptr m = movie()) {
        m->setWatermark(watermark());
    }
}

void VCMovie::updateMovieWatermarkImageIfNeeded()
{
    const IMovie::Ptr m = movie();
    // Fills the movie's watermark only when it has none and the watermark is enabled. An existing
    // one is kept as it is.
    if (m && m->watermark().isNull() && m_enableWatermark) {
        updateMovieWatermarkImageHelper();
    }
}

// --- Mosaic ---

QImage VCMovie::mosaicImageForImage(const QImage& image)
{
    if (image.isNull()) {
        return {};
    }
    // The image is drawn over black first, so transparent parts blur as black instead of bleeding
    // unpremultiplied colour.
    QImage opaque(image.size(), QImage::Format_ARGB32_Premultiplied);
    opaque.fill(Qt::black);
    QPainter(&opaque).drawImage(0, 0, image);
    return boxBlur(opaque, 20);
}

QImage VCMovie::processMosaicEffect(const QImage& frame) const
{
    const IMovie::Ptr m = movie();
    if (frame.isNull() || !m) {
        return frame;
    }
    // The blur does not care which way the picture is turned, so it is made
    // from the frame itself; only the regions, drawn on the turned picture,
    // are carried back into the frame.
    QTransform turn;
    turn.rotate(-m->rotate());
    turn.scale(m->hflip() ? -1 : 1, m->vflip() ? -1 : 1);
    // trueMatrix shifts the turn so the turned frame lands at non-negative coordinates. turnedArea
    // is that picture's rect at the origin, in which the mosaic rects are given.
    const QTransform toTurned = QImage::trueMatrix(turn, frame.width(), frame.height());
    const QTransform toFrame = toTurned.inverted();
    const QRectF turnedWhole = toTurned.mapRect(QRectF(frame.rect()));
    const QRectF turnedArea(QPointF(0, 0), turnedWhole.size());

    const QImage blurred = mosaicImageForImage(frame);
    QImage result = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Only regions whose time span covers the movie's current time are applied.
    const LMMediaTime now = m->currentTime();
    const QRectF whole(QPointF(0, 0), QSizeF(result.size()));
    for (const auto& item : mosaicArray()) {
        if (!item || !item->appliesAt(now)) {
            continue;
        }
        QPainterPath turnedRegion;
        // A region's rect is in lower-left coordinates of the turned picture. It is converted to
        // top-left, clipped to that picture, and mapped back onto the frame.
        turnedRegion.addRect(toImageRect(item->mosaicRect(), turnedArea).intersected(turnedArea));
        const QPainterPath region = toFrame.map(turnedRegion);
        QPainter painter(&result);
        // Mode 0 blurs everything outside the region, and any other mode blurs inside it.
        if (item->mosaicMode() == 0) {
            QPainterPath outside;
            outside.addRect(whole);
            painter.setClipPath(outside.subtracted(region));
        } else {
            painter.setClipPath(region);
        }
        // Every region draws from the same blur of the original frame, so overlapping regions are
        // not blurred twice.
        painter.drawImage(QPointF(0, 0), blurred);
    }
    return result;
}

// --- Key access ---

QStringList VCMovie::snapshotKeys()
{
    // These keys are fewer than those in properties(): mosaicArray, watermarkImagePath, the
    // subtitle keys and thumbnail are not among them.
    return {"trimStart",
            "trimStop",
            "fadeIn",
            "fadeOut",
            "trimArray",
            "enableWatermark",
            "watermarkType",
            "watermarkText",
            "watermarkTextFont",
            "watermarkTextColor",
            "watermarkImage",
            "watermarkRectString",
            "watermarkTextSizeString",
            "watermarkOpacity"};
}

const PropertyTable& VCMovie::properties()
{
    using V = VCMovie;
    // Built once on first call and extending the base Object table. Every later call returns the
    // same table.
    static const PropertyTable table = [] {
        PropertyTable t(Object::properties());
        auto scalar = [&t](const char* key, PropertyTable::Property p) {
            // Registers a Property's getter and setter under the key, so the scalar keys below
            // take their null-as-zero behaviour from scalarOrZero.
            t.add(key, p.get, p.set);
        };
        scalar("trimStart", scalarOrZero<qint64>(&V::trimStart, &V::setTrimStart));
        scalar("trimStop", scalarOrZero<qint64>(&V::trimStop, &V::setTrimStop));
        scalar("fadeIn", scalarOrZero<qint64>(&V::fadeIn, &V::setFadeIn));
        scalar("fadeOut", scalarOrZero<qint64>(&V::fadeOut, &V::setFadeOut));
        scalar("enableWatermark", scalarOrZero<bool>(&V::enableWatermark, &V::setEnableWatermark));
        scalar("watermarkType", scalarOrZero<int>(&V::watermarkType, &V::setWatermarkType));
        scalar("watermarkOpacity",
               scalarOrZero<float>(&V::watermarkOpacity, &V::setWatermarkOpacity));
        scalar("subtitleEncoding",
               scalarOrZero<quint64>(&V::subtitleEncoding, &V::setSubtitleEncoding));
        // These keys use the typed accessors directly, without mapping a null value to zero.
        t.add("trimArray", &V::trimArray, &V::setTrimArray)
            .add("mosaicArray", &V::mosaicArray, &V::setMosaicArray)
            .add("watermarkText", &V::watermarkText, &V::setWatermarkText)
            .add("watermarkTextFont", &V::watermarkTextFont, &V::setWatermarkTextFont)
            .add("watermarkTextColor", &V::watermarkTextColor, &V::setWatermarkTextColor)
            .add("watermarkImage", &V::watermarkImage, &V::setWatermarkImage)
            .add("watermarkImagePath", &V::watermarkImagePath, &V::setWatermarkImagePath)
            .add("watermarkRectString", &V::watermarkRectString, &V::setWatermarkRectString)
            .add("watermarkTextSizeString", &V::watermarkTextSizeString,
                 &V::setWatermarkTextSizeString)
            .add("subtitlePath", &V::subtitlePath, &V::setSubtitlePath)
            .add("thumbnail", &V::thumbnail, &V::setThumbnail);
        return t;
    }();
    return table;
}
