// Structure file, structure lookups, fields and indexes of datasets from the structure, and the
// table cache of the database component.
#include "data/U_AccesMoteur.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvDataSet.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/Chemins.h"
#include "platform/CodePages.h"
#include "platform/DateJour.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QScopeGuard>
#include <algorithm>
#include <array>
#include <ctime>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <vector>

// A structure file as read: its rows, before they go into the structure tables.
struct TStructureLue {
    int version = -1;
    std::vector<std::array<QString, 7>>
        champs; // TABLE, CHAMP, TYPE, TAILLE, VIDE_AUTORISE, NULL_INTERDIT, DEFAUT
    std::vector<std::array<QString, 5>> index; // TABLE, INDEX, PROP, TRI, CHAMPS
    QStringList tables;
    bool reconnu = false; // a section header or a field line was met
    bool vide = true;     // nothing but blanks
    bool absent = false;  // no file was found: chemin is the one looked for
    QString chemin;       // the file it was read from
};

namespace {

QString valeur(TMemDataSet& t, const char* champ) {
    return t.FieldByName(QString::fromLatin1(champ))->AsString();
}

// Calls f for every row of the table whose field equals the value (a walk of the whole table,
// as the filters of the structure do).
template <class F> void pourChaqueLigne(TMemDataSet& t, const char* champ, const QString& v, F&& f) {
    TField* c = t.FieldByName(QString::fromLatin1(champ));
    for (t.First(); !t.Eof(); t.Next())
        if (c->AsString() == v)
            f();
}

TStructureLue analyserStructure(const QByteArray& contenu) {
    TStructureLue r;
    enum { Structure, Index, Tables } section = Structure;
    for (const QString& brute : AnsiVersUnicode(contenu).split(u'\n')) {
        const QString ligne = brute.trimmed();
        if (ligne.isEmpty())
            continue;
        if (ligne.contains(QStringLiteral("#STRUCTURE"))) {
            r.reconnu = true;
            section = Structure;
            const qsizetype p = ligne.indexOf(QStringLiteral("VERSION:"));
            if (p < 0) {
                r.version = 0;
            } else {
                bool ok = false;
                const int v = ligne.mid(p + 8).trimmed().toInt(&ok);
                r.version = ok ? v : -1;
            }
            continue;
        }
        if (ligne.contains(QStringLiteral("#INDEX"))) {
            r.reconnu = true;
            section = Index;
            continue;
        }
        if (ligne.contains(QStringLiteral("#TABLES"))) {
            r.reconnu = true;
            section = Tables;
            continue;
        }
        const QStringList c = ligne.split(u';');
        if (section == Structure) {
            std::array<QString, 7> champ;
            for (int i = 0; i < 6; ++i)
                champ[i] = c.value(i).toUpper();
            champ[6] = c.value(6);
            r.reconnu = r.reconnu ||
                        (c.size() >= 6 && std::all_of(champ.begin(), champ.begin() + 3, [](const QString& n) {
                             return !n.isEmpty() && std::all_of(n.begin(), n.end(), [](QChar x) {
                                 return x.isLetterOrNumber() || x == u'_';
                             });
                         }));
            r.champs.push_back(std::move(champ));
        } else if (section == Index) {
            QString champs, tri;
            for (int i = 3; i < c.size(); i += 2) {
                champs += c.at(i) + u';';
                tri += c.value(i + 1) + u';';
            }
            champs.chop(champs.isEmpty() ? 0 : 1);
            r.index.push_back({c.value(0), c.value(1), c.value(2), tri, champs});
        } else {
            r.tables.append(ligne);
        }
    }
    return r;
}

// The structure files are the same for every base of a kind: each is analysed once while its
// content stays the same.
// What identifies a version of a file without reading it.
struct TEmpreinteFichier {
    dev_t peripherique = 0;
    ino_t inode = 0;
    off_t taille = -1;
    qint64 modification = 0, changement = 0; // nanoseconds
    bool operator==(const TEmpreinteFichier&) const = default;
};

qint64 nanosecondes(const timespec& t) {
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A structure file parsed once per process while it is unchanged. A file whose stamp is the one
// read before is not read again, unless it was changed so shortly before that read that a later
// change could have kept its stamp (file times are coarse): such a file is read and compared.
// Null when the file cannot be read; `fichier` says whether it is a file at all.
std::shared_ptr<const TStructureLue> structureLue(const QString& chemin, bool& fichier) {
    struct TEntree {
        TEmpreinteFichier empreinte;
        bool sure = false; // the stamp tells the content
        QByteArray contenu;
        std::shared_ptr<const TStructureLue> structure;
    };
    static std::mutex verrou;
    static QHash<QString, TEntree> lues;
    const QByteArray nom = QFile::encodeName(chemin);
    struct stat st {};
    fichier = ::stat(nom.constData(), &st) == 0 && S_ISREG(st.st_mode);
    if (!fichier)
        return nullptr;
    const TEmpreinteFichier empreinte{st.st_dev, st.st_ino, st.st_size, nanosecondes(st.st_mtim),
                                      nanosecondes(st.st_ctim)};
    {
        std::lock_guard garde(verrou);
        const auto it = lues.constFind(chemin);
        if (it != lues.constEnd() && it->sure && it->empreinte == empreinte)
            return it->structure;
    }
    timespec maintenant{};
    clock_gettime(CLOCK_REALTIME, &maintenant);
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray contenu = f.readAll();
    constexpr qint64 Marge = 2000000000; // well above the file system's time grain
    const bool sure =
        nanosecondes(maintenant) - std::max(empreinte.modification, empreinte.changement) > Marge;
    std::lock_guard garde(verrou);
    TEntree& e = lues[chemin];
    if (!e.structure || e.contenu != contenu) {
        TStructureLue lue = analyserStructure(contenu);
        lue.vide = contenu.trimmed().isEmpty();
        lue.chemin = chemin;
        e.structure = std::make_shared<const TStructureLue>(std::move(lue));
    }
    e.contenu = contenu;
    e.empreinte = empreinte;
    e.sure = sure;
    return e.structure;
}

// The structure file named after an error about what it does not describe (a table, a field, a
// type), so that the file is blamed rather than the base.
QString fichierEnCause(std::recursive_mutex& scStructure,
                       const std::shared_ptr<const TStructureLue>& structure) {
    std::shared_ptr<const TStructureLue> lue;
    {
        std::lock_guard garde(scStructure);
        lue = structure;
    }
    if (!lue || lue->chemin.isEmpty())
        return QString();
    return (lue->absent ? QStringLiteral("\r\nFichier de structure absent : \"%1\"")
                        : QStringLiteral("\r\nFichier de structure : \"%1\""))
        .arg(lue->chemin);
}

// The field type of a structure TYPE name; false for a name that is not one.
bool typeStructure(const QString& typeChamp, TFieldType& type) {
    static const QList<QPair<QString, TFieldType>> table = {
        {QStringLiteral("VARCHAR"), ftString},     {QStringLiteral("MEMO"), ftWideMemo},
        {QStringLiteral("SMALLINT"), ftSmallint},  {QStringLiteral("INTEGER"), ftInteger},
        {QStringLiteral("BIGINT"), ftLargeint},    {QStringLiteral("AUTOINC"), ftAutoInc},
        {QStringLiteral("BOOLEAN"), ftBoolean},    {QStringLiteral("FLOAT"), ftFloat},
        {QStringLiteral("DOUBLE"), ftFloat},       {QStringLiteral("DECIMAL"), ftFloat},
        {QStringLiteral("TIMESTAMP"), ftDateTime}, {QStringLiteral("DATETIME"), ftDateTime},
        {QStringLiteral("DATE"), ftDateTime},      {QStringLiteral("BLOB"), ftBlob},
    };
    for (const auto& [nom, t] : table)
        if (nom == typeChamp) {
            type = t;
            return true;
        }
    return false;
}

QString typeNonGere(const QString& typeChamp) {
    return QStringLiteral("%1: %2").arg(typeChamp, QStringLiteral("Type de donnée non géré !"));
}

QStringList separer(const QString& texte) {
    QStringList r = texte.split(u';');
    while (!r.isEmpty() && r.last().isEmpty())
        r.removeLast();
    return r;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Tables and file

void TZuvDataBase::CreerTablesStructure() {
    tableStruct_ = std::make_unique<TMemDataSet>();
    tableStruct_->setObjectName(QStringLiteral("TableStruct"));
    for (const char* c : {"TABLE", "CHAMP", "TYPE"})
        tableStruct_->CreerChamp(QString::fromLatin1(c), ftString, 50);
    tableStruct_->CreerChamp(QStringLiteral("TAILLE"), ftString, 10);
    tableStruct_->CreerChamp(QStringLiteral("VIDE_AUTORISE"), ftString, 1);
    tableStruct_->CreerChamp(QStringLiteral("NULL_INTERDIT"), ftString, 1);
    tableStruct_->CreerChamp(QStringLiteral("DEFAUT"), ftWideMemo);
    tableStruct_->CreerChamp(QStringLiteral("ORDRE"), ftAutoInc);
    tableStruct_->IndexDefs = {
        {QStringLiteral("TableChampIndex"), QStringLiteral("TABLE;CHAMP"), 0, {}},
        {QStringLiteral("OrdreTableChampIndex"), QStringLiteral("ORDRE;TABLE;CHAMP"), 0, {}},
        {QStringLiteral("TableTypeIndex"), QStringLiteral("TABLE;TYPE"), 0, {}}};
    tableStruct_->Open();
    tableIndex_ = std::make_unique<TMemDataSet>();
    tableIndex_->setObjectName(QStringLiteral("TableIndex"));
    tableIndex_->CreerChamp(QStringLiteral("TABLE"), ftString, 50);
    tableIndex_->CreerChamp(QStringLiteral("INDEX"), ftString, 50);
    tableIndex_->CreerChamp(QStringLiteral("PROP"), ftString, 1);
    tableIndex_->CreerChamp(QStringLiteral("TRI"), ftWideMemo);
    tableIndex_->CreerChamp(QStringLiteral("CHAMPS"), ftWideMemo);
    tableIndex_->IndexDefs = {{QStringLiteral("PropIndex"), QStringLiteral("TABLE;PROP"), 0, {}}};
    tableIndex_->Open();
}

void TZuvDataBase::LibererStructure() {
    std::scoped_lock verrous(scIndex_, scStructure_);
    tableStruct_.reset();
    tableIndex_.reset();
    structureLue_.reset();
}

TMemDataSet& TZuvDataBase::TableStruct() {
    if (!tableStruct_)
        RemplirTablesStructure();
    return *tableStruct_;
}

TMemDataSet& TZuvDataBase::TableIndex() {
    if (!tableIndex_)
        RemplirTablesStructure();
    return *tableIndex_;
}

void TZuvDataBase::RemplirTablesStructure() {
    std::scoped_lock verrous(scIndex_, scStructure_);
    if (!structureLue_)
        ChargerStructure();
    const std::shared_ptr<const TStructureLue> lue = structureLue_;
    CreerTablesStructure();
    TMemDataSet& ts = *tableStruct_;
    TMemDataSet& ti = *tableIndex_;
    ts.DesactiverIndex();
    ti.DesactiverIndex();
    const auto reactiver = qScopeGuard([&ts, &ti] {
        ts.ActiverIndex();
        ti.ActiverIndex();
    });
    for (const auto& champ : lue->champs) {
        ts.Append();
        for (int i = 0; i < 7; ++i)
            ts.Fields(i)->SetAsString(champ[i]);
        ts.Post();
    }
    for (const auto& index : lue->index) {
        ti.Append();
        for (int i = 0; i < 5; ++i)
            ti.Fields(i)->SetAsString(index[i]);
        ti.Post();
    }
}

void TZuvDataBase::ChargerStructure() {
    std::scoped_lock verrous(scIndex_, scStructure_);
    // The tables are filled from what is read when first used (most openings never look).
    tableStruct_.reset();
    tableIndex_.reset();
    static const auto vide = std::make_shared<const TStructureLue>();
    structureLue_ = vide;
    numVersionFichierStruct_ = -1;
    // The file as named, in the structure folder; else the computed name ("DB_" added). Both
    // names are tried as spelled before a folder is read for another case.
    const QString dossier =
        repertoireStructure_.trimmed().isEmpty()
            ? (QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString())
            : repertoireStructure_;
    QString nom = NomFichierStruct();
    const bool prefixe = nom.size() > 3 && !nom.startsWith(QStringLiteral("DB_"), Qt::CaseInsensitive);
    if (prefixe)
        nom = QStringLiteral("DB_") + nom;
    bool fichier = false;
    std::shared_ptr<const TStructureLue> lue;
    // (a name that comes to the same as the one just tried is not looked up twice)
    const bool nomme = !nomFichierStruct_.isEmpty();
    const bool memeNom = nomme && repertoireStructure_ == dossier && nomFichierStruct_ == nom;
    if (nomme)
        lue = structureLue(repertoireStructure_ + u'/' + nomFichierStruct_, fichier);
    if (!fichier) {
        const QString calcule = JoindreChemin(dossier, nom);
        if (!nomme || calcule != repertoireStructure_ + u'/' + nomFichierStruct_)
            lue = structureLue(calcule, fichier);
        bool parCalcul = fichier;
        if (!fichier && nomme)
            lue = structureLue(TrouverFichierSansCasse(repertoireStructure_, nomFichierStruct_), fichier);
        if (!fichier) {
            if (!memeNom)
                lue = structureLue(TrouverFichierSansCasse(dossier, nom), fichier);
            parCalcul = true;
        }
        if (parCalcul && prefixe)
            nomFichierStruct_ = nom;
    }
    if (!lue) {
        // A missing structure file is no error; it is named when a table is looked for in vain.
        auto absente = std::make_shared<TStructureLue>();
        absente->absent = true;
        absente->chemin = JoindreChemin(dossier, nom);
        structureLue_ = std::move(absente);
        return;
    }
    // Random bytes or another kind of file: refused by its name, rather than every table of the
    // base being reported missing later.
    if (!lue->reconnu && !lue->vide)
        throw TZuvDALException(QStringLiteral("Fichier de structure \"%1\" illisible !").arg(lue->chemin));
    structureLue_ = std::move(lue);
    ListeTables.append(structureLue_->tables);
    numVersionFichierStruct_ = structureLue_->version;
}

// ---------------------------------------------------------------------------------------------
// Lookups

bool TZuvDataBase::StructureTableExiste(const QString& table) {
    std::lock_guard garde(scStructure_);
    return TableStruct().Locate(QStringLiteral("TABLE"), table.toUpper());
}

bool TZuvDataBase::StructureChampExiste(const QString& champ, const QString& table) {
    std::lock_guard garde(scStructure_);
    TMemDataSet& t = TableStruct();
    t.SetIndexName(QStringLiteral("TableChampIndex"));
    return t.FindKey({table.toUpper(), champ.toUpper()});
}

TFieldType TZuvDataBase::ObtenirTypeChamp(const QString& typeChamp) {
    TFieldType type = ftUnknown;
    if (!typeStructure(typeChamp, type))
        throw TZuvDALException(typeNonGere(typeChamp));
    return type;
}

QString TZuvDataBase::NomTypeChamp(TFieldType type) {
    switch (type) {
    case ftString:
    case ftWideString:
        return QStringLiteral("VARCHAR");
    case ftMemo:
    case ftWideMemo:
        return QStringLiteral("MEMO");
    case ftSmallint:
    case ftWord:
        return QStringLiteral("SMALLINT");
    case ftInteger:
        return QStringLiteral("INTEGER");
    case ftLargeint:
        return QStringLiteral("BIGINT");
    case ftAutoInc:
        return QStringLiteral("AUTOINC");
    case ftBoolean:
        return QStringLiteral("BOOLEAN");
    case ftFloat:
        return QStringLiteral("FLOAT");
    case ftDateTime:
        return QStringLiteral("TIMESTAMP");
    default: {
        static const char* const noms[] = {
            "ftUnknown", "ftString",   "ftWideString", "ftSmallint", "ftInteger", "ftWord",
            "ftBoolean", "ftFloat",    "ftCurrency",   "ftDate",     "ftTime",    "ftDateTime",
            "ftAutoInc", "ftLargeint", "ftMemo",       "ftWideMemo", "ftBlob"};
        throw TZuvDALException(
            QStringLiteral("%1 n'est pas un DataType connue !").arg(QString::fromLatin1(noms[type])));
    }
    }
}

QString TZuvDataBase::FichierStructureEnCause() {
    return fichierEnCause(scStructure_, structureLue_);
}

TFieldType TZuvDataBase::ObtenirTypeChamp(const QString& table, const QString& champ) {
    QString type;
    {
        std::lock_guard garde(scStructure_);
        TMemDataSet& t = TableStruct();
        t.SetIndexName(QStringLiteral("TableChampIndex"));
        if (!t.FindKey({table.toUpper(), champ.toUpper()}))
            throw TZuvDALException(QStringLiteral("%1: type de champ non trouvé !").arg(champ) +
                                   fichierEnCause(scStructure_, structureLue_));
        type = valeur(t, "TYPE");
    }
    TFieldType resultat = ftUnknown;
    if (!typeStructure(type, resultat))
        throw TZuvDALException(typeNonGere(type) + fichierEnCause(scStructure_, structureLue_));
    return resultat;
}

bool TZuvDataBase::ChaineVideAutorisee(const QString& table, const QString& champ) {
    std::lock_guard garde(scStructure_);
    TMemDataSet& t = TableStruct();
    t.SetIndexName(QStringLiteral("TableChampIndex"));
    return !t.FindKey({table.toUpper(), champ.toUpper()}) ||
           valeur(t, "VIDE_AUTORISE") == QStringLiteral("O");
}

bool TZuvDataBase::NullInterdit(const QString& table, const QString& champ) {
    std::lock_guard garde(scStructure_);
    TMemDataSet& t = TableStruct();
    t.SetIndexName(QStringLiteral("TableChampIndex"));
    return !t.FindKey({table.toUpper(), champ.toUpper()}) ||
           valeur(t, "NULL_INTERDIT") == QStringLiteral("O");
}

QString TZuvDataBase::ObtenirChampAutoInc(const QString& table) {
    std::lock_guard garde(scStructure_);
    TMemDataSet& t = TableStruct();
    t.SetIndexName(QStringLiteral("TableTypeIndex"));
    return t.FindKey({table.toUpper(), QStringLiteral("AUTOINC")}) ? valeur(t, "CHAMP") : QString();
}

QString TZuvDataBase::ObtenirIndexClePrimaire(const QString& table) {
    std::lock_guard garde(scIndex_);
    TMemDataSet& t = TableIndex();
    t.SetIndexName(QStringLiteral("PropIndex"));
    return t.FindKey({table.toUpper(), QStringLiteral("P")}) ? valeur(t, "INDEX") : QString();
}

QString TZuvDataBase::ObtenirChampsClePrimaire(const QString& table) {
    std::lock_guard garde(scIndex_);
    TMemDataSet& t = TableIndex();
    t.SetIndexName(QStringLiteral("PropIndex"));
    return t.FindKey({table.toUpper(), QStringLiteral("P")}) ? valeur(t, "CHAMPS") : QString();
}

bool TZuvDataBase::ChampClePrimaire(const QString& table, const QString& champ) {
    const QStringList cles = separer(ObtenirChampsClePrimaire(table));
    return cles.contains(champ.trimmed(), Qt::CaseInsensitive);
}

bool TZuvDataBase::ExisteIndexUnique(const QString& table) {
    std::lock_guard garde(scIndex_);
    TMemDataSet& t = TableIndex();
    t.SetIndexName(QStringLiteral("PropIndex"));
    return t.FindKey({table.toUpper(), QStringLiteral("U")});
}

bool TZuvDataBase::ChampBoolean(const QString& nomChamp) {
    std::lock_guard garde(scStructure_);
    TMemDataSet& t = TableStruct();
    int booleens = 0, autres = 0;
    pourChaqueLigne(t, "CHAMP", nomChamp,
                    [&] { (valeur(t, "TYPE") == QStringLiteral("BOOLEAN") ? booleens : autres)++; });
    if (booleens > 0 && autres > 0)
        EcrireLigneErreur(QStringLiteral("Champ \"%1\" peut être de plusieurs types !").arg(nomChamp));
    return booleens > 0 && autres == 0;
}

namespace {

QStringList champsDesIndex(TMemDataSet& ti, const QString& table, TZuvDataSet& ds, bool clesSeulement) {
    QStringList r;
    pourChaqueLigne(ti, "TABLE", table, [&] {
        const QString prop = valeur(ti, "PROP");
        if (clesSeulement && prop != QStringLiteral("P") && prop != QStringLiteral("U"))
            return;
        for (const QString& c : separer(valeur(ti, "CHAMPS")))
            if (ds.FindField(c) && !r.contains(c, Qt::CaseInsensitive))
                r << c;
    });
    return r;
}

} // namespace

QStringList TZuvDataBase::ObtenirListeCleUnique(TZuvDataSet& ds) {
    std::lock_guard garde(scIndex_);
    return champsDesIndex(TableIndex(), ds.NomTable(false).toUpper(), ds, true);
}

QStringList TZuvDataBase::ObtenirListeChampsIndex(TZuvDataSet& ds) {
    std::lock_guard garde(scIndex_);
    return champsDesIndex(TableIndex(), ds.NomTable(false).toUpper(), ds, false);
}

void TZuvDataBase::AjouterStructureTable(const QString& table, const QString& champ, int taille,
                                         TFieldType type, bool videAutorise, bool nullInterdit) {
    const QString nomType = NomTypeChamp(type);
    std::lock_guard garde(scStructure_);
    TMemDataSet& t = TableStruct();
    t.Append();
    t.FieldByName(QStringLiteral("TABLE"))->SetAsString(table);
    t.FieldByName(QStringLiteral("CHAMP"))->SetAsString(champ);
    t.FieldByName(QStringLiteral("TYPE"))->SetAsString(nomType);
    t.FieldByName(QStringLiteral("TAILLE"))->SetAsString(QString::number(taille));
    t.FieldByName(QStringLiteral("VIDE_AUTORISE"))
        ->SetAsString(videAutorise ? QStringLiteral("O") : QStringLiteral("N"));
    t.FieldByName(QStringLiteral("NULL_INTERDIT"))
        ->SetAsString(nullInterdit ? QStringLiteral("O") : QStringLiteral("N"));
    t.Post();
}

void TZuvDataBase::AjouterStructureIndex(const QString& table, const QString& nomIndex, const QString& prop,
                                         const QString& tri, const QString& champs) {
    std::lock_guard garde(scIndex_);
    TMemDataSet& t = TableIndex();
    t.AppendRecord({table, nomIndex, prop, tri, champs});
}

void TZuvDataBase::SupprimerStructureTable(const QString& table) {
    std::lock_guard garde(scStructure_);
    TMemDataSet& t = TableStruct();
    t.First();
    while (!t.Eof())
        valeur(t, "TABLE") == table ? t.Delete() : t.Next();
}

void TZuvDataBase::SupprimerStructureIndex(const QString& table) {
    std::lock_guard garde(scIndex_);
    TMemDataSet& t = TableIndex();
    t.First();
    while (!t.Eof())
        valeur(t, "TABLE") == table ? t.Delete() : t.Next();
}

// ---------------------------------------------------------------------------------------------
// Fields and indexes of datasets

TField* TZuvDataBase::CreerChamp(TMemDataSet& ds, TFieldType type, const QString& libelle, const QString& nom,
                                 int taille, bool champVisible, bool requis) {
    TFieldType classe = type;
    int tailleChamp = 0;
    switch (type) {
    case ftString:
    case ftWideString:
        classe = taille < 256 ? ftString : ftWideMemo;
        tailleChamp = taille < 256 ? taille : 0;
        break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftAutoInc:
    case ftBlob:
    case ftLargeint:
    case ftWideMemo:
        break;
    case ftDate:
    case ftDateTime:
        classe = ftDateTime;
        break;
    default:
        throw TZuvDALException(QStringLiteral("Type de donnée non géré !"));
    }
    TField* f = ds.CreerChamp(nom, classe, tailleChamp);
    if (moteur_ && AccesMoteur::Classe(*moteur_)->genre == TGenreMoteur::SQLite) {
        // SQLite keeps dates as texts "yyyy-mm-dd[ time]" and some integers where dates are read.
        if (classe == ftWideMemo)
            f->LireDateHeure = [](const TField& c) {
                const QString t = c.AsString().section(u' ', 0, 0);
                const QStringList p = t.split(u'-');
                const QDate d(p.value(0).toInt(), p.value(1).toInt(), p.value(2).toInt());
                return d.isValid() ? DateEnJour(d) : 0.0;
            };
        else if (classe == ftInteger)
            f->LireDateHeure = [](const TField& c) -> double {
                if (c.IsNull() || c.AsLargeInt() == 0)
                    return 0.0;
                throw TZuvDALException(QStringLiteral("Impossible de lire un champ Integer au format Date"));
            };
    }
    f->Required = requis;
    f->SetDisplayLabel(libelle);
    f->Visible = champVisible;
    return f;
}

namespace {

QString nomDataSetOuTable(TZuvDataSet& ds) {
    return ds.Name().isEmpty() ? ds.NomTable(false) : ds.Name();
}

} // namespace

void TZuvDataBase::CreerChampsPersistantsTable(TZuvDataSet& ds) {
    const QString table = ds.NomTable(false).toUpper();
    struct Ligne {
        QString champ, type;
        int taille;
    };
    QList<Ligne> lignes;
    {
        std::lock_guard garde(scStructure_);
        TMemDataSet& t = TableStruct();
        t.SetIndexName(QStringLiteral("OrdreTableChampIndex"));
        pourChaqueLigne(t, "TABLE", table, [&] {
            lignes.append({valeur(t, "CHAMP"), valeur(t, "TYPE"), valeur(t, "TAILLE").toInt()});
        });
    }
    if (lignes.isEmpty())
        throw TZuvDALException(
            QStringLiteral("Table \"%1\" inexistante dans la base de données !").arg(ds.NomTable(false)) +
            fichierEnCause(scStructure_, structureLue_));
    for (const Ligne& l : lignes) {
        TFieldType type = ftUnknown;
        if (!typeStructure(l.type, type))
            throw TZuvDALException(typeNonGere(l.type) + fichierEnCause(scStructure_, structureLue_));
        CreerChamp(ds, type, l.champ, l.champ, l.taille, true, false);
    }
}

void TZuvDataBase::CreerChampsPersistantsTable(TZuvDataSet& ds, const QStringList& champs) {
    const QString table = ds.NomTable(false);
    for (const QString& c : champs) {
        if (!StructureChampExiste(c, table))
            throw TZuvDALException(
                QStringLiteral("%1: Champ '%2' non trouvé.").arg(nomDataSetOuTable(ds), c) +
                fichierEnCause(scStructure_, structureLue_));
        QString taille;
        {
            std::lock_guard garde(scStructure_);
            taille = valeur(TableStruct(), "TAILLE");
        }
        CreerChamp(ds, ObtenirTypeChamp(table, c), c.toUpper(), c.toUpper(), taille.toInt(), true, false);
    }
}

void TZuvDataBase::CreerChampsPersistantsTableListe(TZuvDataSet& ds, const QString& texteListe) {
    const QString table = ds.NomTable(false);
    for (QString c : QString(texteListe).replace(u';', u',').split(u',', Qt::SkipEmptyParts)) {
        c = c.trimmed();
        if (c.isEmpty() || !StructureChampExiste(c, table))
            continue;
        CreerChampsPersistantsTable(ds, QStringList{c});
    }
}

void TZuvDataBase::AjouterChampsIndexInvisible(TZuvDataSet& ds, const QString& tableDonnee) {
    const QString table = tableDonnee.isEmpty() ? ds.NomTable(false).toUpper() : tableDonnee;
    QStringList champs;
    {
        std::lock_guard garde(scIndex_);
        TMemDataSet& ti = TableIndex();
        pourChaqueLigne(ti, "TABLE", table, [&] {
            for (const QString& c : separer(valeur(ti, "CHAMPS")))
                if (!champs.contains(c, Qt::CaseInsensitive))
                    champs << c;
        });
    }
    for (const QString& c : champs) {
        if (ds.FindField(c) || !StructureChampExiste(c, table))
            continue;
        QString taille;
        {
            std::lock_guard garde(scStructure_);
            taille = valeur(TableStruct(), "TAILLE");
        }
        CreerChamp(ds, ObtenirTypeChamp(table, c), c, c, taille.toInt(), false, false);
    }
}

void TZuvDataBase::AjouterChampsClePrimaireInvisible(TZuvDataSet& ds, const QString& table) {
    const QStringList cles = separer(ObtenirChampsClePrimaire(table));
    if (cles.isEmpty())
        throw TZuvDALException(
            QStringLiteral("Pas de clé primaire trouvée dans la table: \"%1\" !").arg(table));
    for (const QString& c : cles) {
        if (ds.FindField(c))
            continue;
        if (!StructureChampExiste(c, table))
            throw TZuvDALException(
                QStringLiteral("Le champ \"%1\" de la table \"%2\" n'existe pas dans la structure !")
                    .arg(c, table));
        QString taille;
        {
            std::lock_guard garde(scStructure_);
            taille = valeur(TableStruct(), "TAILLE");
        }
        CreerChamp(ds, ObtenirTypeChamp(table, c), c, c, taille.toInt(), false, false);
    }
}

void TZuvDataBase::AjouterIndex(TZuvDataSet& ds, const QString& table, bool declarerPropUnique) {
    struct LigneIndex {
        QString nom, prop, champs;
        QStringList tri;
    };
    QList<LigneIndex> lignes;
    {
        std::lock_guard garde(scIndex_);
        TMemDataSet& ti = TableIndex();
        pourChaqueLigne(ti, "TABLE", table.toUpper(), [&] {
            lignes.append({valeur(ti, "INDEX"), valeur(ti, "PROP"), valeur(ti, "CHAMPS"),
                           valeur(ti, "TRI").split(u';')});
        });
    }
    for (const LigneIndex& l : lignes) {
        auto existant = std::find_if(ds.IndexDefs.begin(), ds.IndexDefs.end(), [&](const TIndexDef& d) {
            return d.Name.compare(l.nom, Qt::CaseInsensitive) == 0;
        });
        if (existant != ds.IndexDefs.end()) {
            if (existant->Fields.compare(l.champs, Qt::CaseInsensitive) == 0)
                continue;
            const QString nom = existant->Name;
            if (ds.Active())
                ds.DeleteIndex(nom);
            else
                ds.IndexDefs.erase(existant);
        }
        const QStringList champs = separer(l.champs);
        if (!std::all_of(champs.begin(), champs.end(),
                         [&](const QString& c) { return ds.FindField(c) != nullptr; }))
            continue;
        QStringList desc;
        for (int i = 0; i < champs.size(); ++i)
            if (l.tri.value(i) == QStringLiteral("D") && ds.FindField(champs[i])->DataType() != ftBoolean)
                desc << champs[i];
        TIndexOptions options = 0;
        if (!desc.isEmpty())
            options |= ixDescending;
        if (l.prop == QStringLiteral("P"))
            options |= ixPrimary;
        if (declarerPropUnique && (l.prop == QStringLiteral("P") || l.prop == QStringLiteral("U")))
            options |= ixUnique;
        if (ds.Active())
            ds.AddIndex(l.nom, l.champs, options, desc.join(u';'));
        else
            ds.IndexDefs.push_back({l.nom, l.champs, options, desc.join(u';')});
    }
}

void TZuvDataBase::AttribuerTailleChamps(TZuvDataSet& ds) {
    const QString table = ds.NomTable(false);
    for (int i = 0; i < ds.FieldCount(); ++i) {
        TField* f = ds.Fields(i);
        if (f->FieldKind() != fkData)
            continue;
        if (!StructureChampExiste(f->FieldName(), table))
            throw TZuvDALException(
                QStringLiteral("%1: Champ '%2' non trouvé.").arg(nomDataSetOuTable(ds), f->FieldName()) +
                fichierEnCause(scStructure_, structureLue_));
        if (f->DataType() != ftString && f->DataType() != ftWideString)
            continue;
        int taille;
        {
            std::lock_guard garde(scStructure_);
            taille = valeur(TableStruct(), "TAILLE").toInt();
        }
        if (f->Size() == taille)
            continue;
        if (!ds.AutoTailleChamp())
            throw TZuvDALException(
                QStringLiteral("Champ persistant \"%1\" a une taille incorrecte !").arg(f->FieldName()));
        f->SetSize(taille);
    }
}

void TZuvDataBase::AjouterValeursParDefaut(TZuvDataSet& ds) {
    const QString table = ds.NomTable(false);
    for (int i = 0; i < ds.FieldCount(); ++i) {
        TField* f = ds.Fields(i);
        if (!StructureChampExiste(f->FieldName(), table))
            continue;
        QString defaut;
        {
            std::lock_guard garde(scStructure_);
            defaut = valeur(TableStruct(), "DEFAUT");
        }
        if (f->DataType() == ftBoolean)
            f->DefaultExpression = defaut.compare(QStringLiteral("VRAI"), Qt::CaseInsensitive) == 0
                                       ? QStringLiteral("True")
                                       : QStringLiteral("False");
        else if (defaut.isEmpty() || defaut.compare(QStringLiteral("NULL"), Qt::CaseInsensitive) == 0)
            f->DefaultExpression = QStringLiteral("NULL");
        else if (defaut == QStringLiteral("\"\""))
            f->DefaultExpression.clear();
        else
            f->DefaultExpression = defaut;
    }
}

void TZuvDataBase::VerifierNomChampsCalcule(TZuvDataSet& ds) {
    const QString table = ds.NomTable(false);
    for (int i = 0; i < ds.FieldCount(); ++i) {
        TField* f = ds.Fields(i);
        if (f->FieldKind() == fkCalculated && StructureChampExiste(f->FieldName(), table))
            throw TZuvDALException(
                QStringLiteral("Champ calculé \"%1\" a le même nom que un champ de la table \"%2\" !")
                    .arg(f->FieldName(), table));
    }
}

// ---------------------------------------------------------------------------------------------
// Table cache

bool TZuvDataBase::AutoriserCache(const QString& table) const {
    return !TablesPasMettreEnCache.contains(table, Qt::CaseInsensitive) &&
           !TablesPasMettreEnCache.contains(QStringLiteral("*"));
}

bool TZuvDataBase::TableIndexEnCache(const QString& table) {
    auto it = cache_.find(table.toUpper());
    if (it == cache_.end())
        return false;
    if (!it->second->Active()) {
        cache_.erase(it);
        return false;
    }
    return true;
}

TMemDataSet* TZuvDataBase::ObtenirTableIndexEnCache(const QString& table) {
    return TableIndexEnCache(table) ? cache_[table.toUpper()].get() : nullptr;
}

void TZuvDataBase::AjouterTableIndexEnCache(TZuvDataSet& ds, const QStringList& listeIndex,
                                            const QString& champsClePrimaire) {
    auto t = std::make_unique<TMemDataSet>();
    t->setObjectName(QStringLiteral("TableCache") + ds.NomTable(false));
    std::vector<std::pair<TField*, TField*>> paires;
    for (const QString& nom : listeIndex) {
        TField* source = ds.FieldByName(nom);
        TField* f = t->CreerChamp(source->FieldName(), source->DataType(), source->Size());
        f->SetDisplayLabel(source->DisplayLabel());
        paires.emplace_back(source, f);
    }
    t->Open();
    const TBookmark marque = ds.GetBookmark();
    ds.DisableControls();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        t->Append();
        for (auto& [source, dest] : paires)
            dest->EcrireValeur(source->Valeur());
        t->Post();
    }
    if (marque.Valide() && ds.BookmarkValid(marque))
        ds.GotoBookmark(marque);
    ds.EnableControls();
    t->AddIndex(kIndexClePrimaire, champsClePrimaire, ixPrimary | ixUnique);
    t->SetIndexName(kIndexClePrimaire);
    cache_[ds.NomTable(false).toUpper()] = std::move(t);
}

void TZuvDataBase::AjouterEnregTableEnCache(TZuvDataSet& ds) {
    TMemDataSet* t = ObtenirTableIndexEnCache(ds.NomTable(false));
    if (!t)
        return;
    t->Append();
    for (int i = 0; i < t->FieldCount(); ++i)
        if (TField* source = ds.FindField(t->Fields(i)->FieldName()))
            t->Fields(i)->EcrireValeur(source->Valeur());
    t->Post();
}

void TZuvDataBase::AjouterEnregTableEnCache(TZuvDataSet& ds, const QVariantList& valeurs) {
    TMemDataSet* t = ObtenirTableIndexEnCache(ds.NomTable(false));
    if (!t)
        return;
    t->Append();
    for (int i = 0; i < t->FieldCount(); ++i)
        if (TField* source = ds.FindField(t->Fields(i)->FieldName());
            source && source->Index() < valeurs.size())
            t->Fields(i)->SetValue(valeurs[source->Index()]);
    t->Post();
}

void TZuvDataBase::ChercherCle(TMemDataSet& t, const QString& nomTable, const QStringList& valeurs) {
    if (valeurs.isEmpty() || valeurs.size() > 4)
        throw TZuvDALException(
            QStringLiteral(
                "La recherche d'enregistrement dépasse la limite de champs pour la clé primaire (%1)!")
                .arg(valeurs.size()));
    const std::vector<TField*> champs = t.ChampsListe(t.IndexFieldNames());
    QVariantList cles;
    for (int i = 0; i < valeurs.size(); ++i) {
        QString v = valeurs[i];
        if (size_t(i) < champs.size() && champs[size_t(i)]->DataType() == ftBoolean) {
            if (v.compare(QStringLiteral("VRAI"), Qt::CaseInsensitive) == 0)
                v = QStringLiteral("TRUE");
            else if (v.compare(QStringLiteral("FAUX"), Qt::CaseInsensitive) == 0)
                v = QStringLiteral("FALSE");
        }
        cles << v;
    }
    if (!t.FindKey(cles))
        throw TZuvDALException(QStringLiteral("Enregistrement introuvable dans la table \"%1\" du cache !\r\n"
                                              "L'enregistrement peut avoir été modifié/supprimé !")
                                   .arg(nomTable));
}

void TZuvDataBase::ModifierEnregTableEnCache(TZuvDataSet& ds, const QStringList& valeurClePrimaire) {
    TMemDataSet* t = ObtenirTableIndexEnCache(ds.NomTable(false));
    if (!t)
        return;
    ChercherCle(*t, ds.NomTable(false), valeurClePrimaire);
    t->Edit();
    for (int i = 0; i < t->FieldCount(); ++i)
        if (TField* source = ds.FindField(t->Fields(i)->FieldName()))
            t->Fields(i)->EcrireValeur(source->Valeur());
    t->Post();
}

void TZuvDataBase::SupprimerEnregTableEnCache(const QString& table, const QStringList& valeurClePrimaire) {
    TMemDataSet* t = ObtenirTableIndexEnCache(table);
    if (!t)
        return;
    ChercherCle(*t, table, valeurClePrimaire);
    t->Delete();
}

void TZuvDataBase::VerifierEnregCacheExiste(const QString& table, const QStringList& valeurClePrimaire) {
    if (TMemDataSet* t = ObtenirTableIndexEnCache(table))
        ChercherCle(*t, table, valeurClePrimaire);
}

void TZuvDataBase::SupprimerTableIndexEnCache(const QString& tables) {
    for (const QString& t : tables.split(u',', Qt::SkipEmptyParts))
        cache_.erase(t.trimmed().toUpper());
}
