/*
 * Makes the dossier copy that a filler completes, and makes the fillers available by class name.
 * PreparerFichier keeps the model's raw bytes and line count beside the decoded lines; the filler
 * then appends rows to the lines, and Enregistrer compares the counts to decide which of the two
 * forms to write. Nothing in the dossier folder changes before Enregistrer.
 */
#include "accounting/fiscal/U_RecupDetail.h"

#include "accounting/fiscal/U_RecupAnnexes.h"
#include "accounting/fiscal/U_RecupEcritures.h"
#include "environment/donnees/D_BDDPlaq.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/noyau/U_Executer.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

void TCopieDetail::Enregistrer() const {
    // The line count alone tells whether rows were added, so fillers must append and not edit the
    // model's lines in place. Writing the raw bytes keeps the model's own line ends, which
    // encoding would turn into CR LF.
    if (Fichier.Lignes.size() == lignesModele_)
        RemplacerFichierDetail(Chemin, modele_);
    else
        RemplacerFichierDetail(Chemin, Fichier);
}

TCopieDetail PreparerFichier(const QString& NomDetail, int Millesime, bool MessageAvecChemin) {
    QString modele = CheminModelePersonnel(NomDetail);
    // The path of the vintage's model replaces the personal one here, so it is the one the message
    // below names.
    if (!QFileInfo(modele).isFile())
        modele = CheminModeleMillesime(NomDetail, Millesime);
    if (!QFileInfo(modele).isFile()) {
        throw EGestion(MessageAvecChemin
                           ? QStringLiteral("Etat \"%1\": Fichier \"%2\" non trouvé !").arg(NomDetail, modele)
                           : QStringLiteral("Etat \"%1\": Fichier non trouvé !").arg(NomDetail));
    }
    QFile f(modele);
    if (!f.open(QIODevice::ReadOnly))
        throw EGestion(QStringLiteral("Etat \"%1\": Fichier \"%2\" illisible !").arg(NomDetail, modele));
    TCopieDetail copie;
    copie.NomDetail = NomDetail;
    copie.Chemin = CheminCopieDossier(NomDetail, Millesime);
    copie.modele_ = f.readAll();
    copie.Fichier = DecoderFichierDetail(copie.modele_);
    // Must be taken before the filler appends anything, as it is the reference for Enregistrer.
    copie.lignesModele_ = copie.Fichier.Lignes.size();
    return copie;
}

void CodeRegroupementGeneriqueComptes(QString& Code) {
    // Only the first "°" counts, and text beyond the three characters stays: "ACT°0123" becomes
    // "ACT#3".
    const qsizetype p = Code.indexOf(u'°');
    if (p >= 0)
        Code.replace(p, 4, u'#');
}

void EnregistrerRecuperationsDetail() {
    // The strings are the names by which fill actions and scripts ask for a filler, so changing
    // one breaks the files that use it.
    EnregistrerClasseExecuter<TRecupAnnexeCCA>(QStringLiteral("TRecupAnnexeCCA"));
    EnregistrerClasseExecuter<TRecupAnnexePCA>(QStringLiteral("TRecupAnnexePCA"));
    EnregistrerClasseExecuter<TRecupAnnexeCAP>(QStringLiteral("TRecupAnnexeCAP"));
    EnregistrerClasseExecuter<TRecupAnnexePAR>(QStringLiteral("TRecupAnnexePAR"));
    EnregistrerClasseExecuter<TRecup2053Detail>(QStringLiteral("TRecup2053Detail"));
    EnregistrerClasseExecuter<TRecup2053Soldes>(QStringLiteral("TRecup2053Soldes"));
    EnregistrerClasseExecuter<TValid2079CICE1>(QStringLiteral("TValid2079CICE1"));
    EnregistrerClasseExecuter<TValid2079CICE2>(QStringLiteral("TValid2079CICE2"));
    EnregistrerClasseExecuter<TValid2079CICE3>(QStringLiteral("TValid2079CICE3"));
    EnregistrerClasseExecuter<TValid2079CICE4>(QStringLiteral("TValid2079CICE4"));
    EnregistrerClasseExecuter<TRecup2035ADet1>(QStringLiteral("TRecup2035ADet1"));
    EnregistrerClasseExecuter<TRecup2035ADet2>(QStringLiteral("TRecup2035ADet2"));
    EnregistrerClasseExecuter<TRecup2035BDet1>(QStringLiteral("TRecup2035BDet1"));
    EnregistrerClasseExecuter<TRecup2035BDet2>(QStringLiteral("TRecup2035BDet2"));
    DefinirCodeRegroupementGenerique(&CodeRegroupementGeneriqueComptes);
}
