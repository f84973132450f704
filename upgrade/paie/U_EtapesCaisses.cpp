/*
 * Brings the fund lines and returns of a dossier base into line with the payroll commons, and
 * completes the accounts of PARAM_OD_DUCS in the commons themselves. The dossier steps test the
 * vintage where it matters, open their own connection under kMajDPaie, read whole lists into
 * memory and then write row by row or with one statement. Their reference is read through kCPaie
 * or kCPaieCD, which they check to be open but do not open. The last two steps write to the
 * commons instead, and TMajParamOD opens both of its bases itself. The steps share helpers but no
 * state.
 */
#include "upgrade/paie/U_EtapesCaisses.h"
#include "data/U_NomsBases.h"
#include "upgrade/paie/U_ConnexionsPaie.h"

#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/fichiers/U_ZuvFichier.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "payroll/U_Paie.h"
#include "platform/Chemins.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"
#include "upgrade/U_EtapeMiseAJour.h"
#include "upgrade/paie/U_LecturesPaie.h"

namespace {

// TMajParamOD's own connections to the firm's payroll commons (C_PAIE.MDB) and to the product
// line's payroll commons (C_PAIECD.MDB), opened from the commons folder.
const QString kCommunsPaieParamOD = QStringLiteral("DB_PAIE");
const QString kReferencePaieParamOD = QStringLiteral("DB_PAIE_CD");
const QString kAlsMo = QStringLiteral("#URS_ALSMO");

// The rubriques of a fund type in the firm's commons.
QStringList RubriquesCommun(const QString& typeBordereau) {
    // The codes come back as SQL integers, ready to be put unquoted into a statement. The list is
    // empty for a fund type without lines in the commons. Callers must have checked that kCPaie is
    // open.
    QStringList r;
    for (const QStringList& l :
         LignesRequete(kCPaie, QStringLiteral("SELECT RUB_CODE FROM LIGNE_CAISSE WHERE (TB_CODE = %1)")
                                   .arg(LitteralTexteJet(typeBordereau))))
        r << EntierSQL(l.value(0));
    return r;
}

// The rubrique goes in unquoted, so it must already be SQL integer text. Nothing is checked here:
// callers look for the line or delete the old ones first.
void InsererLigneCaisse(const QString& etablissement, const QString& typeBordereau, const QString& rubrique) {
    ExecuterSQL(kMajDPaie,
                QStringLiteral("INSERT INTO LIGNE_CAISSE (ETA_CODE, TB_CODE, RUB_CODE) VALUES (%1, %2, %3)")
                    .arg(LitteralTexteJet(etablissement), LitteralTexteJet(typeBordereau), rubrique));
}

// The commons' lines of a fund type that the establishment lacks (looked up by establishment and
// rubrique, whatever their fund type).
void AjouterLignesCaisse(const QString& typeBordereau, const QString& etablissement) {
    // The lookup is made again for each code, so one listed twice in the commons is inserted once.
    for (const QString& rubrique : RubriquesCommun(typeBordereau))
        if (RequeteVide(
                kMajDPaie,
                QStringLiteral("SELECT RUB_CODE FROM LIGNE_CAISSE WHERE (ETA_CODE = %1) AND (RUB_CODE = %2)")
                    .arg(LitteralTexteJet(etablissement), rubrique)))
            InsererLigneCaisse(etablissement, typeBordereau, rubrique);
}

// A copy of the establishment's return under a new code, agreement, fund type and label, every
// other field taken from the old return; nothing when the old return is missing, a logged line
// when the new code is taken.
void CopierBordereau(const QString& etablissement, const QString& ancien, const QString& nouveau,
                     const QString& agrement, const QString& typeBordereau, const QString& libelle) {
    auto source = CreerObjetRequete(
        kMajDPaie, QStringLiteral("SELECT * FROM BORDEREAUX WHERE (ETA_CODE = %1) AND (BDX_CODE = %2)")
                       .arg(LitteralTexteJet(etablissement), LitteralTexteJet(ancien)));
    if (source->IsEmpty())
        return;
    // With two source returns in one establishment, the first creates the new code and the second
    // stops here, so the copy keeps the fields of the first. The caller still adds the fund lines
    // after a refusal.
    if (!RequeteVide(
            kMajDPaie,
            QStringLiteral("SELECT BDX_CODE FROM BORDEREAUX WHERE (ETA_CODE = %1) AND (BDX_CODE = %2)")
                .arg(LitteralTexteJet(etablissement), LitteralTexteJet(nouveau)))) {
        EcrireLigneErreur(QStringLiteral("Le bordereau \"%1\" existe déjà pour l'etablissement \"%2\"")
                              .arg(ancien, etablissement));
        return;
    }
    // Both lists must stay in step, as the position links a value to its column. The four replaced
    // columns are tested before the null case, so they are set even when the source holds nothing.
    QStringList champs, valeurs;
    for (int i = 0; i < source->FieldCount(); ++i) {
        const TField* f = source->Fields(i);
        const QString nom = f->FieldName();
        QString valeur;
        if (nom.compare(u"BDX_CODE", Qt::CaseInsensitive) == 0)
            valeur = LitteralTexteJet(nouveau.trimmed());
        else if (nom.compare(u"BDX_NUM_AGR", Qt::CaseInsensitive) == 0)
            valeur = LitteralTexteJet(agrement.trimmed());
        else if (nom.compare(u"TB_CODE", Qt::CaseInsensitive) == 0)
            valeur = LitteralTexteJet(typeBordereau.trimmed());
        else if (nom.compare(u"BDX_LIB", Qt::CaseInsensitive) == 0)
            valeur = LitteralTexteJet(libelle.trimmed());
        else if (f->IsNull())
            valeur = QStringLiteral("NULL");
        else {
            // A value that cannot be turned into SQL costs its own field, not the copy: the
            // message is logged and the column stays out of both lists.
            try {
                valeur = ValeurSQL(f->DataType(), f->AsString());
            } catch (const Exception&) {
                EcrireLigneErreur(
                    QStringLiteral(
                        "Le champ \"%1\" n'existe pas dans la table \"BORDEREAUX\" du dossier \"%2\"")
                        .arg(nom, NomRepertoireDossierCourant()));
                continue;
            }
        }
        champs << nom;
        valeurs << valeur;
    }
    // Both texts go in with one call to arg, so a percent sign followed by a digit inside a copied
    // value is not taken for a placeholder.
    ExecuterSQL(kMajDPaie, QStringLiteral("INSERT INTO BORDEREAUX (%1) VALUES (%2)")
                               .arg(champs.join(QStringLiteral(", ")), valeurs.join(QStringLiteral(", "))));
}

// Each (return, establishment) of an agreement outside "#DADSU" copied, then given the fund lines
// of the copy's fund type.
void CopierBordereauxAgrement(const QString& agrementSource, const QString& nouveau, const QString& agrement,
                              const QString& typeBordereau, const QString& libelle) {
    // The list is complete before the first copy is made, so the new returns do not feed the loop.
    // The grouping gives a return and establishment once.
    const QList<QStringList> bordereaux = LignesRequete(
        kMajDPaie, QStringLiteral("SELECT BDX_CODE, ETA_CODE FROM BORDEREAUX WHERE ((BDX_NUM_AGR = %1) AND "
                                  "(TB_CODE <> \"#DADSU\")) GROUP BY BDX_CODE, ETA_CODE")
                       .arg(LitteralTexteJet(agrementSource)));
    for (const QStringList& b : bordereaux) {
        CopierBordereau(b.value(1), b.value(0), nouveau, agrement, typeBordereau, libelle);
        AjouterLignesCaisse(typeBordereau, b.value(1));
    }
}

// The commons' PARAM_OD_DUCS row of each listed rubrique that has none, with "#" in two accounts.
void InsererParamOD(const QString& base, const QString& selection, const char* comptes) {
    // The rubriques are read from the given base, but the rows are always looked up and written in
    // the firm's commons. A rubrique that already has a row is skipped whatever accounts it holds,
    // so a second call with the other pair of columns does not complete it.
    for (const QStringList& l : LignesRequete(base, selection)) {
        const QString rubrique = EntierSQL(l.value(0));
        if (RequeteVide(
                kCommunsPaieParamOD,
                QStringLiteral("SELECT RUB_CODE FROM PARAM_OD_DUCS WHERE (RUB_CODE =%1)").arg(rubrique)))
            ExecuterSQL(kCommunsPaieParamOD,
                        QStringLiteral("INSERT INTO PARAM_OD_DUCS (RUB_CODE, %1) VALUES (%2, \"#\", \"#\")")
                            .arg(QLatin1String(comptes), rubrique));
    }
}

// The name is searched without regard to case. When nothing is found the plain path is returned,
// and it is the opening that has to deal with the absent file.
QString CheminFichierCommun(const QString& nom) {
    const QString trouve = TrouverFichierSansCasse(CheminUnix(RepCommun), nom);
    return trouve.isEmpty() ? JoindreChemin(CheminUnix(RepCommun), nom) : trouve;
}

} // namespace

// Rebuilds the lines of this fund type from the commons, for the establishments that already have
// some. If the commons list no rubrique for the type, the old lines are removed and nothing
// replaces them.
void TMajRubCaisseALS_MO::Executer() {
    VerifierBasesOuvertes({kCPaie});
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBaseDossier(Param);
    const QList<QStringList> lignes = LignesRequete(
        kMajDPaie,
        QStringLiteral("SELECT ETA_CODE, TB_CODE FROM LIGNE_CAISSE WHERE (TB_CODE = \"#URS_ALSMO\") GROUP BY "
                       "ETA_CODE, TB_CODE"));
    for (const QStringList& l : lignes) {
        try {
            ExecuterSQL(kMajDPaie,
                        QStringLiteral("DELETE FROM LIGNE_CAISSE WHERE (ETA_CODE = %1) AND (TB_CODE = %2)")
                            .arg(LitteralTexteJet(l.value(0)), LitteralTexteJet(l.value(1))));
            for (const QString& rubrique : RubriquesCommun(kAlsMo))
                InsererLigneCaisse(l.value(0), l.value(1), rubrique);
        } catch (const EAbort&) {
            // An abort is passed on and ends the step, whereas another error is logged and the
            // loop goes on with the next establishment.
            throw;
        } catch (const std::exception& e) {
            EcrireLigneErreur(MessageException(e));
        }
    }
}

// Adds what is missing and removes nothing. An establishment is completed for a fund type when it
// already has at least one line of that type; the others are left without it.
void TMajCaisseDossier::Executer() {
    VerifierBasesOuvertes({kCPaie});
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBaseDossier(Param);
    // In this LIKE syntax a bare # matches a digit, so the brackets are needed to select the codes
    // that begin with the character itself.
    const QList<QStringList> types = LignesRequete(
        kCPaie, QStringLiteral("SELECT TB_CODE FROM TYPE_BORDEREAU WHERE (TB_CODE LIKE \"[#]*\")"));
    for (const QStringList& t : types) {
        const QString type = t.value(0);
        const QList<QStringList> etablissements = LignesRequete(
            kMajDPaie,
            QStringLiteral(
                "SELECT TB_CODE, ETA_CODE FROM LIGNE_CAISSE WHERE (TB_CODE = %1) GROUP BY TB_CODE, ETA_CODE")
                .arg(LitteralTexteJet(type)));
        const QStringList rubriques = RubriquesCommun(type);
        for (const QStringList& e : etablissements) {
            const QString etablissement = e.value(1);
            for (const QString& rubrique : rubriques) {
                // The fund type is not part of the lookup: if two types share rubrique 5010, the
                // first one handled inserts it and the second finds it present. Additions are
                // written to the error log as a trace, not as failures.
                if (!RequeteVide(kMajDPaie,
                                 QStringLiteral("SELECT RUB_CODE FROM LIGNE_CAISSE WHERE (RUB_CODE = %1) AND "
                                                "(ETA_CODE = %2)")
                                     .arg(rubrique, LitteralTexteJet(etablissement))))
                    continue;
                InsererLigneCaisse(etablissement, type, rubrique);
                EcrireLigneErreur(QStringLiteral("Ajout de rubrique de caisse : %1, %2, %3")
                                      .arg(etablissement, type, rubrique));
            }
        }
    }
}

// The returns survive under the general type while their fund lines are deleted, not moved. Once
// it has run, TMajRubCaisseALS_MO finds no establishment to rebuild in that base.
void TMajSupprAlsMo::Executer() {
    if (MillesimeBase(Param) < 2015)
        return;
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBase(Param);
    ExecuterSQL(
        kMajDPaie,
        QStringLiteral("UPDATE BORDEREAUX SET TB_CODE = \"URSSAF\" WHERE (TB_CODE = \"#URS_ALSMO\")"));
    ExecuterSQL(kMajDPaie, QStringLiteral("DELETE * FROM LIGNE_CAISSE WHERE (TB_CODE = \"#URS_ALSMO\")"));
}

// The order of the phases matters: agreements are renamed, stale fund lines removed, returns
// copied, and labels changed last so that they cover both the renamed returns and the copies.
void TMajMornayDossier::Executer() {
    if (MillesimeBase(Param) != 2011)
        return;
    VerifierBasesOuvertes({kCPaie});
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBaseDossier(Param);
    // The step itself writes these two agreement numbers, so finding one means there is nothing
    // left to do. Without this test a second run would rename the G023 copies and put the label
    // prefix on twice.
    if (!RequeteVide(
            kMajDPaie,
            QStringLiteral("SELECT ETA_CODE, BDX_CODE FROM BORDEREAUX WHERE ((BDX_NUM_AGR = \"H023\") OR "
                           "(BDX_NUM_AGR = \"H025\"))")))
        return;
    // Each phase reads what the previous one wrote through a connection opened again.
    const auto rouvrir = [&] {
        connexion.Base().Close();
        connexion.OuvrirBaseDossier(Param);
    };
    // G023 has to become H023 before the copies are made, because the copies of H023 take the
    // number G023. A return under G023 thus ends as H023, with a new one beside it under G023.
    ExecuterSQL(
        kMajDPaie,
        QStringLiteral("UPDATE BORDEREAUX SET BDX_NUM_AGR = \"H023\" WHERE ((BDX_NUM_AGR = \"G023\") AND "
                       "(TB_CODE <> \"#DADSU\"))"));
    rouvrir();

    // The fund lines the commons no longer know.
    for (const QStringList& l :
         LignesRequete(kMajDPaie, QStringLiteral("SELECT TB_CODE, ETA_CODE, RUB_CODE FROM LIGNE_CAISSE"))) {
        // The type and rubrique are tested together: a rubrique the commons hold under another
        // fund type does not save the line.
        const QString rubrique = EntierSQL(l.value(2));
        if (RequeteVide(
                kCPaie,
                QStringLiteral("SELECT RUB_CODE FROM LIGNE_CAISSE WHERE ((TB_CODE = %1) AND (RUB_CODE = %2))")
                    .arg(LitteralTexteJet(l.value(0)), rubrique)))
            ExecuterSQL(
                kMajDPaie,
                QStringLiteral("DELETE FROM LIGNE_CAISSE WHERE (TB_CODE = %1) and (ETA_CODE = %2) and "
                               "(RUB_CODE = %3)")
                    .arg(LitteralTexteJet(l.value(0)), LitteralTexteJet(l.value(1)), rubrique));
    }
    rouvrir();

    CopierBordereauxAgrement(QStringLiteral("H023"), QStringLiteral("MORNAY_RT"), QStringLiteral("G023"),
                             QStringLiteral("#MORNAY_RT"), QStringLiteral("MORNAY retraite"));
    // Here the source keeps its number G025 and the copy takes H025, so no renaming is needed
    // beforehand.
    CopierBordereauxAgrement(QStringLiteral("G025"), QStringLiteral("DO_PREV"), QStringLiteral("H025"),
                             QStringLiteral("#DO_PREV"), QStringLiteral("D&O IPRIAC/CARCEPT prévoyance"));
    rouvrir();

    // Selects the renamed returns and the H025 copies, but not the G023 copies, which keep the
    // label given at the copy.
    const QList<QStringList> prevoyance = LignesRequete(
        kMajDPaie, QStringLiteral("SELECT BDX_CODE, ETA_CODE, BDX_LIB FROM BORDEREAUX WHERE ((BDX_NUM_AGR = "
                                  "\"H023\") OR (BDX_NUM_AGR = \"H025\")) AND (TB_CODE <> \"#DADSU\")"));
    for (const QStringList& b : prevoyance)
        ExecuterSQL(
            kMajDPaie,
            QStringLiteral("UPDATE BORDEREAUX SET BDX_TYPE = %1, BDX_LIB = %2 WHERE (BDX_CODE = %3) and "
                           "(ETA_CODE = %4)")
                .arg(LitteralTexteJet(QStringLiteral("I")),
                     LitteralTexteJet(QStringLiteral("Prevoyance ") + b.value(2)),
                     LitteralTexteJet(b.value(0)), LitteralTexteJet(b.value(1))));
}

// The pairs of old and new SIRET come from the reference commons, hence the check that they are
// open before anything else. Vintages up to 2012 are left alone.
void TMajURSSAFDossier::Executer() {
    VerifierBasesOuvertes({kCPaieCD});
    // Former SIRET -> new SIRET, in the offices' order (the first pair found wins).
    const QList<std::pair<QString, QString>> anciens = AnciensSiretURSSAF();
    if (MillesimeBase(Param) <= 2012)
        return;
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBaseOuQuitter(Param);
    const QList<QStringList> retours = LignesRequete(
        kMajDPaie, QStringLiteral("SELECT BDX_SIREN, BDX_NIC FROM BORDEREAUX WHERE (BDX_TYPE = \"U\")"));
    for (const QStringList& r : retours) {
        // SIREN and NIC are joined to compare with a whole SIRET. The search starts from the front
        // of the list, which makes its order count when an old number appears twice.
        const QString cle = r.value(0) + r.value(1);
        const auto it =
            std::find_if(anciens.cbegin(), anciens.cend(), [&](const auto& p) { return p.first == cle; });
        if (it == anciens.cend())
            continue;
        auto office =
            CreerObjetRequete(kCPaieCD, QStringLiteral("SELECT * FROM LISTE_URSSAF WHERE (LU_SIRET = %1)")
                                            .arg(LitteralTexteJet(it->second)));
        // The office is the one the pair came from; were it gone, the return keeps what it has.
        if (office->IsEmpty())
            continue;
        const auto champ = [&](const char* nom) {
            return LitteralTexteJet(office->FieldByName(QLatin1String(nom))->AsString());
        };
        // A SIRET is the 9 digits of the SIREN followed by the 5 of the NIC, hence the two cuts
        // here and in the condition.
        const QString siret = office->FieldByName(QStringLiteral("LU_SIRET"))->AsString();
        // The condition is on the old number and not on the type, so other returns with that SIREN
        // and NIC change too. When two returns share an old number, the first pass updates both
        // and the second normally finds none.
        ExecuterSQL(
            kMajDPaie,
            QStringLiteral("UPDATE BORDEREAUX SET BDX_LIB = %1, BDX_ADR1 = %2, BDX_ADR2 = %3, BDX_CP = %4, "
                           "BDX_VILLE = %5, BDX_SIREN = %6, BDX_NIC = %7, BDX_NUM_PAYEUR = %8 WHERE "
                           "(BDX_SIREN = %9) AND (BDX_NIC = %10)")
                .arg(champ("LU_LIB"), champ("LU_ADRESSE_1"), champ("LU_ADRESSE_2"), champ("LU_CP"),
                     champ("LU_VILLE"), LitteralTexteJet(siret.left(9)), LitteralTexteJet(siret.mid(9, 5)),
                     champ("LU_NNE"), LitteralTexteJet(cle.left(9)))
                .arg(LitteralTexteJet(cle.mid(9, 5))));
    }
}

void TMajEffectifURSSAF::Executer() {
    const int millesime = MillesimeBase(Param);
    if (millesime <= 2012)
        return;
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBase(Param);
    const QString table = NomTableParametre(kMajDPaie);
    // Stays false when the parameter table has no row. The inner block releases the query before
    // that table is written to.
    bool decale = false;
    {
        auto parametres = CreerObjetRequete(kMajDPaie, QStringLiteral("SELECT PAR_PAIE_DECAL FROM ") + table);
        parametres->First();
        decale = !parametres->Eof() && parametres->Fields(0)->AsBoolean();
    }
    // Employees present on 31 December of the previous year.
    const QString presents =
        QStringLiteral(
            "SELECT DISTINCT(SALARIE.SAL_CODE) FROM SALARIE INNER JOIN ACTIVITE ON SALARIE.SAL_CODE = "
            "ACTIVITE.SAL_CODE WHERE (((ACT_DATE_SOR = 0) OR (ACT_DATE_SOR >= DATESERIAL(%1, 12, 31))) AND "
            "(ACT_DATE_ENT <= DATESERIAL(%1, 12, 31)))")
            .arg(millesime - 1);
    // For vintage 2015 the date is 31 December 2014. Someone who enters or leaves on that very day
    // counts, an exit date of 0 means still present, and an employee with two activities counts
    // once.
    int effectif = 0;
    if (decale) {
        // A shifted payroll's vintage starts in December of the previous year.
        effectif = NbEnregRequete(kMajDPaie, presents);
    } else {
        // An ordinary vintage starts in January, so the count is made on the previous vintage's
        // base, through a second connection that lasts for this block. Without that base the count
        // stays 0.
        const QString precedent = CheminMillesimePrecedent(Param);
        if (!precedent.isEmpty() && ZuvFichier::Existe(precedent)) {
            TConnexionEtape connexionNM1(kMajDPaieNM1);
            connexionNM1.OuvrirBase(precedent);
            effectif = NbEnregRequete(kMajDPaieNM1, presents);
        }
    }
    ExecuterSQL(kMajDPaie,
                QStringLiteral("UPDATE %1 SET PAR_EFF_3112_URSSAF=%2 WHERE (PAR_EFF_3112_URSSAF = NULL)")
                    .arg(table)
                    .arg(effectif));
}

void TMajTrfComptable::Executer() {
    // The payroll commons being upgraded: the application's once they are open.
    TBaseApplicationOuEtape commun(kCPaie, kMajCPaie, Param);
    // A row is taken when both accounts are empty; one filled account is enough to leave it alone.
    // AND binds tighter than OR, so the two tests must be repeated before each range, and a new
    // range needs them as well.
    ExecuterSQL(
        commun.Nom(),
        QStringLiteral(
            "UPDATE PARAM_OD_DUCS SET POD_SAL_DEB = \"#\", POD_SAL_CRE = \"#\" WHERE (POD_SAL_DEB = \"\") "
            "AND "
            "(POD_SAL_CRE = \"\") AND (RUB_CODE >= 2010 And RUB_CODE <= 2099) OR (POD_SAL_DEB = \"\") AND "
            "(POD_SAL_CRE = \"\") AND (RUB_CODE >= 5000 And RUB_CODE <= 5079) OR (POD_SAL_DEB = \"\") AND "
            "(POD_SAL_CRE = \"\") AND (RUB_CODE >= 5100 And RUB_CODE <= 5199) OR (POD_SAL_DEB = \"\") AND "
            "(POD_SAL_CRE = \"\") AND (RUB_CODE >= 7000 And RUB_CODE <= 8179) OR (POD_SAL_DEB = \"\") AND "
            "(POD_SAL_CRE = \"\") AND (RUB_CODE >= 9000 And RUB_CODE <= 9009) OR (POD_SAL_DEB = \"\") AND "
            "(POD_SAL_CRE = \"\") AND (RUB_CODE >= 9040 And RUB_CODE <= 9049) OR (POD_SAL_DEB = \"\") AND "
            "(POD_SAL_CRE = \"\") AND (RUB_CODE > 9950)"));
    // Here the codes are given by exclusion: 5221 is taken, while 5220 and 5222 to 5224 are not,
    // nor is anything from 2100 to 4999.
    ExecuterSQL(commun.Nom(),
                QStringLiteral(
                    "UPDATE PARAM_OD_DUCS SET POD_CHG_DEB = \"#\", POD_CHG_CRE = \"#\" WHERE (POD_CHG_DEB = "
                    "\"\") AND (POD_CHG_CRE = \"\") AND ((RUB_CODE < 2100) OR (RUB_CODE >= 5000)) AND "
                    "((RUB_CODE < 5080) OR (RUB_CODE > 5081)) AND ((RUB_CODE < 5200) OR (RUB_CODE > 5202)) "
                    "AND (RUB_CODE <> 5220) AND ((RUB_CODE < 5222) OR (RUB_CODE > 5224))"));
}

// Creates the missing rows first, then fills the empty pairs of accounts. The firm's rubriques are
// handled before the reference ones, whose codes are skipped when they already have a row.
void TMajParamOD::Executer() {
    TConnexionEtape referenceCD(kReferencePaieParamOD);
    referenceCD.OuvrirBase(CheminFichierCommun(kFichierCPaieCD));
    TConnexionEtape commun(kCommunsPaieParamOD);
    commun.OuvrirBase(CheminFichierCommun(kFichierCPaie));
    // AND binds tighter than OR, so the exclusions apply to the codes above 4999, where all of
    // them lie.
    const QString patronale = QStringLiteral(
        "SELECT RUB_CODE FROM RUBRIQUE WHERE (RUB_CODE < 2100) Or (RUB_CODE > 4999) And (RUB_CODE <> 5080) "
        "And (RUB_CODE <> 5081) And (RUB_CODE <> 5200) And (RUB_CODE <> 5202) And (RUB_CODE <> 5220) And "
        "(RUB_CODE <> 5222) And (RUB_CODE <> 5223)");
    // The employee ranges; the reference commons' fifth range starts at 9000, the firm's at 8200.
    const QString salariale = QStringLiteral(
        "SELECT RUB_CODE FROM RUBRIQUE AS MODRUB WHERE ((((RUB_CODE > 2009 And RUB_CODE < 2100) Or (RUB_CODE "
        "> "
        "4999 And RUB_CODE < 5080) Or (RUB_CODE > 5097 And RUB_CODE < 5200) Or (RUB_CODE > 6999 And "
        "RUB_CODE < 8180) Or (RUB_CODE > %1 And RUB_CODE < 9010) Or (RUB_CODE > 9039 And RUB_CODE "
        "<>9950))=True))");
    const char* chg = "POD_CHG_DEB, POD_CHG_CRE";
    const char* sal = "POD_SAL_DEB, POD_SAL_CRE";
    // Rubrique 2050 is in both selections: this call creates its row with the POD_CHG accounts,
    // and the next one finds the row and skips it. Its POD_SAL accounts are left to the update
    // below, which is why the updates must follow the four insertions.
    InsererParamOD(kCommunsPaieParamOD, patronale, chg);
    InsererParamOD(kCommunsPaieParamOD, salariale.arg(8199), sal);
    InsererParamOD(kReferencePaieParamOD, salariale.arg(8999), sal);
    InsererParamOD(kReferencePaieParamOD, patronale, chg);
    // An account not named in an insertion may be null or an empty string, so both are tested. The
    // pair is filled when neither account holds anything, which preserves a row with one account
    // entered.
    ExecuterSQL(kCommunsPaieParamOD,
                QStringLiteral(
                    "UPDATE PARAM_OD_DUCS SET POD_SAL_DEB = \"#\", POD_SAL_CRE = \"#\" WHERE ((POD_SAL_DEB = "
                    "\"\" Or POD_SAL_DEB Is Null) AND (POD_SAL_CRE = \"\" Or POD_SAL_CRE Is Null) AND "
                    "((RUB_CODE > 2009 And RUB_CODE < 2100) Or (RUB_CODE > 4999 And RUB_CODE < 5080) Or "
                    "(RUB_CODE > 5097 And RUB_CODE < 5200) Or (RUB_CODE>6999 And RUB_CODE < 8180) Or "
                    "(RUB_CODE > 8999 And RUB_CODE < 9010) Or (RUB_CODE > 9039 And RUB_CODE <> 9950)))"));
    // Serves the reverse case: a rubrique found in the reference commons alone gets its row from
    // the POD_SAL call, made first there, and receives its POD_CHG accounts here.
    ExecuterSQL(kCommunsPaieParamOD,
                QStringLiteral(
                    "UPDATE PARAM_OD_DUCS SET POD_CHG_DEB = \"#\", POD_CHG_CRE = \"#\" WHERE ((POD_CHG_DEB "
                    "Is Null Or POD_CHG_DEB = \"\") AND (POD_CHG_CRE Is Null Or POD_CHG_CRE = \"\") AND "
                    "((RUB_CODE < 2100 Or RUB_CODE > 4999) And RUB_CODE <> 5080 And RUB_CODE <> 5081 And "
                    "RUB_CODE <> 5200 And RUB_CODE <> 5202 And RUB_CODE <> 5220 And RUB_CODE <> 5222 And "
                    "RUB_CODE <> 5223))"));
}
