// The rows of a query on a Jet store file, each as its values joined by "|" (NULL as "<nul>").
#pragma once
#include "platform/jet/JetStore.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

namespace test {

inline QStringList LignesJet(const QString& base, const QString& sql) {
    QStringList r;
    for (const QVariantList& l : TJetStore(base).requete(sql).lignes) {
        QStringList valeurs;
        for (const QVariant& v : l)
            valeurs << (v.isNull() ? QStringLiteral("<nul>") : v.toString());
        r << valeurs.join(u'|');
    }
    return r;
}

} // namespace test
