/*
 * Brings the firm's commons and the accounting categories up to date, and removes obsolete files
 * from the installation. The constant tables hold the conversions, labels, roots and file names
 * that the steps loop over. Steps whose updates belong together run them in a TBlocTransactionnel,
 * kept only once Valider is reached. The category step is the longest: it loads the reference data
 * into memory, checks each root of its data lines against it, writes what passes, then copies the
 * table to the web base. The last two steps touch no base and do nothing when their folder is not
 * set.
 */
#include "upgrade/reference/U_EtapesCommun.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/miseajour/U_MAJBase.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/texte/U_TexteVirgules.h"
#include "platform/Chemins.h"
#include "platform/jet/JetDAO.h"
#include "upgrade/U_EtapeMiseAJour.h"
#include "upgrade/reference/U_OutilsReference.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <algorithm>

namespace {

// The file name is looked up without regard to case, so the commons are found however the file is
// written on disk.
QString CheminCommun() {
    return TrouverFichierSansCasse(RepCommun, kFichierCCommun);
}

// The tables below hold accented labels in UTF-8; reading them as Latin-1 would garble the
// accents, and comparisons with stored labels would then fail.
QString L(const char* texte) {
    return LitteralTexteJet(QString::fromUtf8(texte));
}

} // namespace

// Each pair is the old code, then the new one. No new code is also an old code, so a row converted
// by one pair is not caught by another: the order is free and a second run changes nothing. Keep
// this true when adding a pair. Several old codes may share a new one, as "121" and "1212" both
// become "5202", so the conversion cannot be reversed.
const char* const ConversionsStatut[45][2] = {
    {"1", "0005"},      {"11", "1000"},     {"12", "0024"},    {"121", "5202"},    {"1211", "2220"},
    {"1212", "5202"},   {"1213", "6599"},   {"12131", "6540"}, {"121310", "2320"}, {"12132", "6541"},
    {"12133", "6585"},  {"12134", "6589"},  {"12135", "6533"}, {"12136", "6534"},  {"12137", "6598"},
    {"12138", "6597"},  {"12139", "6589"},  {"122", "5499"},   {"1221", "5499"},   {"12211", "5499"},
    {"122111", "5499"}, {"122112", "5499"}, {"12212", "0007"}, {"12213", "5485"},  {"12214", "0023"},
    {"1222", "0014"},   {"12221", "5599"},  {"12222", "5699"}, {"12223", "5710"},  {"122231", "5720"},
    {"122232", "5770"}, {"12224", "5785"},  {"12225", "5306"}, {"122251", "5306"}, {"122252", "5308"},
    {"13", "6220"},     {"14", "2900"},     {"141", "2320"},   {"142", "2120"},    {"15", "3120"},
    {"2", "9220"},      {"21", "9230"},     {"22", "9220"},    {"23", "9300"},     {"3", "0004"},
};

// Each entry is the root, the label expected in the base, and its replacement. The expected label
// is compared for equality, so its spelling counts: correcting "annexex" in the middle column
// would stop that row from being renamed.
const TLibelleRacineAGR LibellesRacinesAGR[43] = {
    {"217", "Amélioration du fonds", "Améliorations des sols et des milieux"},
    {"241", "Animaux reproducteurs adultes", "Animaux reproducteurs"},
    {"242", "Animaux reproducteurs jeunes", "Animaux reproducteurs"},
    {"2817", "Amts Amélioration du fonds", "Amts Améliorations des sols et des milieux"},
    {"2917", "Prov Amélioration du fonds", "Prov Améliorations des sols et des milieux"},
    {"32", "Animaux Cycle court", "Autres approvisionnements"},
    {"35", "En cours prod B&S Long", "Stocks de produits"},
    {"36", "En cours prod B&S Court", "Stocks provenant d'immobilisations"},
    {"37", "Produits", "Stocks de marchandises"},
    {"391", "Prov Animaux long", "Prov matières premières"},
    {"392", "Prov Animaux court", "Prov autres approvisionnements"},
    {"393", "Prov Végétaux long", "Prov en-cours de production de biens"},
    {"394", "Prov Végétaux court", "Prov en-cours de production de services"},
    {"395", "Prov en cours prod long", "Prov stocks de produits"},
    {"396", "Prov en cours prod court", "Prov stocks provenant d'immobilisations"},
    {"397", "Prov Produits", "Prov stocks de marchandises"},
    {"601", "Achats approvisionnement", "Achats matières premières et fournitures"},
    {"6031", "Var stocks appros", "Var stocks matières premières et fournitures"},
    {"604", "Achats d'animaux", "Achats d'études et prestations de services"},
    {"605", "Achat travaux services / prod", "Achats de matériel, équipements et travaux"},
    {"6091", "RRR achats appro", "RRR achats matières premières"},
    {"6094", "RRR achats animaux", "RRR études et prestations de services"},
    {"6095", "RRR achats trx services", "RRR matériel, équipements et travaux"},
    {"656", "Val comptables cession actifs", "Pertes de change sur créances commerciales"},
    {"657", "Val. comptables cession actif", "Valeur comptable biens vivants immobilisés"},
    {"702", "Vente produits animaux", "Ventes de produits intermédiaires"},
    {"703", "Vente produits transformés", "Ventes de produits résiduels"},
    {"704", "Vente animaux", "Travaux"},
    {"705", "Vente produits résiduels", "Etudes"},
    {"706", "Travaux à façon", "Prestations des services"},
    {"708", "Produits activités annexex", "Produits activités annexes"},
    {"7098", "RRR activités annexex", "RRR activités annexes"},
    {"7092", "RRR produits animaux", "RRR produits intermédiaires"},
    {"7093", "RRR produits transformés", "RRR produits résiduels"},
    {"7094", "RRR ventes animaux", "RRR travaux"},
    {"7095", "RRR vente produits résiduels", "RRR études"},
    {"7096", "RRR travaux à façon", "RRR prestations des services"},
    {"713", "Var invent autres", "Variation des stocks"},
    {"724", "Prod immo Immo corpor BV", "Prod immo Biens vivants immobilisés"},
    {"742", "Indemnités assurance exploit", "Indemnités liées à la production agricole"},
    {"743", "Indem Fonds gar calamités agri", "Subventions aux produits"},
    {"744", "Autres indemn exploitation", "Subventions aux structures"},
    {"745", "Subventions exploitation", "Subventions au revenu"},
};

// Roots are deleted by exact value: removing "31" does not remove "3111". "207" also serves as the
// sign that the removal is still to be done, so it has to stay in this list.
const char* const RacinesSupprimeesAGR[18] = {"207",  "301", "302", "307",  "31",   "33",
                                              "34",   "390", "431", "5186", "5187", "701",
                                              "7091", "712", "722", "726",  "731",  "739"};

// None of these roots is in the removal list, so the two tables can be applied one after the other
// without undoing each other. "2070" has to stay here: the step looks for it to know whether the
// roots were added, and without it each run would insert them all again.
const TRacineAGR RacinesAjouteesAGR[34] = {
    {"2070", "Fonds commercial"},
    {"2071", "Fonds agricole résiduel"},
    {"3111", "Approvisionnements"},
    {"3112", "Animaux Cycle long"},
    {"3113", "Animaux Cycle court"},
    {"3114", "Végétaux Cycle long"},
    {"3115", "Végétaux Cycle court"},
    {"3311", "Activité agricole - Cycle long"},
    {"3312", "Activité agricole - Cycle court"},
    {"3351", "Travaux en cours - Cycle long"},
    {"3352", "Travaux en cours - Cycle court"},
    {"3411", "Etudes en cours - Cycle long"},
    {"3412", "Etudes en cours - Cycle court"},
    {"3451", "Prestations de services - Cycle long"},
    {"3452", "Prestations de services - Cycle court"},
    {"4310", "Sécurité sociale"},
    {"4311", "Mutualité sociale agricole"},
    {"497", "Caisse de péréquation des prix"},
    {"5181", "Int courus à payer"},
    {"5188", "Int courus à recevoir"},
    {"7010", "Ventes de produits finis"},
    {"7011", "Ventes de produits végétaux"},
    {"7012", "Ventes de produits animaux"},
    {"7013", "Ventes de produits transformés"},
    {"7014", "Ventes d'animaux"},
    {"70910", "RRR produits finis"},
    {"70911", "RRR produits végétaux"},
    {"70912", "RRR produits animaux"},
    {"70913", "RRR produits transformés"},
    {"70914", "RRR animaux"},
    {"7221", "Prod immo Immo cor HBV"},
    {"7222", "Prod immo Immo cor BV"},
    {"73", "Production autoconsommée"},
    {"748", "Autres subventions d'exploitation"},
};

// Bare file names, joined to the program folder when the step runs. They are read as Latin-1, so
// they must stay free of accents.
const char* const FichiersObsoletesProgramme[41] = {
    "JoxAnalytique.bpl",
    "JoxAssCompta.bpl",
    "JoxAssPlaq.bpl",
    "JoxBalance.bpl",
    "JoxBordereau.bpl",
    "JoxControleBal.bpl",
    "JoxEDILiasse.bpl",
    "JoxExport.bpl",
    "JoxGuideRev.bpl",
    "JoxGuideRevision.bpl",
    "JoxImmobilisation.bpl",
    "JoxImport.bpl",
    "JoxListesCompta.bpl",
    "JoxMatricielle.bpl",
    "JoxParamCompta.bpl",
    "JoxPlaq.bpl",
    "JoxRappBqe.bpl",
    "JoxRelances.bpl",
    "JoxReportANouveau.bpl",
    "JoxRevision.bpl",
    "JoxSaisie.bpl",
    "JoxBulletin.bpl",
    "JoxDADSU.bpl",
    "JoxDUCS.bpl",
    "JoxEtatsPaie.bpl",
    "JoxImportPaie.bpl",
    "JoxListesPaie.bpl",
    "JoxParamPaie.bpl",
    "JoxTrfComptable.bpl",
    "JoxValidation.bpl",
    "JoxVirSalaire.bpl",
    "JoxArchivage.bpl",
    "JoxRTF.bpl",
    "JoxZip.bpl",
    "JoxGestion.bpl",
    "JoxDivers.bpl",
    "JoxEditeur.bpl",
    "JoxPDF.bpl",
    "JoxXP.bpl",
    "JoxIFB.exe",
    "JoxConvNumLet.dll",
};

void TMajConvStatut::Executer() {
    const QString& nom = kMajCCommun;
    TConnexionEtape connexion(nom);
    connexion.OuvrirBase(CheminCommun());
    // Valider is reached only after every pair has run, so a failure on the way does not leave
    // some files on the old codes and others on the new ones.
    TBlocTransactionnel bloc(connexion.Base());
    for (const auto& [ancien, nouveau] : ConversionsStatut)
        ExecuterSQL(
            nom, QStringLiteral("UPDATE DOSSIER SET STA_CODE = %1 WHERE STA_CODE = %2")
                     .arg(LitteralTexteJet(QLatin1String(nouveau)), LitteralTexteJet(QLatin1String(ancien))));
    bloc.Valider();
}

void TMajCollaborateur::Executer() {
    const QString nom = QStringLiteral("DB_MAJ_COL");
    TConnexionEtape connexion(nom);
    connexion.OuvrirBase(CheminCommun());
    auto collaborateurs =
        CreerObjetRequete(nom, QStringLiteral("SELECT CAB_CODE, COL_CODE FROM COLLABORATEUR"));
    for (collaborateurs->First(); !collaborateurs->Eof(); collaborateurs->Next())
        ExecuterSQL(nom,
                    QStringLiteral(
                        "UPDATE DOSSIER_COLLABORATEUR_SECURITE SET CAB_CODE = %1 WHERE ((COL_CODE = %2) AND "
                        "(CAB_CODE = NULL))")
                        .arg(LitteralTexteJet(collaborateurs->Fields(0)->AsString()),
                             LitteralTexteJet(collaborateurs->Fields(1)->AsString())));
}

// For each data line naming a known plan, a missing category is inserted, one that has roots gets
// them replaced, and one that exists with empty roots is left alone. The checks use lists loaded
// beforehand, so the loop itself queries nothing.
void TMajCategorie::Executer() {
    const QString table = QStringLiteral("CATEGORIE");
    const QStringList lignes = LireLignesAnsi(Donnees);
    // The firm's commons: the application's, open before the accounting commons.
    TBaseApplicationOuEtape communs(kCCommun, kMajCCommun, CheminCommun());
    // The queries use this name rather than a fixed one, as the commons may be open under either
    // of the two names given above.
    const QString& commun = communs.Nom();
    // Reference roots by plan, and the plans; plan codes compared as Jet compares texts, without
    // regard to case.
    QHash<QString, QStringList> racinesPlan;
    auto racines = CreerObjetRequete(commun, QStringLiteral("SELECT RR_RAC, PR_CODE FROM RACINE_REFERENCE"));
    for (racines->First(); !racines->Eof(); racines->Next())
        racinesPlan[racines->Fields(1)->AsString().toCaseFolded()] << racines->Fields(0)->AsString();
    QSet<QString> plans;
    auto plansReference = CreerObjetRequete(commun, QStringLiteral("SELECT PR_CODE FROM PLAN_REFERENCE"));
    for (plansReference->First(); !plansReference->Eof(); plansReference->Next())
        plans.insert(plansReference->Fields(0)->AsString().toCaseFolded());
    // The categories as they stand (label and plan compared as Jet compares texts): their roots.
    QHash<QString, QString> categories;
    // The line break keeps the two parts apart: without a separator, label "AB" with plan "C" and
    // label "A" with plan "BC" would share one key.
    const auto cleCategorie = [](const QString& libelle, const QString& plan) -> QString {
        return libelle.toCaseFolded() + u'\n' + plan.toCaseFolded();
    };
    for (const QStringList& c :
         LignesBase(QStringLiteral("SELECT CAT_LIB, PR_CODE, CAT_RACINES FROM CATEGORIE")))
        categories.insert(cleCategorie(c.value(0), c.value(1)), c.value(2));

    qsizetype i = 0;
    // The section header is "@CATEGORIE", accepted in any case and with spaces around it.
    while (i < lignes.size() && lignes.at(i).trimmed().toUpper() != u'@' + table)
        ++i;
    // A missing section stops the step before anything has been written.
    if (i >= lignes.size())
        throw EGestion(QStringLiteral("Section \"%1\" non trouvée !").arg(table));
    // The line after the header is passed over.
    QString colonnes;
    // The section ends at the next line that begins with "@", or at the end of the data.
    for (i += 2; i < lignes.size() && !lignes.at(i).startsWith(u'@'); ++i) {
        const QString ligne = lignes.at(i).trimmed();
        if (ligne.isEmpty() || ligne.startsWith(u';'))
            continue;
        // The first useful line names the columns and goes into the INSERT as it stands: "A;B;C"
        // becomes "A,B,C". Its order must be label, roots, plan, because the values are given in
        // that order.
        if (colonnes.isEmpty()) {
            colonnes = QString(ligne).replace(u';', u',');
            continue;
        }
        // Element 0 is the label, 1 the roots and 2 the plan. The roots are themselves a list,
        // which must come out of this first split as a single element and is split again below.
        const QStringList elements = DecouperTexteVirgules(QString(ligne).replace(u';', u','));
        if (elements.size() < 3)
            continue;
        const QString& libelle = elements.at(0);
        const QString& plan = elements.at(2);
        // A plan absent from the commons is passed over without a log line, unlike an unknown
        // root.
        if (!plans.contains(plan.toCaseFolded()))
            continue;
        const auto categorie = categories.constFind(cleCategorie(libelle, plan));
        const bool trouvee = categorie != categories.cend();
        if (trouvee && categorie->isEmpty())
            continue;
        // A plan without reference roots gives an empty list here; every root of the line is then
        // refused and logged.
        const QStringList reference = racinesPlan.value(plan.toCaseFolded());
        QStringList retenues;
        for (const QString& racine : DecouperTexteVirgules(elements.at(1))) {
            // A root is accepted when it begins with a reference root: with "60" in the plan,
            // "601" passes; with only "601" in the plan, "60" does not.
            const bool dansLePlan = std::any_of(reference.cbegin(), reference.cend(),
                                                [&](const QString& r) { return racine.startsWith(r); });
            if (dansLePlan)
                retenues << racine;
            else
                EcrireLigneErreur(
                    QStringLiteral(
                        "TMajCategorie : Racine \"%1\" non trouvée pour la catégorie \"%2\" dans le "
                        "plan de référence \"%3\"")
                        .arg(racine, libelle, plan));
        }
        // With no root left, the category is neither inserted nor changed, so an existing one
        // keeps its former roots.
        if (retenues.isEmpty())
            continue;
        // The accepted roots replace the stored list rather than adding to it: for "601,999" with
        // only "60" in the plan, "601" alone is stored.
        if (trouvee)
            ExecuterBase(QStringLiteral("UPDATE %1 SET CAT_RACINES = %2 WHERE CAT_LIB = %3 AND PR_CODE = %4")
                             .arg(table, LitteralTexteJet(TexteVirgules(retenues)), LitteralTexteJet(libelle),
                                  LitteralTexteJet(plan)));
        else
            ExecuterBase(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3, %4, %5)")
                             .arg(table, colonnes, LitteralTexteJet(libelle),
                                  LitteralTexteJet(TexteVirgules(retenues)), LitteralTexteJet(plan)));
    }

    // The copy comes after the loop so that it carries the new categories. CAT_CODE is left out
    // because the web table numbers it itself, and the column list must keep the same order as the
    // SELECT that feeds it.
    CopierTableBaseWeb(
        *this, QStringLiteral("categorie"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS `categorie` (`CAT_CODE` int(11) NOT NULL AUTO_INCREMENT, "
                       "`CAT_LIB` varchar(50) DEFAULT '', `CAT_RACINES` longtext, `PR_CODE` varchar(3) "
                       "DEFAULT '', PRIMARY KEY (`CAT_CODE`), KEY `CAT_LIB` (`CAT_LIB`)) ENGINE=MyISAM "
                       "DEFAULT CHARSET=latin1;"),
        QStringLiteral("CAT_LIB, CAT_RACINES, PR_CODE"),
        QStringLiteral("SELECT CAT_LIB, CAT_RACINES, PR_CODE FROM CATEGORIE"));
}

void TMajRacineRefAGR::Executer() {
    const QString& nom = kMajCCommun;
    TConnexionEtape connexion(nom);
    connexion.OuvrirBase(CheminCommun());
    {
        // This block closes with its scope, so the renaming is settled before the roots are
        // removed and added.
        TBlocTransactionnel bloc(connexion.Base());
        // Only a label the user kept as it was is renamed.
        for (const TLibelleRacineAGR& l : LibellesRacinesAGR)
            ExecuterSQL(nom,
                        QStringLiteral(
                            "UPDATE RACINE_REFERENCE SET RR_LIB = %1 WHERE (RR_RAC = %2 AND RR_LIB = %3 AND "
                            "PR_CODE = \"AGR\")")
                            .arg(L(l.Nouveau), L(l.Racine), L(l.Ancien)));
        bloc.Valider();
    }
    // The base is asked again at each call, so the answer reflects what the step has already done.
    const auto existe = [&](const char* racine) {
        return !CreerObjetRequete(
                    nom, QStringLiteral("SELECT RR_RAC FROM RACINE_REFERENCE WHERE PR_CODE = \"AGR\" AND "
                                        "RR_RAC = %1")
                             .arg(L(racine)))
                    ->IsEmpty();
    };
    // Finding "207" means the old roots are still there. They go in a single DELETE limited to the
    // AGR plan, so the same roots in other plans are not touched.
    if (existe("207")) {
        QStringList racines;
        for (const char* r : RacinesSupprimeesAGR)
            racines << L(r);
        ExecuterSQL(
            nom, QStringLiteral("DELETE * FROM RACINE_REFERENCE WHERE RR_RAC IN (%1) AND PR_CODE = \"AGR\"")
                     .arg(racines.join(QStringLiteral(", "))));
    }
    // Tested separately from the removal: if a run stops between the two, "207" is already gone,
    // yet the next run still finds "2070" missing and adds the roots.
    if (!existe("2070")) {
        // One block: the first root added is what a later run looks for, so the roots come all together
        // or not at all.
        TBlocTransactionnel bloc(connexion.Base());
        for (const TRacineAGR& r : RacinesAjouteesAGR)
            ExecuterSQL(nom,
                        QStringLiteral(
                            "INSERT INTO RACINE_REFERENCE (RR_RAC, RR_LIB, PR_CODE) VALUES (%1, %2, \"AGR\")")
                            .arg(L(r.Racine), L(r.Libelle)));
        bloc.Valider();
    }
}

void TNettoyerRepExe::Executer() {
    // Leaving here when the program folder is not set avoids building paths from an empty setting.
    if (!TDossiersEtape(QStringLiteral("TNettoyerRepExe"), QStringLiteral("supprimé"),
                        {TReglageDossier::Programme})
             .Renseignes())
        return;
    const QString programmes = DossierReglage(TReglageDossier::Programme);
    for (const char* nom : FichiersObsoletesProgramme) {
        const QString chemin = TrouverFichierSansCasse(programmes, QString::fromLatin1(nom));
        // QFile::remove also returns false for a file that is not there, so an absent name is
        // logged like one that could not be deleted. The loop goes on to the next name either way.
        if (!QFile::remove(chemin))
            EcrireLigneErreur(QStringLiteral("Impossible d'effacer \"%1\" !").arg(chemin));
    }
}

void TMajSupprFicZuv::Executer() {
    if (!TDossiersEtape(QStringLiteral("TMajSupprFicZuv"), QStringLiteral("supprimé"),
                        {TReglageDossier::Commun})
             .Renseignes())
        return;
    const QString communs = DossierReglage(TReglageDossier::Commun);
    // Both names are searched for in the commons folder without regard to case, so a file stored
    // as "JET.ZUV" is found too.
    for (const QString& nom : {QStringLiteral("Jet.zuv"), QStringLiteral("AccessCD.zuv")})
        SupprimerFichier(TrouverFichierSansCasse(communs, nom));
}
