#pragma once
// Encodes the pieces of a title side by side, each by a job of its own into
// its hidden part file, then joins the parts (LMDVDStreamJoin) into the one
// title stream, or hands them on to whoever joins them later.
//
// Owns the pieces' jobs (the pictures' in order, then the sound's) and their
// part files: none is left behind, save those handed on.
//
// Threads: encode() and what follows it run on the title's job's thread and
// block it; pause(), resume(), cancel() and progress() may come from any
// thread meanwhile and reach every piece. While the pieces run, every stage
// of a piece sizes its threads to its share of the cores
// (lm_add_running_exports).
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
    ConverterPieceJoin(QList<Job> jobs, RunHere runHere,
                       std::shared_ptr<ConverterPartsWritten> written = nullptr);

    void pause();
    void resume();
    void cancel();
    // The pictures' pieces weighed by their lengths (the sound is a light
    // job), 0 to 0.99.
    double progress() const;
    // While encode() runs: the seconds the slowest job still needs (the
    // pieces run side by side, so the last to end sets the time, whatever the
    // share of the whole the others have left), each at the pace it kept
    // over the later half of the time run, as far as earlier calls sampled it
    // (so that the start-up, and the sound sharing the cores at first, fade
    // out), else since the start. None while a job has not moved yet and
    // outside encode(). Its first seconds are the jobs' start-up: a reader
    // trusts it once they have run a while.
    std::optional<double> secondsLeft() const;

    // Removes the part files an earlier job that was ended before its join
    // left, then runs every piece's job on a thread of its own until all
    // have ended, and lets go of their movies. The first failure's reason,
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

private:
    int pictureCount() const { return static_cast<int>(m_jobs.size()) - 1; }
    Parts parts() const;

    const QList<Job> m_jobs;
    const RunHere m_runHere;
    const std::shared_ptr<ConverterPartsWritten> m_written;
    double m_encodeSeconds = 0.0;
    // When encode() started its jobs (steady-clock seconds); negative
    // outside it.
    std::atomic<double> m_encodeStart{-1.0};

    // Every job's progress (1 once finished) at a time of the encoding.
    struct PaceSample {
        double seconds = 0.0;  // since the jobs started
        QList<double> progress;
    };
    static constexpr double PaceSampleSeconds = 0.5;
    static constexpr qsizetype MaximumPaceSamples = 2048;
    // Keeps `now` among the samples (at most one every PaceSampleSeconds,
    // thinned past MaximumPaceSamples) and answers the one the later half of
    // the time run begins at: none (the start) before the first.
    PaceSample paceSampleFrom(const PaceSample& now) const;
    mutable std::mutex m_paceMutex;
    mutable QList<PaceSample> m_paceSamples;
};
