#pragma once
// The named colour effects a movie can apply (its effectName).
// A fixed table: any thread may ask. An unknown name has no filter chain,
// and the movie then applies no effect.

#include <QString>
#include <QStringList>
#include <QtGlobal>

class Q_DECL_EXPORT EffectManager {
public:
    // The effect names offered to the user, in display order.
    static QStringList allFilterNames();
    // The libavfilter chain of an effect; empty for an unknown name.
    static QString filterChainForName(const QString& name);
};
