// The rows of a query on a Jet store file, each as its values joined by a separator ("|" unless
// told), a NULL written as `nul` ("<nul>" unless told).
#pragma once
#include "platform/jet/JetStore.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

namespace test {

inline QStringList LignesJet(const QString& base, const QString& sql, QChar separateur = u'|',
                             const QString& nul = QStringLiteral("<nul>")) {
    QStringList r;
    for (const QVariantList& l : TJetStore(base).requete(sql).lignes) {
        QStringList valeurs;
        for (const QVariant& v : l)
            valeurs << (v.isNull() ? nul : v.toString());
        r << valeurs.join(separateur);
    }
    return r;
}

} // namespace test
