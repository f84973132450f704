// The query dataset of the data layer: a TZuvDataSet whose rows come from one Jet-dialect SQL
// statement run by the engine of its logical database. Parameters (":NAME") are written into the
// text as literals escaped in the Jet form (the engine's adaptation then writes them for its own
// dialect). A live query (RequestLive) on one table sends its posts and deletes to the engine.
#pragma once
#include "data/U_ZuvDataSet.h"
#include "platform/Monnaie.h"
#include <QtCore/QDate>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <memory>
#include <vector>

// One parameter of a query: a name, a type and a value (null when not given). The typed setters
// also set the type, as the platform's parameters do.
class TParam {
public:
    explicit TParam(QString nom, TFieldType type = ftUnknown) : Name(std::move(nom)), DataType(type) {}
    QString Name;
    TFieldType DataType = ftUnknown;

    const QVariant& Value() const { return valeur_; }
    // Sets the value; a parameter without type takes the value's type.
    void SetValue(const QVariant& valeur);
    bool IsNull() const { return valeur_.isNull(); }
    void Clear() { valeur_ = QVariant(); }
    QString AsString() const;
    void SetAsString(const QString& v);
    void SetAsInteger(qint32 v);
    void SetAsLargeInt(qint64 v);
    void SetAsFloat(double v);
    void SetAsCurrency(Monnaie v);
    void SetAsBoolean(bool v);
    void SetAsDate(const QDate& v);
    // Day number since 30/12/1899, time in the fraction.
    void SetAsDateTime(double jour);

private:
    QVariant valeur_;
};

// The parameters of a query, in the order of their first placeholder.
class TParams {
public:
    TParams() = default;
    TParams(const TParams& autre) { *this = autre; }
    TParams& operator=(const TParams& autre);

    int Count() const { return int(items_.size()); }
    TParam* Items(int i) const { return items_[size_t(i)].get(); }
    // Names compare without regard to case; nullptr when absent.
    TParam* FindParam(const QString& nom) const;
    // Raises "Paramètre '%s' non trouvé" for a name it does not hold.
    TParam* ParamByName(const QString& nom) const;
    TParam* CreateParam(TFieldType type, const QString& nom);
    void Clear() { items_.clear(); }
    // Type and value of every same-named parameter of the source.
    void AssignValues(const TParams& source);

private:
    std::vector<std::unique_ptr<TParam>> items_;
};

// A placeholder ":NAME" of a statement: its place (the colon) and length (colon included). A colon
// inside a quoted literal, a bracketed name or a #date# literal is not a placeholder, nor is "::".
struct TMarqueParametre {
    qsizetype position = 0;
    qsizetype longueur = 0;
    QString nom;
};
// A placeholder may also be a name in brackets ("[Date début]") that a leading Jet declaration
// "PARAMETERS [Date début] DATETIME, [Code] TEXT(10);" declares; the declaration itself is a mark
// without name (it is left out of the statement sent).
std::vector<TMarqueParametre> MarquesParametres(const QString& texte);

// The parameters a leading PARAMETERS declaration declares (none without one, or when it cannot
// be read); fin, when given, receives the position after its ";" (0 without one).
struct TDeclarationParametre {
    QString nom;
    TFieldType type = ftUnknown;
};
QList<TDeclarationParametre> DeclarationsParametres(const QString& texte, qsizetype* fin = nullptr);

// The SQL text of a parameter's value: numbers as such ("NULL" when empty), floats and currency
// with "." and at most four decimals, everything else as its text between double quotes (inner
// double quotes doubled). Raises for a parameter without type, a number that is not one or a date
// no Jet base holds.
QString ValeurParametreSQL(const TParam& parametre);
// The tables a statement names, upper case and sorted (its FROM, the table an UPDATE, INSERT,
// DELETE, CREATE, DROP or ALTER names); of several words, those base knows as tables (none without
// a base). Raises for a statement of no known kind, or one naming no table.
QStringList ExtraireNomTables(const QString& texte, TZuvDataBase* base);

class TZuvQuery : public TZuvDataSet {
    Q_OBJECT
public:
    explicit TZuvQuery(QObject* owner = nullptr);
    ~TZuvQuery() override;

    // SQL lines. Setting a different text closes the query, collects the tables it names (a
    // live query naming several raises), then parses the parameters again when ParamCheck is set
    // (values of same-named parameters kept).
    const QStringList& SQL() const { return sql_; }
    void SetSQL(const QStringList& lignes);
    // The whole text as it is (its line breaks, inside literals too, are kept).
    void SetSQL(const QString& texte);
    void SetQ(const QStringList& lignes) { SetSQL(lignes); }
    // The SQL with "?" in place of the placeholders (ParamCheck), else the SQL text.
    const QString& Text() const { return text_; }
    QByteArray SQLBinary;

    TParams& Params() { return params_; }
    const TParams& Params() const { return params_; }
    void SetParams(const TParams& valeurs) { params_.AssignValues(valeurs); }
    TParam* ParamByName(const QString& nom) const { return params_.ParamByName(nom); }
    int GetParamsCount() const { return params_.Count(); }
    bool ParamCheck() const { return paramCheck_; }
    void SetParamCheck(bool valeur);

    bool RequestLive() const { return requestLive_; }
    void SetRequestLive(bool valeur);
    bool RequeteModifiable() const override { return requestLive_; }
    bool Synchrone = false;
    bool ForcerEnvoi = false;

    // Master of the parameters: each parameter takes the value of the master's same-named field,
    // and the query runs again when the master's current record changes.
    TMemDataSet* DataSource() const { return dataSource_; }
    void SetDataSource(TMemDataSet* maitre);

    // Runs the statement: a SELECT is opened; any other statement drops its tables from the
    // database's cache and runs through the engine.
    void ExecSQL();
    // Runs an INSERT; with renvoyerAutoInc returns the new auto-increment value, else -1.
    qint64 ExecSQLInsert(bool renvoyerAutoInc);

    // The tables the statement names (upper case when found among several words), collected on
    // first need.
    const QStringList& ListeTables();
    QString NomTable(bool autoriserPlusieursTables) const override;

    // The text sent to the engine: lines joined, line breaks outside literals made blanks,
    // trimmed, parameters written in.
    QString TexteRequete() const;
    // Lines joined and line breaks outside literals made blanks, trimmed (no parameters).
    QString TexteSQL() const;

protected:
    void DoBeforeOpen() override;
    void DoAfterOpen() override;
    void DoBeforeClose() override;
    void DoAfterClose() override;
    void DoBeforePost() override;
    void DoAfterPost() override;
    void DoBeforeDelete() override;

private:
    void ChangementSQL();
    void VerifierBase(TZuvDataBase*& base) const;
    void ParametresDuMaitre();
    void ChangementMaitre();
    void VerifierChampsRequis();
    bool RenvoieDesLignes() const;

    QStringList sql_;
    QString text_;
    TParams params_;
    mutable QStringList listeTables_;
    mutable bool tablesExtraites_ = false;
    bool paramCheck_ = true;
    bool requestLive_ = false;
    bool lectureSeule_ = false;
    // Fields defined before the open (persistent); fields the engine made while opening are
    // removed at close, so that another statement gets its own.
    bool champsAvantOuverture_ = false;
    bool champsCreesParOuverture_ = false;
    qint64 sauvAutoIncMax_ = -1;
    QPointer<TMemDataSet> dataSource_;
    QMetaObject::Connection cnxMaitre_;
    QVariantList valeursMaitre_;
    bool changementMaitreEnCours_ = false;
};
