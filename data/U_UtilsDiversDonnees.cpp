#include "data/U_UtilsDiversDonnees.h"
#include "data/U_ZuvDAL.h"
#include "foundation/U_JournalErreurs.h"
#include <QtCore/QFileInfo>

std::unique_ptr<TZuvDataBase> CreerDataBase(const QString& cheminBase, const QString& nomBase, bool ouvrir,
                                            const QString& motDePasse, const QString& repertoireStructure,
                                            const QString& nomFichierStruct, const QString& utilisateur) {
    auto base = std::make_unique<TZuvDataBase>();
    base->SetDatabaseName(nomBase);
    base->SetRepertoireStructure(repertoireStructure);
    QString structure = nomFichierStruct;
    if (structure.isEmpty()) {
        const QString fichier = QFileInfo(QString(cheminBase).replace(u'\\', u'/')).fileName();
        structure = QStringLiteral("DB_") + fichier.section(u'.', 0, 0);
    }
    base->SetNomFichierStruct(structure);
    base->CreerMoteur(ObtenirTypeMoteur(cheminBase), cheminBase, motDePasse, nomBase, QString(), utilisateur);
    Tracer(QStringLiteral("CreerDataBase"), QStringLiteral("\r\n") + cheminBase);
    if (ouvrir) {
        base->Open();
        Tracer(QStringLiteral("CreerDataBase"), QStringLiteral("Base ouverte"));
    }
    return base;
}
