#pragma once
// A movie's thumbnails: the picture at a time with the movie's edits, read
// through a demuxer and a decoder of their own (one decoding thread, since
// many clips of a project may make thumbnails at once), so that they never
// move the position of the movie's other readers.
//
// The reader opens at the first thumbnail and stays open for the next ones,
// until release() or until OpenThumbnailReaders closes it because other
// movies made thumbnails since; the next thumbnail opens it again.
// Thread-safe: one thumbnail at a time, under the reader's own lock.
// A movie without video, or a time with no frame, gives a null picture.

#include <QImage>
#include <QSize>
#include <mutex>

#include "MovieState.h"
#include "VideoEditChain.h"
#include "VideoFrameReader.h"

namespace lumenta {

class ThumbnailReader {
public:
    ThumbnailReader() = default;
    ~ThumbnailReader();
    ThumbnailReader(const ThumbnailReader&) = delete;
    ThumbnailReader& operator=(const ThumbnailReader&) = delete;

    // The picture of `video` at `time` (held within its duration) with the
    // edits of `state`, in the output size; asked at a `size`, without the
    // bars the zoom set it between there, scaled to that size (to fit in it,
    // in its own shape, where that is not the size's).
    QImage at(const MovieState::Video& video, LMMediaTime time, const QSize& size,
              const MovieState& state);
    // Closes the reader and its decoder.
    void release();
    // Closes them unless a thumbnail is being made; false then.
    bool releaseUnlessBusy();

private:
    void closeLocked();

    std::mutex m_mutex;
    VideoFrameReader m_reader;
    VideoEditChain m_chain;
    bool m_opened = false;
};

}  // namespace lumenta
