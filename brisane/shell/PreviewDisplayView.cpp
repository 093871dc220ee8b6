/*
 * Draws the player's current frame fitted into the widget over grey margins, and turns mouse
 * positions into picture fractions for the disc player. Each paint reads the image and video rect
 * from the player; a DVD player's highlight image is laid over the frame. The paint also decides
 * whether the busy sign shows: it starts a timer whose ticks call update(), and that timer keeps
 * repainting while the player loads a target. Move and click events go through one path that drops
 * points outside displayRect() and updates at once after telling the player.
 */
#include "shell/PreviewDisplayView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "common/CommonFunction.h"
#include "media/MoviePlayer.h"
#include "production/DVDPlayer.h"

namespace {

// The busy sign: a ring of this radius (pixels), turning once a second.
constexpr double BusyRadius = 18.0;
constexpr int BusyTurnMs = 1000;
constexpr int BusyFrameMs = 50;

// Only the size counts, placed at the origin: the video rect's size when it has one, otherwise the
// image's own size.
QRectF extentOf(const QImage& image, const QRectF& videoRect)
{
    if (!videoRect.isEmpty()) {
        return QRectF(QPointF(0, 0), videoRect.size());
    }
    return QRectF(QPointF(0, 0), QSizeF(image.size()));
}

}  // namespace

PreviewDisplayView::PreviewDisplayView(QWidget* parent) : QWidget(parent)
{
    // Move events then arrive with no button held, so hovering alone can light a disc button.
    setMouseTracking(true);
    // paintEvent fills the whole damaged rect itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_busyTurn = new QTimer(this);
    m_busyTurn->setInterval(BusyFrameMs);
    // qOverload<> picks update()'s no-argument overload, so each tick of the timer repaints the
    // whole view.
    connect(m_busyTurn, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

DVDPlayer* PreviewDisplayView::dvdPlayer() const
{
    // Null when there is no player or the player is not a DVDPlayer; the highlight, busy sign and
    // mouse actions all depend on this.
    return qobject_cast<DVDPlayer*>(m_player);
}

QImage PreviewDisplayView::getDVDHighlightImage() const
{
    DVDPlayer* player = dvdPlayer();
    return player ? player->getDVDHighlightImage() : QImage();
}

QRectF PreviewDisplayView::displayRect() const
{
    if (!m_player) {
        return {};
    }
    // A null effect image gives an empty rect, so normalisedPoint rejects every point.
    const QImage image = m_player->effectImage();
    if (image.isNull()) {
        return {};
    }
    return CommonFunction::scaleRectIn(extentOf(image, m_player->effectVideoRect()),
                                       QRectF(rect()));
}

// Example: picture (100, 50, 400×300) and point (200, 200) give (0.25, 0.5), because y is counted
// up from the bottom edge at 350.
std::optional<QPointF> PreviewDisplayView::normalisedPoint(const QPointF& point,
                                                           const QRectF& picture)
{
    if (picture.isEmpty() || !picture.contains(point)) {
        return std::nullopt;
    }
    return QPointF((point.x() - picture.left()) / picture.width(),
                   (picture.bottom() - point.y()) / picture.height());
}

void PreviewDisplayView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(MarginGrey, MarginGrey, MarginGrey));
    const DVDPlayer* player = dvdPlayer();
    // The busy state is worked out here at paint time, so showsBusySign() tells what the last
    // paint decided.
    m_busyShown = player && player->isLoadingTarget();
    if (!m_busyShown) {
        m_busyTurn->stop();
    } else if (!m_busyTurn->isActive()) {
        // The clock restarts only when the timer was stopped, so the ring's angle runs on without
        // a jump across repaints.
        m_busyClock.start();
        m_busyTurn->start();
    }
    if (!m_player) {
        return;
    }
    QImage image = m_player->effectImage();
    QRectF videoRect = m_player->effectVideoRect();
    // With showOrigin set, or with no effect video rect, the frame before effects and its rect are
    // drawn instead.
    if (m_showOrigin || videoRect.isEmpty()) {
        image = m_player->originImage();
        videoRect = m_player->originVideoRect();
    }
    const QRectF extent = extentOf(image, videoRect);
    const QRectF target = CommonFunction::scaleRectIn(extent, QRectF(rect()));
    // With no image, the fitted area is filled black and the highlight and busy sign are skipped.
    if (image.isNull()) {
        painter.fillRect(target, Qt::black);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    const QImage highlight = getDVDHighlightImage();
    if (!highlight.isNull()) {
        painter.drawImage(target, highlight);
    }
    if (m_busyShown) {
        paintBusySign(painter, target);
    }
}

void PreviewDisplayView::paintBusySign(QPainter& painter, const QRectF& picture)
{
    const QPointF centre = picture.center();
    const QRectF ring(centre.x() - BusyRadius, centre.y() - BusyRadius, 2 * BusyRadius,
                      2 * BusyRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 150));
    painter.drawEllipse(ring.adjusted(-8, -8, 8, 8));
    painter.setPen(QPen(QColor(230, 230, 230), 4, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Example: 1250 ms elapsed gives turned 250 and a start of −1440, which is −90°, a quarter
    // turn clockwise.
    const qint64 turned = m_busyClock.isValid() ? m_busyClock.elapsed() % BusyTurnMs : 0;
    // Qt's angles are sixteenths of a degree, counter-clockwise.
    const int start = -static_cast<int>(turned * 360 * 16 / BusyTurnMs);
    // A 270° arc leaves a quarter gap, which makes the turning visible.
    painter.drawArc(ring, start, 270 * 16);
    painter.restore();
}

void PreviewDisplayView::mouseMoveEvent(QMouseEvent* event)
{
    moveAtPoint(event->position());
}

void PreviewDisplayView::mousePressEvent(QMouseEvent* event)
{
    clickPoint(event->position());
}

void PreviewDisplayView::moveAtPoint(const QPointF& point)
{
    doDVDActionWithPoint(point, Action::Move);
}

void PreviewDisplayView::clickPoint(const QPointF& point)
{
    doDVDActionWithPoint(point, Action::Click);
}

// Nothing reaches the player without a DVD player or with a point in the margins.
void PreviewDisplayView::doDVDActionWithPoint(const QPointF& point, Action action)
{
    DVDPlayer* player = dvdPlayer();
    const std::optional<QPointF> fraction = normalisedPoint(point, displayRect());
    if (!player || !fraction) {
        return;
    }
    if (action == Action::Click) {
        player->clickPoint(*fraction);
    } else {
        player->moveAtPoint(*fraction);
    }
    // The button lit, and on a click the busy sign, show at once.
    update();
}
