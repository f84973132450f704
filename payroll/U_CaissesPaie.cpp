/*
 * Brings the payroll fund tables of the firm's commons level with a reference base, carries
 * changes on into a dossier, and imports funds and grids from semicolon-separated text files.
 * Version numbers drive the flow: SynchroniserCaisses compares the firm's number with the
 * reference's, copies newer rows table by table and records the new number last, while
 * AjouterNouvellesLignesCaisse relies on the dossier's own number to find the lines to add. A row
 * version of 0 keeps that row's values out of reach of the synchronisation. The two imports share
 * the line and field readers, and ImporterGrilles picks its target base through
 * EstParametrageReference.
 */
#include "payroll/U_CaissesPaie.h"
#include "data/U_NomsBases.h"
#include "payroll/D_BDDPaie.h"
#include "payroll/U_ConstantesPaie.h"
#include "payroll/U_Paie.h"

#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/CodePages.h"
#include "platform/Formats.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

// An open table is left as it is, so the callers can take a table of the data module whatever its
// state.
void ouvrirSiFerme(TZuvTable& t) {
    if (!t.Active())
        t.FastOpen();
}

// ---- Synchronisation of the firm's commons

// One fund table of the firm's commons brought to the reference: its reference rows newer than
// the firm's version, compared and copied column by column, then the removal of the copies whose
// reference row is gone.
struct TTableCaisse {
    // Borrowed from the data module: the synchronisation opens it when needed and leaves it open.
    TZuvTable* personnel;
    QString table;
    QString selection; // the reference rows newer than %1
    // The key columns stand in the order in which FindKey receives them. The other lists say how a
    // column is compared, not what it holds: the bases, rates and amounts of VAR_CAISSE are under
    // textes and so are compared as text.
    QStringList cles, textes, booleens, entiers;
    // The name of the column that holds a row's version, which changes from table to table, not a
    // version number.
    QString version;
    bool codesReferenceSeuls; // only the rows of "#" funds are removed
};

// Compares the current rows of both sides and stops at the first difference. Keys and version are
// left out: the caller has already matched the rows by key and judges the versions itself.
bool memesValeurs(const TTableCaisse& t, const TMemDataSet& perso, const TMemDataSet& ref) {
    for (const QString& c : t.textes)
        if (perso.FieldByName(c)->AsString() != ref.FieldByName(c)->AsString())
            return false;
    for (const QString& c : t.booleens)
        if (perso.FieldByName(c)->AsBoolean() != ref.FieldByName(c)->AsBoolean())
            return false;
    for (const QString& c : t.entiers)
        if (perso.FieldByName(c)->AsInteger() != ref.FieldByName(c)->AsInteger())
            return false;
    return true;
}

// The row must already be in edit or append state, and the caller posts it. The keys are copied
// too, so that the same code can fill a new row. Copying the version is what makes the row count
// as up to date afterwards.
void copierValeurs(const TTableCaisse& t, TMemDataSet& perso, const TMemDataSet& ref) {
    for (const QStringList* colonnes : {&t.textes, &t.booleens, &t.entiers, &t.cles})
        for (const QString& c : *colonnes)
            perso.FieldByName(c)->SetValue(ref.FieldByName(c)->Value());
    perso.FieldByName(t.version)->SetValue(ref.FieldByName(t.version)->Value());
}

// Serves for rows of either base, since both use the same column names.
QVariantList valeursCle(const TTableCaisse& t, const TMemDataSet& ds) {
    QVariantList cle;
    for (const QString& c : t.cles)
        cle << ds.FieldByName(c)->Value();
    return cle;
}

// A row missing from the table is looked for again in the base, once per table: after that
// reading the table holds every row of the base and those appended since.
bool trouverAvecRelecture(TZuvTable& t, const QVariantList& cle, bool& relue) {
    if (t.FindKey(cle))
        return true;
    // The caller keeps the flag for its whole loop: with 500 reference rows missing from the
    // table, the first miss reads the base again and the other 499 are settled by the plain
    // search.
    if (relue)
        return false;
    relue = true;
    return t.FindKey(cle, true);
}

// Works in two passes: the newer reference rows are merged into the firm's table, then the whole
// firm's table is walked to drop what the reference has lost. It opens no transaction of its own;
// the caller wraps it in one.
void synchroniserTable(const TTableCaisse& t, int versionPerso) {
    TZuvTable& perso = *t.personnel;
    ouvrirSiFerme(perso);
    auto ref = CreerObjetRequete(kCPaieCD, t.selection.arg(versionPerso));
    bool relue = false;
    for (ref->First(); !ref->Eof(); ref->Next()) {
        const QVariantList cle = valeursCle(t, *ref);
        const int versionRef = ref->FieldByName(t.version)->AsInteger();
        if (trouverAvecRelecture(perso, cle, relue)) {
            const int version = perso.FieldByName(t.version)->AsInteger();
            // For a reference row at version 7: a firm's row at 0 with equal values just takes
            // version 7, one at 0 with other values stays as it is, one at 5 is overwritten, and
            // one already at 7 or more is skipped.
            if (version == 0 && memesValeurs(t, perso, *ref)) {
                // The firm's row is the reference row: from now on it follows the reference.
                perso.Edit();
                perso.FieldByName(t.version)->SetAsInteger(versionRef);
            } else if (version != 0 && version < versionRef) {
                perso.Edit();
                copierValeurs(t, perso, *ref);
            } else {
                // No edit was started on this path, so the Post at the end of the loop has to be
                // skipped.
                continue;
            }
        } else {
            perso.Append();
            copierValeurs(t, perso, *ref);
        }
        perso.Post();
    }

    // Copies of reference rows that the reference no longer holds.
    auto reference = CreerObjetTable(kCPaieCD, t.table, QString(), mcComplet);
    perso.First();
    // Next is called only when the row stays. After a Delete the loop counts on the cursor
    // standing on the following row, and a Next there would leave that row unchecked.
    while (!perso.Eof()) {
        // A row at version 0 stays even when the reference does not know its key. The search in
        // the reference comes last, so it is made only for rows that pass the two other tests.
        const bool retiree = (!t.codesReferenceSeuls ||
                              perso.FieldByName(QStringLiteral("TB_CODE"))->AsString().startsWith(u'#')) &&
                             perso.FieldByName(t.version)->AsInteger() != 0 &&
                             !reference->FindKey(valeursCle(t, perso));
        if (retiree)
            perso.Delete();
        else
            perso.Next();
    }
}

// Unlike synchroniserTable, this reads the whole reference table whatever the row versions, and it
// deletes nothing: a type gone from the reference stays in the firm's table.
void synchroniserTypesBordereaux(TZuvTable& perso, int versionRef) {
    ouvrirSiFerme(perso);
    auto ref = CreerObjetRequete(
        kCPaieCD,
        QStringLiteral(
            "SELECT TB_CODE, TB_LIB, TB_OPS, TB_VERSION_CAISSE FROM TYPE_BORDEREAU ORDER BY TB_CODE "));
    const QString lib = QStringLiteral("TB_LIB"), ops = QStringLiteral("TB_OPS"),
                  version = QStringLiteral("TB_VERSION_CAISSE");
    bool relue = false;
    for (ref->First(); !ref->Eof(); ref->Next()) {
        const QString code = ref->FieldByName(QStringLiteral("TB_CODE"))->AsString();
        if (trouverAvecRelecture(perso, {code}, relue)) {
            const int v = perso.FieldByName(version)->AsInteger();
            const bool differe = perso.FieldByName(lib)->AsString() != ref->FieldByName(lib)->AsString() ||
                                 perso.FieldByName(ops)->AsString() != ref->FieldByName(ops)->AsString() ||
                                 v != ref->FieldByName(version)->AsInteger();
            // versionRef is the number of the whole reference, not of this row. With versionRef at
            // 12, a firm's type at 0 or at 12 is left alone, while one at 9 is rewritten if its
            // label, its TB_OPS or its version differs from the reference row.
            if (v == 0 || v == versionRef || !differe)
                continue;
            perso.Edit();
        } else {
            perso.Append();
            perso.FieldByName(QStringLiteral("TB_CODE"))->SetAsString(code);
        }
        perso.FieldByName(lib)->SetAsString(ref->FieldByName(lib)->AsString());
        const QString o = ref->FieldByName(ops)->AsString();
        // An empty TB_OPS in the reference is stored as "T", for new and existing rows alike.
        perso.FieldByName(ops)->SetAsString(o.isEmpty() ? QStringLiteral("T") : o);
        perso.FieldByName(version)->SetAsInteger(ref->FieldByName(version)->AsInteger());
        perso.Post();
    }
}

// ---- Update files

// The lines of a Windows-1252 text file.
QStringList lignesFichier(const QString& Fichier) {
    QFile f(Fichier);
    // An unreadable file raises an exception instead of giving an empty list, which the importers
    // would take for a file with nothing to import.
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(
            QStringLiteral("Impossible de lire le fichier %1 : %2").arg(Fichier, f.errorString()));
    QString texte = AnsiVersUnicode(f.readAll());
    // The pairs must be replaced first: handling the lone "\r" before them would turn each "\r\n"
    // into two line ends and double the lines.
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // A file ending with a line break yields a last empty line. It does no harm, as its first
    // field matches no record type.
    return texte.split(u'\n');
}

// The fields of a line; a field past the end reads as empty.
class TChampsCaisse {
public:
    // The split knows no quoting, so a semicolon inside a label would shift the fields after it.
    explicit TChampsCaisse(const QString& ligne) : champs_(ligne.split(u';')) {}
    QString operator[](qsizetype i) const { return champs_.value(i); }
    qsizetype Nombre() const { return champs_.size(); }

private:
    QStringList champs_;
};

// Accepts TRUE in capitals only, with or without spaces around it. "true", "1" and a missing field
// all read as false.
bool estVrai(const QString& texte) {
    return texte.trimmed() == u"TRUE";
}

// Numbers of the files use "."; the field reads the separator in force.
QString nombreLocal(QString texte) {
    // The text is taken by value because replace changes it in place. Where the separator is a
    // comma, "12.5" becomes "12,5".
    return texte.replace(u'.', FormatSettings().DecimalSeparator);
}

// A blank field leaves the column as it was, so a file line can update part of a row but cannot
// clear a value. Numbers are trimmed and converted; text is stored with its spaces.
void affecterSiRenseigne(TMemDataSet& ds, const QString& champ, const QString& valeur, bool nombre = false) {
    if (!valeur.trimmed().isEmpty())
        ds.FieldByName(champ)->SetAsString(nombre ? nombreLocal(valeur.trimmed()) : valeur);
}

// Edits the row of the key, else appends a row holding it (true).
bool trouverOuAjouter(TZuvTable& t, const QStringList& champs, const QVariantList& cle) {
    // Either way the table is left in edit or append state, and the caller must Post. champs and
    // cle run in parallel, so both need the same length and order.
    if (t.FindKey(cle)) {
        t.Edit();
        return false;
    }
    t.Append();
    for (qsizetype i = 0; i < champs.size(); ++i)
        t.FieldByName(champs[i])->SetValue(cle[i]);
    return true;
}

// Text that is not a whole number gives 0, since toInt returns 0 on failure. A key field that is
// blank or malformed is therefore stored as 0.
int entierOuZero(const QString& texte) {
    return texte.trimmed().toInt();
}

} // namespace

// ---- Synchronisation

void SynchroniserCaisses() {
    TDataModuleBDDPaie& m = DataModuleBDDPaie();
    int versionPerso = 0;
    {
        auto q = CreerObjetRequete(kCPaie, QStringLiteral("SELECT VER_CAI_NUM FROM VERSION_CAISSE"));
        // A base without a version row gets one at 0, because the UPDATE that ends the
        // synchronisation needs a row to change. versionPerso stays at 0, so the reference rows
        // with a version above 0 are selected.
        if (q->Eof())
            ExecuterSQL(kCPaie, QStringLiteral("INSERT INTO VERSION_CAISSE (VER_CAI_NUM) VALUES (0)"));
        else
            versionPerso = q->FieldByName(QStringLiteral("VER_CAI_NUM"))->AsInteger();
    }
    const int versionRef = VersionCaisseReference();
    // An empty reference counts as version 0, so it stops here too and cannot empty the firm's
    // tables.
    if (versionPerso >= versionRef)
        return;

    // Each table in one transaction: thousands of rows are written at once, and a table left
    // half done by a failure is rolled back (the firm's version is raised only at the end, so the
    // next opening does it again).
    {
        // Valider makes the block's writes final. An exception leaves the block before reaching
        // it.
        TBlocTransactionnel bloc(m.DatabaseC_PAIE);
        synchroniserTypesBordereaux(*m.TableTYPE_BORDEREAU(), versionRef);
        bloc.Valider();
    }
    // The initialisers follow the field order of TTableCaisse. A column named in the lists must
    // also be in the SELECT, since the values are read from its result. The last flag is true for
    // LIGNE_CAISSE alone: there, rows of funds without "#" survive the removal pass.
    const TTableCaisse tables[] = {
        {m.TableLIGNE_CAISSECommun(),
         QStringLiteral("LIGNE_CAISSE"),
         QStringLiteral("SELECT TB_CODE, RUB_CODE, PODC_SAL_DEB,  PODC_SAL_CRE, PODC_CHG_DEB, PODC_CHG_CRE, "
                        "PODC_EXCLURE, PODC_NAT_ASS, PODC_CODE_ORG, PODC_CODE_INST, LD_CODE, PODC_CODE_SPEC, "
                        "PODC_CODE_QUAL, PODC_VERSION_CAISSE, PODC_LIB FROM LIGNE_CAISSE WHERE "
                        "(PODC_VERSION_CAISSE > %1) "),
         {QStringLiteral("TB_CODE"), QStringLiteral("RUB_CODE")},
         {QStringLiteral("PODC_SAL_DEB"), QStringLiteral("PODC_SAL_CRE"), QStringLiteral("PODC_CHG_DEB"),
          QStringLiteral("PODC_CHG_CRE"), QStringLiteral("PODC_NAT_ASS"), QStringLiteral("PODC_CODE_ORG"),
          QStringLiteral("PODC_CODE_INST"), QStringLiteral("LD_CODE"), QStringLiteral("PODC_CODE_SPEC"),
          QStringLiteral("PODC_CODE_QUAL"), QStringLiteral("PODC_LIB")},
         {QStringLiteral("PODC_EXCLURE")},
         {},
         QStringLiteral("PODC_VERSION_CAISSE"),
         true},
        {m.TableLIBELLE_DUCS(),
         QStringLiteral("LIBELLE_DUCS"),
         QStringLiteral(
             "SELECT TB_CODE, LD_CODE, LD_LIB, LD_FORMAT, LD_PLAF, LD_DEPLAF, LD_VERSION_CAISSE FROM "
             "LIBELLE_DUCS WHERE (LD_VERSION_CAISSE > %1) "),
         {QStringLiteral("TB_CODE"), QStringLiteral("LD_CODE")},
         {QStringLiteral("LD_LIB"), QStringLiteral("LD_FORMAT")},
         {QStringLiteral("LD_PLAF"), QStringLiteral("LD_DEPLAF")},
         {},
         QStringLiteral("LD_VERSION_CAISSE"),
         false},
        {m.TableVAR_CAISSE(),
         QStringLiteral("VAR_CAISSE"),
         QStringLiteral(
             "SELECT TB_CODE, VARC_CODE, VARC_ANNEE, VARC_MOIS, VARC_CRDS, VARC_TCPP, VARC_BASE_SAL, "
             "VARC_TX_SAL, VARC_MT_SAL, VARC_BASE_PAT, VARC_TX_PAT, VARC_MT_PAT, VARC_EXCEDENT_RETPREV, "
             "VARC_FORF_SOC, VC_VERSION_CAISSE FROM VAR_CAISSE WHERE (VC_VERSION_CAISSE > %1) "),
         {QStringLiteral("TB_CODE"), QStringLiteral("VARC_CODE"), QStringLiteral("VARC_ANNEE"),
          QStringLiteral("VARC_MOIS")},
         {QStringLiteral("VARC_TX_SAL"), QStringLiteral("VARC_TX_PAT"), QStringLiteral("VARC_BASE_SAL"),
          QStringLiteral("VARC_MT_SAL"), QStringLiteral("VARC_BASE_PAT"), QStringLiteral("VARC_MT_PAT")},
         {QStringLiteral("VARC_CRDS"), QStringLiteral("VARC_TCPP"), QStringLiteral("VARC_FORF_SOC")},
         {QStringLiteral("VARC_EXCEDENT_RETPREV")},
         QStringLiteral("VC_VERSION_CAISSE"),
         false},
    };
    // The SELECTs use versionPerso, the number read at the start, so the four steps work from the
    // same starting point. A table committed before a failure is simply compared again on the next
    // run.
    for (const TTableCaisse& t : tables) {
        TBlocTransactionnel bloc(m.DatabaseC_PAIE);
        synchroniserTable(t, versionPerso);
        bloc.Valider();
    }
    // Must stay after the loop: raised earlier, the number would make the next call return at once
    // and leave the remaining tables behind.
    ExecuterSQL(kCPaie, QStringLiteral("UPDATE VERSION_CAISSE SET VER_CAI_NUM = %1").arg(versionRef));
}

// Returns 0 when the reference has no version row, which SynchroniserCaisses takes as nothing to
// do.
int VersionCaisseReference() {
    auto q = CreerObjetRequete(kCPaieCD, QStringLiteral("SELECT VER_CAI_NUM FROM VERSION_CAISSE"));
    return q->Eof() ? 0 : q->FieldByName(QStringLiteral("VER_CAI_NUM"))->AsInteger();
}

// ---- Propagation into the dossier

void CopierBordereauDossier(const QString& BdxCode) {
    auto q = CreerObjetRequete(
        kCPaie,
        QStringLiteral("SELECT * FROM BORDEREAUX WHERE (BDX_CODE = %1)").arg(LitteralTexteJet(BdxCode)));
    // A statement the commons do not hold would blank the dossier's own.
    if (q->Eof())
        return;
    // Both helpers read the current row of q and return text ready to be placed in the SQL
    // statement, so they may be called only after the Eof test above.
    auto texte = [&q](const char* champ) {
        return LitteralTexteJet(q->FieldByName(QLatin1String(champ))->AsString());
    };
    auto booleen = [&q](const char* champ) {
        return q->FieldByName(QLatin1String(champ))->AsBoolean() ? QStringLiteral("TRUE")
                                                                 : QStringLiteral("FALSE");
    };
    // From payroll year 2015 on, a statement of fund "#URS_ALSMO" reaches the dossier under
    // "URSSAF". The row in the commons keeps its code, and other codes pass unchanged.
    QString caisse = q->FieldByName(QStringLiteral("TB_CODE"))->AsString();
    if (MillesimePaieEnCours() >= 2015 && caisse == u"#URS_ALSMO")
        caisse = QStringLiteral("URSSAF");
    // This is an UPDATE alone: a dossier without this BDX_CODE gets no new row. The statement is
    // built in three pieces, each with its own %1 numbering and filled before being joined, so a
    // percent sign in a label of one piece is not taken for a marker of the next.
    ExecuterSQL(
        kDPaie,
        QStringLiteral("UPDATE BORDEREAUX SET BDX_LIB = %1, BDX_ADR1 = %2, BDX_ADR2 = %3, BDX_CP = %4, "
                       "BDX_VILLE = %5, BDX_ART = %6, BDX_TYPE = %7, BDX_SIREN = %8, BDX_NIC = %9, ")
                .arg(texte("BDX_LIB"), texte("BDX_ADR1"), texte("BDX_ADR2"), texte("BDX_CP"),
                     texte("BDX_VILLE"), texte("BDX_ART"), texte("BDX_TYPE"), texte("BDX_SIREN"),
                     texte("BDX_NIC")) +
            QStringLiteral("BDX_NUM_AGR = %1, TB_CODE = %2, BDX_TOTAUX = %3, BDX_PAS_ARRONDIR = %4, "
                           "GI_CODE = %5, BDX_ETAB = %6, BDX_GUICHET = %7, BDX_COMPTE = %8, ")
                .arg(texte("BDX_NUM_AGR"), LitteralTexteJet(caisse), booleen("BDX_TOTAUX"),
                     booleen("BDX_PAS_ARRONDIR"), texte("GI_CODE"), texte("BDX_ETAB"), texte("BDX_GUICHET"),
                     texte("BDX_COMPTE")) +
            QStringLiteral("BDX_CODE_ORG = %1 WHERE (BDX_CODE = %2)")
                .arg(texte("BDX_CODE_ORG"), LitteralTexteJet(BdxCode)));
}

// Gives the establishments of the dossier the fund lines that appeared in the commons since the
// dossier's version. It reads PAR_VERSION_CAISSE from the current row of TablePARAMETRE, which
// must be open and positioned, and does not raise that number itself. Running it twice adds
// nothing the second time, because existing lines are skipped.
void AjouterNouvellesLignesCaisse() {
    TDataModuleBDDPaie& m = DataModuleBDDPaie();
    const int version = m.TablePARAMETRE()->FieldByName(QStringLiteral("PAR_VERSION_CAISSE"))->AsInteger();
    QStringList caisses;
    {
        // Only funds whose code starts with "#" are propagated; the other funds of the commons are
        // left out.
        auto q = CreerObjetRequete(kCPaie, QStringLiteral("SELECT TB_CODE FROM TYPE_BORDEREAU"));
        for (q->First(); !q->Eof(); q->Next())
            if (const QString c = q->FieldByName(QStringLiteral("TB_CODE"))->AsString(); c.startsWith(u'#'))
                caisses << c;
    }
    for (const QString& caisse : caisses) {
        // An establishment is concerned only if it already has at least one line of this fund in
        // the dossier. A fund unused there is not introduced.
        QStringList etablissements;
        {
            auto q =
                CreerObjetRequete(kDPaie, QStringLiteral("SELECT TB_CODE, ETA_CODE FROM LIGNE_CAISSE WHERE "
                                                         "(TB_CODE = %1) GROUP BY TB_CODE, ETA_CODE")
                                              .arg(LitteralTexteJet(caisse)));
            for (q->First(); !q->Eof(); q->Next())
                etablissements << q->FieldByName(QStringLiteral("ETA_CODE"))->AsString();
        }
        // With the dossier at version 5, a line of the commons at 7 is a candidate, while one at 5
        // or at 0 is not.
        QList<int> rubriques;
        {
            auto q = CreerObjetRequete(
                kCPaie, QStringLiteral("SELECT RUB_CODE FROM LIGNE_CAISSE WHERE (TB_CODE = %1) "
                                       "AND (PODC_VERSION_CAISSE > %2)")
                            .arg(LitteralTexteJet(caisse))
                            .arg(version));
            for (q->First(); !q->Eof(); q->Next())
                rubriques << q->FieldByName(QStringLiteral("RUB_CODE"))->AsInteger();
        }
        for (const QString& eta : etablissements) {
            for (const int rub : rubriques) {
                // The fund is not part of this test: if the establishment already has the item
                // under another fund, that line stands and no second one is added.
                if (NbEnregRequete(kDPaie,
                                   QStringLiteral("SELECT RUB_CODE FROM LIGNE_CAISSE WHERE (RUB_CODE = %1) "
                                                  "AND (ETA_CODE = %2)")
                                       .arg(rub)
                                       .arg(LitteralTexteJet(eta))) > 0)
                    continue;
                // Only the three identifying columns are given; the other columns of the new line
                // are left to the base's defaults.
                ExecuterSQL(kDPaie,
                            QStringLiteral("INSERT INTO LIGNE_CAISSE (ETA_CODE, TB_CODE, RUB_CODE) VALUES "
                                           "(%1, %2, %3)")
                                .arg(LitteralTexteJet(eta), LitteralTexteJet(caisse))
                                .arg(rub));
                // The error log serves here as a trace of the added lines; nothing has failed.
                EcrireErreur(
                    QStringLiteral("Ajout de rubrique de caisse : %1, %2, %3").arg(eta, caisse).arg(rub));
            }
        }
    }
}

// ---- Fund file

bool ImporterCaisses(const QString& Fichier, QStringList& Compte, const QString& Base) {
    // A missing file is reported in Compte with a false result. Once the file has been read the
    // result is true, even if no line was recognised.
    if (!QFileInfo(Fichier).isFile()) {
        Compte << QStringLiteral("Le fichier %1 est introuvable !").arg(Fichier);
        return false;
    }
    const QStringList lignes = lignesFichier(Fichier);
    // The tables stay open for the whole file, so a key repeated further down finds the row
    // written earlier and edits it: the later line wins for the fields it fills.
    auto types = CreerObjetTable(Base, QStringLiteral("TYPE_BORDEREAU"), QString(), mcComplet);
    auto libelles = CreerObjetTable(Base, QStringLiteral("LIBELLE_DUCS"), QString(), mcComplet);
    auto lignesCaisse = CreerObjetTable(Base, QStringLiteral("LIGNE_CAISSE"), QString(), mcComplet);
    auto variables = CreerObjetTable(Base, QStringLiteral("VAR_CAISSE"), QString(), mcComplet);
    for (const QString& ligne : lignes) {
        const TChampsCaisse f(ligne);
        const QString genre = f[0];
        // The first field chooses the table: C for a fund, L for a label, R for a fund line, T for
        // dated values. Lines starting with something else are ignored. The code is kept as
        // written, with its "#" if it has one.
        if (genre == u"C") {
            TZuvTable& t = *types;
            trouverOuAjouter(t, {QStringLiteral("TB_CODE")}, {f[1]});
            affecterSiRenseigne(t, QStringLiteral("TB_LIB"), f[2]);
            affecterSiRenseigne(t, QStringLiteral("TB_OPS"), f[3]);
            t.Post();
            Compte << QStringLiteral("Mise à jour de la caisse - ") + f[1];
        } else if (genre == u"L") {
            TZuvTable& t = *libelles;
            trouverOuAjouter(t, {QStringLiteral("TB_CODE"), QStringLiteral("LD_CODE")}, {f[1], f[2]});
            affecterSiRenseigne(t, QStringLiteral("LD_LIB"), f[3]);
            affecterSiRenseigne(t, QStringLiteral("LD_FORMAT"), f[4]);
            // Unlike the text fields, booleans are written even when blank, so an empty field sets
            // them to false.
            t.FieldByName(QStringLiteral("LD_PLAF"))->SetAsBoolean(estVrai(f[5]));
            t.FieldByName(QStringLiteral("LD_DEPLAF"))->SetAsBoolean(estVrai(f[6]));
            t.Post();
        } else if (genre == u"R") {
            TZuvTable& t = *lignesCaisse;
            trouverOuAjouter(t, {QStringLiteral("TB_CODE"), QStringLiteral("RUB_CODE")},
                             {f[1], entierOuZero(f[2])});
            // The position in the array gives the field: entry i is read from f[3 + i], so
            // PODC_SAL_DEB comes from f[3] and PODC_LIB, entry 12, from f[15]. The nullptr at
            // entry 4 holds the place of f[7], the boolean PODC_EXCLURE written after the loop.
            // Removing it would shift the columns that follow.
            static const char* const textes[] = {
                "PODC_SAL_DEB", "PODC_SAL_CRE",        "PODC_CHG_DEB",   "PODC_CHG_CRE",   nullptr,
                "PODC_NAT_ASS", "PODC_CODE_ORG",       "PODC_CODE_INST", "PODC_CODE_SPEC", "PODC_CODE_QUAL",
                "LD_CODE",      "PODC_VERSION_CAISSE", "PODC_LIB"};
            for (int i = 0; i < int(std::size(textes)); ++i)
                if (textes[i])
                    affecterSiRenseigne(t, QLatin1String(textes[i]), f[3 + i]);
            t.FieldByName(QStringLiteral("PODC_EXCLURE"))->SetAsBoolean(estVrai(f[7]));
            t.Post();
        } else if (genre == u"T") {
            TZuvTable& t = *variables;
            // The year is part of the key and also decides which of two booleans the line may set.
            const int annee = entierOuZero(f[3]);
            // A new row starts without amounts.
            trouverOuAjouter(t,
                             {QStringLiteral("TB_CODE"), QStringLiteral("VARC_CODE"),
                              QStringLiteral("VARC_ANNEE"), QStringLiteral("VARC_MOIS")},
                             {f[1], entierOuZero(f[2]), annee, entierOuZero(f[4])});
            t.FieldByName(QStringLiteral("VARC_CRDS"))->SetAsBoolean(estVrai(f[5]));
            // The two year tests exclude each other: a line for 2011 sets VARC_TCPP from f[6], a
            // line for 2012 sets VARC_FORF_SOC from f[14]. The other column is left untouched.
            if (annee < 2012)
                t.FieldByName(QStringLiteral("VARC_TCPP"))->SetAsBoolean(estVrai(f[6]));
            static const char* const montants[] = {"VARC_BASE_SAL",        "VARC_TX_SAL", "VARC_MT_SAL",
                                                   "VARC_BASE_PAT",        "VARC_TX_PAT", "VARC_MT_PAT",
                                                   "VARC_EXCEDENT_RETPREV"};
            // Entry i is read from f[7 + i], so the seven amounts take f[7] to f[13] and f[14]
            // remains for VARC_FORF_SOC.
            for (int i = 0; i < int(std::size(montants)); ++i)
                affecterSiRenseigne(t, QLatin1String(montants[i]), f[7 + i], true);
            if (annee > 2011)
                t.FieldByName(QStringLiteral("VARC_FORF_SOC"))->SetAsBoolean(estVrai(f[14]));
            t.Post();
        }
    }
    return true;
}

// ---- Grid file

namespace {

// The six output values of a grid head: the explicit values when the line gives any, else the
// digit's. False when neither tells them.
bool valeursSortie(const TChampsCaisse& f, QStringList& Valeurs) {
    Valeurs.clear();
    bool explicites = false;
    // One filled field among f[8] to f[13] is enough to choose the explicit form, and the digit in
    // f[3] is then ignored.
    for (int i = 0; i < 6; ++i)
        explicites = explicites || !f[8 + i].trimmed().isEmpty();
    if (explicites) {
        for (int i = 0; i < 6; ++i) {
            const QString v = f[8 + i].trimmed().toUpper();
            // Once the form is explicit the six values must all be given, so a single blank
            // refuses the grid. Restricting them to these two words matters because they go into
            // the SQL statement without quotes.
            if (v != u"TRUE" && v != u"FALSE")
                return false;
            Valeurs << v;
        }
        return true;
    }
    const QString chiffre = f[3].trimmed();
    // The size is tested first, so an empty field is refused before its first character is read.
    if (chiffre.size() != 1 || chiffre[0] < u'0' || chiffre[0] > u'5')
        return false;
    // The digit is the rank of the single TRUE: "2" gives FALSE, FALSE, TRUE, FALSE, FALSE, FALSE,
    // which the INSERT places in GRI_SORTIE_MTT_SAL, the third output column.
    for (int i = 0; i < 6; ++i)
        Valeurs << (i == chiffre[0].digitValue() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    return true;
}

} // namespace

bool ImporterGrilles(const QString& Fichier, QStringList& Compte, bool Confirmer) {
    if (!QFileInfo(Fichier).isFile()) {
        Compte << QStringLiteral("Le fichier %1 est introuvable !").arg(Fichier);
        return false;
    }
    const QStringList lignes = lignesFichier(Fichier);
    // One test decides both the base name given to the statements and the database that carries
    // the transaction. The two must designate the same base, or the block would not cover the
    // writes.
    const bool reference = EstParametrageReference();
    const QString base = reference ? kCPaieCD : kCPaie;
    TDataModuleBDDPaie& m = DataModuleBDDPaie();
    TZuvDataBase& db = reference ? m.DatabaseC_PAIECD : m.DatabaseC_PAIE;
    // Tells whether the last G line was imported. Detail lines are accepted only while it is true,
    // so those placed before a first head are ignored.
    bool enCours = false;
    for (const QString& ligne : lignes) {
        const TChampsCaisse f(ligne);
        const QString genre = f[0];
        QString code = f[1];
        // Outside the reference, "#ABC" is imported as "ABC". This is done for heads and detail
        // lines alike, so that the two still share the same code.
        if (!reference && code.startsWith(u'#'))
            code.remove(0, 1);
        if (genre == u"G") {
            // Cleared before the checks: when a grid is refused or declined, its detail lines are
            // skipped too and do not end up in the grid already in the base.
            enCours = false;
            QStringList sorties;
            if (!valeursSortie(f, sorties)) {
                Compte << QStringLiteral(
                              "La grille %1 n'est pas importée : ses colonnes de sortie sont incorrectes.")
                              .arg(code);
                continue;
            }
            const bool existe = EnregExiste(base, QStringLiteral("GRILLE"), QStringLiteral("GRI_CODE"), code);
            // The question is asked only for a grid already present and when Confirmer is set. An
            // answer other than Yes keeps the old grid whole and moves on to the next line.
            if (existe && Confirmer &&
                _MessageDlg(
                    QStringLiteral("La grille \"%1\" existe déjà ! Etes-vous sûr de vouloir la supprimer ?")
                        .arg(code),
                    mtConfirmation, mbYes | mbNo, 0, mrNo) != mrYes)
                continue;
            // The old grid goes with all its lines, and the new head takes its place, at once.
            TBlocTransactionnel bloc(db);
            if (existe) {
                ExecuterSQL(base, QStringLiteral("DELETE * FROM LIGNE_GRILLE WHERE (GRI_CODE = %1)")
                                      .arg(LitteralTexteJet(code)));
                ExecuterSQL(
                    base,
                    QStringLiteral("DELETE * FROM GRILLE WHERE (GRI_CODE = %1)").arg(LitteralTexteJet(code)));
            }
            // The columns from GRI_SORTIE_BASE_SAL to GRI_SORTIE_MTT_PAT receive the six values of
            // valeursSortie in that order. They are joined between two separately filled pieces,
            // so the numbering restarts at %1 for the last two values.
            ExecuterSQL(
                base,
                QStringLiteral("INSERT INTO GRILLE (GRI_CODE, GRI_LIB, GRI_REF_VAL_E1, GRI_REF_VAL_E2, "
                               "GRI_LIB_VAL_E1, GRI_LIB_VAL_E2, GRI_SORTIE_BASE_SAL, GRI_SORTIE_TAUX_SAL, "
                               "GRI_SORTIE_MTT_SAL, GRI_SORTIE_BASE_PAT, GRI_SORTIE_TAUX_PAT, "
                               "GRI_SORTIE_MTT_PAT, GRI_TYP_VAL_E1, GRI_TYP_VAL_E2) VALUES (%1, %2, %3, %4, "
                               "%5, %6, ")
                        .arg(LitteralTexteJet(code), LitteralTexteJet(f[2]), LitteralTexteJet(f[4]),
                             LitteralTexteJet(f[5]), LitteralTexteJet(f[6]), LitteralTexteJet(f[7])) +
                    sorties.join(QStringLiteral(", ")) +
                    QStringLiteral(", %1, %2)").arg(LitteralTexteJet(f[14]), LitteralTexteJet(f[15])));
            // The transaction covers the deletion and the new head. The detail lines are read
            // later and inserted by statements of their own.
            bloc.Valider();
            Compte << QStringLiteral("Importation de la grille - ") + code + u' ' + f[2];
            enCours = true;
        } else if (genre == u"LG" && enCours) {
            // The text takes the local separator before being converted to an amount, and
            // MontantEnTexteSQL then writes that amount for the statement: "12.5" passes through
            // "12,5" where the separator is a comma.
            const Monnaie sortie = TexteEnMontant(nombreLocal(f[5].trimmed()));
            // The line is stored under the code in its own second field, not under that of the
            // last head. The two input values are kept as text, with the local separator.
            ExecuterSQL(
                base, QStringLiteral("INSERT INTO LIGNE_GRILLE (GRI_CODE, LGR_DATE, LGR_VAL_E1, LGR_VAL_E2, "
                                     "LGR_VAL_SORTIE) VALUES (%1, %2, %3, %4, %5)")
                          .arg(LitteralTexteJet(code), ValeurSQL(ftDateTime, f[2]),
                               LitteralTexteJet(nombreLocal(f[3])), LitteralTexteJet(nombreLocal(f[4])),
                               MontantEnTexteSQL(sortie)));
        }
    }
    return true;
}

// True when the given executable has the expected name and /HISTO is absent from the command line.
// With /HISTO the same program counts as ordinary, and ImporterGrilles then writes to the firm's
// commons.
bool EstParametrageReference(const QString& Executable) {
    return MemeNomExecutable(Executable, QStringLiteral("JoxParamPaie.exe")) &&
           !ParametrePresent(QStringLiteral("/HISTO"));
}

// Applies the test to the running program.
bool EstParametrageReference() {
    return EstParametrageReference(NomExecutable());
}
