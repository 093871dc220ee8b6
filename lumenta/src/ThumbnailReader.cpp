#include "ThumbnailReader.h"

#include "OpenThumbnailReaders.h"

namespace lumenta {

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
    if (!image.isNull() && size.width() > 0 && size.height() > 0 && size != image.size()) {
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
