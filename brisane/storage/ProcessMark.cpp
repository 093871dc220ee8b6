#include "storage/ProcessMark.h"

#include <signal.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <QList>
#include <QSysInfo>
#include <cerrno>

namespace {

QString programName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

}  // namespace

QByteArray ProcessMark::ofThisCopy()
{
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + programName().toUtf8() +
           '\n' + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
           QSysInfo::bootUniqueId() + '\n';
}

std::optional<ProcessMark> ProcessMark::read(int file)
{
    QByteArray bytes(LargestMark + 1, Qt::Uninitialized);
    qsizetype size = 0;
    while (size < bytes.size()) {
        const ssize_t got =
            ::pread(file, bytes.data() + size, static_cast<size_t>(bytes.size() - size), size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        size += got;
    }
    bytes.truncate(size);
    if (size > LargestMark || bytes.count('\n') < 3) {
        return std::nullopt;
    }
    const QList<QByteArray> lines = bytes.split('\n');
    ProcessMark mark;
    bool number = false;
    mark.pid = lines[0].toLongLong(&number);
    if (!number || mark.pid <= 0) {
        return std::nullopt;
    }
    mark.program = QString::fromUtf8(lines[1]);
    mark.hostName = QString::fromUtf8(lines[2]);
    mark.machineId = lines.value(3);
    mark.bootId = lines.value(4);
    return mark;
}

bool ProcessMark::isThisHost() const
{
    const QByteArray machine = QSysInfo::machineUniqueId();
    if (!machineId.isEmpty() && !machine.isEmpty()) {
        return machineId == machine;
    }
    return hostName.isEmpty() || hostName == QSysInfo::machineHostName();
}

bool ProcessMark::isRunningHere() const
{
    if (!bootId.isEmpty() && bootId != QSysInfo::bootUniqueId()) {
        return false;
    }
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
        return false;
    }
    QString executable = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    executable.remove(QStringLiteral(" (deleted)"));
    return executable.isEmpty() || program.isEmpty() || QFileInfo(executable).fileName() == program;
}
