/*
 * Answers questions about the accounting dossier: account kinds, labels, parameters, results and a
 * few text formats. Values come from SQL on the dossier, common and revision databases, or from
 * the hooks in CrochetsParametresCompta, which callers fill in beforehand. A missing hook raises
 * where nothing can replace it, as for firm parameters and the web database; elsewhere the code
 * falls back to a query or a default. Dossier settings may defer to the firm's, and revision texts
 * fall back to the firm's when blank.
 */
#include "environment/gestion/U_ParametresCompta.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_DatesExercice.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "foundation/fichiers/U_Registre.h"
#include "foundation/noyau/U_LigneCommande.h"
#include <QtCore/QDir>
#include <QtWidgets/QWidget>
#include <algorithm>

namespace {

// First letter of a three-way parameter; an empty value has none.
QChar premiereLettre(const QVariant& valeur, const QString& colonne) {
    // An empty value raises rather than passing for a no, so an unset parameter is noticed.
    const QString t = valeur.toString();
    if (t.isEmpty())
        throw Exception(QStringLiteral("Erreur de vérification d'étendue (%1) !").arg(colonne));
    return t.at(0);
}

// Dossier parameter Colonne: "C" defers to the firm parameter ColonneCabinet ("O" there), "O" yes.
bool parametreTroisEtats(const QString& colonne, const QString& colonneCabinet) {
    // Any letter other than C and O counts as no.
    const QChar l = premiereLettre(ParametreDossier(colonne), colonne);
    if (l == u'C')
        return ParametreCabinet(colonneCabinet).toString() == u"O";
    return l == u'O';
}

QString colonneLibelle(int langue) {
    return langue == 0 ? QStringLiteral("CPT_LIB") : QStringLiteral("CPT_LIB%1").arg(langue);
}

// Label of the row of that table (CPT_LIB for language 0, else CPT_LIB<n>, falling back to CPT_LIB
// when Repli); false when there is no row.
bool libelleLigne(const QString& table, const QString& code, int langue, QString& libelle,
                  bool repli = true) {
    // CPT_LIB is always field 0 and the requested language, if any, comes last; the fallback below
    // relies on that order.
    const QString colonnes =
        langue == 0 ? QStringLiteral("CPT_LIB") : QStringLiteral("CPT_LIB, ") + colonneLibelle(langue);
    // Only the code is quoted as a literal; table and column names go in as they are, so they must
    // be fixed names and not user input.
    auto q = CreerObjetRequete(
        kDCompta,
        QStringLiteral("SELECT %1 FROM %2 WHERE CPT_CODE = %3").arg(colonnes, table, LitteralTexteSQL(code)));
    if (q->IsEmpty())
        return false;
    libelle = q->Fields(q->FieldCount() - 1)->AsString();
    if (repli && langue > 0 && libelle.isEmpty())
        libelle = q->Fields(0)->AsString();
    return true;
}

// An unknown account and an empty column both give an empty string, so callers can't tell them
// apart.
QString valeurCompte(const QString& compte, const QString& colonne) {
    auto q = CreerObjetRequete(
        kDCompta,
        QStringLiteral("SELECT %1 FROM COMPTE WHERE CPT_CODE = %2").arg(colonne, LitteralTexteSQL(compte)));
    return q->IsEmpty() ? QString() : q->Fields(0)->AsString();
}

[[noreturn]] void nonDisponible(const QString& quoi) {
    throw EGestion(QStringLiteral("%1 non disponible !").arg(quoi));
}

// Trailing NUL removed, then trimmed.
QString texteRevision(QString t) {
    // The NUL must go first: trimmed() strips only whitespace, and a final NUL would shield the
    // spaces before it.
    if (t.endsWith(QChar(0)))
        t.chop(1);
    return t.trimmed();
}

QString normaliserChemin(const QString& chemin) {
    QString c = chemin;
    // Separators are unified before the trailing ones are cut, so "D:\Base\" becomes "D:/Base".
    c.replace(u'\\', u'/');
    while (c.endsWith(u'/'))
        c.chop(1);
    return c;
}

} // namespace

TCrochetsParametresCompta& CrochetsParametresCompta() {
    // Built on first use and returned by reference, so a hook set by one caller is seen by the
    // others.
    static TCrochetsParametresCompta c;
    return c;
}

void InstallerParametresCompta() {
    // Until this runs, the lower-level hook does not lead to ForcerCodeCabinetGed.
    ForcerCodeCabinetGedCrochet = &ForcerCodeCabinetGed;
}

// ---- Account tests

bool CompteDansListeRacines(const QString& compte, const QString& racines) {
    // Empty parts are skipped because every account starts with an empty root: "61;;62" would
    // otherwise accept any account.
    const QStringList liste = racines.split(u';', Qt::SkipEmptyParts);
    return std::any_of(liste.begin(), liste.end(), [&](const QString& r) { return compte.startsWith(r); });
}

QString RacineCompteTiers(const QString& typeTiers) {
    // Any type not starting with C, even an empty one, gets the supplier root 40.
    return typeTiers.startsWith(u'C') ? QStringLiteral("41") : QStringLiteral("40");
}

bool EstCompteTVA(const QString& compte) {
    return compte.startsWith(QStringLiteral("445"));
}
bool EstCompteProduit(const QString& compte) {
    return compte.startsWith(u'7');
}
bool EstCompteCharge(const QString& compte) {
    return compte.startsWith(u'6');
}
bool EstCompteBilan(const QString& compte) {
    // The empty test comes first because at(0) needs at least one character.
    return !compte.isEmpty() && compte.at(0) >= u'1' && compte.at(0) <= u'5';
}

bool CompteGereEnQuantite(const QString& compte) {
    return valeurCompte(compte, QStringLiteral("CPT_QTE")) == u"O";
}

// Third-party accounts (types C and F) always pass, and so does any account when no root list is
// supplied. Otherwise the account, or its assimilated account when asked for and filled in, is
// compared with the roots nearest to it in sorted order.
bool CompteDansRacinesReference(const QString& compte, bool utiliserAssimile) {
    const QChar type = TypeCompte(compte);
    if (type == u'C' || type == u'F')
        return true;
    const TCrochetsParametresCompta& c = CrochetsParametresCompta();
    QStringList racines = c.RacinesReference ? c.RacinesReference() : QStringList();
    if (racines.isEmpty())
        return true;
    // lower_bound needs sorted roots; the sort works on the local list.
    std::sort(racines.begin(), racines.end());
    QString numero = compte;
    if (utiliserAssimile && DossierOuvert()) {
        const QString assimile = valeurCompte(compte, QStringLiteral("CPT_ASSIMILE")).trimmed();
        if (!assimile.isEmpty())
            numero = assimile;
    }
    // The nearest root (the first not before the number, else the last); when it is not a
    // prefix of the number, the previous root decides.
    auto it = std::lower_bound(racines.begin(), racines.end(), numero);
    // The list isn't empty here, so stepping back from the end is valid. With roots 40 and 70,
    // number 7010 sorts after both and is tested against 70.
    if (it == racines.end())
        --it;
    if (numero.startsWith(*it))
        return true;
    // With roots 40, 445 and 6, number 4456 first meets 6, which isn't its prefix; the step back
    // reaches 445, which is.
    if (it != racines.begin())
        --it;
    return numero.startsWith(*it);
}

// ---- Labels

QString LibelleCompte(const QString& compte, int langue) {
    QString libelle;
    // The first table with a row for the code decides, even if its label is empty; COLLECTIF is
    // read only when COMPTE has no such row.
    if (libelleLigne(QStringLiteral("COMPTE"), compte, langue, libelle) ||
        libelleLigne(QStringLiteral("COLLECTIF"), compte, langue, libelle))
        return libelle;
    return QString();
}

// Four codes have built-in French labels whatever the language; other codes are looked up in
// COLLECTIF and raise when they have no row.
QString LibelleCompteCollectif(const QString& code, int langue) {
    static const QList<QPair<QString, QString>> fixes = {
        {QStringLiteral("040D"), QStringLiteral("Collectif fournisseurs débiteurs")},
        {QStringLiteral("040C"), QStringLiteral("Collectif fournisseurs créditeurs")},
        {QStringLiteral("041D"), QStringLiteral("Collectif clients débiteurs")},
        {QStringLiteral("041C"), QStringLiteral("Collectif clients créditeurs")},
    };
    for (const auto& [cle, libelle] : fixes)
        if (code == cle) {
            QString lib41;
            libelleLigne(QStringLiteral("COLLECTIF"), QStringLiteral("41"), 0, lib41);
            // The label of collective 41 shows whether the dossier writes its labels in capitals.
            // An empty label equals its own capitals, so it is ruled out first.
            const bool majuscules = !lib41.isEmpty() && lib41 == MajusculeSansAccent(lib41);
            return majuscules ? MajusculeSansAccent(libelle) : libelle;
        }
    QString libelle;
    // Drops the first and fourth characters: "0401AB" looks up "40AB". With the fallback off, a
    // missing translation gives an empty label.
    if (!libelleLigne(QStringLiteral("COLLECTIF"), code.mid(1, 2) + code.mid(4), langue, libelle, false))
        throw EGestion(QStringLiteral("Compte de cumul 0 \"%1\" inconnu !").arg(code));
    return libelle;
}

QString MajusculeSansAccent(const QString& texte) {
    static const QList<QPair<QString, QChar>> table = {
        {QStringLiteral("àâä"), u'a'}, {QStringLiteral("èéêë"), u'e'}, {QStringLiteral("îï"), u'i'},
        {QStringLiteral("ôö"), u'o'},  {QStringLiteral("ùûü"), u'u'},  {QStringLiteral("ÿ"), u'y'},
    };
    QString r = texte;
    // Accents are replaced while the letters are still lower case, since the table holds only
    // lower-case forms: "été" becomes "ETE". A letter outside the table, such as ç, keeps its
    // mark.
    for (QChar& ch : r)
        for (const auto& [accents, base] : table)
            if (accents.contains(ch))
                ch = base;
    return r.toUpper();
}

// ---- Parameters

QVariant ParametreCabinet(const QString& colonne) {
    const TCrochetsParametresCompta& c = CrochetsParametresCompta();
    if (!c.ParametreCabinet)
        nonDisponible(QStringLiteral("Paramètres du cabinet (%1)").arg(colonne));
    return c.ParametreCabinet(colonne);
}

bool AfficherDateEdition() {
    // With no application running, or payroll among the active ones, the date is shown without
    // reading any parameter.
    if (AppliEnCours == 0 || (AppliEnCours & aPaie))
        return true;
    if (DossierOuvert())
        return parametreTroisEtats(QStringLiteral("PAR_AFF_DATE_EDITION"),
                                   QStringLiteral("CAB_AFF_DATE_EDITION"));
    return ParametreCabinet(QStringLiteral("CAB_AFF_DATE_EDITION")).toString() == u"O";
}

bool SaisieSupervisee() {
    if (DossierOuvert())
        return parametreTroisEtats(QStringLiteral("PAR_SAISIE_SUPERV"), QStringLiteral("CAB_SAISIE_SUPERV"));
    return ParametreCabinet(QStringLiteral("CAB_SAISIE_SUPERV")).toString() == u"O";
}

bool GestionEcheances() {
    const QChar l = premiereLettre(ParametreDossier(QStringLiteral("PAR_ECH")), QStringLiteral("PAR_ECH"));
    // The firm column is read as a boolean here, not compared with "O", which is why
    // parametreTroisEtats isn't used.
    if (l == u'C')
        return ParametreCabinet(QStringLiteral("CAB_ECH")).toBool();
    return l == u'O';
}

bool GestionQuantites() {
    return ParametreDossier(QStringLiteral("PAR_QTE")).toBool();
}
bool GestionMultiHT() {
    return ParametreDossier(QStringLiteral("PAR_GESTION_MULTI_HT")).toBool();
}

int ModeRapprochementBancaire() {
    const QString v = ParametreDossier(QStringLiteral("PAR_RAPP_BQ")).toString().trimmed();
    if (v == u"C")
        return 0;
    if (v == u"M")
        return 2;
    // Every other value, including an empty one, means mode 1.
    return 1;
}

int ModePublicationTessald() {
    return ParametreDossier(QStringLiteral("PAR_MODE_PUBLICATION_TESSALD")).toInt();
}
double DateValeurTessald() {
    return ParametreDossier(QStringLiteral("PAR_DATE_VALEUR_TESSALD")).toDouble();
}

bool DossierUtiliseVOVUzo() {
    // DossierOuvert is tested first so that the parameter isn't read without an open dossier.
    return DossierOuvert() && !ParametreDossier(QStringLiteral("PAR_WS_VOVUZO_UTIL")).toString().isEmpty();
}

QString CodeDossierCabinetParametre() {
    return ParametreCabinet(QStringLiteral("CAB_DOS_CODE")).toString();
}

bool BudgetSaisi() {
    // One row is enough to prove the table isn't empty, so the query stops at the first.
    return !CreerObjetRequete(kDCompta, QStringLiteral("SELECT TOP 1 * FROM BUDGET"))->IsEmpty();
}

bool EcrituresSimulationPresentes() {
    return !CreerObjetRequete(
                kDCompta,
                QStringLiteral("SELECT TOP 1 ECR_REF FROM ECRITURE WHERE (ECR_REF LIKE \"SIMU_*\")"))
                ->IsEmpty();
}

// The dossier's own letter decides: O forces the code, C leaves it to the configuration hook, and
// anything else, or C with no hook, means no. An empty code gives no without a query, while an
// unknown pair raises.
bool ForcerCodeCabinetGed(const QString& codeCabinet, const QString& codeDossier) {
    if (codeCabinet.isEmpty() || codeDossier.isEmpty())
        return false;
    auto q =
        CreerObjetRequete(kCCommun, QStringLiteral("SELECT DOS_FORCER_CAB_CODE FROM DOSSIER "
                                                   "WHERE (CAB_CODE = %1) AND (DOS_CODE = %2)")
                                        .arg(LitteralTexteSQL(codeCabinet), LitteralTexteSQL(codeDossier)));
    if (q->IsEmpty())
        throw EGestion(QStringLiteral("Code cabinet ou code dossier incorrect(s) !"));
    const QString v = q->Fields(0)->AsString();
    if (v.startsWith(u'O'))
        return true;
    if (v.startsWith(u'C')) {
        const TCrochetsParametresCompta& c = CrochetsParametresCompta();
        return c.ConfigurationForcerCodeCabinetGed && c.ConfigurationForcerCodeCabinetGed();
    }
    return false;
}

// ---- Other operations

Monnaie ResultatExercice(bool revision) {
    // The revision columns serve only when the revision is a situation; otherwise the ordinary
    // columns are read even if the caller asked for revision.
    const bool colonnesRevision = revision && EstRevisionSituation();
    const TCrochetsParametresCompta& c = CrochetsParametresCompta();
    Monnaie resultat;
    if (c.ResultatAJour && c.ResultatAJour(colonnesRevision, resultat))
        return resultat;
    const QString s = colonnesRevision ? QStringLiteral("_REV") : QString();
    // The sum is debit minus credit, so a profit is negative: charges of 80 and products of 100
    // give -20. The suffix turns BAL_DEB_N into BAL_DEB_N_REV.
    auto q = CreerObjetRequete(kDCompta,
                               QStringLiteral("SELECT SUM(BAL_DEB_N%1 - BAL_CRE_N%1) AS SOLDE FROM BALANCE "
                                              "WHERE (CPT_CODE LIKE \"6*\") OR (CPT_CODE LIKE \"7*\") OR "
                                              "(CPT_CODE LIKE \"8*\")")
                                   .arg(s));
    if (!q->IsEmpty())
        resultat = Monnaie::depuisDouble(q->Fields(0)->AsFloat(), Arrondi::AuPlusProchePair);
    if (c.MemoriserResultat)
        c.MemoriserResultat(colonnesRevision, resultat);
    return resultat;
}

void PeriodeLigneEcriture(int leCode, QChar& monnaie, int& mois, int& annee) {
    const TCrochetsParametresCompta& c = CrochetsParametresCompta();
    // The hook may answer from the current line; if it returns false, the database is read.
    if (c.PeriodeLigneCourante && c.PeriodeLigneCourante(leCode, monnaie, mois, annee))
        return;
    auto q =
        CreerObjetRequete(kDCompta, QStringLiteral("SELECT ECR_MON, ECR_MOIS, ECR_ANNEE FROM LIGNE_ECRITURE "
                                                   "INNER JOIN ECRITURE ON LIGNE_ECRITURE.ECR_CODE = "
                                                   "ECRITURE.ECR_CODE WHERE (LE_CODE = %1)")
                                        .arg(leCode));
    if (q->IsEmpty())
        throw EGestion(QStringLiteral("Ligne d'écriture %1 non trouvée !").arg(leCode));
    const QString m = q->Fields(0)->AsString();
    // An empty currency gives a null character, as at(0) is invalid on an empty string.
    monnaie = m.isEmpty() ? QChar() : m.at(0);
    mois = q->Fields(1)->AsInteger();
    annee = q->Fields(2)->AsInteger();
}

// The key is 97 minus the remainder by 97 of the joined digits followed by two zeros. For 1, 1 and
// 1, the remainder runs 1, 11, 14, then 43 and 42 with the zeros, so the key is 55. An empty part
// gives an empty key.
QString CleRIB(const QString& banque, const QString& guichet, const QString& compte) {
    if (banque.isEmpty() || guichet.isEmpty() || compte.isEmpty())
        return QString();
    const QString joint = banque + guichet + compte;
    const auto refus = [&] {
        return EGestion(QStringLiteral("Clé RIB : caractère non autorisé dans le numéro de compte (") +
                        banque + u' ' + guichet + u' ' + compte + QStringLiteral(")!"));
    };
    if (joint.size() > 255)
        throw refus();
    int reste = 0;
    // Reducing at each digit keeps the value below 970, where the whole number would overflow an
    // int.
    const auto ajouter = [&](int chiffre) { reste = (reste * 10 + chiffre) % 97; };
    for (const QChar ch : joint) {
        const char16_t c = ch.unicode();
        if (c >= u'0' && c <= u'9')
            ajouter(c - u'0');
        else if (c >= u'A' && c <= u'I')
            ajouter(c - u'A' + 1);
        else if (c >= u'J' && c <= u'R')
            ajouter(c - u'J' + 1);
        else if (c >= u'S' && c <= u'Z')
            ajouter(c - u'S' + 2);
        else
            throw refus();
    }
    ajouter(0);
    ajouter(0);
    // The key runs from 01 to 97, padded to two digits: remainder 96 gives "01" and remainder 0
    // gives "97".
    return QStringLiteral("%1").arg(97 - reste, 2, 10, QLatin1Char('0'));
}

QString FormaterMontantZone(int longueur, Monnaie montant) {
    // The zone holds hundredths: 12.34 is 123400 ten-thousandths, times 100 is 12340000, and the
    // division by 10000 leaves 1234. Finer amounts keep a comma: 12.3456 gives "1234,56".
    const qint64 d = std::abs(montant.dixMilliemes()) * 100; // ten-thousandths of |amount| x 100
    QString t = QString::number(d / 10000);
    if (const qint64 fraction = d % 10000) {
        QString f = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (f.endsWith(u'0'))
            f.chop(1);
        t += u',' + f;
    }
    // Pads with zeros on the left but doesn't cut a text longer than longueur.
    t = t.rightJustified(longueur, u'0');
    if (montant < Monnaie() && !t.isEmpty() && t.back().isDigit())
        t.back() = QChar(112 + t.back().digitValue());
    return t;
}

// The dossier text wins; if it is blank after cleaning, the firm's text is used. A data set passed
// in replaces the query for its level, and table then goes unused there.
QString LireTexteRevision(const QString& table, const QString& colonne, TMemDataSet* dataSetDossier,
                          TMemDataSet* dataSetCabinet) {
    QString t;
    if (dataSetDossier) {
        t = texteRevision(dataSetDossier->FieldByName(colonne)->AsString());
    } else {
        auto q =
            CreerObjetRequete(kDRevision, QStringLiteral("SELECT %1 AS CHN FROM %2").arg(colonne, table));
        if (!q->IsEmpty())
            t = texteRevision(q->Fields(0)->AsString());
    }
    if (!t.isEmpty())
        return t;
    if (dataSetCabinet)
        return texteRevision(dataSetCabinet->FieldByName(colonne)->AsString());
    auto q = CreerObjetRequete(kCRevision, QStringLiteral("SELECT %1 FROM %2").arg(colonne, table));
    return q->IsEmpty() ? QString() : texteRevision(q->Fields(0)->AsString());
}

void CompleterRegroupements(const QString& nomBase) {
    // The outer join keeps only the codes used by accounts that have no REGROUPEMENT row.
    auto q = CreerObjetRequete(
        nomBase, QStringLiteral("SELECT DISTINCT CPT_REGROUP_EC FROM COMPTE LEFT JOIN REGROUPEMENT "
                                "ON COMPTE.CPT_REGROUP_EC = REGROUPEMENT.REG_CODE WHERE "
                                "(REGROUPEMENT.REG_CODE) Is Null AND CPT_REGROUP_EC <> \"\" AND "
                                "CPT_REGROUP_EC Is Not Null"));
    // Codes are collected before any insertion, so the query isn't being read while the table it
    // joins changes.
    QStringList codes;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString code = q->Fields(0)->AsString().trimmed();
        // Trimming can make two distinct codes equal, hence the duplicate test here and the
        // existence test before each insertion.
        if (!code.isEmpty() && !codes.contains(code))
            codes << code;
    }
    for (const QString& code : codes)
        if (!EnregExiste(nomBase, QStringLiteral("REGROUPEMENT"), QStringLiteral("REG_CODE"), code))
            ExecuterSQL(
                nomBase,
                QStringLiteral("INSERT INTO REGROUPEMENT (REG_CODE, REG_LIBELLE) VALUES (%1, %2)")
                    .arg(LitteralTexteSQL(code), LitteralTexteSQL(QStringLiteral("Regroupement ") + code)));
}

void SupprimerSectionAnaRev(const QString& n1, const QString& n2, const QString& n3) {
    // All three levels must match; a section that isn't there leaves the table unchanged.
    ExecuterSQL(
        kDCompta,
        QStringLiteral("DELETE * FROM SECTION_ANA_REV WHERE SECR_N1 = %1 AND SECR_N2 = %2 AND SECR_N3 = %3")
            .arg(LitteralTexteSQL(n1), LitteralTexteSQL(n2), LitteralTexteSQL(n3)));
}

int NombreSynchroEnreg(const QString& codeFonction) {
    const TCrochetsParametresCompta& c = CrochetsParametresCompta();
    TZuvDataBase* base = c.BaseWebDossier ? c.BaseWebDossier() : nullptr;
    if (!base)
        nonDisponible(QStringLiteral("Base web du dossier"));
    auto q = CreerObjetRequeteDAL(
        *base, QStringLiteral("select count(*) as NB from synchro_enreg where (se_fonc_code = %1)")
                   .arg(LitteralTexteSQL(codeFonction)));
    // No empty test is needed, as count(*) returns one row even when nothing matches.
    return q->FieldByName(QStringLiteral("NB"))->AsInteger();
}

bool EstCommunReplique() {
    // The added slash lets a path ending in the folder match: "D:\Replicas" becomes
    // "D:/REPLICAS/", while "D:\Replicas2" doesn't match. A data server address rules out a
    // replica whatever the path.
    return AdrSrvDonnees.trimmed().isEmpty() &&
           (normaliserChemin(RepCommun) + u'/').toUpper().contains(u"/REPLICAS/");
}

QString ParametreRepBase() {
    if (!ParametrePresent(QStringLiteral("/REPBASE")))
        return QString();
    QString valeur = ValeurParametre(QStringLiteral("/REPBASE"), u'=', u' ');
    valeur.remove(u'"'); // a quote would end the argument early
    // The leading space lets the result be appended directly to a command line; without the
    // switch, the result is empty and adds nothing.
    return QStringLiteral(" /REPBASE=\"") + valeur + u'"';
}

void ParametreMotDePasse(const QString& motDePasse, QString& parametre) {
    // Only the value "1" turns the flag on; ArgumentMotDePasse then builds the argument
    // accordingly.
    const bool crypte = LireRegistreIni(HKEY_CURRENT_USER, QStringLiteral("Software\\ZuvOrdane"),
                                        QStringLiteral("MDPCrypt")) == u"1";
    parametre = ArgumentMotDePasse(motDePasse, crypte);
}

TAppli ApplisDossier(const QString& codeCabinet, const QString& codeDossier) {
    auto q = CreerObjetRequete(
        kCCommun, QStringLiteral("SELECT DOS_APPLI FROM DOSSIER WHERE (CAB_CODE = %1) AND (DOS_CODE = %2)")
                      .arg(LitteralTexteSQL(codeCabinet), LitteralTexteSQL(codeDossier)));
    if (q->IsEmpty())
        throw EGestion(QStringLiteral("Dossier \"%1\" non trouvé !").arg(codeDossier));
    // Each letter adds one flag, so "CP" gives aCompta and aPaie together and an empty list gives
    // 0. An unknown letter raises, so no partial set is returned.
    TAppli applis = 0;
    for (const QChar l : q->Fields(0)->AsString()) {
        switch (l.unicode()) {
        case u'C':
            applis |= aCompta;
            break;
        case u'I':
            applis |= aImmo;
            break;
        case u'P':
            applis |= aPaie;
            break;
        case u'O':
            applis |= aORI;
            break;
        default:
            throw EGestion(QStringLiteral("Le code application \"%1\" est invalide ou non reconnu").arg(l));
        }
    }
    return applis;
}

void ActiverApplicationPremierPlan() {
    if (!FenetrePrincipale)
        return;
    // raise() only changes the stacking order; activateWindow() asks for the keyboard focus, so
    // both are called.
    FenetrePrincipale->raise();
    FenetrePrincipale->activateWindow();
}
