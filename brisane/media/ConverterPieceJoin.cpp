/*
 * Runs each picture piece's job on `places` threads that pull indices from a shared counter, and
 * the last job, the sound, on a thread of its own. The first failure is recorded under a mutex and
 * cancels the rest. Each job's end is passed to the ConverterPartsWritten when one is given, by
 * part path. After encode(), joinInto() joins the parts through a temporary file and places it, or
 * handOn() leaves them for a later join; removeParts() deletes every part before encoding and
 * after a join.
 */
#include "media/ConverterPieceJoin.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "lumenta/LMDVDStreamJoin.h"
#include "lumenta/LMFunctions.h"
#include "media/ConverterDestination.h"
#include "media/ConverterPartsWritten.h"
#include "media/VCVideoConverter.h"
#include "platform/WorkerThreads.h"

ConverterPieceJoin::ConverterPieceJoin(QList<Job> jobs, int places, RunHere runHere,
                                       std::shared_ptr<ConverterPartsWritten> written)
    : m_jobs(std::move(jobs)),
      m_places(std::clamp(places, 1, std::max(static_cast<int>(m_jobs.size()) - 1, 1))),
      m_runHere(std::move(runHere)),
      m_written(std::move(written))
{
}

void ConverterPieceJoin::pause()
{
    for (const Job& job : m_jobs) {
        job->pause();
    }
}

void ConverterPieceJoin::resume()
{
    for (const Job& job : m_jobs) {
        job->resume();
    }
}

void ConverterPieceJoin::cancel()
{
    for (const Job& job : m_jobs) {
        job->cancel();
    }
}

double ConverterPieceJoin::progress() const
{
    double done = 0.0;
    double total = 0.0;
    // Stops before the last job, so the sound is not weighed.
    for (qsizetype i = 0; i + 1 < m_jobs.size(); ++i) {
        const double length = lm_ff_time_to_double(m_jobs[i]->duration());
        done += length * m_jobs[i]->progress();
        total += length;
    }
    // The floor on `total` avoids dividing by zero when there are no pictures; the cap keeps the
    // pieces alone from ever reporting 1.
    return qMin(done / qMax(total, 1e-6), 0.99);
}

ConverterPieceJoin::Parts ConverterPieceJoin::parts() const
{
    Parts parts;
    for (int i = 0; i < pictureCount(); ++i) {
        parts.video << m_jobs[i]->path();
    }
    // The last job is the sound's; empty when there are no jobs.
    parts.audio = m_jobs.isEmpty() ? QString() : m_jobs.last()->path();
    return parts;
}

void ConverterPieceJoin::removeParts() const
{
    for (const Job& job : m_jobs) {
        // The sound's part too; a file that is not there is simply not removed.
        QFile::remove(job->path());
    }
}

void ConverterPieceJoin::runJob(qsizetype index, std::mutex& failureMutex, QString& failure)
{
    const Job& job = m_jobs[index];
    // A piece whose turn comes after a cancel or a failure is not run.
    const bool run = !job->isCanceled();
    if (run) {
        // Blocks this worker thread until the job ends.
        m_runHere(*job);
    }
    // Its movie (and its decoder) is done with: a piece waiting for the
    // place takes its room.
    job->setMovies({});
    if (m_written) {
        // A piece skipped here is told unwritten, so a reader waiting for it is let go.
        m_written->setEnded(job->path(), run && job->succeeded());
    }
    if (!run || job->succeeded()) {
        return;
    }
    std::lock_guard lock(failureMutex);
    // Only the first reason is kept; a job that ended canceled, by this cancel or another, is not
    // a failure.
    if (failure.isEmpty() && !job->isCanceled()) {
        failure = job->errorText();
        // Reaches every job: those running end canceled, those not yet started are skipped when
        // their turn comes.
        cancel();
    }
}

QString ConverterPieceJoin::encode()
{
    // Clears parts an earlier run left before any job writes its own.
    removeParts();
    // The first piece to fail stops the others, and its reason is the job's.
    std::mutex failureMutex;
    QString failure;
    QElapsedTimer timer;
    timer.start();
    // Each place takes the next piece in order as its last one ends.
    std::atomic<qsizetype> next{0};
    const auto place = [&] {
        const WorkerThreads::Running worker;
        // Each index is handed out once by the atomic counter; a place stops once the counter
        // passes the last picture, so it never takes the sound's index.
        for (qsizetype i = next++; i < pictureCount(); i = next++) {
            runJob(i, failureMutex, failure);
        }
    };
    // Undone only after every thread has joined.
    lm_add_running_exports(m_places);
    std::vector<std::thread> threads;
    try {
        threads.reserve(static_cast<size_t>(m_places) + 1);
        threads.emplace_back([&] {
            const WorkerThreads::Running worker;
            runJob(m_jobs.size() - 1, failureMutex, failure);
        });
        for (int k = 0; k < m_places; ++k) {
            threads.emplace_back(place);
        }
    } catch (const std::exception& error) {
        std::lock_guard lock(failureMutex);
        failure = QStringLiteral("no thread could be started for a piece (%1)")
                      .arg(QString::fromLocal8Bit(error.what()));
        // Threads already started skip their remaining pieces; they are still joined below, since
        // they are in the vector.
        cancel();
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Pieces no place took (no thread for them) were never written.
    if (m_written) {
        for (const Job& job : m_jobs) {
            // setEnded ignores parts already ended, so only jobs no thread ran, such as the sound
            // when its thread never started, become unwritten.
            m_written->setEnded(job->path(), false);
        }
    }
    lm_add_running_exports(-m_places);
    // Milliseconds to seconds, used only in the log lines.
    m_encodeSeconds = timer.elapsed() / 1000.0;
    // The pieces' movies (and their decoders) are done with.
    for (const Job& job : m_jobs) {
        // Pieces that no thread ran still hold their movies.
        job->setMovies({});
    }
    return failure;
}

QString ConverterPieceJoin::joinInto(const ConverterDestination& destination)
{
    const ConverterDestination::Temporary temp = destination.makeTemporary();
    // Kept as the answer when no temporary path could be made.
    QString error = temp.error;
    if (!temp.path.isEmpty()) {
        QElapsedTimer timer;
        timer.start();
        const Parts given = parts();
        LMDVDStreamJoin join;
        join.setReleasesInput(true);  // removed below in any case
        if (join.join(given.video, given.audio, temp.path)) {
            qInfo().noquote() << QFileInfo(destination.path()).fileName() << "encoded in"
                              << pictureCount() << "pieces in" << m_encodeSeconds << "s, joined in"
                              << timer.elapsed() / 1000.0 << "s";
            // The placing's answer becomes the result: empty on success.
            error = destination.place(temp.path);
        } else {
            error = QStringLiteral("its pieces cannot be joined: %1").arg(join.errorText());
        }
        // Still there when placing did not move it, or the join failed.
        if (QFileInfo::exists(temp.path)) {
            QFile::remove(temp.path);
        }
    }
    // The parts go on every outcome, also when no temporary file could be made.
    removeParts();
    return error;
}

ConverterPieceJoin::Parts ConverterPieceJoin::handOn(const QString& destination) const
{
    qInfo().noquote() << QFileInfo(destination).fileName() << "encoded in" << pictureCount()
                      << "pieces in" << m_encodeSeconds << "s, to be joined later";
    // The part files stay on disk for the caller to join.
    return parts();
}
