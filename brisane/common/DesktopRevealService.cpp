/*
 * Asks the desktop's file manager, over the D-Bus FileManager1 ShowItems call, to select a file
 * without waiting for the reply. When the file is missing, the bus is not connected or the call
 * answers with an error, it opens the nearest existing folder through the URL opener and then
 * calls `notShown`.
 */
#include "common/DesktopRevealService.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QtDebug>

namespace {

const char* const kService = "org.freedesktop.FileManager1";
const char* const kPath = "/org/freedesktop/FileManager1";
const char* const kInterface = "org.freedesktop.FileManager1";

}  // namespace

DesktopRevealService::DesktopRevealService()
    : DesktopRevealService(QDBusConnection::sessionBus(), &QDesktopServices::openUrl)
{
}

DesktopRevealService::DesktopRevealService(const QDBusConnection& bus, UrlOpener openUrl)
    : m_bus(bus), m_openUrl(std::move(openUrl))
{
}

void DesktopRevealService::selectFile(const QString& path)
{
    selectFile(path, {});
}

void DesktopRevealService::selectFile(const QString& path, std::function<void()> notShown)
{
    const QFileInfo info(path);
    if (!info.exists() || !m_bus.isConnected()) {
        showFolderOf(path, notShown);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id, which is left empty here.
    call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString()} << QString();
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call));
    // The callback holds its own copy of the bus and opener, so the fallback does not rely on this
    // object still existing when the reply comes.
    const DesktopRevealService copy = *this;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [copy, path, notShown](QDBusPendingCallWatcher* finished) {
                         if (finished->isError()) {
                             qWarning("The file manager did not show %s: %s", qPrintable(path),
                                      qPrintable(finished->error().message()));
                             copy.showFolderOf(path, notShown);
                         }
                         // The watcher has no parent, so it removes itself after every reply,
                         // error or not.
                         finished->deleteLater();
                     });
}

void DesktopRevealService::showFolderOf(const QString& path,
                                        const std::function<void()>& notShown) const
{
    // The opener answers once it has handed the folder on, whether or not
    // anything showed it: without a file manager the user is told too.
    openFolderOf(path);
    if (notShown) {
        notShown();
    }
}

bool DesktopRevealService::openFolderOf(const QString& path) const
{
    QFileInfo folder(QFileInfo(path).absolutePath());
    while (!folder.isDir() && !folder.isRoot()) {
        folder = QFileInfo(folder.absolutePath());
    }
    // This fails when no opener was given or the opener refuses the URL.
    if (!m_openUrl || !m_openUrl(QUrl::fromLocalFile(folder.absoluteFilePath()))) {
        qWarning("Cannot open the folder %s", qPrintable(folder.absoluteFilePath()));
        return false;
    }
    return true;
}
