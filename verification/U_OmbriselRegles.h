// The rules of the verification's window, apart from it: the dossier lists it shows, the checks of
// the choices of a run and the question asked before it, when a run takes the central snapshot
// again or is refused without it, and when a run verified nothing. The window gathers the choices
// and shows what these rules answer.
#pragma once
#include <QtCore/QString>

struct TModeVerification;

// The firm's dossiers, for the picker and the bounds of the list.
QString RequeteDossiersCabinet(const QString& codeCabinet);
// The firm's dossiers from `debut` to `fin` (codes compared as texts), with the central address
// code; without the dossiers that have an exit date when `sansDossiersSortis`.
QString RequeteDossiersAVerifier(const QString& codeCabinet, const QString& debut, const QString& fin,
                                 bool sansDossiersSortis);

// The document-number range as typed.
struct TFourchetteLue {
    // Both bounds given and whole numbers, the first above 0, the second not below the first.
    bool valide = false;
    qint64 debut = 0, fin = 0;
    // A bound that is not a whole number, as typed (the first one; null when none or a bound is
    // missing).
    QString fautive;
};
TFourchetteLue LireFourchette(const QString& debut, const QString& fin);

// The choices of a run as the window holds them.
struct TChoixTraitement {
    QString debutDossier, finDossier;
    bool suppressionActivee = false;    // the repair of the faulty references is armed
    bool suppressionFourchette = false; // the deletion of a range is armed
    bool fourchetteActive = false;      // "Référence GED" is checked
    QString debutDAA_ID, finDAA_ID;
};

// The refusal of the choices before anything runs (empty: none): a dossier range whose end comes
// before its start.
QString RefusChoixDossiers(const TChoixTraitement& choix);
// The question asked before the run (empty: the run starts without one). The range deletion, when
// armed, runs instead of the repair: whenever it will run, the question names the range, whatever
// else is armed; a range the run will refuse is not confirmed first.
QString QuestionAvantTraitement(const TChoixTraitement& choix);
// The run's mode. A bound that is not a whole number raises the conversion error; a range that is
// not correct answers false with the refusal in `refus`.
bool ModeTraitement(const TChoixTraitement& choix, TModeVerification& mode, QString& refus);

// A repair relies on the central database: the run takes the snapshot again first, so that
// documents filed since start-up are not deleted.
bool InstantaneARecharger(const TModeVerification& mode);
// The failure for want of the central snapshot: the settings that name the central base and where
// they come from, what became impossible (the repair when `correction`, else the verification),
// then `cause` when known.
QString RefusBaseYav(bool correction, const QString& cause = QString());
// Raises the refusal of a run whose snapshot is not loaded, unless the run looks nothing up (the
// range deletion alone): without it every reference would fail its lookup and the report would
// come out empty, as if all were sound. `echecJournalise`: the snapshot's failure is in the log
// already, and a verification's refusal is not logged again.
void RefuserSansInstantane(const TModeVerification& mode, bool instantaneCharge, bool echecJournalise);

// A run over dossiers that opened none of their bases verified nothing: the program's failure. Its
// log line names the setting of the dossiers' root; empty when the run verified.
QString EchecAucuneBaseOuverte(int nbDossiers, int basesOuvertes, const QString& repCompta);
