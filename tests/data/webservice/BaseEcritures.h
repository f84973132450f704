// The small base the service runs the statements on: the table ECRITURE (counter ECR_CODE,
// JNL_CODE, ECR_LIB) with the rows 1 "VT" "Vente" and 2 "AC" "Achat".
#pragma once
#include "platform/jet/JetStore.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QString>

inline QString CreerBaseEcritures(test::DossierTemporaire& dossier) {
    const QString chemin = dossier.fichier(QStringLiteral("bases/D_COMPTA.MDB"));
    TJetStore store = TJetStore::creer(chemin);
    store.executer(QStringLiteral("CREATE TABLE ECRITURE (ECR_CODE COUNTER, JNL_CODE TEXT(5), ECR_LIB TEXT(50), "
                                  "CONSTRAINT PK PRIMARY KEY (ECR_CODE))"));
    store.executer(QStringLiteral("INSERT INTO ECRITURE (JNL_CODE, ECR_LIB) VALUES (\"VT\", \"Vente\")"));
    store.executer(QStringLiteral("INSERT INTO ECRITURE (JNL_CODE, ECR_LIB) VALUES (\"AC\", \"Achat\")"));
    store.fermer();
    return chemin;
}
