// Rules of the account number edit controls, kept apart from the widgets so that they run without
// a display: account categories, the allowed first characters, the key filter of an account root
// with its 0/9 rewriting, the search statement, the placement of the drop-down list, the zero
// padding, and the decision of the account check (ControlerNumeroCompte). The widgets of
// U_EditCompte hold the state and call these.
//
// Also the three routines the rest of the accounting library uses: the account length of the open
// dossier, the padding of a number to it, and the dossier's review date.
#pragma once
#include <QtCore/QChar>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <initializer_list>

class TZuvTable;
class QWidget;

// ---- Routines of the open dossier

// Account length of the open dossier: -1 when its accounting base is not connected; 12 when the
// dossier parameters or the commons' DOSSIER table are empty; PAR_LONG_CPT when positive, else
// CAB_LONG_CPT when positive, else -1.
int ObtenirLongueurCompte();
// The number followed by "0"s up to ObtenirLongueurCompte; unchanged when that is -1 or the number
// is already as long. The category of the number is not looked at.
QString AjouterZerosCompte(const QString& NumCompte);
// PAR_REV_DATE of the open dossier as a day number; 0 when its base is not connected or its
// parameters are empty.
double ObtenirDateRevision();

// ---- Categories

enum TCategorieCompte { ccGeneraux, ccClients, ccFournisseurs };

class TCategorieComptes {
public:
    constexpr TCategorieComptes() = default;
    constexpr TCategorieComptes(std::initializer_list<TCategorieCompte> liste) {
        for (TCategorieCompte c : liste)
            bits_ |= bit(c);
    }
    static constexpr TCategorieComptes Toutes() { return {ccGeneraux, ccClients, ccFournisseurs}; }
    constexpr bool Contient(TCategorieCompte c) const { return (bits_ & bit(c)) != 0; }
    constexpr bool EstVide() const { return bits_ == 0; }
    constexpr bool operator==(const TCategorieComptes&) const = default;

private:
    static constexpr unsigned bit(TCategorieCompte c) { return 1u << unsigned(c); }
    unsigned bits_ = 0;
};

// ---- Roots and first characters

// The roots trimmed, empty ones dropped, sorted, and every root that begins with a shorter root
// of the list removed.
QStringList NormaliserRacines(const QStringList& Racines);
// One-character strings a number may begin with: the first characters of the roots (or "0" to "9"
// without roots) for general accounts, then "C" and "F" for customers and suppliers.
QStringList PremiersCaracteresAutorises(const QStringList& Racines, TCategorieComptes Categories);
// Rewrites a one-character "0" or "9" by the firm's mode (first character of CAB_CPT09): "1" gives
// "C0"/"F9", "2" "F0"/"C9", "C" "C"/"F", "F" "F"/"C"; other modes, an empty mode (a null
// character) and any other string: unchanged.
void RemplacerCpt09(QString& Texte, QChar ValCpt0);
// 1 when the text begins with "*", else the 1-based position of its first "+", 0 when none. A text
// with a non-zero value is a search by label.
int PosiCarIntitule(const QString& Texte);
// First character of the firm's CAB_CPT09 (the 0/9 rewriting mode); null when it is empty or the
// firm parameters are not available.
QChar ModeCpt09Cabinet();
// Space, ".", digits, "A" to "Z" and "_": the characters a stored account number may hold.
bool EstCaractereNumeroCompte(QChar c);

// ---- Key filter

// Text of the edit with its caret (the start of the selection, 0-based) and selection length.
struct TSaisieCompte {
    QString Texte;
    int Curseur = 0;
    int LongueurSelection = 0;
};

struct TReglesRacine {
    int LongueurTravail = 12; // working maximum length of a general number
    bool Gestion09 = true;
    bool RechercheParLib = false;
    QChar ValCpt0;       // null: no rewriting
    QStringList Racines; // normalised
    QStringList PremiersCaracteres;
};

enum class TIssueTouche {
    Refusee,  // the key is dropped, the text unchanged
    Acceptee, // Touche is typed over the selection as usual
    Consommee // the filter changed the text itself (Saisie)
};
struct TResultatTouche {
    TIssueTouche Issue = TIssueTouche::Refusee;
    QChar Touche;
    TSaisieCompte Saisie;
};

// The key filter of an account root for one character key (0 for none, 8 Backspace, 13 Enter,
// 6 Ctrl+F): starting a label search with "+" or "*", upper case, the 0/9 rewriting at the start,
// the length limits and the allowed characters for each position, and the roots.
TResultatTouche FiltrerToucheRacine(const TReglesRacine& Regles, const TSaisieCompte& Saisie, QChar Touche);

// ---- Search statement

// The statement of the account search for a root typed in the edit ("401", "+lib", "401+lib",
// "*lib"): at most Nombre accounts that are not collective, by number or by label, with the extra
// condition and categories; typed text only ever lands inside quoted literals. Empty when the
// root holds nothing to search for.
QString InstructionRechercheComptes(const QString& Racine, const QString& WhereQueryCompte,
                                    bool AffCptInterdit, TCategorieComptes Categories, int Nombre = 50);

// ---- Drop-down list

constexpr int HauteurElementListe = 16;
constexpr int NbElementsListeMax = 15;
constexpr int LargeurBarreDefilement = 20;

// Width of the list from the widest code and label measured (0 when nothing was measured: 100
// and 220), each column 5 pixels wider, plus 5.
struct TLargeursListe {
    int Code = 100, Libelle = 220, Totale = 325;
};
TLargeursListe LargeursListe(int LargeurCodeMesuree, int LargeurLibelleMesuree);

// Rectangle of the list in its parent's coordinates, for the edit's rectangle there, the parent's
// client size, the number of items and the list's width: under the edit, else above it, else
// shrunk to whole items in the larger space; wider by the scroll bar when not every item fits,
// never narrower than the edit, kept inside the parent on the right.
QRect PlacerListe(const QRect& Edit, int LargeurParent, int HauteurParent, int NbElements, int Largeur);

// ---- Padding

// The text followed by "0"s up to the working length when padding is on, the text is longer than
// one character, only existing accounts are not required and it is numeric; else unchanged.
QString AjouterZerosTexte(const QString& Texte, int LongueurTravail, bool ZerosTerminaux, bool CptExistant);

// ---- Account check

// What the check needs of the control besides the text.
struct TParamsControleCompte {
    int LongueurTravail = 12;
    bool ZerosTerminaux = false;
    bool CptExistant = false;
    QChar ValCpt0;
};

// The account window that creates a missing account on the caller's table: true (and the code
// chosen) when it was validated, false when cancelled. Filled by the account window's unit; empty,
// no account can be created here and the check fails.
using TCreationCompte =
    std::function<bool(TZuvTable& TableCompte, QWidget* CentrerSurForm, QString& CptCode)>;
TCreationCompte& CreationCompte();

// The account check of a number typed in a control: label-search text cleaned, one-digit entries
// resolved through the journal's frequent accounts or the first account of the class, the number
// form, the reference chart, the journal's forbidden roots, existence in the caller's table (a
// missing account created or left added), the entry ban and the review supervision. Messages are
// shown with _MessageDlg; Texte holds the resolved number. A failed query propagates.
bool ControlerNumeroCompte(QString& Texte, const TParamsControleCompte& Params, TZuvTable& TableCompte,
                           const QString& CodeJournal, bool CreationAutorisee, QWidget* CentrerSurForm,
                           double DateEcr);

// The account has lines in validated entries, or in the entries' history: its number and nature
// are then locked.
bool CompteADesLignesValidees(const QString& CptCode);
bool CompteADesLignesHistorisees(const QString& CptCode);
