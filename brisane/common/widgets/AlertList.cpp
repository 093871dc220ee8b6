/*
 * Builds an alert's name list, showing at most Shown names in the informative text and putting
 * every name in the details when some are cut.
 */
#include "common/widgets/AlertList.h"

QString AlertList::shortened(const QStringList& names)
{
    if (names.size() <= Shown) {
        return names.join(QLatin1Char('\n'));
    }
    // Example: with 7 names, the first 5 are listed, followed by "and 2 more".
    return names.first(Shown).join(QLatin1Char('\n')) + QLatin1Char('\n') +
           QStringLiteral("and %1 more").arg(names.size() - Shown);
}

void AlertList::setNames(AlertContent& alert, const QStringList& names, const QString& after,
                         const QString& before)
{
    QStringList parts;
    // Empty parts are dropped, so no stray blank lines appear; the remaining parts are separated
    // by one blank line.
    for (const QString& part : {before, shortened(names), after}) {
        if (!part.isEmpty()) {
            parts.append(part);
        }
    }
    alert.informativeText = parts.join(QStringLiteral("\n\n"));
    // The details are cleared when every name already fits in the text.
    alert.detailedText = names.size() > Shown ? names.join(QLatin1Char('\n')) : QString();
}
