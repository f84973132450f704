// Statements the data layer writes itself (select, insert, update, delete, key lists) and the
// literals of values by field type and engine.
#include "data/U_BlancsFinaux.h"
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDALException.h"
#include "data/U_ZuvDataSet.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/texte/U_ZuvType.h"
#include "platform/DateJour.h"
#include "platform/Formats.h"
#include "platform/dataset/ColonneMem.h"
#include <QtCore/QRegularExpression>
#include <cmath>

namespace {

// ValeurChamp asks both this test and estMemo before it uses MySQL escaping, while ValeurSQL
// quotes the two groups by different routes, so a new text-like type has to be placed in one of
// them.
bool estTexte(TFieldType t) {
    return t == ftString || t == ftWideString;
}
bool estMemo(TFieldType t) {
    return t == ftMemo || t == ftWideMemo;
}
// ftTime is left out on purpose of the test: a time-only field skips ValeurDateHeure in
// ValeurChamp and is written by the TIMESERIAL branch of ValeurSQL.
bool estDate(TFieldType t) {
    return t == ftDate || t == ftDateTime;
}

// The name serves to look up the column's rules (key, empty text allowed) and to report a refused
// date. A field whose dataset is not a TZuvDataSet gives an empty name.
QString tableDe(const TField& f) {
    if (auto* ds = qobject_cast<TZuvDataSet*>(f.DataSet()))
        return ds->NomTable(false);
    return QString();
}

// Backslash escaping of MySQL string literals (quote, double quote, backslash, TAB, LF, CR, NUL).
QString echapperMySQL(const QString& v) {
    // Returns the inside of the literal only; the caller adds the outer quotes. For example L'an
    // becomes L\'an. The text must not also go through LitteralTexteSQL, which would double the
    // quote already escaped.
    QString r;
    r.reserve(v.size() + 8);
    for (QChar c : v) {
        switch (c.unicode()) {
        case u'\'':
            r += QStringLiteral("\\'");
            break;
        case u'"':
            r += QStringLiteral("\\\"");
            break;
        case u'\\':
            r += QStringLiteral("\\\\");
            break;
        case u'\t':
            r += QStringLiteral("\\t");
            break;
        case u'\n':
            r += QStringLiteral("\\n");
            break;
        case u'\r':
            r += QStringLiteral("\\r");
            break;
        case 0:
            r += QStringLiteral("\\0");
            break;
        default:
            r += c;
        }
    }
    return r;
}

// The dataset's own key list wins, and the database is asked only when that list is empty. "A;B;"
// gives A and B, as empty parts are dropped. An empty result is meaningful: the WHERE builders
// then compare the data fields instead of a key.
QStringList champsCle(TZuvDataSet& ds) {
    QString cles = ds.ChampsClePrimaire;
    if (cles.isEmpty() && ds.DataBase())
        cles = ds.DataBase()->ObtenirChampsClePrimaire(ds.NomTable(false));
    return cles.split(u';', Qt::SkipEmptyParts);
}

// The text of a value a statement writes: a real with every digit that tells it from its
// neighbours (the 15 of its usual text would make another number of some, past a type's bound for
// its largest values), anything else as the process writes it.
QString texteVariant(const QVariant& v) {
    // Null becomes an empty text here, so a caller that must tell null from empty has to test the
    // variant first, as ValeurChampVariant does.
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return FlottantEnTexteExact(v.toDouble());
    return ConvertirVariantEnChaine(v);
}

// Same care for reals as texteVariant, but for a field's current value. A null real goes through
// AsString, so that it is not written as the number 0.
QString texteChamp(const TField& f) {
    return f.DataType() == ftFloat && !f.IsNull() ? FlottantEnTexteExact(f.AsFloat()) : f.AsString();
}

// A date-time text read with the process's format settings (day number; conversion errors raise).
double lireDateHeure(const QString& texte) {
    // A text read as null gives 0.0, the same result as day zero at midnight; callers for which
    // empty must mean null test the text beforehand.
    const TValeurChamp v = ValeurDepuisTexte(ftDateTime, texte);
    return v.nul ? 0.0 : v.d;
}

} // namespace

// Chooses the literal from the type alone, without field, table or engine. ValeurChamp settles
// what depends on those first and comes here for the rest. The number, boolean and date branches
// raise on a text they cannot read rather than let it into the statement.
QString ValeurSQL(TFieldType type, const QString& valeur) {
    switch (type) {
    case ftString:
    case ftWideString:
        return LitteralTexteSQL(valeur);
    case ftMemo:
    case ftWideMemo:
        return LitteralTexteSQL(RetirerZeroTerminal(valeur));
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: {
        // Only a whole number may reach the statement as it stands.
        const QString v = valeur.trimmed();
        // Empty means NULL for whole numbers, whereas the boolean branch below turns empty into
        // FALSE.
        if (v.isEmpty())
            return QStringLiteral("NULL");
        // Anchored at both ends, so "-12" and "+7" pass while "12.5", "1e3" or "1 OR 1" raise. The
        // accepted text is returned as typed, without conversion, which keeps long numbers exact.
        static const QRegularExpression entier(QStringLiteral("^[-+]?[0-9]+$"));
        if (!entier.match(v).hasMatch())
            throw TZuvDALException(TexteValeurIncorrecte(valeur, TGenreValeur::Entiere));
        return v;
    }
    case ftBoolean: {
        // The tests run from the French words to numbers, then to the English words. So "vrai" and
        // "-1" give TRUE, "0" and an empty text give FALSE, "true" is put in upper case, and
        // "maybe" raises.
        const QString v = valeur.trimmed();
        if (v.compare(QStringLiteral("FAUX"), Qt::CaseInsensitive) == 0 || v.isEmpty())
            return QStringLiteral("FALSE");
        if (v.compare(QStringLiteral("VRAI"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("TRUE");
        double n = 0;
        if (EssayerTexteEnFlottant(v, n))
            return n == 0 ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
        const QString maj = v.toUpper();
        if (maj == u"TRUE" || maj == u"FALSE")
            return maj;
        throw TZuvDALException(TexteValeurIncorrecte(valeur, TGenreValeur::Booleenne));
    }
    case ftFloat:
    case ftCurrency: {
        // Unlike whole numbers, the text is never copied into the statement: it is read as a
        // double and written again by FlottantEnTexteSQLExact. The type only changes the wording
        // of the error.
        if (valeur.trimmed().isEmpty())
            return QStringLiteral("NULL");
        double d = 0;
        if (!EssayerTexteEnFlottant(valeur, d))
            throw TZuvDALException(TexteValeurIncorrecte(
                valeur, type == ftCurrency ? TGenreValeur::Monetaire : TGenreValeur::Numerique));
        return FlottantEnTexteSQLExact(d);
    }
    case ftDate:
    case ftDateTime:
    case ftTime: {
        // The literal depends on which parts of the day number are present. 2.25 is 1 January 1900
        // at 06:00 and gives '01-01-1900 06:00:00'; 2 gives DATESERIAL(1900,1,1); 0.25 gives
        // TIMESERIAL(6,0,0); 0 gives 0. The check comes before any of these is built.
        const double dh = lireDateHeure(valeur);
        VerifierDateAdmise(dh);
        const QDateTime t = JourEnDateHeure(dh);
        // Day 0 counts as "no date", which is how a pure time is recognised.
        const double partieJour = std::trunc(dh);
        const bool aDate = partieJour != 0.0;
        const QTime h = t.isValid() ? t.time() : QTime(0, 0);
        // Milliseconds are not looked at: a fraction below one second counts as no time, and the
        // value is written as a date alone.
        const bool aHeure = h.hour() != 0 || h.minute() != 0 || h.second() != 0;
        if (aDate && aHeure)
            return u'\'' + t.toString(QStringLiteral("dd-MM-yyyy hh:mm:ss")) + u'\'';
        if (aDate) {
            const QDate d = JourEnDate(dh);
            return QStringLiteral("DATESERIAL(%1,%2,%3)").arg(d.year()).arg(d.month()).arg(d.day());
        }
        if (aHeure)
            return QStringLiteral("TIMESERIAL(%1,%2,%3)").arg(h.hour()).arg(h.minute()).arg(h.second());
        return QStringLiteral("0");
    }
    default:
        return LitteralTexteSQL(valeur);
    }
}

// The quoting keeps a table name that is also a reserved word, or that holds a blank, readable as
// a name.
QString TZuvDAL::NomTableMotReserve(const QString& nomTable) const {
    return DialecteMySQL() ? u'`' + nomTable + u'`' : u'[' + nomTable + u']';
}

// Asks DialecteMySQL with true where the table version uses its default, so the two methods should
// not be merged into one.
QString TZuvDAL::NomChampMotReserve(const QString& nomChamp) const {
    return DialecteMySQL(true) ? u'`' + nomChamp + u'`' : u'[' + nomChamp + u']';
}

// Writes a value for one field, and the order of its tests matters: empty text, the "null" marker,
// dates, MySQL escaping, then ValeurSQL for the rest. The statement builders reach it directly or
// through RecupererValeurChamp and ValeurChampVariant.
QString TZuvDAL::ValeurChamp(const TField& f, const QString& valeur, bool gererCaractereEchap) {
    const QString table = tableDe(f);
    TZuvDataBase* base = ZuvDataBaseReliee;
    // An empty value of a primary key column skips this block, so an empty text key is still
    // compared as '' and not as null. For other columns, empty becomes null when the field is null
    // and its default expression is NULL, or when the database forbids empty text there. Without a
    // linked database only the first reason can apply.
    if (valeur.isEmpty() && !(base && base->ChampClePrimaire(table, f.FieldName()))) {
        const bool nulParDefaut =
            f.IsNull() && f.DefaultExpression.compare(QStringLiteral("NULL"), Qt::CaseInsensitive) == 0;
        const bool videInterdit = base && !base->ChaineVideAutorisee(table, f.FieldName());
        if (nulParDefaut || videInterdit)
            return QStringLiteral("null");
    }
    // The exact lower-case text null stands for a null value whatever the field type, and must be
    // caught before the branches that would quote it or refuse it.
    if (valeur == QStringLiteral("null"))
        return QStringLiteral("null");
    if (estDate(f.DataType())) {
        // Tested before the reading, because lireDateHeure would turn a null reading into day 0.
        // This also covers an empty date in a key column, which the first block let through.
        if (valeur.trimmed().isEmpty())
            return QStringLiteral("null");
        const double dh = lireDateHeure(valeur);
        VerifierDateAdmise(dh, f.FieldName(), table);
        const QDate d = JourEnDate(dh);
        // ValeurDateHeure receives both the day number and its calendar parts; a day number
        // without a valid date is passed with 0, 0, 0.
        const int a = d.isValid() ? d.year() : 0, m = d.isValid() ? d.month() : 0,
                  j = d.isValid() ? d.day() : 0;
        return ValeurDateHeure(dh, a, m, j);
    }
    // Returns before ValeurSQL, so a text is escaped once only: with backslashes here, or by
    // doubled quotes there. A caller that passes gererCaractereEchap as false gets the doubled
    // quotes even on MySQL.
    if (classe_->genre == TGenreMoteur::MySQL && gererCaractereEchap &&
        (estTexte(f.DataType()) || estMemo(f.DataType())))
        return u'\'' + echapperMySQL(valeur) + u'\'';
    return ValeurSQL(f.DataType(), valeur);
}

// Takes the value the field holds at the time of the call, so the dataset must stand on the row to
// be written.
QString TZuvDAL::RecupererValeurChamp(const TField& f, bool gererCaractereEchap) {
    return ValeurChamp(f, texteChamp(f), gererCaractereEchap);
}

// A null element gives null at once, without the key and default rules of ValeurChamp. An element
// holding an empty text is not null and does go through them.
QString TZuvDAL::ValeurChampVariant(const TField& f, const QVariant& element) {
    if (element.isNull() || !element.isValid())
        return QStringLiteral("null");
    return ValeurChamp(f, texteVariant(element), true);
}

// Stores a counter value in a field even when it is read-only. ReadOnly is lifted for the write
// and put back on both the normal and the failing path, the error then going on to the caller.
void TZuvDAL::EcrireValeurCompteur(TField& champ, qint64 valeur) {
    TValeurChamp v;
    v.nul = false;
    v.i = valeur;
    const bool lectureSeule = champ.ReadOnly;
    champ.ReadOnly = false;
    try {
        champ.EcrireValeur(std::move(v));
    } catch (...) {
        champ.ReadOnly = lectureSeule;
        throw;
    }
    champ.ReadOnly = lectureSeule;
}

// The way back from ValeurChamp: turns a text given by the engine into the field's value. "NULL"
// in any case clears the field, whatever its type, before the type is looked at.
void TZuvDAL::AttribuerValeurChamp(TField& f, const QString& valeur) {
    if (valeur.compare(QStringLiteral("NULL"), Qt::CaseInsensitive) == 0) {
        f.Clear();
        return;
    }
    switch (f.DataType()) {
    case ftString:
    case ftWideString: {
        // The trimming test takes the field itself, and is made once the value is in it; the text
        // is written a second time when the test says so.
        f.SetAsString(valeur);
        if (BlancsFinauxRetires(f))
            f.SetAsString(SansBlancsFinaux(valeur));
        break;
    }
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: {
        // A text that is not a whole number is not refused: TRUE or VRAI gives 1 and anything
        // else, empty included, gives 0. A boolean result can thus fill an integer field.
        bool ok = false;
        const qint64 n = valeur.trimmed().toLongLong(&ok);
        if (ok)
            f.SetAsLargeInt(n);
        else
            f.SetAsInteger(valeur.compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0 ||
                                   valeur.compare(QStringLiteral("VRAI"), Qt::CaseInsensitive) == 0
                               ? 1
                               : 0);
        break;
    }
    case ftBoolean:
        // Defined by what is false, so that both 1 and -1, the two usual ways to store true, are
        // read as true.
        f.SetAsBoolean(!(valeur == QStringLiteral("0") ||
                         valeur.compare(QStringLiteral("FALSE"), Qt::CaseInsensitive) == 0 ||
                         valeur.compare(QStringLiteral("FAUX"), Qt::CaseInsensitive) == 0));
        break;
    // A real or an amount as the engine writes it ("." or the firm's separator); a text that is none
    // is refused with the layer's one wording, naming the text as the engine gave it.
    case ftFloat: {
        // The point is replaced by the current decimal separator because the text reader expects
        // that one: with a comma, "12.5" is read as "12,5". An empty text keeps d at 0 and so
        // stores zero, not null.
        double d = 0;
        if (!valeur.trimmed().isEmpty() &&
            !EssayerTexteEnFlottant(QString(valeur).replace(u'.', FormatSettings().DecimalSeparator), d))
            throw EConvertError(TexteValeurIncorrecte(valeur, TGenreValeur::Numerique));
        f.SetAsFloat(d);
        break;
    }
    case ftCurrency: {
        // An empty text leaves the default-built amount. The conversion error is caught only to
        // raise it again with the original text, before its separator was replaced.
        Monnaie m;
        try {
            if (!valeur.trimmed().isEmpty())
                m = TexteEnMontant(QString(valeur).replace(u'.', FormatSettings().DecimalSeparator));
        } catch (const EConvertError&) {
            throw EConvertError(TexteValeurIncorrecte(valeur, TGenreValeur::Monetaire));
        }
        f.SetAsCurrency(m);
        break;
    }
    case ftDate:
    case ftDateTime:
        // Here an empty text clears the field, whereas in the numeric branches it stores a number.
        if (valeur.trimmed().isEmpty())
            f.Clear();
        else
            f.SetAsDateTime(lireDateHeure(valeur));
        break;
    case ftBlob:
    case ftMemo:
    case ftWideMemo:
        f.SetAsString(valeur);
        break;
    case ftLargeint:
        f.SetAsLargeInt(valeur.trimmed().isEmpty() ? 0 : valeur.trimmed().toLongLong());
        break;
    default:
        throw TZuvDALException(
            QStringLiteral("Champ: \"%1\". Type de champ inexistant !").arg(f.FieldName()));
    }
}

// Builds the select without a condition. With adapter false the text is returned as built, for
// callers that add a WHERE first: the adaptation then runs once, over the complete statement.
QString TZuvDAL::RequeteSelect(TZuvDataSet& ds, const QString& champs, bool adapter) {
    QString liste = champs;
    if (liste.isEmpty()) {
        QStringList noms;
        // Only fields of kind fkData are listed, since calculated or lookup fields have no column
        // in the table. A dataset that yields no name selects *.
        for (int i = 0; i < ds.FieldCount(); ++i) {
            const TField* f = ds.Fields(i);
            if (f->FieldKind() != fkData)
                continue;
            // Without quotes a name such as A-B would be read as a subtraction.
            noms << (f->FieldName().contains(u'-') ? u'`' + f->FieldName() + u'`' : f->FieldName());
        }
        liste = noms.isEmpty() ? QStringLiteral("*") : noms.join(u',');
    }
    QString sql = QStringLiteral("sELECT %1 FROM %2").arg(liste, NomTableMotReserve(ds.NomTable(false)));
    if (adapter)
        AdapterRequeteGeneree(sql);
    return sql;
}

// Pairs names and values by position: "A;B" with 12 and 3 gives, with bracket quoting, [A] = 12
// AND [B] = 3. A value missing at the end of the list is treated as an empty text.
QString TZuvDAL::RequeteSelectDetail(TZuvDataSet& ds, const QString& champsCleTexte,
                                     const QVariantList& valeursCle) {
    QStringList conditions;
    const QStringList champs = champsCleTexte.split(u';', Qt::SkipEmptyParts);
    for (int i = 0; i < champs.size(); ++i) {
        const TField* f = ds.FieldByName(champs[i]);
        // Goes through ValeurChamp rather than ValeurChampVariant, so that a null key value
        // follows the rules for key columns instead of becoming null at once.
        conditions << QStringLiteral("%1 = %2").arg(NomChampMotReserve(f->FieldName()),
                                                    ValeurChamp(*f, texteVariant(valeursCle.value(i)), true));
    }
    QString sql = QStringLiteral("%1 WHERE %2")
                      .arg(RequeteSelect(ds, QString(), false), conditions.join(QStringLiteral(" AND ")));
    AdapterRequeteGeneree(sql);
    return sql;
}

// Selects several rows by key. Each entry of valeurs is one key, its parts joined by
// kSeparateurValeurs in the order of champsClePrimaire. The list must hold at least one key, or
// the WHERE would have nothing to compare.
QString TZuvDAL::RequeteSelectCles(TZuvDataSet& ds, const QString& champsClePrimaire,
                                   const QStringList& valeurs) {
    const QStringList champs = champsClePrimaire.split(u';', Qt::SkipEmptyParts);
    QString where;
    // A single column allows one IN list, such as [A] IN (1,2,3). Several columns need one group
    // per key: keys (1,2) and (1,3) give ([A]=1 AND [B]=2) OR ([A]=1 AND [B]=3).
    if (champs.size() == 1) {
        const TField* f = ds.FieldByName(champs[0]);
        QStringList litteraux;
        for (const QString& v : valeurs)
            litteraux << ValeurChamp(*f, v.section(kSeparateurValeurs, 0, 0), true);
        where = QStringLiteral("%1 IN (%2)").arg(NomChampMotReserve(f->FieldName()), litteraux.join(u','));
    } else {
        QStringList groupes;
        for (const QString& entree : valeurs) {
            const QStringList parties = entree.split(kSeparateurValeurs);
            QStringList paires;
            for (int i = 0; i < champs.size(); ++i) {
                const TField* f = ds.FieldByName(champs[i]);
                // The parentheses added around these pairs keep each key whole; a part missing
                // from the entry is taken as empty text.
                paires << NomChampMotReserve(f->FieldName()) + u'=' + ValeurChamp(*f, parties.value(i), true);
            }
            groupes << u'(' + paires.join(QStringLiteral(" AND ")) + u')';
        }
        where = groupes.join(QStringLiteral(" OR "));
    }
    QString sql = QStringLiteral("%1 WHERE %2").arg(RequeteSelect(ds, QString(), false), where);
    AdapterRequeteGeneree(sql);
    return sql;
}

// With an empty valeurs the row comes from the fields' current values, otherwise from the list.
// Names and literals are added in the same pass, which keeps the two lists aligned.
QString TZuvDAL::RequeteInsert(TZuvDataSet& ds, const QVariantList& valeurs) {
    QStringList noms, litteraux;
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const TField* f = ds.Fields(i);
        if (f->FieldKind() != fkData)
            continue;
        // The auto-increment column is left out so that the engine numbers the row, unless
        // ChampAutoIncForce asks for the value to be written.
        if (!ds.ChampAutoIncForce && f->FieldName().compare(ds.ChampAutoInc, Qt::CaseInsensitive) == 0)
            continue;
        noms << NomChampMotReserve(f->FieldName());
        // valeurs is read by the field's Index and not by the loop counter or the position among
        // the columns kept; an index past its end gives null.
        litteraux << (valeurs.isEmpty() ? RecupererValeurChamp(*f, true)
                                        : ValeurChampVariant(*f, valeurs.value(f->Index())));
    }
    QString sql = QStringLiteral("iNSERT INTO %1 (%2) VALUES (%3)")
                      .arg(NomTableMotReserve(ds.NomTable(false)), noms.join(u','), litteraux.join(u','));
    AdapterRequeteGeneree(sql);
    return sql;
}

// champsModifies is separated by commas, whereas key lists use semicolons. valeurs is indexed by
// field and supplies the new values; the row to change is found by ClauseWhereModification.
QString TZuvDAL::RequeteUpdate(TZuvDataSet& ds, const QString& champsModifies, const QVariantList& valeurs,
                               const QStringList& champsClePrimaireModifies) {
    QStringList affectations;
    for (const QString& nom : champsModifies.split(u',', Qt::SkipEmptyParts)) {
        const TField* f = ds.FindField(nom.trimmed());
        // Unknown names, fields that are not data and the auto-increment column are passed over
        // without error, so the caller may give a wider list than what is written.
        if (!f || f->FieldKind() != fkData ||
            f->FieldName().compare(ds.ChampAutoInc, Qt::CaseInsensitive) == 0)
            continue;
        affectations << NomChampMotReserve(f->FieldName()) + QStringLiteral(" = ") +
                            ValeurChampVariant(*f, valeurs.value(f->Index()));
    }
    QString sql = QStringLiteral("uPDATE %1 SET %2 WHERE %3")
                      .arg(NomTableMotReserve(ds.NomTable(false)), affectations.join(u','),
                           ClauseWhereModification(ds, champsClePrimaireModifies, valeurs));
    AdapterRequeteGeneree(sql);
    return sql;
}

// Takes no list of values: the row is identified by what the fields hold now, so this must be
// called while the dataset is still on the row to delete.
QString TZuvDAL::RequeteDelete(TZuvDataSet& ds) {
    QString sql = QStringLiteral("dELETE FROM %1 WHERE %2")
                      .arg(NomTableMotReserve(ds.NomTable(false)), ClauseWhereSuppression(ds));
    AdapterRequeteGeneree(sql);
    return sql;
}

QString TZuvDAL::ClauseWhereSuppression(TZuvDataSet& ds) {
    QStringList conditions;
    QStringList cles = champsCle(ds);
    // Without a known key, every data field enters the condition, so rows equal in all of them are
    // matched together.
    if (cles.isEmpty())
        for (int i = 0; i < ds.FieldCount(); ++i)
            if (ds.Fields(i)->FieldKind() == fkData)
                cles << ds.Fields(i)->FieldName();
    for (const QString& c : cles) {
        const TField* f = ds.FieldByName(c);
        conditions << QStringLiteral("%1 = %2").arg(NomChampMotReserve(f->FieldName()),
                                                    RecupererValeurChamp(*f, true));
    }
    return conditions.join(QStringLiteral(" AND "));
}

// Finds the row an update applies to. For each key column the value comes, in order of preference,
// from a "NAME=value" pair of clesModifiees, from valeurs, then from the field itself. The pairs
// let a key be searched under another value than the one the SET part writes.
QString TZuvDAL::ClauseWhereModification(TZuvDataSet& ds, const QStringList& clesModifiees,
                                         const QVariantList& valeurs) {
    QStringList conditions;
    const QStringList cles = champsCle(ds);
    // Without a key, the data fields are all compared with valeurs, null included for an index the
    // list does not reach.
    if (cles.isEmpty()) {
        for (int i = 0; i < ds.FieldCount(); ++i) {
            const TField* f = ds.Fields(i);
            if (f->FieldKind() == fkData)
                conditions << QStringLiteral("%1 = %2").arg(
                    NomChampMotReserve(f->FieldName()), ValeurChampVariant(*f, valeurs.value(f->Index())));
        }
        return conditions.join(QStringLiteral(" AND "));
    }
    for (const QString& c : cles) {
        const TField* f = ds.FieldByName(c);
        QString valeur;
        bool trouve = false;
        for (const QString& paire : clesModifiees) {
            // Cut at the first "=" only, so a value may contain that sign: "CODE=A=B" gives the
            // name CODE and the value A=B. An entry starting with "=" has no name and is ignored.
            const qsizetype egal = paire.indexOf(u'=');
            if (egal > 0 && paire.left(egal).compare(f->FieldName(), Qt::CaseInsensitive) == 0) {
                valeur = paire.mid(egal + 1);
                trouve = true;
                break;
            }
        }
        if (!trouve) {
            const QVariant element = valeurs.value(f->Index());
            // In a live query, a key field whose index lies past the end of valeurs raises, rather
            // than let the row be searched with a doubtful key. A null inside the list does not
            // raise and falls back on the field's current value.
            if ((!element.isValid() || element.isNull()) && ds.RequeteModifiable() &&
                f->Index() >= valeurs.size())
                throw TZuvDALException(QStringLiteral("Champ clé \"%1\" n'est pas présent dans la requête !")
                                           .arg(f->FieldName()));
            valeur = element.isValid() && !element.isNull() ? texteVariant(element) : texteChamp(*f);
        }
        conditions << QStringLiteral("%1 = %2").arg(NomChampMotReserve(f->FieldName()),
                                                    ValeurChamp(*f, valeur, true));
    }
    return conditions.join(QStringLiteral(" AND "));
}

void TZuvDAL::EnvoyerRequeteInsert(TZuvDataSet& ds, const QVariantList& valeurs) {
    EnvoyerRequete(RequeteInsert(ds, valeurs));
}

void TZuvDAL::EnvoyerRequeteUpdate(TZuvDataSet& ds, const QString& champsModifies,
                                   const QStringList& clesModifiees, const QVariantList& valeurs) {
    // The last two arguments change places between this method and RequeteUpdate.
    EnvoyerRequete(RequeteUpdate(ds, champsModifies, valeurs, clesModifiees));
}

void TZuvDAL::EnvoyerRequeteDelete(TZuvDataSet& ds) {
    EnvoyerRequete(RequeteDelete(ds));
}

void TZuvDAL::RemplirChamps(TZuvDataSet& ds, const QString& champsARemplir) {
    // The select is passed on without adaptation, unlike the statements given to EnvoyerRequete,
    // which their builders have already adapted.
    ExecuterSQL(&ds, RequeteSelect(ds, champsARemplir, false), false, true, false, false);
}

// Loads the row of a key through the callback, which receives the finished statement and fills the
// dataset.
void TZuvDAL::ChargerDetail(TZuvDataSet& ds, const QString& champsCle, const QVariantList& valeursCle,
                            const std::function<void(TZuvDataSet&, const QString&)>& charger) {
    // Built before ReadOnly is touched, so an error in a key value leaves the dataset as it was.
    const QString sql = RequeteSelectDetail(ds, champsCle, valeursCle);
    const bool lectureSeule = ds.ReadOnly;
    // Lifted so that the callback can write into a read-only dataset, then restored on success and
    // on error alike.
    ds.ReadOnly = false;
    try {
        charger(ds, sql);
    } catch (...) {
        ds.ReadOnly = lectureSeule;
        throw;
    }
    ds.ReadOnly = lectureSeule;
}

// The Jet form, set between double quotes, as opposed to the single quotes of LitteralTexteSQL;
// the two are not interchangeable within one statement builder.
QString LitteralTexteJet(const QString& valeur) {
    return EntourerDeGuillemets(valeur);
}

// Doubles inner single quotes: L'an gives 'L''an', and an empty text gives ''. The replacement
// works on a copy, so the caller's text is unchanged.
QString LitteralTexteSQL(const QString& valeur) {
    return u'\'' + QString(valeur).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Separate numbers leave no doubt about the order of day and month, whatever the date format in
// force: 29 February 2024 gives DATESERIAL(2024, 2, 29). The parts are written as given, without a
// check.
QString LitteralDateSerial(int annee, int mois, int jour) {
    return QStringLiteral("DATESERIAL(%1, %2, %3)").arg(annee).arg(mois).arg(jour);
}

// An invalid date has 0 for each part, so it gives DATESERIAL(0, 0, 0); callers should test the
// date first.
QString LitteralDateSerial(const QDate& date) {
    return LitteralDateSerial(date.year(), date.month(), date.day());
}

// Day 0 takes its date from DateOrigineJours instead of JourEnDate, so zero is written as the
// origin date and not as an absent one.
QString LitteralDateSerial(double jour) {
    return LitteralDateSerial(jour == 0 ? DateOrigineJours() : JourEnDate(jour));
}
