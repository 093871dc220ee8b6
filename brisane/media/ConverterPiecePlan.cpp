/*
 * Decides once whether a job is cut. Only a ".dvd" path with a sample rate and a frame timing,
 * pictures not copied and more than one piece allowed qualifies. TitlePieces picks the cuts, and
 * the whole range is cloned for the sound. The pieces' movies and key-frame times are kept in
 * order, and encoders() answers how many run at once.
 */
#include "media/ConverterPiecePlan.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "media/TitlePieces.h"
#include "platform/ThreadBudget.h"

ConverterPiecePlan::ConverterPiecePlan() : m_maximumPieces(ThreadBudget::cores()) {}

void ConverterPiecePlan::setMaximumPieces(int count)
{
    // Held at 1 or more.
    m_maximumPieces = std::max(count, 1);
}

int ConverterPiecePlan::encoders() const
{
    // 14 pieces with a maximum of 7 give 7; with no pictures, before planning or after release, 1.
    return std::clamp<int>(static_cast<int>(m_pictures.size()), 1, m_maximumPieces);
}

int ConverterPiecePlan::plan(const Job& job)
{
    if (m_planned) {
        // A second call does not cut again; after release() it answers 1.
        return encoders();
    }
    m_planned = true;
    const LMFFMovieFileOutputFormat& format = job.format;
    const bool titleStream = QFileInfo(job.path).suffix().toLower() == QLatin1String("dvd") &&
                             format.sample_rate > 0 && format.framerate >= 1 &&
                             format.frameTime >= 1;
    if (m_maximumPieces < 2 || !titleStream || job.copiesPictures) {
        return 1;
    }
    // Twice as many pieces as places, for a title long enough.
    const bool queued =
        TitlePieces::rangeSeconds(job.movies) >= 2.0 * m_maximumPieces * m_queuedPieceLength;
    const QList<TitlePieces::Piece> pieces = TitlePieces::split(
        job.movies, format.framerate, format.frameTime,
        queued ? 2 * m_maximumPieces : m_maximumPieces, m_minimumPieceLength, job.keyFrameTimes);
    m_sound = pieces.isEmpty() ? nullptr : TitlePieces::cloneRange(job.movies);
    // No pieces, or no clone of the sound, keeps the job whole, with no pictures kept.
    if (!m_sound) {
        return 1;
    }
    for (const TitlePieces::Piece& piece : pieces) {
        m_pictures << piece.movie;
        m_keyFrameTimes << piece.keyFrameTimes;
    }
    // Stays true after release(), which clears only the movies.
    m_inPieces = true;
    return encoders();
}

void ConverterPiecePlan::release()
{
    m_pictures.clear();
    m_sound.reset();
}

QString ConverterPiecePlan::partPath(const QString& destination, int index)
{
    const QFileInfo info(destination);
    const QString base = info.completeBaseName();
    const QString name = index < 0 ? QStringLiteral(".%1-audio.dvdpart").arg(base)
                                   : QStringLiteral(".%1-piece%2.dvdpart").arg(base).arg(index);
    return info.absoluteDir().filePath(name);
}
