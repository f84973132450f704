/*
 * Rewrites, renames or deletes the detail files of a dossier's tax forms so that their header and
 * their ';'-separated rows fit another layout. Three functions work in memory on a list of lines
 * whose element 0 is the header. The Executer methods choose files by name, then either change
 * their lines, there or through these functions, and write them back, or move and delete whole
 * files. The steps share no state: a step gets its folder from Param first and stops when there is
 * none. File names carry the form and the year, as in 2053_DET1-1_2017.det, so a step reaches just
 * the years it names.
 */
#include "upgrade/fiscal/U_EtapesDetail.h"

#include "accounting/fiscal/U_FichierDetail.h"
#include "data/U_NomsBases.h"
#include "environment/gestion/U_TypesGestion.h"
#include "platform/Chemins.h"
#include "upgrade/U_EtapeMiseAJour.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

namespace EntetesDetail {
// A header is a sentence for the user, '#', the columns as "(caption) NAME TYPE" separated by ';',
// then optionally '|' and "(caption) TRecup..." entries. These constants are visible to other
// files because the header included above declares them extern; a const added here without such a
// declaration would stay local to this file.
const QString Detail2053 = QStringLiteral(
    "Merci d'utiliser le bouton Détail des produits et charges exceptionnels,en interaction du cerfa "
    "2053#(Libellé) "
    "LIBELLE TEXT(90);(Charges exceptionnelles) CE DOUBLE;(Produits exceptionnels) PE DOUBLE|(Récup. détail) "
    "TRecup2053Detail;(Récup. solde) TRecup2053Soldes");
const QString Detail2035A1 =
    QStringLiteral("Merci d'utiliser le bouton AF, en interaction du cerfa 2035A#(Libellé) LIBELLE "
                   "TEXT(120);(Montant) MONTANT DOUBLE|(Récup.) TRecup2035ADET1");
// Same columns as Detail2035A1; the button named and the TRecup entry differ, so a swap of the two
// would not show in the column names.
const QString Detail2035A2 =
    QStringLiteral("Merci d'utiliser le bouton BP, en interaction du cerfa 2035A#(Libellé) LIBELLE "
                   "TEXT(120);(Montant) MONTANT DOUBLE|(Récup.) TRecup2035ADET2");
// A column may end with "!@base$table$field", as PAY does with db_c_commun, edi_pays and edi_lib.
// This header has 12 columns, one more than Immeubles2072S3: DAM, placed right after DED.
const QString Immeubles2072C3 =
    QStringLiteral("Merci d'utiliser le bouton 2072-AN 3 - Liste Immeubles, en interaction du cerfa 2072 "
                   "page 3 cadre III#(Immeuble "
                   "N°I-) NUM TEXT(3);(Adresse  au 1er janvier de l'année) ADR TEXT (80);(Complément "
                   "d'adresse) CPLT TEXT(50);(Code "
                   "postal) CP TEXT (5);(Ville) VIL TEXT (50);(Pays) PAY TEXT "
                   "(80)!@db_c_commun$edi_pays$edi_lib;(Nombre de locaux) "
                   "NBL DOUBLE;(Déduction spécifique) DED TEXT (90)!@db_c_plaqcd$edi_rf5$edi_lib;(Déduction "
                   "amortissement) DAM TEXT "
                   "(90)!@db_c_plaqcd$edi_rf4$edi_lib;(Nature de l'immeuble - A) NATA TEXT "
                   "(50)!@db_c_plaqcd$edi_rf2$edi_lib;(Nature "
                   "de l'immeuble - B) NATB TEXT (50)!@db_c_plaqcd$edi_rf3$edi_lib;(Immeuble acquis au cours "
                   "de l'année) VAL_IN TEXT "
                   "(1)!@db_c_plaqcd$edi_tbx$edi_lib|(Récup.) TRecup2072DetailIM");
// Eleven columns, without DAM, and DED refers to edi_rf1 where Immeubles2072C3 refers to edi_rf5.
// Putting one header on the other form's file would shift the values of NATA, NATB and VAL_IN by
// one column.
const QString Immeubles2072S3 =
    QStringLiteral("Merci d'utiliser le bouton 2072-AN 3 - Liste Immeubles, en interaction du cerfa 2072 "
                   "page 3 cadre III#(Immeuble "
                   "N°I-) NUM TEXT(3);(Adresse au 1er janvier de l'année) ADR TEXT (80);(Complément "
                   "d'adresse) CPLT TEXT(50);(Code "
                   "postal) CP TEXT (5);(Ville) VIL TEXT (50);(Pays) PAY TEXT "
                   "(80)!@db_c_commun$edi_pays$edi_lib;(Nombre de locaux) "
                   "NBL DOUBLE;(Déduction spécifique) DED TEXT (90)!@db_c_plaqcd$edi_rf1$edi_lib;(Nature de "
                   "l'immeuble - A) NATA TEXT "
                   "(50)!@db_c_plaqcd$edi_rf2$edi_lib;(Nature de l'immeuble - B) NATB TEXT "
                   "(50)!@db_c_plaqcd$edi_rf3$edi_lib;"
                   "(Immeuble acquis au cours de l'année) VAL_IN TEXT "
                   "(1)!@db_c_plaqcd$edi_tbx$edi_lib|(Récup.) TRecup2072DetailIM");
// The three 2083 headers end with the ';' of their last column and have no '|' part.
const QString Detail2083M3 = QStringLiteral(
    "Merci d'utiliser le bouton Liste Identification des investissements réalisés, dans l'interaction du "
    "cerfa "
    "2083-M-SD#(Numéro d'ordre) NUM TEXT (3);(Numéro de l'opération) VAL_NO TEXT (10);(Forme juridique) FJ "
    "TEXT(5)!@db_c_plaqcd$edi_tfj$edi_lib;(Dénomination) DEN TEXT(25);(SIREN) SIR TEXT(9);(Adresse) VOIE "
    "TEXT(40);(Code postal) COD TEXT(5);(Commune) VIL TEXT(20);(Pays) PAY "
    "TEXT(25)!@db_c_commun$edi_pays$edi_lib;"
    "(Dispositif) DISPOSITIF TEXT (40);");
// DOM refers to edi_code, while the other linked column, NAT, refers to edi_lib.
const QString Detail2083M4 = QStringLiteral(
    "Merci d'utiliser le bouton Liste Informations investissements réalisés, en interaction du cerfa "
    "2083-M-SD#(Numéro "
    "d'ordre) NUM TEXT (3);(Numéro de l'opération) VAL_NO TEXT (10);(Libellé de la voie) ADR TEXT (40);(DOM "
    "ou COM) "
    "DOM TEXT(3)!@db_c_plaqcd$edi_tdo$edi_code;(Code postal) CP TEXT(5);(Commune) COM TEXT(20);(Nature de "
    "l'investissement) NAT TEXT (50)!@db_c_plaqcd$edi_tin$edi_lib;(Caractéristiques du bien ) BIEN "
    "TEXT(50);(Montant "
    "de l'investissement) -MI DOUBLE;(Montant de la base éligible) -MB DOUBLE;");
const QString Detail2083M5 = QStringLiteral(
    "Merci d'utiliser le bouton Liste Informations exploitation, dans l'interaction du cerfa "
    "2083-M-SD#(Numéro "
    "d'ordre) NUM TEXT (3);(Numéro de l'opération) VAL_NO TEXT (10);(Forme juridique) FJ "
    "TEXT(5)!@db_c_plaqcd$edi_tfj$edi_lib;(Dénomination) DEN TEXT(25);(Adresse) VOIE TEXT(40);(Code postal) "
    "COD "
    "TEXT(5);(Commune) VIL TEXT(20);(Pays) PAY TEXT(25)!@db_c_commun$edi_pays$edi_lib;(N°Siren) SIR "
    "TEXT(9);(Condition d'exploitation) CE TEXT(40);(Part de l'avantage en impôt) -PA DOUBLE;(Montant des "
    "honoraires) "
    "-MH DOUBLE;");
} // namespace EntetesDetail

namespace {

// The existing file of that name in the folder (any letter case), else empty.
QString fichierExistant(const QString& dossier, const QString& nom) {
    const QString chemin = TrouverFichierSansCasse(dossier, nom);
    // The test on the path found turns a missing file, or a folder of that name, into an empty
    // string, which callers take as "skip".
    return QFileInfo(chemin).isFile() ? chemin : QString();
}

// The names of a header compared without regard to case.
QStringList nomsMajuscules(const QString& entete) {
    // Both headers go through this before they are compared, so a name that differs in case alone
    // does not count as a change.
    QStringList noms = NomsColonnesEntete(entete);
    for (QString& n : noms)
        n = n.toUpper();
    return noms;
}

// Changes the header alone. The rows keep their bytes and order, so the new header must describe
// the same columns in the same positions. The file is rewritten even when it already has this
// header, which makes a second run harmless.
void remplacerEnteteFichier(const QString& dossier, const QString& nom, const QString& entete) {
    const QString chemin = fichierExistant(dossier, nom);
    if (chemin.isEmpty())
        return;
    TFichierDetail f = LireFichierDetail(chemin);
    RemplacerEntete(f.Lignes, entete);
    RemplacerFichierDetail(chemin, f);
}

} // namespace

// Compares three things: the model's column names, the dossier's column names and the width of the
// first row. The header is replaced when the names differ; the rows are rebuilt by column name
// when their width is not the model's or when the same names come in another order. The caller
// writes the file back on true.
bool AlignerSurModele(const QString& enteteModele, QStringList& lignes, const QString& chemin) {
    const QString enteteDossier = lignes.value(0);
    const QStringList m = nomsMajuscules(enteteModele), d = nomsMajuscules(enteteDossier);
    // True when both headers hold the same names in whatever order. Together with nomsDifferents
    // it separates a mere reordering (A,B against B,A) from renamed columns (A,B against A,C).
    const bool memesNoms = m.size() == d.size() && std::all_of(m.cbegin(), m.cend(), [&d](const QString& n) {
                               return d.contains(n);
                           });
    const bool nomsDifferents = m != d;
    bool largeursDifferentes = false;
    const QString premiereLigne = lignes.value(1);
    // The first row stands for the whole file. Without rows, or when that row is blank, there is
    // no width to judge and the headers alone decide.
    if (!premiereLigne.trimmed().isEmpty()) {
        // Fields are one more than separators: "a;b;c" has two ';' and a width of 3.
        const qsizetype largeur = premiereLigne.count(u';') + 1;
        largeursDifferentes = largeur != m.size();
        // A row that fits neither header cannot be mapped to names. The exception leaves before
        // lignes is touched, so the caller writes nothing for this file.
        if (largeursDifferentes && largeur != d.size())
            throw EGestion(
                QStringLiteral("Le fichier \"%1\" comporte trop de différence pour être mis à jour !")
                    .arg(chemin));
    }
    if (!nomsDifferents && !largeursDifferentes)
        return false;
    // An empty list has no element 0 to assign, so one is created first.
    if (lignes.isEmpty())
        lignes << QString();
    lignes[0] = nomsDifferents ? enteteModele : enteteDossier;
    // Rows follow their own header: they are set in the model's order when they are not as wide
    // as the model, or when the model only orders the same columns otherwise (copying them as
    // they are would put their values under other columns). Rows as wide as a model whose
    // columns were renamed keep their values in place.
    if (!largeursDifferentes && !memesNoms)
        return true;
    for (qsizetype i = 1; i < lignes.size(); ++i) {
        // Worked example: dossier columns A,B, model columns B,A, row "1;2". The map holds A=1 and
        // B=2, and the row becomes "2;1;", since a ';' follows each value.
        const QStringList valeurs = lignes[i].split(u';');
        QHash<QString, QString> parNom;
        // A row shorter than its header gives empty values for the missing fields. When a name
        // occurs twice in the dossier's header, the value of its first column is kept.
        for (qsizetype c = 0; c < d.size(); ++c)
            if (!parNom.contains(d[c]))
                parNom.insert(d[c], valeurs.value(c));
        // A model column the dossier did not have gets an empty value, and a dossier column absent
        // from the model is dropped.
        QString ligne;
        for (const QString& nom : m)
            ligne += parNom.value(nom) + u';';
        lignes[i] = ligne;
    }
    return true;
}

// Example: with the header "(a) A TEXT;(b) AUT2 DOUBLE;(c) C TEXT", k is 2, and the row "x;5;z"
// becomes "x;5;0;0;z".
bool AjouterColonnesTaux(QStringList& lignes) {
    static const QString marque = QStringLiteral(" AUT2 DOUBLE;");
    if (lignes.isEmpty())
        return false;
    const qsizetype position = lignes[0].indexOf(marque);
    // The test for AUT3 makes a second run leave the file alone instead of inserting the columns
    // twice.
    if (position < 0 || lignes[0].contains(QStringLiteral(" AUT3 DOUBLE;")))
        return false;
    const qsizetype fin = position + marque.size();
    // Number of columns up to and including AUT2, counted by their ';'. It holds as long as the
    // text before '#' contains no ';'.
    const qsizetype k = lignes[0].left(fin).count(u';');
    lignes[0] = lignes[0].left(fin) + QStringLiteral("(Taux n°6) AUT3 DOUBLE;(Taux n°7) AUT4 DOUBLE;") +
                lignes[0].mid(fin);
    // Header and rows must change together, otherwise the values after AUT2 would be read under
    // the new columns.
    for (qsizetype i = 1; i < lignes.size(); ++i) {
        const QString& ligne = lignes[i];
        QStringList champs;
        qsizetype debut = 0;
        for (qsizetype c = 0; c < k; ++c) {
            // debut one past the end means the row has run out of fields. The missing ones are
            // filled with empty text so that the zeros still land in the right columns: "x" with k
            // = 2 becomes "x;;0;0".
            if (debut > ligne.size()) {
                champs << QString();
                continue;
            }
            const qsizetype separateur = ligne.indexOf(u';', debut);
            champs << ligne.mid(debut, separateur < 0 ? -1 : separateur - debut);
            debut = separateur < 0 ? ligne.size() + 1 : separateur + 1;
        }
        // What follows the AUT2 field is kept as it is. If it is blank, the row ends with the
        // second zero and no separator is added.
        const QString reste = debut <= ligne.size() ? ligne.mid(debut) : QString();
        lignes[i] = champs.join(u';') +
                    (reste.trimmed().isEmpty() ? QStringLiteral(";0;0") : QStringLiteral(";0;0;") + reste);
    }
    return true;
}

void RemplacerEntete(QStringList& lignes, const QString& entete) {
    if (lignes.isEmpty())
        lignes << QString();
    lignes[0] = entete;
}

// Each listed file is compared with the model of the same form and year, and a file without a
// model is left alone. An exception from AlignerSurModele ends the step; files handled before it
// stay rewritten.
void TMaj2072DET::Executer() {
    if (!TDossiersEtape(QStringLiteral("TMaj2072DET"), QStringLiteral("modifié"), {TReglageDossier::Etats},
                        Param)
             .Renseignes())
        return;
    const QString dossier = DossierBase(Param);
    for (const char* n : {"2072C4_DET2-1_2011.det", "2072C4_DET1-1_2011.det", "2072S3_DET1-1_2011.det",
                          "2072S3_DET2-1_2011.det"}) {
        const QString nom = QString::fromLatin1(n);
        const QString chemin = fichierExistant(dossier, nom);
        if (chemin.isEmpty())
            continue;
        // The model's path comes from the file's name: "2072C4_DET2-1_2011.det" gives the model
        // "2072C4_DET2-1.det" in the subfolder "2011" of the statements folder.
        const qsizetype tiret = nom.indexOf(u'-');
        const QString nomModele = nom.left(tiret) + QStringLiteral("-1.det");
        const QString millesime = nom.mid(tiret + 1).section(u'_', 1).left(4);
        const QString modele =
            fichierExistant(JoindreChemin(DossierReglage(TReglageDossier::Etats), millesime), nomModele);
        if (modele.isEmpty())
            continue;
        const QString enteteModele = LireFichierDetail(modele).Lignes.value(0);
        TFichierDetail fichier = LireFichierDetail(chemin);
        if (AlignerSurModele(enteteModele, fichier.Lignes, chemin))
            RemplacerFichierDetail(chemin, fichier);
    }
}

// Deletes the DET3 models of 2008, then lets the dossier's DET3 file take the place of its DET2
// file. The models go even when the dossier has no such file.
void TMajCdeOG56::Executer() {
    if (!TDossiersEtape(QStringLiteral("TMajCdeOG56"), QStringLiteral("supprimé ni renommé"),
                        {TReglageDossier::Etats}, Param)
             .Renseignes())
        return;
    const QString modeles = JoindreChemin(DossierReglage(TReglageDossier::Etats), QStringLiteral("2008"));
    QFile::remove(TrouverFichierSansCasse(modeles, QStringLiteral("OG56_DET3-1.det")));
    QFile::remove(TrouverFichierSansCasse(modeles, QStringLiteral("OG56_DET3-1.CDE")));
    const QString dossier = DossierBase(Param);
    const QString det3 = fichierExistant(dossier, QStringLiteral("OG56_DET3-1_2008.det"));
    // This return also protects a second run: once DET3 has become DET2, going on would delete the
    // renamed file.
    if (det3.isEmpty())
        return;
    // This path is the target of the rename, so it is not passed through fichierExistant, which
    // would empty it when no DET2 file is there.
    const QString det2 = TrouverFichierSansCasse(dossier, QStringLiteral("OG56_DET2-1_2008.det"));
    // QFile::rename does not overwrite an existing file, so the old DET2 has to go first.
    QFile::remove(det2);
    QFile::rename(det3, det2);
}

void TMajOG_DET::Executer() {
    const QString dossier = DossierBaseEtape(QStringLiteral("TMajOG_DET"), QStringLiteral("modifié"), Param);
    if (dossier.isEmpty())
        return;
    // The first two masks ask for a 1 just before "_2014", as in OGBA03_DET4-1_2014.det; the third
    // accepts whatever stands there. Matching files without an AUT2 column are not rewritten.
    for (const char* masque : {"OGBA03_DET*1_2014.det", "OGBIC03_DET*1_2014.det", "OGBNC05_DET*_2014.det"})
        for (const QString& nom : EntreesSelonMasque(dossier, QString::fromLatin1(masque), false)) {
            const QString chemin = JoindreChemin(dossier, nom);
            TFichierDetail f = LireFichierDetail(chemin);
            if (AjouterColonnesTaux(f.Lignes))
                RemplacerFichierDetail(chemin, f);
        }
}

// The dossier base is opened without a query being run, and the inner block ends its connection
// before the detail file is changed.
void TMaj2053DET::Executer() {
    {
        TConnexionEtape connexion(kMajDCompta);
        connexion.OuvrirBaseDossier(Param);
    }
    const QString dossier = DossierBaseEtape(QStringLiteral("TMaj2053DET"), QStringLiteral("modifié"), Param);
    if (!dossier.isEmpty())
        remplacerEnteteFichier(dossier, QStringLiteral("2053_DET1-1_2017.det"), EntetesDetail::Detail2053);
}

void TMaj2035A::Executer() {
    {
        TConnexionEtape connexion(kMajDCompta);
        connexion.OuvrirBaseDossier(Param);
    }
    const QString dossier = DossierBaseEtape(QStringLiteral("TMaj2035A"), QStringLiteral("modifié"), Param);
    if (dossier.isEmpty())
        return;
    // DET1 belongs to the AF button and DET2 to the BP button.
    remplacerEnteteFichier(dossier, QStringLiteral("2035A_DET1-1_2017.det"), EntetesDetail::Detail2035A1);
    remplacerEnteteFichier(dossier, QStringLiteral("2035A_DET2-1_2017.det"), EntetesDetail::Detail2035A2);
}

void TMajChangeNomChamp2072C3_DET::Executer() {
    const QString dossier =
        DossierBaseEtape(QStringLiteral("TMajChangeNomChamp2072C3_DET"), QStringLiteral("modifié"), Param);
    if (dossier.isEmpty())
        return;
    // Two forms over three years give six names, from 2072C3_DET1-1_2016.det to
    // 2072S3_DET1-1_2018.det. Each form must get its own header because their column counts
    // differ.
    for (const QString& formulaire : {QStringLiteral("2072C3"), QStringLiteral("2072S3")})
        for (int millesime = 2016; millesime <= 2018; ++millesime)
            remplacerEnteteFichier(dossier, QStringLiteral("%1_DET1-1_%2.det").arg(formulaire).arg(millesime),
                                   formulaire == u"2072C3" ? EntetesDetail::Immeubles2072C3
                                                           : EntetesDetail::Immeubles2072S3);
}

void TMajGestionMotsReserves_DET::Executer() {
    const QString dossier =
        DossierBaseEtape(QStringLiteral("TMajGestionMotsReserves_DET"), QStringLiteral("modifié"), Param);
    if (dossier.isEmpty())
        return;
    // Pairs the start of a file name with a pointer to its header, so the long texts are not
    // copied.
    const std::pair<QString, const QString*> entetes[] = {
        {QStringLiteral("2083M3_DET1-1"), &EntetesDetail::Detail2083M3},
        {QStringLiteral("2083M4_DET1-1"), &EntetesDetail::Detail2083M4},
        {QStringLiteral("2083M5_DET1-1"), &EntetesDetail::Detail2083M5},
    };
    // Three forms over four years: 2083M3_DET1-1 with 2016 gives 2083M3_DET1-1_2016.det.
    for (const auto& [nom, entete] : entetes)
        for (int millesime = 2016; millesime <= 2019; ++millesime)
            remplacerEnteteFichier(dossier, QStringLiteral("%1_%2.det").arg(nom).arg(millesime), *entete);
}

void TMaj2033B_DET2_1::Executer() {
    const QString dossier =
        DossierBaseEtape(QStringLiteral("TMaj2033B_DET2_1"), QStringLiteral("modifié"), Param);
    if (dossier.isEmpty())
        return;
    for (int millesime = 2018; millesime <= 2020; ++millesime) {
        const QString chemin = fichierExistant(dossier, QStringLiteral("2033B_DET2-1_%1.det").arg(millesime));
        if (chemin.isEmpty())
            continue;
        TFichierDetail f = LireFichierDetail(chemin);
        // Removes the lines whose first field is exactly this label, case included:
        // "AUT-Réintégrations diverses;100" goes, a longer label stays. The header is tested like
        // the rows.
        f.Lignes.removeIf(
            [](const QString& ligne) { return ligne.section(u';', 0, 0) == u"AUT-Réintégrations diverses"; });
        RemplacerFichierDetail(chemin, f);
    }
}

void TMajSupp2072C10::Executer() {
    const QString dossier =
        DossierBaseEtape(QStringLiteral("TMajSupp2072C10"), QStringLiteral("supprimé"), Param);
    if (dossier.isEmpty())
        return;
    const QString chemin = fichierExistant(dossier, QStringLiteral("2072C10_DET1-1_2021.det"));
    if (chemin.isEmpty())
        return;
    const QStringList lignes = LireFichierDetail(chemin).Lignes;
    // The file is deleted when its first row has exactly 38 separators. A file with a header
    // alone, or with a first row of another width, is kept.
    if (lignes.size() > 1 && lignes[1].count(u';') == 38)
        QFile::remove(chemin);
}
