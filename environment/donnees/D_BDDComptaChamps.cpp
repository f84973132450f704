// Persistent and calculated fields of the accounting data module's balance, journal and
// extra-accounting tables: the balance's balances and previous-year amounts, the journal's last
// entry month and blocking date.
#include "environment/donnees/D_BDDCompta.h"

#include "data/U_ZuvTable.h"
#include "foundation/texte/U_UtilsDiversTexte.h"

namespace {

// Stored columns the balance table shows, in their order; the other fields are calculated.
const QStringList& colonnesBalance() {
    // Built on the first call and shared afterwards, so callers get a reference to one list. Each
    // name is looked up in the base's structure before a field is made, so listing a column here
    // does not require that every base has it.
    static const QStringList c =
        NomsLatin1({"CPT_CODE", "BAL_REV", "CPT_CATEG", "CYC_CODE", "BAL_DEB_N", "BAL_CRE_N", "BAL_DEB_NP1",
                    "BAL_CRE_NP1", "BAL_DEB_N_REV", "BAL_CRE_N_REV", "BAL_DEB_NP1_REV", "BAL_CRE_NP1_REV",
                    "COL_CODE_SUP", "BAL_REV_NP1", "COL_CODE_SUP_NP1"});
    return c;
}

// The list is assembled once by the lambda, because two of its column families are numbered and
// are generated rather than spelled out. The order of the appends is the order in which the
// columns are passed on for field creation.
const QStringList& colonnesJournal() {
    static const QStringList c = [] {
        QStringList r = NomsLatin1({"JNL_CODE", "JNL_LIB", "JNL_NATURE", "JNL_TYPE", "JNL_TVA", "JNL_CPT_TVA",
                                    "JNL_CONTR_AUTO", "JNL_DER_MOIS", "JNL_DER_ANNEE"});
        // Gives JNL_RI0 to JNL_RI4; the loop below does the same for JNL_CF0 to JNL_CF9. Both
        // bounds are inclusive.
        for (int i = 0; i <= 4; ++i)
            r << QStringLiteral("JNL_RI%1").arg(i);
        for (int i = 0; i <= 9; ++i)
            r << QStringLiteral("JNL_CF%1").arg(i);
        r << NomsLatin1({"JNL_QTE",          "JNL_RECH_CPT",  "JNL_GESTION_TVA", "JNL_RAZ_LIB",
                         "JNL_RAZ_NUM_CPT",  "JNL_DUP_INT",   "JNL_ECH",         "JNL_LIB_CONTR",
                         "ARBOGED_ID",       "ARBOGED_CH",    "JNL_DATE_BLOQ",   "JNL_MON",
                         "JNL_DER_PIECE",    "JNL_QUOREL",    "JNL_EXT",         "JNL_MASQ_PIECE",
                         "JNL_MASQ_DATE",    "JNL_RUPT_JOUR", "JNL_AJOUT_TIERS", "JNL_NUM_FACT",
                         "JNL_AUTO_DUP_LIB", "JNL_PAR_SAISIE"});
        return r;
    }();
    return c;
}

// The stored columns of the list that this base's table has, as persistent fields.
void creerChampsStockes(TZuvTable& t, const QStringList& colonnes) {
    // The structure is asked about the table's own name, and a column it lacks is dropped without
    // an error. Code that reads these fields later must therefore accept that one may be missing,
    // as libelle, ecrire and montant do.
    TZuvDataBase* base = t.DataBase();
    QStringList presentes;
    for (const QString& c : colonnes)
        if (base->StructureChampExiste(c, t.TableName()))
            presentes << c;
    base->CreerChampsPersistantsTable(t, presentes);
}

// Adds a field filled by the table's OnCalcFields handler instead of by a stored column. It starts
// hidden; the field is returned so that the caller can label it or show it again.
TField* calcule(TZuvTable& t, const QString& nom, TFieldType type = ftCurrency, int taille = 0) {
    TField* f = t.CreerChamp(nom, type, taille, fkCalculated);
    f->Visible = false;
    return f;
}

// Hides only the fields that exist at the time of the call, so fields created afterwards keep
// their own visibility. The names are compared case-sensitively.
void cacher(TZuvTable& t, const QStringList& sauf) {
    for (int i = 0; i < t.FieldCount(); ++i)
        if (!sauf.contains(t.Fields(i)->FieldName()))
            t.Fields(i)->Visible = false;
}

// A missing field is skipped, since its column may not be in this base. A width of 0 leaves the
// display width as it is.
void libelle(TZuvTable& t, const char* champ, const QString& texte, int largeur = 0) {
    if (TField* f = t.FindField(QString::fromLatin1(champ))) {
        f->SetDisplayLabel(texte);
        if (largeur)
            f->SetDisplayWidth(largeur);
    }
}

void ecrire(TMemDataSet* t, const QString& champ, Monnaie valeur) {
    if (TField* f = t->FindField(champ))
        f->SetAsCurrency(valeur);
}

// A missing or null amount counts as zero, so a balance can still be worked out when only one side
// is filled.
Monnaie montant(TMemDataSet* t, const char* champ) {
    TField* f = t->FindField(QString::fromLatin1(champ));
    return f && !f->IsNull() ? f->AsCurrency() : Monnaie();
}

} // namespace

void TDataModuleBDDCompta::preparerChampsTable(TZuvTable* Table) {
    // The field list is only rebuilt while the table is closed; on an open table the call changes
    // nothing.
    if (Table->Active())
        return;
    if (Table == tables_[itBALANCE].get()) {
        // Clearing first lets the preparation run again before another opening without creating
        // the same fields twice.
        Table->SupprimerChamps();
        creerChampsStockes(*Table, colonnesBalance());
        // Runs before the lookup and calculated fields are added, so CPT_LIB, created further
        // down, stays visible.
        cacher(*Table, {QStringLiteral("CPT_CODE")});
        libelle(*Table, "CPT_CODE", QStringLiteral("N° de compte"));
        TZuvTable* comptes = tables_[itCOMPTE].get();
        // Creates a field whose value is read from the accounts table: the row's CPT_CODE is
        // matched with the account's CPT_CODE, and the column called nom is returned. The field
        // keeps a plain pointer to that table, which must outlive it.
        auto recherche = [&](const char* nom, TFieldType type, int taille) {
            TField* f = Table->CreerChamp(QString::fromLatin1(nom), type, taille, fkLookup);
            f->LookupDataSet = comptes;
            f->KeyFields = QStringLiteral("CPT_CODE");
            f->LookupKeyFields = QStringLiteral("CPT_CODE");
            f->LookupResultField = QString::fromLatin1(nom);
            return f;
        };
        TZuvDataBase* base = Table->DataBase();
        if (base->StructureChampExiste(QStringLiteral("CPT_LIB"), QStringLiteral("COMPTE")))
            recherche("CPT_LIB", ftString, 30)->SetDisplayLabel(QStringLiteral("Libellé"));
        if (base->StructureChampExiste(QStringLiteral("CPT_COL"), QStringLiteral("COMPTE")))
            recherche("CPT_COL", ftBoolean, 0)->Visible = false;
        // The empty suffix gives the plain amounts and _REV their second set, for example
        // BAL_DEB_NM3 and BAL_DEB_NM3_REV. TableBALANCECalcFields builds the same names and ecrire
        // ignores unknown ones, so a name changed on one side only would leave its field empty
        // without an error.
        for (const char* suffixe : {"", "_REV"}) {
            const QString s = QString::fromLatin1(suffixe);
            for (int k = 1; k <= 4; ++k) {
                calcule(*Table, QStringLiteral("BAL_DEB_NM%1").arg(k) + s);
                calcule(*Table, QStringLiteral("BAL_CRE_NM%1").arg(k) + s);
            }
            calcule(*Table, QStringLiteral("BAL_SOLDE_N") + s);
            calcule(*Table, QStringLiteral("BAL_SOLDE_NP1") + s);
            for (int k = 1; k <= 4; ++k)
                calcule(*Table, QStringLiteral("BAL_SOLDE_NM%1").arg(k) + s);
        }
        Table->OnCalcFields = [this](TMemDataSet* ds) { TableBALANCECalcFields(ds); };
    } else if (Table == tables_[itJOURNAL].get()) {
        Table->SupprimerChamps();
        creerChampsStockes(*Table, colonnesJournal());
        cacher(*Table, NomsLatin1({"JNL_CODE", "JNL_LIB", "JNL_DER_PIECE"}));
        libelle(*Table, "JNL_CODE", QStringLiteral("Code journal"), 16);
        libelle(*Table, "JNL_LIB", QStringLiteral("Libellé journal"));
        libelle(*Table, "JNL_DER_PIECE", QStringLiteral("Der. pièce"));
        // Default values come from the structure file when the table opens.
        calcule(*Table, QStringLiteral("DATE_BLOCAGE"), ftString, 15)
            ->SetDisplayLabel(QStringLiteral("Bloqué jusqu'au"));
        calcule(*Table, QStringLiteral("JNL_DATE"), ftString, 15)
            ->SetDisplayLabel(QStringLiteral("Der. saisie"));
        // calcule hides what it creates, so these two are shown again here. Their handler is not
        // attached in this branch: CalculerDateJnl does that.
        for (const char* visible : {"DATE_BLOCAGE", "JNL_DATE"})
            Table->FieldByName(QString::fromLatin1(visible))->Visible = true;
    }
}

void TDataModuleBDDCompta::definirChampsExtraComptable(TZuvTable& Table) {
    TField* code = Table.CreerChamp(QStringLiteral("EC_CODE"), ftString, 32);
    code->SetDisplayLabel(QStringLiteral("Code"));
    code->SetDisplayWidth(32);
    code->EditMask = QStringLiteral(">ccccccccccccc;1;_");
    Table.CreerChamp(QStringLiteral("EC_MOIS"), ftInteger)->Visible = false;
    Table.CreerChamp(QStringLiteral("EC_LIB"), ftString, 255)->SetDisplayLabel(QStringLiteral("Libellé"));
    Table.CreerChamp(QStringLiteral("EC_V0"), ftCurrency)->Visible = false;
    for (int i = 1; i <= 10; ++i)
        Table.CreerChamp(QStringLiteral("EC_V%1").arg(i), ftFloat)->Visible = false;
}

// Works on the current row. Each balance is debit minus credit, so a debit of 200 and a credit of
// 1500 give -1300. These balances are written before the archive test, so they are filled even
// without archives.
void TDataModuleBDDCompta::TableBALANCECalcFields(TMemDataSet* DataSet) {
    for (const char* s : {"N", "NP1", "N_REV", "NP1_REV"}) {
        const QString suffixe = QString::fromLatin1(s);
        const QByteArray deb = "BAL_DEB_" + QByteArray(s), cre = "BAL_CRE_" + QByteArray(s);
        ecrire(DataSet, QStringLiteral("BAL_SOLDE_") + suffixe,
               montant(DataSet, deb.constData()) - montant(DataSet, cre.constData()));
    }
    // The previous years come from the archives, which only an open dossier has.
    if (!tables_[itARCHIVAGE] || !tables_[itARCHIVAGE]->Active())
        return;
    const TAnteriorite a =
        balanceAnterieure_.AnterioriteCompte(DataSet->FieldByName(QStringLiteral("CPT_CODE"))->AsString());
    for (int k = 1; k <= 4; ++k) {
        // Entry 0 is the most recent previous year: k = 1 reads a[0] and fills the NM1 fields, k =
        // 4 reads a[3]. The balances are taken ready-made from the entry, not recomputed here.
        const TAnneeAnterieure& e = a[size_t(k - 1)];
        ecrire(DataSet, QStringLiteral("BAL_DEB_NM%1").arg(k), e.BAL_DEB);
        ecrire(DataSet, QStringLiteral("BAL_CRE_NM%1").arg(k), e.BAL_CRE);
        ecrire(DataSet, QStringLiteral("BAL_SOLDE_NM%1").arg(k), e.BAL_SOLDE);
        ecrire(DataSet, QStringLiteral("BAL_DEB_NM%1_REV").arg(k), e.BAL_DEB_REV);
        ecrire(DataSet, QStringLiteral("BAL_CRE_NM%1_REV").arg(k), e.BAL_CRE_REV);
        ecrire(DataSet, QStringLiteral("BAL_SOLDE_NM%1_REV").arg(k), e.BAL_SOLDE_REV);
    }
}

// Fills the two text fields created by preparerChampsTable, which must have run first. Month 3 of
// 2024 shows as 03/2024, and month 0 leaves the text empty.
void TDataModuleBDDCompta::TableJOURNALCalcFields(TMemDataSet* DataSet) {
    auto entier = [&](const char* nom) {
        TField* f = DataSet->FindField(QString::fromLatin1(nom));
        return f ? f->AsInteger() : 0;
    };
    const int mois = entier("JNL_DER_MOIS");
    DataSet->FieldByName(QStringLiteral("JNL_DATE"))
        ->SetAsString(mois != 0 ? QStringLiteral("%1/%2")
                                      .arg(mois, 2, 10, QLatin1Char('0'))
                                      .arg(entier("JNL_DER_ANNEE"), 4, 10, QLatin1Char('0'))
                                : QString());
    TField* bloque = DataSet->FindField(QStringLiteral("JNL_DATE_BLOQ"));
    // A missing column, a null and a stored 0 all end up as 0, which means no blocking date and
    // gives an empty text.
    const double date = bloque && !bloque->IsNull() ? bloque->AsDateTime() : 0;
    DataSet->FieldByName(QStringLiteral("DATE_BLOCAGE"))
        ->SetAsString(date != 0 ? FormaterDateHeure(QStringLiteral("dd/mm/yyyy"), date) : QString());
}

// Switches the journal's calculation on or off. Without the handler, JNL_DATE and DATE_BLOCAGE are
// no longer computed. The handler captures this module, so it must not be called after the module
// is gone.
void TDataModuleBDDCompta::CalculerDateJnl(bool Activer) {
    TZuvTable* j = TableJOURNAL();
    if (Activer)
        j->OnCalcFields = [this](TMemDataSet* ds) { TableJOURNALCalcFields(ds); };
    else
        j->OnCalcFields = nullptr;
}
