/*
 * Sets up an exFAT volume in three outside steps: formatting an image file, attaching it to a loop
 * device and mounting it through FUSE. It takes them down in reverse order. run() starts each tool
 * and keeps only the first failure's message in m_error. m_mounted and m_device record how far the
 * setup got, so unmount() undoes only the steps that succeeded and can be called again after a
 * failure.
 */
#include "ExfatVolume.h"

#include <sys/statvfs.h>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace testsupport {

ExfatVolume::ExfatVolume(const QString& image, const QString& mountPoint, qint64 bytes)
    : m_mountPoint(mountPoint)
{
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(bytes)) {
        m_error = QStringLiteral("cannot make the image %1").arg(image);
        return;
    }
    file.close();
    QString device;
    if (!QDir().mkpath(mountPoint) || !run(QStringLiteral("mkfs.exfat"), {image}) ||
        !run(QStringLiteral("losetup"), {"--find", "--show", image}, &device)) {
        return;
    }
    m_device = device.trimmed();
    // If mounting fails, m_device is still set, so the destructor detaches the loop device.
    m_mounted = run(QStringLiteral("mount.exfat-fuse"), {m_device, mountPoint});
}

ExfatVolume::~ExfatVolume()
{
    unmount();
}

bool ExfatVolume::unmount()
{
    if (m_mounted) {
        // A failed umount leaves m_mounted true, so the device stays attached and a later call can
        // retry.
        m_mounted = !run(QStringLiteral("umount"), {m_mountPoint});
    }
    if (!m_mounted && !m_device.isEmpty() &&
        run(QStringLiteral("losetup"), {"--detach", m_device})) {
        m_device.clear();
    }
    return !m_mounted && m_device.isEmpty();
}

qint64 ExfatVolume::freeBytes() const
{
    struct statvfs status {};
    if (::statvfs(QFile::encodeName(m_mountPoint).constData(), &status) != 0) {
        return -1;
    }
    // Blocks available to unprivileged users times the fragment size.
    return static_cast<qint64>(status.f_bavail) * static_cast<qint64>(status.f_frsize);
}

bool ExfatVolume::run(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    // When output is wanted, stderr is kept apart so that it holds only stdout (losetup's device
    // name); otherwise both are merged for the error text.
    process.setProcessChannelMode(output ? QProcess::SeparateChannels : QProcess::MergedChannels);
    process.start(program, arguments);
    // A tool that times out after 60 s, crashes or exits non-zero counts as failed.
    const bool ran = process.waitForFinished(60000) &&
                     process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output) {
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    }
    if (!ran && m_error.isEmpty()) {
        m_error =
            QStringLiteral("%1 %2 failed (%3): %4")
                .arg(program, arguments.join(' '), process.errorString(),
                     QString::fromLocal8Bit(process.readAll() + process.readAllStandardError()));
    }
    return ran;
}

}  // namespace testsupport
