// DVDPageItem: how an element turns into a picture at a media time.

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <limits>

#include "corvane/DLBitmapImage.h"
#include "corvane/DVDLibraryButtonResource.h"
#include "corvane/DVDLibraryFrameResource.h"
#include "corvane/DVDMenu.h"
#include "model/DVDPageItem.h"
#include "model/EffectTextImage.h"
#include "model/MenuClip.h"
#include "model/MenuTitle.h"

namespace {

// The rectangle rounded outwards to whole points, as an integral rectangle.
QRectF integralRect(const QRectF& rect)
{
    if (!(rect.width() > 0) || !(rect.height() > 0)) {
        return {};
    }
    const double left = std::floor(rect.left());
    const double bottom = std::floor(rect.top());
    const double right = std::ceil(rect.right());
    const double top = std::ceil(rect.bottom());
    return QRectF(left, bottom, right - left, top - bottom);
}

}  // namespace

// Picks the picture by the kind of element: a text item shows its text source's rendering and a
// button item its button resource's image, each a null image when that source is absent. Any other
// item is drawn as a title picture at `time`.
QImage DVDPageItem::imageAtTime(qint64 time)
{
    if (isTextItem()) {
        return m_textSource ? m_textSource->textSourceImage() : QImage();
    }
    if (isButtonItem()) {
        return m_buttonResource ? m_buttonResource->image() : QImage();
    }
    return titlePictureAtTime(time);
}

// The picture is chosen in this order. First, the static image when it exists and the item is set
// to use it. Next, at stillTime or when a static image is wanted, the static image or else the
// first clip's preview. Otherwise the live video frame. If nothing is found, the frame is drawn
// with only its black ground.
QImage DVDPageItem::titlePictureAtTime(qint64 time)
{
    QImage picture;
    if (!m_menuStaticImage.isNull() && m_useStaticImage) {
        picture = m_menuStaticImage;
    } else {
        const auto clips = getMovieMediasForItem();
        if (time == stillTime || m_useStaticImage) {
            if (!m_menuStaticImage.isNull()) {
                picture = m_menuStaticImage;
            } else if (!clips.isEmpty() && clips.first()) {
                picture = clips.first()->previewImage();
            }
        } else {
            picture = liveVideoPicture(time, clips);
        }
    }
    // Fitted in the frame in its own shape: a 4:3 title's picture keeps it
    // in a frame of another shape, the black of the frame around it.
    return menuFrameItem(time == stillTime, [&picture](QPainter& painter, const QRectF& rect) {
        if (!picture.isNull()) {
            DLBitmapImage::drawImage(
                painter, picture,
                DVDMenu::scaleRectIn(QRectF(QPointF(0, 0), QSizeF(picture.size())), rect));
        }
    });
}

// Builds the looped movie of the clips on first use and keeps the first one stored. Example: time
// 5000, m_videoImageTime 2000, duration 4000 gives start 7000 and frame 7000 % 4000 = 3000. An
// overflowing sum clamps to the largest value or to 0. A negative start becomes 0, and a duration
// below 1 is taken as 1 so the modulo never divides by zero.
QImage DVDPageItem::liveVideoPicture(qint64 time, const QList<std::shared_ptr<MenuClip>>& clips)
{
    // Made without the lock, so that a clock move never waits for it.
    std::shared_ptr<SegmentsMovie> movie = itemSegmentMovie();
    if (!movie) {
        movie = SegmentsMovie::movieWithMovies(getVCMovieForMedias(clips));
        const std::lock_guard lock(m_segmentLock);
        if (!m_segmentMovie) {
            m_segmentMovie = movie;
        }
    }
    // Saturating sum: the video starts at the element's offset and loops.
    qint64 start = 0;
    if (__builtin_add_overflow(time, m_videoImageTime, &start)) {
        start = time > 0 ? std::numeric_limits<qint64>::max() : 0;
    }
    start = std::max<qint64>(0, start);
    const qint64 length = std::max<qint64>(1, movie->duration());
    return movie->ciImageAtTime(start % length);
}

QImage DVDPageItem::menuFrameItem(bool, const std::function<void(QPainter&, const QRectF&)>& draw)
{
    // The canvas is the frame rounded outwards to whole points. A frame with no positive width or
    // height gives an empty canvas, and when no bitmap can be made the result is a null image.
    const QRectF r = integralRect(QRectF(0, 0, m_frame.width(), m_frame.height()));
    const auto bitmap = DLBitmapImage::imageWithSize(r.size());
    if (!bitmap) {
        return {};
    }
    bitmap->lockFocus();
    QPainter& painter = *bitmap->painter();
    painter.setRenderHint(QPainter::Antialiasing);
    const QImage frameImage = m_frameResource ? m_frameResource->frameImage() : QImage();
    const QImage maskImage = m_frameResource ? m_frameResource->maskImage() : QImage();

    QPainterPath clip;
    // With a frame, the picture stays 5 points inside each edge. Without one, the corners are
    // rounded. Example: roundValue 20 on a frame 30 high gives radius min(15, 20, half width) =
    // 15.
    if (m_useFrame) {
        clip.addRect(r.adjusted(5, 5, -5, -5));
    } else {
        const double radius = std::min({r.height() * 0.5, roundValue(), r.width() * 0.5});
        clip.addRoundedRect(r, radius, radius);
    }
    painter.save();
    painter.fillPath(clip, Qt::black);
    painter.setClipPath(clip);
    if (draw) {
        draw(painter, r);
    }
    // Restoring drops the clip, so the mask and the frame image below cover the whole canvas.
    painter.restore();
    if (m_useFrame) {
        if (!maskImage.isNull()) {
            // DestinationOut erases the canvas where the mask is opaque, before the frame image is
            // laid on top.
            DLBitmapImage::drawImage(painter, maskImage, r, QRectF(),
                                     QPainter::CompositionMode_DestinationOut);
        }
        if (!frameImage.isNull()) {
            DLBitmapImage::drawImage(painter, frameImage, r);
        }
    }
    bitmap->unlockFocus();
    return bitmap->nsimage();
}

double DVDPageItem::roundValue() const
{
    if (m_useFrame) {
        return 0.0;
    }
    // Scales by half the frame width. Example: m_itemRoundValue 0.2 on a frame 200 wide gives 20.
    return m_itemRoundValue * m_frame.width() * 0.5;
}

std::optional<Shadow> DVDPageItem::getItemShadow() const
{
    if (!m_hasShadow) {
        return std::nullopt;
    }
    // Degrees to radians. Example: offset 10 at 90 degrees gives an offset of about (0, 10).
    const double angle = static_cast<double>(m_shadowAngleValue) / 180.0 * M_PI;
    const double offset = m_shadowOffsetValue;
    Shadow shadow;
    shadow.offset = QPointF(offset * std::cos(angle), offset * std::sin(angle));
    shadow.blurRadius = m_shadowBlursizeValue;
    shadow.color = m_shadowColor;
    return shadow;
}

std::shared_ptr<SegmentsMovie> DVDPageItem::itemSegmentMovie() const
{
    // The stored movie is also written under this lock in liveVideoPicture.
    const std::lock_guard lock(m_segmentLock);
    return m_segmentMovie;
}

QList<std::shared_ptr<MenuClip>> DVDPageItem::getMovieMediasForItem() const
{
    // An expired or unrelated media gives an empty list. A title yields its menu clips, and a lone
    // clip yields a one-element list.
    const ObjectPtr media = m_media.lock();
    if (const auto title = std::dynamic_pointer_cast<MenuTitle>(media)) {
        return title->menuClips();
    }
    if (const auto clip = std::dynamic_pointer_cast<MenuClip>(media)) {
        return {clip};
    }
    return {};
}

QList<SegmentsMovie::Piece> DVDPageItem::getVCMovieForMedias(
    const QList<std::shared_ptr<MenuClip>>& clips)
{
    QList<SegmentsMovie::Piece> pieces;
    for (const auto& clip : clips) {
        if (!clip) {
            continue;
        }
        // A clip with sub media contributes only its sub-clips' pieces, in order, and not its own.
        // Null clips and null sub-clips are skipped.
        if (clip->hasSubMedia()) {
            for (const auto& member : clip->subMenuClips()) {
                if (member) {
                    pieces += member->segmentPieces();
                }
            }
        } else {
            pieces += clip->segmentPieces();
        }
    }
    return pieces;
}
