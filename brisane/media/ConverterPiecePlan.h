#pragma once
// The plan of a conversion job that encodes a long title in pieces side by
// side: whether it is cut at all, the pieces' movies in order (each over a
// movie of its own, so that the job's movies are left alone) with the
// chapter times inside each, the movie of the whole title's sound, and the
// hidden part files beside the destination they are written to.
//
// Only a DVD title stream (a ".dvd" path, with pictures and sound) of one
// plain range of one file, its pictures encoded rather than copied, is cut:
// into up to maximumPieces() pieces of at least minimumPieceLength()
// seconds, where TitlePieces finds its cuts. A title long enough for twice
// as many pieces of queuedPieceLength() seconds each is cut into up to twice
// as many, encoded maximumPieces() at a time in their order: the first ones
// end while the later ones encode (whoever joins them reads them meanwhile),
// and the pieces' uneven ends weigh half as much. A job is planned once;
// asking again answers as the first time.
//
// Owns the pieces' movies (and so their decoders) until release(). Not
// thread-safe: set up and planned before the job starts, read after by the
// job's thread only. Planning cannot fail: a title it cannot cut is encoded
// whole (one encoder).

#include <QList>
#include <QString>

#include "lumenta/LMFFMovieFileOutput.h"
#include "media/IMediaItem.h"

class ConverterPiecePlan {
public:
    // What planning looks at: the job as it is when it starts.
    struct Job {
        QList<IMediaItem::Ptr> movies;
        QString path;
        LMFFMovieFileOutputFormat format;
        QList<LMMediaTime> keyFrameTimes;
        bool copiesPictures = false;
    };

    ConverterPiecePlan();

    // At most this many pieces side by side (at least 1; 1 keeps every job
    // whole). Defaults to the cores counted (ThreadBudget).
    void setMaximumPieces(int count);
    int maximumPieces() const { return m_maximumPieces; }
    // The shortest piece in seconds (default 10).
    void setMinimumPieceLength(double seconds) { m_minimumPieceLength = seconds; }
    double minimumPieceLength() const { return m_minimumPieceLength; }
    // The length a piece waiting for its place has at least (default 120 s).
    void setQueuedPieceLength(double seconds) { m_queuedPieceLength = seconds; }
    double queuedPieceLength() const { return m_queuedPieceLength; }

    // Cuts the job once: the number of encoders side by side (the pieces,
    // at most maximumPieces()), 1 when whole.
    int plan(const Job& job);
    // The number of encoders planned and not yet released (1 when whole).
    int encoders() const;
    // True once planned in pieces, also after release().
    bool inPieces() const { return m_inPieces; }

    const QList<IMediaItem::Ptr>& pictures() const { return m_pictures; }
    const QList<QList<LMMediaTime>>& keyFrameTimes() const { return m_keyFrameTimes; }
    const IMediaItem::Ptr& sound() const { return m_sound; }
    // Lets go of the pieces' movies once the jobs that encode them hold them.
    void release();

    // The hidden part file beside `destination` for piece `index` (-1 for
    // the sound).
    static QString partPath(const QString& destination, int index);

private:
    int m_maximumPieces;
    double m_minimumPieceLength = 10.0;
    double m_queuedPieceLength = 120.0;
    bool m_planned = false;
    bool m_inPieces = false;
    QList<IMediaItem::Ptr> m_pictures;  // the pictures' pieces, in order
    QList<QList<LMMediaTime>> m_keyFrameTimes;
    IMediaItem::Ptr m_sound;  // the title's range over a movie of its own
};
