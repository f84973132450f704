/*
 * Copies rows from a source dataset to a destination one, by appending, updating on the
 * destination's index, doing both, or creating the table anew; one mode only empties the
 * destination. Execute checks the settings, opens the datasets and reaches Transferer directly or
 * through the wait window, while a copy or a deletion is run at once. Values go through
 * CopierValeur as text, under the names given by mapping lines written "destination=source". An
 * error on a field or a row is added to erreurs_ and the run goes on, whereas an EAbort ends it.
 * The count of erreurs_ is stored when Execute ends.
 */
#include "data/U_ZuvBatchMove.h"
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDataSet.h"
#include "data/U_ZuvTable.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/Monnaie.h"
#include "platform/Plateforme.h"
#include <QtCore/QScopeGuard>
#include <QtCore/QVariant>

namespace {

// CopierValeur uses this to leave a null of these types as an empty text; a null of another type
// is given as the word "null".
bool EstTexte(TFieldType t) {
    return t == ftString || t == ftWideString || t == ftMemo || t == ftWideMemo || t == ftBlob;
}

bool EstEntierCourt(TFieldType t) {
    return t == ftSmallint || t == ftInteger || t == ftWord;
}

// A source row's key value for FindKey, by the source field's type; invalid for a type without one.
QVariant ValeurCle(const TField& f) {
    if (f.IsNull())
        return QVariant();
    switch (f.DataType()) {
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo: {
        QString s = f.AsString();
        // Zero characters at the end of a text are padding to the search: "AB" followed by two of
        // them is looked up as "AB".
        while (s.endsWith(QChar(0)))
            s.chop(1);
        return s;
    }
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return qlonglong(f.AsLargeInt());
    case ftBoolean:
        return f.AsBoolean();
    // The real goes through Monnaie, ties rounding to the even neighbour, so the digits beyond a
    // currency amount's precision take no part in the key comparison.
    case ftFloat: // as a currency value
        return Monnaie::depuisDouble(f.AsFloat(), Arrondi::AuPlusProchePair).versDouble();
    case ftCurrency:
        return f.AsCurrency().versDouble();
    case ftDate:
    case ftDateTime:
        return f.AsDateTime();
    default:
        return QVariant(QMetaType(QMetaType::Void)); // marks "no key conversion"
    }
}

// Closes again the datasets the run opened and gives back their display updates, also on error.
struct EtatsDataSets {
    TZuvDataSet& source;
    TZuvDataSet& destination;
    bool sourceOuverte, destinationOuverte;
    EtatsDataSets(TZuvDataSet& s, TZuvDataSet& d)
        : source(s), destination(d), sourceOuverte(s.Active()), destinationOuverte(d.Active()) {
        source.DisableControls();
        destination.DisableControls();
    }
    ~EtatsDataSets() {
        for (auto [ds, ouverte] :
             {std::pair{&source, sourceOuverte}, std::pair{&destination, destinationOuverte}}) {
            // A destructor must not let an exception out, so a failure to cancel or close goes to
            // the error log. EnableControls stands after the try, so each DisableControls is
            // matched even then.
            try {
                if (!ouverte && ds->Active()) {
                    if (ds->State() == dsEdit || ds->State() == dsInsert)
                        ds->Cancel();
                    ds->Close();
                }
            } catch (const std::exception& e) {
                EcrireErreur(QString::fromUtf8(e.what()));
            }
            ds->EnableControls();
        }
    }
};

} // namespace

TZuvBatchMove::TZuvBatchMove(QObject* AOwner) : QObject(AOwner), attente_(std::make_unique<TAttente>()) {
    attente_->SetTexte(QStringLiteral("Traitement des données ..."));
    attente_->SetPosition(0);
    // The wait window does its work through this callback, so the transfer is the same code with
    // or without a progress bar.
    attente_->SurTraitement = [this](QObject*) { Transferer(); };
}

TZuvBatchMove::~TZuvBatchMove() = default;

// With the line "NOM=Libelle", the source field "LIBELLE" gives "NOM". Case and surrounding spaces
// do not count, the first matching line wins, a line without "=" is passed over, and an empty
// result means the field is not mapped.
QString TZuvBatchMove::ChampDestinationMappe(const QString& ChampSource) const {
    for (const QString& ligne : mappings_) {
        const qsizetype egal = ligne.indexOf(u'=');
        if (egal >= 0 && ligne.mid(egal + 1).trimmed().compare(ChampSource, Qt::CaseInsensitive) == 0)
            return ligne.left(egal).trimmed();
    }
    return QString();
}

// The reverse search: with "NOM=Libelle", the destination field "nom" gives "Libelle". MettreAJour
// needs it to find which source fields feed the index.
QString TZuvBatchMove::ChampSourceMappe(const QString& ChampDestination) const {
    for (const QString& ligne : mappings_) {
        const qsizetype egal = ligne.indexOf(u'=');
        if (egal >= 0 && ligne.left(egal).trimmed().compare(ChampDestination, Qt::CaseInsensitive) == 0)
            return ligne.mid(egal + 1).trimmed();
    }
    return QString();
}

void TZuvBatchMove::NoterProbleme(const QString& message) {
    erreurs_ << message;
}

void TZuvBatchMove::NoterProbleme(const std::exception& e) {
    // Errors of the data layer are written to the log when they are made; the others are here.
    if (!dynamic_cast<const TZuvDALException*>(&e))
        EcrireErreur(QStringLiteral("TZuvBatchMove : ") + QString::fromUtf8(e.what()));
    erreurs_ << QString::fromUtf8(e.what());
}

// Cancelling the half-written record drops this row alone and lets the next one start its own
// Append or Edit. Call it from a catch block around a single row.
void TZuvBatchMove::EchecLigne(const std::exception& e) {
    NoterProbleme(e);
    TZuvDataSet& destination = *destination_;
    if (destination.State() == dsEdit || destination.State() == dsInsert)
        destination.Cancel();
}

// The destination is opened only after the switch, because a copy creates its table first.
// Mappings and index are checked before any row is written, so a wrong setting raises with the
// destination's rows unchanged.
void TZuvBatchMove::Execute() {
    if (!source_ || !destination_ || source_ == destination_)
        throw TZuvDALException(QStringLiteral("Paramètres du batch incorrects !"));
    TZuvDataSet& source = *source_;
    TZuvDataSet& destination = *destination_;
    // Fields may differ from one run to the next, so AjouterLigne must work out its table of
    // common fields again.
    mappageActif_ = false;
    // Declared before etats and so run after it: the count is stored once the datasets have been
    // put back, also when an exception leaves Execute.
    const auto fin = qScopeGuard([this] { nbProbleme_ = int(erreurs_.size()); });
    EtatsDataSets etats(source, destination);
    source.Open();
    source.CheckBrowseMode();

    switch (Mode) {
    case batCopy:
        Copier();
        return;
    case batDelete:
        // Only a TZuvTable can be emptied; with another kind of dataset this mode changes nothing.
        if (auto* table = qobject_cast<TZuvTable*>(&destination))
            table->EmptyTable();
        return;
    default:
        break;
    }
    // Fields and indexes of a table made from the structure exist once it is open.
    destination.Open();
    VerifierMappages();
    // A destination with a single field is exempt, since MettreAJour then takes that field as the
    // key. With more fields a primary index is required, whether or not it is also marked unique.
    if ((Mode == batUpdate || Mode == batAppendUpdate) && destination.FieldCount() > 1) {
        const bool indexee =
            std::any_of(destination.IndexDefs.begin(), destination.IndexDefs.end(), [](const TIndexDef& d) {
                return d.Options == ixPrimary || d.Options == (ixPrimary | ixUnique);
            });
        if (!indexee)
            throw TZuvDALException(QStringLiteral("La destination doit être indexée !"));
    }
    if (BarreProgression) {
        // One step per source row, which matches the single AvancerProgression call made for each
        // row.
        attente_->SetValeurMax(source.RecordCount());
        attente_->SetPosition(0);
        attente_->Executer();
    } else {
        Transferer();
    }
}

void TZuvBatchMove::VerifierMappages() const {
    for (const QString& ligne : mappings_) {
        const qsizetype egal = ligne.indexOf(u'=');
        // Without "=", left(-1) gives the whole line as the destination name and the source name
        // stays empty. Each line must name an existing field on both sides.
        const QString dest = ligne.left(egal).trimmed();
        const QString src = egal >= 0 ? ligne.mid(egal + 1).trimmed() : QString();
        for (const auto& [ds, champ] : {std::pair{source_.data(), src}, std::pair{destination_.data(), dest}})
            if (!ds->FindField(champ))
                throw TZuvDALException(
                    QStringLiteral("%1: Mappage du BatchMove n'est pas correct. Champ \"%2\" non trouvé.")
                        .arg(source_->Name(), champ));
    }
}

void TZuvBatchMove::Transferer() {
    if (Mode == batAppend)
        Ajouter();
    else if (Mode == batUpdate || Mode == batAppendUpdate)
        MettreAJour();
}

void TZuvBatchMove::AvancerProgression() {
    if (BarreProgression && attente_->Fenetre()) {
        attente_->SetPosition(attente_->Position() + 1);
        attente_->Rafraichir();
    }
}

// Hands the value over as text and lets the destination's engine assign it. A destination field
// that does not exist is passed over silently.
void TZuvBatchMove::CopierValeur(TField* Source, const QString& NomDestination) {
    TZuvDataSet& destination = *destination_;
    TField* cible = destination.FindField(NomDestination);
    if (!cible)
        return;
    try {
        QString texte = Source->AsString();
        if (Source->DataType() != cible->DataType()) {
            // Between different types the default is to skip the value unless a handler is set.
            // Without one, ftInteger to ftLargeint is copied because one side is a short integer,
            // but ftLargeint to ftFloat is not.
            bool ignorer = true;
            if (SurGestionConversionChamp) {
                ignorer = false;
                SurGestionConversionChamp(Source, cible, texte, ignorer);
            }
            const bool entier = EstEntierCourt(Source->DataType()) || EstEntierCourt(cible->DataType()) ||
                                Source->DataType() == ftAutoInc;
            // A request to ignore the value has no effect when either side is a short integer or
            // the source is an auto-increment: such values are copied regardless.
            if (ignorer && !entier)
                return;
        }
        // Tests the text as well as the field, so a replacement that the conversion handler
        // supplied for a null source is kept.
        if (Source->IsNull() && texte.isEmpty() && !EstTexte(Source->DataType()))
            texte = QStringLiteral("null");
        destination.Moteur().AttribuerValeurChamp(*cible, texte);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The error costs this field only; the rest of the row is still copied and posted.
        NoterProbleme(e);
    }
}

// Appends the source's current row; used by Ajouter, and by MettreAJour for a key it did not find.
// A mapped field goes to its mapped name, and one without a mapping still goes to the field of the
// same name if there is one.
void TZuvBatchMove::AjouterLigne() {
    TZuvDataSet& source = *source_;
    TZuvDataSet& destination = *destination_;
    // Worked out at the first appended row and kept for the run, indexed by source field number,
    // to spare a name search per field and row.
    if (!mappageActif_) {
        mappageChampExiste_.assign(size_t(source.FieldCount()), false);
        for (int i = 0; i < source.FieldCount(); ++i)
            mappageChampExiste_[size_t(i)] = destination.FindField(source.Fields(i)->FieldName()) != nullptr;
        mappageActif_ = true;
    }
    try {
        destination.Append();
        for (int i = 0; i < source.FieldCount(); ++i) {
            TField* f = source.Fields(i);
            const QString mappe = ChampDestinationMappe(f->FieldName());
            if (!mappe.isEmpty())
                CopierValeur(f, mappe);
            else if (size_t(i) < mappageChampExiste_.size() && mappageChampExiste_[size_t(i)])
                CopierValeur(f, f->FieldName());
        }
        destination.Post();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        EchecLigne(e);
    }
}

// Runs all the appends inside one transaction block of the destination's database, when it has
// one. The block is told whether the destination has an auto-increment field.
void TZuvBatchMove::Ajouter() {
    TZuvDataSet& source = *source_;
    TZuvDataSet& destination = *destination_;
    bool autoInc = false;
    for (int i = 0; i < destination.FieldCount(); ++i)
        autoInc = autoInc || destination.Fields(i)->DataType() == ftAutoInc;
    destination.Open();
    TZuvDataBase* base = destination.DataBase();
    if (base)
        base->DebutBlocTransactionnel(autoInc);
    try {
        for (source.First(); !source.Eof(); source.Next()) {
            AjouterLigne();
            AvancerProgression();
        }
    } catch (...) {
        // Row errors are dealt with in AjouterLigne, so what arrives here, such as an EAbort,
        // stops the run. The block is first ended as after a normal run and cancelled only if that
        // fails; the exception then goes on to the caller.
        if (base) {
            try {
                base->FinBlocTransactionnel();
            } catch (...) {
                base->AnnulerBlocTransactionnel();
            }
        }
        throw;
    }
    if (base)
        base->FinBlocTransactionnel();
    if (autoInc) {
        destination.Close();
        destination.Open();
    }
}

// Looks up each source row by the destination's current index and edits the record found. A key
// not found is appended in batAppendUpdate and passed over in batUpdate. An empty IndexName ends
// the method with no row written.
void TZuvBatchMove::MettreAJour() {
    TZuvDataSet& source = *source_;
    TZuvDataSet& destination = *destination_;
    if (destination.IndexName().isEmpty())
        return;
    QStringList clesDestination;
    if (destination.FieldCount() == 1) {
        clesDestination << destination.Fields(0)->FieldName();
    } else {
        const auto ix =
            std::find_if(destination.IndexDefs.begin(), destination.IndexDefs.end(), [&](const TIndexDef& d) {
                return d.Name.compare(destination.IndexName(), Qt::CaseInsensitive) == 0;
            });
        if (ix == destination.IndexDefs.end()) {
            NoterProbleme(
                QStringLiteral("\"%1\" ne correspond pas à un index !").arg(destination.IndexName()));
            return;
        }
        // An index on "A;B" gives the keys A and B in that order. With the mappings "A=X" and
        // "B=Y", clesSource becomes X, Y; the order must be kept because FindKey takes its values
        // by position.
        clesDestination = ix->Fields.split(u';', Qt::SkipEmptyParts);
    }
    // Reports a setting that prevents the update: always in the error log, and in a message box in
    // development mode only. The callers then return without an exception and without adding to
    // erreurs_.
    const auto arret = [&](const QString& message) {
        EcrireErreur(message);
        if (EstEnModeDeveloppement())
            _MessageDlg(message, mtWarning, mbOK);
    };
    QStringList clesSource;
    for (QString& cle : clesDestination) {
        cle = cle.trimmed();
        QString src = cle;
        if (!mappings_.isEmpty()) {
            // Once there are mappings, every index field needs one; a field of the same name in
            // the source is not enough.
            src = ChampSourceMappe(cle);
            if (src.isEmpty()) {
                arret(QStringLiteral(
                          "TZuvBatchMove \"%1\" stoppé car un champ de l'index est non présent dans le "
                          "mapping !")
                          .arg(objectName()));
                return;
            }
        }
        if (!source.FindField(src)) {
            arret(QStringLiteral(
                      "TZuvBatchMove \"%1\" stoppé car un champ de l'index de la table source n'existe "
                      "pas !")
                      .arg(objectName()));
            return;
        }
        clesSource << src;
    }
    if (clesSource.size() > 5)
        throw TZuvDALException(QStringLiteral("La copie d'enregistrement contient trop de champs !"));

    destination.Open();
    for (source.First(); !source.Eof(); source.Next()) {
        // Advanced before the row is handled, so rows skipped further down still count towards the
        // bar's maximum.
        AvancerProgression();
        QVariantList valeurs;
        bool cleValide = true;
        for (const QString& c : clesSource) {
            TField* f = source.FieldByName(c);
            const QVariant v = ValeurCle(*f);
            if (v.metaType().id() == QMetaType::Void) {
                NoterProbleme(
                    QStringLiteral("Champ: \"%1\". Type de champ inexistant !").arg(f->FieldName()));
                cleValide = false;
            }
            valeurs << v;
        }
        if (!cleValide)
            continue; // a row whose key cannot be read never updates another row
        try {
            if (destination.FindKey(valeurs)) {
                destination.Edit();
                for (int i = 0; i < source.FieldCount(); ++i) {
                    TField* f = source.Fields(i);
                    // Key fields already hold the value that found the record, so they are not
                    // written again.
                    if (clesSource.contains(f->FieldName(), Qt::CaseInsensitive))
                        continue;
                    // Stricter than AjouterLigne: as soon as one mapping exists, only mapped
                    // fields are updated, and a field that merely shares its name is left alone.
                    const QString cible =
                        mappings_.isEmpty() ? f->FieldName() : ChampDestinationMappe(f->FieldName());
                    if (!cible.isEmpty())
                        CopierValeur(f, cible);
                }
                destination.Post();
            } else if (Mode == batAppendUpdate) {
                AjouterLigne();
            }
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            EchecLigne(e);
        }
    }
}

// Creates the destination's table from the source's structure, then appends every row. Mappings,
// progress bar and transaction block play no part here: fields are matched by name alone.
void TZuvBatchMove::Copier() {
    TZuvDataSet& source = *source_;
    TZuvDataSet& destination = *destination_;
    destination.CreerTable(source);
    destination.Close();
    destination.FieldDefs.clear();
    for (int i = 0; i < source.FieldCount(); ++i) {
        const TField* f = source.Fields(i);
        // Computed fields hold no stored value, so they are left out of the definitions here and
        // out of the row copy below.
        if (!f->Calcule())
            destination.FieldDefs.push_back({f->FieldName(), f->DataType(), f->Size(), f->Required});
    }
    // The definitions are rebuilt from the source's fields before this call, while the source is
    // still open.
    destination.Moteur().Rafraichir();
    destination.Open();
    // Refreshing the engine may have closed the datasets of its base, the source among them.
    source.Open();
    for (source.First(); !source.Eof(); source.Next()) {
        try {
            destination.Append();
            for (int i = 0; i < source.FieldCount(); ++i)
                if (!source.Fields(i)->Calcule())
                    CopierValeur(source.Fields(i), source.Fields(i)->FieldName());
            destination.Post();
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            EchecLigne(e);
        }
    }
}
