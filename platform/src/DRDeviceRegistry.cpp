/*
 * Keeps one process-wide list of DVD-writing drives found through libburn, plus pseudo-drives that
 * write to files, behind one mutex. devices rescans when no scan has succeeded yet, or when nobody
 * is watching and the last scan is older than StaleMilliseconds. refresh scans hardware and each
 * registered pseudo-address, merges the results into the existing DRDevice objects by address, and
 * posts appeared, disappeared and status-changed notifications after releasing the lock. beginUse
 * and endUse count users; while the count is positive refresh leaves the list as it is, as it also
 * does when libburn reports a drive still busy.
 */
#include "DRDeviceRegistry.h"

#include <QByteArray>
#include <QDebug>
#include <QMutexLocker>
#include <QThread>

#include <libburn/libburn.h>

#include "BurnLibrary.h"
#include "platform/DRNotificationCenter.h"

namespace {

// Pseudo-drive addresses are file paths behind this prefix, libburn's form for writing to a file.
const QString PseudoPrefix = QStringLiteral("stdio:");

// Vendor and product joined by a space; the outer trim drops that space when either part is blank.
QString driveName(const burn::burn_drive_info& info)
{
    return QStringLiteral("%1 %2")
        .arg(QString::fromLatin1(info.vendor).trimmed(),
             QString::fromLatin1(info.product).trimmed())
        .trimmed();
}

}  // namespace

DRDeviceRegistry& DRDeviceRegistry::instance()
{
    // A function-local static is built once, thread-safely, on first use.
    static DRDeviceRegistry registry;
    return registry;
}

QList<DRDevicePtr> DRDeviceRegistry::devices()
{
    bool stale = false;
    {
        QMutexLocker lock(&mutex_);
        // While watched, age alone does not force a rescan; the decision is taken under the lock,
        // but refresh runs after it is released because refresh takes the lock itself.
        stale = !lastScan_.isValid() || (!watched_ && lastScan_.elapsed() > StaleMilliseconds);
    }
    if (stale) {
        refresh();
    }
    QMutexLocker lock(&mutex_);
    return devices_;
}

DRDevicePtr DRDeviceRegistry::addPseudoDevice(const QString& filePath)
{
    const QString address = PseudoPrefix + filePath;
    {
        QMutexLocker lock(&mutex_);
        // Duplicates are skipped, so adding the same file twice registers one address.
        if (!pseudoAddresses_.contains(address)) {
            pseudoAddresses_ << address;
        }
    }
    refresh();
    DRDevicePtr device;
    {
        QMutexLocker lock(&mutex_);
        for (const DRDevicePtr& known : std::as_const(devices_)) {
            if (known->address() == address) {
                return known;
            }
        }
        // The list was not rescanned (a drive is in use, or libburn is still
        // ending a burn): look at this drive alone.
        const Found found = probePseudo(address);
        if (!found.usable) {
            pseudoAddresses_.removeAll(address);
            qWarning().noquote() << "no pseudo-drive can write to" << filePath;
            return nullptr;
        }
        // The final true marks the device as a pseudo-drive.
        device = std::make_shared<DRDevice>(address, found.name, found.writesDVD, true);
        device->updateMedia(found.media);
        devices_ << device;
    }
    // Posted after the lock is released, as refresh does.
    DRNotificationCenter::currentRunLoopCenter()->postDeviceAppeared(device);
    return device;
}

void DRDeviceRegistry::removePseudoDevice(const DRDevicePtr& device)
{
    if (!device || !device->isPseudo()) {
        return;
    }
    bool removed = false;
    {
        QMutexLocker lock(&mutex_);
        pseudoAddresses_.removeAll(device->address());
        // removeAll returns how many entries went; the device is invalidated either way, but
        // disappearance is posted only if it was listed.
        removed = devices_.removeAll(device) > 0;
    }
    device->invalidate();
    if (removed) {
        DRNotificationCenter::currentRunLoopCenter()->postDeviceDisappeared(device);
    }
}

void DRDeviceRegistry::setWatched(bool watched)
{
    QMutexLocker lock(&mutex_);
    watched_ = watched;
}

void DRDeviceRegistry::beginUse()
{
    QMutexLocker lock(&mutex_);
    ++inUse_;
}

void DRDeviceRegistry::endUse()
{
    QMutexLocker lock(&mutex_);
    // Clamped at zero so an unmatched endUse cannot drive the count negative.
    inUse_ = qMax(0, inUse_ - 1);
}

void DRDeviceRegistry::refresh()
{
    QList<DRDevicePtr> appeared;
    QList<DRDevicePtr> disappeared;
    QList<DRDevicePtr> changed;
    {
        QMutexLocker lock(&mutex_);
        // No scan while a drive is in use or libburn cannot be started; the list and lastScan_
        // stay as they were.
        if (inUse_ > 0 || !BurnLibrary::initialize()) {
            return;
        }
        std::optional<QList<Found>> found = scanDrives();
        if (found) {
            for (const QString& address : std::as_const(pseudoAddresses_)) {
                *found << probePseudo(address);
            }
        }
        // libburn refuses to look while it is still ending a burn: keep the
        // last look rather than have every drive disappear for a moment.
        QList<int> codes;
        BurnLibrary::takeMessages(&codes);
        if (!found || codes.contains(BurnLibrary::DriveStillBusyCode)) {
            return;
        }
        // lastScan_ restarts only after a merge, so an abandoned scan leaves devices() due to try
        // again.
        merge(*found, &appeared, &disappeared, &changed);
        lastScan_.start();
    }
    DRNotificationCenter* center = DRNotificationCenter::currentRunLoopCenter();
    // Notifications go out outside the lock, in this order: disappeared, appeared, changed.
    for (const DRDevicePtr& device : std::as_const(disappeared)) {
        center->postDeviceDisappeared(device);
    }
    for (const DRDevicePtr& device : std::as_const(appeared)) {
        center->postDeviceAppeared(device);
    }
    for (const DRDevicePtr& device : std::as_const(changed)) {
        center->postDeviceStatusChanged(device);
    }
}

std::optional<QList<DRDeviceRegistry::Found>> DRDeviceRegistry::scanDrives() const
{
    QList<Found> found;
    burn::burn_drive_info* infos = nullptr;
    unsigned int count = 0;
    int scanned = 0;
    // libburn scans on a thread of its own and tells nobody when it is done:
    // its contract is to be asked again until it answers (some 20 ms with no
    // drive). There is nothing to wait on, so this asks once a millisecond.
    while ((scanned = burn::burn_drive_scan(&infos, &count)) == 0) {
        QThread::usleep(1000);
    }
    // A negative answer is a failed scan, returned as nullopt so refresh keeps the old list; no
    // infos means no drives and an empty list.
    if (scanned < 0) {
        return std::nullopt;
    }
    if (!infos) {
        return found;
    }
    for (unsigned int i = 0; i < count; ++i) {
        burn::burn_drive_info& info = infos[i];
        Found drive;
        char address[BURN_DRIVE_ADR_LEN] = {};
        burn::burn_drive_get_adr(&info, address);
        drive.address = QString::fromLocal8Bit(address);
        drive.name = driveName(info);
        drive.writesDVD = info.write_dvdr || info.write_dvdram;
        // Drives writing neither DVD-R nor DVD-RAM are forgotten by libburn and not reported.
        if (!drive.writesDVD) {
            burn::burn_drive_info_forget(&info, 0);
            continue;
        }
        // Grab without loading the tray, read the medium, let go at once.
        if (burn::burn_drive_grab(info.drive, 0) == 1) {
            drive.media = BurnLibrary::probeMedia(info.drive, drive.address);
            burn::burn_drive_release(info.drive, 0);
        } else {
            burn::burn_drive_info_forget(&info, 0);
        }
        // A drive that could not be grabbed is still reported as usable, with its medium left
        // unprobed.
        drive.usable = true;
        found << drive;
    }
    burn::burn_drive_info_free(infos);
    return found;
}

DRDeviceRegistry::Found DRDeviceRegistry::probePseudo(const QString& address)
{
    Found drive;
    drive.address = address;
    drive.pseudo = true;
    drive.name = address;
    burn::burn_drive_info* infos = nullptr;
    QByteArray adr = address.toLocal8Bit();
    // An address too long for libburn's fixed buffer fails before any call; each failure returns a
    // drive with only its address, name and pseudo flag set.
    if (adr.size() >= BURN_DRIVE_ADR_LEN ||
        burn::burn_drive_scan_and_grab(&infos, adr.data(), 0) != 1 || !infos) {
        if (infos) {
            burn::burn_drive_info_free(infos);
        }
        return drive;
    }
    burn::burn_drive* handle = infos[0].drive;
    // Usability follows the role libburn reports for the file, not DVD write flags as for real
    // drives.
    drive.writesDVD = BurnLibrary::roleWrites(burn::burn_drive_get_drive_role(handle));
    drive.media = BurnLibrary::probeMedia(handle, address);
    drive.usable = drive.writesDVD;
    // Released right after probing so the file is not kept grabbed.
    burn::burn_drive_release(handle, 0);
    burn::burn_drive_info_free(infos);
    return drive;
}

void DRDeviceRegistry::merge(const QList<Found>& found, QList<DRDevicePtr>* appeared,
                             QList<DRDevicePtr>* disappeared, QList<DRDevicePtr>* changed)
{
    QList<DRDevicePtr> next;
    // Drives are matched to existing DRDevice objects by address, so a device keeps its identity
    // across scans; unusable finds are skipped and so count as gone.
    for (const Found& drive : found) {
        if (!drive.usable) {
            continue;
        }
        DRDevicePtr device;
        for (const DRDevicePtr& known : std::as_const(devices_)) {
            if (known->address() == drive.address) {
                device = known;
                break;
            }
        }
        if (!device) {
            device = std::make_shared<DRDevice>(drive.address, drive.name, drive.writesDVD,
                                                drive.pseudo);
            // A new device is reported as appeared, not changed, whatever its media.
            device->updateMedia(drive.media);
            *appeared << device;
        } else if (device->updateMedia(drive.media)) {
            *changed << device;
        }
        next << device;
    }
    // Known devices absent from this scan are invalidated before being announced as gone.
    for (const DRDevicePtr& known : std::as_const(devices_)) {
        if (!next.contains(known)) {
            known->invalidate();
            *disappeared << known;
        }
    }
    // The new list follows the order of the scan.
    devices_ = next;
}
