// The small base the service runs the statements on: a dossier's accounting base with the entries
// (counter ECR_CODE, JNL_CODE, ECR_REF) 1 "VT" "Vente" and 2 "AC" "Achat", and a dataset on their table.
#pragma once
#include "data/U_ZuvDataSet.h"
#include "platform/jet/JetStore.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QString>

inline QString CreerBaseEcritures(test::DossierTemporaire& dossier) {
    const QString chemin = dossier.fichier(QStringLiteral("bases/D_COMPTA.MDB"));
    TJetStore store = test::creerBaseFamille(QStringLiteral("D_COMPTA"), chemin);
    store.executer(QStringLiteral("INSERT INTO ECRITURE (JNL_CODE, ECR_REF) VALUES (\"VT\", \"Vente\")"));
    store.executer(QStringLiteral("INSERT INTO ECRITURE (JNL_CODE, ECR_REF) VALUES (\"AC\", \"Achat\")"));
    store.fermer();
    return chemin;
}

struct DataSetWS : TZuvDataSet {
    QString NomTable(bool) const override { return QStringLiteral("ECRITURE"); }
};
