/*
 * Paints a MoviePlayer's current frame into this widget, reading the player again on every paint.
 * currentFrame picks the edited or unedited image and its rectangle. displaySize supplies the
 * source's display shape for the unedited frame. pictureRect then places that rectangle inside the
 * widget before paintEvent draws into it.
 */
#include "videoedit/VEMoviePlayerDisplayView.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include "common/CommonFunction.h"
#include "media/MoviePlayer.h"
#include "media/VCMovie.h"

VEMoviePlayerDisplayView::VEMoviePlayerDisplayView(QWidget* parent)
    : VEMoviePlayerDisplayView(parent, QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1.0f))
{
}

VEMoviePlayerDisplayView::VEMoviePlayerDisplayView(QWidget* parent, const QColor& background)
    : QWidget(parent), m_background(background)
{
}

void VEMoviePlayerDisplayView::setPlayer(MoviePlayer* player)
{
    m_player = player;
    update();
}

void VEMoviePlayerDisplayView::setShowOrigin(bool show)
{
    m_showOrigin = show;
    update();
}

void VEMoviePlayerDisplayView::setShowDisplayAspect(bool show)
{
    m_showDisplayAspect = show;
    update();
}

VEMoviePlayerDisplayView::Frame VEMoviePlayerDisplayView::currentFrame() const
{
    if (!m_player) {
        return {};
    }
    Frame frame{m_player->effectVideoRect(), m_player->effectImage()};
    // An empty edited rectangle falls back to the unedited frame even when showOrigin is off.
    if (m_showOrigin || frame.videoRect.isEmpty()) {
        frame = {m_player->originVideoRect(), m_player->originImage()};
        // The display shape replaces only the rectangle, never the image. An empty displaySize,
        // when there is no movie or the player's item is not a VCMovie, keeps the frame's own
        // pixel rectangle.
        const QSizeF shown = m_showDisplayAspect ? displaySize() : QSizeF();
        if (!shown.isEmpty()) {
            frame.videoRect = QRectF(QPointF(0, 0), shown);
        }
    }
    return frame;
}

QSizeF VEMoviePlayerDisplayView::displaySize() const
{
    const IMovie::Ptr movie = m_player ? m_player->movie() : nullptr;
    const auto item = m_player ? std::dynamic_pointer_cast<VCMovie>(m_player->vcMovie()) : nullptr;
    return movie && item ? item->roatedSize(movie->shownVideoSize()) : QSizeF();
}

QRectF VEMoviePlayerDisplayView::pictureRect(const QRectF& videoRect, const QRectF& bounds)
{
    return CommonFunction::scaleRectIn(videoRect, bounds);
}

void VEMoviePlayerDisplayView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Only the region Qt asks to repaint is cleared to the background.
    painter.fillRect(event->rect(), m_background);
    const Frame frame = currentFrame();
    const QRectF target = pictureRect(frame.videoRect, QRectF(rect()));
    // Without a player the Frame is default-constructed, so its empty rectangle gives an empty
    // target and only the background shows.
    if (target.isEmpty()) {
        return;
    }
    if (frame.image.isNull()) {
        painter.fillRect(target, Qt::black);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The whole image is scaled into the target with smoothing. A 1440 x 1080 image with a 16:9
    // display rectangle is therefore drawn stretched wide.
    painter.drawImage(target, frame.image, QRectF(frame.image.rect()));
}
