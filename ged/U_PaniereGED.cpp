/*
 * Turns basket operations into portal calls and builds GED document names from masks. Both portal
 * methods follow the same order: header, prepared POST with a JSON body, sending, then a result
 * read from retourValeur_. Naming has two stages: NomDocumentPiece picks the masks from the
 * journal or firm tables and gathers the entry's values, then DevelopperMasqueDocument replaces
 * the tokens without touching any table. The cache's cleanup works on local files alone and calls
 * no portal method.
 */
#include "ged/U_PaniereGED.h"

#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/echanges/U_WebPostService.h"
#include "foundation/monnaie/U_UtilsDiversFormat.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/DateJour.h"

#include <QtCore/QFile>
#include <cmath>
#include <nlohmann/json.hpp>

namespace {

// Day number of 1 January 1970.
constexpr double kJour1970 = 25569.0;

QString deuxChiffres(int n) {
    return QString::number(n).rightJustified(2, u'0');
}

} // namespace

TWebServicePaniere::TWebServicePaniere() : TWebServiceVarlo(SansAdresseDeBase{}) {
    ParametrerServicePortail(*webPost_);
}

qint32 TWebServicePaniere::TransfertDocumentEnGed(qint32 DocID, qint32 ArbogedID, double DateDoc,
                                                  const QString& Nom) {
    // Written as a negation so that a NaN date is refused too.
    if (DocID < 0 || ArbogedID < 0 || !(DateDoc > 0))
        return -1;
    ConstruireEntete();
    // Days since 1970 become milliseconds: 45292 (1 January 2024) gives 19723 days, hence
    // "/Date(1704067200000)/". Rounding absorbs the floating-point error of a day number with a
    // time part.
    const qint64 ms = std::llround((DateDoc - kJour1970) * 86400000.0);
    // The ordered variant keeps the keys in the order written here; plain json would sort them.
    const nlohmann::ordered_json corps = {
        {"idArboged", ArbogedID},
        {"dateEcriture", QStringLiteral("/Date(%1)/").arg(ms).toStdString()},
        {"nomDocument", Nom.toStdString()}};
    Preparer(int(TMethode::POST),
             QStringLiteral("iDareduDarera/ZuvPublic.svc/v1/Paniere/Documents/%1/transfereGed").arg(DocID),
             QString::fromStdString(corps.dump()));
    EnvoyerSauf400(false);
    bool ok = false;
    const qint32 id = retourValeur_.trimmed().toInt(&ok);
    return ok ? id : -1;
}

bool TWebServicePaniere::SupprimerDocumentVarlo(qint32 DocId) {
    Tracer(QStringLiteral("SupprimerDocumentVarlo: %1").arg(DocId));
    ConstruireEntete();
    // The inner braces make an array, so DocId 7 is sent as {"tabPdocId":[7]}.
    const nlohmann::json corps = {{"tabPdocId", {DocId}}};
    Preparer(int(TMethode::POST), QStringLiteral("/iDareduDarera/ZuvPaniereService.svc/supprimeDocuments"),
             QString::fromStdString(corps.dump()));
    EnvoyerSauf400(false);
    // The comparison is exact, without the trimming done for the transfer's answer: "True" or a
    // trailing blank gives false.
    return retourValeur_ == u"true";
}

void TCacheListeDocumentPaniere::SupprimerDocumentTemp() {
    const TListeDocument& liste = ListeDocument();
    // The list itself is left unchanged: its items still carry the path of the deleted file.
    for (int i = 0; i < liste.Count(); ++i)
        if (!liste.Items(i)->CheminFic.isEmpty())
            QFile::remove(liste.Items(i)->CheminFic);
}

QString DevelopperMasqueDocument(const QString& MasquePiece, const QString& MasqueDate,
                                 const TElementsMasqueDocument& e) {
    QString r = MasquePiece.trimmed();
    // This return comes before any replacement, so an empty mask yields the literal token even
    // when NomDoc is filled.
    if (r.isEmpty())
        return QStringLiteral("[NOM_DOC]");
    // Replacements run one after another over the whole text, so their order counts: a token
    // contained in an inserted value is expanded by the later steps.
    if (!e.NomDoc.isEmpty())
        r.replace(QStringLiteral("[NOM_DOC]"), e.NomDoc);
    // With "JJ/MM/AAAA", 5 March 2024 gives "05/03/2024". The date is completed apart, so "JJ" or
    // "MM" elsewhere in the piece mask is left alone.
    QString date = MasqueDate;
    date.replace(QStringLiteral("JJ"), deuxChiffres(e.Jour));
    date.replace(QStringLiteral("MM"), deuxChiffres(e.Mois));
    date.replace(QStringLiteral("AAAA"), QString::number(e.Annee).rightJustified(4, u' '));
    r.replace(QStringLiteral("[DATE]"), date);
    r.replace(QStringLiteral("[PIECE]"), e.Piece);
    r.replace(QStringLiteral("[FACTURE]"), e.Facture);
    r.replace(QStringLiteral("[TIERS]"), e.Tiers);
    r.replace(QStringLiteral("[JNL]"), e.CodeJournal);
    // The amount is formatted only if the mask asks for it, and without its sign: debit and credit
    // entries of the same value get the same text.
    if (r.contains(QStringLiteral("[TTC]")))
        r.replace(QStringLiteral("[TTC]"),
                  FormaterNombre(tcMonnetaire, std::abs(e.TTC.versDouble())) + u' ' + e.LettreDevise);
    r.replace(QStringLiteral("[CPT_LIB]"), e.CptLib);
    r.replace(QStringLiteral("[DOSSIER]"), e.Dossier);
    // The year comes from the entry's date, as for "AAAA".
    r.replace(QStringLiteral("[EXERCICE]"), QString::number(e.Annee));
    return r;
}

void NomDocumentPiece(const QString& CodeJournal, const QString& Piece, const QString& Facture,
                      const QString& Tiers, const QString& CptLib, double DateEcriture, Monnaie TTC,
                      const QString& Devise, const QString& NomDoc, QString& Resultat) {
    QString masquePiece, masqueDate;
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    TZuvTable* journaux = m.TableJOURNAL();
    // When the journals table is closed or lacks this code, both masks stay empty and the name
    // becomes "[NOM_DOC]".
    if (journaux->Active() && journaux->FindKey({QVariant(CodeJournal)}, false)) {
        masquePiece = journaux->FieldByName(QStringLiteral("JNL_MASQ_PIECE"))->AsString();
        masqueDate = journaux->FieldByName(QStringLiteral("JNL_MASQ_DATE"))->AsString();
        TZuvTable* cab = m.TableCABINET_PARAMETRE();
        // The firm's record is looked up only if a mask is missing, and each mask falls back on
        // its own: a journal with a piece mask but no date mask keeps the first and borrows the
        // second.
        const bool cabinet = (masquePiece.isEmpty() || masqueDate.isEmpty()) && cab->Active() &&
                             cab->FindKey({QVariant(CodeCabinetCourant())}, false);
        if (cabinet && masquePiece.isEmpty())
            masquePiece = cab->FieldByName(QStringLiteral("CAB_MASQ_PIECE"))->AsString();
        if (cabinet && masqueDate.isEmpty())
            masqueDate = cab->FieldByName(QStringLiteral("CAB_MASQ_DATE"))->AsString();
    }
    TElementsMasqueDocument e;
    const QDate d = JourEnDate(DateEcriture);
    e.Jour = d.day();
    e.Mois = d.month();
    e.Annee = d.year();
    e.Dossier = CodeDossierCourant();
    e.CptLib = CptLib;
    e.CodeJournal = CodeJournal;
    e.Tiers = Tiers;
    e.Facture = Facture;
    e.Piece = Piece;
    e.NomDoc = NomDoc;
    e.TTC = TTC;
    // Only the first character is kept: "USD" is shown as "U".
    e.LettreDevise = Devise.isEmpty() ? u'E' : Devise.at(0);
    Resultat = DevelopperMasqueDocument(masquePiece, masqueDate, e);
}
