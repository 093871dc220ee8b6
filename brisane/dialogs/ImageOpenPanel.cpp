/*
 * Shows a window-modal open-file dialog limited to the picture types BoundedImage can read, and
 * passes the first chosen path to a callback. nameFilter builds the filter. open creates a
 * self-deleting panel parented to the top-level window of the given widget.
 */
#include "dialogs/ImageOpenPanel.h"

#include <QDebug>
#include <QFileDialog>
#include <QStringList>

#include "platform/BoundedImage.h"

QString ImageOpenPanel::nameFilter()
{
    QStringList patterns;
    for (const QString& type : BoundedImage::readableTypes()) {
        patterns << QStringLiteral("*.") + type;
    }
    return QStringLiteral("Pictures (%1)").arg(patterns.join(QLatin1Char(' ')));
}

void ImageOpenPanel::open(QWidget* window, std::function<void(const QString&)> chosen)
{
    auto* panel = new QFileDialog(window ? window->window() : nullptr);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setNameFilter(nameFilter());
    panel->setWindowModality(Qt::WindowModal);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The callback is moved into the lambda so it lives as long as the panel. An empty selection
    // or an empty callback calls nothing.
    QObject::connect(panel, &QFileDialog::filesSelected, panel,
                     [chosen = std::move(chosen)](const QStringList& files) {
                         qInfo().noquote() << "chosen pictures" << files;
                         if (!files.isEmpty() && chosen) {
                             chosen(files.first());
                         }
                     });
    panel->open();
}
