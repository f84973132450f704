/*
 * Answers payroll questions about vintages, periods, labels and establishments, and writes a
 * variable's rows from a given period on. The lookups lean on the shared payroll data module and
 * on the rubrique cache, which carry the state of the open dossier. TGestionVariable does the
 * writing: MAJVariable checks the entry, loads the level above into RecordVarSup, reads the stored
 * row, changes one element, then deletes and inserts. Amounts and labels equal to the level above
 * are left out of the row, so that they are inherited. Upper-level lookups are kept in two maps of
 * the object and reused from one call to the next.
 */
#include "payroll/U_Paie.h"
#include "data/U_NomsBases.h"
#include "payroll/D_BDDInfosVariables.h"
#include "payroll/D_BDDPaie.h"
#include "payroll/U_ConstantesPaie.h"
#include "payroll/U_PeriodesDePaie.h"
#include "payroll/U_ServicesPaie.h"

#include "data/U_AccesMoteur.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/DateJour.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <algorithm>
#include <optional>

namespace {

// A table opened on its primary index (known once the table is open).
std::unique_ptr<TZuvTable> tableParCle(const QString& base, const QString& table) {
    auto t = CreerObjetTable(base, table, QString(), true, mcPartiel);
    // The FindKey calls on these tables pass their values in the column order of this key, for
    // example cabinet then dossier for DOSSIER. Another index here would make them search the
    // wrong columns.
    t->SetIndexName(QStringLiteral("PrimaryKey"));
    return t;
}
} // namespace

// ---- Rubrique families

QString TParamPaie::FamillesRubrique(int RubCode) {
    return ObtenirModuleInfosVariables().FamillesRubrique(RubCode);
}

bool TParamPaie::TypeRubrique(int RubCode, const QString& Familles) {
    return ObtenirModuleInfosVariables().RubriqueEstDansFamilles(RubCode, Familles);
}

QString TParamPaie::ListeRubriques(const QString& Familles) {
    return ObtenirModuleInfosVariables().ListeRubriquesFamilles(Familles);
}

// ---- Vintages

int MillesimePaieEnCours() {
    // Zero stands for "no payroll data module yet"; existence is tested before the module is asked
    // for its vintage.
    return DataModuleBDDPaieCree() ? DataModuleBDDPaie().Millesime() : 0;
}

// Scans the payroll folder of the dossier for the highest year found in a file name, without
// opening a database. Gives 0 when no file carries a year.
int DernierMillesimePaie(const QString& Dossier) {
    QStringList fichiers;
    ListerFichiers(RepertoireDossier(RepPaie, Dossier), QStringLiteral("D_PAIE*.MDB"), fichiers);
    int dernier = 0;
    for (const QString& f : fichiers) {
        // "D_PAIE" fills positions 0 to 5, so the year starts at 6: "D_PAIE2023.MDB" gives "2023".
        const QString annee = QFileInfo(f).fileName().mid(6, 4);
        // A name too short to hold four characters after the prefix is refused here, before its
        // digits are looked at.
        bool chiffres = annee.size() == 4;
        for (QChar c : annee)
            chiffres = chiffres && c >= u'0' && c <= u'9';
        // Other files of the mask ("D_PAIE_OLD.MDB") are no vintage.
        if (chiffres)
            dernier = std::max(dernier, annee.toInt());
    }
    return dernier;
}

// Maps a year to one of the databases held by the data module, relative to its current vintage M.
// With M = 2024, 2024 gives the current base, 2020 to 2023 one of the past bases, and 2025 the
// next one if the caller allows it; other years raise EGestion. The reference points into the data
// module, so the caller must not keep it longer than the module lives.
TZuvDataBase& BaseDeDonneesMillesime(int Annee, bool AnneeSuivante) {
    TDataModuleBDDPaie& m = DataModuleBDDPaie();
    const int M = m.Millesime();
    if (Annee == M)
        return m.DatabaseD_PAIE;
    // Without AnneeSuivante the year M + 1 falls through to the exception below, so a caller has
    // to ask for next year's base explicitly.
    if (Annee == M + 1 && AnneeSuivante)
        return m.DatabaseD_PAIE_NP1;
    // The past bases are numbered by distance: for M = 2024, year 2022 asks for number 2. The
    // range stops at four years back.
    if (Annee >= M - 4 && Annee < M)
        return m.ObtenirDataBaseNM(M - Annee);
    throw EGestion(QStringLiteral("Millésime \"%1\" non géré !").arg(Annee));
}

// ---- Periods

namespace {
// The shift of the dossier open in the payroll data module.
bool PaieOuverteDecalee() {
    TZuvTable* p = DataModuleBDDPaie().TablePARAMETRE();
    // A PARAMETRE table that is closed or has no row counts as "not shifted"; both tests must come
    // before the field is read.
    return p->Active() && !p->IsEmpty() && p->FieldByName(QStringLiteral("PAR_PAIE_DECAL"))->AsBoolean();
}
} // namespace

// The shift comes from the dossier open now, whatever Millesime is passed, so a past vintage is
// computed with today's setting.
void MoisAnneePeriodePaie(int Periode, int Millesime, int& Mois, int& Annee) {
    MoisAnneePeriode(Periode, Millesime, PaieOuverteDecalee(), Mois, Annee);
}

TPeriode BornesPeriodeMillesime(int Periode, int Millesime) {
    return BornesPeriode(Periode, Millesime, PaieOuverteDecalee());
}

TPeriode BornesPeriodePaie(int Periode) {
    return BornesPeriodeMillesime(Periode, MillesimePaieEnCours());
}

// Reads the progress text backwards, one character per month, and returns the last month marked F
// or V, or 0 when there is none. Earlier gaps do not matter: "VV F" gives 4, although month 3 is
// blank.
int DernierePeriodeAvancement(const QString& Avancement) {
    // Positions past the end of a short text are months not done.
    for (int p = std::min<int>(12, int(Avancement.size())); p >= 1; --p)
        if (Avancement.at(p - 1) == u'F' || Avancement.at(p - 1) == u'V')
            return p;
    // Zero is what lets PeriodeSuivanteEtablissement add 1 and land on January for an
    // establishment with nothing done.
    return 0;
}

// Reads the progress text of one establishment in the given base. Months marked F count as well as
// those marked V, because the answer comes from DernierePeriodeAvancement. An unknown code raises
// EGestion rather than giving 0, which would look like a year not started.
int DernierePeriodeValidee(const QString& EtaCode, const QString& Base) {
    auto q =
        CreerObjetRequete(Base, QStringLiteral("SELECT ETA_AVANC FROM ETABLISSEMENT WHERE (ETA_CODE = %1)")
                                    .arg(LitteralTexteJet(EtaCode)));
    if (q->IsEmpty())
        throw EGestion(QStringLiteral("Etablissement \"%1\" non trouvé !").arg(EtaCode));
    return DernierePeriodeAvancement(q->FieldByName(QStringLiteral("ETA_AVANC"))->AsString());
}

int PeriodeSuivanteEtablissement(const QString& EtaCode, const QString& Base) {
    const int suivante = DernierePeriodeValidee(EtaCode, Base) + 1;
    // After period 12 there is no next period in the vintage, and 0 says so: 12 + 1 = 13 becomes
    // 0.
    return suivante > 12 ? 0 : suivante;
}

// ---- Labels and establishments

void LibelleVariable(int CodeVar, QChar TypeLibelle, const QString& EtaCode, QString& Libelle,
                     bool SansDossier) {
    // The search runs from the most specific source to the most general and stops at the first
    // label found. Cleared first, Libelle stays empty when no source has one, which for types
    // other than 'B' happens as soon as the dossier's own labels fail or are skipped.
    Libelle.clear();
    TDataModuleBDDPaie& m = DataModuleBDDPaie();
    const QString type(TypeLibelle);
    const bool variablePaie = TypeLibelle == u'B';
    // Leaves valeur untouched when the table is closed or the key is missing, so failed attempts
    // can be chained with || and only a found row changes the label.
    const auto lire = [](TZuvTable* t, const QVariantList& cle, const char* champ, QString& valeur) {
        if (!t->Active() || !t->FindKey(cle, false))
            return false;
        valeur = t->FieldByName(QString::fromLatin1(champ))->AsString();
        return true;
    };
    if (!SansDossier && DossierOuvert()) {
        TZuvTable* libelles = m.TableLIBELLEDossier();
        // The establishment's own label is tried before the one stored under an empty
        // establishment code, which serves the whole dossier. Swapping the two would hide the
        // specific labels.
        const bool trouve = lire(libelles, {EtaCode, type, CodeVar}, "LIB_LIB", Libelle) ||
                            lire(libelles, {QString(), type, CodeVar}, "LIB_LIB", Libelle);
        if (!trouve) {
            if (!variablePaie)
                return;
            // The label of the establishment's fund line for that rubrique.
            QString caisse;
            // This detour takes two steps: the dossier's line gives the fund code, then the common
            // table gives the label of that fund for the rubrique. It is taken only when no
            // dossier label row exists; a row found with an empty text goes straight to the common
            // labels below.
            TZuvTable* lignes = m.TableLIGNE_CAISSEDossier();
            if (lire(lignes, {EtaCode, CodeVar}, "TB_CODE", caisse) ||
                lire(lignes, {QString(), CodeVar}, "TB_CODE", caisse))
                lire(m.TableLIGNE_CAISSECommun(), {caisse, CodeVar}, "PODC_LIB", Libelle);
        }
    }
    // Only type 'B' goes on to the common labels; other types end here with what the dossier gave.
    if (!Libelle.isEmpty() || !variablePaie)
        return;
    // The rubrique's own name is the last resort, used only when the common table has no row for
    // the code.
    if (!lire(m.TableLIBELLECommun(), {type, CodeVar}, "LIB_LIB", Libelle))
        Libelle = ObtenirModuleInfosVariables().LibelleRubrique(CodeVar).trimmed();
}

QString CodeDossierEtablissement(const QString& EtaCode) {
    // "#DOS" marks the establishment that stands for the dossier itself; other codes are taken as
    // dossier codes of their own, which is how the update below finds their address.
    return EtaCode == u"#DOS" ? CodeDossierCourant() : EtaCode;
}

// Brings the establishments into line with the dossiers of the common base: SIREN for each row,
// then name, address and bank where a dossier of the same SIREN exists under the establishment's
// code. The caller may pass its own data set, which is walked from first to last and left at its
// end; with null, the ETABLISSEMENT table is opened here and released on return.
void MettreAJourEtablissementsDossier(TMemDataSet* Etablissements) {
    const QString commun = kCCommun;
    std::unique_ptr<TZuvTable> table;
    // The local pointer keeps the table alive until the function returns, while the raw pointer
    // serves both cases below.
    if (!Etablissements) {
        table = tableParCle(kDPaie, QStringLiteral("ETABLISSEMENT"));
        Etablissements = table.get();
    }
    auto dossiers = tableParCle(commun, QStringLiteral("DOSSIER"));
    auto banques = tableParCle(commun, QStringLiteral("BANQUE"));
    const QString cabinet = CodeCabinetCourant(), dossier = CodeDossierCourant();
    if (!dossiers->FindKey(QVariantList{cabinet, dossier}, false))
        throw EGestion(QStringLiteral("Dossier \"%1 %2\" non trouvé !").arg(cabinet, dossier));
    // Copied into a string now, because the loop moves the cursor of the same DOSSIER table to
    // other records. An empty SIREN ends the work before a row is touched, so the SIRENs already
    // stored are not wiped.
    const QString siren = dossiers->FieldByName(QStringLiteral("DOS_SIREN"))->AsString();
    if (siren.isEmpty())
        return;
    const auto champ = [](TMemDataSet* t, const char* nom) {
        return t->FieldByName(QString::fromLatin1(nom));
    };
    // Establishment column <- dossier column.
    static const std::pair<const char*, const char*> adresse[] = {
        {"ETA_NUM_VOIE", "DOS_NUM_VOIE"}, {"ETA_NAT_VOIE", "DOS_NAT_VOIE"},
        {"ETA_CPLT", "DOS_CPLT"},         {"ETA_HAMEAU", "DOS_HAMEAU"},
        {"ETA_POSTAL", "DOS_POSTAL"},     {"ETA_BUREAU", "DOS_BUREAU"},
        {"ETA_PAYS", "DOS_PAYS"},         {"ETA_TEL", "DOS_TEL"},
        {"ETA_FAX", "DOS_FAX"},           {"ETA_NIC", "DOS_NIC"},
        {"ETA_APE", "DOS_NAF"},           {"ETA_ACT_PRAT", "DOS_PROFESSION"},
        {"ETA_EMAIL", "DOS_ADR_EMAIL"},   {"ETA_INSEE", "DOS_INSEE"}};
    // The rows are posted within one transaction on the current payroll base, and it is validated
    // only once the loop has gone through them all.
    TBlocTransactionnel bloc(DataModuleBDDPaie().DatabaseD_PAIE);
    for (Etablissements->First(); !Etablissements->Eof(); Etablissements->Next()) {
        // The bank code is read before the row is changed, since the tests below need to know what
        // the establishment had at the start.
        const int banque = champ(Etablissements, "BQE_CODE")->AsInteger();
        const QString code = CodeDossierEtablissement(champ(Etablissements, "ETA_CODE")->AsString());
        Etablissements->Edit();
        champ(Etablissements, "ETA_SIREN")->SetAsString(siren);
        // A dossier with the same code but another SIREN is a different company, so its name and
        // address must not be copied. The row then keeps its own address and only receives the
        // SIREN.
        if (dossiers->FindKey(QVariantList{cabinet, code}, false) &&
            champ(dossiers.get(), "DOS_SIREN")->AsString() == siren) {
            champ(Etablissements, "ETA_RS")->SetAsString(NomDossier(cabinet, code));
            for (const auto& [eta, dos] : adresse)
                champ(Etablissements, eta)->SetAsString(champ(dossiers.get(), dos)->AsString());
            // A bank already chosen for the establishment is kept; the dossier's bank only fills a
            // gap.
            if (banque == 0)
                champ(Etablissements, "BQE_CODE")
                    ->SetAsInteger(champ(dossiers.get(), "BQE_CODE")->AsInteger());
        } else if (banque != 0 && !banques->FindKey(QVariantList{banque}, false)) {
            // Without a matching dossier to draw from, a bank code missing from the common BANQUE
            // table is reset to 0, meaning no bank.
            champ(Etablissements, "BQE_CODE")->SetAsInteger(0);
        }
        Etablissements->Post();
    }
    bloc.Valider();
}

// ---- Currency

void ConvertirMontantsLigneBulletin(int RubCode, std::array<Monnaie, 10>& Montants, QChar Monnaie) {
    // Ten flags, one per amount and false by default, so a rubrique without a "CFE" line leaves
    // the ten amounts as they came.
    std::array<bool, 10> convertir{};
    // Rubrique 9951 has its flags read from the line of 9950.
    const int rubrique = RubCode == 9951 ? 9950 : RubCode;
    TCacheRubriquesPaie& cache = ObtenirModuleInfosVariables();
    auto q = CreerObjetRequete(
        cache.TrouverBDDRubrique(rubrique),
        QStringLiteral("SELECT LR_R1, LR_R2, LR_R3 FROM LIGNE_RUBRIQUE WHERE (RUB_CODE = %1) "
                       "AND (LR_OPE = \"CFE\")")
            .arg(rubrique));
    if (!q->IsEmpty()) {
        // Zero padding keeps each digit at its place. The number 10 read over three digits must
        // become "010"; written as "10" it would shift the flags that follow.
        const auto chiffres = [&](const char* champ, int largeur) {
            return QStringLiteral("%1").arg(q->FieldByName(QString::fromLatin1(champ))->AsInteger(), largeur,
                                            10, QChar(u'0'));
        };
        // The three columns form ten digits, one per amount. With 101, 10 and 1 the text is "101"
        // + "010" + "0001", so the amounts at indexes 0, 2, 4 and 9 are converted and the others
        // are left alone.
        const QString indicateurs = chiffres("LR_R1", 3) + chiffres("LR_R2", 3) + chiffres("LR_R3", 4);
        for (int k = 0; k < 10 && k < indicateurs.size(); ++k)
            convertir[size_t(k)] = indicateurs.at(k) == u'1';
    }
    // Conversion is done in place, after the flags are complete; calling this twice on the same
    // amounts would convert them twice.
    for (int k = 0; k < 10; ++k)
        if (convertir[size_t(k)])
            Montants[size_t(k)] = ConvertirEuroFranc(Monnaie, Montants[size_t(k)]);
}

// ---- Constant tables

const std::array<TEnregGrille, 19> GrillesParametres = {{
    {"AGE", "Âge", 110, 0, 99},
    {"BRUT", "Brut", 1, 0, 99},
    {"CATEGORIE", "Catégorie", 113, 1, 4},
    {"COEFFICIENT", "Coefficient", 117, 0, 4},
    {"COEFFPART", "Coeff. prof. particulière", 19, 0, 99},
    {"ECHELON", "Echelon", 114, 2, 10},
    {"INDICEPROPAR", "Indice prof. particulière", 20, 0, 99},
    {"JCALENDMOIS", "Nb jour calendaire du mois", 111, 0, 99},
    {"MOISANCIEN", "Nb mois ancienneté", 112, 0, 99},
    {"NIVEAU", "Niveau", 115, 3, 4},
    {"POSITION", "Position", 116, 4, 4},
    {"TAUXABATT", "Taux d'abattement", 118, 0, 99},
    {"CARTEORANGE", "Carte orange", 106, 0, 99},
    {"MOISANCPROF", "Nb mois ancienneté dans la profession", 120, 0, 99},
    {"QUALIF", "Qualification", 121, 5, 10},
    {"PARAMETRAGE", "Autres", 0, 0, 99},
    {"NIVEAUFORMATION", "Niveau de formation", 131, 3, 4},
    {"SANSAVECBAC", "Niveau de formation", 131, 3, 4},
    {"LANGUES", "Nombre de langues vivantes", 133, 0, 99},
}};

// The size is part of the type: adding a code means raising 23 here and in the matching
// declaration, while removing one without lowering it would leave a null pointer at the end.
const std::array<const char*, 23> CodesFamillesRubriques = {"ACTION_EXONERATION",
                                                            "AVANTAGE_INDEMNITE",
                                                            "BONIFICATION",
                                                            "DADS_FISCALE_SOCIALE",
                                                            "DADS_GEN_ACTIVITE",
                                                            "DADS_GEN_ETABLISSEMENT",
                                                            "DADS_GEN_HONORAIRE",
                                                            "DADS_TAXE_ETABLISSEMENT",
                                                            "MONTANT_HONORAIRE",
                                                            "MONTANT_ISOLE",
                                                            "MONTANT_SPECIFIQUE",
                                                            "OPS_ACTIVITE",
                                                            "PRIME_VERSEE",
                                                            "SITUATION_PARTICULIERE",
                                                            "STOCK_OPTION",
                                                            "DADS_GEN_EVOLUTION",
                                                            "ELEM_REM_IP",
                                                            "BASE_SPECIF_IP",
                                                            "REMUNERATION_HORS_SALAIRE",
                                                            "RAPPEL_PAIE",
                                                            "UNITE_TEMPS_TVL",
                                                            "REALISATION_PREAVIS",
                                                            "ASS_BRUT"};

const std::array<const char*, 6> ModelesBulletinClarifies = {
    "BULLETIN AVEC CHEQUE_clarifie", "BULLETIN_clarifie",          "BULLETIN_CP_PRIS_RTT_clarifie",
    "BULLETIN_CP_RTT_clarifie",      "BULLETIN_CPGLOBAL_clarifie", "BULLETIN_CPGLOBAL_RTT_clarifie"};

const std::array<const char*, 11> SecteursPaie = {"ARTISAN - COMMERCANT",
                                                  "AUTOMOBILE",
                                                  "AUTRES",
                                                  "BATIMENT",
                                                  "CAS GENERAL",
                                                  "EMPLOIS FAMILIAUX",
                                                  "ETRANGERS / EXPATRIES",
                                                  "HOTEL- CAFE- RESTAURANT",
                                                  "MSA",
                                                  "SANTE/SERVICE A PERSONNE",
                                                  "TRANSPORT"};

const std::array<const char*, 11> CodesAbreges = {"AM",   "C1",   "D1", "N1", "ER", "B2",
                                                  "ERB1", "AMER", "C2", "EP", "D2"};

// ---- Variable writer

QString& TRecordVar::Montant(int Element) {
    // Elements count from 1, and a number out of range is clamped instead of refused: 0 gives
    // BaseSal and 11 gives Elt10. The result refers to the member itself, so assigning to it
    // changes the record.
    QString* const montants[] = {&BaseSal, &TxSal, &MtSal, &BasePat, &TxPat,
                                 &MtPat,   &Elt7,  &Elt8,  &Elt9,    &Elt10};
    return *montants[std::clamp(Element, 1, 10) - 1];
}

QString& TRecordVar::Grille(int Element) {
    // Only the first six elements can have a grid. A higher number would land on GriMtPat through
    // the clamp, which is why loops over ten elements test e <= 6 before calling this.
    QString* const grilles[] = {&GriBaseSal, &GriTxSal, &GriMtSal, &GriBasePat, &GriTxPat, &GriMtPat};
    return *grilles[std::clamp(Element, 1, 6) - 1];
}

namespace {

// Joins the parts of the cache keys. An empty part still leaves its separators, so keys with
// different parts missing stay distinct.
const QString kSeparateurCle = QStringLiteral("£¤");
// Serves twice: in a record it means "no amount of its own", and it is pasted as it stands into
// the INSERT, where it becomes the SQL NULL.
const QString kNull = QStringLiteral("NULL");
// Passed as the grid entry, this text means "leave the stored grid alone", unlike an empty text,
// which is an entry in its own right.
const QString kGrilleOrigine = QStringLiteral("@ORIGINE");

// The cache is reached through its general interface, while the writer needs calls of the fuller
// type, such as Init and InfosVariableCaisse. When another implementation is in place the cast
// gives null, turned here into a clear error.
TModuleInfosVariables& moduleInfosVariables() {
    auto* module = dynamic_cast<TModuleInfosVariables*>(&ObtenirModuleInfosVariables());
    if (!module)
        throw EGestion(QStringLiteral("Le cache des variables de paie n'est pas disponible !"));
    return *module;
}

// The upper level's values as the row's texts: an amount zero and marked empty is inherited.
TRecordVar recordDepuisInfos(const TInfosVariable& infos) {
    TRecordVar r;
    r.LibVar = infos.VarLib;
    for (int e = 1; e <= 10; ++e) {
        const size_t k = size_t(e - 1);
        // A plain zero is a real value and is written as an amount; only a zero flagged in
        // ZeroNull becomes NULL. Without the flag an upper level's true 0 could not be told from
        // nothing.
        r.Montant(e) = infos.ZeroNull[k] && infos.Montants[k] == Monnaie()
                           ? kNull
                           : MontantEnTexteSQL(infos.Montants[k]);
    }
    for (int e = 1; e <= 6; ++e)
        r.Grille(e) = infos.GriCode[size_t(e - 1)];
    r.ListeBaseSal = infos.RubsTot[0];
    r.ListeTxSal = infos.RubsTot[1];
    r.TCPP = infos.TCPP;
    r.CRDS = infos.CRDS;
    r.ForfSoc = infos.ForfaitSocial;
    r.ForfSoc16 = infos.ForfaitSocial16;
    r.RegleMaintien = infos.RegleMaintien;
    r.RegleDixieme = infos.RegleDixieme;
    r.BaseCotis = infos.BaseCotis;
    return r;
}

// The amount entered, written for SQL; EGestion when it is not an amount.
QString montantSaisi(const QString& valeur) {
    // The conversion's own exception is replaced by an EGestion that quotes the text typed.
    try {
        return MontantEnTexteSQL(TexteEnMontant(valeur));
    } catch (const Exception&) {
        throw EGestion(QStringLiteral("Valeur numérique attendu \"%1\"").arg(valeur));
    }
}

// Whether the row holds nothing of its own: no label, amount, grid or list.
bool sansValeurPropre(TRecordVar& r) {
    if (!r.LibVar.isEmpty() || !r.ListeBaseSal.isEmpty() || !r.ListeTxSal.isEmpty())
        return false;
    // Only elements 1 to 6 are looked at. Elements 7 to 10 do not make a row worth keeping, which
    // matters because LireVariableStockee gives each new row of a known rubrique an Elt8 of 100.
    for (int e = 1; e <= 6; ++e)
        if (r.Montant(e) != kNull || !r.Grille(e).isEmpty())
            return false;
    return true;
}

// Whether the row carries settings of its own that the entry does not touch: rule flags other
// than the level above's, or the codes, dates and counts a stored row was given elsewhere. Such a
// row is written again even when the entered element adds nothing.
bool porteReglagesPropres(const TRecordVar& r, const TRecordVar& sup) {
    return r.RegleDixieme != sup.RegleDixieme || r.RegleMaintien != sup.RegleMaintien ||
           !r.CodePopulation.isEmpty() || !r.CodeOption.isEmpty() || !r.TypeBase.isEmpty() ||
           r.DateRatDeb != 0 || r.DateRatFin != 0 || r.DateVersOrigine != 0 || r.BaseCotis != 0 ||
           r.NbrJoursPss != 0;
}

// "DATESERIAL(y, m, d)" of a day number; no date gives the origin day.
QString dateSerie(double jour) {
    // Day 0 becomes DATESERIAL(1899, 12, 30), the zero of Access dates, so a date read as 0 goes
    // back in as the same day number.
    const QDate d = jour == 0 ? QDate(1899, 12, 30) : JourEnDate(jour);
    return QStringLiteral("DATESERIAL(%1, %2, %3)").arg(d.year()).arg(d.month()).arg(d.day());
}

} // namespace

TGestionVariable::TGestionVariable() : TableETAB(tableParCle(kDPaie, QStringLiteral("ETABLISSEMENT"))) {
    // The cache is initialised again each time a writer is created, before its first upper-level
    // lookup.
    moduleInfosVariables().Init();
}

TGestionVariable::~TGestionVariable() = default;

// Fills RecordVarSup with what the variable would be without a row of its own. It first finds the
// fund code for the establishment and rubrique, then the PC_CODE of the activity or establishment,
// and finally asks the variable cache. Each stage is memoized, so a long series of entries does
// not repeat the queries. The vintage is not part of the keys: one writer must serve a single
// vintage.
void TGestionVariable::ChargerVariableSuperieure(int ActCode, int RubCode, int Periode,
                                                 const QString& EtabCode) {
    TDataModuleBDDPaie& paie = DataModuleBDDPaie();
    const QString cleCaisse = EtabCode + kSeparateurCle + QString::number(RubCode);
    auto caisse = ListeActEtab.find(cleCaisse);
    if (caisse == ListeActEtab.end()) {
        QString fonds;
        if (TZuvTable* lignes = paie.TableLIGNE_CAISSEDossier(); lignes && lignes->Active()) {
            // The line of the establishment wins over the one stored under an empty establishment
            // code. When neither exists the empty fund is memoized too, so the search is not
            // repeated.
            if (lignes->FindKey({EtabCode, RubCode}) || lignes->FindKey({QString(), RubCode}))
                fonds = lignes->FieldByName(QStringLiteral("TB_CODE"))->AsString();
        }
        caisse = ListeActEtab.emplace(cleCaisse, fonds).first;
    }
    const QString fonds = caisse->second;
    // An activity's key starts with the separator, so that it never meets an establishment code.
    const QString cleAccord = ActCode != 0 ? kSeparateurCle + QString::number(ActCode) : EtabCode;
    // Both kinds of lookup share one map. The fund's key has the rubrique after the separator, so
    // it differs from the bare establishment code used here.
    auto accord = ListeActEtab.find(cleAccord);
    if (accord == ListeActEtab.end()) {
        const QString sql =
            ActCode != 0 ? QStringLiteral("SELECT PC_CODE FROM ACTIVITE WHERE (ACT_CODE = %1)").arg(ActCode)
                         : QStringLiteral("SELECT PC_CODE FROM ETABLISSEMENT WHERE (ETA_CODE = %1)")
                               .arg(LitteralTexteJet(EtabCode));
        auto q = CreerObjetRequete(kDPaie, sql);
        accord = ListeActEtab
                     .emplace(cleAccord,
                              q->Eof() ? QString() : q->FieldByName(QStringLiteral("PC_CODE"))->AsString())
                     .first;
    }
    const QString convention = accord->second;
    // The establishment enters the key only for an activity, whose upper level depends on it. For
    // an establishment the level above is that of the fund, so establishments with the same fund
    // and PC_CODE share the entry: rubrique 105, period 3 and fund F1 give 105, 3, an empty part,
    // F1 and the PC_CODE.
    const QString cle = QStringList{QString::number(RubCode), QString::number(Periode),
                                    ActCode != 0 ? EtabCode : QString(), fonds, convention}
                            .join(kSeparateurCle);
    if (auto it = ListeVarSup.find(cle); it != ListeVarSup.end()) {
        RecordVarSup = it->second;
        return;
    }
    TModuleInfosVariables& infos = moduleInfosVariables();
    const int millesime = paie.Millesime();
    // An activity inherits from its establishment, and an establishment from its fund; ActCode 0
    // selects the second case.
    RecordVarSup = recordDepuisInfos(
        ActCode != 0 ? infos.InfosVariableEtablissement(RubCode, millesime, Periode, EtabCode, convention,
                                                        fonds, nullptr, false)
                     : infos.InfosVariableCaisse(RubCode, millesime, Periode, fonds));
    ListeVarSup.emplace(cle, RecordVarSup);
}

// Returns the row stored for exactly this period, or a fresh record with the rubrique's default
// rules when there is none. An activity's rows are searched by ACT_CODE alone, an establishment's
// by ETA_CODE.
TRecordVar TGestionVariable::LireVariableStockee(int ActCode, int RubCode, int Periode,
                                                 const QString& EtabCode) {
    TRecordVar r;
    auto q = CreerObjetRequete(
        kDPaie,
        ActCode != 0
            ? QStringLiteral(
                  "SELECT * FROM VARIABLE WHERE ((ACT_CODE = %1) AND (VAR_CODE = %2) AND (VAR_PERIODE = %3))")
                  .arg(ActCode)
                  .arg(RubCode)
                  .arg(Periode)
            : QStringLiteral(
                  "SELECT * FROM VARIABLE WHERE ((ETA_CODE = %1) AND (VAR_CODE = %2) AND (VAR_PERIODE = %3))")
                  .arg(LitteralTexteJet(EtabCode), QString::number(RubCode), QString::number(Periode)));
    auto champ = [&q](const char* nom) { return q->FieldByName(QString::fromLatin1(nom)); };
    if (!q->Eof()) {
        r.LibVar = champ("VAR_LIB")->AsString();
        r.TCPP = champ("VAR_TCPP")->AsBoolean();
        r.CRDS = champ("VAR_CRDS")->AsBoolean();
        r.ForfSoc = champ("VAR_FORF_SOC")->AsBoolean();
        r.ForfSoc16 = champ("VAR_FORF_SOC_16")->AsBoolean();
        r.RegleDixieme = champ("VAR_REGLE_DIXIEME")->AsBoolean();
        r.RegleMaintien = champ("VAR_REGLE_MAINTIEN")->AsBoolean();
        r.BaseCotis = champ("VAR_BASE_COTIS")->AsInteger();
        r.DateRatDeb = champ("VAR_DATE_RAT_DEB")->AsDateTime();
        r.DateRatFin = champ("VAR_DATE_RAT_FIN")->AsDateTime();
        r.DateVersOrigine = champ("VAR_DATE_VERS_ORIGINE")->AsDateTime();
        r.CodePopulation = champ("VAR_CODE_POPULATION")->AsString();
        r.CodeOption = champ("VAR_CODE_OPTION")->AsString();
        r.TypeBase = champ("VAR_TYPE_BASE")->AsString();
        r.NbrJoursPss = champ("VAR_NBR_JOURS_PSS")->AsInteger();
        // Within a stored element a list wins over a grid and a grid over an amount.
        static const char* const kMontants[] = {"VAR_BASE_SAL", "VAR_TX_SAL", "VAR_MT_SAL", "VAR_BASE_PAT",
                                                "VAR_TX_PAT",   "VAR_MT_PAT", "VAR_ELT_7",  "VAR_ELT_8",
                                                "VAR_ELT_9",    "VAR_ELT_10"};
        static const char* const kGrilles[] = {"GRI_BASE_SAL", "GRI_TX_SAL", "GRI_MT_SAL",
                                               "GRI_BASE_PAT", "GRI_TX_PAT", "GRI_MT_PAT"};
        static const char* const kListes[] = {"VAR_BASE_SAL_RUB_SELECT", "VAR_TX_SAL_RUB_SELECT"};
        // Not static, unlike the name tables: these pointers aim at the record of the current
        // call.
        QString* const listes[] = {&r.ListeBaseSal, &r.ListeTxSal};
        for (int e = 1; e <= 10; ++e) {
            if (e <= 2) {
                if (const QString liste = champ(kListes[e - 1])->AsString(); !liste.isEmpty()) {
                    *listes[e - 1] = liste;
                    // Skips the grid and the amount, so an amount lying beside a list in the table
                    // is left out of the record and will not be written back.
                    continue;
                }
            }
            if (e <= 6) {
                if (const QString grille = champ(kGrilles[e - 1])->AsString(); !grille.isEmpty()) {
                    r.Grille(e) = grille;
                    continue;
                }
            }
            // A null column keeps the record's initial text, whereas a stored 0 is read as an
            // amount.
            if (TField* f = champ(kMontants[e - 1]); !f->IsNull())
                r.Montant(e) = MontantEnTexteSQL(f->AsCurrency());
        }
        return r;
    }
    // A new row takes the rubrique's rules from its charge type, the firm's rubrique first.
    const QString sql =
        QStringLiteral("SELECT RUB_TYPE_CHARGE FROM RUBRIQUE WHERE (RUB_CODE = %1)").arg(RubCode);
    auto type = CreerObjetRequete(kCPaie, sql);
    // The second base is asked only when the first has no such rubrique. If neither knows it, the
    // record keeps its initial rules and receives no Elt8.
    if (type->Eof())
        type = CreerObjetRequete(kCPaieCD, sql);
    if (!type->Eof()) {
        const QString t = type->FieldByName(QStringLiteral("RUB_TYPE_CHARGE"))->AsString();
        // Type 1 sets the tenth rule, 2 the maintenance rule and 3 both; any other type sets
        // neither.
        r.RegleDixieme = t == u"1" || t == u"3";
        r.RegleMaintien = t == u"2" || t == u"3";
        r.Elt8 = QStringLiteral("100");
    }
    return r;
}

// Changes one element of a variable and rewrites its rows from Periode on. Element 0 is the label,
// 1 to 6 are amounts that may use a grid, 1 and 2 also a list, 11 and 12 the two rule flags.
// Returns true once the rows are rewritten, even if nothing had to be inserted, and false only for
// a validated period with IgnorerErreur. An unknown establishment or a bad amount raises EGestion
// even then. The checks come before the first change to the base.
bool TGestionVariable::MAJVariable(int ActCode, int RubCode, int Periode, int Element,
                                   const QString& EtabCode, const QString& Nature,
                                   const QString& GrilleEntree, const QString& ValeurEntree,
                                   bool IgnorerErreur, QChar Origine, const QString& ListeEntree) {
    if (!TableETAB->Active())
        TableETAB->Open();
    if (!TableETAB->FindKey({EtabCode}))
        throw EGestion(QStringLiteral("L'établissement \"%1\" n'existe pas !").arg(EtabCode));
    const QString avancement = TableETAB->FieldByName(QStringLiteral("ETA_AVANC"))->AsString();
    // Only V blocks the entry; a month marked F can still be changed. The test looks at the
    // starting period alone, and a position past the end of the text counts as not validated.
    if (Periode >= 1 && Periode <= avancement.size() && avancement.at(Periode - 1) == u'V') {
        if (IgnorerErreur)
            return false;
        throw EGestion(QStringLiteral("L'établissement \"%1\" est validé pour la période %2 !")
                           .arg(EtabCode, QString::number(Periode)));
    }
    // Amounts are entered with the local decimal separator and written with ".".
    const bool estMontant = Element >= 1 && Element <= 10;
    QString valeur = estMontant ? ValeurEntree.trimmed() : ValeurEntree;
    // With a grid or a list the amount is not used for these elements, so this check applies only
    // when the value stands alone.
    if (Element >= 1 && Element <= 6 && GrilleEntree.isEmpty() && ListeEntree.isEmpty() &&
        !valeur.isEmpty() && !EstNumerique(valeur))
        throw EGestion(QStringLiteral("Valeur numérique attendu \"%1\"").arg(valeur));
    // Puts the entry in the same written form as the record's amounts. The comparisons with the
    // upper level below are between texts, so "12,50" and "12.50" must end up identical to be seen
    // as the same amount.
    if (estMontant && !valeur.isEmpty())
        valeur = montantSaisi(valeur);

    ChargerVariableSuperieure(ActCode, RubCode, Periode, EtabCode);
    TRecordVar& sup = RecordVarSup;
    TRecordVar r = LireVariableStockee(ActCode, RubCode, Periode, EtabCode);
    // Nature "T" covers the single period entered; any other carries on to the end of the year.
    // From period 3, that is one row against ten, for periods 3 to 12.
    const int derniere = Nature == u"T" ? Periode : 12;

    const bool avecGrille = !GrilleEntree.isEmpty();
    const bool avecListe = !ListeEntree.isEmpty();
    const bool grilleRemplace = GrilleEntree != kGrilleOrigine;
    switch (Element) {
    case 0:
        // A label equal to the upper level's is stored empty, so that a later change above still
        // reaches this row.
        r.LibVar = !valeur.isEmpty() && valeur != sup.LibVar ? valeur : QString();
        break;
    case 1:
    case 2: {
        // Starting from NULL makes inheritance the default: an empty entry, or one equal to the
        // upper level's amount, leaves no amount behind. The new list replaces the stored one in
        // the same way, so an entry without a list removes it.
        r.Montant(Element) = kNull;
        (Element == 1 ? r.ListeBaseSal : r.ListeTxSal) = ListeEntree;
        // A list excludes a grid, in line with the reading order of LireVariableStockee, which
        // would ignore the grid anyway.
        if (avecListe)
            r.Grille(Element).clear();
        // The base keeps its stored grid when the upper level's is entered; the rate takes any.
        else if (grilleRemplace && (Element == 2 || GrilleEntree != sup.Grille(Element)))
            r.Grille(Element) = GrilleEntree;
        // The amount is kept only when neither grid nor list was entered. "@ORIGINE" counts as a
        // grid here, so it leaves the amount NULL while the stored grid stays.
        if (!avecGrille && !avecListe && !valeur.isEmpty() && valeur != sup.Montant(Element))
            r.Montant(Element) = valeur;
        break;
    }
    case 3:
    case 4:
    case 5:
    case 6:
        r.Montant(Element) = kNull;
        // For these elements an empty grid entry erases the stored grid, which lets a plain amount
        // take over.
        if (grilleRemplace)
            r.Grille(Element) = GrilleEntree;
        if (!avecGrille && !valeur.isEmpty() && valeur != sup.Montant(Element))
            r.Montant(Element) = valeur;
        break;
    case 11:
        // Only the word TRUE, in any case and with spaces around it, sets the flag; an empty or
        // different text clears it. The value was not trimmed earlier because 11 is not an amount.
        r.RegleDixieme = valeur.trimmed().toUpper() == u"TRUE";
        break;
    case 12:
        r.RegleMaintien = valeur.trimmed().toUpper() == u"TRUE";
        break;
    default: // 7 to 10: the row is rewritten as it is
        break;
    }

    TDataModuleBDDPaie& paie = DataModuleBDDPaie();
    std::optional<TBlocTransactionnel> bloc;
    // A caller that already opened a transaction stays in charge of it and can group several
    // entries; otherwise this call opens its own. Either way the DELETE and the INSERTs belong
    // together, since a failure between them would lose the rows.
    if (!AccesMoteur::BlocTransactionnelActif(paie.DatabaseD_PAIE.Moteur()))
        bloc.emplace(paie.DatabaseD_PAIE);
    // Removes the variable's rows from Periode to the end of the year, whatever the Nature. A "T"
    // entry on period 3 therefore also clears 4 to 12 and writes back only 3. Earlier periods are
    // not touched.
    ExecuterSQL(
        kDPaie,
        ActCode != 0
            ? QStringLiteral("DELETE * FROM VARIABLE WHERE ((ACT_CODE = %1) AND (VAR_PERIODE >= %2) AND "
                             "(VAR_CODE = %3))")
                  .arg(ActCode)
                  .arg(Periode)
                  .arg(RubCode)
            : QStringLiteral("DELETE * FROM VARIABLE WHERE ((ETA_CODE = %1) AND (VAR_PERIODE >= %2) AND "
                             "(VAR_CODE = %3))")
                  .arg(LitteralTexteJet(EtabCode), QString::number(Periode), QString::number(RubCode)));
    // A row that adds nothing to the level above is not written, and its absence is what makes the
    // variable inherit. Rubriques 100 to 119 are the exception: outside quick entry they get a row
    // even when it is empty.
    const bool vide = sansValeurPropre(r) && !porteReglagesPropres(r, sup);
    if (!vide || ((RubCode >= 100 && RubCode <= 119) && !FSaisieRapide)) {
        // Texts are bound: a label may hold quotes, brackets or colons.
        QStringList montants;
        // These ten texts are ready for SQL, either a number or NULL, and fill the ten amount
        // columns through the single mark %5. Their order must follow the column list, from
        // VAR_BASE_SAL to VAR_ELT_10.
        for (int e = 1; e <= 10; ++e)
            montants << r.Montant(e);
        // The first arg call fills %1 to %9 and the second %10 to %13, so a new mark has to be
        // numbered with this split in mind. Names after a colon are parameters bound below.
        auto q = CreerObjetRequete(
            kDPaie,
            QStringLiteral(
                "INSERT INTO VARIABLE (VAR_CODE, VAR_NAT, VAR_LIB, VAR_TCPP, VAR_FORF_SOC, VAR_CRDS, "
                "VAR_BASE_SAL, "
                "VAR_TX_SAL, VAR_MT_SAL, VAR_BASE_PAT, VAR_TX_PAT, VAR_MT_PAT, VAR_ELT_7, VAR_ELT_8, "
                "VAR_ELT_9, "
                "VAR_ELT_10, GRI_BASE_SAL, GRI_TX_SAL, GRI_MT_SAL, GRI_BASE_PAT, GRI_TX_PAT, GRI_MT_PAT, "
                "ACT_CODE, "
                "ETA_CODE, VAR_PERIODE, VAR_ORIGINE, VAR_REGLE_DIXIEME, VAR_REGLE_MAINTIEN, "
                "VAR_BASE_SAL_RUB_SELECT, VAR_TX_SAL_RUB_SELECT, VAR_DATE_RAT_DEB, VAR_DATE_RAT_FIN, "
                "VAR_DATE_VERS_ORIGINE, VAR_CODE_POPULATION, VAR_CODE_OPTION, VAR_TYPE_BASE, VAR_BASE_COTIS, "
                "VAR_NBR_JOURS_PSS) VALUES (%1, :NAT, :LIB, %2, %3, %4, %5, :G1, :G2, :G3, :G4, :G5, :G6, "
                "%6, "
                ":ETA, :PERIODE, :ORIGINE, %7, %8, :L1, :L2, %9, %10, %11, :POP, :OPT, :TB, %12, %13)")
                .arg(QString::number(RubCode), BooleenEnTexteAnglais(r.TCPP),
                     BooleenEnTexteAnglais(r.ForfSoc), BooleenEnTexteAnglais(r.CRDS),
                     montants.join(QStringLiteral(", ")), QString::number(ActCode),
                     BooleenEnTexteAnglais(r.RegleDixieme), BooleenEnTexteAnglais(r.RegleMaintien),
                     dateSerie(r.DateRatDeb))
                .arg(dateSerie(r.DateRatFin), dateSerie(r.DateVersOrigine), QString::number(r.BaseCotis),
                     QString::number(r.NbrJoursPss)),
            false, true);
        // An activity's row gets an empty establishment code, so the reads and deletes by ETA_CODE
        // do not pick it up. For an establishment it is ACT_CODE that holds 0.
        const std::pair<const char*, QString> textes[] = {{"NAT", Nature},
                                                          {"LIB", r.LibVar},
                                                          {"G1", r.GriBaseSal},
                                                          {"G2", r.GriTxSal},
                                                          {"G3", r.GriMtSal},
                                                          {"G4", r.GriBasePat},
                                                          {"G5", r.GriTxPat},
                                                          {"G6", r.GriMtPat},
                                                          {"ETA", ActCode != 0 ? QString() : EtabCode},
                                                          {"ORIGINE", QString(Origine)},
                                                          {"L1", r.ListeBaseSal},
                                                          {"L2", r.ListeTxSal},
                                                          {"POP", r.CodePopulation},
                                                          {"OPT", r.CodeOption},
                                                          {"TB", r.TypeBase}};
        for (const auto& [nom, texte] : textes)
            q->ParamByName(QString::fromLatin1(nom))->SetAsString(texte);
        // The bound texts stay the same from one run to the next; only the period changes, giving
        // one identical row per month.
        for (int periode = Periode; periode <= derniere; ++periode) {
            q->ParamByName(QStringLiteral("PERIODE"))->SetAsInteger(periode);
            q->ExecSQL();
        }
    }
    // Validated only if the transaction was opened here; with an outer one, the rows become final
    // when the caller validates.
    if (bloc)
        bloc->Valider();
    return true;
}

// Lists pairs of former and current SIRET, the former first. An office with several former numbers
// yields one pair for each, all with the same current number.
QList<std::pair<QString, QString>> AnciensSiretURSSAF() {
    QList<std::pair<QString, QString>> anciens;
    auto offices = CreerObjetRequete(
        kCPaieCD, QStringLiteral("SELECT * FROM LISTE_URSSAF WHERE (LU_ANC_SIRET <> \"\")"));
    // One field can hold several numbers, one per line. "\r\n" comes first in the pattern so that
    // a Windows line end counts as one break; blank lines are dropped in the loop.
    static const QRegularExpression finLigne(QStringLiteral("\r\n|\n|\r"));
    for (offices->First(); !offices->Eof(); offices->Next()) {
        const QString siret = offices->FieldByName(QStringLiteral("LU_SIRET"))->AsString();
        for (const QString& ancien :
             offices->FieldByName(QStringLiteral("LU_ANC_SIRET"))->AsString().split(finLigne))
            if (!ancien.isEmpty())
                anciens.append({ancien, siret});
    }
    return anciens;
}
