// The document references of a generated firm's dossiers, read back from their files or from
// the dossiers' schemas on the server ("compta_<dossier>").
#pragma once
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDataBase.h"
#include "foundation/texte/U_UtilsGestionGeneral.h"
#include "generateur/GenerateurCabinet.h"
#include "platform/jet/JetStore.h"

#include <QtCore/QStringList>

namespace test {

// "<dossier> <table>.<column>=<value>" for every reference, sorted; from the server through
// `serveur` (a connection to it) when given, else from the Jet files.
inline QStringList ReferencesDossiers(const generateur::TCabinetGenere& c, TZuvDataBase* serveur = nullptr) {
    QStringList r;
    for (qsizetype i = 0; i < c.codesDossiers.size(); ++i)
        for (const generateur::TColonneGeneree& col : generateur::ColonnesGenerees()) {
            QStringList valeurs;
            const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL")
                                    .arg(QLatin1String(col.colonne), QLatin1String(col.table));
            if (serveur) {
                serveur->Moteur()->Executer(
                    QString(sql).replace(QStringLiteral(" FROM "),
                                         QStringLiteral(" FROM compta_%1.").arg(c.codesDossiers[i])),
                    valeurs);
            } else {
                TJetStore base(c.repertoiresDossiers[i] + u'/' + QLatin1String(col.base) +
                               QStringLiteral(".MDB"));
                for (const QVariantList& l : base.requete(sql).lignes)
                    valeurs << l[0].toString();
            }
            for (const QString& v : valeurs)
                if ((col.numerique ? v.toLongLong() : NumeroReferenceGED(v)) > 0)
                    r << QStringLiteral("%1 %2.%3=%4")
                             .arg(c.codesDossiers[i], QLatin1String(col.table), QLatin1String(col.colonne),
                                  v);
        }
    r.sort();
    return r;
}

} // namespace test
