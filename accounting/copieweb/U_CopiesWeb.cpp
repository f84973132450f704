/*
 * Tracks the local copies of web entries and decides whether each one stands or is removed. A set
 * shared by the whole process holds the codes being integrated, and the life of a
 * TCopieEcritureWebEnCours fills and empties it. Elsewhere a stored mark pairs the local code
 * (Cle) with the web code (Valeur), and listing, settling and checking start from that pair.
 * Settling compares the link held on the web side, removes the copy if it differs, and only then
 * forgets the mark, so an exception on the way leaves the mark for another attempt.
 */
#include "accounting/copieweb/U_CopiesWeb.h"

#include "accounting/copieweb/U_EnvoiWeb.h"
#include "accounting/copieweb/U_MarquesWeb.h"
#include "data/U_BlocImmediat.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "platform/DateJour.h"

#include <QtCore/QList>
#include <QtCore/QSet>

namespace {

// The local copies of web entries this process is integrating.
QSet<int>& copiesEnCours() {
    static QSet<int> r;
    return r;
}

} // namespace

bool CopieEcritureWebEnCours(int EcrCode) {
    return copiesEnCours().contains(EcrCode);
}

TCopieEcritureWebEnCours::~TCopieEcritureWebEnCours() {
    // code_ stays 0 until Definir is called, so an object never given a code removes nothing.
    if (code_ > 0)
        copiesEnCours().remove(code_);
}

// Call it once per object: the destructor removes only the last code given.
void TCopieEcritureWebEnCours::Definir(int EcrCode) {
    code_ = EcrCode;
    copiesEnCours().insert(EcrCode);
}

QList<int> EcrituresWebCopiees() {
    QList<int> r;
    for (const TRetardWeb& m : RetardsWebStockes(TGenreRetardWeb::Reprise)) {
        // toInt gives 0 for text that is not a number, so an unreadable mark is skipped.
        const int copie = m.Cle.toInt(), web = m.Valeur.toInt();
        // A copy taken back stands no more, whatever its mark still says.
        if (copie > 0 && web > 0 &&
            NbEnregRequete(
                kDCompta, QStringLiteral("SELECT ECR_CODE FROM ECRITURE WHERE ECR_CODE = %1").arg(copie)) > 0)
            r << web;
    }
    return r;
}

void RetirerCopieEcritureWeb(int EcrCode) {
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    // Covers the balance and the four deletions; Valider is reached only when all of them went
    // through.
    TBlocTransactionnelImmediat bloc(m.DatabaseD_COMPTA);
    {
        // The balance loses what the copy's lines brought it (nothing once they are gone).
        auto q = CreerObjetRequete(
            kDCompta, QStringLiteral("SELECT L.CPT_CODE, L.LE_DEB_PIV, L.LE_CRE_PIV, L.LE_JOUR, E.ECR_ANNEE, "
                                     "E.ECR_MOIS FROM LIGNE_ECRITURE L INNER JOIN ECRITURE E ON L.ECR_CODE = "
                                     "E.ECR_CODE WHERE L.ECR_CODE = %1")
                          .arg(EcrCode));
        // Must run before the deletions, as the amounts come from the lines themselves. They are
        // passed negated: a line of 120.00 debit sends -120.00 for its account and day.
        for (q->First(); !q->Eof(); q->Next())
            m.MAJBalance(q->Fields(0)->AsString(), -q->Fields(1)->AsCurrency(), -q->Fields(2)->AsCurrency(),
                         DateDansPeriode(q->Fields(4)->AsInteger(), q->Fields(5)->AsInteger(),
                                         q->Fields(3)->AsInteger()),
                         true, false, false, false);
    }
    // Analytic rows and due dates are found through the lines, so they go first; with the lines
    // already deleted this subquery would be empty and they would stay behind.
    const QString lignes =
        QStringLiteral("SELECT LE_CODE FROM LIGNE_ECRITURE WHERE ECR_CODE = %1").arg(EcrCode);
    ExecuterSQL(kDCompta, QStringLiteral("DELETE FROM ANALYTIQUE WHERE LE_CODE IN (%1)").arg(lignes), true);
    ExecuterSQL(kDCompta, QStringLiteral("DELETE FROM ECHEANCE WHERE LE_CODE IN (%1)").arg(lignes), true);
    ExecuterSQL(kDCompta, QStringLiteral("DELETE FROM LIGNE_ECRITURE WHERE ECR_CODE = %1").arg(EcrCode),
                true);
    ExecuterSQL(kDCompta, QStringLiteral("DELETE FROM ECRITURE WHERE ECR_CODE = %1").arg(EcrCode), true);
    bloc.Valider();
}

bool TrancherCopieEcritureWeb(const TRetardWeb& Retard, bool* Debout) {
    const int local = Retard.Cle.toInt();
    bool debout = true;
    // Decided and done under the writers' lock: a road that sends the copy's link meanwhile finds
    // the copy gone and sends nothing; one that sent it is read here.
    TZuvDataBase& web = BaseWebDossierConnectee();
    EnvoyerSurBaseWebOuLever(web, QStringLiteral("Mise à niveau : ") + TexteRetardWeb(Retard), {}, [&] {
        // A web entry linked to another code, or to none, fails the comparison just as surely, and
        // the copy is removed.
        debout = LireValeurChampEntierDAL(web, QStringLiteral("ECRITURE"), QStringLiteral("ECR_CODE"),
                                          Retard.Valeur.toInt(), QStringLiteral("ECR_CODE_MDB")) == local;
        if (!debout)
            RetirerCopieEcritureWeb(local);
        // No statement goes to the web copy: the send serves here for its lock and for the local
        // work done under it.
        return QStringList();
    });
    // Reached only when the send did not raise; otherwise the caller's variable is left untouched.
    if (Debout)
        *Debout = debout;
    // The balance followed the copy in its transactions: nothing to make again.
    return OublierRetardWeb(Retard);
}

void VerifierCopieEcritureWeb(const TRetardWeb& Retard) {
    bool marquee = false;
    // The mark's text is compared besides the item, so a mark rewritten since for the same copy
    // does not count as this road's.
    for (const TRetardWeb& r : RetardsWeb())
        if (r == Retard && r.Marque == Retard.Marque)
            marquee = true;
    // Both conditions are needed: the mark as written and the entry still in the base. The query
    // runs only when the mark was found.
    if (!marquee ||
        NbEnregRequete(
            kDCompta,
            QStringLiteral("SELECT ECR_CODE FROM ECRITURE WHERE ECR_CODE = %1").arg(Retard.Cle.toInt())) == 0)
        throw EGestion(QStringLiteral("L'écriture %1, copiée de l'écriture web %2, a été reprise entre-temps "
                                      "par un autre poste : l'écriture web n'est pas marquée.")
                           .arg(Retard.Cle, Retard.Valeur));
}
