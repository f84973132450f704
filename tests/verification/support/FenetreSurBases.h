// The verification's main window over store files a test made in its folder: the firm's commons
// (communs/C_COMMUN.MDB) and the central base (YAV.MDB) opened under their logical names, firm
// "A" current, the dossiers' folder (compta) and the temporary folder in the test's folder, the
// firm's opening answered yes and the central snapshot read from the central store file.
#pragma once
#include "data/U_UtilsDiversDonnees.h"
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "verification/F_Ombrisel.h"

#include <QtCore/QString>
#include <memory>

namespace test {

struct TFenetreSurBases {
    std::unique_ptr<TZuvDataBase> communs, central;
    std::unique_ptr<TFormOmbrisel> fenetre;
};

inline TFenetreSurBases OuvrirFenetreSurBases(const QString& Dossier) {
    TFenetreSurBases b;
    b.communs = CreerDataBase(Dossier + QStringLiteral("/communs/C_COMMUN.MDB"),
                              QStringLiteral("DB_C_COMMUN"), true, QString(), QString(), QString());
    b.central = CreerDataBase(Dossier + QStringLiteral("/YAV.MDB"), QStringLiteral("DB_YAV_CLIENT"), true,
                              QString(), QString(), QString());
    ContexteGestion().EnregCabinet.CAB_CODE = QStringLiteral("A");
    RepCompta = Dossier + QStringLiteral("/compta");
    RepTemporaire = Dossier;
    b.fenetre = std::make_unique<TFormOmbrisel>();
    b.fenetre->OuvrirCabinet = [] { return true; };
    TZuvDataBase* central = b.central.get();
    b.fenetre->BaseCentrale = [central]() -> TZuvDataBase& { return *central; };
    return b;
}

} // namespace test
