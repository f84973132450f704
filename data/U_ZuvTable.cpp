/*
 * Implements a table-backed dataset whose rows live in memory and come from the base in one of
 * three modes: complete, partial (index and key columns first, the rest fetched in batches on
 * demand) or search (records brought in by FindKey). Opening passes through DoBeforeOpen, which
 * prepares the fields, then DoAfterOpen, which loads through ChargerTable unless FastOpen put the
 * load off; navigation and searches therefore start with ChargementDiffere. DoBeforePost and
 * DoBeforeDelete write to the store before memory follows, and the base's shared table cache is
 * kept in step. EnAlimentation marks internal fills, during which the edit, post and delete hooks
 * do no store work of their own.
 */
#include "data/U_ZuvTable.h"
#include "data/U_LigneLue.h"
#include "data/U_NomsBases.h"
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDataBase.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_ZuvType.h"
#include "platform/Plateforme.h"
#include "platform/dataset/ColonneMem.h"
#include <QtCore/QCryptographicHash>
#include <QtCore/QElapsedTimer>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <algorithm>
#include <map>

namespace {

// Shared by all instances and owns none of them: the destructor takes a table out, so the list
// does not keep a pointer to a destroyed object.
QList<TZuvTable*> gTablesAncrees;

// Key text used to match a memory record with a row returned by the engine, so both sides must be
// built by this function. A Null boolean counts as "Faux".
QString texteCleValeur(TFieldType type, const TValeurChamp& v) {
    if (type == ftBoolean)
        return !v.nul && v.i ? QStringLiteral("Vrai") : QStringLiteral("Faux");
    QString t = TexteDepuisValeur(type, v);
    qsizetype n = t.size();
    // Cuts trailing whitespace and keeps leading whitespace, so a padded column value "AB   "
    // matches "AB" while " AB" stays different.
    while (n > 0 && t[n - 1].isSpace())
        --n;
    return t.left(n);
}

bool estBlob(TFieldType t) {
    return t == ftMemo || t == ftWideMemo || t == ftBlob;
}

// Stored and memory values compared as the edit re-read needs: a Null memo equals an empty one.
bool valeursEgales(TFieldType type, const TValeurChamp& a, const TValeurChamp& b) {
    if (estBlob(type)) {
        if (type == ftBlob)
            return (a.nul ? QByteArray() : a.b) == (b.nul ? QByteArray() : b.b);
        return (a.nul ? QString() : a.s) == (b.nul ? QString() : b.s);
    }
    // Outside memos and blobs a Null equals only another Null: a Null integer and a stored 0 are
    // different values.
    if (a.nul || b.nul)
        return a.nul == b.nul;
    // Compares every storage slot instead of switching on the type, which relies on the slots a
    // type does not use being equal on both sides.
    return a.i == b.i && a.d == b.d && a.s == b.s && a.b == b.b;
}

// Digest that lets a post detect a changed memo without keeping a copy of its old content. Binary
// fields are hashed as raw bytes, the others as UTF-8 text. The hexadecimal result contains no
// equals sign, so it can be stored as "field=digest" and split again.
QString empreinte(const TField* f) {
    const QByteArray donnees = f->DataType() == ftBlob ? f->AsBytes() : f->AsString().toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(donnees, QCryptographicHash::Md5).toHex());
}

// Restores a flag when a scope ends, also on error.
struct Drapeau {
    // Kept by reference, so the flag must outlive this object. Nested uses on one flag unwind in
    // reverse order, each putting back the value it found.
    bool& d;
    bool avant;
    Drapeau(bool& ref, bool v) : d(ref), avant(ref) { d = v; }
    ~Drapeau() { d = avant; }
};

// The noreturn attribute lets callers use a pointer straight after a failed check has called this.
// ChargementDiffere passes this exception type on unchanged and converts other standard errors to
// it.
[[noreturn]] void erreur(const QString& texte) {
    throw TZuvDALException(texte);
}

// Whether the field shows the value's text (ConvertirVariantEnChaine), the current-row test of the
// key search: a whole number is compared with an integer field's value, a text with the field's
// text, without building the texts.
bool montreTexte(const TField& champ, const QVariant& valeur) {
    const int type = valeur.typeId();
    if (type == QMetaType::Int || type == QMetaType::LongLong) {
        switch (champ.DataType()) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftLargeint: {
            const TValeurChamp v = champ.Valeur();
            // A Null field does not match any number, not even 0.
            return !v.nul && v.i == valeur.toLongLong();
        }
        // A whole number searched in a field of another type, a text for instance, leaves the
        // switch and is compared as text at the end.
        default:
            break;
        }
    } else if (type == QMetaType::QString) {
        // The type was just tested as QString, so reading the variant's storage directly is valid
        // and avoids a copy.
        return champ.AsString() == *static_cast<const QString*>(valeur.constData());
    }
    return champ.AsString() == ConvertirVariantEnChaine(valeur);
}

} // namespace

TZuvTable::TZuvTable(QObject* owner) : TZuvDataSet(owner) {}

TZuvTable::~TZuvTable() {
    gTablesAncrees.removeAll(this);
}

QString TZuvTable::NomTable(bool) const {
    return tableName_;
}

void TZuvTable::BatchMove(TZuvDataSet& ZuvDataSetSource, TZuvBatchMode ZuvMode) {
    Tracer(nomTrace() + QStringLiteral(".BatchMove"));
    TZuvBatchMove batch;
    batch.SetSource(&ZuvDataSetSource);
    batch.SetDestination(this);
    batch.Mode = ZuvMode;
    batch.Execute();
}

QString TZuvTable::nomTrace() const {
    return Name().isEmpty() ? QStringLiteral("TZuvTable") : Name();
}

// Guard for the post and delete hooks: they get a connected base or an exception, before anything
// is written.
TZuvDataBase& TZuvTable::baseConnectee() {
    TZuvDataBase* base = DataBase();
    if (!base || !base->Connected())
        erreur(QStringLiteral("La base de données n'est pas connectée !"));
    return *base;
}

// ---------------------------------------------------------------------------------------------
// Settings

void TZuvTable::SetTableName(const QString& nom) {
    // Setting the same name again is accepted even on an open table, where a real change is
    // refused. The comparison is case-sensitive, so a new spelling counts as a change.
    if (nom == tableName_)
        return;
    if (Active())
        erreur(QStringLiteral("Impossible d'effectuer cette opération sur un ensemble de données ouvert !"));
    TZuvDataBase* base = DataBase();
    if (base && EstEnModeDeveloppement() && base->InstanciationInterdite(nom))
        erreur(QStringLiteral("Instanciation de \"%1\" interdite ! Il faut utiliser celle du DataModule.")
                   .arg(nom));
    tableName_ = nom;
}

// Search mode excludes both master/detail links and caching. A link is refused, while the cache
// option is just switched off. SetSauvEnCache and the master/detail setters hold the same rule
// from their side, so the order in which the properties are set does not matter. The refusal on an
// open table applies in development mode only.
void TZuvTable::SetModeChargement(TZuvModeChargement mode) {
    if (mode == mode_)
        return;
    if (Active() && EstEnModeDeveloppement())
        erreur(QStringLiteral(
            "Attention ! Le mode de chargement de la table ne peut être modifié lorsqu'elle est ouverte."));
    if (mode == mcRecherche) {
        if (MasterSource() || !MasterFields().isEmpty())
            erreur(QStringLiteral("Mode de chargement non autorisé avec une liaison maître/détail !"));
        sauvEnCache_ = false;
    }
    mode_ = mode;
}

void TZuvTable::SetSauvEnCache(bool v) {
    if (v && mode_ == mcRecherche)
        erreur(QStringLiteral("Cache non autorisé avec ce mode de chargement !"));
    if (v && MasterSource())
        erreur(QStringLiteral("Cache non autorisé avec l'utilisation d'un MasterSource !"));
    sauvEnCache_ = v;
}

void TZuvTable::SetIndexName(const QString& nom) {
    TMemDataSet::SetIndexName(nom);
}

void TZuvTable::SetMasterSource(TMemDataSet* master) {
    if (master && mode_ == mcRecherche)
        erreur(QStringLiteral("Mode de chargement non autorisé avec une liaison maître/détail !"));
    // The rows of a detail depend on its master, so they cannot stand for the whole table in the
    // cache.
    if (master)
        sauvEnCache_ = false;
    TMemDataSet::SetMasterSource(master);
}

void TZuvTable::SetMasterFields(const QString& champs) {
    if (!champs.isEmpty() && mode_ == mcRecherche)
        erreur(QStringLiteral("Mode de chargement non autorisé avec une liaison maître/détail !"));
    if (!champs.isEmpty())
        sauvEnCache_ = false;
    TMemDataSet::SetMasterFields(champs);
}

// Detail fields are refused in search mode like the other link properties, but they leave the
// cache option as it is: the master source and the master fields are what switch it off.
void TZuvTable::SetDetailFields(const QString& champs) {
    if (!champs.isEmpty() && mode_ == mcRecherche)
        erreur(QStringLiteral("Mode de chargement non autorisé avec une liaison maître/détail !"));
    TMemDataSet::SetDetailFields(champs);
}

void TZuvTable::SetFiltered(bool f) {
    // Remembers that the filter came before the opening: ChargerTable then has the chance to
    // choose the complete mode itself, and the reopening below is not needed.
    if (f && !Active())
        FiltreeAvantOuverture = true;
    // Turning a filter on in an open table that is not complete reopens it in full, since the
    // filter may test columns or rows that are not in memory.
    if (f && Active() && !Filtered() && mode_ != mcComplet && !FiltreeAvantOuverture) {
        Tracer(nomTrace() + QStringLiteral(".SetFiltered"),
               QStringLiteral("Changement du mode de chargement en mcComplet"));
        // Assigned directly because SetModeChargement refuses an open table in development mode.
        // It must precede Open, which reads the mode to decide what to load.
        mode_ = mcComplet;
        Close();
        Open();
    }
    TMemDataSet::SetFiltered(f);
}

// ---------------------------------------------------------------------------------------------
// Anchored tables

void TZuvTable::AncrerTable(TZuvTable* table) {
    // Null and tables already listed are ignored, so a table that registers at each opening
    // appears once.
    if (table && !gTablesAncrees.contains(table))
        gTablesAncrees.append(table);
}

const QList<TZuvTable*>& TZuvTable::TablesAncrees() {
    return gTablesAncrees;
}

void TZuvTable::OuvrirTablesAncrees() {
    // Iterates over a copy because opening a table can call AncrerTable through DoBeforeOpen and
    // change the list during the loop. The copy shares its data until then, so it costs little.
    const QList<TZuvTable*> tables = gTablesAncrees;
    for (TZuvTable* t : tables)
        t->Open();
}

void TZuvTable::ViderTableTMPSurFenetreAncree() {
    // Forgets the tables without closing or destroying them.
    gTablesAncrees.clear();
}

// ---------------------------------------------------------------------------------------------
// Opening and loading

void TZuvTable::FastOpen() {
    Tracer(nomTrace() + QStringLiteral(".FastOpen"), tableName_);
    // A table with a master is not deferred. For the others this is only a request: DoAfterOpen
    // loads at once when an AfterOpen handler is set. When the load is put off the flag stays true
    // after this method returns, until ChargementDiffere succeeds or the table closes.
    fastOpenEnCours_ = !MasterSource();
    try {
        Open();
    } catch (...) {
        fastOpenEnCours_ = false;
        throw;
    }
}

// First half of an opening: checks the connection, settles the loading mode and gets the fields
// ready. The internal operation begun here is ended by DoAfterOpen, or by the catch block below
// when the preparation fails.
void TZuvTable::DoBeforeOpen() {
    DebuterOperationInterne();
    Tracer(nomTrace() + QStringLiteral(".OuvrirTable"), tableName_);
    if (ModeTrace)
        DemarrerChrono();
    // ReadOnly is cleared further down so that the rows can be filled in; this copy is what
    // DoAfterOpen or the error path puts back.
    lectureSeule_ = ReadOnly;
    try {
        TZuvDataBase* base = DataBase();
        if (!base && DatabaseName().trimmed().isEmpty())
            erreur(QStringLiteral("Connexion manquante !"));
        // EstFenetreAncree is a hook that may be unset, hence the test before the call.
        if (DatabaseName().compare(kTemp, Qt::CaseInsensitive) == 0 && EstFenetreAncree &&
            EstFenetreAncree(parent()))
            AncrerTable(this);
        // Reset at each opening; ChargerTable sets it again if the rows it reads may feed the
        // cache.
        ajouterDansCache_ = false;
        if (tableName_.trimmed().isEmpty())
            erreur(QStringLiteral("La propriété \"TableName\" n'a pas été renseignée !"));
        if (!base)
            erreur(QStringLiteral("Base de données \"%1\" inconnue !").arg(DatabaseName()));
        if (!base->Moteur())
            erreur(QStringLiteral("Aucun moteur est relié à la base de données \"%1\" !").arg(base->Name));
        if (base->DatabaseName().compare(kTemp, Qt::CaseInsensitive) == 0)
            sauvEnCache_ = false;
        if (base->RafraichirBaseDeDonnees)
            base->Moteur()->Rafraichir();
        // These tables are loaded in full whatever mode was asked for, in the same way as those
        // listed by the base. The names are compared without regard to case.
        static const QStringList toujoursComplet = {QStringLiteral("VERSION"), QStringLiteral("CONTROLESECU"),
                                                    QStringLiteral("VERSION_CAISSE"),
                                                    QStringLiteral("VERSION_SOCIALE")};
        // The mode is changed on the object itself and closing does not put the former one back.
        if (base->TablesChargeesEnComplet.contains(tableName_, Qt::CaseInsensitive) ||
            toujoursComplet.contains(tableName_, Qt::CaseInsensitive))
            mode_ = mcComplet;
        if (MasterSource())
            VerifierDataSourceMaitre();
        ReadOnly = false;
        // Stays true until DoAfterOpen clears it, so hooks that run in between treat the work as
        // an internal fill.
        EnAlimentation = true;
        if (!base->Connected())
            base->Open();
        // Fields come from one of three places: those already defined on the table, which are only
        // completed here; else the ones named in ChampsPersistants; else those the base creates
        // for the table without a list.
        if (FieldCount() > 0 && !ChampsParDefaut()) {
            if (VerifierTailleChamp)
                base->AttribuerTailleChamps(*this);
            if (AjouterIndexInvisible)
                base->AjouterChampsIndexInvisible(*this, tableName_);
        } else if (!ChampsPersistants.isEmpty()) {
            base->CreerChampsPersistantsTable(*this, ChampsPersistants);
        } else {
            base->CreerChampsPersistantsTable(*this);
        }
        // Needs the fields to exist, so it must follow their creation.
        ProtegerCles(*base);
        // An index chosen before the first opening (CreerObjetTable without opening) is one of the
        // structure's: its definition must be there when the opening makes the indexes.
        const QString index = IndexName();
        if (!index.isEmpty() && std::none_of(IndexDefs.begin(), IndexDefs.end(), [&](const TIndexDef& d) {
                return d.Name.compare(index, Qt::CaseInsensitive) == 0;
            }))
            base->AjouterIndex(*this, tableName_, true);
        base->AjouterValeursParDefaut(*this);
        base->AjouterZuvDataSetRelie(this);
        TZuvDataSet::DoBeforeOpen();
    } catch (...) {
        // Undoes what was switched on above, so a failed opening leaves the table writable or not
        // as before and a later opening does not inherit a deferred load.
        EnAlimentation = false;
        ReadOnly = lectureSeule_;
        fastOpenEnCours_ = false;
        TerminerOperationInterne();
        throw;
    }
}

// Text fields narrower than the base's own column (a base widened before its structure file was
// replaced) take the base's width; those of a key, or tied to another table's key, refuse a text
// too long for them (RefuserTextesTropLongsDesCles).
void TZuvTable::ProtegerCles(TZuvDataBase& base) {
    bool textes = false;
    // Stops at the first text field; a table without one is spared the width query to the engine.
    for (int i = 0; i < FieldCount() && !textes; ++i)
        textes = Fields(i)->FieldKind() == fkData &&
                 (Fields(i)->DataType() == ftString || Fields(i)->DataType() == ftWideString);
    if (!textes)
        return;
    // The widths are asked for once per table name and kept across openings. The name is noted
    // even when the query fails, so the failure is not repeated at each opening.
    if (tableLargeurs_.compare(tableName_, Qt::CaseInsensitive) != 0) {
        largeursBase_.clear();
        try {
            largeursBase_ = base.Moteur()->LargeursTexte(tableName_);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception&) {
            // the base cannot tell: the structure file's sizes stay (the read itself reports)
        }
        tableLargeurs_ = tableName_;
    }
    for (int i = 0; i < FieldCount(); ++i) {
        TField* f = Fields(i);
        if (f->FieldKind() != fkData || (f->DataType() != ftString && f->DataType() != ftWideString))
            continue;
        // Sizes only grow: a field of 20 over a column of 30 becomes 30, while over a column of 10
        // it stays at 20. A column missing from the map gives 0 and changes nothing.
        if (const int largeur = largeursBase_.value(f->FieldName().toUpper()); largeur > f->Size())
            f->SetSize(largeur);
    }
    RefuserTextesTropLongsDesCles();
}

namespace {

// A table read with the fields its structure file describes fails: when the base lacks the table or
// one of those fields, the failure names the structure file, which is then at fault as much as the
// base (a field added to the file, an older base). Anything else is left to the caller's error.
void nommerStructureEnCause(TZuvDataBase& base, TZuvDAL& moteur, const TZuvDataSet& table,
                            const QString& nomTable) {
    // Runs a query and tells whether it failed. An abort is passed on, because it says nothing
    // about the table or its columns.
    const auto sondeEchoue = [&](const QString& sql) {
        try {
            moteur.ParcourirRequete(sql, [](const TLigneLue&) {});
            return false;
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception&) {
            return true;
        }
    };
    // The condition 1 = 0 selects no row, so the probe checks that the table can be read without
    // transferring its content.
    if (sondeEchoue(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(nomTable))) {
        // Starts as true so that the structure file is not blamed when the existence check itself
        // fails.
        bool existe = true;
        try {
            existe = moteur.TableExiste(nomTable);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception&) {
        }
        if (!existe)
            throw TZuvDALException(
                QStringLiteral("La table \"%1\" décrite par le fichier de structure est absente de la base "
                               "\"%2\" !")
                    .arg(nomTable, base.DatabaseName()) +
                base.FichierStructureEnCause());
        return; // the base cannot be read at all: not the structure's doing
    }
    // The table can be read, so the fields are probed one at a time and the first one refused is
    // named. Fields that are not of kind fkData have no column to probe. If each probe passes, the
    // function returns and the caller's own error stands.
    for (int i = 0; i < table.FieldCount(); ++i) {
        const TField* f = table.Fields(i);
        if (f->FieldKind() != fkData)
            continue;
        if (sondeEchoue(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(f->FieldName(), nomTable)))
            throw TZuvDALException(
                QStringLiteral("Le champ \"%1\" de la table \"%2\" décrit par le fichier de structure est "
                               "absent de la base \"%3\" !")
                    .arg(f->FieldName(), nomTable, base.DatabaseName()) +
                base.FichierStructureEnCause());
    }
}

} // namespace

// Reads the rows as the mode requires: all columns in complete mode, index and key columns in
// partial mode, nothing in search mode, where FindKey brings the records. A partial table with a
// master reads nothing here either, its rows come from LireDetail. It may run once per opening,
// and a second call is an error.
void TZuvTable::ChargerTable() {
    TZuvDataBase* base = DataBase();
    if (!base && DatabaseName().trimmed().isEmpty())
        return;
    if (!base || !base->Connected())
        erreur(QStringLiteral("La base de données n'est pas connectée !"));
    if (tableChargee_)
        erreur(QStringLiteral("Table \"%1\" est déjà chargée !").arg(tableName_));
    Drapeau alimentation(EnAlimentation, true);
    // The former value is captured when the guard is created, before the next line clears it, and
    // comes back on every exit, exceptions included.
    const auto remise = qScopeGuard([this, ro = ReadOnly] { ReadOnly = ro; });
    ReadOnly = false;

    // A filter text or handler may test columns that a partial load would leave out, so the mode
    // becomes complete.
    if (mode_ == mcPartiel && ((Filtered() && !Filter().trimmed().isEmpty()) || OnFilterRecord)) {
        Tracer(nomTrace() + QStringLiteral(".SetFiltered"),
               QStringLiteral("FModeChargement passe à mcComplet"));
        mode_ = mcComplet;
    }
    ChampsClePrimaire = base->ObtenirChampsClePrimaire(tableName_);
    // Partial mode fetches the missing columns by primary key, so it cannot work without one.
    if (ChampsClePrimaire.isEmpty() && mode_ == mcPartiel)
        erreur(QStringLiteral("Pas de clé primaire trouvée dans la table: \"%1\" !").arg(tableName_));
    listeChampsCharges_ = base->ObtenirListeChampsIndex(*this);
    // Key columns join the index columns: with an index on NOM and a key on CODE, both are loaded
    // at once and the other columns wait.
    for (const QString& c : SeparerListeChamps(ChampsClePrimaire))
        if (!listeChampsCharges_.contains(c, Qt::CaseInsensitive))
            listeChampsCharges_ << c;
    // Receives the rows later read by key, both for the batches of ChargerEnregistrement and for
    // the re-read before an edit. Only complete mode can do without it.
    dataSetReference_ =
        ChampsClePrimaire.isEmpty() ? nullptr : Moteur().ObtenirDataSetReference(*this, ChampsClePrimaire);
    if (!dataSetReference_ && mode_ != mcComplet)
        erreur(QStringLiteral("Chargement partiel n'est pas supporté par ce moteur !"));
    // The mapping depends on the mode and on the reference dataset, both possibly new, so it will
    // be rebuilt at the next use.
    mappageActif_ = false;

    champsCharges_.assign(size_t(FieldCount()), true);
    existeChampsNonCharge_ = false;
    if (mode_ == mcPartiel) {
        for (int i = 0; i < FieldCount(); ++i) {
            const TField* f = Fields(i);
            // One flag per field, by field index. Fields that are not of kind fkData count as
            // loaded, since there is nothing to fetch for them.
            champsCharges_[size_t(i)] =
                f->FieldKind() != fkData || listeChampsCharges_.contains(f->FieldName(), Qt::CaseInsensitive);
            existeChampsNonCharge_ = existeChampsNonCharge_ || !champsCharges_[size_t(i)];
        }
    }
    const bool avecMaitre = MasterSource() != nullptr;
    ChargementALaDemande = mode_ == mcPartiel && !avecMaitre && existeChampsNonCharge_;
    // The cache must represent the whole table, so a filtered table or a detail may not feed it. A
    // primary key is needed too, as cached rows are later updated and removed by key.
    const bool cacheAutorise = !Filtered() && !avecMaitre && sauvEnCache_ && !ChampsClePrimaire.isEmpty() &&
                               base->AutoriserCache(tableName_);
    if (!avecMaitre || mode_ == mcComplet) {
        try {
            if (mode_ == mcComplet) {
                Moteur().OuvrirTable(*this);
                // Complete mode does not read from the cache, but it can feed it when the table
                // has no entry yet.
                if (!base->TableIndexEnCache(tableName_))
                    ajouterDansCache_ = cacheAutorise;
            } else if (mode_ == mcPartiel) {
                if (TMemDataSet* cache = base->ObtenirTableIndexEnCache(tableName_)) {
                    ChargerDepuisCache(*cache);
                } else {
                    Moteur().RemplirChamps(*this, listeChampsCharges_.join(u','));
                    ajouterDansCache_ = cacheAutorise;
                }
            }
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception&) {
            // Throws a more precise error if the base lacks the table or one of the fields.
            // Otherwise it returns, and the rethrow below passes on the original failure.
            nommerStructureEnCause(*base, Moteur(), *this, tableName_);
            throw;
        }
    }
    // Set last, so a load that failed can be tried again.
    tableChargee_ = true;
}

// Fills this table from the cached one, matching columns by name; cached columns without a field
// here are skipped. Events and indexes are off during the copy, and the indexes are brought back
// once, after the last row.
void TZuvTable::ChargerDepuisCache(TMemDataSet& cache) {
    std::vector<std::pair<TField*, TField*>> paires;
    for (int i = 0; i < cache.FieldCount(); ++i)
        if (TField* f = FindField(cache.Fields(i)->FieldName()))
            paires.emplace_back(cache.Fields(i), f);
    auto evenements = DesactiverEvenements();
    DesactiverIndex();
    // The cached table is shared, so its cursor is noted here and put back after the copy.
    const TBookmark marque = cache.GetBookmark();
    try {
        for (cache.First(); !cache.Eof(); cache.Next()) {
            Append();
            for (auto& [source, dest] : paires) {
                try {
                    // The value passes through its text, which lets the cached column and this
                    // field have different types.
                    dest->EcrireValeur(ValeurDepuisTexte(dest->DataType(), source->AsString()));
                } catch (const std::exception& e) {
                    // Drops the row being appended before the error is raised, so no half-filled
                    // record remains.
                    Cancel();
                    erreur(QStringLiteral("Erreur de conversion pour le champ \"%1\"\r\n%2")
                               .arg(dest->FieldName(), MessageException(e)));
                }
            }
            Post();
        }
    } catch (...) {
        ActiverIndex();
        ReactiverEvenements(std::move(evenements));
        throw;
    }
    if (marque.Valide() && cache.BookmarkValid(marque))
        cache.GotoBookmark(marque);
    ActiverIndex();
    ReactiverEvenements(std::move(evenements));
}

void TZuvTable::RemplirCache() {
    // Cleared first, so the fill is attempted once per load even if it fails.
    ajouterDansCache_ = false;
    TZuvDataBase* base = DataBase();
    if (!base)
        return;
    // While this is set, CheckLoadFromDataSet accepts a source that is not complete, and
    // ChargerEnregistrement marks records for a later fetch instead of reading their missing
    // columns.
    Drapeau remplissage(remplissageCache_, true);
    auto evenements = DesactiverEvenements();
    try {
        base->AjouterTableIndexEnCache(*this, listeChampsCharges_, ChampsClePrimaire);
    } catch (...) {
        ReactiverEvenements(std::move(evenements));
        throw;
    }
    ReactiverEvenements(std::move(evenements));
}

// Second half of an opening: loads the rows or leaves them for later, completes the indexes, then
// runs the opening events, the detail read and the cache fill. If a step fails, the table is
// closed again.
void TZuvTable::DoAfterOpen() {
    if (tableChargee_) {
        TZuvDataSet::DoAfterOpen();
        return;
    }
    try {
        // The load is put off only without an AfterOpen handler, since such a handler could expect
        // the rows to be there.
        const bool differe = fastOpenEnCours_ && !AfterOpen;
        if (!differe) {
            DisableControls();
            try {
                ChargerTable();
            } catch (...) {
                EnableControls();
                throw;
            }
            EnableControls();
            fastOpenEnCours_ = false;
        }
        TZuvDataBase* base = DataBase();
        base->AjouterIndex(*this, tableName_, true);
        const QString champsIndex = IndexFieldNames();
        // Index fields were given without an index name. If no definition has exactly that field
        // list, one is added so that the sort has an index to rely on.
        if (!champsIndex.isEmpty() && IndexName().isEmpty()) {
            const bool couvert = std::any_of(IndexDefs.begin(), IndexDefs.end(), [&](const TIndexDef& d) {
                return d.Fields.compare(champsIndex, Qt::CaseInsensitive) == 0;
            });
            if (!couvert) {
                auto existe = [&](const QString& n) {
                    return std::any_of(IndexDefs.begin(), IndexDefs.end(), [&](const TIndexDef& d) {
                        return d.Name.compare(n, Qt::CaseInsensitive) == 0;
                    });
                };
                QString nom = QStringLiteral("INDEX_ZUV");
                // Takes the first free name: INDEX_ZUV, then INDEX_ZUV_1, INDEX_ZUV_2 and so on.
                for (int i = 1; existe(nom); ++i)
                    nom = QStringLiteral("INDEX_ZUV_") + QString::number(i);
                AddIndex(nom, champsIndex);
                TMemDataSet::SetIndexFieldNames(champsIndex);
            }
        }
        TZuvDataSet::DoAfterOpen();
        // Must come before MasterChanged, which skips reading the detail rows while a fill is in
        // progress.
        EnAlimentation = false;
        if (!miseAJourIndex_ && MasterSource() && !MasterFields().isEmpty())
            MasterChanged();
        if (ajouterDansCache_ && !differe)
            RemplirCache();
        // No rows are there yet, so index work waits until ChargementDiffere has loaded them and
        // turns the indexes on again.
        if (differe)
            DesactiverIndex();
        if (ModeTrace)
            TracerChrono();
        // Calls the memory dataset directly, which avoids the deferred load and the mode check of
        // this class's own First.
        if (!differe && mode_ != mcRecherche)
            TMemDataSet::First();
    } catch (...) {
        // A table whose rows could not be read does not stay open half loaded.
        EnAlimentation = false;
        ReadOnly = lectureSeule_;
        TerminerOperationInterne();
        // An error raised by the closing is swallowed, so the caller receives the one that made
        // the opening fail.
        try {
            Close();
        } catch (...) {
        }
        throw;
    }
    ReadOnly = lectureSeule_;
    TerminerOperationInterne();
}

// Performs the load that FastOpen put off. Methods that need the rows call it first; it returns at
// once when the table is closed, being filled or already loaded.
void TZuvTable::ChargementDiffere() {
    if (!Active() || EnAlimentation || tableChargee_)
        return;
    Tracer(nomTrace() + QStringLiteral(".ChargerTable ") +
               (fastOpenEnCours_ ? QStringLiteral(" (FastOpen)") : QString()),
           tableName_);
    QElapsedTimer chrono;
    chrono.start();
    DisableControls();
    try {
        ChargerTable();
    } catch (const TZuvDALException&) {
        EnableControls();
        throw;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        EnableControls();
        erreur(MessageException(e));
    }
    fastOpenEnCours_ = false;
    ActiverIndex();
    try {
        // DoAfterOpen skipped the cache fill for a deferred table, so it takes place here, once
        // the rows exist.
        if (ajouterDansCache_)
            RemplirCache();
        // Turned off for this move, so that a batch triggered by it has the normal reading size
        // and not the one reserved for FindKey.
        Drapeau findKey(enFindKey_, false);
        TMemDataSet::First();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
    if (ModeTrace) {
        const qint64 ms = chrono.elapsed();
        // The seconds are padded to two digits and the milliseconds to three: 3045 ms is traced as
        // "03 s 045 ms".
        Tracer(nomTrace() + QStringLiteral(".ChargerTable (tps chargement)"),
               QStringLiteral("%1 s %2 ms")
                   .arg(ms / 1000, 2, 10, QChar(u'0'))
                   .arg(ms % 1000, 3, 10, QChar(u'0')));
    }
}

// Forgets everything tied to the loaded rows, so the next opening loads again. The loading mode
// and the known column widths are kept.
void TZuvTable::DoAfterClose() {
    listeChampsCharges_.clear();
    dataSetReference_.reset();
    tableChargee_ = false;
    fastOpenEnCours_ = false;
    mappageActif_ = false;
    ChargementALaDemande = false;
    TZuvDataSet::DoAfterClose();
}

// In development mode, refuses a table that is not complete as the source of a copy, because some
// of its columns or rows may not be in memory. The table's own cache fill is exempt.
void TZuvTable::CheckLoadFromDataSet() {
    if (EstEnModeDeveloppement() && mode_ != mcComplet && !remplissageCache_)
        erreur(
            QStringLiteral("Source ZuvTable \"%1\" du LoadFromDataSet doit être en ModeChargement complet !")
                .arg(Name().isEmpty() ? tableName_ : Name()));
}

void TZuvTable::CreateTable() {
    Moteur().CreerTable(true, *this, *this);
    if (Active())
        Refresh();
}

void TZuvTable::EmptyTable() {
    if (Active())
        TMemDataSet::EmptyTable();
    Moteur().ViderTable(tableName_);
    // Without this, the next partial opening would bring the deleted rows back from the cache.
    if (TZuvDataBase* base = DataBase())
        base->SupprimerTableIndexEnCache(tableName_);
}

// ---------------------------------------------------------------------------------------------
// Navigation and searches

void TZuvTable::VerifierModeRecherche() const {
    if (mode_ == mcRecherche && State() == dsBrowse && !EnAlimentation && !enFindKeyMcRecherche_ &&
        !RafraichissementEnCours && !AutoriserModif)
        erreur(QStringLiteral("Opération non autorisée avec le mode de chargement \"Recherche\" !"));
}

// The order matters here and in the other moves: load what is pending, check the mode, then move.
void TZuvTable::First() {
    ChargementDiffere();
    VerifierModeRecherche();
    TZuvDataSet::First();
}

void TZuvTable::Last() {
    ChargementDiffere();
    VerifierModeRecherche();
    TZuvDataSet::Last();
}

void TZuvTable::Next() {
    ChargementDiffere();
    VerifierModeRecherche();
    TZuvDataSet::Next();
}

void TZuvTable::Prior() {
    ChargementDiffere();
    VerifierModeRecherche();
    TZuvDataSet::Prior();
}

// Has no mode check, so in search mode it gives the number of records brought into memory so far.
int TZuvTable::RecordCount() {
    ChargementDiffere();
    return TZuvDataSet::RecordCount();
}

// Searches on the fields of the current index, first in memory. In search mode a miss makes the
// engine load the record, and the memory search is then repeated. Fewer values than index fields
// are accepted and match on the leading ones; more are an error.
bool TZuvTable::FindKey(std::span<const QVariant> valeurs) {
    if (!Active())
        erreur(QStringLiteral("Impossible d'effectuer une recherche sur un ensemble de données fermé !"));
    ChargementDiffere();
    Drapeau enFindKey(enFindKey_, true);
    IndexParDefaut();
    // The split field list is kept until the index fields change, so repeated searches do not
    // split the same text again.
    if (const QString noms = IndexFieldNames(); noms != sourceChampsIndex_) {
        champsIndex_ = SeparerListeChamps(noms);
        sourceChampsIndex_ = noms;
    }
    const QStringList champs = champsIndex_;
    if (champs.isEmpty())
        erreur(QStringLiteral("Aucun index de définit pour la table \"%1\"").arg(tableName_));
    if (valeurs.size() > size_t(champs.size()))
        erreur(QStringLiteral("La recherche d'enregistrement contient trop de champs !"));

    auto chercher = [&]() -> bool {
        // Incomplete key: with an index on CODE;LIGNE and the single value "A1", this becomes a
        // Locate on CODE. A lone value is passed plain, several as a list.
        if (valeurs.size() < size_t(champs.size())) {
            QVariantList textes;
            for (const QVariant& v : valeurs)
                textes << QVariant(v.toString());
            const QVariant cle = textes.size() == 1 ? textes.first() : QVariant(textes);
            return TZuvDataSet::Locate(QStringList(champs.mid(0, textes.size())).join(u';'), cle, 0);
        }
        const QString index = IndexName();
        // Index names differ without regard to case: an exact match is looked for first.
        auto def = std::find_if(IndexDefs.begin(), IndexDefs.end(),
                                [&](const TIndexDef& d) { return d.Name == index; });
        if (def == IndexDefs.end())
            def = std::find_if(IndexDefs.begin(), IndexDefs.end(), [&](const TIndexDef& d) {
                return d.Name.compare(index, Qt::CaseInsensitive) == 0;
            });
        // The shortcut below holds only for an index that admits one row per key and respects
        // case. With duplicates, or with case ignored, the current row need not be the one the
        // index search would return.
        const bool unique = def != IndexDefs.end() && (def->Options & (ixUnique | ixPrimary)) &&
                            !(def->Options & ixCaseInsensitive);
        if (unique && State() == dsBrowse && !IsEmpty() && !Eof()) {
            bool pareil = true;
            for (int i = 0; i < champs.size() && pareil; ++i)
                pareil = montreTexte(*FieldByName(champs[i]), valeurs[size_t(i)]);
            if (pareil) {
                // The cursor does not move, but scroll handling still runs, so callers see the
                // same events as after a real search.
                DoAfterScroll();
                return true;
            }
        }
        return TMemDataSet::FindKey(valeurs);
    };
    {
        // Lets the search move through memory despite the restriction of search mode. The flag
        // ends with this block, before the engine is called.
        Drapeau recherche(enFindKeyMcRecherche_, mode_ == mcRecherche);
        if (chercher())
            return true;
    }
    // Only search mode asks the engine for a record that memory lacks; elsewhere the miss is the
    // answer.
    if (mode_ != mcRecherche)
        return false;
    bool trouve;
    {
        // The record is added as an internal fill with events off, so the insert and post hooks do
        // not write it back to the store.
        Drapeau alimentation(EnAlimentation, true);
        auto evenements = DesactiverEvenements();
        try {
            trouve = Moteur().ChargerEnregistrement(*this, champs.join(u';'),
                                                    QVariantList(valeurs.begin(), valeurs.end()));
        } catch (...) {
            ReactiverEvenements(std::move(evenements));
            throw;
        }
        ReactiverEvenements(std::move(evenements));
    }
    if (!trouve)
        return false;
    // The engine has loaded the record; this second search places the cursor on it through the
    // index.
    Drapeau recherche(enFindKeyMcRecherche_, true);
    return TMemDataSet::FindKey(valeurs);
}

// Falls back on the primary key index when no index is chosen. If the base knows none, the choice
// stays empty, and FindKey reports it.
void TZuvTable::IndexParDefaut() {
    if (!IndexName().isEmpty() || !IndexFieldNames().isEmpty())
        return;
    if (TZuvDataBase* base = DataBase()) {
        const QString index = base->ObtenirIndexClePrimaire(tableName_);
        if (!index.isEmpty())
            TMemDataSet::SetIndexName(index);
    }
}

// Searches memory only: in search mode the engine is not asked for a nearer record.
bool TZuvTable::FindNearest(const QVariantList& valeurs) {
    if (!Active())
        erreur(QStringLiteral("Impossible d'effectuer une recherche sur un ensemble de données fermé !"));
    ChargementDiffere();
    Drapeau enFindKey(enFindKey_, true);
    IndexParDefaut();
    Drapeau recherche(enFindKeyMcRecherche_, mode_ == mcRecherche);
    return TMemDataSet::FindNearest(valeurs);
}

bool TZuvTable::FindKey(const QVariantList& valeurs, bool forcerRafraichissement) {
    if (FindKey(std::span<const QVariant>(valeurs.constData(), size_t(valeurs.size()))))
        return true;
    if (!forcerRafraichissement)
        return false;
    // With forcerRafraichissement a miss gets a second try after re-reading the table, which finds
    // a row added to the base since the load.
    Refresh();
    return FindKey(std::span<const QVariant>(valeurs.constData(), size_t(valeurs.size())));
}

bool TZuvTable::Locate(const QString& champs, const QVariant& valeurs, TLocateOptions options) {
    ChargementDiffere();
    VerifierModeRecherche();
    if (TZuvDataSet::Locate(champs, valeurs, options))
        return true;
    // A miss proves nothing if a searched column was not loaded. For "NOM;VILLE" with only NOM
    // loaded, the miss is reported as an error because of VILLE; with both loaded, it is a plain
    // false.
    if (mode_ == mcPartiel && tableChargee_) {
        for (const QString& c : champs.split(u';', Qt::SkipEmptyParts))
            if (!listeChampsCharges_.contains(c.trimmed(), Qt::CaseInsensitive)) {
                QString texte = QStringLiteral("Recherche effectuée sur un champ qui n'est pas un index !");
                if (EstEnModeDeveloppement())
                    texte += QStringLiteral("\r\nCommentaire dev. : vous devez charger la table en complet.");
                erreur(texte);
            }
    }
    return false;
}

QVariant TZuvTable::Lookup(const QString& champs, const QVariant& valeurs, const QString& resultat) {
    ChargementDiffere();
    VerifierModeRecherche();
    return TZuvDataSet::Lookup(champs, valeurs, resultat);
}

// ---------------------------------------------------------------------------------------------
// Master/detail

void TZuvTable::MasterChanged() {
    if (!Active() || State() != dsBrowse || MasterFields().isEmpty() || !MasterSource()) {
        TZuvDataSet::MasterChanged();
        return;
    }
    TMemDataSet* maitre = MasterSource();
    auto* tableMaitre = qobject_cast<TZuvTable*>(maitre);
    // Tells DoAfterOpen that a master change is already under way, so it does not start another
    // one.
    Drapeau index(miseAJourIndex_, true);
    // No details are read for a master that is being inserted, is closed or empty, or has detail
    // loading disabled, nor during a fill of this table.
    if (maitre->State() == dsInsert || (tableMaitre && tableMaitre->DesactiverChargementDetail) ||
        EnAlimentation || !maitre->Active() || maitre->IsEmpty()) {
        TZuvDataSet::MasterChanged();
        return;
    }
    // The current row is kept when the new view still holds it (a detail row just posted).
    const QString champsCle = ChampsClePrimaire;
    // The key is read before the filter moves the cursor, which would lose the current row.
    QVariantList cle;
    if (!champsCle.isEmpty() && !IsEmpty())
        for (const QString& c : SeparerListeChamps(champsCle))
            cle << FieldByName(c)->Value();
    TZuvDataSet::MasterChanged(); // filters on the new master record, goes first
    if (IsEmpty()) {
        LireDetail();
        TZuvDataSet::MasterChanged();
    }
    if (!cle.isEmpty() && !IsEmpty())
        TZuvDataSet::Locate(champsCle, cle.size() == 1 ? cle.first() : QVariant(cle));
}

// Reads the rows belonging to the master's current record. Complete mode already holds them, and
// the two flags suspend the read, so in these cases nothing is done.
void TZuvTable::LireDetail() {
    if (mode_ == mcComplet || DesactiverChargementDetail || chargementDetailSuspendu_)
        return;
    if (MasterFields().isEmpty())
        erreur(QStringLiteral("La propriété \"MasterFields\" n'a pas été indiqué pour la table %1 !")
                   .arg(tableName_));
    const QStringList champsMaitre = SeparerListeChamps(MasterFields());
    QStringList champsDetail = SeparerListeChamps(DetailFields());
    // Without detail fields, the index fields take their place. They pair with the master fields
    // by position, and extra ones are dropped: master CODE;ANNEE with index CLIENT;ANNEE;LIGNE
    // searches on CLIENT;ANNEE.
    if (champsDetail.isEmpty())
        champsDetail = SeparerListeChamps(IndexFieldNames());
    if (champsDetail.size() < champsMaitre.size())
        erreur(QStringLiteral("La propriété \"MasterFields\" n'a pas été indiqué pour la table %1 !")
                   .arg(tableName_));
    QVariantList valeurs;
    for (const QString& c : champsMaitre)
        valeurs << MasterSource()->FieldByName(c)->Value();
    Drapeau alimentation(EnAlimentation, true);
    auto evenements = DesactiverEvenements();
    try {
        Moteur().RenseignerTableDetail(*this, champsDetail.mid(0, champsMaitre.size()).join(u';'), valeurs);
    } catch (...) {
        ReactiverEvenements(std::move(evenements));
        throw;
    }
    ReactiverEvenements(std::move(evenements));
}

// ---------------------------------------------------------------------------------------------
// Fields fetched on demand

QString TZuvTable::TexteCle(const QStringList& valeurs) const {
    QString r;
    for (const QString& v : valeurs)
        r += v + kSeparateurValeurs;
    return r;
}

// Reads the key through the bookmark, so the cursor stays where it is.
QString TZuvTable::TexteCleEnregistrement(TBookmark b) {
    QStringList valeurs;
    for (const QString& c : SeparerListeChamps(ChampsClePrimaire)) {
        const TField* f = FieldByName(c);
        valeurs << texteCleValeur(f->DataType(), ValeurEnregistrement(b, f));
    }
    return TexteCle(valeurs);
}

// The position in this list is the column number used to read the reference dataset, which must
// exist when this is called.
QStringList TZuvTable::ChampsReference() const {
    QStringList noms;
    for (int k = 0; k < dataSetReference_->FieldCount(); ++k)
        noms << dataSetReference_->FieldName(k);
    return noms;
}

// Gives each field its column in the reference dataset, or -1 if there is nothing to copy. In
// partial mode, fields already loaded keep -1: with CODE loaded and reference columns CODE, NOM,
// VILLE, the fields CODE, NOM, VILLE get -1, 1, 2.
void TZuvTable::ConstruireMappage() {
    if (mappageActif_ || !dataSetReference_)
        return;
    const QStringList noms = ChampsReference();
    // Leaves the mapping inactive while the reference dataset has no columns, so a later call can
    // build it.
    if (noms.isEmpty())
        return;
    mappage_.assign(size_t(FieldCount()), -1);
    for (int i = 0; i < FieldCount(); ++i) {
        const TField* f = Fields(i);
        if (f->FieldKind() != fkData ||
            (mode_ == mcPartiel && i < int(champsCharges_.size()) && champsCharges_[size_t(i)]))
            continue;
        for (int k = 0; k < noms.size(); ++k)
            if (noms[k].compare(f->FieldName(), Qt::CaseInsensitive) == 0) {
                mappage_[size_t(i)] = k;
                break;
            }
    }
    mappageActif_ = true;
}

// Copies the reference dataset's current row into a record.
void TZuvTable::CopierLigneReference(TBookmark b) {
    TZuvDAL& moteur = Moteur();
    for (int i = 0; i < FieldCount(); ++i) {
        // The mapping must be built beforehand; the caller tests mappageActif_ for that.
        const int k = mappage_[size_t(i)];
        if (k < 0)
            continue;
        const TField* f = Fields(i);
        EcrireValeurEnregistrement(
            b, f,
            ValeurDepuisVariant(f->DataType(),
                                moteur.ObtenirValeurChamp(*this, dataSetReference_.get(), i, k)));
    }
}

// Fetches the missing columns of one record and, in the same request, those of its neighbours in
// the reading direction. Returned rows are matched to records by key text, so the engine may send
// them in any order.
void TZuvTable::ChargerEnregistrement(TBookmark b, bool versArriere) {
    if (mode_ != mcPartiel || !existeChampsNonCharge_ || PostEnCours)
        return;
    if (EnAlimentation || remplissageCache_ || enLot_) {
        MarquerCharge(b, false); // read for its key only: still to fetch
        return;
    }
    if (!BookmarkValid(b))
        erreur(QStringLiteral("Aucun enregistrement présent !"));
    // Reading keys and positions below can come back into this method; with the flag set, such
    // calls just mark the record and return.
    Drapeau lot(enLot_, true);
    TZuvDAL& moteur = Moteur();
    // At least one record is asked for, even with a setting of zero. A key search has its own
    // batch size, given by the engine.
    const int taille = std::max(1, enFindKey_ ? moteur.NbEnregFindKey(*this) : moteur.NbEnregLecture);

    std::map<QString, TBookmark> cles;
    cles.emplace(TexteCleEnregistrement(b), b);
    // The record's place: the current one, else near where the last batch ended (reads go in
    // order), else found by a scan.
    const int n = RecordCount();
    // Positions start at 1, so 0 means not found yet and keeps the two loops below running.
    int pos = (b == GetBookmark()) ? RecNo() : 0;
    for (int p = std::max(1, positionLot_ - taille); pos == 0 && p <= std::min(n, positionLot_ + taille); ++p)
        if (BookmarkALaPosition(p) == b)
            pos = p;
    for (int p = 1; pos == 0 && p <= n; ++p)
        if (BookmarkALaPosition(p) == b)
            pos = p;
    const int sens = versArriere ? -1 : 1;
    // The requested record counts as the first of the batch: with a size of 4 at position 10 going
    // forward, records 11, 12 and 13 join it. Records already loaded are passed over without
    // counting, so the batch can reach further.
    for (int p = pos + sens, vus = 1; pos > 0 && p >= 1 && p <= n && vus < taille; p += sens) {
        const TBookmark autre = BookmarkALaPosition(p);
        if (EstCharge(autre))
            continue;
        cles.emplace(TexteCleEnregistrement(autre), autre);
        ++vus;
        // Remembered as the centre of the next search: after a batch of 4 ending at 13, positions
        // 9 to 17 are tried before a full scan.
        positionLot_ = p;
    }
    QStringList liste;
    for (const auto& [cle, marque] : cles)
        liste << cle;
    moteur.RecupererEnregistrements(*this, dataSetReference_.get(), ChampsClePrimaire, liste);
    const QStringList noms = ChampsReference();
    ConstruireMappage();
    std::vector<std::pair<int, int>> colonnesCle; // key field, its column
    for (const QString& c : SeparerListeChamps(ChampsClePrimaire)) {
        int k = -1;
        // Stays at -1 when the reference dataset lacks the key column, and an empty value then
        // stands for it in the key text.
        for (int j = 0; j < noms.size() && k < 0; ++j)
            if (noms[j].compare(c, Qt::CaseInsensitive) == 0)
                k = j;
        colonnesCle.emplace_back(FieldByName(c)->Index(), k);
    }
    for (dataSetReference_->First(); !dataSetReference_->Eof(); dataSetReference_->Next()) {
        QStringList valeurs;
        for (const auto& [champ, colonne] : colonnesCle) {
            const TFieldType type = Fields(champ)->DataType();
            const QVariant v =
                colonne < 0 ? QVariant()
                            : moteur.ObtenirValeurChamp(*this, dataSetReference_.get(), champ, colonne);
            valeurs << texteCleValeur(type, ValeurDepuisVariant(type, v));
        }
        auto it = cles.find(TexteCle(valeurs));
        // A row whose key was not asked for cannot be assigned to any record, so the whole read is
        // refused.
        if (it == cles.end())
            erreur(QStringLiteral("Données incorrectes renvoyées par le moteur  !"));
        if (mappageActif_)
            CopierLigneReference(it->second);
        MarquerCharge(it->second, true);
    }
}

// ---------------------------------------------------------------------------------------------
// Edit, post and delete

void TZuvTable::EditAsync() {
    // Starts an edit on the values in memory, skipping the re-read from the store. The setting
    // returns to its former value afterwards.
    Drapeau recup(recupDerniereVersionEnreg_, false);
    Edit();
}

// Notes a digest for each memo and blob before the edit; DoBeforePost compares them to find
// contents that changed without being listed as modified.
void TZuvTable::NoterMemos() {
    ListeValeursChampsMemo.clear();
    for (int i = 0; i < FieldCount(); ++i) {
        const TField* f = Fields(i);
        if (f->FieldKind() == fkData && estBlob(f->DataType()))
            ListeValeursChampsMemo << f->FieldName() + u'=' + empreinte(f);
    }
}

// A fast-opened table reads its rows before a new one joins them: read afterwards, the posted row
// would come back from the base a second time.
void TZuvTable::DoBeforeInsert() {
    ChargementDiffere();
    TZuvDataSet::DoBeforeInsert();
}

// Brings the record up to the stored version before it is edited and notes the memo digests. The
// internal operation begun here is ended by DoAfterEdit, or by the catch block on failure.
void TZuvTable::DoBeforeEdit() {
    if (EnAlimentation) {
        TZuvDataSet::DoBeforeEdit();
        return;
    }
    DebuterOperationInterne();
    try {
        TZuvDataSet::DoBeforeEdit();
        const QStringList cles = ValeursClePrimaire();
        Drapeau alimentation(EnAlimentation, true);
        TZuvDataBase* base = DataBase();
        if (base && base->TableIndexEnCache(tableName_))
            base->VerifierEnregCacheExiste(tableName_, cles);
        TZuvDAL& moteur = Moteur();
        // The re-read needs a reference dataset and is left out inside a transaction, with SQLite
        // and for EditAsync. In those cases the memory values are taken as they are, and their
        // digests noted.
        if (!moteur.BlocTransactionnelActif() && recupDerniereVersionEnreg_ && dataSetReference_ &&
            moteur.Classe()->genre != TGenreMoteur::SQLite) {
            const TBookmark marque = GetBookmark();
            QStringList valeurs;
            for (const QString& c : SeparerListeChamps(ChampsClePrimaire))
                valeurs << texteCleValeur(FieldByName(c)->DataType(), FieldByName(c)->Valeur());
            moteur.RecupererEnregistrements(*this, dataSetReference_.get(), ChampsClePrimaire,
                                            {TexteCle(valeurs)});
            dataSetReference_->First();
            // No row comes back for the key, so the record was deleted or its key changed in the
            // store, and the edit is refused.
            if (dataSetReference_->Eof()) {
                erreur(QStringLiteral("Enregistrement/Clé de la table \"%1\" a été modifié/supprimé !")
                           .arg(tableName_));
            }
            ConstruireMappage();
            ListeValeursChampsMemo.clear();
            for (int i = 0; mappageActif_ && i < FieldCount(); ++i) {
                const int k = mappage_[size_t(i)];
                if (k < 0)
                    continue;
                TField* f = Fields(i);
                const TValeurChamp stockee = ValeurDepuisVariant(
                    f->DataType(), moteur.ObtenirValeurChamp(*this, dataSetReference_.get(), i, k));
                // Writes only the values that differ, leaving the other fields of the record
                // untouched.
                if (!valeursEgales(f->DataType(), stockee, f->Valeur()))
                    EcrireValeurEnregistrement(marque, f, stockee);
                // Taken after the stored value is written; a digest of the older content would
                // make the post see the memo as modified.
                if (estBlob(f->DataType()))
                    ListeValeursChampsMemo << f->FieldName() + u'=' + empreinte(f);
            }
        } else {
            NoterMemos();
        }
    } catch (...) {
        TerminerOperationInterne();
        throw;
    }
}

void TZuvTable::DoAfterEdit() {
    TZuvDataSet::DoAfterEdit();
    if (!EnAlimentation)
        TerminerOperationInterne();
}

// Field handlers are set aside while the inherited code initialises the record, so its assignments
// do not fire them. They are put back on success and on failure alike.
void TZuvTable::DoOnNewRecord() {
    struct Handlers {
        TField* f;
        decltype(TField::OnChange) change;
        decltype(TField::OnSetText) setText;
        decltype(TField::OnValidate) validate;
    };
    std::vector<Handlers> sauves;
    for (int i = 0; i < FieldCount(); ++i) {
        TField* f = Fields(i);
        sauves.push_back({f, std::move(f->OnChange), std::move(f->OnSetText), std::move(f->OnValidate)});
        // A handler that has been moved from is not guaranteed to be empty, hence the explicit
        // reset.
        f->OnChange = nullptr;
        f->OnSetText = nullptr;
        f->OnValidate = nullptr;
    }
    auto remettre = [&] {
        for (Handlers& h : sauves) {
            h.f->OnChange = std::move(h.change);
            h.f->OnSetText = std::move(h.setText);
            h.f->OnValidate = std::move(h.validate);
        }
    };
    try {
        TZuvDataSet::DoOnNewRecord();
    } catch (...) {
        remettre();
        throw;
    }
    remettre();
    // Runs once the handlers are back, so they see the values taken from the master. A master
    // field with no field of the same name here is passed over.
    if (MasterSource() && !EnAlimentation && MasterSource()->Active() && !MasterSource()->IsEmpty()) {
        for (const QString& c : SeparerListeChamps(MasterFields()))
            if (TField* f = FindField(c))
                f->SetValue(MasterSource()->FieldByName(c)->Value());
    }
}

// Works out what changed, then writes it to the store. An insert goes through Ajouter, an edit
// through ModificationCascade, and an edit without any changed field writes nothing.
void TZuvTable::DoBeforePost() {
    if (EnAlimentation) {
        TZuvDataSet::DoBeforePost();
        return;
    }
    if (OperationInterneEnCours())
        erreur(QStringLiteral("Opération interne en cours !"));
    TZuvDataBase& base = baseConnectee();
    PostEnCours = true;
    // Noted now because DoAfterPost, which needs to know whether this was an insert or an edit,
    // runs once the state has moved on.
    statePrecedent_ = State();
    try {
        // Adds the memos whose digest no longer matches the one noted at the start of the edit.
        // The field name is the part before the first equals sign, the digest what follows it.
        for (const QString& note : ListeValeursChampsMemo) {
            const QString nom = note.section(u'=', 0, 0);
            const TField* f = FindField(nom);
            if (f && empreinte(f) != note.section(u'=', 1) &&
                !ListeChampsModifies.contains(nom, Qt::CaseInsensitive)) {
                ListeChampsModifies << nom;
                ListeChampsModifies.sort(Qt::CaseInsensitive);
            }
        }
        if (NouvellesValeurChamps.isEmpty()) {
            PreparerValeursChamps(true);
            MemoriserCleAvantModification(true);
        }
        // Takes the final value of each field just before the write, with a Null passed as an
        // empty QVariant.
        for (int i = 0; i < FieldCount(); ++i) {
            const TField* f = Fields(i);
            const bool nul = f->IsNull() &&
                             f->DefaultExpression.compare(QStringLiteral("NULL"), Qt::CaseInsensitive) == 0 &&
                             f->AsString().isEmpty();
            NouvellesValeurChamps[i] = nul || f->IsNull() ? QVariant() : f->Value();
        }
        TZuvDataSet::DoBeforePost();
        // The store is written before the record is posted to memory: a refused write leaves
        // the record in edit or insert, as it was.
        if (statePrecedent_ == dsInsert) {
            Moteur().Ajouter(*this, NouvellesValeurChamps);
            // The add can set the auto-increment field, so its value is read again to keep the new
            // values complete.
            if (!ChampAutoInc.isEmpty())
                if (const TField* f = FindField(ChampAutoInc))
                    NouvellesValeurChamps[f->Index()] = f->IsNull() ? QVariant() : f->Value();
        } else if (!ListeChampsModifies.isEmpty()) {
            // Copies are passed, so the lists that DoAfterPost still reads stay as they are.
            QStringList champs = ListeChampsModifies;
            QStringList cles = ListeChampsClePrimaireModifies;
            base.ModificationCascade(*this, champs, cles, NouvellesValeurChamps);
        }
        // The row is now in the base but not yet posted in memory. A detail read at this point
        // could bring it in a second time, so reads are suspended until DoAfterPost.
        if (MasterSource())
            chargementDetailSuspendu_ = true;
    } catch (...) {
        // Only the flags are reset; the noted changes stay, as the record is still being edited
        // and can be posted again.
        PostEnCours = false;
        chargementDetailSuspendu_ = false;
        throw;
    }
}

void TZuvTable::DoAfterPost() {
    if (EnAlimentation) {
        TZuvDataSet::DoAfterPost();
        return;
    }
    // Clears the state of this post on every exit, even when a handler throws, so the next edit
    // starts with empty lists.
    const auto fin = qScopeGuard([this] {
        ChampAutoIncForce = false;
        PostEnCours = false;
        chargementDetailSuspendu_ = false;
        ListeValeursChampsMemo.clear();
        ListeChampsModifies.clear();
        ListeChampsClePrimaireModifies.clear();
        NouvellesValeurChamps.clear();
    });
    TZuvDataBase& base = baseConnectee();
    // Reading is allowed again for the refresh of the detail view, then suspended once more while
    // the inherited post events run.
    chargementDetailSuspendu_ = false;
    const bool modifie = statePrecedent_ == dsEdit && !ListeChampsModifies.isEmpty();
    if (MasterSource() && (modifie || statePrecedent_ == dsInsert))
        MasterChanged();
    {
        Drapeau suspendu(chargementDetailSuspendu_, true);
        TZuvDataSet::DoAfterPost();
    }
    if (base.TableIndexEnCache(tableName_)) {
        // An edit may have changed the key, so the cached row is looked up by its former key
        // values.
        if (modifie)
            base.ModifierEnregTableEnCache(*this, AnciennesValeurClePrimaire);
        else if (statePrecedent_ == dsInsert)
            base.AjouterEnregTableEnCache(*this);
    }
}

// Deletes from the store before the record leaves memory, so a refusal raised here keeps it in
// place. Internal fills skip all of this, and a delete during another internal operation is
// refused.
void TZuvTable::DoBeforeDelete() {
    if (EnAlimentation) {
        TZuvDataSet::DoBeforeDelete();
        return;
    }
    if (OperationInterneEnCours())
        erreur(QStringLiteral("Opération interne en cours !"));
    TZuvDataBase& base = baseConnectee();
    TZuvDataSet::DoBeforeDelete();
    // The key is read while the record is still present and before the cascade runs. The cached
    // copy goes last, so a failed cascade leaves the cache unchanged.
    const QStringList cles = ValeursClePrimaire();
    base.SuppressionCascade(*this);
    if (base.TableIndexEnCache(tableName_))
        base.SupprimerEnregTableEnCache(tableName_, cles);
}
