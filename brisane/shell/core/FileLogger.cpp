/*
 * Writes timestamped diagnostic lines to standard error and, once openLogger has run, makes
 * standard output and error point at the log file so those lines land there. openLogger installs
 * the Qt handler, registers one tool-termination observer that reports through the shared logger,
 * removes an oversized log, then duplicates the file over both streams. Lines written before the
 * redirect go to the streams the process started with. writeLine is static and needs no logger
 * instance.
 */
#include "shell/core/FileLogger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QSysInfo>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

#include "common/FileManagerExtention.h"
#include "common/RevealService.h"

namespace {

// Divides by 1024 twice, so 5242880 bytes gives 5.0.
double megabytes(qint64 bytes)
{
    return double(bytes) / 1024 / 1024;
}

// Partial writes advance `done` and the rest is retried. An interrupted call is repeated; any
// other error, or a write of zero bytes, drops the remainder silently.
void writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        done += written;
    }
}

// Type and context are ignored, so every Qt message gets the same line form.
void messageHandler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    FileLogger::writeLine(message);
}

}  // namespace

// A function-local static, built on the first call; C++ makes that first initialisation
// thread-safe.
FileLogger& FileLogger::share()
{
    static FileLogger logger;
    return logger;
}

QString FileLogger::loggerPath() const
{
    return FileManagerExtention::applicationSupportPath() + QStringLiteral("/app.file.log");
}

void FileLogger::openLogger()
{
    installMessageHandler();
    if (!m_observer) {
        // The observer is only added while m_observer is still zero. The lambda reaches the logger
        // through share() instead of capturing it.
        m_observer = DVDToolTask::addTerminationObserver(
            [](const QString& toolName, int status, DVDToolTask::TerminationReason reason) {
                FileLogger::share().taskDidTerminate(toolName, status, reason);
            });
    }

    const QString path = loggerPath();
    const qint64 size = QFileInfo(path).size();
    // This size line still goes to the original standard error, because the redirect comes later.
    writeLine(QString::asprintf("disk:%f M", megabytes(size)));
    // Removal happens before the open, so O_CREAT then makes a fresh, empty file.
    if (size > maxLogBytes) {
        QFile::remove(path);
    }
    FileManagerExtention::createDirectoryAtPathIfCan(QFileInfo(path).absolutePath());

    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd > 0) {
        // Flushing first sends buffered stdio output to the old targets before the descriptors
        // change under it.
        std::fflush(stdout);
        std::fflush(stderr);
        const int out = ::dup2(fd, STDOUT_FILENO);
        const int err = ::dup2(fd, STDERR_FILENO);
        // Records the dup2 results: 1 and 2 on success, -1 for a failed one.
        writeLine(QString::asprintf("%d %d", out, err));
    } else {
        writeLine(QStringLiteral("Cannot open the log file %1").arg(path));
    }

    // Reports the free space of the log's volume, now written into the file.
    writeLine(QString::asprintf(
        "disk:%f M", megabytes(QStorageInfo(QFileInfo(path).absolutePath()).bytesAvailable())));
    writeLine(QStringLiteral("SystemVersion %1").arg(QSysInfo::prettyProductName()));
}

void FileLogger::taskDidTerminate(const QString& toolName, int status,
                                  DVDToolTask::TerminationReason reason) const
{
    // The second field is the notification's extra information, which a
    // tool run has none of.
    writeLine(QStringLiteral("task name %1 (null)").arg(toolName));
    writeLine(QString::asprintf("task exit %d %ld", status, static_cast<long>(reason)));
}

void FileLogger::showLoggerFile(std::function<void()> notShown) const
{
    RevealService::current()->selectFile(loggerPath(), std::move(notShown));
}

void FileLogger::writeLine(const QString& text)
{
    QString name = QCoreApplication::applicationName();
    // Falls back to a fixed name while the application name is still unset.
    if (name.isEmpty()) {
        name = QStringLiteral("Brisane");
    }
    const QString line =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz ")) + name +
        QStringLiteral("[%1:%2] ").arg(::getpid()).arg(::gettid()) + text + QLatin1Char('\n');
    // Each line is built whole so that writeAll hands it to the kernel in one call when it can.
    writeAll(STDERR_FILENO, line.toUtf8());
}

void FileLogger::installMessageHandler()
{
    qInstallMessageHandler(messageHandler);
}
