/*
 * Checks free space before a save writes and turns a disk failure into text the user can act on.
 * roomIsFree compares the volume's free bytes with the need, plus an optional margin, and
 * diskFailure maps an errno to a message; both build the full-disk text through fullDiskMessage,
 * which rounds sizes up with sizeText.
 */
#include "storage/SaveRoom.h"

#include <QDir>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

// Rounds up so a need is never shown smaller than it is: 1500 bytes gives "2 KB", and 1234567
// bytes gives ceil(12.34567) = 13, then 13 / 10, so "1.3 MB".
QString sizeText(qint64 bytes)
{
    if (bytes < 100000) {
        return QString::asprintf("%.0f KB", std::ceil(static_cast<double>(bytes) / 1000.0));
    }
    return QString::asprintf("%.1f MB", std::ceil(static_cast<double>(bytes) / 100000.0) / 10.0);
}

QString fullDiskMessage(const QString& folder, qint64 needed)
{
    // A negative (unknown) free count is shown as 0, and the amount to free is at least 1 byte, so
    // "1 KB".
    const qint64 free = std::max<qint64>(QStorageInfo(folder).bytesAvailable(), 0);
    return QStringLiteral(
               "There is not enough room on the disk. Saving the project needs %1 of free space "
               "there, and only %2 is free: make %3 of room and save again.")
        .arg(sizeText(needed), sizeText(free), sizeText(std::max<qint64>(needed - free, 1)));
}

}  // namespace

bool SaveRoom::roomIsFree(const QString& folder, qint64 needed, QString* error, Margin margin)
{
    // ForRecords adds 1% and 64 KiB: 10,000,000 bytes become 10,000,000 + 100,000 + 65,536 =
    // 10,165,536.
    const qint64 wanted =
        margin == Margin::None ? needed : needed + needed / 100 + (qint64(64) << 10);
    const QStorageInfo volume(folder);
    // A volume whose free space cannot be read is not refused; the write itself then reports any
    // failure.
    if (!volume.isValid() || volume.bytesAvailable() < 0 || volume.bytesAvailable() >= wanted) {
        return true;
    }
    *error = fullDiskMessage(folder, needed);
    return false;
}

QString SaveRoom::diskFailure(const QString& folder, int error, qint64 needed)
{
    const QString where = QDir::toNativeSeparators(folder);
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return fullDiskMessage(folder, needed);
        case EROFS:
            return QStringLiteral("The disk of \"%1\" is read-only: nothing was saved.").arg(where);
        case EIO:
        case ENODEV:
        case ENXIO:
            return QStringLiteral(
                       "The disk of \"%1\" was removed or stopped answering: the project on it "
                       "is as it was before the save, if the disk is whole.")
                .arg(where);
        default:
            return QStringLiteral("The saved project could not be written to the disk: %1.")
                .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}
