/*
 * Decides what an account number field accepts, what it searches for and whether a finished number
 * may be used. The key filter, the first-character list, the search statement, the list geometry
 * and the text padding work only on the values handed to them. The account check and the length,
 * date and mode routines read the tables of the shared data modules, and their key lookups move
 * the current record of those tables. A number normally goes key by key through the filter, then
 * is padded, then goes through the check, which may rewrite it, find its record or add one.
 */
#include "accounting/accounts/U_EditCompteRegles.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/securite/U_Securite.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/texte/U_UtilsGestionGeneral.h"

#include <algorithm>

namespace {

// Plain 0 to 9 only; QChar::isDigit would also take the digits of other scripts.
bool estChiffre(QChar c) {
    return c >= u'0' && c <= u'9';
}

// A missing, closed or empty table counts the same, so after a false result a field of the current
// row can be read.
bool tableVide(TZuvTable* t) {
    return !t || !t->Active() || t->IsEmpty();
}

// A column of the firm's row of the firm parameters; null when that row is not available.
QVariant parametreCabinetDisponible(const QString& colonne) {
    // The lookup leaves this shared table on the current firm's row. When it fails, the null
    // result turns into 0, an empty text or false at the callers, which all read as "not set".
    TZuvTable* t = DataModuleBDDCompta().TableCABINET_PARAMETRE();
    if (!t || !t->Active() || !t->FindKey({QVariant(CodeCabinetCourant())}))
        return QVariant();
    return t->FieldByName(colonne)->Value();
}

// A text inside a Jet LIKE pattern: every character that Jet's LIKE or the literal would read
// as syntax is taken literally.
QString echapperLike(const QString& texte) {
    // Brackets make a wildcard literal, so "5%" becomes "5[%]". The other characters are escaped
    // one at a time, which keeps the brackets added here from being escaped a second time.
    QString r;
    for (const QChar c : texte) {
        if (c == u'[' || c == u'%' || c == u'_')
            r += u'[' + QString(c) + u']';
        else
            r += EchapperChaineLikeJet(QString(c));
    }
    return r;
}

} // namespace

// ---- Routines of the open dossier

int ObtenirLongueurCompte() {
    // The result -1 means that no dossier is open or that neither the dossier nor the firm sets a
    // length, so callers must test for it before counting with it. While the parameter or dossier
    // tables are not ready, the length is 12.
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    if (!m.DatabaseD_COMPTA.Connected())
        return -1;
    // The existence test comes before DataModuleBDDCommun() in the condition, so that module is
    // only asked for once it has been created.
    if (tableVide(m.TablePARAMETRE()) || !DataModuleBDDCommunCree() ||
        tableVide(DataModuleBDDCommun().TableDOSSIER.get()))
        return 12;
    // The dossier's own length wins; zero or less means it is not set and the firm's value is
    // tried next.
    const int dossier = m.TablePARAMETRE()->FieldByName(QStringLiteral("PAR_LONG_CPT"))->AsInteger();
    if (dossier > 0)
        return dossier;
    const int cabinet = parametreCabinetDisponible(QStringLiteral("CAB_LONG_CPT")).toInt();
    return cabinet > 0 ? cabinet : -1;
}

// Pads any text, letters included, unlike AjouterZerosTexte, which wants a numeric one. With a
// length of 6, "401" becomes "401000"; a text already at that length or longer, or an unknown
// length, comes back unchanged.
QString AjouterZerosCompte(const QString& NumCompte) {
    const int longueur = ObtenirLongueurCompte();
    if (longueur == -1 || NumCompte.size() >= longueur)
        return NumCompte;
    return NumCompte + QString(longueur - NumCompte.size(), u'0');
}

// Zero stands for "no revision date", and ControlerNumeroCompte tests for it before comparing
// dates.
double ObtenirDateRevision() {
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    if (!m.DatabaseD_COMPTA.Connected() || tableVide(m.TablePARAMETRE()))
        return 0;
    TField* f = m.TablePARAMETRE()->FieldByName(QStringLiteral("PAR_REV_DATE"));
    return f->IsNull() ? 0.0 : f->AsDateTime();
}

// ---- Roots and first characters

QStringList NormaliserRacines(const QStringList& Racines) {
    // Keeps only roots that no shorter kept root covers: "401", " 40" and "6" give "40" and "6".
    // Nothing is lost, since a number under 401 also begins with 40.
    QStringList triees;
    for (const QString& r : Racines)
        if (!r.trimmed().isEmpty())
            triees << r.trimmed();
    triees.sort();
    triees.removeDuplicates();
    QStringList r;
    // Sorted, a root's shorter prefixes come before it.
    for (const QString& racine : triees)
        if (std::none_of(r.cbegin(), r.cend(), [&](const QString& p) { return racine.startsWith(p); }))
            r << racine;
    return r;
}

// Roots narrow the general accounts only: roots "40", "41" and "6" allow "4" and "6", and the
// client and supplier letters are added whatever the roots. Without the general category no digit
// is in the list.
QStringList PremiersCaracteresAutorises(const QStringList& Racines, TCategorieComptes Categories) {
    QStringList r;
    auto ajouter = [&r](const QString& c) {
        if (!r.contains(c))
            r << c;
    };
    if (Categories.Contient(ccGeneraux)) {
        // Normalising first makes a list of blank roots count as no root at all, which allows all
        // ten digits instead of none.
        const QStringList racines = NormaliserRacines(Racines);
        if (!racines.isEmpty())
            for (const QString& racine : racines)
                ajouter(racine.left(1));
        else
            for (char c = '0'; c <= '9'; ++c)
                ajouter(QString(QLatin1Char(c)));
    }
    if (Categories.Contient(ccClients))
        ajouter(QStringLiteral("C"));
    if (Categories.Contient(ccFournisseurs))
        ajouter(QStringLiteral("F"));
    return r;
}

// Works only on a text of exactly one character, so callers with a longer number must split off
// its first digit. Modes 1 and 2 keep the digit behind a letter, modes C and F replace it by the
// letter, and any other mode, the null character included, changes nothing. The length of the
// result tells the key filter which case applied.
void RemplacerCpt09(QString& Texte, QChar ValCpt0) {
    if (Texte.size() != 1 || (Texte[0] != u'0' && Texte[0] != u'9'))
        return;
    const bool zero = Texte[0] == u'0';
    switch (ValCpt0.unicode()) {
    case u'1':
        Texte = zero ? QStringLiteral("C0") : QStringLiteral("F9");
        break;
    case u'2':
        Texte = zero ? QStringLiteral("F0") : QStringLiteral("C9");
        break;
    case u'C':
        Texte = zero ? QStringLiteral("C") : QStringLiteral("F");
        break;
    case u'F':
        Texte = zero ? QStringLiteral("F") : QStringLiteral("C");
        break;
    default:
        break;
    }
}

// indexOf gives -1 when there is no "+", so adding one yields 0 for "none"; "40+du" gives 3. Both
// the key filter and the account check take a non-zero result as the sign of a label search.
int PosiCarIntitule(const QString& Texte) {
    if (Texte.startsWith(u'*'))
        return 1;
    return int(Texte.indexOf(u'+')) + 1;
}

// A missing row or blank column gives the null character, with which RemplacerCpt09 leaves 0 and 9
// alone.
QChar ModeCpt09Cabinet() {
    const QString mode = parametreCabinetDisponible(QStringLiteral("CAB_CPT09")).toString();
    return mode.isEmpty() ? QChar() : mode[0];
}

// Lower-case letters are not in the set, so the key must be put in upper case before it is tested
// here.
bool EstCaractereNumeroCompte(QChar c) {
    return c == u' ' || c == u'.' || estChiffre(c) || (c >= u'A' && c <= u'Z') || c == u'_';
}

// ---- Key filter

TResultatTouche FiltrerToucheRacine(const TReglesRacine& Regles, const TSaisieCompte& Saisie, QChar Touche) {
    // Changes nothing outside its result. Consommee means that r.Saisie already holds the new text
    // and caret; with Acceptee the character to type is r.Touche, which may differ from the key
    // pressed.
    TResultatTouche r;
    r.Touche = Touche;
    r.Saisie = Saisie;
    const bool libelle = PosiCarIntitule(Saisie.Texte) != 0;
    // The text without its selection, which the key replaces; the caret stays at its start.
    QString texte = Saisie.Texte;
    texte.remove(Saisie.Curseur, Saisie.LongueurSelection);
    const int p = Saisie.Curseur;

    // A "*" starts a label search only in an empty field and does not depend on RechercheParLib. A
    // "+" needs that option and may come only once; it goes to the end of the text, so "401"
    // becomes "401+".
    if ((Touche == u'+' && Regles.RechercheParLib && !libelle) ||
        (Touche == u'*' && Saisie.Texte.isEmpty())) {
        texte = Touche == u'*' ? QStringLiteral("*") : texte + u'+';
        r.Saisie = {texte, std::min(p + 1, int(texte.size())), 0};
        r.Issue = TIssueTouche::Consommee;
        return r;
    }
    // A label takes any character in the case it was typed, so it must leave before the
    // upper-casing and the number tests.
    if (libelle) {
        r.Issue = TIssueTouche::Acceptee;
        return r;
    }
    if (Touche >= u'a' && Touche <= u'z')
        Touche = Touche.toUpper();
    // Only a 0 or 9 typed at the very start is rewritten. A one-letter result, such as "C" in mode
    // C, goes on through the ordinary tests and still needs its category to be allowed. A
    // two-character result changes the text directly and ends here.
    if (p == 0 && Regles.Gestion09) {
        QString reecrit(Touche);
        RemplacerCpt09(reecrit, Regles.ValCpt0);
        if (reecrit.size() == 1) {
            Touche = reecrit[0];
        } else if (reecrit.size() == 2) {
            r.Issue = TIssueTouche::Refusee;
            // Two characters go in at once, so there must be room for both: with a working length
            // of 12, at most 10 may already be there. Otherwise the refusal set just above stands.
            if (texte.size() < Regles.LongueurTravail - 1) {
                r.Saisie = {reecrit + texte, 2, 0};
                r.Issue = TIssueTouche::Consommee;
            }
            return r;
        }
    }
    r.Touche = Touche;
    if (Touche == QChar(6)) {
        r.Issue = TIssueTouche::Refusee;
        return r;
    }
    // These keys pass at any caret position and at full length; further down they would be tested
    // as characters of the number and refused.
    if (Touche == QChar(0) || Touche == QChar(8) || Touche == QChar(13) || Touche == u'.') {
        r.Issue = TIssueTouche::Acceptee;
        return r;
    }

    // Counted without the selection, so a key that replaces part of a full number is not refused
    // for length.
    const int n = int(texte.size());
    const int limite = n > 0 && estChiffre(texte[0]) ? 12 : 13;
    // The working length stops only numeric texts that do not begin with 0 or 9. With a length of
    // 8, "40100000" takes no ninth character, while a text beginning with "C" may grow to 13 and
    // one beginning with "9" to 12.
    const bool numeroPlein = n > 0 && EstNumerique(texte) && texte[0] != u'0' && texte[0] != u'9';
    bool accepte;
    if (n >= 1 && n >= Regles.LongueurTravail && (numeroPlein || n == limite)) {
        accepte = false;
    } else {
        // Roots bind only texts that begin with a digit. The comparison runs both ways so that a
        // root can be typed step by step: with root "401", "40" passes as its beginning and "4011"
        // as its continuation, but "41" is refused.
        auto racineAcceptee = [&] {
            if (Regles.Racines.isEmpty() || texte.isEmpty() || !estChiffre(texte[0]))
                return true;
            const QString t = texte + Touche;
            return std::any_of(Regles.Racines.cbegin(), Regles.Racines.cend(), [&](const QString& racine) {
                return t.startsWith(racine) || racine.startsWith(t);
            });
        };
        // The rule follows the caret. The first character must be in the allowed list; after 1 to
        // 8 the second must be a digit that fits the roots; after C or F it may be any account
        // character. After another first character, such as 0 or 9, the second is free.
        if (p == 0)
            accepte = Regles.PremiersCaracteres.contains(QString(Touche));
        else if (p == 1 && texte[0] >= u'1' && texte[0] <= u'8')
            accepte = estChiffre(Touche) && racineAcceptee();
        else if (p == 1 && (texte[0] == u'C' || texte[0] == u'F'))
            accepte = EstCaractereNumeroCompte(Touche);
        else if (p == 1)
            accepte = true;
        else
            accepte = EstCaractereNumeroCompte(Touche) && racineAcceptee();
    }
    r.Issue = accepte ? TIssueTouche::Acceptee : TIssueTouche::Refusee;
    return r;
}

// ---- Search statement

QString InstructionRechercheComptes(const QString& Racine, const QString& WhereQueryCompte,
                                    bool AffCptInterdit, TCategorieComptes Categories, int Nombre) {
    // Three forms are understood: "40" searches the codes, "+du" or "*du" the labels, and "40+du"
    // both. An empty result means there is nothing to search, so callers must test for it before
    // running a query.
    QString racine = Racine;
    if (racine.startsWith(u'*'))
        racine[0] = u'+';
    if (racine == QString(QChar(8)))
        racine.clear();
    // A lone "+" is a label search not yet begun; it would otherwise match every label.
    if (racine.isEmpty() || racine == QStringLiteral("+"))
        return QString();
    const qsizetype plus = racine.indexOf(u'+');
    const QString numero = plus < 0 ? racine : racine.left(plus);
    const QString libelle = plus < 0 ? QString() : racine.mid(plus + 1);

    QString condition, ordre;
    if (plus < 0) {
        condition = QStringLiteral("(CPT_CODE LIKE \"%1*\")").arg(echapperLike(numero));
        ordre = QStringLiteral("CPT_CODE");
    } else {
        if (plus == 0)
            condition = QStringLiteral("(CPT_LIB LIKE \"*%1*\")").arg(echapperLike(libelle));
        else
            condition = QStringLiteral("((CPT_CODE LIKE \"%1*\") AND (CPT_LIB LIKE \"*%2*\"))")
                            .arg(echapperLike(numero), echapperLike(libelle));
        // Labels beginning with the typed text first: the engines give 1 to a true comparison (Jet
        // gave -1), so the ascending key is "does not begin with it".
        ordre = QStringLiteral("(MID(CPT_LIB, 1, %1) <> %2), CPT_LIB")
                    .arg(libelle.size())
                    .arg(LitteralTexteJet(libelle));
    }

    QString suite;
    // The parentheses keep an OR inside the caller's condition from escaping the other conditions.
    if (!WhereQueryCompte.isEmpty())
        suite = QStringLiteral("AND (") + WhereQueryCompte + u')';
    if (!AffCptInterdit)
        suite += QStringLiteral(" AND (CPT_INTERDIT_SAISIE = FALSE)");
    QString categories;
    // An empty set does not mean "no condition": it selects accounts whose category is none of G,
    // C and F. The full set adds no condition at all, so accounts of other categories are listed
    // too.
    if (Categories.EstVide()) {
        categories = QStringLiteral("AND (CPT_CATEG NOT IN ('G', 'C', 'F'))");
    } else if (!(Categories == TCategorieComptes::Toutes())) {
        QStringList lettres;
        if (Categories.Contient(ccGeneraux))
            lettres << QStringLiteral("'G'");
        if (Categories.Contient(ccClients))
            lettres << QStringLiteral("'C'");
        if (Categories.Contient(ccFournisseurs))
            lettres << QStringLiteral("'F'");
        categories = QStringLiteral("AND (CPT_CATEG IN (") + lettres.join(u',') + QStringLiteral("))");
    }
    // The count is filled in first and the text parts together in one later call. Qt replaces the
    // markers of such a call in a single pass, so a label containing "%3" is not mistaken for a
    // marker. Collective accounts are left out here, as the account check refuses them anyway.
    return QStringLiteral(
               "SELECT TOP %1 CPT_CODE, CPT_LIB FROM COMPTE WHERE (CPT_COL = FALSE) AND %2 %3 %4 ORDER BY %5")
        .arg(Nombre)
        .arg(condition, categories, suite, ordre);
}

// ---- Drop-down list

TLargeursListe LargeursListe(int LargeurCodeMesuree, int LargeurLibelleMesuree) {
    // A column measured at zero keeps the width TLargeursListe starts with. Measures of 80 and 200
    // give 85 and 205, and 295 in all.
    TLargeursListe l;
    if (LargeurCodeMesuree > 0)
        l.Code = LargeurCodeMesuree + 5;
    if (LargeurLibelleMesuree > 0)
        l.Libelle = LargeurLibelleMesuree + 5;
    l.Totale = l.Code + l.Libelle + 5;
    return l;
}

// Edit must be in the coordinates of the list's parent, as the result is. The list goes under the
// edit if it fits, else above it if it fits whole, else on the roomier side with fewer rows. The
// height must be settled before the width, because dropped rows call for a scroll bar.
QRect PlacerListe(const QRect& Edit, int LargeurParent, int HauteurParent, int NbElements, int Largeur) {
    int visibles = std::min(NbElements, NbElementsListeMax);
    int hauteur = visibles * HauteurElementListe + 2;
    const int gauche = Edit.x();
    // The list overlaps the edit's last pixel row: an edit at 100 with a height of 20 puts it at
    // 119.
    int haut = Edit.y() + Edit.height() - 1;
    if (haut + hauteur > HauteurParent) {
        if (Edit.y() >= hauteur + 3) {
            haut = Edit.y() - 2 - hauteur;
        } else {
            const int dessus = Edit.y();
            const int dessous = HauteurParent - haut;
            // The 2 pixels taken off are those added again to the height below. The lower bound of
            // 0 avoids a negative row count when the parent leaves almost no room.
            visibles = std::max(0, (std::max(dessus, dessous) - 2) / HauteurElementListe);
            hauteur = visibles * HauteurElementListe + 2;
            if (dessus > dessous)
                haut = Edit.y() - hauteur;
        }
    }
    int largeur = Largeur;
    if (visibles < NbElements)
        largeur += LargeurBarreDefilement;
    largeur = std::max(largeur, Edit.width());
    int x = gauche;
    if (x + largeur > LargeurParent) {
        // A list too wide to the right is aligned on the edit's right edge. With a parent of 300
        // and an edit from 200 to 290, a width of 250 starts at 40. A width of 295 does not fit
        // left of 290, so it is set against the parent's right edge and starts at 5; the cap on
        // the width keeps the start from going negative.
        const int droiteEdit = Edit.x() + Edit.width();
        if (droiteEdit < largeur) {
            largeur = std::min(largeur, LargeurParent);
            x = LargeurParent - largeur;
        } else {
            x = droiteEdit - largeur;
        }
    }
    return QRect(x, haut, largeur, hauteur);
}

// ---- Padding

QString AjouterZerosTexte(const QString& Texte, int LongueurTravail, bool ZerosTerminaux, bool CptExistant) {
    // With a working length of 8, "401" becomes "40100000". A single digit stays as it is, because
    // the account check reads it as a frequent account number. CptExistant also turns the padding
    // off.
    if (!ZerosTerminaux || Texte.size() <= 1 || CptExistant || !EstNumerique(Texte) ||
        Texte.size() >= LongueurTravail)
        return Texte;
    return Texte + QString(LongueurTravail - Texte.size(), u'0');
}

// ---- Account check

TCreationCompte& CreationCompte() {
    // The creation window is installed by assigning to this reference. The object is built on the
    // first call, so an early assignment does not depend on the order in which units are
    // initialised. Left empty, it makes the check refuse a number that would have to be created.
    static TCreationCompte c;
    return c;
}

// Shortcuts are expanded first, then the form, the reference plan and the journal's roots are
// checked, then the number is padded and looked up, and last come the entry ban and supervision.
// Texte is rewritten on the way and may be changed even when the result is false. An empty number
// is accepted, so a caller that requires one must test for it.
bool ControlerNumeroCompte(QString& Texte, const TParamsControleCompte& Params, TZuvTable& TableCompte,
                           const QString& CodeJournal, bool CreationAutorisee, QWidget* CentrerSurForm,
                           double DateEcr) {
    if (PosiCarIntitule(Texte) != 0)
        Texte = SupprimerAccents(QString(Texte).remove(u'+'));
    if (Texte.isEmpty())
        return true;

    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    // The key must match the index the caller has set: category and number under CATEG_CPT, the
    // number alone otherwise. Any other index is therefore expected to start with the number.
    const bool parCategorie =
        TableCompte.IndexName().compare(QStringLiteral("CATEG_CPT"), Qt::CaseInsensitive) == 0;
    auto cle = [&](const QString& numero) {
        return parCategorie ? QVariantList{QString(ObtenirTypeCompte(numero)), numero} : QVariantList{numero};
    };

    // The journal's record, only when its code is found: an unknown journal has no frequent
    // accounts and no forbidden roots.
    TZuvTable* journaux = m.TableJOURNAL();
    const bool journalTrouve = !CodeJournal.isEmpty() && journaux && journaux->Active() &&
                               journaux->FindKey({QVariant(CodeJournal)});

    if (journalTrouve && estChiffre(Texte[0])) {
        // A single digit is a shortcut: "4" takes the account in the journal's JNL_CF4, or, when
        // that is blank, the first account beginning with 4.
        if (Texte.size() == 1) {
            const QString frequent =
                journaux->FieldByName(QStringLiteral("JNL_CF") + Texte)->AsString().trimmed();
            if (!frequent.isEmpty()) {
                Texte = frequent;
            } else {
                bool trouve = false;
                if (!TableCompte.IsEmpty()) {
                    TableCompte.FindNearest(cle(Texte));
                    const QString code = TableCompte.FieldByName(QStringLiteral("CPT_CODE"))->AsString();
                    // The nearest record may belong to a later class: with no account in class 3,
                    // the search for "3" can land on "401000". The prefix test rejects that.
                    if (code.startsWith(Texte)) {
                        Texte = code;
                        trouve = true;
                    }
                }
                if (!trouve) {
                    MessageAvertissement(
                        QStringLiteral(
                            "Compte fréquent n°%1 non renseigné et aucun compte de classe %1 trouvé!")
                            .arg(Texte));
                    return false;
                }
            }
        } else if (Texte[0] == u'0' || Texte[0] == u'9') {
            // The first digit is split off because RemplacerCpt09 ignores longer texts. "0123"
            // becomes "C123" in mode C and "C0123" in mode 1.
            QString premier = Texte.left(1);
            RemplacerCpt09(premier, Params.ValCpt0);
            Texte = premier + Texte.mid(1);
        }
    }

    if (!EstNumeroCompte(Texte)) {
        MessageAvertissement(QStringLiteral("Numéro de compte comptable incorrect !"));
        return false;
    }
    // Without a firm row the flag reads as false and the reference plan is not consulted.
    if (parametreCabinetDisponible(QStringLiteral("CAB_CTRL_CPT")).toBool() &&
        !CompteDansRacinesReference(Texte, true)) {
        MessageAvertissement(QStringLiteral("Compte \"%1\" non présent dans le plan de référence \"%2\" !")
                                 .arg(Texte, CodePlanReferenceDossier()));
        return false;
    }
    if (journalTrouve)
        for (int i = 0; i <= 4; ++i) {
            const QString racine =
                journaux->FieldByName(QStringLiteral("JNL_RI%1").arg(i))->AsString().trimmed();
            if (!racine.isEmpty() && CompteCommencePar(racine, Texte)) {
                MessageAvertissement(QStringLiteral("Racine de compte interdite !"));
                return false;
            }
        }

    // Padding must come before the lookup, which needs the complete number: with a length of 6,
    // "401" is searched as "401000".
    Texte = AjouterZerosTexte(Texte, Params.LongueurTravail, Params.ZerosTerminaux, Params.CptExistant);
    if (TableCompte.FindKey(cle(Texte))) {
        if (TableCompte.FieldByName(QStringLiteral("CPT_COL"))->AsBoolean()) {
            MessageAvertissement(QStringLiteral("Impossible de saisir un collectif !"));
            return false;
        }
    } else {
        // When creation is not authorised, the added record stays pending in the caller's table
        // with only its code set here, and the checks go on. The caller then has to complete or
        // cancel it.
        AjouterEnreg(TableCompte, -1);
        TableCompte.FieldByName(QStringLiteral("CPT_CODE"))->SetAsString(Texte);
        if (CreationAutorisee) {
            QString cree;
            const bool valide = CreationCompte() && CreationCompte()(TableCompte, CentrerSurForm, cree);
            if (!valide) {
                // A window that was cancelled leaves nothing half added in the caller's table.
                if (TableCompte.State() == dsInsert)
                    TableCompte.Cancel();
                return false;
            }
            // The creation handler has the last word on the number, so the checks below use the
            // one it returns.
            Texte = cree;
        }
    }

    // The caller's table may be the module's own: a record it has just been given is not looked up.
    TZuvTable* comptes = m.TableCOMPTE();
    if (comptes && comptes->Active() && !(comptes == &TableCompte && TableCompte.State() == dsInsert) &&
        comptes->FindKey({QVariant(Texte)}) &&
        comptes->FieldByName(QStringLiteral("CPT_INTERDIT_SAISIE"))->AsBoolean()) {
        MessageAvertissement(QStringLiteral("La saisie sur ce compte est interdite !"));
        return false;
    }

    const double revision = ObtenirDateRevision();
    // Supervision concerns only entries dated up to and including the revision date; a zero on
    // either side skips it.
    if (DateEcr != 0 && revision != 0 && DateEcr <= revision) {
        bool trouve = false;
        QString superviseur, superviseurNP1;
        TZuvTable* balance = m.TableBALANCEBrute();
        if (balance && balance->Active()) {
            // The balance thread writes this table under the same lock.
            TVerrouDataSet verrou(*balance);
            trouve = balance->FindKey({QVariant(Texte)});
            if (trouve) {
                // The values are copied while the lock is held, so the decision below no longer
                // needs the table.
                superviseur = balance->FieldByName(QStringLiteral("COL_CODE_SUP"))->AsString().trimmed();
                superviseurNP1 =
                    balance->FieldByName(QStringLiteral("COL_CODE_SUP_NP1"))->AsString().trimmed();
            }
        }
        if (trouve &&
            !AccesFonctionAutorise(CodeCollaborateurCourant(), QStringLiteral("RSUP"),
                                   CodeDossierCourant()) &&
            !SaisieSupervisee()) {
            // After the end of the current year only the next year's supervisor blocks the entry.
            // Up to that date either supervisor does.
            const bool libre = DateEcr > DateFinExerciceCourant()
                                   ? superviseurNP1.isEmpty()
                                   : superviseur.isEmpty() && superviseurNP1.isEmpty();
            if (!libre) {
                MessageAvertissement(QStringLiteral("Ce compte est supervisé !"));
                return false;
            }
        }
    }
    return true;
}

namespace {

// The statement must name its count NbEnreg. A COUNT returns a row even when nothing matches, so
// the value has to be tested, not just the presence of a row.
bool requeteCompteAvecLignes(const QString& sql) {
    auto q = CreerObjetRequete(kDCompta, sql);
    return !q->IsEmpty() && q->FieldByName(QStringLiteral("NbEnreg"))->AsInteger() > 0;
}

} // namespace

// An entry counts as validated when its ECR_DATE_VAL is not zero; a null date fails the SQL
// comparison and does not count.
bool CompteADesLignesValidees(const QString& CptCode) {
    return requeteCompteAvecLignes(
        QStringLiteral(
            "SELECT COUNT(ECRITURE.ECR_CODE) As NbEnreg FROM LIGNE_ECRITURE INNER JOIN ECRITURE ON "
            "LIGNE_ECRITURE.ECR_CODE = ECRITURE.ECR_CODE WHERE (LIGNE_ECRITURE.CPT_CODE = %1) AND "
            "(ECR_DATE_VAL <> 0)")
            .arg(LitteralTexteJet(CptCode)));
}

// There is no date condition here: one history line on the account is enough.
bool CompteADesLignesHistorisees(const QString& CptCode) {
    return requeteCompteAvecLignes(
        QStringLiteral("SELECT COUNT(HISTO_ECRITURE.HE_CODE) As NbEnreg FROM HISTO_LIGNE_ECRITURE INNER JOIN "
                       "HISTO_ECRITURE ON HISTO_LIGNE_ECRITURE.HE_CODE = HISTO_ECRITURE.HE_CODE WHERE "
                       "(HISTO_LIGNE_ECRITURE.CPT_CODE = %1)")
            .arg(LitteralTexteJet(CptCode)));
}
