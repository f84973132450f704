// The appliers of the change records of the payroll reference data to the firm's commons.
#include "data/U_NomsBases.h"
#include "payroll/U_CaissesPaie.h"
#include "payroll/U_ConstantesPaie.h"
#include "payroll/U_MajPaie.h"

#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "environment/miseajour/U_MAJBase.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/Chemins.h"
#include "platform/DateJour.h"
#include "platform/Plateforme.h"

#include <QtCore/QFileInfo>

namespace {

// The change records carry an operator as its 1-based position in this list, so the order of the
// entries is part of the record format: "1" gives ADD, "5" CEN and "20" CFE. A new code goes at
// the end; moving or removing one would change the meaning of the records already written.
constexpr const char* kOperateurs[] = {"ADD", "SOU", "DIV", "MUL", "CEN", "MIL", "TRA", "TRC", "MIN", "MAX",
                                       "=",   ">",   "<",   "N=",  "N>",  "N<",  "VAS", "SAI", "CUM", "CFE"};
// Operands follow the same 1-based numbering: "1" gives B, "4" gives V and "9" gives F.
constexpr const char* kOperandes[] = {"B", "C", "M", "V", "K", "S", "L", "E", "F"};

// The table length is deduced from the array, so the upper bound follows when an entry is added.
// An unreadable or out-of-range number gives an empty text instead of raising, which differs from
// the numeric fields read by entier.
template <size_t N> QString codeDeTable(const char* const (&table)[N], const QString& valeur) {
    int i = 0;
    // The conversion has to succeed before i is tested, and both bounds are checked before the
    // table is indexed.
    if (!EssayerTexteEnEntier(valeur.trimmed(), i) || i < 1 || i > int(N))
        return {};
    // Positions start at 1 in the records and at 0 in the array.
    return QString::fromLatin1(table[i - 1]);
}

// These two overloads let remplir take texts and integers in one call. Smaller integers, such as
// the quint8 exponents and the qint16 date parts, are promoted to the int version.
QString enTexte(const QString& v) {
    return v;
}
QString enTexte(int v) {
    return QString::number(v);
}
// The model with its markers %1, %2... replaced in one pass, so that a value holding "%" is
// never read as a marker.
template <typename... T> QString remplir(const QString& modele, const T&... valeurs) {
    // All the values go into a single call of arg; chaining one call per value would search the
    // texts already inserted for markers again. A two-digit marker is read whole, so %13 is the
    // thirteenth value and not %1 followed by a 3.
    return modele.arg(enTexte(valeurs)...);
}

// The first column of the first row of a query as an integer; 0 without a row.
int premierEntierMaj(const QString& base, const QString& sql) {
    // Meant for the COUNT queries below: 0 covers both a count of zero and a result without a row,
    // and callers cannot tell the two apart.
    auto q = CreerObjetRequete(base, sql);
    return q->IsEmpty() ? 0 : q->Fields(0)->AsInteger();
}

// Looks only at the presence of a row, whatever its values, so it suits plain SELECTs and not
// COUNT queries, which return a row even when they count nothing.
bool aDesLignes(const QString& base, const QString& sql) {
    return !CreerObjetRequete(base, sql)->IsEmpty();
}

// An integer field of a record: blanks around it are dropped, an empty text is 0, anything else
// that is not an integer raises.
int entier(const QString& texte, const char* quoi) {
    // The trimmed copy is what gets converted, while the message quotes the text as received,
    // blanks included. An empty text skips the conversion and leaves n at 0.
    const QString t = texte.trimmed();
    int n = 0;
    if (!t.isEmpty() && !EssayerTexteEnEntier(t, n))
        throw EConvertError(
            QStringLiteral("%1 \"%2\" n'est pas un nombre entier.").arg(QString::fromUtf8(quoi), texte));
    return n;
}

// A key that must be an integer, blanks around it dropped.
int cleEntiere(const QString& texte) {
    // Unlike entier, an empty text has no shortcut to 0 here. The difference matters for the line
    // order of a rubrique, where 0 in a deletion stands for the whole rubrique.
    int n = 0;
    if (!EssayerTexteEnEntier(texte.trimmed(), n))
        throw EConvertError(QStringLiteral("La clé \"%1\" n'est pas un nombre entier.").arg(texte));
    return n;
}

// The range is tested on the int, before the cast: 256 cast straight to quint8 would silently
// become 0. An empty text gives 0, through entier.
quint8 exposant(const QString& texte) {
    const int n = entier(texte, "L'exposant");
    if (n < 0 || n > 255)
        throw EConvertError(QStringLiteral("L'exposant \"%1\" n'est pas compris entre 0 et 255.").arg(texte));
    return quint8(n);
}

// A Boolean of the fund and OD parameters: "TRUE" or "FALSE" in any letter case, a blank text
// being FALSE; anything else cannot be read.
QString booleenSQL(const QString& texte) {
    // The result goes into the SQL without LitteralTexteJet, so it must come from
    // BooleenEnTexteAnglais and not from the record's own text.
    const QString t = texte.trimmed();
    if (t.isEmpty() || t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return BooleenEnTexteAnglais(false);
    if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        return BooleenEnTexteAnglais(true);
    throw EConvertError(QStringLiteral("La valeur \"%1\" n'est ni TRUE ni FALSE.").arg(texte));
}

// An amount of a variable: the number divided by Diviseur, on the fixed-point step.
Monnaie montantVariable(const QString& texte, int diviseur) {
    // A blank amount gives a default Monnaie. LireVariable keeps a separate flag for each amount,
    // and that flag decides whether the column is written as NULL.
    const QString t = texte.trimmed();
    if (t.isEmpty())
        return Monnaie();
    double v = 0;
    if (!EssayerTexteEnFlottant(t, v))
        throw EConvertError(QStringLiteral("Le montant \"%1\" n'est pas un nombre.").arg(texte));
    // The division is done in floating point, then rounded: "125000" gives 12.5 with a divisor of
    // 10000 and 125 with a divisor of 1000.
    return Monnaie::depuisDouble(v / diviseur, Arrondi::AuPlusProchePair);
}

// Splits a date into the three numbers that DATESERIAL takes, so the SQL holds no date literal
// whose reading would depend on a format.
void dateDe(const QString& texte, qint16& annee, qint16& mois, qint16& jour) {
    const double j = ChaineEnDateOuZero(texte);
    // When ChaineEnDateOuZero returns 0, the origin date is used, so the three parts always come
    // from one QDate and no separate "no date" case reaches the SQL.
    const QDate d = j == 0 ? DateOrigineJours() : JourEnDate(j);
    annee = qint16(d.year());
    mois = qint16(d.month());
    jour = qint16(d.day());
}

// ---- OD and DUCS parameters

bool podADuContenu(const TypeParamODDucs& p) {
    // Decides whether an addition deserves a row. A record that LireParamODDucs could not read has
    // the code -1 and stops here.
    if (p.Rub_Code <= 0)
        return false;
    // The loop goes through addresses, so the twelve texts are tested without being copied. The
    // exclusion flag is left out because its text is "False", not empty, when the record gives
    // none.
    for (const QString* t :
         {&p.Pod_Sal_Deb, &p.Pod_Sal_Cre, &p.Pod_Chg_Deb, &p.Pod_Chg_Cre, &p.Pod_Icp_Deb, &p.Pod_Icp_Cre,
          &p.Pod_Nat_Ass, &p.Pod_Code_Org, &p.Tb_Code, &p.Ld_Code, &p.Pod_Code_Spec, &p.Pod_Code_Qual})
        if (!t->isEmpty())
            return true;
    // Reached only when the twelve texts are empty: an exclusion alone is still content worth a
    // row.
    return booleenSQL(p.Pod_Exclure) != BooleenEnTexteAnglais(false);
}

// Creates the slip type first when it is not known, so that the new row does not name a code
// absent from TYPE_BORDEREAU. An empty code passes through here too, but AjouterTypeBordereau
// ignores it.
void insererPOD(TMajPaie& maj, const TypeParamODDucs& p) {
    if (!TypeBordereauExiste(p.Tb_Code))
        AjouterTypeBordereau(p.Tb_Code);
    // The values must follow the order of the fourteen columns; POD_EXCLURE, the eighth, is the
    // only one passed as a Boolean word instead of a text literal.
    ExecuterSQL(
        kCPaie,
        remplir(QStringLiteral(
                    "INSERT INTO PARAM_OD_DUCS(RUB_CODE, POD_SAL_DEB, POD_SAL_CRE, POD_CHG_DEB, POD_CHG_CRE, "
                    "POD_ICP_DEB, POD_ICP_CRE, POD_EXCLURE, POD_NAT_ASS, POD_CODE_ORG, TB_CODE, LD_CODE, "
                    "POD_CODE_SPEC, POD_CODE_QUAL) VALUES(%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, "
                    "%13, %14 )"),
                p.Rub_Code, LitteralTexteJet(p.Pod_Sal_Deb), LitteralTexteJet(p.Pod_Sal_Cre),
                LitteralTexteJet(p.Pod_Chg_Deb), LitteralTexteJet(p.Pod_Chg_Cre),
                LitteralTexteJet(p.Pod_Icp_Deb), LitteralTexteJet(p.Pod_Icp_Cre), booleenSQL(p.Pod_Exclure),
                LitteralTexteJet(p.Pod_Nat_Ass), LitteralTexteJet(p.Pod_Code_Org),
                LitteralTexteJet(p.Tb_Code), LitteralTexteJet(p.Ld_Code), LitteralTexteJet(p.Pod_Code_Spec),
                LitteralTexteJet(p.Pod_Code_Qual)));
    maj.RapportParamODDucs
        << QStringLiteral("  - Ajout du paramètrage OD et DUCS pour la rubrique %1.").arg(p.Rub_Code);
}

// A non-empty slip type that is unknown cancels the whole update, without a report line, whereas
// insererPOD would create the type. An empty slip type is accepted and written.
void modifierPOD(TMajPaie& maj, const TypeParamODDucs& p) {
    if (!p.Tb_Code.isEmpty() && !TypeBordereauExiste(p.Tb_Code))
        return;
    // The thirteen columns are all overwritten, so a value to be kept must already be in p;
    // AppliquerParamODDucs copies the firm's accounts into it for that reason. The order of the
    // columns differs from the insertion's, and the values follow this one.
    ExecuterSQL(
        kCPaie,
        remplir(QStringLiteral(
                    "UPDATE PARAM_OD_DUCS SET LD_CODE = %1, TB_CODE = %2, POD_CODE_SPEC = %3, POD_CODE_QUAL "
                    "= %4, POD_EXCLURE = %5, POD_NAT_ASS = %6, POD_CODE_ORG = %7,  POD_SAL_DEB = %8, "
                    "POD_SAL_CRE = %9, POD_CHG_DEB = %10, POD_CHG_CRE = %11, POD_ICP_DEB = %12, POD_ICP_CRE  "
                    "= %13 WHERE (RUB_CODE = %14) "),
                LitteralTexteJet(p.Ld_Code), LitteralTexteJet(p.Tb_Code), LitteralTexteJet(p.Pod_Code_Spec),
                LitteralTexteJet(p.Pod_Code_Qual), booleenSQL(p.Pod_Exclure), LitteralTexteJet(p.Pod_Nat_Ass),
                LitteralTexteJet(p.Pod_Code_Org), LitteralTexteJet(p.Pod_Sal_Deb),
                LitteralTexteJet(p.Pod_Sal_Cre), LitteralTexteJet(p.Pod_Chg_Deb),
                LitteralTexteJet(p.Pod_Chg_Cre), LitteralTexteJet(p.Pod_Icp_Deb),
                LitteralTexteJet(p.Pod_Icp_Cre), p.Rub_Code));
    maj.RapportParamODDucs
        << QStringLiteral("  - Modification du paramètrage OD DUCS pour la rubrique %1.").arg(p.Rub_Code);
}

// Takes the bare code, since the deletion needs nothing else from the record. The report line is
// added whether or not a row matched.
void supprimerPOD(TMajPaie& maj, int rubrique) {
    ExecuterSQL(kCPaie, QStringLiteral("DELETE FROM PARAM_OD_DUCS WHERE (RUB_CODE=%1) ").arg(rubrique));
    maj.RapportParamODDucs
        << QStringLiteral("  - Suppression du paramètrage OD DUCS pour la rubrique %1.").arg(rubrique);
}

// No row for the rubrique, or one whose texts are all empty and which is not excluded.
bool lignePODVide(int rubrique) {
    // Reads the stored row and not the record, because the row can differ from it: accounts kept
    // from before, or an update that modifierPOD declined to make.
    auto q = CreerObjetRequete(
        kCPaie, QStringLiteral("SELECT POD_SAL_DEB, POD_SAL_CRE, POD_CHG_DEB, POD_CHG_CRE, "
                               "POD_ICP_DEB, POD_ICP_CRE, POD_EXCLURE, POD_NAT_ASS, POD_CODE_ORG, "
                               "TB_CODE, LD_CODE, POD_CODE_SPEC, POD_CODE_QUAL FROM PARAM_OD_DUCS "
                               "WHERE (RUB_CODE=%1) ")
                    .arg(rubrique));
    if (q->IsEmpty())
        return true;
    // Every selected column is a text except POD_EXCLURE, which is recognised by its name and
    // tested as a Boolean; compared as a text, a false value could pass for content. A column
    // added to the SELECT is tested as a text unless it gets its own case here.
    for (int i = 0; i < q->FieldCount(); ++i) {
        TField* f = q->Fields(i);
        if (f->FieldName().compare(QLatin1String("POD_EXCLURE"), Qt::CaseInsensitive) == 0
                ? f->AsBoolean()
                : !f->AsString().isEmpty())
            return false;
    }
    return true;
}

// ---- Variables

void ajouterVariable(TMajPaie& maj, const TypeVariable& v) {
    // A variable is identified by its code, year and month together. If that key is already
    // present, the row stays as it is and nothing is reported, so a replacement has to delete it
    // first.
    if (premierEntierMaj(
            kCPaie,
            remplir(QStringLiteral("SELECT COUNT(VAR_CODE) AS NB_ENREG FROM VARIABLE WHERE (VAR_CODE = %1) "
                                   "AND (VAR_ANNEE = %2) AND (VAR_MOIS = %3) "),
                    v.Var_Code, v.Var_Annee, v.Var_Mois)) != 0)
        return;
    // Keeps an amount that was not supplied apart from a zero one: with the flag off the column
    // gets NULL, with the flag on an amount of 0 is written as 0.
    const auto montant = [](bool recupere, Monnaie m) {
        return recupere ? MontantEnTexteSQL(m) : QStringLiteral("NULL");
    };
    // Each of the six amounts goes with its own flag, RecupMT1 for the base of the employee side
    // through RecupMT6 for VAR_MT_PAT; the pairs must stay in the order in which LireVariable
    // fills them.
    ExecuterSQL(
        kCPaie,
        remplir(
            QStringLiteral("INSERT INTO VARIABLE (VAR_CODE, VAR_ANNEE, VAR_MOIS, VAR_NAT, VAR_LIB, VAR_CRDS, "
                           "VAR_TCPP, VAR_BASE_SAL, VAR_TX_SAL, VAR_MT_SAL, VAR_BASE_PAT, VAR_TX_PAT, "
                           "VAR_MT_PAT) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11 ,%12, %13)"),
            v.Var_Code, v.Var_Annee, v.Var_Mois, LitteralTexteJet(v.Var_Nat), LitteralTexteJet(v.Var_Lib),
            BooleenEnTexteAnglais(v.Var_CRDS), BooleenEnTexteAnglais(v.Var_TCPP),
            montant(v.RecupMT1, v.Var_Base_Sal), montant(v.RecupMT2, v.Var_Tx_Sal),
            montant(v.RecupMT3, v.Var_Mt_Sal), montant(v.RecupMT4, v.Var_Base_Pat),
            montant(v.RecupMT5, v.Var_Tx_Pat), montant(v.RecupMT6, v.Var_Mt_Pat)));
    maj.RapportVariable << remplir(QStringLiteral("  - Ajout de la variable : %1 - %2 au %3/%4."), v.Var_Code,
                                   v.Var_Lib, v.Var_Mois, v.Var_Annee);
}

// Only the code, year and month of v choose the rows; its amounts play no part. The label serves
// for the report line, which is added even when no row matched.
void supprimerVariable(TMajPaie& maj, const TypeVariable& v) {
    ExecuterSQL(
        kCPaie,
        remplir(QStringLiteral(
                    "DELETE * FROM VARIABLE WHERE (VAR_CODE = %1) AND (VAR_ANNEE = %2) AND (VAR_MOIS = "
                    "%3) "),
                v.Var_Code, v.Var_Annee, v.Var_Mois));
    maj.RapportVariable << remplir(QStringLiteral("  - Suppression de la variable : %1 - %2 au %3/%4."),
                                   v.Var_Code, v.Var_Lib, v.Var_Mois, v.Var_Annee);
}

// A file name of the Base folder: a bare name, without folder nor "..".
bool nomFichierSimple(const QString& nom) {
    // Both separators are refused, whichever platform the name was written for. The ".." test
    // covers the whole name, so "a..cai" is refused as well.
    return !nom.isEmpty() && !nom.contains(u'/') && !nom.contains(u'\\') &&
           !nom.contains(QLatin1String("..")) && nom != QLatin1String(".");
}

// One row of the dispatch table: the domain code of a record, the wait text in UTF-8, and the
// function that applies the record. All appliers share this signature so that the caller needs no
// case per domain.
struct TDomaineMaj {
    const char* domaine;
    const char* texte;
    void (*appliquer)(TMajPaie&, const TypeMajPaie&);
};
// Shown for a domain that is not in the table.
constexpr const char* kAttente = "Traitement en cours... ";
// A new domain needs only a row here: both the dispatch and the wait text are looked up in this
// table. The search stops at the first match, so the codes must stay distinct.
const TDomaineMaj kDomainesMaj[] = {
    {"RUB", "Traitement en cours... Rubriques", &AppliquerLigneRubrique},
    {"PLP", "Traitement en cours... Plans de paie", &AppliquerLignePlanPaie},
    {"POD", "Traitement en cours... Paramètres OD-DUCS", &AppliquerParamODDucs},
    {"LIB", "Traitement en cours... Libellés", &AppliquerLibelle},
    {"LOD", "Traitement en cours... Libellés DUCS", &AppliquerLibelleDucs},
    {"VAR", "Traitement en cours... Variable", &AppliquerVariable},
    {"FIC", "Traitement en cours... Fichier", &AppliquerFichierDonnees},
    {"SRU", "Rubrique", &AppliquerSuppressionRubrique},
    {"CAI", "Ligne de caisse", &AppliquerLigneCaisse},
};

// The comparison is exact, letter case and blanks included. The pointer returned aims into the
// static table, so nobody frees it; null means an unknown domain.
const TDomaineMaj* domaineMaj(const QString& domaine) {
    for (const TDomaineMaj& d : kDomainesMaj)
        if (domaine == QLatin1String(d.domaine))
            return &d;
    return nullptr;
}

} // namespace

// "12" gives ">", while "0", "21" or a text that is not a number gives an empty operator.
QString OperateurLigneRubrique(const QString& Valeur) {
    return codeDeTable(kOperateurs, Valeur);
}
// "9" gives "F" and "10" an empty operand.
QString OperandeLigneRubrique(const QString& Valeur) {
    return codeDeTable(kOperandes, Valeur);
}

// Accepts a rubrique found in either commons; the firm's own is queried only when the reference
// one lacks it. Code that needs the rubrique to be in the firm's commons must query that base
// itself, as AppliquerLigneRubrique does.
bool RubriqueExiste(int Code) {
    const QString sql =
        QStringLiteral("SELECT count(RUB_CODE) as NbEnreg FROM RUBRIQUE WHERE RUB_CODE=%1 ").arg(Code);
    return premierEntierMaj(kCPaieCD, sql) > 0 || premierEntierMaj(kCPaie, sql) > 0;
}

// Looks only in the firm's commons, the base to which AjouterTypeBordereau adds the missing types.
bool TypeBordereauExiste(const QString& TbCode) {
    return premierEntierMaj(
               kCPaie,
               QStringLiteral("SELECT count(TB_CODE) as NbEnreg FROM TYPE_BORDEREAU WHERE TB_CODE=%1 ")
                   .arg(LitteralTexteJet(TbCode))) > 0;
}

// A blank code is ignored. The existence of the type is not checked here, so callers ask
// TypeBordereauExiste first; only the code column is filled.
void AjouterTypeBordereau(const QString& TbCode) {
    const QString code = TbCode.trimmed();
    if (!code.isEmpty())
        ExecuterSQL(
            kCPaie,
            QStringLiteral("INSERT INTO TYPE_BORDEREAU(TB_CODE) VALUES(%1) ").arg(LitteralTexteJet(code)));
}

// ---- Working records

TypeLigneRubrique LireLigneRubrique(const TypeMajPaie& Enreg) {
    // The key holds the rubrique, the options hold the line order and the value holds the rest,
    // separated by "!". For instance "Note!1!4!12!0!..." gives the note "Note", the operator ADD,
    // the first operand V, the number 12 and the exponent 0.
    TypeLigneRubrique l;
    l.RubCode = cleEntiere(Enreg.Cle);
    l.LrOrdre = cleEntiere(Enreg.Options);
    // Each ExtraireElement takes the next element off this working copy, so the order of the
    // statements below is the record format itself.
    QString v = Enreg.Valeur;
    l.LrNote = ExtraireElement(v, u'!');
    // An operator or operand code that is not in its table is stored empty, while a number or
    // exponent that cannot be read raises and rejects the record.
    l.LrOPE = OperateurLigneRubrique(ExtraireElement(v, u'!'));
    l.LrF1 = OperandeLigneRubrique(ExtraireElement(v, u'!'));
    l.LrR1 = entier(ExtraireElement(v, u'!'), "Le numéro");
    l.LrE1 = exposant(ExtraireElement(v, u'!'));
    l.LrF2 = OperandeLigneRubrique(ExtraireElement(v, u'!'));
    l.LrR2 = entier(ExtraireElement(v, u'!'), "Le numéro");
    l.LrE2 = exposant(ExtraireElement(v, u'!'));
    l.LrF3 = OperandeLigneRubrique(ExtraireElement(v, u'!'));
    l.LrR3 = entier(ExtraireElement(v, u'!'), "Le numéro");
    l.LrE3 = exposant(ExtraireElement(v, u'!'));
    return l;
}

TypeLignePlanPaie LireLignePlanPaie(const TypeMajPaie& Enreg) {
    // Reads the thirteen elements of the value in order. Lpp_Nat_Ass and Lpp_Code_Org have no
    // element in the record and keep their initial values, which the applier then writes.
    TypeLignePlanPaie l;
    QString v = Enreg.Valeur;
    l.Rub_Code = entier(ExtraireElement(v, u'!'), "La rubrique");
    l.Rub_Lib = ExtraireElement(v, u'!');
    // The third element is taken off and dropped. Without this call Tb_Code would receive it and
    // every later field would shift by one.
    ExtraireElement(v, u'!');
    l.Tb_Code = ExtraireElement(v, u'!');
    l.Ld_Code = ExtraireElement(v, u'!');
    l.Lpp_Cpt_Sal_Deb = ExtraireElement(v, u'!');
    l.Lpp_Cpt_Sal_Cre = ExtraireElement(v, u'!');
    l.Lpp_Cpt_Pat_Deb = ExtraireElement(v, u'!');
    l.Lpp_Cpt_Pat_Cre = ExtraireElement(v, u'!');
    l.Lpp_Code_Spec = ExtraireElement(v, u'!');
    l.Lpp_Code_Qual = ExtraireElement(v, u'!');
    dateDe(ExtraireElement(v, u'!'), l.Lpp_Per_Deb_Val_Annee, l.Lpp_Per_Deb_Val_Mois, l.Lpp_Per_Deb_Val_Jour);
    dateDe(ExtraireElement(v, u'!'), l.Lpp_Per_Fin_Val_Annee, l.Lpp_Per_Fin_Val_Mois, l.Lpp_Per_Fin_Val_Jour);
    // This is the key as received, which may be a "*" pattern; the applier writes the code of each
    // plan it has selected instead.
    l.Pp_Code = Enreg.Cle;
    return l;
}

TypeParamODDucs LireParamODDucs(const TypeMajPaie& Enreg) {
    // Does not let a reading error out: the caller gets a record whose code is -1, which
    // podADuContenu refuses.
    TypeParamODDucs p;
    try {
        p.Rub_Code = cleEntiere(Enreg.Cle);
        QString v = Enreg.Valeur;
        // Captures v by reference, so each call moves on to the next element and returns it
        // without the surrounding blanks.
        const auto suivant = [&v] { return ExtraireElement(v, u'!').trimmed(); };
        p.Pod_Sal_Deb = suivant();
        p.Pod_Sal_Cre = suivant();
        p.Pod_Chg_Deb = suivant();
        p.Pod_Chg_Cre = suivant();
        // The fifth and sixth elements are dropped to keep the following ones in step. The two
        // Pod_Icp accounts are therefore not taken from the record.
        suivant();
        suivant();
        p.Tb_Code = suivant();
        p.Ld_Code = suivant();
        p.Pod_Code_Spec = suivant();
        p.Pod_Code_Qual = suivant();
        p.Pod_Exclure = suivant();
        // An absent flag becomes an explicit "False", which booleenSQL accepts in any letter case.
        if (p.Pod_Exclure.isEmpty())
            p.Pod_Exclure = QStringLiteral("False");
        // In the record the organisation code comes before the nature, the reverse of the column
        // order in the SQL statements.
        p.Pod_Code_Org = suivant();
        p.Pod_Nat_Ass = suivant();
    } catch (const std::exception&) {
        // Starts again from a blank record, so that no field read before the error remains beside
        // the -1.
        p = TypeParamODDucs();
        p.Rub_Code = -1;
    }
    return p;
}

TypeVariable LireVariable(const TypeMajPaie& Enreg) {
    // The value has nineteen elements: the nature, one dropped, six pairs of flag and amount, two
    // "O" flags, one dropped, the month and the year.
    TypeVariable r;
    r.Var_Code = cleEntiere(Enreg.Cle);
    // The test must look at the untouched value, because the "$" is removed from the nature just
    // below. With "$" an amount of "25000" means 25, without it 2.5.
    const int diviseur = Enreg.Valeur.startsWith(u'$') ? 1000 : 10000;
    QString v = Enreg.Valeur;
    r.Var_Nat = ExtraireElement(v, u'!').remove(u'$');
    ExtraireElement(v, u'!');
    // The two arrays run in parallel: the same index gives an amount and the flag that says
    // whether it was supplied. A change of order in one must be made in the other.
    bool* drapeaux[] = {&r.RecupMT1, &r.RecupMT2, &r.RecupMT3, &r.RecupMT4, &r.RecupMT5, &r.RecupMT6};
    Monnaie* montants[] = {&r.Var_Base_Sal, &r.Var_Tx_Sal, &r.Var_Mt_Sal,
                           &r.Var_Base_Pat, &r.Var_Tx_Pat, &r.Var_Mt_Pat};
    // Both elements are taken off on every turn, even when the flag is not "1"; skipping the
    // amount would put the next pairs out of step. An unreadable amount therefore raises even when
    // its flag is off.
    for (int i = 0; i < 6; ++i) {
        *drapeaux[i] = ExtraireElement(v, u'!') == QLatin1String("1");
        *montants[i] = montantVariable(ExtraireElement(v, u'!'), diviseur);
    }
    r.Var_CRDS = ExtraireElement(v, u'!') == QLatin1String("O");
    r.Var_TCPP = ExtraireElement(v, u'!') == QLatin1String("O");
    // The seventeenth element is dropped so that the month and the year are read from the last
    // two.
    ExtraireElement(v, u'!');
    r.Var_Mois = entier(ExtraireElement(v, u'!'), "Le mois");
    r.Var_Annee = entier(ExtraireElement(v, u'!'), "L'année");
    // The label is not in the record; it comes from the type "B" labels of the firm's commons. A
    // label changed by a LIB record is picked up only if that record was applied before this one.
    // Without a row, Var_Lib stays as initialised.
    auto q = CreerObjetRequete(
        kCPaie, QStringLiteral("SELECT LIB_LIB FROM LIBELLE WHERE ((LIB_CODE = %1) AND (LIB_TYPE = \"B\"))")
                    .arg(r.Var_Code));
    if (!q->IsEmpty())
        r.Var_Lib = q->Fields(0)->AsString().trimmed();
    return r;
}

// ---- Appliers

void AppliquerLigneRubrique(TMajPaie& Maj, const TypeMajPaie& Enreg) {
    // Other commands leave before the record is parsed, so their content cannot raise. For the two
    // handled here a malformed record raises to the caller, deletions included, since the parsing
    // is outside the try block below.
    if (Enreg.Commande != kAjout && Enreg.Commande != kSuppression)
        return;
    const TypeLigneRubrique l = LireLigneRubrique(Enreg);
    if (Enreg.Commande == kAjout) {
        // A line is added only to a rubrique present in the firm's own commons, and only if that
        // order number is free: an existing line is left as it is and nothing is reported.
        if (premierEntierMaj(
                kCPaie,
                QStringLiteral("SELECT COUNT(RUB_CODE) As NB_ENREG FROM RUBRIQUE WHERE (RUB_CODE = %1) ")
                    .arg(l.RubCode)) == 0 ||
            premierEntierMaj(
                kCPaie, remplir(QStringLiteral(
                                    "SELECT COUNT(LR_ORDRE) As NB_ENREG FROM LIGNE_RUBRIQUE WHERE (RUB_CODE "
                                    "= %1) AND (LR_ORDRE = %2) "),
                                l.RubCode, l.LrOrdre)) != 0)
            return;
        ExecuterSQL(
            kCPaie,
            remplir(QStringLiteral(
                        "INSERT INTO LIGNE_RUBRIQUE (LR_OPE, LR_F1, LR_R1, LR_E1, LR_F2, LR_R2, LR_E2, "
                        "LR_F3, LR_R3, LR_E3, LR_ORDRE, LR_NOTE, RUB_CODE) VALUES (%1, %2, %3, %4, %5, "
                        "%6, %7, %8, %9, %10, %11, %12, %13)"),
                    LitteralTexteJet(l.LrOPE), LitteralTexteJet(l.LrF1), l.LrR1, l.LrE1,
                    LitteralTexteJet(l.LrF2), l.LrR2, l.LrE2, LitteralTexteJet(l.LrF3), l.LrR3, l.LrE3,
                    l.LrOrdre, LitteralTexteJet(l.LrNote), l.RubCode));
        Maj.RapportRubrique << remplir(QStringLiteral(" - Rubrique %1: Ajout de la ligne %2."), l.RubCode,
                                       l.LrOrdre);
        return;
    }
    // A deletion that fails is passed over without a report line.
    try {
        if (l.LrOrdre != 0) {
            ExecuterSQL(
                kCPaie,
                remplir(
                    QStringLiteral("DELETE * FROM LIGNE_RUBRIQUE WHERE (RUB_CODE = %1) AND (LR_ORDRE = %2) "),
                    l.RubCode, l.LrOrdre));
            Maj.RapportRubrique << remplir(QStringLiteral(" - Rubrique %1: Suppression de la ligne %2"),
                                           l.RubCode, l.LrOrdre);
        } else {
            // Only RUBRIQUE is named here. The parameters, fund lines, labels and plan lines of
            // the rubrique are removed by AppliquerSuppressionRubrique, which acts once this row
            // is gone.
            ExecuterSQL(kCPaie,
                        QStringLiteral("DELETE * FROM RUBRIQUE WHERE (RUB_CODE = %1) ").arg(l.RubCode));
            Maj.RapportRubrique
                << QStringLiteral(" - Rubrique %1: Suppression de la rubrique.").arg(l.RubCode);
        }
    } catch (const EAbort&) {
        // Comes before the general handler so that an abort reaches the caller instead of being
        // passed over like an ordinary failure.
        throw;
    } catch (const std::exception&) {
    }
}

void AppliquerLignePlanPaie(TMajPaie& Maj, const TypeMajPaie& Enreg) {
    // A record that cannot be applied is passed over.
    try {
        // The code is read from the first four characters, not up to the separator, so it must
        // fill them: "0123!..." gives 123, while "123!..." yields "123!", which is not a number,
        // and the record is passed over.
        const int rubrique = entier(Enreg.Valeur.left(4), "La rubrique");
        const QString options = Enreg.Options.trimmed();
        int rubriqueOptions = 0;
        // Options that are blank or not a number, a command other than an addition, or a rubrique
        // absent from both commons end the work without a report line.
        if (options.isEmpty() || !EssayerTexteEnEntier(options, rubriqueOptions) ||
            Enreg.Commande != kAjout || !RubriqueExiste(rubrique))
            return;
        // A key that starts with "*" is treated as a blank one: the record then concerns all the
        // plans and not a named one.
        const QString cle = Enreg.Cle.startsWith(u'*') ? QString() : Enreg.Cle.trimmed();
        // Compared as a text: exactly "0000" lifts the condition on the plan's content. Any other
        // number, "0" included, is a rubrique that the plan must already contain.
        const bool tousLesPlans = options == QLatin1String("0000");
        const auto planExiste = [](const QString& plan) {
            return premierEntierMaj(
                       kCPaie,
                       QStringLiteral("SELECT count(PP_CODE) as NbEnreg FROM PLAN_PAIE WHERE PP_CODE=%1 ")
                           .arg(LitteralTexteJet(plan))) > 0;
        };
        // The rubrique sought here is the one in the options, a condition on the plan, and not the
        // one being added. With options "0150", only the plans that already have rubrique 150
        // receive the new line.
        const auto planALaRubrique = [rubriqueOptions](const QString& plan) {
            return premierEntierMaj(
                       kCPaie,
                       remplir(QStringLiteral("SELECT Count(RUB_CODE) as NBENREG FROM LIGNE_PLAN_PAIE WHERE "
                                              "((PP_CODE=%1) and (RUB_CODE=%2)) "),
                               LitteralTexteJet(plan), rubriqueOptions)) > 0;
        };
        QStringList plans;
        if (cle.isEmpty()) {
            auto q =
                CreerObjetRequete(kCPaie, QStringLiteral("SELECT PP_CODE FROM PLAN_PAIE ORDER BY PP_CODE"));
            // The plans are collected first and the lines inserted in a separate loop, so the
            // query over the plans is no longer in use when the insertions start.
            for (q->First(); !q->Eof(); q->Next()) {
                const QString plan = q->Fields(0)->AsString();
                if (tousLesPlans || planALaRubrique(plan))
                    plans << plan;
            }
        } else if (planExiste(cle) && (tousLesPlans || planALaRubrique(cle))) {
            // A named plan goes through the same condition as the plans of the full list, after a
            // check that it exists.
            plans << cle;
        }
        // An error on one plan leaves this loop through the handlers below, so the remaining plans
        // are not tried.
        for (const QString& plan : plans) {
            const TypeLignePlanPaie l = LireLignePlanPaie(Enreg);
            // The slip type is part of the test: a plan may hold the same rubrique several times
            // under different slip types, and only the same combination is passed over.
            if (premierEntierMaj(
                    kCPaie,
                    remplir(QStringLiteral("SELECT Count(RUB_CODE) as NBENREG FROM LIGNE_PLAN_PAIE WHERE "
                                           "((PP_CODE=%1) and (TB_CODE = %2) and (RUB_CODE=%3)) "),
                            LitteralTexteJet(plan), LitteralTexteJet(l.Tb_Code), rubrique)) != 0)
                continue;
            // The plan code and rubrique come from the local variables, not from l. The two groups
            // of three numbers at the end must stay in year, month, day order for DATESERIAL.
            ExecuterSQL(
                kCPaie,
                remplir(
                    QStringLiteral(
                        "INSERT INTO LIGNE_PLAN_PAIE(LPP_CPT_SAL_DEB, LPP_CPT_SAL_CRE, LPP_CPT_PAT_DEB, "
                        "LPP_CPT_PAT_CRE, LPP_NAT_ASS, LPP_CODE_ORG, TB_CODE, LD_CODE, PP_CODE, RUB_CODE, "
                        "LPP_CODE_SPEC, LPP_CODE_QUAL, LPP_PER_DEB_VAL, LPP_PER_FIN_VAL) VALUES (%1, %2, "
                        "%3, %4, %5, %6, %7, %8, %9, %10, %11, %12, DATESERIAL(%13, %14, %15), "
                        "DATESERIAL(%16, %17, %18))"),
                    LitteralTexteJet(l.Lpp_Cpt_Sal_Deb), LitteralTexteJet(l.Lpp_Cpt_Sal_Cre),
                    LitteralTexteJet(l.Lpp_Cpt_Pat_Deb), LitteralTexteJet(l.Lpp_Cpt_Pat_Cre),
                    LitteralTexteJet(l.Lpp_Nat_Ass), LitteralTexteJet(l.Lpp_Code_Org),
                    LitteralTexteJet(l.Tb_Code), LitteralTexteJet(l.Ld_Code), LitteralTexteJet(plan),
                    rubrique, LitteralTexteJet(l.Lpp_Code_Spec), LitteralTexteJet(l.Lpp_Code_Qual),
                    l.Lpp_Per_Deb_Val_Annee, l.Lpp_Per_Deb_Val_Mois, l.Lpp_Per_Deb_Val_Jour,
                    l.Lpp_Per_Fin_Val_Annee, l.Lpp_Per_Fin_Val_Mois, l.Lpp_Per_Fin_Val_Jour));
            Maj.RapportPlanPaie << remplir(
                QStringLiteral(" - Plan de paie: %1. Ajout de la rubrique %2 %3 %4"), plan, rubrique,
                l.Tb_Code, l.Rub_Lib);
        }
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
    }
}

void AppliquerParamODDucs(TMajPaie& Maj, const TypeMajPaie& Enreg) {
    // An unreadable record arrives here with the code -1 instead of an exception.
    TypeParamODDucs p = LireParamODDucs(Enreg);
    // The six accounts are selected in the order of the comptes array below, which reads them by
    // position.
    const QString rowSql =
        QStringLiteral(
            "SELECT  POD_SAL_DEB, POD_SAL_CRE, POD_CHG_DEB, POD_CHG_CRE, POD_ICP_DEB, POD_ICP_CRE FROM "
            "PARAM_OD_DUCS WHERE (RUB_CODE = %1)")
            .arg(p.Rub_Code);
    // An addition whose rubrique is in neither commons matches no branch and does nothing.
    if (Enreg.Commande == kAjout && RubriqueExiste(p.Rub_Code)) {
        // An addition does not touch an existing row, and a record without any content creates
        // none.
        if (podADuContenu(p) && !aDesLignes(kCPaie, rowSql))
            insererPOD(Maj, p);
    } else if (Enreg.Commande == kModification) {
        auto q = CreerObjetRequete(kCPaie, rowSql);
        if (!q->IsEmpty()) {
            // The firm's own accounts stay.
            QString* comptes[] = {&p.Pod_Sal_Deb, &p.Pod_Sal_Cre, &p.Pod_Chg_Deb,
                                  &p.Pod_Chg_Cre, &p.Pod_Icp_Deb, &p.Pod_Icp_Cre};
            // Where the row already has an account it replaces the record's; the record only fills
            // the empty ones. With "4210" stored and "4211" in the record, "4210" is written back.
            for (int i = 0; i < 6; ++i)
                if (const QString compte = q->Fields(i)->AsString(); !compte.isEmpty())
                    *comptes[i] = compte;
            // The accounts are copied by now, so the query on the row is released before that same
            // row is updated.
            q.reset();
            modifierPOD(Maj, p);
        } else {
            q.reset();
            // A modification without a row to modify becomes an insertion, without the content
            // test of the additions; the check that follows removes the row if it turns out empty.
            insererPOD(Maj, p);
        }
        // Removes a row that no longer says anything. The test on the record comes first and saves
        // the query when a label code was given.
        if (p.Ld_Code.isEmpty() && lignePODVide(p.Rub_Code))
            supprimerPOD(Maj, p.Rub_Code);
    } else if (Enreg.Commande == kSuppression) {
        supprimerPOD(Maj, p.Rub_Code);
    }
}

void AppliquerLibelle(TMajPaie& Maj, const TypeMajPaie& Enreg) {
    // The key is the code of the rubrique that carries the label; all the statements here are
    // limited to labels of type "B".
    const int code = cleEntiere(Enreg.Cle);
    QString v = Enreg.Valeur;
    const QString libelle = ExtraireElement(v, u'!');
    const bool existe =
        premierEntierMaj(
            kCPaie,
            QStringLiteral("SELECT COUNT(LIB_CODE) As NBENREG FROM LIBELLE WHERE ((LIB_TYPE=\"B\") AND "
                           "(LIB_CODE=%1)) ")
                .arg(code)) > 0;
    // The rubrique may come from either commons, but the label is written to the firm's own. A
    // label already there is kept, even if its text differs.
    if (Enreg.Commande == kAjout && RubriqueExiste(code)) {
        if (existe)
            return;
        ExecuterSQL(kCPaie,
                    remplir(QStringLiteral(
                                "INSERT INTO LIBELLE (LIB_TYPE, LIB_CODE, LIB_LIB) VALUES(\"B\", %1, %2) "),
                            code, LitteralTexteJet(libelle)));
        Maj.RapportLibelle << remplir(QStringLiteral("  - Ajout du libellé: %1 %2."), code, libelle);
    } else if (Enreg.Commande == kModification) {
        // A modification does not create a missing label, unlike the OD and DUCS parameters, where
        // it turns into an insertion.
        if (!existe)
            return;
        ExecuterSQL(kCPaie,
                    remplir(QStringLiteral(
                                "UPDATE LIBELLE SET LIB_LIB=%1 WHERE ((LIB_TYPE=\"B\") AND (LIB_CODE=%2))"),
                            LitteralTexteJet(libelle), code));
        Maj.RapportLibelle << QStringLiteral("  - Modification du libellé : %1.").arg(code);
    } else if (Enreg.Commande == kSuppression) {
        // Runs without looking at existe, so the report line appears even when there was no label
        // to delete.
        ExecuterSQL(
            kCPaie,
            QStringLiteral("DELETE FROM LIBELLE WHERE ((LIB_TYPE=\"B\") AND (LIB_CODE=%1)) ").arg(code));
        Maj.RapportLibelle << QStringLiteral("  - Suppression du libellé : %1.").arg(code);
    }
}

void AppliquerLibelleDucs(TMajPaie& Maj, const TypeMajPaie& Enreg) {
    // There is no modification in this domain: a changed label takes a deletion followed by an
    // addition, because an addition leaves an existing label as it is.
    if (Enreg.Commande != kAjout && Enreg.Commande != kSuppression)
        return;
    QString v = Enreg.Valeur;
    // The initialisers of one declaration run from left to right, so the slip type, the label code
    // and the text are taken off in that order.
    const QString tb = ExtraireElement(v, u'!'), ld = ExtraireElement(v, u'!'),
                  libelle = ExtraireElement(v, u'!');
    QString format;
    bool plafond = false, deplafond = false;
    // The last three elements are optional: a record that stops after the label keeps an empty
    // format and both flags false. The flags are true only for an exact "TRUE", without the
    // tolerance for letter case that booleenSQL has.
    if (!v.trimmed().isEmpty()) {
        format = ExtraireElement(v, u'!');
        plafond = ExtraireElement(v, u'!') == QLatin1String("TRUE");
        deplafond = ExtraireElement(v, u'!') == QLatin1String("TRUE");
    }
    if (Enreg.Commande == kAjout) {
        if (premierEntierMaj(
                kCPaie,
                QStringLiteral("SELECT COUNT(TB_CODE) as NBENREG FROM LIBELLE_DUCS WHERE ((TB_CODE=%1) "
                               "AND (LD_CODE=%2)) ")
                    .arg(LitteralTexteJet(tb), LitteralTexteJet(ld))) != 0)
            return;
        // The slip type is created before the label that refers to it. A deletion removes only the
        // label and leaves the type in place.
        if (!TypeBordereauExiste(tb))
            AjouterTypeBordereau(tb);
        ExecuterSQL(kCPaie,
                    QStringLiteral("INSERT INTO LIBELLE_DUCS (TB_CODE, LD_CODE, LD_LIB, LD_FORMAT, LD_PLAF, "
                                   "LD_DEPLAF) VALUES(%1, %2, %3, %4, %5, %6) ")
                        .arg(LitteralTexteJet(tb), LitteralTexteJet(ld), LitteralTexteJet(libelle),
                             LitteralTexteJet(format), BooleenEnTexteAnglais(plafond),
                             BooleenEnTexteAnglais(deplafond)));
        Maj.RapportLibelleDucs << QStringLiteral("  - Ajout du libellé DUCS: %1 %2 %3.").arg(tb, ld, libelle);
    } else {
        ExecuterSQL(kCPaie, QStringLiteral("DELETE FROM LIBELLE_DUCS WHERE ((TB_CODE=%1) AND (LD_CODE=%2)) ")
                                .arg(LitteralTexteJet(tb), LitteralTexteJet(ld)));
        Maj.RapportLibelleDucs << QStringLiteral("  - Suppression du libellé DUCS: %1 %2.").arg(tb, ld);
    }
}

void AppliquerVariable(TMajPaie& Maj, const TypeMajPaie& Enreg) {
    if (Enreg.Commande != kAjout && Enreg.Commande != kModification && Enreg.Commande != kSuppression)
        return;
    const TypeVariable v = LireVariable(Enreg);
    // A modification is a deletion followed by an addition. The order is essential, since
    // ajouterVariable does nothing while the key exists. The row is replaced whole: an amount that
    // the record does not supply becomes NULL, whatever it was before.
    if (Enreg.Commande != kAjout)
        supprimerVariable(Maj, v);
    if (Enreg.Commande != kSuppression)
        ajouterVariable(Maj, v);
}

void AppliquerFichierDonnees(TMajPaie& Maj, const TypeMajPaie& Enreg) {
    // The command is not looked at. The suffix alone chooses the importer, in lower case only, and
    // any other name is ignored without a report line.
    const QString nom = Enreg.Valeur;
    const bool caisses = nom.endsWith(QLatin1String(".cai")), grilles = nom.endsWith(QLatin1String(".gri"));
    if (!caisses && !grilles)
        return;
    QStringList messages;
    // Stays false when the name is refused, so that case is reported as an import not carried out.
    bool fait = false;
    // Only a file of the Base folder itself is imported.
    if (nomFichierSimple(nom)) {
        const QString repertoire = CheminUnix(RepertoireBase());
        // The search ignores letter case, since the name in the record may be written differently
        // from the one on disk.
        QString chemin = TrouverFichierSansCasse(repertoire, nom);
        // When nothing is found, the path is built from the name as given, so the importer is
        // still called and its result and messages feed the report.
        if (chemin.isEmpty())
            chemin = repertoire + u'/' + nom;
        fait = caisses ? ImporterCaisses(chemin, messages, kCPaie) : ImporterGrilles(chemin, messages, false);
    }
    // The result line comes first, then the messages collected by the importer.
    Maj.RapportFicDonnees << (fait ? QStringLiteral("Importation du fichier %1 effectuée.")
                                   : QStringLiteral("Importation du fichier %1 non effectuée."))
                                 .arg(nom)
                          << messages;
}

void AppliquerSuppressionRubrique(TMajPaie& Maj, const TypeMajPaie& Enreg) {
    if (Enreg.Commande != kSuppression)
        return;
    const int rubrique = cleEntiere(Enreg.Cle);
    // Acts only once the rubrique has left the firm's commons. The RUB deletion with order 0 must
    // therefore be applied before this record; otherwise nothing is cleaned up.
    if (aDesLignes(kCPaie,
                   QStringLiteral("SELECT RUB_CODE FROM RUBRIQUE WHERE (RUB_CODE = %1)").arg(rubrique)))
        return;
    ExecuterSQL(kCPaie, QStringLiteral("DELETE * FROM PARAM_OD_DUCS WHERE (RUB_CODE = %1)").arg(rubrique));
    ExecuterSQL(kCPaie, QStringLiteral("DELETE * FROM LIGNE_CAISSE WHERE (RUB_CODE = %1)").arg(rubrique));
    ExecuterSQL(kCPaie, QStringLiteral("DELETE * FROM LIBELLE WHERE (LIB_CODE = %1)").arg(rubrique));
    // Only a rubrique still used by a payroll plan is reported, by its bare number; the three
    // deletions above leave no trace in the report.
    if (aDesLignes(kCPaie,
                   QStringLiteral("SELECT * FROM LIGNE_PLAN_PAIE WHERE (RUB_CODE = %1)").arg(rubrique))) {
        ExecuterSQL(kCPaie,
                    QStringLiteral("DELETE * FROM LIGNE_PLAN_PAIE WHERE (RUB_CODE = %1)").arg(rubrique));
        Maj.RapportSuppRubrique << QString::number(rubrique);
    }
}

void AppliquerLigneCaisse(TMajPaie& Maj, const TypeMajPaie& Enreg) {
    const int rubrique = ChaineEnEntier(Enreg.Cle.trimmed());
    QString options = Enreg.Options;
    // The options hold the slip type and the label code: "A1!B2" gives tb "A1" and ld "B2". The
    // first initialiser takes its element off options, so ld must come second to receive what
    // remains.
    const QString tb = ExtraireElement(options, u'!'), ld = options;
    // One condition is shared by the existence test, the deletion and the update, so all three
    // concern the same line.
    const QString cle = remplir(QStringLiteral("(TB_CODE = %1) AND (LD_CODE = %2) AND (RUB_CODE = %3)"),
                                LitteralTexteJet(tb), LitteralTexteJet(ld), rubrique);
    const bool existe = aDesLignes(kCPaie, QStringLiteral("SELECT * FROM LIGNE_CAISSE WHERE ") + cle);
    if (Enreg.Commande == kSuppression && existe) {
        // The fund variables are found by slip type and rubrique, without the label code, and are
        // deleted before the line itself.
        ExecuterSQL(kCPaie, remplir(QStringLiteral(
                                        "DELETE * FROM VAR_CAISSE WHERE (TB_CODE = %1) AND (VARC_CODE = %2)"),
                                    LitteralTexteJet(tb), rubrique));
        ExecuterSQL(kCPaie, QStringLiteral("DELETE * FROM LIGNE_CAISSE WHERE ") + cle);
        Maj.RapportLigneCaisse << remplir(
            QStringLiteral("Rubrique %1 supprimée de la ligne \"%2\" de la caisse \"%3\""), rubrique, ld, tb);
        return;
    }
    // An addition needs the line to be absent and a modification needs it to be present; other
    // combinations, including the deletion of a missing line, end without a report line.
    const bool ajout = Enreg.Commande == kAjout && !existe,
               modification = Enreg.Commande == kModification && existe;
    if (!ajout && !modification)
        return;
    QString v = Enreg.Valeur;
    QStringList c;
    // The twelve elements are, by index: 0 to 3 the accounts, 4 the exclusion, 5 to 10 the texts
    // from the nature to the label, 11 the fund version.
    for (int i = 0; i < 12; ++i)
        c << ExtraireElement(v, u'!').trimmed();
    // The two values that can be refused are converted before any statement runs, so a malformed
    // record raises before the line is written.
    const QString exclure = booleenSQL(c[4]);
    const int version = entier(c[11], "La version de caisse");
    if (ajout) {
        ExecuterSQL(
            kCPaie,
            remplir(QStringLiteral(
                        "INSERT INTO LIGNE_CAISSE(TB_CODE, LD_CODE, RUB_CODE, PODC_SAL_DEB, PODC_SAL_CRE, "
                        "PODC_CHG_DEB, PODC_CHG_CRE, PODC_EXCLURE, PODC_NAT_ASS, PODC_CODE_ORG, "
                        "PODC_CODE_INST, PODC_CODE_SPEC, PODC_CODE_QUAL, PODC_LIB, PODC_VERSION_CAISSE) "
                        "VALUES(%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, %14, %15)"),
                    LitteralTexteJet(tb), LitteralTexteJet(ld), rubrique, LitteralTexteJet(c[0]),
                    LitteralTexteJet(c[1]), LitteralTexteJet(c[2]), LitteralTexteJet(c[3]), exclure,
                    LitteralTexteJet(c[5]), LitteralTexteJet(c[6]), LitteralTexteJet(c[7]),
                    LitteralTexteJet(c[8]), LitteralTexteJet(c[9]), LitteralTexteJet(c[10]), version));
        Maj.RapportLigneCaisse << remplir(
            QStringLiteral("Rubrique %1 ajoutée à la ligne \"%2\" de la caisse \"%3\""), rubrique, ld, tb);
    } else {
        // The condition is appended after the markers are replaced. Its values are already in
        // place, and a "%" inside one of them must not be read as a marker.
        ExecuterSQL(
            kCPaie,
            remplir(QStringLiteral(
                        "UPDATE LIGNE_CAISSE SET PODC_SAL_DEB = %1, PODC_SAL_CRE = %2, PODC_CHG_DEB = "
                        "%3, PODC_CHG_CRE = %4, PODC_EXCLURE = %5, PODC_NAT_ASS = %6, PODC_CODE_ORG = "
                        "%7, PODC_CODE_INST = %8, PODC_CODE_SPEC = %9, PODC_CODE_QUAL = %10, PODC_LIB = "
                        "%11, PODC_VERSION_CAISSE = %12 WHERE "),
                    LitteralTexteJet(c[0]), LitteralTexteJet(c[1]), LitteralTexteJet(c[2]),
                    LitteralTexteJet(c[3]), exclure, LitteralTexteJet(c[5]), LitteralTexteJet(c[6]),
                    LitteralTexteJet(c[7]), LitteralTexteJet(c[8]), LitteralTexteJet(c[9]),
                    LitteralTexteJet(c[10]), version) +
                cle);
        Maj.RapportLigneCaisse << remplir(
            QStringLiteral("Rubrique %1 de la ligne \"%2\" de la caisse \"%3\" mise à jour"), rubrique, ld,
            tb);
    }
}

// False means only that the domain is unknown. True means that an applier ran, not that it changed
// something, since many records are passed over silently. Exceptions from the applier go through
// to the caller.
bool AppliquerEnregistrementMaj(TMajPaie& Maj, const TypeMajPaie& Enreg) {
    const TDomaineMaj* d = domaineMaj(Enreg.Domaine);
    if (!d)
        return false;
    d->appliquer(Maj, Enreg);
    return true;
}

// "RUB" gives "Traitement en cours... Rubriques", and an unknown domain the general text. The
// table texts contain accents, hence the UTF-8 conversion.
QString TexteAttenteDomaine(const QString& Domaine) {
    const TDomaineMaj* d = domaineMaj(Domaine);
    return QString::fromUtf8(d ? d->texte : kAttente);
}
