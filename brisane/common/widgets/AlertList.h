#pragma once
// The names an alert lists (files, clips, titles): the first few in its
// informative text with "and N more" after them, so that the alert keeps
// its size whatever their number, and every one of them in its details,
// where the user can scroll through them and copy them.

#include <QString>
#include <QStringList>

#include "common/widgets/AlertSheet.h"

class AlertList {
public:
    AlertList() = delete;

    // How many names an alert's text shows.
    static constexpr qsizetype Shown = 5;

    // The first names, one a line, then "and N more" for the others.
    static QString shortened(const QStringList& names);
    // Sets the alert's informative text to `before`, the shortened names and
    // `after`, each given part on lines of its own, and its details to
    // every name when some are left out of the text.
    static void setNames(AlertContent& alert, const QStringList& names, const QString& after = {},
                         const QString& before = {});
};
