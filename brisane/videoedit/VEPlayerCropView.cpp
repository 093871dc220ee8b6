/*
 * Draws an editable rectangle over the player, with the area outside it shaded, and lets the mouse
 * and the arrow keys move or resize it. A crop is outlined in dashed orange and white, and a
 * watermark in plain white. The rectangle is kept in overlay points, with y counting up from the
 * bottom edge. toOverlay converts mouse positions into those points, and paintEvent applies the
 * same flip as a painter transform. Hit testing, handle rectangles and drag arithmetic come from a
 * VEPlayerCropGeometry built again from the widget size, rectangle and onlyMove, and every change
 * made by dragging or keys is reported to the delegate.
 */
#include "videoedit/VEPlayerCropView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include "videoedit/core/VEPlayerCropViewDelegate.h"

namespace {

const QColor kHandleColour(0, 200, 0);
// An alpha of 0.7 rounds to 179 of 255.
const QColor kOutsideShade(0, 0, 0, qRound(0.7 * 255));
constexpr double kOutlineWidth = 2.0;
constexpr double kOutlineRadius = 2.0;
// Dashes of 5 points on, 5 off, starting 10 points in (Qt counts dashes in
// pen widths).
constexpr double kDash = 5.0 / kOutlineWidth;
constexpr double kDashPhase = 10.0 / kOutlineWidth;

}  // namespace

VEPlayerCropView::VEPlayerCropView(QWidget* parent) : QWidget(parent)
{
    // Nothing is painted outside what paintEvent draws, so the video beneath shows through.
    setAttribute(Qt::WA_TranslucentBackground);
    // Arrow keys only reach the view after it has been clicked.
    setFocusPolicy(Qt::ClickFocus);
    // Move events also arrive with no button held, so the hover cursor can follow whatever handle
    // is under the pointer.
    setMouseTracking(true);
}

void VEPlayerCropView::setCropRect(const QRectF& rect)
{
    // This only stores the rectangle and repaints; unlike drags and arrow keys, it does not report
    // to the delegate.
    m_cropRect = rect;
    update();
}

void VEPlayerCropView::setOnlyMove(bool on)
{
    if (m_onlyMove != on) {
        m_onlyMove = on;
        update();
    }
}

VEPlayerCropGeometry VEPlayerCropView::cropGeometry() const
{
    VEPlayerCropGeometry g;
    // Hit tests and moves are bounded by the widget's own size.
    g.bounds = QSizeF(size());
    g.cropRect = m_cropRect;
    g.onlyMove = m_onlyMove;
    return g;
}

QPointF VEPlayerCropView::toOverlay(const QPointF& widgetPoint) const
{
    // The flip is its own inverse: with a height of 300, widget y 50 becomes overlay y 250, and
    // 250 maps back to 50.
    return {widgetPoint.x(), height() - widgetPoint.y()};
}

QPointF VEPlayerCropView::toWidget(const QPointF& overlayPoint) const
{
    return {overlayPoint.x(), height() - overlayPoint.y()};
}

int VEPlayerCropView::dragTypeAt(const QPointF& widgetPoint) const
{
    return cropGeometry().pointHitDragType(toOverlay(widgetPoint));
}

// None, and any value not listed, gets the plain arrow.
Qt::CursorShape VEPlayerCropView::cursorWithType(int type)
{
    switch (type) {
        case VEPlayerCropGeometry::TopLeft:
        case VEPlayerCropGeometry::BottomRight:
            return Qt::SizeFDiagCursor;
        case VEPlayerCropGeometry::TopRight:
        case VEPlayerCropGeometry::BottomLeft:
            return Qt::SizeBDiagCursor;
        case VEPlayerCropGeometry::Left:
        case VEPlayerCropGeometry::Right:
            return Qt::SizeHorCursor;
        case VEPlayerCropGeometry::Top:
        case VEPlayerCropGeometry::Bottom:
            return Qt::SizeVerCursor;
        case VEPlayerCropGeometry::Move:
            return Qt::OpenHandCursor;
        default:
            return Qt::ArrowCursor;
    }
}

bool VEPlayerCropView::editsWatermark() const
{
    // A missing delegate means crop mode.
    return m_delegate && m_delegate->isEditWaterMark();
}

void VEPlayerCropView::playerCropDidChanged()
{
    if (m_delegate) {
        m_delegate->playerCropDidChanged(this);
    }
}

void VEPlayerCropView::updateCursor(const QPointF& widgetPoint)
{
    setCursor(cursorWithType(dragTypeAt(widgetPoint)));
}

void VEPlayerCropView::moveStep(int dx, int dy)
{
    // The step is one point. The resulting rectangle comes from the geometry's moveBy, and the
    // delegate is told at once.
    setCropRect(cropGeometry().moveBy(dx, dy));
    playerCropDidChanged();
}

// --- Mouse and keys ---

void VEPlayerCropView::mousePressEvent(QMouseEvent* event)
{
    // A press outside the rectangle and its handles is taken and ignored.
    event->accept();
    // The drag type is cleared first, so a press of any other button leaves no drag running.
    m_dragType = VEPlayerCropGeometry::None;
    if (event->button() != Qt::LeftButton) {
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // The press point and starting rectangle are kept, so each move recomputes the rectangle from
    // the start of the drag rather than adding up small steps.
    m_pressPoint = toOverlay(event->position());
    m_pressRect = m_cropRect;
    m_dragType = cropGeometry().pointHitDragType(m_pressPoint);
    // Only moving the whole rectangle changes the cursor during the press; handle presses keep
    // their resize cursor.
    if (m_dragType == VEPlayerCropGeometry::Move) {
        setCursor(Qt::ClosedHandCursor);
    }
}

void VEPlayerCropView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    // With no drag, or once the left button is no longer held, a move only updates the cursor.
    if (m_dragType == VEPlayerCropGeometry::None || !(event->buttons() & Qt::LeftButton)) {
        updateCursor(event->position());
        return;
    }
    setCropRect(cropGeometry().doDragAction(m_dragType, m_pressPoint, toOverlay(event->position()),
                                            m_pressRect));
    playerCropDidChanged();
}

void VEPlayerCropView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // The type is copied before it is cleared, to decide whether a drag actually ended.
    const int type = m_dragType;
    m_dragType = VEPlayerCropGeometry::None;
    // A press that hit nothing reports no change on release.
    if (type != VEPlayerCropGeometry::None) {
        playerCropDidChanged();
    }
    // This also swaps the closed hand back for the hover cursor under the pointer.
    updateCursor(event->position());
}

void VEPlayerCropView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
        case Qt::Key_Up:
            // Up raises y because overlay y counts upward.
            moveStep(0, 1);
            break;
        case Qt::Key_Down:
            moveStep(0, -1);
            break;
        case Qt::Key_Left:
            moveStep(-1, 0);
            break;
        case Qt::Key_Right:
            moveStep(1, 0);
            break;
        default:
            // Other keys go to QWidget and are not accepted here.
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

// --- Drawing ---

void VEPlayerCropView::paintEvent(QPaintEvent*)
{
    // An empty rectangle draws nothing, not even the shade.
    if (m_cropRect.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The one conversion from overlay points (y up) to the widget (y down).
    painter.setTransform(QTransform(1, 0, 0, -1, 0, height()));
    // The outline is inset by half the 2-point pen so the stroke stays inside the rectangle.
    const QRectF outline = m_cropRect.adjusted(1, 1, -1, -1);
    const bool watermark = editsWatermark();

    QPen pen(watermark ? QColor(Qt::white) : QColor(255, 165, 0), kOutlineWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, kOutlineRadius, kOutlineRadius);
    // White dashes laid over the solid orange line make it alternate orange and white.
    if (!watermark) {
        pen.setColor(Qt::white);
        pen.setDashPattern({kDash, kDash});
        pen.setDashOffset(kDashPhase);
        painter.setPen(pen);
        painter.drawRoundedRect(outline, kOutlineRadius, kOutlineRadius);
    }

    const VEPlayerCropGeometry g = cropGeometry();
    painter.setPen(Qt::NoPen);
    // The loop walks every type value from TopLeft through Bottom and fills a green handle for
    // each one the geometry allows.
    for (int type = VEPlayerCropGeometry::TopLeft; type <= VEPlayerCropGeometry::Bottom; ++type) {
        if (g.allowDragType(type)) {
            painter.fillRect(g.makeRectForDragType(type), kHandleColour);
        }
    }

    if (!watermark) {
        QPainterPath outside;
        // The odd-even fill makes the crop rectangle a hole in the widget-sized rectangle, so only
        // the area outside it is darkened.
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(QRectF(QPointF(0, 0), QSizeF(size())));
        outside.addRect(m_cropRect);
        painter.fillPath(outside, kOutsideShade);
    }
}
