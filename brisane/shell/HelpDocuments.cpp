/*
 * Opens a help document by copying it from the installed resources into a folder under the user's
 * cache, then handing the copy to a document opener. openHelpDocument finds the installed path,
 * makes a fresh copy when there is none or the one there is older, then calls openUrl. openUrl
 * uses the installed DocumentOpener when one is set and QDesktopServices otherwise. The opener
 * lives in a function-local static, so setDocumentOpener changes every later opening in the
 * process.
 */
#include "shell/HelpDocuments.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include "common/ResourceLocator.h"

namespace {

// Built on first use. An empty std::function here means no opener is installed.
HelpDocuments::DocumentOpener& installedOpener()
{
    static HelpDocuments::DocumentOpener opener;
    return opener;
}

}  // namespace

void HelpDocuments::setDocumentOpener(DocumentOpener opener)
{
    installedOpener() = std::move(opener);
}

bool HelpDocuments::openUrl(const QUrl& url)
{
    // An empty opener tests false, so the desktop is used; setting a null opener restores that.
    if (const DocumentOpener& opener = installedOpener()) {
        return opener(url);
    }
    return QDesktopServices::openUrl(url);
}

QString HelpDocuments::helpDocumentFolder()
{
    // The user's own cache: nobody else can put a file under these fixed
    // names, as anyone could in the shared temporary folder.
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/help");
}

HelpDocuments::Opened HelpDocuments::openHelpDocument(const QString& fileName)
{
    const QString original = ResourceLocator::resourcePath(fileName);
    const QString folder = helpDocumentFolder();
    const QString copy = QDir(folder).filePath(fileName);
    const QFileInfo copyInfo(copy);
    const QFileInfo originalInfo(original);
    // A copy older than the installed document is replaced.
    const bool stale = copyInfo.exists() && originalInfo.isFile() &&
                       copyInfo.lastModified() < originalInfo.lastModified();
    // A copy is only called stale when the original is a file, so an existing copy is still opened
    // when the installation has lost the original.
    if (!copyInfo.exists() || stale) {
        if (stale) {
            // Removed first because QFile::copy does not overwrite an existing file.
            QFile::remove(copy);
        }
        // The reason depends on whether the original exists: if it is a file, the copy step
        // failed; if not, it is missing. No copy path is returned.
        if (!QDir().mkpath(folder) || !QFile::copy(original, copy)) {
            return {{},
                    QStringLiteral("The document \"%1\" could not be opened.").arg(fileName),
                    originalInfo.isFile() ? QStringLiteral("It cannot be copied to %1.").arg(folder)
                                          : QStringLiteral("It is missing from the installation.")};
        }
    }
    // When no program takes it, the copy path is still returned so the alert can say where it is.
    if (!openUrl(QUrl::fromLocalFile(copy))) {
        return {copy,
                QStringLiteral("The document \"%1\" cannot be shown: no program here opens it.")
                    .arg(fileName),
                QStringLiteral("It is at:\n%1").arg(copy)};
    }
    return {copy, {}, {}};
}
