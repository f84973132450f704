// Opening of the commons for a firm: the tables every program keeps open, the firm and dossier
// records, the rights in memory, the PDF protection of the firm, the presence row and the hook
// that follows the active window, and the GED filing plan.
#include "data/U_NomsBases.h"
#include "data/U_ZuvDataBase.h"
#include "environment/donnees/D_BDDCommun.h"

#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvTable.h"
#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "environment/securite/U_Utilisateur.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/DateJour.h"
#include "platform/Plateforme.h"

#include <QtCore/QDateTime>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace {
const QString kTraceOuverture = QStringLiteral("AttenteOuvrirCommunSurTraitement");

// Returns a closed table that the caller owns. The index name is merely parked in the dynamic
// property "indexOuverture", and ouvrirTable reads it back after the open; a table opened directly
// with Open() stays on its default order. Two tables use this: DOSSIER_COLLABORATEUR_SECURITE with
// "COL_CAB_DOS" and MENU_COMPLEMENTAIRE with "MCOMP_ORDRE".
std::unique_ptr<TZuvTable> nouvelleTableCommun(const QString& table, const QString& index = QString(),
                                               TZuvModeChargement mode = mcPartiel) {
    auto t = std::make_unique<TZuvTable>();
    t->setObjectName(QStringLiteral("Table") + table);
    t->SetDatabaseName(kCCommun);
    t->SetTableName(table);
    t->SetModeChargement(mode);
    // A named index of the structure other than the primary one is chosen once the table is open.
    if (!index.isEmpty())
        t->setProperty("indexOuverture", index);
    return t;
}

// First character of a column that must hold one.
QChar premierCaractereExige(TZuvTable& t, const QString& champ, const QString& proprietaire) {
    const QString v = t.FieldByName(champ)->AsString();
    // The owner text completes the sentence: "CAB_TYPE" and the owner of firm "X" give 'Le champ
    // CAB_TYPE du cabinet "X" n'est pas renseigné !'. Raising here keeps v.at(0) from being
    // reached on an empty string.
    if (v.isEmpty())
        throw EGestion(QStringLiteral("Le champ %1 %2 n'est pas renseigné !").arg(champ, proprietaire));
    return v.at(0);
}

// Lenient counterpart of premierCaractereExige: an empty column gives the caller's default instead
// of an exception.
QChar premierCaractere(TZuvTable& t, const QString& champ, QChar defaut) {
    const QString v = t.FieldByName(champ)->AsString();
    return v.isEmpty() ? defaut : v.at(0);
}

// A memory table emptied of rows, fields and indexes, then filled from a query with its structure
// and given one unique primary index, made active.
void chargerTableMemoire(TMemDataSet& table, const QString& sql, const QString& index,
                         const QString& champs) {
    // The table is closed and the active index name dropped before the definitions are cleared, so
    // no active index refers to a removed definition. The structure then comes from the query,
    // which means the index has to be added after the load, once its fields exist.
    table.Close();
    table.SetIndexName(QString());
    table.IndexDefs.clear();
    auto requete = CreerObjetRequete(kCCommun, sql);
    table.LoadFromDataSet(requete.get(), cpStructure);
    table.AddIndex(index, champs, ixPrimary | ixUnique);
    table.SetIndexName(index);
}

// Process-wide flag behind InstallerCrochetPresence: it goes from false to true once and is not
// lowered here, even when another firm is opened.
bool g_crochetPresence = false;

} // namespace

// ---- Tables of the module

void TDataModuleBDDCommun::creerTables() {
    // The tables are created and configured here without touching the base;
    // AttenteOuvrirCommunSurTraitement opens them in its own order. INST_FONCTION is opened there
    // in client access mode alone.
    TablePLAN_CLASSEMENT = nouvelleTableCommun(QStringLiteral("PLAN_CLASSEMENT"));
    TableCABINET = nouvelleTableCommun(QStringLiteral("CABINET"));
    TableIDENTITE = nouvelleTableCommun(QStringLiteral("IDENTITE"));
    TableCOLLABORATEUR = nouvelleTableCommun(QStringLiteral("COLLABORATEUR"));
    TablePARITES_JOUR = nouvelleTableCommun(QStringLiteral("PARITES_JOUR"));
    TableINST_FONCTION = nouvelleTableCommun(QStringLiteral("INST_FONCTION"));
    TablePLAN_REFERENCE = nouvelleTableCommun(QStringLiteral("PLAN_REFERENCE"));
    TableFONCTION = nouvelleTableCommun(QStringLiteral("FONCTION"), QString(), mcComplet);
    TableSECURITE_FONCTION = nouvelleTableCommun(QStringLiteral("SECURITE_FONCTION"), QString(), mcComplet);
    TableDOSSIER_SECU_EVOLUTION =
        nouvelleTableCommun(QStringLiteral("DOSSIER_SECU_EVOLUTION"), QString(), mcComplet);
    TableDOSSIER_COLLABORATEUR_SECURITE = nouvelleTableCommun(
        QStringLiteral("DOSSIER_COLLABORATEUR_SECURITE"), QStringLiteral("COL_CAB_DOS"), mcComplet);
    TableMENU_COMPLEMENTAIRE =
        nouvelleTableCommun(QStringLiteral("MENU_COMPLEMENTAIRE"), QStringLiteral("MCOMP_ORDRE"));
    TableDOSSIER = nouvelleTableCommun(QStringLiteral("DOSSIER"), QString(), mcRecherche);

    // The dossier table's persistent fields.
    struct Champ {
        const char* nom;
        TFieldType type;
        int taille;
        bool requis = false, cache = false;
    };
    // Entries are positional: name, type, size, required, hidden. {"CPT_CODE", ftString, 13,
    // false, true} is a text of 13 characters, optional and invisible; {"DOS_DEB_EX0", ftDateTime,
    // 0, true} is required and visible. Size 0 goes with the types that carry no length. Every
    // column InitialiserDossier reads is declared here, so a column added there belongs in this
    // list too.
    static const Champ champs[] = {
        {"CAB_CODE", ftString, 10},
        {"DOS_CODE", ftString, 10},
        {"DOS_RS", ftString, 50},
        {"DOS_DEB_EX0", ftDateTime, 0, true},
        {"DOS_FIN_EX0", ftDateTime, 0, true},
        {"DOS_MON_EX0", ftString, 1},
        {"DOS_APPLI", ftString, 20},
        {"DOS_IMP", ftString, 1},
        {"DOS_CDI", ftString, 2},
        {"DOS_INSP", ftString, 3},
        {"DOS_REG_FISC", ftString, 2},
        {"DOS_ADR_EMAIL", ftString, 100},
        {"DOS_GRP_TYPE", ftString, 1},
        {"DOS_REG", ftString, 2},
        {"PR_CODE", ftString, 3},
        {"DOS_GRP_MERE", ftString, 10},
        {"DOS_ARRET_ACTIVITE", ftInteger, 0},
        {"DOS_MAJADR", ftBoolean, 0},
        {"DOS_PUBLI_WEB_PAIE", ftBoolean, 0},
        {"DOS_PUBLI_WEB", ftBoolean, 0},
        {"DOS_GRP_SORTIE", ftBoolean, 0, false, true},
        {"DOS_GRP_NON_INTEGRE_FISC", ftBoolean, 0, false, true},
        {"CPT_CODE", ftString, 13, false, true},
        {"DOS_MORALE", ftBoolean, 0},
        {"DOS_TITRE", ftString, 30},
        {"DOS_PRENOM", ftString, 50},
        {"ADR_CODE", ftString, 10},
        {"DOS_MDP", ftString, 41},
        {"DOS_ADR_EMAIL_PAIE", ftString, 100},
        {"DOS_BLOQUE_PAIE", ftInteger, 0},
        {"DOS_SIREN", ftString, 9},
        {"DOS_BLOQUE", ftInteger, 0},
        {"DOS_NAT_VOIE", ftString, 27},
        {"DOS_NUM_VOIE", ftString, 4},
        {"DOS_HAMEAU", ftString, 32},
        {"DOS_CPLT", ftString, 32},
        {"DOS_POSTAL", ftString, 5},
        {"DOS_BUREAU", ftString, 27},
        {"DOS_TEL", ftString, 20},
        {"DOS_TEL2", ftString, 20},
        {"DOS_FAX", ftString, 20},
        {"DOS_AFF_OBS", ftBoolean, 0},
        {"DOS_OBS", ftMemo, 0},
        {"DOS_NB_SAL", ftInteger, 0},
        {"DOS_NIC", ftString, 5},
        {"DOS_CEE", ftString, 17},
        {"DOS_INSEE", ftString, 5},
        {"BQE_CODE", ftInteger, 0},
        {"TIER_REGL", ftString, 1},
        {"DOS_PAYS", ftString, 3},
        {"DOS_ETRANGER", ftBoolean, 0},
        {"DOS_IMPLANTATION", ftString, 2},
        {"DOS_TAILLE_PIED", ftInteger, 0},
        {"DOS_ASSOCIE", ftString, 30},
        {"DOS_FRP", ftString, 15},
        {"DOS_NAF", ftString, 5},
        {"STA_CODE", ftString, 10},
        {"DOS_TENUE", ftBoolean, 0},
        {"DOS_PROFESSION", ftString, 50},
        {"DOS_IMPOSITION_FR", ftBoolean, 0},
        {"DOS_ICS", ftString, 35},
        {"DOS_DAT_SORTIE", ftDateTime, 0},
        {"DOS_MIGRE", ftBoolean, 0},
        {"DOS_FORCER_CAB_CODE", ftString, 1},
        {"DOS_LIBERE_COMPTA", ftInteger, 0},
        {"DOS_LIBERE_PAIE", ftInteger, 0},
        {"DOS_DECL_2258", ftBoolean, 0},
    };
    for (const Champ& c : champs) {
        TField* f = TableDOSSIER->CreerChamp(QString::fromLatin1(c.nom), c.type, c.taille);
        f->Required = c.requis;
        f->Visible = !c.cache;
    }
}

void TDataModuleBDDCommun::ouvrirTable(TZuvTable& table, TAttente* W) {
    // The progress moves before the attempt, so a table that fails to open still counts as a step.
    // W may be null when the opening runs silently.
    if (W)
        W->SetPosition(W->Position() + 1);
    Tracer(QStringLiteral("Ouvrir"), kCCommun + u'/' + table.TableName());
    try {
        // A table left open by an earlier opening is closed first, so that it is read again with
        // the filter and settings now in force.
        if (table.Active())
            table.Close();
        table.FastOpen();
        const QString index = table.property("indexOuverture").toString();
        if (!index.isEmpty())
            table.SetIndexName(index);
    } catch (const EAbort&) {
        // EAbort is the silent cancellation: it passes through unchanged, without a trace, without
        // lowering CommunValide and without being turned into a visible EGestion.
        throw;
    } catch (const std::exception& e) {
        const QString message = MessageException(e);
        Tracer(QStringLiteral("TDataModuleBDDCommun.AttenteOuvrirCommunSurTraitement"), message);
        // With ModeMasque the failure goes no further than the trace and this flag, and the
        // opening carries on with the next table; whoever runs masked has to look at CommunValide.
        // Otherwise the EGestion raised below stops the opening at this table.
        CommunValide = false;
        if (!ModeMasque)
            throw EGestion(QStringLiteral("Un problème est survenu lors de l'ouverture de la table %1 %2 %3")
                               .arg(table.TableName(), QStringLiteral("\r\n"), message));
    }
}

// ---- Opening

void TDataModuleBDDCommun::OuvrirCommunGeneral(const QString& CabCode, const QString& ColCode, TAppli Appli,
                                               TAttente* AttenteOuverture) {
    // These four assignments come before the opening because AttenteOuvrirCommunSurTraitement
    // receives nothing but the wait component: it takes the firm from EnregCabinet().CAB_CODE, the
    // menu filter from AppliEnCours and the traced collaborator from Collaborateur.
    Collaborateur = ColCode;
    ContexteGestion().Collaborateur = ColCode;
    EnregCabinet().CAB_CODE = CabCode;
    AppliEnCours = Appli;

    if (AttenteOuverture || ModeSilencieux)
        AttenteOuvrirCommunSurTraitement(AttenteOuverture);
    else
        AttenteOuvrirCommun->Executer();

    MettreAJourTitreDossier();
    TConnexionCommun::ConnecterUtilisateur();

    // The search does two jobs. It catches a CABINET table that a masked failure left closed, and
    // it places the table on the firm's row, which appliquerProtectionPDF then reads as the
    // current record.
    if (!TableCABINET->Active() || !TableCABINET->FindKey(QVariantList{CabCode}, true))
        throw EGestion(QStringLiteral("Code cabinet \"%1\" introuvable !").arg(CabCode));
    appliquerProtectionPDF();
}

void TDataModuleBDDCommun::appliquerProtectionPDF() {
    // Works on the current row of CABINET, so the table must be open and already placed on the
    // firm. Both branches set the same five things (password, encryption option, PDF/A mode,
    // security level, then the hook), so nothing of the previous firm's protection survives a
    // change of firm.
    TZuvTable& cab = *TableCABINET;
    if (!cab.FieldByName(QStringLiteral("CAB_PROTEGER_PDF"))->AsBoolean()) {
        MotDePassePDF.clear();
        // Clears the encryption bit and leaves the other options as they are. The complement is
        // computed as an int, hence the cast back to 16 bits.
        OptionsCryptagePDF &= quint16(~ppCrypterFichier);
        ModePDFA = TModePDFA::Niveau3B;
        NiveauSecuritePDF = TNiveauSecuritePDF::Bits40;
    } else {
        const QString mdp = cab.FieldByName(QStringLiteral("CAB_MDP_PDF"))->AsString();
        // Without a password of the firm, the setting of the installation (never a built-in text).
        MotDePassePDF = mdp.isEmpty() ? MotDePassePDFParDefaut() : mdp;
        OptionsCryptagePDF |= ppCrypterFichier;
        // PDF/A does not allow encryption, so an encrypted file gives up the archive format; the
        // unprotected branch returns to level 3B.
        ModePDFA = TModePDFA::Aucun;
        NiveauSecuritePDF = TNiveauSecuritePDF::Bits128;
    }
    // The default PDF target takes the password with the process.
    if (const auto& crochet = CrochetsPDF().MotDePasseChange)
        crochet(MotDePassePDF);
}

void TDataModuleBDDCommun::AttenteOuvrirCommunSurTraitement(TAttente* W) {
    if (W) {
        W->SetPosition(0);
        W->SetValeurMax(11);
    }
    // Starts as true and is lowered by ouvrirTable at the first failure, so after the run it tells
    // whether the tables opened.
    CommunValide = true;
    Tracer(kTraceOuverture, QStringLiteral("InitialiserCommun"));
    // Opening a second firm in the same process reuses the existing connection; the full
    // connection work is done again only after the commons have been closed.
    if (!DatabaseC_COMMUN.Connected())
        InitialiserCommun();
    if (const auto& crochet = CrochetsCommun().NomBaseCommuneEtats)
        crochet(kCCommun);
    Tracer(kTraceOuverture, QStringLiteral("ConnexionUtilisateur"));

    ouvrirTable(*TableCABINET, W);
    // The order matters: VerifierServeurYav sets ServeurYavAccessible, and InitialiserCabinet
    // reads it to decide whether the firm still counts as linked to the central client. In client
    // access mode the check is skipped and the flag keeps its former value.
    if (!ModeAccesClient)
        VerifierServeurYav();
    InitialiserCabinet(EnregCabinet().CAB_CODE);

    for (TZuvTable* t : {TableDOSSIER.get(), TablePLAN_CLASSEMENT.get(), TablePARITES_JOUR.get(),
                         TableIDENTITE.get(), TableCOLLABORATEUR.get()})
        ouvrirTable(*t, W);
    // Counted here because COLLABORATEUR has just been opened by the loop above.
    NbCollaborateurs = NbEnregTable(*TableCOLLABORATEUR);
    for (TZuvTable* t : {TableDOSSIER_COLLABORATEUR_SECURITE.get(), TableDOSSIER_SECU_EVOLUTION.get(),
                         TableSECURITE_FONCTION.get(), TableFONCTION.get(), TablePLAN_REFERENCE.get()})
        ouvrirTable(*t, W);

    // The filter is in place before the table opens, so its first rows are already the right ones.
    // With the aCompta bit in AppliEnCours it reads "MCOMP_COMPTA = TRUE"; payroll alone gives
    // "MCOMP_COMPTA = FALSE".
    TableMENU_COMPLEMENTAIRE->SetFilterOptions(0);
    TableMENU_COMPLEMENTAIRE->SetFilter(
        QStringLiteral("MCOMP_COMPTA = %1")
            .arg((AppliEnCours & aCompta) ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
    TableMENU_COMPLEMENTAIRE->SetFiltered(true);
    ouvrirTable(*TableMENU_COMPLEMENTAIRE, W);

    // Comes after InitialiserCabinet because it asks whether the current firm is linked to the
    // central client.
    enregistrerVersionProduit();
    if (ModeAccesClient)
        ouvrirTable(*TableINST_FONCTION, W);

    auto parametres = CreerObjetRequete(kCCommun, QStringLiteral("SELECT * FROM PARAMETRES_APPLICATION"));
    // With no row in PARAMETRES_APPLICATION, GenerationEcritureLocale keeps its value and the
    // presence hook is not installed.
    if (!parametres->IsEmpty()) {
        parametres->First();
        GenerationEcritureLocale = parametres->FieldByName(QStringLiteral("PAR_GENECR_LOCAL"))->AsBoolean();
        // FindField, unlike FieldByName, lets the column be absent: the null result is tested
        // before use. Dates are counted in days, so the hook is installed until one day after
        // PAR_UTILISATION. With 45000.0 stored, 45000.75 passes (below 45001.0) and 45001.0 does
        // not. A hook already installed stays for the rest of the process.
        TField* utilisation = parametres->FindField(QStringLiteral("PAR_UTILISATION"));
        if (utilisation && !utilisation->IsNull() && utilisation->AsDateTime() != 0 &&
            DateHeureEnJour(QDateTime::currentDateTime()) < utilisation->AsDateTime() + 1.0)
            InstallerCrochetPresence();
    }

    ChargerSecuritesEnMemoire();
    verifierLiaisonXum();
    if (W) {
        W->SetPosition(0);
        W->SetValeurMax(0);
    }
}

void TDataModuleBDDCommun::enregistrerVersionProduit() {
    const QString programme = NomProgramme();
    // The number 0 stands for a program that does not register its version; such a program leaves
    // before any dialogue with the central client is created.
    const int produit = programme == QStringLiteral("dazadoroz") ? 1
                        : programme == QStringLiteral("joxpaie") ? 2
                                                                 : 0;
    if (produit == 0 || !CabinetLieYavClient(EnregCabinet().CAB_CODE))
        return;
    std::unique_ptr<TIConnexion> connexion = CreerDialogueYavClient<TIConnexion>(true);
    // Registration is optional: without a client object or a connection the method returns quietly
    // and the opening goes on.
    if (!connexion || !connexion->Connecter())
        return;
    int majeure = 0, mineure = 0, edition = 0, construction = 0;
    VersionFichier(QString(), majeure, mineure, edition, construction);
    connexion->AjouterVersionProduit(
        produit, QStringLiteral("%1.%2.%3.%4").arg(majeure).arg(mineure).arg(edition).arg(construction));
}

void TDataModuleBDDCommun::verifierLiaisonXum() {
    // Narrower than enregistrerVersionProduit: a single program makes this check, and again only
    // for a linked firm.
    if (NomProgramme() != QStringLiteral("dazadoroz") || !CabinetLieYavClient(EnregCabinet().CAB_CODE))
        return;
    std::unique_ptr<TLiaisonXum> liaison = CreerDialogueYavClient<TLiaisonXum>(true);
    if (!liaison)
        return;
    // Traced before connecting, so an attempt that fails or hangs still leaves the base and the
    // collaborator in the log.
    Tracer(kTraceOuverture, QStringLiteral("Connexion à la base \"%1\" avec le collaborateur \"%2\"")
                                .arg(YavClientSqlBase, Collaborateur));
    // When the connection fails, the global VerifierXumActif is not assigned and keeps its earlier
    // value.
    if (liaison->Connecter())
        VerifierXumActif = liaison->VerifierXumActif();
}

// ---- Rights in memory

void TDataModuleBDDCommun::ChargerSecuritesEnMemoire() {
    // Each table is rebuilt from a new query on the commons, so rights changed in the base since
    // the last load are seen after this call. The copies do not follow the base by themselves.
    chargerTableMemoire(kbmMemTableFONCTION, QStringLiteral("SELECT * FROM FONCTION"), kIndexClePrimaire,
                        QStringLiteral("FONC_CODE"));
    chargerTableMemoire(kbmMemTableSECURITE_FONCTION, QStringLiteral("SELECT * FROM SECURITE_FONCTION"),
                        kIndexClePrimaire, QStringLiteral("SECU_CODE;FONC_CODE"));
    // TRIM removes padding from the collaborator code, and the alias keeps the field name the
    // index needs. After it "AB " and "AB" are the same key. The unique index leaves out
    // SECU_CODE, so it allows one row per collaborator and dossier.
    chargerTableMemoire(
        kbmMemTableDOSSIER_COLLABORATEUR_SECURITE,
        QStringLiteral("SELECT DCS_AUTO, TRIM(COL_CODE) AS COL_CODE, SECU_CODE, CAB_CODE, DOS_CODE "
                       "FROM DOSSIER_COLLABORATEUR_SECURITE"),
        QStringLiteral("COL_DOS"), QStringLiteral("COL_CODE;CAB_CODE;DOS_CODE"));
    // Here SECU_CODE is part of the unique key, so one dossier may have several rows, one for each
    // security code.
    chargerTableMemoire(KbmMemTableDOSSIER_SECU_EVOLUTION,
                        QStringLiteral("SELECT * FROM DOSSIER_SECU_EVOLUTION"),
                        QStringLiteral("SECU_EVO_DOS"), QStringLiteral("CAB_CODE;DOS_CODE;SECU_CODE"));
}

// ---- Firm and dossier records

void TDataModuleBDDCommun::InitialiserCabinet(const QString& CabCode) {
    // The record is built in a local variable and published at the end. A missing firm or an empty
    // CAB_TYPE raises before that, and EnregCabinet() then keeps its former content.
    TZuvTable& t = *TableCABINET;
    if (!t.Active())
        t.Open();
    if (!t.FindKey(QVariantList{CabCode}, true))
        throw EGestion(QStringLiteral("Code cabinet \"%1\" introuvable !").arg(CabCode));
    TEnregCabinet r;
    r.CAB_CODE = CabCode;
    const QString proprietaire = QStringLiteral("du cabinet \"%1\"").arg(CabCode);
    r.CAB_TYPE = premierCaractereExige(t, QStringLiteral("CAB_TYPE"), proprietaire);
    r.CAB_YAV_CLIENT = premierCaractere(t, QStringLiteral("CAB_YAV_CLIENT"), QChar(0));
    // A firm marked 'O' is treated as 'N' while the central server does not answer. The change is
    // made in the memory record alone; the CABINET row is not modified, so a later call with the
    // server reachable reads 'O' again.
    if (r.CAB_YAV_CLIENT == u'O' && !ServeurYavAccessible)
        r.CAB_YAV_CLIENT = u'N';
    auto texte = [&](const char* champ) { return t.FieldByName(QString::fromLatin1(champ))->AsString(); };
    r.CAB_RS = texte("CAB_RS");
    r.CAB_NUM_VOIE = texte("CAB_NUM_VOIE");
    r.CAB_NAT_VOIE = texte("CAB_NAT_VOIE");
    r.CAB_HAMEAU = texte("CAB_HAMEAU");
    r.CAB_CPLT = texte("CAB_CPLT");
    r.CAB_POSTAL = texte("CAB_POSTAL");
    r.CAB_BUREAU = texte("CAB_BUREAU");
    r.CAB_TEL = texte("CAB_TEL");
    r.CAB_FAX = texte("CAB_FAX");
    r.CAB_EXPERT = texte("CAB_EXPERT");
    r.CAB_SIREN = texte("CAB_SIREN");
    r.CAB_NIC = texte("CAB_NIC");
    r.CAB_FRP = texte("CAB_FRP");
    r.CAB_NUM_EMET = texte("CAB_NUM_EMET");
    r.CAB_ENVOIMAIL_EMET = texte("CAB_ENVOIMAIL_EMET");
    r.CAB_ENVOIMAIL_EMET_PAIE = texte("CAB_ENVOIMAIL_EMET_PAIE");
    r.CAB_PAYS = texte("CAB_PAYS");
    r.CAB_ADR_EMAIL = texte("CAB_ADR_EMAIL");
    r.CAB_DISTRI_ETRANGER = texte("CAB_DISTRI_ETRANGER");
    r.CAB_WS_CPT_UTIL_PAIE = texte("CAB_WS_CPT_UTIL_PAIE");
    r.CAB_WS_ENVOI = t.FieldByName(QStringLiteral("CAB_WS_ENVOI"))->AsBoolean();
    r.CAB_VISEUR_CONV = t.FieldByName(QStringLiteral("CAB_VISEUR_CONV"))->AsBoolean();
    // Replaces the whole record: a member not filled above returns to its default value instead of
    // keeping that of the previous firm.
    EnregCabinet() = r;
}

void TDataModuleBDDCommun::InitialiserDossier(const QString& DosCode) {
    // The dossier is searched under the current firm, so InitialiserCabinet must have filled
    // EnregCabinet() first.
    const QString cabinet = EnregCabinet().CAB_CODE;
    TZuvTable& t = *TableDOSSIER;
    if (!t.Active())
        t.Open();
    // A missing dossier leaves the record as it was.
    if (!t.FindKey(QVariantList{cabinet, DosCode}, true))
        throw EGestion(QStringLiteral("Dossier \"%1%2\" non trouvé !").arg(cabinet, DosCode));
    const QString proprietaire = QStringLiteral("du dossier \"%1%2\"").arg(cabinet, DosCode);
    auto texte = [&](const char* champ) { return t.FieldByName(QString::fromLatin1(champ))->AsString(); };
    auto booleen = [&](const char* champ) { return t.FieldByName(QString::fromLatin1(champ))->AsBoolean(); };
    auto entier = [&](const char* champ) { return t.FieldByName(QString::fromLatin1(champ))->AsInteger(); };
    TEnregDossier r;
    r.CAB_CODE = cabinet;
    r.DOS_CODE = DosCode;
    r.DOS_RS = texte("DOS_RS");
    r.DOS_DEB_EX0 = t.FieldByName(QStringLiteral("DOS_DEB_EX0"))->AsDateTime();
    r.DOS_FIN_EX0 = t.FieldByName(QStringLiteral("DOS_FIN_EX0"))->AsDateTime();
    // The currency and tax characters are mandatory: an empty column raises before the record is
    // published, so the previous dossier stays in place. DOS_GRP_TYPE is optional and becomes a
    // blank.
    r.DOS_MON_EX0 = premierCaractereExige(t, QStringLiteral("DOS_MON_EX0"), proprietaire);
    r.DOS_IMP = premierCaractereExige(t, QStringLiteral("DOS_IMP"), proprietaire);
    r.DOS_GRP_TYPE = premierCaractere(t, QStringLiteral("DOS_GRP_TYPE"), u' ');
    r.DOS_GRP_MERE = texte("DOS_GRP_MERE");
    r.DOS_REG_FISC = texte("DOS_REG_FISC");
    r.DOS_REG = texte("DOS_REG");
    r.PR_CODE = texte("PR_CODE");
    r.DOS_PUBLI_WEB = booleen("DOS_PUBLI_WEB");
    r.DOS_PUBLI_WEB_PAIE = booleen("DOS_PUBLI_WEB_PAIE");
    r.DOS_TENUE = booleen("DOS_TENUE");
    r.DOS_MORALE = booleen("DOS_MORALE");
    r.DOS_TITRE = texte("DOS_TITRE");
    r.DOS_PRENOM = texte("DOS_PRENOM");
    r.ADR_CODE = texte("ADR_CODE");
    r.DOS_BLOQUE = entier("DOS_BLOQUE");
    r.DOS_BLOQUE_PAIE = entier("DOS_BLOQUE_PAIE");
    r.DOS_SIREN = texte("DOS_SIREN");
    r.BQE_CODE = entier("BQE_CODE");
    r.TIER_REGL = texte("TIER_REGL");
    r.DOS_PAYS = texte("DOS_PAYS");
    r.DOS_ETRANGER = booleen("DOS_ETRANGER");
    r.DOS_IMPOSITION_FR = booleen("DOS_IMPOSITION_FR");
    r.DOS_IMPLANTATION = texte("DOS_IMPLANTATION");
    r.DOS_ASSOCIE = texte("DOS_ASSOCIE");
    r.DOS_ADR_EMAIL = texte("DOS_ADR_EMAIL");
    r.DOS_ADR_EMAIL_PAIE = texte("DOS_ADR_EMAIL_PAIE");
    r.DOS_GRP_NON_INTEGRE_FISC = booleen("DOS_GRP_NON_INTEGRE_FISC");
    r.DOS_TEL = texte("DOS_TEL");
    r.DOS_TEL2 = texte("DOS_TEL2");
    // Published before the two calls below, because the loading of the reference roots takes
    // PR_CODE from EnregDossier().
    EnregDossier() = r;
    ChargerKbmMemTableRACINE_REFERENCE();
    MettreAJourTitreDossier();
}

void TDataModuleBDDCommun::ReinitialiserDossier() {
    // Resets the members listed here and not the others: the name, address and flags of the last
    // dossier remain in the record and mean nothing once DOS_CODE is empty.
    TEnregDossier& d = EnregDossier();
    d.DOS_CODE.clear();
    d.PR_CODE.clear();
    d.DOS_DEB_EX0 = 0;
    d.DOS_FIN_EX0 = 0;
    d.DOS_MON_EX0 = QChar(0);
    d.DOS_IMP = u' ';
    // Called after the clearing, so that the roots and their count are worked out from the emptied
    // record.
    ChargerKbmMemTableRACINE_REFERENCE();
    MettreAJourTitreDossier();
}

void TDataModuleBDDCommun::ChargerKbmMemTableRACINE_REFERENCE() {
    TMemDataSet& t = kbmMemTableRACINE_REFERENCE;
    // Emptied before the test on the dossier: without one, the method leaves here with no rows and
    // a count of 0, and a table that was open stays open for its readers.
    if (t.Active())
        t.EmptyTable();
    NbRacineReference = 0;
    if (!DossierOuvert())
        return;
    // Same sequence as chargerTableMemoire, written out because this table needs two indexes and
    // the active one is not the primary.
    t.Close();
    t.SetIndexName(QString());
    t.IndexDefs.clear();
    auto requete =
        CreerObjetRequete(kCCommun, QStringLiteral("SELECT * FROM RACINE_REFERENCE WHERE (PR_CODE = %1)")
                                        .arg(LitteralTexteJet(EnregDossier().PR_CODE)));
    t.LoadFromDataSet(requete.get(), cpStructure);
    t.AddIndex(kIndexClePrimaire, QStringLiteral("RR_CODE"), ixPrimary | ixUnique);
    // RR_RAC is not declared unique, so several references may share a root. It is made active
    // below, and rows are then read in root order rather than by code.
    t.AddIndex(QStringLiteral("RR_RAC"), QStringLiteral("RR_RAC"));
    t.SetIndexName(QStringLiteral("RR_RAC"));
    NbRacineReference = t.RecordCount();
}

// ---- GED filing plan

void TDataModuleBDDCommun::AjouterPlanClassement(const QString& FoncCode) {
    TZuvTable& t = *TablePLAN_CLASSEMENT;
    if (!t.Active())
        t.Open();
    // An existing row is left untouched, folder and mode included, so the method can be called
    // repeatedly for the same function.
    if (t.FindKey(QVariantList{FoncCode}, true))
        return;
    t.Append();
    t.FieldByName(QStringLiteral("FONC_CODE"))->SetAsString(FoncCode);
    // A Yes/No column is never Null.
    if (TField* f = t.FindField(QStringLiteral("PC_MODE_AUTO")); f && f->IsNull())
        f->SetAsBoolean(false);
    t.Post();
}

void TDataModuleBDDCommun::ModifierPlanClassement(const QString& FoncCode, const QString& ArbogedCh,
                                                  int ArbogedID, bool PcModeAuto) {
    TZuvTable& t = *TablePLAN_CLASSEMENT;
    if (!t.Active())
        t.Open();
    // Does not create the row: a function unknown to the plan raises before Edit, leaving the
    // table in browse state. AjouterPlanClassement has to come first for a new function.
    if (!t.FindKey(QVariantList{FoncCode}, true))
        throw EGestion(QStringLiteral("Code de plan de classement \"%1\" introuvable !").arg(FoncCode));
    t.Edit();
    t.FieldByName(QStringLiteral("ARBOGED_CH"))->SetAsString(ArbogedCh);
    t.FieldByName(QStringLiteral("ARBOGED_ID"))->SetAsInteger(ArbogedID);
    t.FieldByName(QStringLiteral("PC_MODE_AUTO"))->SetAsBoolean(PcModeAuto);
    t.Post();
}

// ---- Presence of the active window

void MettreAJourPresenceFenetre(QWidget* fenetre) {
    // The letter selects the presence row to update. Accounting is tested first, so when both
    // applications run it is the "C" row that follows the window and the "P" row is left alone.
    QString lettre;
    if (AppliEnCours & aCompta)
        lettre = QStringLiteral("C");
    else if (AppliEnCours & aPaie)
        lettre = QStringLiteral("P");
    else
        return;
    if (!fenetre || fenetre->windowTitle().isEmpty())
        return;
    // A wait window raises the busy flag and leaves UTI_FICHE and UTI_NOM_FICHE on the last
    // ordinary window, so the row still shows where the user was. Both texts go into a single
    // arg() call, which substitutes in one pass: a caption containing "%2" is kept as it is
    // instead of being replaced.
    const QString set =
        qobject_cast<TFormAttente*>(fenetre)
            ? QStringLiteral("UTI_TRAIT_EN_COURS = TRUE")
            : QStringLiteral("UTI_FICHE = %1, UTI_NOM_FICHE = %2, UTI_TRAIT_EN_COURS = FALSE")
                  .arg(LitteralTexteJet(fenetre->windowTitle()), LitteralTexteJet(fenetre->objectName()));
    // An UPDATE that matches no row changes nothing, so a focus change before the presence row
    // exists, or after its removal, has no effect on the table.
    ExecuterSQL(kCCommun, QStringLiteral("UPDATE UTILISATEUR SET %1 WHERE UTI_CODE = %2 AND UTI_APPLI = %3")
                              .arg(set, LitteralTexteJet(TConnexionUtilisateur::NomConnexion()),
                                   LitteralTexteJet(lettre)));
}

void InstallerCrochetPresence() {
    if (g_crochetPresence)
        return;
    // The cast fails without an application object or with a console one. The flag is then still
    // false, so a later call can install the hook.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    g_crochetPresence = true;
    // With app as context object, the connection ends with the application. The signal's QWindow
    // is ignored because the caption and object name are read from the active QWidget; that is
    // null when the focus leaves the program, and MettreAJourPresenceFenetre then returns at once.
    QObject::connect(app, &QGuiApplication::focusWindowChanged, app, [](QWindow*) {
        try {
            MettreAJourPresenceFenetre(QApplication::activeWindow());
        } catch (const std::exception& e) {
            // Qt does not support exceptions leaving a slot, so a failed update is traced here and
            // the user's change of window goes on.
            Tracer(QStringLiteral("MettreAJourPresenceFenetre"), MessageException(e));
        }
    });
}

bool CrochetPresenceInstalle() {
    return g_crochetPresence;
}
