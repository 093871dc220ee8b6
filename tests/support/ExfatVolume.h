#pragma once
// A small exFAT volume, as on a USB stick or an SD card (no hard links, no
// permissions), for tests run as the superuser: an image file formatted
// with mkfs.exfat, attached to a loop device and mounted with exfat-fuse
// (the kernel need not know exFAT). Unmounted and detached when destroyed.

#include <QString>

namespace testsupport {

class ExfatVolume {
public:
    // Makes an image of `bytes` at `image` and mounts it at the folder
    // `mountPoint` (made when missing). error() says what failed.
    ExfatVolume(const QString& image, const QString& mountPoint, qint64 bytes);
    ~ExfatVolume();
    ExfatVolume(const ExfatVolume&) = delete;
    ExfatVolume& operator=(const ExfatVolume&) = delete;

    // Empty once mounted; otherwise which step failed and its output.
    QString error() const { return m_error; }
    QString path() const { return m_mountPoint; }
    // Unmounts the volume and detaches its device; false (error() saying
    // why) when it is still in use.
    bool unmount();
    // The bytes free on the volume.
    qint64 freeBytes() const;

private:
    bool run(const QString& program, const QStringList& arguments, QString* output = nullptr);

    QString m_mountPoint;
    QString m_device;
    bool m_mounted = false;
    QString m_error;
};

}  // namespace testsupport
