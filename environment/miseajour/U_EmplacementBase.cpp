/*
 * Decides which engine class opens a base and which server serves it, from the base's name, the
 * configured server addresses and the files of its folder. EmplacementBase goes the whole way: it
 * derives the name, completes missing dossier codes from the folder, applies classeSelonRegle,
 * then takes the server from the class obtained. ClasseMoteurBase applies the same rule for a
 * caller that already knows whether the files are there. The result also depends on shared state,
 * namely the two addresses, the registered test and the current dossier code, so these must be set
 * before a location is asked for.
 */
#include "environment/miseajour/U_EmplacementBase.h"

#include "data/U_NomsBases.h"
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "platform/Chemins.h"
#include "platform/EntreeTrouvee.h"

#include <QtCore/QFileInfo>

namespace {

TBaseDossierSurServeur& baseDossierSurServeur() {
    // Being local to the function, the object exists from the first call, whatever the order in
    // which units start. It is empty until DefinirBaseDossierSurServeur is called, so users test
    // it before calling it.
    static TBaseDossierSurServeur f;
    return f;
}

bool estFichier(const QString& repertoire, const QString& nom) {
    TGenreEntree genre = TGenreEntree::Absente;
    TrouverEntreeSansCasse(repertoire, nom, genre);
    // A folder bearing the name does not count as the file.
    return genre == TGenreEntree::Fichier;
}

// Whether the folder still holds the files of the family of the base (see ClasseMoteurBase).
bool familleEnFichiers(const QString& repertoire, const QString& nomBase, const QString& fichier) {
    // One payroll file is enough for the whole family: with D_PAIE2018.MDB in the folder,
    // D_PAIE2019 and D_DSN also count as on files. The comparisons are case-sensitive, so nomBase
    // must come in upper case.
    if (nomBase.startsWith(QStringLiteral("D_PAIE")) || nomBase == u"D_DSN")
        return !EntreesSelonMasque(repertoire, QStringLiteral("D_PAIE*.MDB"), false).isEmpty();
    if (nomBase == u"D_COMPTA" || nomBase == u"D_IMMO" || nomBase == u"D_REVISION")
        return estFichier(repertoire, kFichierDCompta);
    return estFichier(repertoire, fichier);
}

// The rule of ClasseMoteurBase, `enFichiers` asked only where the answer depends on it (a dossier
// base on a MySQL dossiers server), the server only when the family is on files.
const TClasseMoteur* classeSelonRegle(const QString& nomBase, const QString& codeDossier,
                                      const std::function<bool()>& enFichiers) {
    const QString nom = nomBase.toUpper();
    // These names are settled before the address is read, so a configured server does not move
    // them.
    if (nom == u"C_PLAQCD" || nom == u"C_GRCD")
        return ClasseMoteur(TGenreMoteur::SQLite);
    if (nom == u"C_PAIECD")
        return ClasseMoteur(TGenreMoteur::Jet);
    const QString adresse = AdresseServeurBase(nom).trimmed();
    if (adresse.isEmpty())
        return ClasseMoteur(TGenreMoteur::Jet);
    // Only the first four characters count, so an "https" address matches too. This test precedes
    // the one on files: a dossier base with such an address is a web service even when its files
    // are present.
    if (adresse.left(4).compare(QStringLiteral("HTTP"), Qt::CaseInsensitive) == 0)
        return ClasseMoteur(TGenreMoteur::WebService);
    // The order of the tests spares work, as enFichiers may search a folder. With a MySQL address
    // and D_COMPTA.MDB present, D_COMPTA is Jet unless the registered test says it is on the
    // server; once the file is gone it is MySQL and that test is not called. When no test is
    // registered, files present mean Jet.
    if (nom.startsWith(u'D') && enFichiers() &&
        !(baseDossierSurServeur() &&
          baseDossierSurServeur()(nom, codeDossier.isEmpty() ? CodeDossierCourant() : codeDossier)))
        return ClasseMoteur(TGenreMoteur::Jet);
    return ClasseMoteur(TGenreMoteur::MySQL);
}

} // namespace

void DefinirBaseDossierSurServeur(TBaseDossierSurServeur f) {
    baseDossierSurServeur() = std::move(f);
}

QString NomBaseInitBDD(const QString& chemin) {
    return QFileInfo(CheminUnix(chemin)).completeBaseName().toUpper();
}

QString AdresseServeurBase(const QString& nomBase) {
    return nomBase.startsWith(u'D', Qt::CaseInsensitive) ? AdrSrvDossiers : AdrSrvDonnees;
}

bool CodesDossierDuChemin(const QString& Chemin, QString& CodeCabinet, QString& CodeDossier) {
    QString dossier = QFileInfo(CheminUnix(Chemin)).path();
    // With a doubled separator before the file name the path would end in "/", and the folder name
    // taken below would be empty. The size test keeps the root "/" whole.
    while (dossier.size() > 1 && dossier.endsWith(u'/'))
        dossier.chop(1);
    const qsizetype barre = dossier.lastIndexOf(u'/');
    if (!CheminUnix(Chemin).contains(u'/') || dossier == u".") {
        CodeCabinet.clear();
        CodeDossier.clear();
        return false;
    }
    // For "10042/d_compta.mdb" there is no "/" left in the folder part, barre is -1, and mid(0)
    // gives the whole "10042".
    return DecomposerNomRepertoireDossier(dossier.mid(barre + 1), CodeCabinet, CodeDossier);
}

const TClasseMoteur* ClasseMoteurBase(const QString& nomBase, const QString& codeDossier, bool enFichiers) {
    return classeSelonRegle(nomBase, codeDossier, [enFichiers] { return enFichiers; });
}

QString ServeurBase(const QString& nomBase, const TClasseMoteur* classe) {
    if (classe && classe->genre == TGenreMoteur::MySQL)
        return AdresseServeurBase(nomBase).trimmed();
    if (classe && classe->genre == TGenreMoteur::WebService)
        return AdrSrvDonnees.trimmed();
    return QString();
}

TEmplacementBase EmplacementBase(const QString& Chemin, const QString& CodeCabinet,
                                 const QString& CodeDossier) {
    TEmplacementBase e;
    e.Chemin = Chemin;
    e.NomBase = NomBaseInitBDD(Chemin);
    e.CodeCabinet = CodeCabinet;
    e.CodeDossier = CodeDossier;
    // A dossier base without codes: those of its folder, the dossier it belongs to.
    if (e.NomBase.startsWith(u'D') && (CodeCabinet.isEmpty() || CodeDossier.isEmpty())) {
        QString cabinet, code;
        if (CodesDossierDuChemin(Chemin, cabinet, code)) {
            // Each code is completed on its own: one given by the caller stays, even when the
            // folder says otherwise.
            if (e.CodeCabinet.isEmpty())
                e.CodeCabinet = cabinet;
            if (e.CodeDossier.isEmpty())
                e.CodeDossier = code;
        }
    }
    // The codes must be complete by now, since the rule passes the dossier code to the registered
    // test. The folder is searched only if the rule calls the lambda, which happens before
    // classeSelonRegle returns, so the captured references are still alive.
    e.Classe = classeSelonRegle(e.NomBase, e.CodeDossier, [&] {
        const QFileInfo chemin(CheminUnix(Chemin));
        return familleEnFichiers(chemin.path(), e.NomBase, chemin.fileName());
    });
    e.Serveur = ServeurBase(e.NomBase, e.Classe);
    return e;
}

QString TEmplacementDossier::Fichier(const QString& Nom) const {
    return TrouverFichierSansCasse(Repertoire, Nom);
}

TEmplacementBase TEmplacementDossier::Base(const QString& Nom) const {
    return EmplacementBase(Fichier(Nom), CodeCabinet, CodeDossier);
}

TEmplacementDossier EmplacementDossier(const QString& Racine, const QString& CodeCabinet,
                                       const QString& CodeDossier) {
    return {CodeCabinet, CodeDossier, RepertoireDossier(Racine, CodeCabinet, CodeDossier)};
}
