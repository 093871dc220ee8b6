/*
 * Decodes single frames from a timeline of trimmed pieces. Between calls, ciImageAtTime keeps the
 * current piece, its timeline start and the last requested time, and uses getCurMovieAtTime only
 * when it has to look up the piece again. Each frame is decoded through a delegate on the stack
 * that captures the edited picture, which is then cut to the movie's effect picture rect.
 */
#include "media/SegmentsMovie.h"

#include <QMutex>
#include <QMutexLocker>

#include "lumenta/IFrameProvider.h"

namespace {

// The frame provider of one decode: keeps the last edited picture delivered.
class SegmentsMovieImageDelegate : public IFrameProvider {
public:
    // Only the edited picture is kept; each delivery replaces the previous one.
    void mediaEffectImage(IMovie*, const QImage& image) override
    {
        QMutexLocker lock(&m_lock);
        m_image = image;
    }
    QImage image() const
    {
        QMutexLocker lock(&m_lock);
        return m_image;
    }

private:
    mutable QMutex m_lock;
    QImage m_image;
};

}  // namespace

SegmentsMovie::SegmentsMovie(QList<Piece> pieces) : m_pieces(std::move(pieces)) {}

std::shared_ptr<SegmentsMovie> SegmentsMovie::movieWithMovies(QList<Piece> pieces)
{
    return std::make_shared<SegmentsMovie>(std::move(pieces));
}

LMMediaTime SegmentsMovie::duration() const
{
    LMMediaTime total = 0;
    for (const auto& piece : m_pieces) {
        total += piece.trimDuration;
    }
    return total;
}

qsizetype SegmentsMovie::getCurMovieAtTime(LMMediaTime time, LMMediaTime* baseTime) const
{
    LMMediaTime acc = 0;
    qsizetype found = -1;
    if (time >= 0) {
        for (qsizetype i = 0; i < m_pieces.size(); ++i) {
            // Worked numbers: with lengths 10 and 20, time 15 is past piece 0's end at 10, so
            // piece 1 is found with base 10; time 30 finds no piece and base ends at 30, the whole
            // length.
            if (acc + m_pieces[i].trimDuration > time) {
                found = i;
                break;
            }
            acc += m_pieces[i].trimDuration;
        }
    }
    if (baseTime) {
        *baseTime = acc;
    }
    return found;
}

QImage SegmentsMovie::ciImageAtTime(LMMediaTime time)
{
    const LMMediaTime previous = m_lastTime;
    m_lastTime = time;

    LMMediaTime sourceTime = 0;
    // The piece is kept only when the time is not earlier than the last request and lies inside
    // the current piece's range; otherwise the piece is looked up again and its movie is seeked.
    const bool keepPiece = time >= previous && m_curMovie >= 0 && time - m_movieBaseTime >= 0 &&
                           time - m_movieBaseTime < m_pieces[m_curMovie].trimDuration;
    if (keepPiece) {
        sourceTime = time - m_movieBaseTime + m_pieces[m_curMovie].trimStart;
    } else {
        LMMediaTime base = 0;
        m_curMovie = getCurMovieAtTime(time, &base);
        if (m_curMovie < 0) {
            // m_curMovie stays -1, so the next call looks up the piece again whatever its time.
            base = time;
        }
        m_movieBaseTime = base;
        if (m_curMovie < 0) {
            return {};
        }
        sourceTime = time - base + m_pieces[m_curMovie].trimStart;
        if (m_pieces[m_curMovie].movie) {
            m_pieces[m_curMovie].movie->setCurrentTime(sourceTime);
        }
    }

    const IMovie::Ptr movie = m_pieces[m_curMovie].movie;
    if (!movie) {
        return {};
    }
    SegmentsMovieImageDelegate delegate;
    movie->decodeImageAtTime(sourceTime, &delegate, true);
    // The clip's own picture, as its thumbnail shows it: without the bars
    // its edits set it between in the output size.
    const QImage image = delegate.image();
    const QRect area = movie->effectPictureRect().toRect();
    // The full picture is returned when the rect is empty, already covers the whole picture, or
    // does not fit inside it.
    if (image.isNull() || area.isEmpty() || area == image.rect() || !image.rect().contains(area)) {
        return image;
    }
    return image.copy(area);
}
