// What the dossier's web copy has not taken yet, marked behind in the dossier base itself, where
// every workstation of the dossier sees it.
//
// - An item a road changes (its entries, accounts, letterings...: TRetardWeb) is marked in the
//   dossier base's SEMAPHORE rows "WEB|<kind>|<key>" as soon as the road names it: inside the road's
//   local transaction (TTransactionMarquee, or before its local write), and always before any of its
//   statements is sent. A mark says that the item of the web copy may differ from the dossier base;
//   only a levelling of the item from the dossier base as it then is removes it (U_RattrapageWeb),
//   and a process that ends between (a kill, a power cut) leaves it.
// - Each mark holds a stamp of its own: a road or a catch-up removes a mark only while it holds the
//   stamp it wrote or read, inside one statement of the dossier base, so that a road that marked the
//   item again meanwhile (another workstation, whose web part may have failed) keeps its mark.
// - Marks are written and removed on the GUI thread: what a send of another thread leaves (to keep
//   behind, to forget) waits for the GUI thread's next look at the marks.
#pragma once
#include "data/U_UniteTravail.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>
#include <utility>

// What a road changed that its failed web statements did not carry to the web copy, by the local
// key that names it. The catch-up levels each from the dossier base as it is then.
enum class TGenreRetardWeb : char {
    Ecriture = 'E',       // an entry (Cle: ECR_CODE): header, lines, analytic rows, due dates, and the
                          // balances of the accounts of its lines; deleted there when gone here
    Compte = 'C',         // an account (Cle: CPT_CODE): its row and its balance row
    Lettrage = 'L',       // the lettering of an account's lines (Cle: CPT_CODE) and its last code
    Releve = 'Z',         // a bank-statement batch handled here (Cle: ZUV_CODE), still listed there
    DocumentGed = 'G',    // a web entry (Cle: its web ECR_CODE) whose basket document was filed to the
                          // GED (Valeur: "GED;n"): its web row is to say so
    Reprise = 'X',        // a local copy (Cle: ECR_CODE) of a web entry (Valeur: its web ECR_CODE),
                          // marked with the copy (in every publication mode) until the web entry
                          // carries its code: stands when the web entry does, else taken back
    Renumerotation = 'R', // an account renumbered (Cle: its former CPT_CODE, Valeur: its new one):
                          // moved there to its new number whatever stage the web copy reached
};

struct TRetardWeb {
    TRetardWeb() = default;
    TRetardWeb(TGenreRetardWeb G, QString C, QString V = QString(), QString M = QString())
        : Genre(G), Cle(std::move(C)), Valeur(std::move(V)), Marque(std::move(M)) {}
    TGenreRetardWeb Genre = TGenreRetardWeb::Ecriture;
    QString Cle;
    QString Valeur;
    // The mark as the dossier base holds it (its stamp and value), as read or written: the mark is
    // removed only while it still holds it. Empty: not marked yet.
    QString Marque;
    bool operator==(const TRetardWeb& Autre) const { return Genre == Autre.Genre && Cle == Autre.Cle; }
};

// "écriture 12", "compte 60700000"...: how the log names it.
QString TexteRetardWeb(const TRetardWeb& Retard);

// What the dossier open keeps as not taken by its web copy, with their marks (empty without a
// dossier).
QList<TRetardWeb> RetardsWeb();
// The same as the dossier base holds them now, of one kind when given, read only: what the sends of
// other threads left is not written first (any thread, inside another's read of the base).
QList<TRetardWeb> RetardsWebStockes(std::optional<TGenreRetardWeb> Genre = std::nullopt);
// Whether the dossier's web copy is behind its base.
bool BaseWebEnRetard();
// Marks Retards behind (the road Operation changed them), each with a new stamp, over a mark
// already there: whoever read the former stamp leaves the mark. Never raises: a failure to keep
// one is logged.
void NoterRetardsWeb(const QList<TRetardWeb>& Retards, const QString& Operation);
// The web copy took Retard as it was when its mark was read (Retard.Marque): the mark goes unless
// another road marked the item again since. True when it went (or the engine cannot tell); raises
// on a failure of the dossier base.
bool OublierRetardWeb(const TRetardWeb& Retard);

// A local write of the dossier base and the marks of what it changes, in one unit of work of the
// dossier base (TUniteTravail, data/U_UniteTravail.h): its own transaction (immediate: the write's
// generated keys are known inside, and its marks are written in it on every engine but the remote
// data service), unless the caller has one open, which the unit then joins and which carries
// both. Rolled back unless Valider() is called (joined: the caller's transaction condemned).
class TTransactionMarquee : public TUniteTravail {
public:
    TTransactionMarquee();
};

// ---- The marks as the writer's roads and catch-up handle them

// Whether the dossier base is open (its marks can be read and written).
bool BaseDossierOuverte();
// Whether a road's marks go into the dossier base now: on the GUI thread, for a dossier whose
// writes the web copy follows (Toujours: whose web copy is connected, whatever it follows: a local
// copy of a web entry is marked in every mode), unless an engine that collects a block's statements
// has one open (the road's send writes them, after the block).
bool MarquageImmediatWeb(bool Toujours);
// Writes the mark of Retard with a new stamp over the one there; the text written, and whether a
// mark stood there before (the item was behind already, or another road is under way on it),
// unless it was Suite, the mark an earlier road of the same work left. Two workstations marking
// the same item at once: the second one's insertion finds the row and sets it. Raises on a failure
// of the dossier base.
struct TMarqueEcrite {
    QString Texte;
    bool Anterieure = false;
};
TMarqueEcrite EcrireMarqueWeb(const TRetardWeb& Retard, const QString& Operation, const QString& Suite = {});
// Kept behind (NoterRetardsWeb), from any thread.
void GarderRetardsWeb(const QList<TRetardWeb>& Retards, const QString& Operation);
// The marks of Retards that reached the web copy go (each while it holds its stamp), from any
// thread; never raises.
void OublierMarquesWeb(const QList<TRetardWeb>& Retards);
// On the GUI thread: what the sends of other threads left to keep behind or to forget is done now.
void NoterRetardsEnAttente();

// Short lists a writer of the web copy keeps between runs in the dossier's folder, where every
// workstation of the dossier sees them (the renumberings of accounts the web copy has not taken,
// the web operations already replayed here): a file Nom of one line per item, absent when the
// list is empty.
QStringList LireListeWebDossier(const QString& Nom);
// Replaces the list (empty: the file removed). Raises EGestion naming the file when it cannot.
void EcrireListeWebDossier(const QString& Nom, const QStringList& Lignes);
