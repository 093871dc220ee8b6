/*
 * Picks the path of a project to open or save. A chooser set through setChooser() replaces the
 * file dialogs; setting an empty one brings the dialogs back.
 */
#include "shell/ProjectPanels.h"

#include <QFileDialog>

#include "storage/ProjectStorage.h"

namespace {

ProjectPanels::Chooser& installedChooser()
{
    // A function-local static, so the installed chooser lives for the whole program.
    static ProjectPanels::Chooser chooser;
    return chooser;
}

}  // namespace

QString ProjectPanels::choose(Panel panel, QWidget* parent)
{
    const Chooser& chooser = installedChooser();
    return chooser ? chooser(panel, parent) : chooseWithDialog(panel, parent);
}

void ProjectPanels::setChooser(Chooser chooser)
{
    installedChooser() = std::move(chooser);
}

QString ProjectPanels::chooseWithDialog(Panel panel, QWidget* parent)
{
    const QString extension = ProjectStorage::documentExtension();
    if (panel == Panel::Open) {
        // Project folders are plain folders: choose the folder, or the
        // "project.data" inside it.
        QFileDialog dialog(parent, QStringLiteral("Open"));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Open"));
        dialog.setNameFilter(QStringLiteral("Projects (*.%1)").arg(extension));
        // Gives the first selected path, or an empty string when the dialog is cancelled or
        // nothing is selected.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().constFirst()
                   : QString();
    }
    QString chosen = QFileDialog::getSaveFileName(parent, QStringLiteral("Save"),
                                                  QStringLiteral("Untitled.%1").arg(extension),
                                                  QStringLiteral("Projects (*.%1)").arg(extension));
    // Example: "Trip" becomes "Trip." plus the extension; a cancelled dialog's empty string is
    // returned unchanged.
    if (!chosen.isEmpty() && !chosen.endsWith(QStringLiteral(".") + extension)) {
        chosen += QStringLiteral(".") + extension;
    }
    return chosen;
}
