/*
 * Describes what the add-media dialogs accept and shows them as window-modal file dialogs whose
 * result goes to a completion. A video request names no file types and so sets no filter; a
 * picture request lists the types the image reader can read.
 */
#include "listedit/MediaOpenPanel.h"

#include <QFileDialog>

#include "platform/BoundedImage.h"

MediaOpenPanel::Request MediaOpenPanel::videoRequest()
{
    return Request{};
}

MediaOpenPanel::Request MediaOpenPanel::pictureRequest()
{
    Request request;
    request.allowedFileTypes = imageUnfilteredTypes();
    return request;
}

QStringList MediaOpenPanel::imageUnfilteredTypes()
{
    return BoundedImage::readableTypes();
}

// Each type adds a lower-case and an upper-case pattern, then duplicates are removed. For example,
// "jpg" and "JPG" together give "*.jpg *.JPG" once each.
QString MediaOpenPanel::nameFilter(const Request& request)
{
    if (request.allowedFileTypes.isEmpty()) {
        return {};
    }
    QStringList patterns;
    for (const QString& type : request.allowedFileTypes) {
        patterns << QStringLiteral("*.") + type.toLower() << QStringLiteral("*.") + type.toUpper();
    }
    patterns.removeDuplicates();
    return QStringLiteral("Pictures (%1)").arg(patterns.join(QLatin1Char(' ')));
}

void MediaOpenPanel::beginSheetModalForWindow(const Request& request, QWidget* window,
                                              Completion completion)
{
    auto* panel = new QFileDialog(window, request.title);
    // The panel deletes itself when closed. The completion receives the selected files on accept
    // and an empty list on any other result.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setLabelText(QFileDialog::Accept, request.prompt);
    panel->setFileMode(request.allowsMultipleSelection ? QFileDialog::ExistingFiles
                                                       : QFileDialog::ExistingFile);
    if (const QString filter = nameFilter(request); !filter.isEmpty()) {
        panel->setNameFilter(filter);
    }
    // The panel is the context object, so the connection and the completion it holds go away with
    // the panel.
    QObject::connect(panel, &QFileDialog::finished, panel,
                     [panel, completion = std::move(completion)](int result) {
                         const QStringList paths =
                             result == QDialog::Accepted ? panel->selectedFiles() : QStringList();
                         if (completion) {
                             completion(paths);
                         }
                     });
    panel->open();
}
