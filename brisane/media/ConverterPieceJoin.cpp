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
#include "media/ConverterPieceEnds.h"
#include "media/VCVideoConverter.h"

ConverterPieceJoin::ConverterPieceJoin(QList<Job> jobs, int places, RunHere runHere,
                                       std::shared_ptr<ConverterPartsWritten> written)
    : m_jobs(std::move(jobs)),
      m_places(std::clamp(places, 1, std::max(static_cast<int>(m_jobs.size()) - 1, 1))),
      m_runHere(std::move(runHere)),
      m_written(std::move(written)),
      m_ended(std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(m_jobs.size()))),
      m_runSeconds(std::make_unique<std::atomic<double>[]>(static_cast<size_t>(m_jobs.size())))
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
    const std::optional<Forecast> ahead = forecast();
    return ahead ? std::optional(ahead->seconds) : std::nullopt;
}

std::optional<double> ConverterPieceJoin::shareLeftAtEnd() const
{
    const std::optional<Forecast> ahead = forecast();
    return ahead ? std::optional(ahead->shareLeftAtEnd) : std::nullopt;
}

std::optional<double> ConverterPieceJoin::nextPieceEndIn() const
{
    const std::optional<Forecast> ahead = forecast();
    return ahead ? std::optional(ahead->nextPieceEndIn) : std::nullopt;
}

std::optional<ConverterPieceJoin::Forecast> ConverterPieceJoin::forecast() const
{
    const double start = m_encodeStart.load();
    const double ran = steadySeconds() - start;
    if (start < 0.0 || ran <= 0.0) {
        return std::nullopt;
    }
    PaceSample now{ran, {}};
    for (qsizetype i = 0; i < m_jobs.size(); ++i) {
        now.progress << (m_ended[i] ? 1.0 : m_jobs[i]->convertedShare());
    }
    const QList<PaceSample> samples = keepPaceSample(now);
    const double sound = now.progress.last();
    if (sound <= 0.0) {
        return std::nullopt;
    }
    const Pace soundPace = paceOf(samples, m_jobs.size() - 1, ran, sound);
    const double soundLeft =
        sound >= 1.0 || soundPace.share <= 0.0 ? 0.0 : (1.0 - sound) / soundPace.share;

    // The pieces running, by their own pace more and more as they run
    // (ConverterPieceEnds::paceOf); the title's pace makes up the rest, and
    // those waiting keep it (ConverterPieceEnds::titlePaceOf).
    struct Seen {
        ConverterPieceEnds::Running piece;
        double seconds = 0.0;  // run
    };
    QList<Seen> seen;
    QList<ConverterPieceEnds::Waiting> waiting;
    QList<ConverterPieceEnds::Run> runs;
    for (qsizetype i = 0; i < pictureCount(); ++i) {
        const double done = now.progress[i];
        const double seconds = lm_ff_time_to_double(m_jobs[i]->duration());
        if (done >= 1.0) {
            const double ranInAll = m_runSeconds[i].load();
            if (m_ended[i] && ranInAll > 0.0) {
                runs << ConverterPieceEnds::Run{seconds / ranInAll, ranInAll, true};
            }
            continue;
        }
        if (done <= 0.0) {
            waiting << ConverterPieceEnds::Waiting{i, seconds};
            continue;
        }
        const Pace pace = paceOf(samples, i, ran, done);
        const double titleSeconds = pace.share * seconds;
        seen << Seen{{i, (1.0 - done) * seconds, titleSeconds}, pace.seconds};
        runs << ConverterPieceEnds::Run{titleSeconds, pace.seconds, false};
    }
    const double titlePace = ConverterPieceEnds::titlePaceOf(runs);
    QList<ConverterPieceEnds::Running> running;
    for (const Seen& one : seen) {
        if (one.seconds < PieceSettleSeconds && !(titlePace > 0.0)) {
            return std::nullopt;
        }
        ConverterPieceEnds::Running piece = one.piece;
        piece.pace = ConverterPieceEnds::paceOf(piece.pace, one.seconds, titlePace);
        running << piece;
    }
    const std::optional<QList<ConverterPieceEnds::End>> ends =
        ConverterPieceEnds::of(running, waiting, m_places, titlePace);
    if (!ends) {
        return std::nullopt;
    }
    return forecastOf(*ends, soundLeft);
}

ConverterPieceJoin::Forecast ConverterPieceJoin::forecastOf(
    const QList<ConverterPieceEnds::End>& ends, double soundLeft) const
{
    const auto last =
        std::max_element(ends.begin(), ends.end(),
                         [](const ConverterPieceEnds::End& a, const ConverterPieceEnds::End& b) {
                             return a.seconds < b.seconds;
                         });
    Forecast ahead{soundLeft, 0.0, soundLeft};
    // The first piece in order still to end: the ended ones have no end.
    const auto next =
        std::min_element(ends.begin(), ends.end(),
                         [](const ConverterPieceEnds::End& a, const ConverterPieceEnds::End& b) {
                             return a.index < b.index;
                         });
    if (next != ends.end()) {
        ahead.nextPieceEndIn = std::max(next->seconds, soundLeft);
    }
    // The reader waits for the sound first, then for each piece in turn: from
    // the piece ending last on, the title is still to be read at the end.
    qsizetype from = pictureCount();
    if (last != ends.end() && last->seconds >= soundLeft) {
        ahead.seconds = last->seconds;
        from = last->index;
    } else if (soundLeft > 0.0) {
        from = 0;
    }
    double total = 0.0;
    double after = 0.0;
    for (qsizetype i = 0; i < pictureCount(); ++i) {
        const double seconds = lm_ff_time_to_double(m_jobs[i]->duration());
        total += seconds;
        after += i >= from ? seconds : 0.0;
    }
    ahead.shareLeftAtEnd = total > 0.0 ? after / total : 0.0;
    return ahead;
}

QList<ConverterPieceJoin::PaceSample> ConverterPieceJoin::keepPaceSample(
    const PaceSample& now) const
{
    std::lock_guard lock(m_paceMutex);
    if (m_paceSamples.isEmpty() ||
        now.seconds - m_paceSamples.last().seconds >= PaceSampleSeconds) {
        m_paceSamples.append(now);
        if (m_paceSamples.size() > MaximumPaceSamples) {
            // Every other one goes: the later halves still begin near one.
            QList<PaceSample> kept;
            for (qsizetype i = 0; i < m_paceSamples.size(); i += 2) {
                kept.append(m_paceSamples[i]);
            }
            kept.append(now);
            m_paceSamples = std::move(kept);
        }
    }
    return m_paceSamples;
}

ConverterPieceJoin::Pace ConverterPieceJoin::paceOf(const QList<PaceSample>& samples,
                                                    qsizetype index, double ran, double done)
{
    // Progress only grows: the job began after the last sample at 0.
    double began = 0.0;
    for (const PaceSample& sample : samples) {
        if (sample.seconds < ran && sample.progress.value(index, 0.0) <= 0.0) {
            began = sample.seconds;
        }
    }
    const double since = std::max(began + (ran - began) / 2.0, ran - PaceWindowSeconds);
    double fromSeconds = began;
    double fromDone = 0.0;
    for (const PaceSample& sample : samples) {
        if (sample.seconds > since) {
            break;
        }
        if (sample.seconds >= began) {
            fromSeconds = sample.seconds;
            fromDone = sample.progress.value(index, 0.0);
        }
    }
    const double run = ran - began;
    if (run <= 0.0) {
        return {};
    }
    // A job that has not moved over the stretch goes at its pace since it
    // began.
    const double moved = done - fromDone;
    return {moved > 0.0 && fromSeconds < ran ? moved / (ran - fromSeconds) : done / run, run};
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

void ConverterPieceJoin::runJob(qsizetype index, std::mutex& failureMutex, QString& failure)
{
    const Job& job = m_jobs[index];
    // A piece whose turn comes after a cancel or a failure is not run.
    const bool run = !job->isCanceled();
    const double began = steadySeconds();
    if (run) {
        m_runHere(*job);
    }
    m_runSeconds[index] = run && job->succeeded() ? steadySeconds() - began : -1.0;
    // Its movie (and its decoder) is done with: a piece waiting for the
    // place takes its room.
    job->setMovies({});
    m_ended[index] = true;
    if (m_written) {
        m_written->setEnded(job->path(), run && job->succeeded());
    }
    if (!run || job->succeeded()) {
        return;
    }
    std::lock_guard lock(failureMutex);
    if (failure.isEmpty() && !job->isCanceled()) {
        failure = job->errorText();
        cancel();
    }
}

QString ConverterPieceJoin::encode()
{
    removeParts();
    // The first piece to fail stops the others, and its reason is the job's.
    std::mutex failureMutex;
    QString failure;
    QElapsedTimer timer;
    timer.start();
    {
        std::lock_guard lock(m_paceMutex);
        m_paceSamples.clear();
    }
    for (qsizetype i = 0; i < m_jobs.size(); ++i) {
        m_ended[i] = false;
        m_runSeconds[i] = -1.0;
    }
    m_encodeStart = steadySeconds();
    // Each place takes the next piece in order as its last one ends.
    std::atomic<qsizetype> next{0};
    const auto place = [&] {
        for (qsizetype i = next++; i < pictureCount(); i = next++) {
            runJob(i, failureMutex, failure);
        }
    };
    lm_add_running_exports(m_places);
    std::vector<std::thread> threads;
    try {
        threads.reserve(static_cast<size_t>(m_places) + 1);
        threads.emplace_back([&] { runJob(m_jobs.size() - 1, failureMutex, failure); });
        for (int k = 0; k < m_places; ++k) {
            threads.emplace_back(place);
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
    // Pieces no place took (no thread for them) were never written.
    if (m_written) {
        for (const Job& job : m_jobs) {
            m_written->setEnded(job->path(), false);
        }
    }
    lm_add_running_exports(-m_places);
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
