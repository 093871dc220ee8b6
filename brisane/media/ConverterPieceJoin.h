#pragma once
// Encodes the pieces of a title side by side, each by a job of its own into
// its hidden part file, then joins the parts (LMDVDStreamJoin) into the one
// title stream, or hands them on to whoever joins them later. At most
// `places` pictures' pieces encode at once, taking their turns in order; the
// sound's job runs beside them.
//
// Owns the pieces' jobs (the pictures' in order, then the sound's) and their
// part files: none is left behind, save those handed on.
//
// Threads: encode() and what follows it run on the title's job's thread and
// block it; pause(), resume(), cancel() and progress() may come from any
// thread meanwhile and reach every piece. While the pieces run, every stage
// of a piece sizes its threads to its share of the cores
// (lm_add_running_exports, one export per place).
//
// Failure: the first piece to fail cancels the others and its reason is what
// encode() answers; a join that fails says why. Either way the parts go.

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "media/ConverterPieceEnds.h"

class ConverterDestination;
class ConverterPartsWritten;
class VCVideoConverter;

class ConverterPieceJoin {
public:
    using Job = std::shared_ptr<VCVideoConverter>;
    // Runs one piece's job on the calling thread, its finish not reported.
    using RunHere = std::function<void(VCVideoConverter&)>;

    // `jobs`: the pictures' pieces in order, then the sound, each writing
    // the part file at its path(). `written`, when given, is told the end
    // of each job as it comes, by its path.
    ConverterPieceJoin(QList<Job> jobs, int places, RunHere runHere,
                       std::shared_ptr<ConverterPartsWritten> written = nullptr);

    void pause();
    void resume();
    void cancel();
    // The pictures' pieces weighed by their lengths (the sound is a light
    // job), 0 to 0.99.
    double progress() const;
    // While encode() runs: the seconds until the last job ends (the pieces
    // run side by side, so the last to end sets the time, whatever the share
    // of the whole the others have left). Each running job goes at the pace
    // it kept over the later half of its own run, and at most over its last
    // PaceWindowSeconds, as far as earlier calls sampled it (paceOf); each
    // piece still waiting takes the first place free, and a piece that began
    // less than PieceSettleSeconds ago keeps its own, at the title's pace:
    // that of the pieces that have ended, over their whole runs, and of those
    // that have run longer (ConverterPieceEnds::titlePaceOf), which also
    // makes up the pace of a piece that has run a while only
    // (ConverterPieceEnds::paceOf); the places freed once none waits speed
    // up the pieces left. None until a piece and the sound have moved, and
    // outside encode(). Its first seconds are the jobs' start-up: a reader
    // trusts it once they have run a while.
    std::optional<double> secondsLeft() const;
    // As secondsLeft tells it, the share of the title (by length) a reader
    // taking each piece as it ends still has to read when the last ends:
    // from the piece expected to end last on (all of it while the sound is
    // expected to end last), 0 to 1.
    std::optional<double> shareLeftAtEnd() const;
    // As secondsLeft tells it, the seconds until that reader can take the
    // next piece it has not: the first piece in order still to end has
    // ended, and the sound before it; 0 once all have.
    std::optional<double> nextPieceEndIn() const;

    // Removes the part files an earlier job that was ended before its join
    // left, then runs the sound's job on a thread of its own and the
    // pieces' on `places` threads, each taking the next piece in order, until
    // all have ended; each job lets go of its movies (and their decoders) as
    // it ends. The first failure's reason,
    // or empty when no piece failed (a piece canceled has not failed: the
    // caller knows of its cancel).
    QString encode();
    // Joins the parts into the destination through a hidden temporary file
    // beside it, and removes them: empty, or why it could not.
    QString joinInto(const ConverterDestination& destination);
    // Keeps the parts for a join later: the pictures' in order, and the
    // sound's.
    struct Parts {
        QStringList video;
        QString audio;
    };
    Parts handOn(const QString& destination) const;
    void removeParts() const;

    // Every job's progress (1 once finished) at a time of the encoding.
    struct PaceSample {
        double seconds = 0.0;  // since the jobs started
        QList<double> progress;
    };
    struct Pace {
        double share = 0.0;    // of the job per second
        double seconds = 0.0;  // run
    };
    // The pace a job keeps: the share of it done per second over the later
    // half of its run, so that its start-up (and the sound sharing the
    // cores at first) fades out, but over no more than its last
    // PaceWindowSeconds, so that a machine that slows down or speeds up
    // shows within that; since it began when it has not moved over that
    // stretch. The job at `index`, `done` at `ran` seconds, began after the
    // last of `samples` that shows it at 0.
    static constexpr double PaceWindowSeconds = 30.0;
    static Pace paceOf(const QList<PaceSample>& samples, qsizetype index, double ran, double done);

private:
    int pictureCount() const { return static_cast<int>(m_jobs.size()) - 1; }
    Parts parts() const;
    // Runs one job unless a cancel or a failure came first; the first
    // failure's reason goes to `failure`, and cancels the others.
    void runJob(qsizetype index, std::mutex& failureMutex, QString& failure);
    struct Forecast {
        double seconds = 0.0;
        double shareLeftAtEnd = 0.0;
        double nextPieceEndIn = 0.0;
    };
    std::optional<Forecast> forecast() const;
    Forecast forecastOf(const QList<ConverterPieceEnds::End>& ends, double soundLeft) const;

    const QList<Job> m_jobs;
    const int m_places;
    const RunHere m_runHere;
    const std::shared_ptr<ConverterPartsWritten> m_written;
    // Each job's run has ended (its own finish is not reported).
    const std::unique_ptr<std::atomic<bool>[]> m_ended;
    // The seconds each job ran in all, once it ended having succeeded;
    // negative before, or when it did not.
    const std::unique_ptr<std::atomic<double>[]> m_runSeconds;
    double m_encodeSeconds = 0.0;
    // When encode() started its jobs (steady-clock seconds); negative
    // outside it.
    std::atomic<double> m_encodeStart{-1.0};

    static constexpr double PaceSampleSeconds = 0.5;
    // A piece's own pace counts once it has run this long.
    static constexpr double PieceSettleSeconds = ConverterPieceEnds::SettleSeconds;
    static constexpr qsizetype MaximumPaceSamples = 2048;
    // Keeps `now` among the samples (at most one every PaceSampleSeconds,
    // thinned past MaximumPaceSamples) and answers them all.
    QList<PaceSample> keepPaceSample(const PaceSample& now) const;
    mutable std::mutex m_paceMutex;
    mutable QList<PaceSample> m_paceSamples;
};
