/*
 * Edits the security, document-mask, tile and menu tables with SQL, and moves the
 * complementary-menu files. Six steps only name a source code and the codes to add, and
 * AjouterFonctionsAuxProfils does their work; in the same way the two tile steps hand a list to
 * AjouterTuiles. The steps look at what is already stored before they write, so a second run adds
 * no second row. TMajMenuComplementaire puts the menu files in the folder where
 * TMajMenuComplementaireNivCommun reads them, so the move has to run first for a file still among
 * the programs to be imported.
 */
#include "upgrade/securite/U_EtapesSecurite.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "platform/Chemins.h"
#include "platform/CodePages.h"
#include "upgrade/U_EtapeMiseAJour.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

// Tables are opened on their primary key (the default index), where the lookups are made.

QString cheminCommunSecurite() {
    return TrouverFichierSansCasse(RepCommun, kFichierCCommun);
}

// Separators made alike for comparing two paths.
QString CheminNormalise(const QString& chemin) {
    // The parameter is copied because replace works in place. cleanPath then drops doubled
    // separators and "." parts, so "C:\commun\\.\a.zuv" and "C:/commun/a.zuv" give the same text;
    // case is left to the caller.
    return QDir::cleanPath(QString(chemin).replace(u'\\', u'/'));
}

} // namespace

// Works in two phases: the missing pairs are collected as INSERT statements, then sent. With
// Source "QGEN" and Codes "CDDI", "CGAS", "CGIM", a profile holding QGEN and CDDI gives two
// statements, for CGAS and CGIM. Codes must not name a code twice: the lookups see the table
// before the inserts, so the pair would be queued twice.
void AjouterFonctionsAuxProfils(const QString& Source, const QStringList& Codes, bool EnBloc) {
    // Declared before the table and the query, so it is destroyed after them and they do not
    // outlive their connection.
    TConnexionEtape connexion(kMajCCommun);
    connexion.OuvrirBase(cheminCommunSecurite());
    auto table =
        CreerObjetTable(kMajCCommun, QStringLiteral("SECURITE_FONCTION"), QString(), true, mcComplet);
    auto profils = CreerObjetRequete(
        kMajCCommun, QStringLiteral("SELECT DISTINCT SECU_CODE FROM SECURITE_FONCTION WHERE (SECU_CODE <> "
                                    "\"ADMI\") AND (SECU_CODE <> \"RIEN\") AND (FONC_CODE = %1)")
                         .arg(LitteralTexteJet(Source)));
    QStringList requetes;
    for (profils->First(); !profils->Eof(); profils->Next()) {
        const QString profil = profils->FieldByName(QStringLiteral("SECU_CODE"))->AsString();
        // The key values follow the order of the primary key: SECU_CODE, then FONC_CODE.
        for (const QString& code : Codes)
            if (!table->FindKey({QVariant(profil), QVariant(code)}))
                requetes << QStringLiteral(
                                "INSERT INTO SECURITE_FONCTION (SECU_CODE, FONC_CODE) VALUES(%1, %2)")
                                .arg(LitteralTexteJet(profil), LitteralTexteJet(code));
    }
    // Sent one at a time with no block around them: after an error the earlier inserts are not
    // undone here, and a new run skips them because FindKey then finds their pairs.
    if (!EnBloc) {
        for (const QString& r : requetes)
            ExecuterSQL(kMajCCommun, r);
        return;
    }
    // Valider is reached only when every insert has gone through; an exception leaves the function
    // before it.
    TBlocTransactionnel bloc(connexion.Base());
    for (const QString& r : requetes)
        ExecuterSQL(kMajCCommun, r);
    bloc.Valider();
}

void TMajSecuriteFonctionQGEN::Executer() {
    AjouterFonctionsAuxProfils(QStringLiteral("QGEN"),
                               {QStringLiteral("CDDI"), QStringLiteral("CGAS"), QStringLiteral("CGIM")},
                               false);
}

void TMajSecuriteFonctionsPlaquette::Executer() {
    AjouterFonctionsAuxProfils(
        QStringLiteral("QGEN"),
        {QStringLiteral("QGTR"), QStringLiteral("QGEP"), QStringLiteral("QGAV"), QStringLiteral("QGRE")},
        false);
}

void TMajSecuriteFonctionTDBQ::Executer() {
    AjouterFonctionsAuxProfils(QStringLiteral("TDOS"), {QStringLiteral("TDBQ")}, false);
}

void TMajSecuriteFonctionCVAL::Executer() {
    AjouterFonctionsAuxProfils(QStringLiteral("CTDC"), {QStringLiteral("CVAL")}, false);
}

void TMajSecuriteFonctionCIPC::Executer() {
    AjouterFonctionsAuxProfils(QStringLiteral("CIIP"), {QStringLiteral("CIPC")}, false);
}

// The one caller here that asks for the transactional block; the other grant steps pass false.
void TMajSecuriteFonctionCTIM::Executer() {
    AjouterFonctionsAuxProfils(QStringLiteral("CTIE"), {QStringLiteral("CTIM")}, true);
}

// No source code is required here: the profiles are those with at least one row in
// SECURITE_FONCTION, so a profile without any function is not seen.
void TAjouterFonctionTGED::Executer() {
    const QString base = QStringLiteral("DB_MAJ_GED");
    TConnexionEtape connexion(base);
    connexion.OuvrirBase(cheminCommunSecurite());
    auto profils =
        CreerObjetRequete(base, QStringLiteral("SELECT DISTINCT (SECU_CODE) FROM SECURITE_FONCTION WHERE "
                                               "((SECU_CODE <> \"ADMI\") AND (SECU_CODE <> \"RIEN\")) "));
    for (profils->First(); !profils->Eof(); profils->Next()) {
        const QString profil = profils->FieldByName(QStringLiteral("SECU_CODE"))->AsString();
        auto nb = CreerObjetRequete(
            base, QStringLiteral("SELECT COUNT(SECU_CODE) as NBEnreg FROM SECURITE_FONCTION WHERE "
                                 "((SECU_CODE = %1) AND (FONC_CODE = \"TGED\"))")
                      .arg(LitteralTexteJet(profil)));
        // A COUNT without GROUP BY returns one row even when nothing matches, so the field is read
        // without testing for the end.
        if (nb->FieldByName(QStringLiteral("NBEnreg"))->AsInteger() == 0)
            ExecuterSQL(base, QStringLiteral(
                                  "INSERT INTO SECURITE_FONCTION (SECU_CODE, FONC_CODE) VALUES(%1, \"TGED\")")
                                  .arg(LitteralTexteJet(profil)));
    }
}

void TModifFctRevAO::Executer() {
    const QString base = QStringLiteral("DB_MAJ_REVAO");
    TConnexionEtape connexion(base);
    connexion.OuvrirBase(cheminCommunSecurite());
    const QString table = QStringLiteral("FONCTION"), champ = QStringLiteral("FONC_CODE");
    // Without EASS there is nothing to convert, which is also the state after a first run.
    if (!EnregExiste(base, table, champ, QStringLiteral("EASS")))
        return;
    // Renaming while CASS exists would give two rows the same code, so the old row is removed
    // instead.
    if (EnregExiste(base, table, champ, QStringLiteral("CASS")))
        ExecuterSQL(base, QStringLiteral("DELETE FROM FONCTION WHERE (FONC_CODE = \"EASS\")"));
    else
        ExecuterSQL(base,
                    QStringLiteral("UPDATE FONCTION SET FONC_CODE = \"CASS\" WHERE (FONC_CODE = \"EASS\")"));
}

void TMajCodeMasque::Executer() {
    const QString base = QStringLiteral("DB_MAJ_MASQUE");
    TConnexionEtape connexion(base);
    connexion.OuvrirBase(TrouverFichierSansCasse(RepCommun, kFichierCCommun));
    for (const TMasqueDocumentDefaut& m : MasquesDocuments()) {
        // The code as FONCTION stores it (codes compare without regard to case).
        auto fonction =
            CreerObjetRequete(base, QStringLiteral("SELECT FONC_CODE FROM FONCTION WHERE (FONC_CODE = %1)")
                                        .arg(LitteralTexteJet(QString::fromLatin1(m.Code))));
        if (fonction->IsEmpty())
            continue;
        const QString code = fonction->FieldByName(QStringLiteral("FONC_CODE"))->AsString();
        const QString masque = LitteralTexteJet(QString::fromUtf8(m.Masque));
        // An existing row gets the default mask whatever mask it held; only a function without a
        // row gets a new one.
        if (EnregExiste(base, QStringLiteral("PLAN_CLASSEMENT"), QStringLiteral("FONC_CODE"), code))
            ExecuterSQL(base,
                        QStringLiteral("UPDATE PLAN_CLASSEMENT SET PC_MASQUE = %1 WHERE (FONC_CODE = %2)")
                            .arg(masque, LitteralTexteJet(code)));
        else
            ExecuterSQL(base,
                        QStringLiteral("INSERT INTO PLAN_CLASSEMENT (FONC_CODE, PC_MASQUE) VALUES (%1, %2)")
                            .arg(LitteralTexteJet(code), masque));
    }
}

void TAjouterTuileParDefaut::AjouterTuiles(const QStringList& Actions) {
    if (Actions.isEmpty())
        return;
    TConnexionEtape connexion(QStringLiteral("DB_MAJ_TUILE"));
    connexion.OuvrirBaseDossier(Param);
    const QString base = connexion.NomLogique();
    auto nb = CreerObjetRequete(base, QStringLiteral("SELECT COUNT(TUI_CODE) AS NB_TUILE FROM TUILE"));
    // A single tile is enough to leave the base alone, so tiles already chosen are neither mixed
    // with the defaults nor reordered.
    if (nb->FieldByName(QStringLiteral("NB_TUILE"))->AsInteger() != 0)
        return;
    // The position in the list becomes TUI_ORDRE, from 0: the eight payroll actions get 0 to 7.
    // Reordering a caller's list therefore reorders the tiles.
    for (int i = 0; i < Actions.size(); ++i)
        ExecuterSQL(base, QStringLiteral("INSERT INTO TUILE(TUI_NOM_ACTION, TUI_ORDRE) VALUES(%1, %2)")
                              .arg(LitteralTexteJet(Actions[i]), QString::number(i)));
}

void TAjouterTuileParDefautD_Compta::Executer() {
    AjouterTuiles({QStringLiteral("ActionOuvrirDossier"), QStringLiteral("ActionDossier"),
                   QStringLiteral("ActionSaisieComptable"), QStringLiteral("ActionRepriseSurExercice"),
                   QStringLiteral("ActionPlanComptable"), QStringLiteral("ActionRevision"),
                   QStringLiteral("ActionLettrageAutomatique"), QStringLiteral("ActionLettrageManuel"),
                   QStringLiteral("ActionRapprochementBanque"), QStringLiteral("ActionGenPlaq"),
                   QStringLiteral("ActionEditionProvisoireJournaux"),
                   QStringLiteral("ActionEditionGrandLivre"), QStringLiteral("ActionBalanceGenerale")});
}

void TAjouterTuileParDefautD_Paie::Executer() {
    AjouterTuiles({QStringLiteral("ActionOuvrirDossier"), QStringLiteral("ActionDossier"),
                   QStringLiteral("ActionParamEtabSalarie"), QStringLiteral("ActionParamVariable"),
                   QStringLiteral("ActionCalculBulletin"), QStringLiteral("ActionEditionBulletin"),
                   QStringLiteral("ActionJournaldesSalaires"), QStringLiteral("ActionValidation")});
}

void TMajMenuComplementaire::Executer() {
    if (!TDossiersEtape(QStringLiteral("TMajMenuComplementaire"), QStringLiteral("déplacé"),
                        {TReglageDossier::Programme, TReglageDossier::Commun})
             .Renseignes())
        return;
    const QString programmes = DossierReglage(TReglageDossier::Programme);
    const QString communs = DossierReglage(TReglageDossier::Commun);
    for (const QString& nom :
         {QStringLiteral("complementcompta.zuv"), QStringLiteral("ComplementPaie.zuv")}) {
        // A file already in the commons wins: it is not overwritten, and the one in the programs
        // folder stays where it is.
        if (QFileInfo::exists(TrouverFichierSansCasse(communs, nom)))
            continue;
        const QString source = TrouverFichierSansCasse(programmes, nom);
        if (QFileInfo::exists(source))
            QFile::rename(source, JoindreChemin(communs, nom)); // a failed move is not reported
    }
}

// The line #"Calc"=calc.exe gives an inactive entry with label Calc and command calc.exe. Order
// numbers start at 1 and run on from one block to the next.
std::vector<std::vector<TEntreeMenu>> LotsMenu(const QStringList& Lignes) {
    std::vector<std::vector<TEntreeMenu>> lots;
    std::vector<TEntreeMenu> courant;
    int ordre = 1;
    for (qsizetype k = 0; k < Lignes.size(); ++k) {
        QString ligne = Lignes[k].trimmed();
        if (ligne.isEmpty())
            continue;
        TEntreeMenu e;
        // The mark is tested before the quotes are removed, so it must be the first character of
        // the trimmed line. A lone "#" is not blank: it gives an inactive entry with an empty
        // label and takes a number.
        e.Actif = !ligne.startsWith(u'#');
        if (!e.Actif)
            ligne.remove(0, 1);
        ligne.remove(u'"');
        // Only the first "=" separates, so a command may contain others: "Outil=x.exe /a=1" gives
        // the command "x.exe /a=1". Without "=", the whole line is the label and the command is
        // empty.
        const qsizetype egal = ligne.indexOf(u'=');
        e.Libelle = (egal < 0 ? ligne : ligne.left(egal)).trimmed();
        e.Commande = egal < 0 ? QString() : ligne.mid(egal + 1).trimmed();
        e.Ordre = ordre++;
        courant.push_back(std::move(e));
        // The test is on the line index, not on the number of entries, and blank lines never reach
        // it. With 1003 filled lines the blocks hold 1001, 1 and 1 entries.
        if (k >= 1000) {
            lots.push_back(std::move(courant));
            // A moved-from vector has no guaranteed content; clear makes it empty for the next
            // block.
            courant.clear();
        }
    }
    if (!courant.empty())
        lots.push_back(std::move(courant));
    return lots;
}

void TMajMenuComplementaireNivCommun::Executer() {
    // The entries come from the commons' files alone: without the commons folder there is nothing
    // to read.
    if (!TDossiersEtape(QStringLiteral("TMajMenuComplementaireNivCommun"), QStringLiteral("lu"),
                        {TReglageDossier::Commun})
             .Renseignes())
        return;
    TConnexionEtape connexion(kMajCCommun);
    connexion.OuvrirBase(cheminCommunSecurite());
    // One row is enough to stop the import, which keeps a second run from doubling the menus. The
    // test comes before the loop, so that the rows of the first file do not block the second.
    if (!CreerObjetRequete(kMajCCommun, QStringLiteral("SELECT MCOMP_CODE FROM MENU_COMPLEMENTAIRE"))
             ->IsEmpty())
        return;
    const QString communs = DossierReglage(TReglageDossier::Commun);
    const QString compta = CheminNormalise(JoindreChemin(communs, QStringLiteral("complementcompta.zuv")));
    for (const QString& nom :
         {QStringLiteral("complementcompta.zuv"), QStringLiteral("ComplementPaie.zuv")}) {
        const QString fichier = TrouverFichierSansCasse(communs, nom);
        QFile f(fichier);
        // A missing or unreadable file is passed over, and the other one is still imported.
        if (!f.exists() || !f.open(QIODevice::ReadOnly))
            continue;
        // Lines ending in CR LF keep their CR after this split; LotsMenu trims it away.
        const QStringList lignes = AnsiVersUnicode(f.readAll()).split(u'\n');
        // Decides MCOMP_COMPTA for the whole file. MCOMP_ORDRE restarts at 1 in each file, so this
        // flag is what tells apart two entries of the same order.
        const bool estCompta = CheminNormalise(fichier).compare(compta, Qt::CaseInsensitive) == 0;
        for (const std::vector<TEntreeMenu>& lot : LotsMenu(lignes)) {
            TBlocTransactionnel bloc(connexion.Base());
            for (const TEntreeMenu& e : lot)
                ExecuterSQL(
                    kMajCCommun,
                    QStringLiteral("INSERT INTO MENU_COMPLEMENTAIRE (MCOMP_ORDRE, MCOMP_LIBELLE, "
                                   "MCOMP_COMMANDE, MCOMP_ACTIF, MCOMP_COMPTA)VALUES (%1, %2, %3, %4, %5)")
                        .arg(QString::number(e.Ordre), LitteralTexteJet(e.Libelle),
                             LitteralTexteJet(e.Commande),
                             e.Actif ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
                             estCompta ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
            bloc.Valider();
        }
    }
}
