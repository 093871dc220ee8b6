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
#include <functional>
#include <memory>
#include <mutex>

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

private:
    int pictureCount() const { return static_cast<int>(m_jobs.size()) - 1; }
    Parts parts() const;
    // Runs one job unless a cancel or a failure came first; the first
    // failure's reason goes to `failure`, and cancels the others.
    void runJob(qsizetype index, std::mutex& failureMutex, QString& failure);

    const QList<Job> m_jobs;
    const int m_places;
    const RunHere m_runHere;
    const std::shared_ptr<ConverterPartsWritten> m_written;
    double m_encodeSeconds = 0.0;
};
