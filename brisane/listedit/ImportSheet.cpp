/*
 * Builds a window-modal sheet whose bar starts still at range 0 to 1. begin sets the range to 0 to
 * 0, which Qt draws as a busy bar, and end restores the range before closing the sheet.
 */
#include "listedit/ImportSheet.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

ImportSheet::ImportSheet(QWidget* parent, const QString& title, const QString& text)
    : QDialog(parent, Qt::Sheet), m_progress(new QProgressBar(this))
{
    setWindowTitle(title.isEmpty() ? tr("Importing") : title);
    setWindowModality(Qt::WindowModal);
    m_progress->setRange(0, 1);
    m_progress->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(text.isEmpty() ? tr("Importing media…") : text, this));
    layout->addWidget(m_progress);
    setFixedWidth(320);
}

void ImportSheet::begin()
{
    m_progress->setRange(0, 0);
    open();
}

void ImportSheet::end()
{
    // A sheet already closed, or never begun, is left alone, so extra end calls do nothing.
    if (!isVisible()) {
        return;
    }
    m_progress->setRange(0, 1);
    done(QDialog::Accepted);
}
