#include "ThumbnailReader.h"

#include <cstdlib>

#include "OpenThumbnailReaders.h"

namespace lumenta {

namespace {

// The size a picture of `picture` pixels is scaled to in `box` in its own
// shape: the box itself where that is its shape to within a pixel.
QSize shapedWithin(const QSize& picture, const QSize& box)
{
    const QSize fitted = picture.scaled(box, Qt::KeepAspectRatio);
    const bool boxShape = std::abs(fitted.width() - box.width()) <= 1 &&
                          std::abs(fitted.height() - box.height()) <= 1;
    return boxShape ? box : fitted.expandedTo(QSize(1, 1));
}

}  // namespace

ThumbnailReader::~ThumbnailReader()
{
    OpenThumbnailReaders::instance().forget(this);
}

QImage ThumbnailReader::at(const MovieState::Video& video, LMMediaTime time, const QSize& size,
                           const MovieState& state)
{
    if (!video.media) {
        return {};
    }
    const LMMedia::Ptr& media = video.media;
    std::lock_guard lock(m_mutex);
    if (!m_opened) {
        m_opened = true;
        m_reader.open(media->url(), video.stream.index, media->startTime(), media->duration(), 1);
    }
    OpenThumbnailReaders::instance().used(this);
    const AVFrame* frame =
        m_reader.frameAt(qMin(time, qMax<LMMediaTime>(0, media->duration() - 1)));
    if (!frame) {
        return {};
    }
    QImage image = m_chain.apply(frame, m_reader.sampleAspect(frame), state.snapshot());
    if (image.isNull() || size.width() < 1 || size.height() < 1) {
        return image;
    }
    // Asked at a size, the clip's own picture: without the bars the zoom set
    // it between in the output size (a 4:3 clip on a 16:9 disc).
    const QRect area = m_chain.pictureArea();
    if (!area.isEmpty() && area != image.rect() && image.rect().contains(area)) {
        image = image.copy(area);
    }
    if (size != image.size()) {
        image = image.scaled(shapedWithin(image.size(), size), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    }
    return image;
}

void ThumbnailReader::release()
{
    std::lock_guard lock(m_mutex);
    closeLocked();
    OpenThumbnailReaders::instance().forget(this);
}

bool ThumbnailReader::releaseUnlessBusy()
{
    std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        return false;
    }
    closeLocked();
    return true;
}

void ThumbnailReader::closeLocked()
{
    m_reader = VideoFrameReader();
    m_chain = VideoEditChain();
    m_opened = false;
}

}  // namespace lumenta
