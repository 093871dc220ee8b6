#include "media/ConverterPieceJoin.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "lumenta/LMDVDStreamJoin.h"
#include "lumenta/LMFunctions.h"
#include "media/ConverterDestination.h"
#include "media/ConverterPartsWritten.h"
#include "media/VCVideoConverter.h"

ConverterPieceJoin::ConverterPieceJoin(QList<Job> jobs, RunHere runHere,
                                       std::shared_ptr<ConverterPartsWritten> written)
    : m_jobs(std::move(jobs)), m_runHere(std::move(runHere)), m_written(std::move(written))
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
    for (qsizetype i = 0; i + 1 < m_jobs.size(); ++i) {
        const double length = lm_ff_time_to_double(m_jobs[i]->duration());
        done += length * m_jobs[i]->progress();
        total += length;
    }
    return qMin(done / qMax(total, 1e-6), 0.99);
}

namespace {

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::optional<double> ConverterPieceJoin::secondsLeft() const
{
    const double start = m_encodeStart.load();
    const double ran = steadySeconds() - start;
    if (start < 0.0 || ran <= 0.0) {
        return std::nullopt;
    }
    PaceSample now{ran, {}};
    for (const Job& job : m_jobs) {
        now.progress << (job->isFinished() ? 1.0 : job->progress());
    }
    const PaceSample from = paceSampleFrom(now);
    double left = 0.0;
    for (qsizetype i = 0; i < now.progress.size(); ++i) {
        const double done = now.progress[i];
        if (done >= 1.0) {
            continue;
        }
        if (done <= 0.0) {
            return std::nullopt;
        }
        const double moved = done - from.progress.value(i, 0.0);
        // A job that has not moved since the later half began goes at its
        // pace since the start.
        const double pace =
            moved > 0.0 && from.seconds < ran ? moved / (ran - from.seconds) : done / ran;
        left = std::max(left, (1.0 - done) / pace);
    }
    return left;
}

ConverterPieceJoin::PaceSample ConverterPieceJoin::paceSampleFrom(const PaceSample& now) const
{
    std::lock_guard lock(m_paceMutex);
    if (m_paceSamples.isEmpty() ||
        now.seconds - m_paceSamples.last().seconds >= PaceSampleSeconds) {
        m_paceSamples.append(now);
        if (m_paceSamples.size() > MaximumPaceSamples) {
            // Every other one goes: the later half still begins near one.
            QList<PaceSample> kept;
            for (qsizetype i = 0; i < m_paceSamples.size(); i += 2) {
                kept.append(m_paceSamples[i]);
            }
            kept.append(now);
            m_paceSamples = std::move(kept);
        }
    }
    // The last sample at or before the later half's start; the start itself
    // when none is.
    const double half = now.seconds / 2.0;
    const auto after = std::upper_bound(
        m_paceSamples.cbegin(), m_paceSamples.cend(), half,
        [](double seconds, const PaceSample& sample) { return seconds < sample.seconds; });
    return after == m_paceSamples.cbegin() ? PaceSample{0.0, {}} : *std::prev(after);
}

ConverterPieceJoin::Parts ConverterPieceJoin::parts() const
{
    Parts parts;
    for (int i = 0; i < pictureCount(); ++i) {
        parts.video << m_jobs[i]->path();
    }
    parts.audio = m_jobs.isEmpty() ? QString() : m_jobs.last()->path();
    return parts;
}

void ConverterPieceJoin::removeParts() const
{
    for (const Job& job : m_jobs) {
        QFile::remove(job->path());
    }
}

QString ConverterPieceJoin::encode()
{
    removeParts();
    // The first piece to fail stops the others, and its reason is the job's.
    std::mutex failureMutex;
    QString failure;
    const auto runJob = [&](const Job& job) {
        m_runHere(*job);
        if (m_written) {
            m_written->setEnded(job->path(), job->succeeded());
        }
        if (job->succeeded()) {
            return;
        }
        std::lock_guard lock(failureMutex);
        if (failure.isEmpty() && !job->isCanceled()) {
            failure = job->errorText();
            cancel();
        }
    };
    QElapsedTimer timer;
    timer.start();
    {
        std::lock_guard lock(m_paceMutex);
        m_paceSamples.clear();
    }
    m_encodeStart = steadySeconds();
    lm_add_running_exports(pictureCount());
    std::vector<std::thread> threads;
    try {
        threads.reserve(static_cast<size_t>(m_jobs.size()));
        for (const Job& job : m_jobs) {
            threads.emplace_back(runJob, job);
        }
    } catch (const std::exception& error) {
        std::lock_guard lock(failureMutex);
        failure = QStringLiteral("no thread could be started for a piece (%1)")
                      .arg(QString::fromLocal8Bit(error.what()));
        cancel();
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    lm_add_running_exports(-pictureCount());
    m_encodeStart = -1.0;
    m_encodeSeconds = timer.elapsed() / 1000.0;
    // The pieces' movies (and their decoders) are done with.
    for (const Job& job : m_jobs) {
        job->setMovies({});
    }
    return failure;
}

QString ConverterPieceJoin::joinInto(const ConverterDestination& destination)
{
    const ConverterDestination::Temporary temp = destination.makeTemporary();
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
            error = destination.place(temp.path);
        } else {
            error = QStringLiteral("its pieces cannot be joined: %1").arg(join.errorText());
        }
        if (QFileInfo::exists(temp.path)) {
            QFile::remove(temp.path);
        }
    }
    removeParts();
    return error;
}

ConverterPieceJoin::Parts ConverterPieceJoin::handOn(const QString& destination) const
{
    qInfo().noquote() << QFileInfo(destination).fileName() << "encoded in" << pictureCount()
                      << "pieces in" << m_encodeSeconds << "s, to be joined later";
    return parts();
}
