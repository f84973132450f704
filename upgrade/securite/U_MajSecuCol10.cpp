#include "upgrade/securite/U_MajSecuCol10.h"

#include "data/U_AccesMoteur.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "environment/miseajour/U_MAJBase.h"
#include "environment/securite/U_Securite.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "platform/jet/JetDAO.h"
#include "upgrade/U_EtapeMiseAJour.h"

#include <QtCore/QList>
#include <QtCore/QScopeGuard>
#include <utility>

namespace {

const QString COLLABORATEUR = QStringLiteral("COLLABORATEUR"), SECURITE = QStringLiteral("SECURITE"),
              SECURITE_FONCTION = QStringLiteral("SECURITE_FONCTION"),
              DCS = QStringLiteral("DOSSIER_COLLABORATEUR_SECURITE"),
              DSE = QStringLiteral("DOSSIER_SECU_EVOLUTION");

// The step's failure, which stops the upgrade.
EErreurMajSecuCol10 echecMajSecuCol10(const std::exception& e) {
    return EErreurMajSecuCol10(QStringLiteral("TMajSecuCol10: Erreur lors de la mise à jour des ") +
                               QStringLiteral("champs collaborateur et sécurité. \r\n") +
                               MessageException(e));
}

// The dossiers' security evolutions name a profile twice (the commons' integrity rules cascade a
// profile's code into both): their codes are widened with the profiles', where they stand.
const char* const kCodesEvolution[] = {"SECU_CODE", "DSE_SECU_EVO"};

// A statement on the step's component with its one parameter :CODE bound to a collaborator's code.
std::unique_ptr<TZuvQuery> RequeteCollaborateur(TZuvDataBase& base, const QString& sql, const QString& code) {
    auto q = CreerRequeteDAL(base, sql);
    q->ParamByName(QStringLiteral("CODE"))->SetAsString(code);
    return q;
}

// The number of collaborators bearing a code.
int NbCollaborateurs(TZuvDataBase& base, const QString& code) {
    auto q = RequeteCollaborateur(
        base, QStringLiteral("SELECT COUNT(*) FROM COLLABORATEUR WHERE COL_CODE = :CODE"), code);
    q->Open();
    return q->Fields(0)->AsInteger();
}

} // namespace

// On a server the code columns are widened where they stand (their values, keys and indexes
// kept), each one only while it is narrower than ten characters: the step, which commits its
// changes of structure by itself, finds them made when it runs again.
void TMajSecuCol10::ElargirServeur() {
    TZuvDAL* moteur = DataBaseMAJ_SQL->Moteur();
    if (!AccesMoteur::ConnexionServeur(moteur))
        throw EGestion(QStringLiteral("La base \"%1\" n'est pas sur un serveur MySQL.").arg(Param));
    QList<std::pair<QString, QString>> aElargir = {{COLLABORATEUR, QStringLiteral("COL_CODE")},
                                                   {DCS, QStringLiteral("COL_CODE")},
                                                   {DCS, QStringLiteral("SECU_CODE")},
                                                   {SECURITE, QStringLiteral("SECU_CODE")},
                                                   {SECURITE_FONCTION, QStringLiteral("SECU_CODE")}};
    // An older commons without the dossiers' security evolutions has nothing more to widen.
    if (!LignesBase(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE (TABLE_SCHEMA = "
                                   "DATABASE()) AND (LOWER(TABLE_NAME) = %1)")
                        .arg(LitteralTexteSQL(DSE.toLower())))
             .isEmpty())
        for (const char* nom : kCodesEvolution)
            aElargir.append({DSE, QString::fromLatin1(nom)});
    for (const auto& [table, colonne] : aElargir) {
        const QList<QStringList> lu =
            LignesBase(QStringLiteral("SELECT CHARACTER_MAXIMUM_LENGTH, IS_NULLABLE, COLUMN_DEFAULT, "
                                      "CHARACTER_SET_NAME, COLLATION_NAME "
                                      "FROM information_schema.COLUMNS WHERE (TABLE_SCHEMA = DATABASE()) AND "
                                      "(LOWER(TABLE_NAME) = %1) "
                                      "AND (LOWER(COLUMN_NAME) = %2)")
                           .arg(LitteralTexteSQL(table.toLower()), LitteralTexteSQL(colonne.toLower())));
        // A missing table or column ends the step, as on a file.
        if (lu.isEmpty())
            throw EGestion(
                QStringLiteral("Le champ \"%1\" de la table \"%2\" est introuvable.").arg(colonne, table));
        const QStringList& c = lu.first();
        if (c.value(0).toInt() >= 10)
            continue;
        // The column's own clauses, as the server describes them (its default already a literal).
        QString definition = QStringLiteral("VARCHAR(10)");
        if (!c.value(3).isEmpty())
            definition += QStringLiteral(" CHARACTER SET ") + c.value(3);
        if (!c.value(4).isEmpty())
            definition += QStringLiteral(" COLLATE ") + c.value(4);
        if (c.value(1).compare(QStringLiteral("NO"), Qt::CaseInsensitive) == 0)
            definition += QStringLiteral(" NOT NULL");
        if (!c.value(2).isEmpty() && c.value(2).compare(QStringLiteral("NULL"), Qt::CaseInsensitive) != 0)
            definition += QStringLiteral(" DEFAULT ") + c.value(2);
        AccesMoteur::EnvoyerRequeteSansAdaptation(
            *moteur, QStringLiteral("ALTER TABLE %1 MODIFY COLUMN %2 %3").arg(table, colonne, definition));
    }
}

void TMajSecuCol10::Modifier() {
    // The tables worked on must all be there: a missing one ends the step like a DAO error.
    for (const QString& t : {COLLABORATEUR, SECURITE, SECURITE_FONCTION, DCS})
        DB->DAO().TableDef(t);

    SupprimerRelations(SECURITE, DCS);
    SupprimerRelations(SECURITE, SECURITE_FONCTION);
    SupprimerRelations(COLLABORATEUR, DCS);
    DB->DAO().RefreshRelations();

    const std::pair<const QString&, const char*> index[] = {
        {COLLABORATEUR, "PrimaryKey"},
        {COLLABORATEUR, "COL_CODE"},
        {DCS, "COL_CODE"},
        {DCS, "COL_CAB_DOS"},
        {DCS, "SECU_CODE"},
        {SECURITE, "PrimaryKey"},
        {SECURITE_FONCTION, "PrimaryKey"},
        {SECURITE_FONCTION, "SECU_CODE"},
    };
    for (const auto& [table, nom] : index)
        SupprimerIndex(table, QString::fromLatin1(nom));

    const QString col = QStringLiteral("COL_CODE"), secu = QStringLiteral("SECU_CODE");
    RenommerChamp(COLLABORATEUR, col, QStringLiteral("COL_CODE_4"));
    RenommerChamp(DCS, col, QStringLiteral("COL_CODE_4"));
    RenommerChamp(SECURITE_FONCTION, secu, QStringLiteral("SECU_CODE_4"));
    RenommerChamp(DCS, secu, QStringLiteral("SECU_CODE_4"));
    RenommerChamp(SECURITE, secu, QStringLiteral("SECU_CODE_4"));
    // The former codes stay beside the new ones, no longer keys: a profile or a collaborator written
    // after the step, which fills only the new code, leaves them empty.
    const std::pair<const QString&, const char*> anciens[] = {{COLLABORATEUR, "COL_CODE_4"},
                                                              {DCS, "COL_CODE_4"},
                                                              {SECURITE_FONCTION, "SECU_CODE_4"},
                                                              {DCS, "SECU_CODE_4"},
                                                              {SECURITE, "SECU_CODE_4"}};
    for (const auto& [table, champ] : anciens)
        RendreFacultatif(table, QString::fromLatin1(champ));

    AjouterChamp(COLLABORATEUR, col, 10, PasDeValeurParDefaut, false, false);
    AjouterChamp(DCS, col, 10, PasDeValeurParDefaut, false, false);
    AjouterChamp(DCS, secu, 10, PasDeValeurParDefaut, false, false);
    AjouterChamp(SECURITE, secu, 10, PasDeValeurParDefaut, false, false);
    AjouterChamp(SECURITE_FONCTION, secu, 10, PasDeValeurParDefaut, false, false);

    // Null comparisons read as null tests (DB's Executer rewrites them), so every row whose new
    // code is still empty gets the old one.
    for (const char* sql :
         {"UPDATE COLLABORATEUR SET COL_CODE = COL_CODE_4 WHERE COL_CODE = NULL",
          "UPDATE DOSSIER_COLLABORATEUR_SECURITE SET COL_CODE = COL_CODE_4 WHERE COL_CODE = NULL",
          "UPDATE SECURITE SET SECU_CODE = SECU_CODE_4 WHERE SECU_CODE = NULL",
          "UPDATE DOSSIER_COLLABORATEUR_SECURITE SET SECU_CODE = SECU_CODE_4 WHERE SECU_CODE = NULL",
          "UPDATE SECURITE_FONCTION SET SECU_CODE = SECU_CODE_4 WHERE SECU_CODE = NULL"})
        DB->Executer(QString::fromLatin1(sql));

    AjouterIndex(COLLABORATEUR, col, col, false);
    AjouterIndex(COLLABORATEUR, QStringLiteral("PrimaryKey"), col, true);
    AjouterIndex(DCS, col, col, false);
    AjouterIndex(DCS, QStringLiteral("COL_CAB_DOS"), QStringLiteral("COL_CODE,CAB_CODE,DOS_CODE"), false);
    AjouterIndex(DCS, secu, secu, false);
    AjouterIndex(SECURITE_FONCTION, QStringLiteral("PrimaryKey"), QStringLiteral("SECU_CODE,FONC_CODE"),
                 true);
    AjouterIndex(SECURITE, QStringLiteral("PrimaryKey"), secu, true);
    AjouterIndex(SECURITE_FONCTION, secu, secu, false);

    ElargirEvolutions();

    AjouterRelation(QStringLiteral("COLLABORATEURDOSSIER_COLLABORATEUR_SECURITE"), COLLABORATEUR, DCS, col,
                    col);
    AjouterRelation(QStringLiteral("SECURITEDOSSIER_COLLABORATEUR_SECURITE"), SECURITE, DCS, secu, secu);
    AjouterRelation(QStringLiteral("SECURITESECURITE_FONCTION"), SECURITE, SECURITE_FONCTION, secu, secu);

    ControleSecu();

    // The step's own component on the base shares the engine's connection to the file.
    const auto base =
        CreerDataBase(Param, QStringLiteral("DB_MAJ_SECU_COL10"), true, DBMdp, RepertoireBase(), QString());
    Administrateur(*base);
}

// On a file, the evolutions' code columns are widened where they stand (their values, the table's
// key and indexes kept; the column's other rules as they were), each one only while it is narrower
// than ten characters.
void TMajSecuCol10::ElargirEvolutions() {
    if (!TableExiste(DSE))
        return;
    const TTableDefDAO td = DB->DAO().TableDef(DSE);
    for (const char* nom : kCodesEvolution) {
        const QString champ = QString::fromLatin1(nom);
        const int i = IndexChamp(td, champ);
        if (i < 0)
            throw EGestion(
                QStringLiteral("Le champ \"%1\" de la table \"%2\" est introuvable.").arg(champ, DSE));
        const TChampDAO& f = td.Fields()[i];
        if (f.Type != TTypeJet::Texte || f.Size >= 10)
            continue;
        QString definition = QStringLiteral("TEXT(10)");
        if (f.Required)
            definition += QStringLiteral(" NOT NULL");
        if (!f.DefaultValue.isEmpty())
            definition += QStringLiteral(" DEFAULT ") + f.DefaultValue;
        DB->Executer(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 %3").arg(DSE, f.Name, definition));
    }
}

// The administrator's code; its password written back bound, exactly as stored (a null one
// becomes the empty text, final blanks kept).
void TMajSecuCol10::Administrateur(TZuvDataBase& base) {
    const QString admi = QStringLiteral("ADMI"), admin = QStringLiteral("ADMIN");
    bool renomme = false;
    if (NbCollaborateurs(base, admi) == 1 && NbCollaborateurs(base, admin) == 0) {
        auto q = RequeteCollaborateur(
            base, QStringLiteral("UPDATE COLLABORATEUR SET COL_CODE = :NOUVEAU WHERE COL_CODE = :CODE"),
            admi);
        q->ParamByName(QStringLiteral("NOUVEAU"))->SetAsString(admin);
        q->ExecSQL();
        renomme = true;
    }
    if (NbCollaborateurs(base, admin) == 1) {
        auto lu = RequeteCollaborateur(
            base, QStringLiteral("SELECT COL_MDP FROM COLLABORATEUR WHERE COL_CODE = :CODE"), admin);
        lu->IgnorerTrimRight = true;
        lu->Open();
        const QString stocke = lu->FieldByName(QStringLiteral("COL_MDP"))->AsString();
        auto q = RequeteCollaborateur(
            base, QStringLiteral("UPDATE COLLABORATEUR SET COL_MDP = :MDP WHERE COL_CODE = :CODE"), admin);
        // The collaborator who has just become ADMIN keeps a password the administrator's login
        // accepts (its administrator form); an ADMIN already there keeps his as stored.
        q->ParamByName(QStringLiteral("MDP"))
            ->SetAsString(renomme ? MotDePasseStockeAdministrateur(stocke) : stocke);
        q->ExecSQL();
    }
}

void TMajSecuCol10::Executer() {
    if (DataBaseMAJ_SQL) {
        try {
            ElargirServeur();
            ControleSecu();
            Administrateur(*DataBaseMAJ_SQL);
        } catch (const std::exception& e) {
            if (EstAbandonSilencieux(e))
                throw;
            throw echecMajSecuCol10(e);
        }
        return;
    }
    // The backup frame copies and compacts the base's file: only in a folder a setting names.
    if (!TDossiersEtape(QStringLiteral("TMajSecuCol10"), QStringLiteral("copié ni compacté"), {}, Param)
             .Renseignes()) {
        try {
            ModifierSansSauvegarde(*this, [this] { Modifier(); });
        } catch (const std::exception& e) {
            if (EstAbandonSilencieux(e))
                throw;
            throw echecMajSecuCol10(e);
        }
        return;
    }
    const QString sauvegarde = CheminSauvegarde();
    TFermetureDB fermeture{this};
    try {
        if (!DB)
            throw EGestion(QStringLiteral("La base \"%1\" n'est pas ouverte.").arg(Param));
        Sauvegarder(sauvegarde);
        {
            // The compaction opens the base without password.
            const QString motDePasse = std::exchange(DBMdp, QString());
            const auto remettre = qScopeGuard([&] { DBMdp = motDePasse; });
            Compacter();
        }
        Modifier();
        SupprimerFichier(sauvegarde);
    } catch (const std::exception& e) {
        if (DB && DB->DAO().Ouverte())
            DB->DAO().Close();
        DB = nullptr;
        Restaurer(sauvegarde);
        if (EstAbandonSilencieux(e))
            throw;
        throw echecMajSecuCol10(e);
    }
}
