#include "payroll/U_Paie.h"
#include "payroll/D_BDDPaie.h"
#include "payroll/U_PeriodesDePaie.h"
#include "payroll/U_ServicesPaie.h"

#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/U_UtilsDiversFichiers.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

namespace {
const QString kDPaie = QStringLiteral("DB_D_PAIE");

// A table opened on its primary index (known once the table is open).
std::unique_ptr<TZuvTable> tableParCle(const QString& base, const QString& table) {
    auto t = CreerObjetTable(base, table, QString(), true, mcPartiel);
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
    return DataModuleBDDPaieCree() ? DataModuleBDDPaie().Millesime() : 0;
}

int DernierMillesimePaie(const QString& Dossier) {
    QStringList fichiers;
    ListerFichiers(RepPaie + u'/' + Dossier, QStringLiteral("D_PAIE*.MDB"), fichiers);
    int dernier = 0;
    for (const QString& f : fichiers) {
        const QString annee = QFileInfo(f).fileName().mid(6, 4);
        bool chiffres = annee.size() == 4;
        for (QChar c : annee)
            chiffres = chiffres && c >= u'0' && c <= u'9';
        // Other files of the mask ("D_PAIE_OLD.MDB") are no vintage.
        if (chiffres)
            dernier = std::max(dernier, annee.toInt());
    }
    return dernier;
}

TZuvDataBase& BaseDeDonneesMillesime(int Annee, bool AnneeSuivante) {
    TDataModuleBDDPaie& m = DataModuleBDDPaie();
    const int M = m.Millesime();
    if (Annee == M)
        return m.DatabaseD_PAIE;
    if (Annee == M + 1 && AnneeSuivante)
        return m.DatabaseD_PAIE_NP1;
    if (Annee >= M - 4 && Annee < M)
        return m.ObtenirDataBaseNM(M - Annee);
    throw EGestion(QStringLiteral("Millésime \"%1\" non géré !").arg(Annee));
}

// ---- Periods

void MoisAnneePeriodePaie(int Periode, int Millesime, int& Mois, int& Annee) {
    TZuvTable* p = DataModuleBDDPaie().TablePARAMETRE();
    const bool decalee =
        p->Active() && !p->IsEmpty() && p->FieldByName(QStringLiteral("PAR_PAIE_DECAL"))->AsBoolean();
    if (decalee && Periode == 1) {
        Mois = 12;
        Annee = Millesime - 1;
    } else {
        Mois = decalee ? Periode - 1 : Periode;
        Annee = Millesime;
    }
}

TPeriode BornesPeriodeMillesime(int Periode, int Millesime) {
    int mois = 0, annee = 0;
    MoisAnneePeriodePaie(Periode, Millesime, mois, annee);
    return BornesMoisPaie(Periode, mois, annee);
}

TPeriode BornesPeriodePaie(int Periode) {
    return BornesPeriodeMillesime(Periode, MillesimePaieEnCours());
}

int DernierePeriodeValidee(const QString& EtaCode) {
    auto q =
        CreerObjetRequete(kDPaie, QStringLiteral("SELECT ETA_AVANC FROM ETABLISSEMENT WHERE (ETA_CODE = %1)")
                                      .arg(LitteralTexteJet(EtaCode)));
    if (q->IsEmpty())
        throw EGestion(QStringLiteral("Etablissement \"%1\" non trouvé !").arg(EtaCode));
    const QString avancement = q->FieldByName(QStringLiteral("ETA_AVANC"))->AsString();
    // Positions past the end of a short text are months not done.
    for (int p = std::min<int>(12, int(avancement.size())); p >= 1; --p)
        if (avancement.at(p - 1) == u'F' || avancement.at(p - 1) == u'V')
            return p;
    return 0;
}

int PeriodeSuivanteEtablissement(const QString& EtaCode) {
    const int suivante = DernierePeriodeValidee(EtaCode) + 1;
    return suivante > 12 ? 0 : suivante;
}

// ---- Labels and establishments

void LibelleVariable(int CodeVar, QChar TypeLibelle, const QString& EtaCode, QString& Libelle,
                     bool SansDossier) {
    Libelle.clear();
    TDataModuleBDDPaie& m = DataModuleBDDPaie();
    const QString type(TypeLibelle);
    const bool variablePaie = TypeLibelle == u'B';
    const auto lire = [](TZuvTable* t, const QVariantList& cle, const char* champ, QString& valeur) {
        if (!t->Active() || !t->FindKey(cle, false))
            return false;
        valeur = t->FieldByName(QString::fromLatin1(champ))->AsString();
        return true;
    };
    if (!SansDossier && DossierOuvert()) {
        TZuvTable* libelles = m.TableLIBELLEDossier();
        const bool trouve = lire(libelles, {EtaCode, type, CodeVar}, "LIB_LIB", Libelle) ||
                            lire(libelles, {QString(), type, CodeVar}, "LIB_LIB", Libelle);
        if (!trouve) {
            if (!variablePaie)
                return;
            // The label of the establishment's fund line for that rubrique.
            QString caisse;
            TZuvTable* lignes = m.TableLIGNE_CAISSEDossier();
            if (lire(lignes, {EtaCode, CodeVar}, "TB_CODE", caisse) ||
                lire(lignes, {QString(), CodeVar}, "TB_CODE", caisse))
                lire(m.TableLIGNE_CAISSECommun(), {caisse, CodeVar}, "PODC_LIB", Libelle);
        }
    }
    if (!Libelle.isEmpty() || !variablePaie)
        return;
    if (!lire(m.TableLIBELLECommun(), {type, CodeVar}, "LIB_LIB", Libelle))
        Libelle = ObtenirModuleInfosVariables().LibelleRubrique(CodeVar).trimmed();
}

QString CodeDossierEtablissement(const QString& EtaCode) {
    return EtaCode == u"#DOS" ? CodeDossierCourant() : EtaCode;
}

void MettreAJourEtablissementsDossier(TMemDataSet* Etablissements) {
    const QString commun = QStringLiteral("DB_C_COMMUN");
    std::unique_ptr<TZuvTable> table;
    if (!Etablissements) {
        table = tableParCle(kDPaie, QStringLiteral("ETABLISSEMENT"));
        Etablissements = table.get();
    }
    auto dossiers = tableParCle(commun, QStringLiteral("DOSSIER"));
    auto banques = tableParCle(commun, QStringLiteral("BANQUE"));
    const QString cabinet = CodeCabinetCourant(), dossier = CodeDossierCourant();
    if (!dossiers->FindKey(QVariantList{cabinet, dossier}, false))
        throw EGestion(QStringLiteral("Dossier \"%1 %2\" non trouvé !").arg(cabinet, dossier));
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
    TBlocTransactionnel bloc(DataModuleBDDPaie().DatabaseD_PAIE);
    for (Etablissements->First(); !Etablissements->Eof(); Etablissements->Next()) {
        const int banque = champ(Etablissements, "BQE_CODE")->AsInteger();
        const QString code = CodeDossierEtablissement(champ(Etablissements, "ETA_CODE")->AsString());
        Etablissements->Edit();
        champ(Etablissements, "ETA_SIREN")->SetAsString(siren);
        if (dossiers->FindKey(QVariantList{cabinet, code}, false) &&
            champ(dossiers.get(), "DOS_SIREN")->AsString() == siren) {
            champ(Etablissements, "ETA_RS")->SetAsString(NomDossier(cabinet, code));
            for (const auto& [eta, dos] : adresse)
                champ(Etablissements, eta)->SetAsString(champ(dossiers.get(), dos)->AsString());
            if (banque == 0)
                champ(Etablissements, "BQE_CODE")
                    ->SetAsInteger(champ(dossiers.get(), "BQE_CODE")->AsInteger());
        } else if (banque != 0 && !banques->FindKey(QVariantList{banque}, false)) {
            champ(Etablissements, "BQE_CODE")->SetAsInteger(0);
        }
        Etablissements->Post();
    }
    bloc.Valider();
}

// ---- Currency

void ConvertirMontantsLigneBulletin(int RubCode, std::array<Monnaie, 10>& Montants, QChar Monnaie) {
    std::array<bool, 10> convertir{};
    const int rubrique = RubCode == 9951 ? 9950 : RubCode;
    TCacheRubriquesPaie& cache = ObtenirModuleInfosVariables();
    auto q = CreerObjetRequete(
        cache.TrouverBDDRubrique(rubrique),
        QStringLiteral("SELECT LR_R1, LR_R2, LR_R3 FROM LIGNE_RUBRIQUE WHERE (RUB_CODE = %1) "
                       "AND (LR_OPE = \"CFE\")")
            .arg(rubrique));
    if (!q->IsEmpty()) {
        const auto chiffres = [&](const char* champ, int largeur) {
            return QStringLiteral("%1").arg(q->FieldByName(QString::fromLatin1(champ))->AsInteger(), largeur,
                                            10, QChar(u'0'));
        };
        const QString indicateurs = chiffres("LR_R1", 3) + chiffres("LR_R2", 3) + chiffres("LR_R3", 4);
        for (int k = 0; k < 10 && k < indicateurs.size(); ++k)
            convertir[size_t(k)] = indicateurs.at(k) == u'1';
    }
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

QList<std::pair<QString, QString>> AnciensSiretURSSAF() {
    QList<std::pair<QString, QString>> anciens;
    auto offices = CreerObjetRequete(QStringLiteral("DB_C_PAIECD"),
                                     QStringLiteral("SELECT * FROM LISTE_URSSAF WHERE (LU_ANC_SIRET <> \"\")"));
    static const QRegularExpression finLigne(QStringLiteral("\r\n|\n|\r"));
    for (offices->First(); !offices->Eof(); offices->Next()) {
        const QString siret = offices->FieldByName(QStringLiteral("LU_SIRET"))->AsString();
        for (const QString& ancien : offices->FieldByName(QStringLiteral("LU_ANC_SIRET"))->AsString().split(finLigne))
            if (!ancien.isEmpty())
                anciens.append({ancien, siret});
    }
    return anciens;
}
