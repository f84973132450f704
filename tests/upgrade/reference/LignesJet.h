// The rows of a query on a Jet-store file, fields joined by a separator, for comparing tables.
#pragma once
#include "platform/jet/JetStore.h"

#include <QtCore/QStringList>

inline QStringList lignesJet(const QString& base, const QString& sql, QChar separateur = u'|') {
    QStringList r;
    for (const QVariantList& l : TJetStore(base).requete(sql).lignes) {
        QStringList champs;
        for (const QVariant& v : l)
            champs << v.toString();
        r << champs.join(separateur);
    }
    return r;
}
