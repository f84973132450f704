/*
 * Widens the firm code column of a base, and compacts or archives bases. TMajCodeCab10::Executer
 * chooses between a server, a file with backup and a file without; its subclasses supply the
 * tables, indexes and relations through ActionMajBDD. Each of these drops what rests on CAB_CODE,
 * replaces and fills the column, then rebuilds what it dropped, and this order must be kept. The
 * two compaction steps leave the ".AOK" copy that TMajSauvegarderAOK archives, so the archive step
 * has work only after one of them.
 */
#include "upgrade/securite/U_EtapesStructure.h"

#include "data/U_ZuvBdd.h"
#include "environment/miseajour/U_MAJBase.h"
#include "environment/securite/U_Securite.h"
#include "foundation/echanges/U_Zip.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/Chemins.h"
#include "platform/Exception.h"
#include "platform/jet/JetDAO.h"
#include "upgrade/U_EtapeMiseAJour.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

// Only the last extension is replaced: "D1.2020.zuv" gives "D1.2020.AOK".
QString AvecExtension(const QString& base, const char* extension) {
    const QFileInfo info(CheminUnix(base));
    return TrouverFichierSansCasse(info.path(), info.completeBaseName() + QString::fromLatin1(extension));
}

QString Fichier(const QString& base) {
    const QFileInfo info(CheminUnix(base));
    return TrouverFichierSansCasse(info.path(), info.fileName());
}

// The base copied to its ".AOK" file, replacing an older one; a failure is not reported.
void CopierAOK(const QString& base) {
    const QString aok = CheminAOK(base);
    // QFile::copy does not write over an existing file: without this removal the older copy would
    // stay.
    QFile::remove(aok);
    QFile::copy(Fichier(base), aok);
}

// Serves both as the field name and as the name of several indexes on it.
const QString CAB_CODE = QStringLiteral("CAB_CODE");

} // namespace

QString CheminAOK(const QString& base) {
    return AvecExtension(base, ".AOK");
}
QString CheminSAVZUV(const QString& base) {
    return AvecExtension(base, ".SAVZUV");
}

void TMajCodeCab10::Executer() {
    if (DataBaseMAJ_SQL) {
        // Does nothing unless the subclass overrides it, as TMajCodeCab10Commun does.
        ActionServeur();
        return;
    }
    // The backup frame copies and compacts the base's file: only in a folder a setting names.
    if (TDossiersEtape(NomEtape(), QStringLiteral("copié ni compacté"), {}, Param).Renseignes()) {
        SauvegarderExecuter([this] { ActionMajBDD(); });
        return;
    }
    try {
        ModifierSansSauvegarde(*this, [this] { ActionMajBDD(); });
    } catch (const std::exception& e) {
        // A silent abandon goes up unchanged, with its own type; wrapped below, it would become an
        // ordinary error with a message.
        if (EstAbandonSilencieux(e))
            throw;
        throw EExecuterDB(
            QStringLiteral("%1 : Erreur lors de la mise à jour de la base \"%2\", rien n'est changé.\r\n")
                .arg(NomEtape(), Param) +
            MessageException(e));
    }
}

// The caller must first drop the indexes on CAB_CODE and create them again afterwards. A row with
// code "0012" ends with "0012" in both CAB_CODE_1 and CAB_CODE, since the former column is not
// deleted here.
void TMajCodeCab10::ElargirCodeCabinet(const QStringList& tables) {
    for (const QString& t : tables)
        RenommerChamp(t, CAB_CODE, QStringLiteral("CAB_CODE_1"));
    for (const QString& t : tables)
        AjouterChamp(t, CAB_CODE, 10, PasDeValeurParDefaut, false, false);
    for (const QString& t : tables)
        RemplacerNull(t, QStringLiteral("CAB_CODE_1"), CAB_CODE);
}

void TMajCodeCab10Commun::ActionMajBDD() {
    ControleSecu();
    // Jet refuses to drop an index that a relation uses, so the relation goes before the indexes
    // and comes back after them.
    SupprimerRelations(QStringLiteral("CABINET"), QStringLiteral("DOSSIER"));
    if (DB)
        DB->DAO().RefreshRelations();
    const QString dcs = QStringLiteral("DOSSIER_COLLABORATEUR_SECURITE");
    // Each index dropped here is created again below under the same name; an entry added to one
    // list needs its counterpart in the other. CODE_CAB is an index name, its field is CAB_CODE.
    const std::pair<const char*, const char*> index[] = {
        {"CABINET", "PrimaryKey"},
        {"CABINET", "CODE_CAB"},
        {"DOSSIER", "PrimaryKey"},
        {"DOSSIER", "CAB_CODE"},
        {"BANQUE", "CAB_CODE"},
        {"DOSSIER_COLLABORATEUR_SECURITE", "CAB_CODE"},
        {"DOSSIER_COLLABORATEUR_SECURITE", "COL_CAB_DOS"},
    };
    for (const auto& [table, nom] : index)
        SupprimerIndex(QString::fromLatin1(table), QString::fromLatin1(nom));
    // DOSSIER_COLLABORATEUR_SECURITE gets a required code, "1" by default.
    const QStringList tables = {QStringLiteral("CABINET"), QStringLiteral("DOSSIER"),
                                QStringLiteral("BANQUE"), dcs};
    for (const QString& t : tables)
        RenommerChamp(t, CAB_CODE, QStringLiteral("CAB_CODE_1"));
    // Takes CABINET, DOSSIER and BANQUE, so the security table must stay last in the list.
    for (const QString& t : tables.mid(0, 3))
        AjouterChamp(t, CAB_CODE, 10, PasDeValeurParDefaut, false, false);
    AjouterChamp(dcs, CAB_CODE, 10, QStringLiteral("1"), false, true);
    for (const QString& t : tables)
        RemplacerNull(t, QStringLiteral("CAB_CODE_1"), CAB_CODE);
    // The indexes wait until the codes are copied, because a primary key accepts no null.
    AjouterIndex(QStringLiteral("CABINET"), QStringLiteral("PrimaryKey"), CAB_CODE, true);
    AjouterIndex(QStringLiteral("CABINET"), QStringLiteral("CODE_CAB"), CAB_CODE, false);
    // The key is the pair, so dossier "001" can exist under firm "A" and under firm "B".
    AjouterIndex(QStringLiteral("DOSSIER"), QStringLiteral("PrimaryKey"), QStringLiteral("CAB_CODE,DOS_CODE"),
                 true);
    AjouterIndex(QStringLiteral("DOSSIER"), CAB_CODE, CAB_CODE, false);
    AjouterIndex(QStringLiteral("BANQUE"), CAB_CODE, CAB_CODE, false);
    AjouterIndex(dcs, CAB_CODE, CAB_CODE, false);
    AjouterIndex(dcs, QStringLiteral("COL_CAB_DOS"), QStringLiteral("COL_CODE,CAB_CODE,DOS_CODE"), false);
    // Created last, because CABINET needs its unique index on CAB_CODE to be the parent side.
    AjouterRelation(QStringLiteral("CABINETDOSSIER"), QStringLiteral("CABINET"), QStringLiteral("DOSSIER"),
                    CAB_CODE, CAB_CODE);
}

void TMajCodeCab10Compta::ActionMajBDD() {
    SupprimerIndex(QStringLiteral("CABINET_PARAMETRE"), QStringLiteral("PrimaryKey"));
    SupprimerIndex(QStringLiteral("CABINET_PARAMETRE"), CAB_CODE);
    // Only CABINET_PARAMETRE has indexes dropped and rebuilt in this step; the other three tables
    // just change column.
    ElargirCodeCabinet({QStringLiteral("ZUV_BANQUE"), QStringLiteral("CABINET_PARAMETRE"),
                        QStringLiteral("EDI2561"), QStringLiteral("GEN_EDI_TDFC")});
    AjouterIndex(QStringLiteral("CABINET_PARAMETRE"), QStringLiteral("PrimaryKey"), CAB_CODE, true);
    AjouterIndex(QStringLiteral("CABINET_PARAMETRE"), CAB_CODE, CAB_CODE, false);
}

void TMajCodeCab10Paie::ActionMajBDD() {
    SupprimerIndex(QStringLiteral("CABINET_PARAMETRE"), QStringLiteral("PrimaryKey"));
    SupprimerIndex(QStringLiteral("CONTACT_EMETTEUR"), CAB_CODE);
    SupprimerIndex(QStringLiteral("GENERATION_DADSU"), QStringLiteral("PrimaryKey"));
    SupprimerIndex(QStringLiteral("GENERATION_DADSU"), CAB_CODE);
    ElargirCodeCabinet({QStringLiteral("CABINET_PARAMETRE"), QStringLiteral("CONTACT_EMETTEUR"),
                        QStringLiteral("GENERATION_DADSU")});
    AjouterIndex(QStringLiteral("CABINET_PARAMETRE"), QStringLiteral("PrimaryKey"), CAB_CODE, true);
    AjouterIndex(QStringLiteral("CONTACT_EMETTEUR"), CAB_CODE, CAB_CODE, false);
    // Only CAB_CODE changes among the four key fields, but the key has to be rebuilt whole.
    AjouterIndex(QStringLiteral("GENERATION_DADSU"), QStringLiteral("PrimaryKey"),
                 QStringLiteral("CAB_CODE,DOS_CODE,GD_MILLESIME,GD_DADS_CODE"), true);
    AjouterIndex(QStringLiteral("GENERATION_DADSU"), CAB_CODE, CAB_CODE, false);
}

void TCompacterDatabase::Executer() {
    if (!TDossiersEtape(QStringLiteral("TCompacterDatabase"), QStringLiteral("copié ni compacté"), {}, Param)
             .Renseignes())
        return;
    // The firm and dossier are taken from the base's path, and decide whether the compaction gets
    // a password or an empty text.
    QString cabinet, dossier;
    TMiseAJourBase::ExtraireCabinetDossier(Param, cabinet, dossier);
    const QString motDePasse =
        DossierAvecMotDePasse(cabinet, dossier) ? MotDePasseBaseJetDossier() : QString();
    // Copied before the compaction, so ".AOK" holds the base as it was before it.
    CopierAOK(Param);
    ZuvBdd::CompacterBase(Fichier(Param), motDePasse);
}

void TMajCompacterBase::Executer() {
    if (!TDossiersEtape(QStringLiteral("TMajCompacterBase"), QStringLiteral("copié ni compacté"), {}, Param)
             .Renseignes())
        return;
    CopierAOK(Param);
    // No dossier is looked up here: the password passed is empty whatever the base.
    ZuvBdd::CompacterBase(Fichier(Param), QString());
}

void TMajSauvegarderAOK::Executer() {
    if (!TDossiersEtape(QStringLiteral("TMajSauvegarderAOK"), QStringLiteral("écrit"), {}, Param)
             .Renseignes())
        return;
    const QString aok = CheminAOK(Param), savzuv = CheminSAVZUV(Param);
    // An existing archive is kept. If this step follows each of two compactions, ".AOK" holds the
    // base before the second and ".SAVZUV" the base before the first.
    if (QFileInfo::exists(aok) && !QFileInfo::exists(savzuv))
        ZuvZip::ArchiverFichier(savzuv, aok, QString(), QString(), QString(), true);
}
