/*
 * Implements the image well as a fixed 64×48 sunken frame. It paints its picture fitted inside the
 * frame and turns a drop that carries a readable picture into imageDropped.
 */
#include "dialogs/ImageWell.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include "common/CommonFunction.h"
#include "platform/BoundedImage.h"

ImageWell::ImageWell(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAcceptDrops(true);
    setFixedSize(64, 48);
}

void ImageWell::setImage(const QImage& image)
{
    image_ = image;
    update();
}

// Tries the drop's image data first, then each local file URL in order. Non-local URLs are
// skipped, and the first picture that reads wins.
QImage ImageWell::imageFromMimeData(const QMimeData& data)
{
    if (data.hasImage()) {
        const QImage image = qvariant_cast<QImage>(data.imageData());
        if (!image.isNull()) {
            return image;
        }
    }
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile()) {
            // A dropped pipe or device must neither hold the window nor fill memory.
            const QImage image = BoundedImage::read(url.toLocalFile());
            if (!image.isNull()) {
                return image;
            }
        }
    }
    return {};
}

void ImageWell::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (image_.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A 3-pixel inset keeps the picture off the frame border. scaleRectIn gives the rect that the
    // whole image is drawn into within that box.
    const QRectF box = QRectF(contentsRect()).adjusted(3, 3, -3, -3);
    painter.drawImage(CommonFunction::scaleRectIn(QRectF(image_.rect()), box), image_);
}

void ImageWell::dragEnterEvent(QDragEnterEvent* event)
{
    // The drag is accepted on its data types alone. Whether the data really reads as a picture is
    // decided at drop time, and a drop that yields nothing is left unaccepted.
    if (isEnabled() && (event->mimeData()->hasImage() || event->mimeData()->hasUrls())) {
        event->acceptProposedAction();
    }
}

void ImageWell::dropEvent(QDropEvent* event)
{
    const QImage image = imageFromMimeData(*event->mimeData());
    if (image.isNull()) {
        return;
    }
    event->acceptProposedAction();
    // image_ is not changed here, so the well shows the dropped picture only if a receiver calls
    // setImage.
    emit imageDropped(image);
}
