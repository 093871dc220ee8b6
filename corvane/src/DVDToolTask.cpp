/*
 * Runs one external tool to its end on the calling thread, with an optional stdin file, stdout
 * file, environment and line-by-line stderr watcher. Another thread can ask it to stop.
 * launchAndWait() polls the process, turning a terminate() request into a terminate signal and,
 * after killAfterMilliseconds, a kill. It then reports the end to every registered termination
 * observer and records the outcome under m_mutex. Observers live in one process-wide list, each
 * under its own id.
 */
#include "corvane/DVDToolTask.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QList>
#include <QMutexLocker>
#include <QProcess>
#include <QtDebug>
#include <csignal>
#include <cstdio>

namespace {

// How often the waiting run looks for a terminate request, and how long a
// terminated tool gets before it is killed.
constexpr int pollMilliseconds = 50;
constexpr qint64 killAfterMilliseconds = 3000;

struct Observers {
    QMutex mutex;
    int lastId = 0;
    // Each entry pairs the id returned by addTerminationObserver with its observer.
    QList<std::pair<int, DVDToolTask::TerminationObserver>> list;
};

Observers& observers()
{
    static Observers all;
    return all;
}

}  // namespace

int DVDToolTask::addTerminationObserver(TerminationObserver observer)
{
    Observers& all = observers();
    QMutexLocker lock(&all.mutex);
    // Ids start at 1 and only grow, so removing one observer never removes another.
    const int id = ++all.lastId;
    all.list.append({id, std::move(observer)});
    return id;
}

void DVDToolTask::removeTerminationObserver(int id)
{
    Observers& all = observers();
    QMutexLocker lock(&all.mutex);
    all.list.removeIf([id](const auto& entry) { return entry.first == id; });
}

void DVDToolTask::notifyTermination(int status, TerminationReason reason) const
{
    QList<std::pair<int, TerminationObserver>> list;
    {
        Observers& all = observers();
        QMutexLocker lock(&all.mutex);
        // The list is copied so observers run without the lock and may add or remove observers
        // themselves.
        list = all.list;
    }
    const QString name = toolName();
    for (const auto& [id, observer] : list) {
        if (observer) {
            observer(name, status, reason);
        }
    }
}

DVDToolTask::Outcome DVDToolTask::launchAndWait()
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_launched) {
            qWarning("%s: a tool run is started only once", qPrintable(toolName()));
            // A repeated call returns the outcome recorded so far without starting the tool again.
            return m_outcome;
        }
        m_launched = true;
        if (m_terminateRequested) {
            // A terminate() before launch means the tool never starts.
            m_outcome = Outcome::FailedToStart;
            return m_outcome;
        }
    }

    QProcess process;
    process.setProgram(m_launchPath);
    process.setArguments(m_arguments);
    process.setWorkingDirectory(m_currentDirectory);
    if (m_environment) {
        process.setProcessEnvironment(*m_environment);
    }
    process.setStandardInputFile(m_standardInput.isEmpty() ? QProcess::nullDevice()
                                                           : m_standardInput);
    const bool watched = static_cast<bool>(m_errorWatcher);
    // With a watcher, stderr is read here instead of forwarded, and passStandardError echoes it.
    // stdout goes to the file if one is given, otherwise to ours.
    if (m_standardOutput.isEmpty()) {
        process.setProcessChannelMode(watched ? QProcess::ForwardedOutputChannel
                                              : QProcess::ForwardedChannels);
    } else {
        process.setProcessChannelMode(watched ? QProcess::SeparateChannels
                                              : QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(m_standardOutput, QIODevice::Truncate);
    }

    // A tool outlives nothing of ours: should the program end without
    // stopping it (killed, crashed), the tool is killed too rather than left
    // waiting on a pipe no one will fill. The thread that starts it waits for
    // its end, so its death tells the program's.
    const pid_t starter = ::getpid();
    process.setChildProcessModifier([starter] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may die between the fork and prctl, and then the death signal would never
        // come. A parent other than the starter shows this, and the child exits at once with 127.
        if (::getppid() != starter) {
            ::_exit(127);
        }
    });
    process.start();
    // -1 waits for the start without a time limit.
    if (!process.waitForStarted(-1)) {
        qWarning("Cannot start %s: %s", qPrintable(m_launchPath),
                 qPrintable(process.errorString()));
        return finish(Outcome::FailedToStart, -1);
    }
    {
        QMutexLocker lock(&m_mutex);
        m_running = true;
    }

    bool terminateSent = false;
    QElapsedTimer sinceTerminate;
    // Each round waits at most 50 ms, which bounds how late a terminate request or a stderr line
    // is handled.
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(pollMilliseconds)) {
        passStandardError(process, false);
        if (!terminateSent && terminateRequested()) {
            process.terminate();
            terminateSent = true;
            sinceTerminate.start();
        } else if (terminateSent && sinceTerminate.elapsed() > killAfterMilliseconds) {
            process.kill();
        }
    }

    passStandardError(process, true);
    notifyTermination(process.exitCode(), process.exitStatus() == QProcess::NormalExit
                                              ? TerminationReason::Exit
                                              : TerminationReason::UncaughtSignal);
    // The outcome is Terminated only when this run sent the signal. A request that came after the
    // tool had ended on its own is judged by the tool's exit.
    if (terminateRequested() && terminateSent) {
        qWarning("%s was stopped", qPrintable(toolName()));
        return finish(Outcome::Terminated, -1);
    }
    if (process.exitStatus() != QProcess::NormalExit) {
        qWarning("%s crashed: %s", qPrintable(toolName()), qPrintable(process.errorString()));
        return finish(Outcome::Crashed, -1);
    }
    if (process.exitCode() != 0) {
        qWarning("%s failed with exit status %d", qPrintable(toolName()), process.exitCode());
        // Example: exit status 2 gives Failed, with terminationStatus() 2.
        return finish(Outcome::Failed, process.exitCode());
    }
    return finish(Outcome::Succeeded, 0);
}

void DVDToolTask::passStandardError(QProcess& process, bool ended)
{
    if (!m_errorWatcher) {
        return;
    }
    const QByteArray written = process.readAllStandardError();
    if (!written.isEmpty()) {
        std::fwrite(written.constData(), 1, static_cast<size_t>(written.size()), stderr);
        std::fflush(stderr);
    }
    // Both \n and \r end a line, so each progress line a tool rewrites with \r reaches the
    // watcher. Empty lines, as between \r and \n, are skipped. Example: "a\r\nb" delivers "a" now
    // and keeps "b" until more text or the end.
    for (const char c : written) {
        if (c == '\n' || c == '\r') {
            if (!m_errorLine.isEmpty()) {
                m_errorWatcher(m_errorLine);
            }
            m_errorLine.clear();
        } else {
            m_errorLine.append(c);
        }
    }
    // At the end, a last line without a terminator is delivered too.
    if (ended && !m_errorLine.isEmpty()) {
        m_errorWatcher(m_errorLine);
        m_errorLine.clear();
    }
}

void DVDToolTask::terminate()
{
    QMutexLocker lock(&m_mutex);
    m_terminateRequested = true;
}

bool DVDToolTask::isRunning() const
{
    QMutexLocker lock(&m_mutex);
    return m_running;
}

bool DVDToolTask::terminateRequested() const
{
    QMutexLocker lock(&m_mutex);
    return m_terminateRequested;
}

DVDToolTask::Outcome DVDToolTask::outcome() const
{
    QMutexLocker lock(&m_mutex);
    return m_outcome;
}

int DVDToolTask::terminationStatus() const
{
    QMutexLocker lock(&m_mutex);
    return m_status;
}

DVDToolTask::Outcome DVDToolTask::finish(Outcome outcome, int status)
{
    // Running flag, outcome and status change together under one lock, so readers never see them
    // half updated.
    QMutexLocker lock(&m_mutex);
    m_running = false;
    m_outcome = outcome;
    m_status = status;
    return outcome;
}

QString DVDToolTask::toolName() const
{
    // Example: "/usr/bin/mkisofs" gives "mkisofs".
    return QFileInfo(m_launchPath).fileName();
}
