/*
 * Keeps the record of what the web copy may lack, as stamped rows of the dossier base, and carries
 * that record between threads. EcrireMarqueWeb writes a row under a new stamp, RetardsWebStockes
 * reads rows back with their whole text in Marque, and OublierRetardWeb deletes a row by that same
 * text, so an item must have been read or written before it can be forgotten. Calls made off the
 * GUI thread go to a list guarded by a mutex, which NoterRetardsEnAttente empties; RetardsWeb and
 * BaseWebEnRetard call it first on the GUI thread. The last two functions keep short lists as text
 * files in the dossier's folder.
 */
#include "accounting/copieweb/U_MarquesWeb.h"

#include "accounting/copieweb/U_EnvoiWeb.h"
#include "data/U_AccesMoteur.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/donnees/U_TachesMiroir.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/Chemins.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSaveFile>
#include <mutex>

namespace {

// The rows of the dossier base's named-value table SEMAPHORE that keep what the web copy has not
// taken: "WEB|<kind>|<key>", the value being the item's (or the road that missed it).
const QString kPrefixeRetard = QStringLiteral("WEB|");

// Gives the SE_CODE of an item's row: the entry of key 12 becomes "WEB|E|12". RetardsWebStockes
// splits this text again on "|", so a key must not hold that character.
QString nomRetard(const TRetardWeb& Retard) {
    return kPrefixeRetard + QChar::fromLatin1(char(Retard.Genre)) + u'|' + Retard.Cle;
}

// What a send of another thread left for the GUI thread (the dossier base is written from there
// only): its items to keep behind (Garder) or whose marks go, its statements having reached the
// web copy.
struct TActionEnAttente {
    QList<TRetardWeb> retards;
    QString operation;
    bool garder = true;
};
struct TActionsEnAttente {
    std::mutex sc;
    QList<TActionEnAttente> liste;
};
// A function-local static is initialised once even when several threads make the first call. Its
// mutex sc must be held for each use of liste.
TActionsEnAttente& actionsEnAttente() {
    static TActionsEnAttente r;
    return r;
}

void mettreEnAttente(const QList<TRetardWeb>& Retards, const QString& Operation, bool Garder) {
    if (Retards.isEmpty())
        return;
    TActionsEnAttente& r = actionsEnAttente();
    std::lock_guard verrou(r.sc);
    r.liste.append({Retards, Operation, Garder});
}

// ---- Marks: SE_VAL holds a stamp of 16 hexadecimal digits between "#" and "|", new at each
// marking, then the item's value (or the road's name). A row written before stamps has none: the
// whole text stands for its stamp.

const qsizetype kLongueurMarque = 18; // "#" + 16 digits + "|"

// The number is padded with zeros so that the stamp has a fixed length: 0xab gives
// "#00000000000000ab|", 18 characters, which valeurMarque relies on to cut it off.
QString nouvelleMarque() {
    return u'#' + QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0') +
           u'|';
}

QString valeurMarque(const QString& Texte) {
    // Length and both delimiters are tested before the cut: "#00000000000000ab|GED;5" gives
    // "GED;5", while a plain "GED;5" comes back whole.
    const bool marque =
        Texte.size() >= kLongueurMarque && Texte.at(0) == u'#' && Texte.at(kLongueurMarque - 1) == u'|';
    return marque ? Texte.mid(kLongueurMarque) : Texte;
}

// A write of the dossier base through its engine, with the count of rows it changed (-1: the
// engine cannot tell).
int executerCompte(const QString& SQL) {
    TZuvDAL* m = DataModuleBDDCompta().DatabaseD_COMPTA.Moteur();
    if (!m)
        throw EGestion(QStringLiteral("Base du dossier fermée !"));
    // Stays at -1 unless the engine reports a count, so callers must tell -1 (unknown) from 0 (no
    // row changed).
    int lignes = -1;
    AccesMoteur::ExecuterSQLCompte(*m, SQL, [&lignes](int n) { lignes = n; });
    return lignes;
}

QString fichierListeWebDossier(const QString& Nom) {
    return JoindreChemin(RepertoireDossierCourant(), Nom);
}

} // namespace

// ---- What the web copy has not taken yet

QString TexteRetardWeb(const TRetardWeb& Retard) {
    switch (Retard.Genre) {
    case TGenreRetardWeb::Ecriture:
        return QStringLiteral("écriture ") + Retard.Cle;
    case TGenreRetardWeb::Compte:
        return QStringLiteral("compte ") + Retard.Cle;
    case TGenreRetardWeb::Lettrage:
        return QStringLiteral("lettrage du compte ") + Retard.Cle;
    case TGenreRetardWeb::Releve:
        return QStringLiteral("relevé bancaire ") + Retard.Cle;
    case TGenreRetardWeb::DocumentGed:
        return QStringLiteral("document de l'écriture web %1 (%2)").arg(Retard.Cle, Retard.Valeur);
    case TGenreRetardWeb::Reprise:
        return QStringLiteral("écriture %1 copiée de l'écriture web %2").arg(Retard.Cle, Retard.Valeur);
    case TGenreRetardWeb::Renumerotation:
        return QStringLiteral("renumérotation du compte %1 en %2").arg(Retard.Cle, Retard.Valeur);
    }
    return Retard.Cle;
}

QList<TRetardWeb> RetardsWeb() {
    if (!BaseDossierOuverte())
        return {};
    // What other threads left is applied first, so that the list read below takes it into account;
    // off the GUI thread the rows are read as they stand.
    if (SurThreadPrincipal())
        NoterRetardsEnAttente();
    return RetardsWebStockes();
}

QList<TRetardWeb> RetardsWebStockes(std::optional<TGenreRetardWeb> Genre) {
    QList<TRetardWeb> r;
    if (!BaseDossierOuverte())
        return r;
    // With a kind the pattern is "WEB|E|*", without one "WEB|*", the star being the Jet wildcard.
    const QString prefixe =
        kPrefixeRetard + (Genre ? QString(QChar::fromLatin1(char(*Genre))) + u'|' : QString());
    auto q = CreerObjetRequete(kDCompta,
                               QStringLiteral("SELECT SE_CODE, SE_VAL FROM SEMAPHORE WHERE SE_CODE LIKE %1")
                                   .arg(LitteralTexteJet(prefixe + u'*')));
    for (q->First(); !q->Eof(); q->Next()) {
        const QString nom = q->Fields(0)->AsString();
        const QStringList p = nom.mid(kPrefixeRetard.size()).split(u'|');
        // The name must give exactly a one-letter kind and a non-empty key, as "E" and "12" from
        // "WEB|E|12". Other rows are passed over without an error.
        if (p.size() != 2 || p[0].size() != 1 || p[1].isEmpty())
            continue;
        const char genre = char(p[0].at(0).toLatin1());
        // These letters repeat the values of TGenreRetardWeb. A kind added there must be added
        // here too, or its marks would be written, and counted by BaseWebEnRetard, without being
        // listed.
        if (QByteArrayView("ECLZGXR").indexOf(genre) < 0)
            continue;
        const QString marque = q->Fields(1)->AsString();
        // Valeur is the text after the stamp, which is the operation's name when the item was
        // marked without a value. Marque keeps the whole text, because OublierRetardWeb compares
        // all of it.
        r.append({TGenreRetardWeb(genre), p[1], valeurMarque(marque), marque});
    }
    return r;
}

bool BaseWebEnRetard() {
    if (!BaseDossierOuverte())
        return false;
    if (SurThreadPrincipal())
        NoterRetardsEnAttente();
    return NbEnregRequete(kDCompta, QStringLiteral("SELECT SE_CODE FROM SEMAPHORE WHERE SE_CODE LIKE %1")
                                        .arg(LitteralTexteJet(kPrefixeRetard + u'*'))) > 0;
}

void NoterRetardsWeb(const QList<TRetardWeb>& Retards, const QString& Operation) {
    if (Retards.isEmpty())
        return;
    QStringList textes;
    for (const TRetardWeb& r : Retards) {
        textes << TexteRetardWeb(r);
        // Each item has its own try, so that one failure is logged and the following items are
        // still marked.
        try {
            EcrireMarqueWeb(r, Operation);
        } catch (const EAbort&) {
            // EAbort is passed on to the caller instead of being logged as a failure to keep the
            // mark.
            throw;
        } catch (const std::exception& e) {
            EcrireLigneErreur(
                QStringLiteral("Dossier %1, %2 : %3 non gardé pour la base web : %4")
                    .arg(CodeDossierCourant(), Operation, TexteRetardWeb(r), MessageException(e)));
        }
    }
    // Written once after the loop, this line names the items whose mark failed as well as those
    // marked.
    EcrireLigneErreur(QStringLiteral("Base web du dossier %1 en retard (%2) : %3")
                          .arg(CodeDossierCourant(), Operation, textes.join(QStringLiteral(", "))));
}

bool OublierRetardWeb(const TRetardWeb& Retard) {
    // Without a mark text there is nothing to compare, and the row is not deleted on its name
    // alone.
    if (Retard.Marque.isEmpty())
        return false;
    // A count of 0 means that the mark was rewritten or is already gone, and gives false. A count
    // of -1, from an engine that cannot tell, gives true.
    return executerCompte(QStringLiteral("DELETE * FROM SEMAPHORE WHERE SE_CODE = %1 AND SE_VAL = %2")
                              .arg(LitteralTexteJet(nomRetard(Retard)), LitteralTexteJet(Retard.Marque))) !=
           0;
}

TTransactionMarquee::TTransactionMarquee() : TUniteTravail(DataModuleBDDCompta().DatabaseD_COMPTA) {}

// ---- The marks as the writer's roads and catch-up handle them

bool BaseDossierOuverte() {
    return DataModuleBDDCompta().DatabaseD_COMPTA.Connected();
}

bool MarquageImmediatWeb(bool Toujours) {
    if (!SurThreadPrincipal() || !BaseDossierOuverte() || !RepliquerSurBaseWeb(Toujours))
        return false;
    const TZuvDAL* m = DataModuleBDDCompta().DatabaseD_COMPTA.Moteur();
    return m && !AccesMoteur::BlocEnAttente(m);
}

TMarqueEcrite EcrireMarqueWeb(const TRetardWeb& Retard, const QString& Operation, const QString& Suite) {
    if (!BaseDossierOuverte())
        throw EGestion(QStringLiteral("Base du dossier fermée !"));
    // Without final blanks, which a read drops: the mark compares as it was read.
    QString texte =
        QString(nouvelleMarque() + (Retard.Valeur.isEmpty() ? Operation : Retard.Valeur)).left(100);
    // The cut at 100 characters leaves at most 82 for the value after the 18 of the stamp, and can
    // itself leave a blank at the end. The stamp's closing "|" stops this loop, so the stamp
    // survives even a value made of blanks.
    while (texte.endsWith(u' '))
        texte.chop(1);
    const QString nom = LitteralTexteJet(nomRetard(Retard)), valeur = LitteralTexteJet(texte);
    // The row is replaced here only if it still holds Suite exactly; that mark belongs to the same
    // work, hence Anterieure false. Any other outcome, an unknown count included, goes on to the
    // loop.
    if (!Suite.isEmpty() &&
        executerCompte(QStringLiteral("UPDATE SEMAPHORE SET SE_VAL = %1 WHERE SE_CODE = %2 AND SE_VAL = %3")
                           .arg(valeur, nom, LitteralTexteJet(Suite))) > 0)
        return {texte, false};
    // The update comes first, and the insert only when no changed row is reported. If two
    // workstations both update 0 rows, one insert succeeds and the other raises; the second turn
    // of the latter updates 1 row and returns true. After three turns the insert's error goes to
    // the caller.
    for (int essai = 0;; ++essai) {
        const int lignes = executerCompte(
            QStringLiteral("UPDATE SEMAPHORE SET SE_VAL = %1 WHERE SE_CODE = %2").arg(valeur, nom));
        if (lignes > 0)
            return {texte, true};
        try {
            executerCompte(
                QStringLiteral("INSERT INTO SEMAPHORE (SE_CODE, SE_VAL) VALUES (%1, %2)").arg(nom, valeur));
            // On a later turn, the insert that failed before is taken as the sign that another
            // mark stood there, even if its row has gone since.
            return {texte, essai > 0};
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception&) {
            // Without a count, a failed insert is read as the row being there already, in which
            // case the update above has set it.
            if (lignes < 0)
                return {texte, true};
            if (essai >= 2)
                throw;
        }
    }
}

void GarderRetardsWeb(const QList<TRetardWeb>& Retards, const QString& Operation) {
    if (SurThreadPrincipal())
        NoterRetardsWeb(Retards, Operation);
    else
        mettreEnAttente(Retards, Operation, true);
}

void OublierMarquesWeb(const QList<TRetardWeb>& Retards) {
    QList<TRetardWeb> marques;
    for (const TRetardWeb& r : Retards)
        if (!r.Marque.isEmpty())
            marques << r;
    if (marques.isEmpty())
        return;
    if (!SurThreadPrincipal()) {
        mettreEnAttente(marques, QString(), false);
        return;
    }
    for (const TRetardWeb& r : std::as_const(marques)) {
        try {
            // The result is not used: a mark that stays because another road has rewritten it is
            // an expected outcome, not an error.
            if (BaseDossierOuverte())
                OublierRetardWeb(r);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            // Left: the next catch-up levels the item once more, which changes nothing.
            EcrireLigneErreur(QStringLiteral("Dossier %1 : marque de la base web non retirée (%2) : %3")
                                  .arg(CodeDossierCourant(), TexteRetardWeb(r), MessageException(e)));
        }
    }
}

// Must be called on the GUI thread, which it does not check itself; RetardsWeb and BaseWebEnRetard
// test it before calling.
void NoterRetardsEnAttente() {
    QList<TActionEnAttente> liste;
    {
        TActionsEnAttente& r = actionsEnAttente();
        std::lock_guard verrou(r.sc);
        // The list is taken out under the lock and handled after its release. A sending thread is
        // thus not held up by writes to the base, and what it adds meanwhile waits for the next
        // call.
        liste.swap(r.liste);
    }
    for (const TActionEnAttente& a : std::as_const(liste)) {
        if (a.garder)
            NoterRetardsWeb(a.retards, a.operation);
        else
            OublierMarquesWeb(a.retards);
    }
}

QStringList LireListeWebDossier(const QString& Nom) {
    QStringList lignes;
    QFile f(fichierListeWebDossier(Nom));
    // A file that is absent or cannot be opened gives an empty list, just as an empty file does.
    if (!f.open(QIODevice::ReadOnly))
        return lignes;
    // Trimming makes lines ending in "\r\n" read like the others, and the empty piece after the
    // last line break is dropped.
    for (const QByteArray& l : f.readAll().split('\n'))
        if (const QString t = QString::fromUtf8(l).trimmed(); !t.isEmpty())
            lignes << t;
    return lignes;
}

void EcrireListeWebDossier(const QString& Nom, const QStringList& Lignes) {
    const QString chemin = fichierListeWebDossier(Nom);
    // An empty list whose file is already absent is no error; only a removal that fails raises.
    if (Lignes.isEmpty()) {
        if (QFile::exists(chemin) && !QFile::remove(chemin))
            throw EGestion(QStringLiteral("Impossible de supprimer le fichier \"%1\" !").arg(chemin));
        return;
    }
    const QByteArray texte = (Lignes.join(u'\n') + u'\n').toUtf8();
    // QSaveFile writes to a temporary file and replaces the target at commit(), so a failure in
    // any of the three steps leaves the former list in place.
    QSaveFile f(chemin);
    if (!f.open(QIODevice::WriteOnly) || f.write(texte) != texte.size() || !f.commit())
        throw EGestion(QStringLiteral("Impossible de créer le fichier \"%1\" !").arg(chemin));
}
