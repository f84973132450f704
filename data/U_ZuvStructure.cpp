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

// A structure file as read. Once shared it never changes: every component naming the file uses
// the same one, and a component that changes its structure works on a copy of its own.
struct TStructureLue {
    // Stays -1 until a #STRUCTURE header is read. A header without "VERSION:" gives 0, and one
    // whose number can't be read gives -1 again.
    int version = -1;
    std::vector<std::array<QString, 7>>
        champs; // TABLE, CHAMP, TYPE, TAILLE, VIDE_AUTORISE, NULL_INTERDIT, DEFAUT
    std::vector<std::array<QString, 5>> index; // TABLE, INDEX, PROP, TRI, CHAMPS
    QStringList tables;
    bool reconnu = false; // a section header or a field line was met
    bool vide = true;     // nothing but blanks
    bool absent = false;  // no file was found: chemin is the one looked for
    QString chemin;       // the file it was read from

    // The lookups of the rows, each group made when a lookup first needs it (a copy makes its own).
    struct TRecherches {
        // A once_flag can be neither copied nor reset. This is why the copy constructor below
        // copies nothing, and why ChangerStructure destroys and rebuilds this whole object instead
        // of clearing the maps.
        std::once_flag champsFaits, indexFaits;
        QHash<QString, std::vector<int>> champsParTable;      // TABLE -> its rows, in file order
        QHash<std::pair<QString, QString>, int> champ;        // (TABLE, CHAMP) -> its first row
        QHash<QString, int> autoInc;                          // TABLE -> its first AUTOINC row
        QHash<QString, std::vector<int>> indexParTable;       // TABLE -> its index rows, in order
        QHash<std::pair<QString, QString>, int> indexParProp; // (TABLE, PROP) -> its first row
        TRecherches() = default;
        // Deliberately empty: a copied structure starts with unset flags and empty maps, so its
        // first lookup indexes the rows it has by then. Copied maps would hold row numbers that
        // the change to the copy may have made wrong.
        TRecherches(const TRecherches&) {}
        TRecherches& operator=(const TRecherches&) = delete;
    };
    // Mutable so that a lookup on a shared const structure can still fill the maps. call_once lets
    // several threads make that first lookup at the same time: one fills, the others wait for it.
    mutable TRecherches recherches;

    // The maps hold positions in champs, not pointers. They are right only while the rows are
    // neither added to nor removed, so a change to champs must come before the first lookup or be
    // followed by a rebuild of recherches.
    const TRecherches& rechercheChamps() const {
        std::call_once(recherches.champsFaits, [this] {
            for (int i = 0; i < int(champs.size()); ++i) {
                const auto& c = champs[size_t(i)];
                recherches.champsParTable[c[0]].push_back(i);
                // QHash::insert replaces the value of an existing key, so without this test the
                // last row of a repeated field would win.
                if (!recherches.champ.contains({c[0], c[1]})) // the first row of a pair counts
                    recherches.champ.insert({c[0], c[1]}, i);
                if (c[2] == QLatin1String("AUTOINC") && !recherches.autoInc.contains(c[0]))
                    recherches.autoInc.insert(c[0], i);
            }
        });
        return recherches;
    }
    const TRecherches& rechercheIndex() const {
        std::call_once(recherches.indexFaits, [this] {
            for (int i = 0; i < int(index.size()); ++i) {
                const auto& x = index[size_t(i)];
                recherches.indexParTable[x[0]].push_back(i);
                if (!recherches.indexParProp.contains({x[0], x[2]}))
                    recherches.indexParProp.insert({x[0], x[2]}, i);
            }
        });
        return recherches;
    }
    // The row of a field of a table (names as stored), null when not described.
    const std::array<QString, 7>* ligneChamp(const QString& table, const QString& nom) const {
        const auto& r = rechercheChamps();
        const auto it = r.champ.constFind({table, nom});
        return it == r.champ.constEnd() ? nullptr : &champs[size_t(*it)];
    }
    // The first index row of a table with this property, null when none.
    const std::array<QString, 5>* ligneIndex(const QString& table, const QString& prop) const {
        const auto& r = rechercheIndex();
        const auto it = r.indexParProp.constFind({table, prop});
        return it == r.indexParProp.constEnd() ? nullptr : &index[size_t(*it)];
    }
    // Calls f with a reference to each field row of the table, in file order, and does nothing for
    // an unknown table. The reference is good only while the structure is held, so f must copy
    // what it wants to keep.
    template <class F> void pourChaqueChamp(const QString& table, F&& f) const {
        const auto& r = rechercheChamps();
        if (const auto it = r.champsParTable.constFind(table); it != r.champsParTable.constEnd())
            for (int i : *it)
                f(champs[size_t(i)]);
    }
    template <class F> void pourChaqueIndex(const QString& table, F&& f) const {
        const auto& r = rechercheIndex();
        if (const auto it = r.indexParTable.constFind(table); it != r.indexParTable.constEnd())
            for (int i : *it)
                f(index[size_t(i)]);
    }
};

namespace {

// The widths of the structure tables' columns (0: a memo): a longer text is cut to its column's
// width, as the tables have always kept it.
constexpr int LargeursChamps[7] = {50, 50, 50, 10, 1, 1, 0};
// PROP keeps one letter, so "PRIMARY" is stored as "P", the value the key lookups compare with.
constexpr int LargeursIndex[5] = {50, 50, 1, 0, 0};

// Works on its own copy of the row and returns it, cut where a width is given. With
// LargeursChamps, "OUI" in VIDE_AUTORISE becomes "O", the only form ChaineVideAutorisee and
// NullInterdit take as a yes.
template <size_t N> std::array<QString, N> ligneCoupee(std::array<QString, N> l, const int (&largeurs)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (largeurs[i] > 0 && l[i].size() > largeurs[i])
            l[i].truncate(largeurs[i]);
    return l;
}

TStructureLue analyserStructure(const QByteArray& contenu) {
    TStructureLue r;
    // The section decides how the next lines are read, and it starts as Structure, so rows placed
    // before any header are taken as field rows. Header lines only switch the section and never
    // become rows themselves.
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
                // 8 is the length of "VERSION:". "#STRUCTURE VERSION:12" gives 12; anything after
                // the number other than blanks makes the conversion fail and gives -1.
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
            // Columns missing at the end of the line read as empty. The first six are put in upper
            // case because the lookups search with upper-case names and the types are compared
            // exactly; DEFAUT keeps its case since it can hold a literal text.
            std::array<QString, 7> champ;
            for (int i = 0; i < 6; ++i)
                champ[i] = c.value(i).toUpper();
            champ[6] = c.value(6);
            // One plausible line is enough to accept the file: at least six columns, the first
            // three being non-empty words of letters, digits or underscores.
            // "CLIENT;NOM;VARCHAR;50;O;N" passes. A line that fails is still kept as a row; it
            // just doesn't count as proof that this is a structure file.
            r.reconnu = r.reconnu ||
                        (c.size() >= 6 && std::all_of(champ.begin(), champ.begin() + 3, [](const QString& n) {
                             return !n.isEmpty() && std::all_of(n.begin(), n.end(), [](QChar x) {
                                 return x.isLetterOrNumber() || x == u'_';
                             });
                         }));
            r.champs.push_back(ligneCoupee(std::move(champ), LargeursChamps));
        } else if (section == Index) {
            // From the fourth column on, field names and sort letters alternate. "T;PK;P;A;C;B;D"
            // gives champs "A;B" and tri "C;D;": only champs loses its last separator. The extra
            // empty element in tri does no harm, as AjouterIndex reads it by field position.
            QString champs, tri;
            for (int i = 3; i < c.size(); i += 2) {
                champs += c.at(i) + u';';
                tri += c.value(i + 1) + u';';
            }
            champs.chop(champs.isEmpty() ? 0 : 1);
            r.index.push_back(
                ligneCoupee<5>({c.value(0), c.value(1), c.value(2), tri, champs}, LargeursIndex));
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
    // Device and inode show that another file took the place of the one read, even with the same
    // size and date. The change time shows a rewrite after which the modification time was put
    // back. A size of -1 matches no real file.
    dev_t peripherique = 0;
    ino_t inode = 0;
    off_t taille = -1;
    qint64 modification = 0, changement = 0; // nanoseconds
    bool operator==(const TEmpreinteFichier&) const = default;
};

// One 64-bit count makes the times comparable and subtractable. It overflows only for dates after
// the year 2262.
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
    // Guards lues, which all components of the process share. It is released while the file is
    // read and the structure checked for, so two threads may read the same file at once; the
    // second then finds equal content and keeps the structure already stored.
    static std::mutex verrou;
    static QHash<QString, TEntree> lues;
    const QByteArray nom = QFile::encodeName(chemin);
    struct stat st {};
    // A folder or a missing path gives false, which tells ChargerStructure to try another name.
    // When this is true and the result is still null, the file exists but could not be opened, and
    // no other name is tried.
    fichier = ::stat(nom.constData(), &st) == 0 && S_ISREG(st.st_mode);
    if (!fichier)
        return nullptr;
    // The stamp is taken before the content is read. If the file is written between the two, the
    // stored stamp is older than the content, the next call sees a different one and reads again.
    // Taken afterwards, it could vouch for content that was never read.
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
    // Two seconds, in nanoseconds. A file changed 1 s before this read is not sure, so the next
    // call reads it again even with an equal stamp; one last changed 3 s before is sure, and its
    // stamp alone is enough from then on.
    constexpr qint64 Marge = 2000000000; // well above the file system's time grain
    const bool sure =
        nanosecondes(maintenant) - std::max(empreinte.modification, empreinte.changement) > Marge;
    std::lock_guard garde(verrou);
    TEntree& e = lues[chemin];
    // Equal content keeps the same structure object, even if the file was touched or replaced.
    // Components that load it again go on sharing one object and its lookups, instead of each new
    // stamp making another parse.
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
    // The pointer is copied under the lock because another thread may replace it meanwhile. The
    // copy then keeps the structure alive while the message is built without the lock.
    std::shared_ptr<const TStructureLue> lue;
    {
        std::lock_guard garde(scStructure);
        lue = structure;
    }
    // With no structure loaded, or one that came from no file, the message gets no suffix. A
    // structure changed in memory keeps the path of the file it was copied from, so that file is
    // still named.
    if (!lue || lue->chemin.isEmpty())
        return QString();
    return (lue->absent ? QStringLiteral("\r\nFichier de structure absent : \"%1\"")
                        : QStringLiteral("\r\nFichier de structure : \"%1\""))
        .arg(lue->chemin);
}

// The field type of a structure TYPE name; false for a name that is not one.
bool typeStructure(const QString& typeChamp, TFieldType& type) {
    // Names are compared exactly, in upper case, as analyserStructure stores them. Several names
    // share one type, so the way back through NomTypeChamp is not exact: DECIMAL becomes ftFloat,
    // which is written FLOAT.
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
    // Only the empty elements at the end go: "A;B;;" gives A and B, and an empty text gives an
    // empty list. An empty element in the middle stays, so positions still match those of the sort
    // letters.
    QStringList r = texte.split(u';');
    while (!r.isEmpty() && r.last().isEmpty())
        r.removeLast();
    return r;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Tables and file

std::shared_ptr<const TStructureLue> TZuvDataBase::StructurePartagee() {
    // Loads the structure at the first need and returns a snapshot. Callers must hold the returned
    // pointer as long as they use rows from it, since a later change can replace structureLue_.
    // Nested calls take both mutexes again on the same thread, so both must be recursive.
    std::scoped_lock verrous(scIndex_, scStructure_);
    if (!structureLue_)
        ChargerStructure();
    return structureLue_;
}

// Every change to the structure goes through here, so that a structure shared with other
// components or held by a reader is never altered. The callback runs with both locks held and must
// not keep the reference it is given.
void TZuvDataBase::ChangerStructure(const std::function<void(TStructureLue&)>& changement) {
    std::scoped_lock verrous(scIndex_, scStructure_);
    if (!structureLue_)
        ChargerStructure();
    // A copy of its own the first time, then changed in place while nobody else holds it (an
    // engine's refresh adds a table's fields one by one).
    if (structurePropre_ && structureLue_.use_count() == 1) {
        // The const_cast is legal because structurePropre_ is true only for an object made below
        // as a non-const TStructureLue. A use count of 1 means that no caller holds a snapshot and
        // that structureDesTables_ doesn't point to it either.
        auto& propre = const_cast<TStructureLue&>(*structureLue_);
        // The change may move or remove rows, so the row numbers in the lookups would be wrong
        // afterwards. Rebuilding the object also gives new flags, and the next lookup indexes the
        // rows again.
        std::destroy_at(&propre.recherches);
        std::construct_at(&propre.recherches);
        changement(propre);
        return;
    }
    // The change is made on the copy before it is put in place, so if the callback throws, the
    // previous structure stays as it was. Readers holding the old snapshot keep it unchanged.
    auto copie = std::make_shared<TStructureLue>(*structureLue_);
    changement(*copie);
    structureLue_ = std::move(copie);
    structurePropre_ = true;
}

// Forgets the structure, including changes made in memory; the next lookup loads it from the file
// again. References obtained from TableStruct and TableIndex are dead after this, while snapshots
// from StructurePartagee live on with their holders.
void TZuvDataBase::LibererStructure() {
    std::scoped_lock verrous(scIndex_, scStructure_);
    tableStruct_.reset();
    tableIndex_.reset();
    structureDesTables_.reset();
    structureLue_.reset();
    structurePropre_ = false;
}

// The table belongs to this component. The reference lasts until LibererStructure, or until the
// structure has changed and either TableStruct or TableIndex is called again, as one call rebuilds
// both tables.
TMemDataSet& TZuvDataBase::TableStruct() {
    std::scoped_lock verrous(scIndex_, scStructure_);
    RemplirTablesStructure();
    return *tableStruct_;
}

TMemDataSet& TZuvDataBase::TableIndex() {
    std::scoped_lock verrous(scIndex_, scStructure_);
    RemplirTablesStructure();
    return *tableIndex_;
}

// The two tables, made from the structure as it stands when a caller asks for them (the lookups
// never need them).
void TZuvDataBase::RemplirTablesStructure() {
    const std::shared_ptr<const TStructureLue> lue = StructurePartagee();
    // Comparing pointers is enough to see a change: while structureDesTables_ holds the old
    // structure, the use count is at least 2, so ChangerStructure has to make a new object instead
    // of changing that one in place.
    if (tableStruct_ && structureDesTables_ == lue)
        return;
    structureDesTables_ = lue;
    tableStruct_ = std::make_unique<TMemDataSet>();
    tableStruct_->setObjectName(QStringLiteral("TableStruct"));
    const char* const nomsChamps[7] = {"TABLE",         "CHAMP",         "TYPE",  "TAILLE",
                                       "VIDE_AUTORISE", "NULL_INTERDIT", "DEFAUT"};
    // The names, the widths and the columns of a row are matched by position, so the three must
    // keep the same order. A width of 0 makes a memo field.
    for (int i = 0; i < 7; ++i)
        tableStruct_->CreerChamp(QString::fromLatin1(nomsChamps[i]),
                                 LargeursChamps[i] ? ftString : ftWideMemo, LargeursChamps[i]);
    // Created after the seven columns of a row, so that the filling loop, which sets fields 0 to 6
    // by position, leaves it to the table.
    tableStruct_->CreerChamp(QStringLiteral("ORDRE"), ftAutoInc);
    tableStruct_->IndexDefs = {
        {QStringLiteral("TableChampIndex"), QStringLiteral("TABLE;CHAMP"), 0, {}},
        {QStringLiteral("OrdreTableChampIndex"), QStringLiteral("ORDRE;TABLE;CHAMP"), 0, {}},
        {QStringLiteral("TableTypeIndex"), QStringLiteral("TABLE;TYPE"), 0, {}}};
    tableStruct_->Open();
    tableIndex_ = std::make_unique<TMemDataSet>();
    tableIndex_->setObjectName(QStringLiteral("TableIndex"));
    const char* const nomsIndex[5] = {"TABLE", "INDEX", "PROP", "TRI", "CHAMPS"};
    for (int i = 0; i < 5; ++i)
        tableIndex_->CreerChamp(QString::fromLatin1(nomsIndex[i]), LargeursIndex[i] ? ftString : ftWideMemo,
                                LargeursIndex[i]);
    tableIndex_->IndexDefs = {{QStringLiteral("PropIndex"), QStringLiteral("TABLE;PROP"), 0, {}}};
    tableIndex_->Open();
    TMemDataSet& ts = *tableStruct_;
    TMemDataSet& ti = *tableIndex_;
    ts.DesactiverIndex();
    ti.DesactiverIndex();
    // Turns the indexes back on when the function is left, also by an exception in the middle of
    // the filling; without it the tables could be left with their indexes off.
    const auto reactiver = qScopeGuard([&ts, &ti] {
        ts.ActiverIndex();
        ti.ActiverIndex();
    });
    for (const auto& champ : lue->champs) {
        ts.Append();
        for (int i = 0; i < 7; ++i)
            ts.Fields(i)->SetAsString(champ[size_t(i)]);
        ts.Post();
    }
    for (const auto& index : lue->index) {
        ti.Append();
        for (int i = 0; i < 5; ++i)
            ti.Fields(i)->SetAsString(index[size_t(i)]);
        ti.Post();
    }
}

void TZuvDataBase::ChargerStructure() {
    std::scoped_lock verrous(scIndex_, scStructure_);
    // Set before anything can fail, so structureLue_ is never null after this call. If the file is
    // refused below, later lookups see an empty structure rather than loading again. This object
    // is shared by all components, hence structurePropre_ is false and the first change makes a
    // copy.
    static const auto vide = std::make_shared<const TStructureLue>();
    structureLue_ = vide;
    structurePropre_ = false;
    numVersionFichierStruct_ = -1;
    // The file as named, in the structure folder; else the computed name ("DB_" added). Both
    // names are tried as spelled before a folder is read for another case.
    const QString dossier =
        repertoireStructure_.trimmed().isEmpty()
            ? (QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString())
            : repertoireStructure_;
    QString nom = NomFichierStruct();
    // "CLIENTS.TXT" becomes "DB_CLIENTS.TXT", while "db_clients.txt" is left alone because the
    // prefix is compared without case. Names of three characters or fewer are not prefixed.
    const bool prefixe = nom.size() > 3 && !nom.startsWith(QStringLiteral("DB_"), Qt::CaseInsensitive);
    if (prefixe)
        nom = QStringLiteral("DB_") + nom;
    bool fichier = false;
    std::shared_ptr<const TStructureLue> lue;
    // (a name that comes to the same as the one just tried is not looked up twice)
    const bool nomme = !nomFichierStruct_.isEmpty();
    // True when the named file and the computed one are the same folder and name. The search
    // without case for the first then covers the second, and reading the folder again is avoided.
    const bool memeNom = nomme && repertoireStructure_ == dossier && nomFichierStruct_ == nom;
    if (nomme)
        lue = structureLue(repertoireStructure_ + u'/' + nomFichierStruct_, fichier);
    // The order is: named as spelled, computed as spelled, named in any case, computed in any
    // case. Each step depends on `fichier` and not on `lue`, so a file that exists but can't be
    // opened ends the search.
    if (!fichier) {
        const QString calcule = JoindreChemin(dossier, nom);
        if (!nomme || calcule != repertoireStructure_ + u'/' + nomFichierStruct_)
            lue = structureLue(calcule, fichier);
        // Remembers that the file came from the computed name. It has to be noted here, before the
        // next call overwrites `fichier`; a file found afterwards by its given name in another
        // case leaves it false.
        bool parCalcul = fichier;
        if (!fichier && nomme)
            lue = structureLue(TrouverFichierSansCasse(repertoireStructure_, nomFichierStruct_), fichier);
        if (!fichier) {
            if (!memeNom)
                lue = structureLue(TrouverFichierSansCasse(dossier, nom), fichier);
            parCalcul = true;
        }
        // The prefixed name becomes the component's file name, also when no file was found under
        // it.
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
    // A table exists here when it has at least one field row. Being listed under #TABLES or having
    // only index rows is not enough.
    return StructurePartagee()->rechercheChamps().champsParTable.contains(table.toUpper());
}

bool TZuvDataBase::StructureChampExiste(const QString& champ, const QString& table) {
    // The temporary pointer lives until the end of the full expression, so the row is still there
    // when it is compared with null. Keeping the row any longer needs a local copy of the pointer,
    // as in the methods below.
    return StructurePartagee()->ligneChamp(table.toUpper(), champ.toUpper()) != nullptr;
}

TFieldType TZuvDataBase::ObtenirTypeChamp(const QString& typeChamp) {
    TFieldType type = ftUnknown;
    if (!typeStructure(typeChamp, type))
        throw TZuvDALException(typeNonGere(typeChamp));
    return type;
}

QString TZuvDataBase::NomTypeChamp(TFieldType type) {
    // Types of the same family share one name: ftWord is written SMALLINT like ftSmallint, and
    // both memo types are written MEMO. Reading the name back with ObtenirTypeChamp can therefore
    // give a different type from the one passed in.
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
        // Indexed directly by the value of the type, so the order of these names must follow that
        // of TFieldType.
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
    // The local pointer keeps the rows alive: `ligne` points into them and would dangle if another
    // thread changed or released the structure meanwhile.
    const std::shared_ptr<const TStructureLue> lue = StructurePartagee();
    const auto* ligne = lue->ligneChamp(table.toUpper(), champ.toUpper());
    if (!ligne)
        throw TZuvDALException(QStringLiteral("%1: type de champ non trouvé !").arg(champ) +
                               fichierEnCause(scStructure_, structureLue_));
    TFieldType resultat = ftUnknown;
    if (!typeStructure((*ligne)[2], resultat))
        throw TZuvDALException(typeNonGere((*ligne)[2]) + fichierEnCause(scStructure_, structureLue_));
    return resultat;
}

bool TZuvDataBase::ChaineVideAutorisee(const QString& table, const QString& champ) {
    const std::shared_ptr<const TStructureLue> lue = StructurePartagee();
    const auto* ligne = lue->ligneChamp(table.toUpper(), champ.toUpper());
    // A field the structure doesn't describe is answered with true here, so an unknown field is
    // never reported as refusing the empty string.
    return !ligne || (*ligne)[4] == QLatin1String("O");
}

bool TZuvDataBase::NullInterdit(const QString& table, const QString& champ) {
    const std::shared_ptr<const TStructureLue> lue = StructurePartagee();
    const auto* ligne = lue->ligneChamp(table.toUpper(), champ.toUpper());
    // An undescribed field also answers true, which here is the strict side: null is taken as
    // forbidden.
    return !ligne || (*ligne)[5] == QLatin1String("O");
}

QString TZuvDataBase::ObtenirChampAutoInc(const QString& table) {
    const std::shared_ptr<const TStructureLue> lue = StructurePartagee();
    // Only the first AUTOINC row of a table counts. A table without one gives an empty name, which
    // callers must test for.
    const auto& autoInc = lue->rechercheChamps().autoInc;
    const auto it = autoInc.constFind(table.toUpper());
    return it == autoInc.constEnd() ? QString() : lue->champs[size_t(*it)][1];
}

QString TZuvDataBase::ObtenirIndexClePrimaire(const QString& table) {
    const std::shared_ptr<const TStructureLue> lue = StructurePartagee();
    const auto* ligne = lue->ligneIndex(table.toUpper(), QStringLiteral("P"));
    return ligne ? (*ligne)[1] : QString();
}

QString TZuvDataBase::ObtenirChampsClePrimaire(const QString& table) {
    const std::shared_ptr<const TStructureLue> lue = StructurePartagee();
    // Returns the CHAMPS text of the first "P" row, a list such as "ID;LIGNE", or an empty string
    // when the table has no primary key.
    const auto* ligne = lue->ligneIndex(table.toUpper(), QStringLiteral("P"));
    return ligne ? (*ligne)[4] : QString();
}

bool TZuvDataBase::ChampClePrimaire(const QString& table, const QString& champ) {
    // The key is split and whole names are compared, so with a key "ID_CLIENT" the field "ID" is
    // not taken for a key field, as a search in the text would do.
    const QStringList cles = separer(ObtenirChampsClePrimaire(table));
    return cles.contains(champ.trimmed(), Qt::CaseInsensitive);
}

bool TZuvDataBase::ExisteIndexUnique(const QString& table) {
    return StructurePartagee()->ligneIndex(table.toUpper(), QStringLiteral("U")) != nullptr;
}

bool TZuvDataBase::ChampBoolean(const QString& nomChamp) {
    const std::shared_ptr<const TStructureLue> lue = StructurePartagee();
    // Only the field name is known, so the rows of all tables are scanned, with an exact
    // comparison of the name. If ACTIF is BOOLEAN in one table and INTEGER in another, the
    // conflict is logged and the answer is false; a name found nowhere gives false without a
    // message.
    int booleens = 0, autres = 0;
    for (const auto& c : lue->champs)
        if (c[1] == nomChamp)
            (c[2] == QLatin1String("BOOLEAN") ? booleens : autres)++;
    if (booleens > 0 && autres > 0)
        EcrireLigneErreur(QStringLiteral("Champ \"%1\" peut être de plusieurs types !").arg(nomChamp));
    return booleens > 0 && autres == 0;
}

namespace {

// Gathers the fields of the table's index rows, each once, in the order the rows give them, and
// leaves out those ds doesn't have. With indexes P "ID", U "CODE;ID" and a plain one on "NOM", it
// gives ID and CODE when clesSeulement is set, and ID, CODE, NOM otherwise.
QStringList champsDesIndex(const TStructureLue& lue, const QString& table, TZuvDataSet& ds,
                           bool clesSeulement) {
    QStringList r;
    lue.pourChaqueIndex(table, [&](const std::array<QString, 5>& x) {
        if (clesSeulement && x[2] != QLatin1String("P") && x[2] != QLatin1String("U"))
            return;
        for (const QString& c : separer(x[4]))
            if (ds.FindField(c) && !r.contains(c, Qt::CaseInsensitive))
                r << c;
    });
    return r;
}

} // namespace

QStringList TZuvDataBase::ObtenirListeCleUnique(TZuvDataSet& ds) {
    // The reference passed comes from a temporary pointer, which lasts until champsDesIndex has
    // returned; the result is a list of copies.
    return champsDesIndex(*StructurePartagee(), ds.NomTable(false).toUpper(), ds, true);
}

QStringList TZuvDataBase::ObtenirListeChampsIndex(TZuvDataSet& ds) {
    return champsDesIndex(*StructurePartagee(), ds.NomTable(false).toUpper(), ds, false);
}

void TZuvDataBase::AjouterStructureTable(const QString& table, const QString& champ, int taille,
                                         TFieldType type, bool videAutorise, bool nullInterdit) {
    // Found before the structure is touched, so an unsupported type throws without leaving a copy
    // or a half-made change. Table and field names are stored as passed, and the lookups search in
    // upper case, so they must come in upper case to be found.
    const QString nomType = NomTypeChamp(type);
    ChangerStructure([&](TStructureLue& s) {
        s.champs.push_back(
            ligneCoupee<7>({table, champ, nomType, QString::number(taille),
                            videAutorise ? QStringLiteral("O") : QStringLiteral("N"),
                            nullInterdit ? QStringLiteral("O") : QStringLiteral("N"), QString()},
                           LargeursChamps));
    });
}

void TZuvDataBase::AjouterStructureIndex(const QString& table, const QString& nomIndex, const QString& prop,
                                         const QString& tri, const QString& champs) {
    ChangerStructure([&](TStructureLue& s) {
        // tri and champs are lists separated by semicolons and matched by position, as
        // analyserStructure makes them. They are never cut, while prop keeps only its first
        // letter.
        s.index.push_back(ligneCoupee<5>({table, nomIndex, prop, tri, champs}, LargeursIndex));
    });
}

void TZuvDataBase::SupprimerStructureTable(const QString& table) {
    // The name is compared exactly with the stored one. All field rows of the table go, its index
    // rows stay: SupprimerStructureIndex removes those.
    ChangerStructure([&](TStructureLue& s) {
        std::erase_if(s.champs, [&](const std::array<QString, 7>& c) { return c[0] == table; });
    });
}

void TZuvDataBase::SupprimerStructureIndex(const QString& table) {
    ChangerStructure([&](TStructureLue& s) {
        std::erase_if(s.index, [&](const std::array<QString, 5>& x) { return x[0] == table; });
    });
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
        // A VARCHAR of 255 becomes a string field of size 255, one of 256 a memo with size 0.
        // AttribuerTailleChamps relies on this: it compares sizes only for string fields.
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
    // Dates without a time are kept in date-time fields too, so the rest of the component handles
    // one date class.
    case ftDate:
    case ftDateTime:
        classe = ftDateTime;
        break;
    default:
        throw TZuvDALException(QStringLiteral("Type de donnée non géré !"));
    }
    TField* f = ds.CreerChamp(nom, classe, tailleChamp);
    // Without an engine, or with another one than SQLite, fields keep their normal way of reading
    // dates.
    if (moteur_ && AccesMoteur::Classe(*moteur_)->genre == TGenreMoteur::SQLite) {
        // SQLite keeps dates as texts "yyyy-mm-dd[ time]" and some integers where dates are read.
        if (classe == ftWideMemo)
            f->LireDateHeure = [](const TField& c) {
                // Only the part before the first blank is used: "2024-03-15 10:20:00" gives the
                // date 2024-03-15 and the time is dropped. A missing or non-numeric part becomes
                // 0, which makes the date invalid, and the result is 0.0 instead of an error.
                const QString t = c.AsString().section(u' ', 0, 0);
                const QStringList p = t.split(u'-');
                const QDate d(p.value(0).toInt(), p.value(1).toInt(), p.value(2).toInt());
                return d.isValid() ? DateEnJour(d) : 0.0;
            };
        else if (classe == ftInteger)
            f->LireDateHeure = [](const TField& c) -> double {
                // Null and 0 are read as "no date"; any other integer throws, since there is no
                // way to tell which day it means.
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
    // The structure pointer lives only for this statement, so the callback copies the columns it
    // needs. Collecting the rows first also lets an unknown table be refused before any field is
    // created. A size that isn't a number counts as 0.
    StructurePartagee()->pourChaqueChamp(table, [&](const std::array<QString, 7>& c) {
        lignes.append({c[1], c[2], c[3].toInt()});
    });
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
        const std::shared_ptr<const TStructureLue> lue = StructurePartagee();
        // Checked here although ObtenirTypeChamp would throw as well: this message also names the
        // dataset, or its table when the dataset has no name.
        const auto* ligne = lue->ligneChamp(table.toUpper(), c.toUpper());
        if (!ligne)
            throw TZuvDALException(
                QStringLiteral("%1: Champ '%2' non trouvé.").arg(nomDataSetOuTable(ds), c) +
                fichierEnCause(scStructure_, structureLue_));
        CreerChamp(ds, ObtenirTypeChamp(table, c), c.toUpper(), c.toUpper(), (*ligne)[3].toInt(), true,
                   false);
    }
}

void TZuvDataBase::CreerChampsPersistantsTableListe(TZuvDataSet& ds, const QString& texteListe) {
    const QString table = ds.NomTable(false);
    // Semicolons and commas both separate, so "A;B, C" gives A, B and C. The text is copied first
    // because replace works in place. Names the table doesn't have are skipped, whereas the
    // overload taking a list throws for them.
    for (QString c : QString(texteListe).replace(u';', u',').split(u',', Qt::SkipEmptyParts)) {
        c = c.trimmed();
        if (c.isEmpty() || !StructureChampExiste(c, table))
            continue;
        CreerChampsPersistantsTable(ds, QStringList{c});
    }
}

void TZuvDataBase::AjouterChampsIndexInvisible(TZuvDataSet& ds, const QString& tableDonnee) {
    const QString table = tableDonnee.isEmpty() ? ds.NomTable(false).toUpper() : tableDonnee;
    const std::shared_ptr<const TStructureLue> lue = StructurePartagee();
    QStringList champs;
    lue->pourChaqueIndex(table, [&](const std::array<QString, 5>& x) {
        for (const QString& c : separer(x[4]))
            if (!champs.contains(c, Qt::CaseInsensitive))
                champs << c;
    });
    // The fields are collected before any is created, so one used by several indexes is handled
    // once. Fields already in ds keep their settings, those without a description are skipped, and
    // the new ones are created hidden.
    for (const QString& c : champs) {
        const auto* ligne = lue->ligneChamp(table.toUpper(), c.toUpper());
        if (ds.FindField(c) || !ligne)
            continue;
        CreerChamp(ds, ObtenirTypeChamp(table, c), c, c, (*ligne)[3].toInt(), false, false);
    }
}

void TZuvDataBase::AjouterChampsClePrimaireInvisible(TZuvDataSet& ds, const QString& table) {
    const QStringList cles = separer(ObtenirChampsClePrimaire(table));
    // Unlike the index fields above, the key is required: a table without one, or a key field the
    // structure doesn't describe, is an error, because records could not be identified without it.
    if (cles.isEmpty())
        throw TZuvDALException(
            QStringLiteral("Pas de clé primaire trouvée dans la table: \"%1\" !").arg(table));
    for (const QString& c : cles) {
        if (ds.FindField(c))
            continue;
        const std::shared_ptr<const TStructureLue> lue = StructurePartagee();
        const auto* ligne = lue->ligneChamp(table.toUpper(), c.toUpper());
        if (!ligne)
            throw TZuvDALException(
                QStringLiteral("Le champ \"%1\" de la table \"%2\" n'existe pas dans la structure !")
                    .arg(c, table));
        CreerChamp(ds, ObtenirTypeChamp(table, c), c, c, (*ligne)[3].toInt(), false, false);
    }
}

void TZuvDataBase::AjouterIndex(TZuvDataSet& ds, const QString& table, bool declarerPropUnique) {
    struct LigneIndex {
        QString nom, prop, champs;
        QStringList tri;
    };
    QList<LigneIndex> lignes;
    StructurePartagee()->pourChaqueIndex(table.toUpper(), [&](const std::array<QString, 5>& x) {
        lignes.append({x[1], x[2], x[4], x[3].split(u';')});
    });
    for (const LigneIndex& l : lignes) {
        // An index of the same name on the same fields is left as it is, whatever its options. One
        // of the same name on other fields is removed first, so that the definition from the
        // structure can take its name.
        auto existant = std::find_if(ds.IndexDefs.begin(), ds.IndexDefs.end(), [&](const TIndexDef& d) {
            return d.Name.compare(l.nom, Qt::CaseInsensitive) == 0;
        });
        if (existant != ds.IndexDefs.end()) {
            if (existant->Fields.compare(l.champs, Qt::CaseInsensitive) == 0)
                continue;
            // A copy, because existant refers to an element of IndexDefs that the deletion
            // removes.
            const QString nom = existant->Name;
            if (ds.Active())
                ds.DeleteIndex(nom);
            else
                ds.IndexDefs.erase(existant);
        }
        const QStringList champs = separer(l.champs);
        // An index can only be made if ds has all of its fields. A dataset that reads part of the
        // table simply goes without the others.
        if (!std::all_of(champs.begin(), champs.end(),
                         [&](const QString& c) { return ds.FindField(c) != nullptr; }))
            continue;
        QStringList desc;
        // Sort letters are matched to fields by position, and a missing letter means ascending.
        // Champs "DATE;ID" with tri "D;C;" puts only DATE in desc, and the index then gets
        // ixDescending. Boolean fields are left out even when marked "D".
        for (int i = 0; i < champs.size(); ++i)
            if (l.tri.value(i) == QStringLiteral("D") && ds.FindField(champs[i])->DataType() != ftBoolean)
                desc << champs[i];
        TIndexOptions options = 0;
        if (!desc.isEmpty())
            options |= ixDescending;
        if (l.prop == QStringLiteral("P"))
            options |= ixPrimary;
        // Uniqueness is declared only when the caller asks for it, and then for primary keys as
        // well; otherwise a "P" index gets ixPrimary alone.
        if (declarerPropUnique && (l.prop == QStringLiteral("P") || l.prop == QStringLiteral("U")))
            options |= ixUnique;
        // An open dataset needs the index made at once, while a closed one only receives the
        // definition in IndexDefs.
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
        const std::shared_ptr<const TStructureLue> lue = StructurePartagee();
        const auto* ligne = lue->ligneChamp(table.toUpper(), f->FieldName().toUpper());
        if (!ligne)
            throw TZuvDALException(
                QStringLiteral("%1: Champ '%2' non trouvé.").arg(nomDataSetOuTable(ds), f->FieldName()) +
                fichierEnCause(scStructure_, structureLue_));
        // Comes after the description check, so a data field of any type must be in the structure,
        // but only string fields have their size compared. Long texts were made memos by
        // CreerChamp and are passed over here.
        if (f->DataType() != ftString && f->DataType() != ftWideString)
            continue;
        const int taille = (*ligne)[3].toInt();
        if (f->Size() == taille)
            continue;
        // With 50 in the structure and 30 on the field, the size is raised to 50 if the dataset
        // allows automatic sizes; otherwise the mismatch is an error.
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
        const std::shared_ptr<const TStructureLue> lue = StructurePartagee();
        const auto* ligne = lue->ligneChamp(table.toUpper(), f->FieldName().toUpper());
        if (!ligne)
            continue;
        const QString& defaut = (*ligne)[6];
        // Tested first so that a Boolean never gets NULL: "VRAI" in any case gives "True", and
        // everything else, an empty default included, gives "False". For other types an empty
        // default and NULL both give "NULL", while a DEFAUT of two quotation marks clears the
        // expression.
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
        // Lookups go by name, so a calculated field named like a real field of the table would be
        // taken for it.
        if (f->FieldKind() == fkCalculated && StructureChampExiste(f->FieldName(), table))
            throw TZuvDALException(
                QStringLiteral("Champ calculé \"%1\" a le même nom que un champ de la table \"%2\" !")
                    .arg(f->FieldName(), table));
    }
}

// ---------------------------------------------------------------------------------------------
// Table cache

bool TZuvDataBase::AutoriserCache(const QString& table) const {
    // A "*" in the list keeps every table out of the cache.
    return !TablesPasMettreEnCache.contains(table, Qt::CaseInsensitive) &&
           !TablesPasMettreEnCache.contains(QStringLiteral("*"));
}

bool TZuvDataBase::TableIndexEnCache(const QString& table) {
    auto it = cache_.find(table.toUpper());
    if (it == cache_.end())
        return false;
    // A cached table that has been closed can't answer lookups any more, so its entry is dropped
    // here and the table counts as not cached. After a true result the entry exists and is open.
    if (!it->second->Active()) {
        cache_.erase(it);
        return false;
    }
    return true;
}

TMemDataSet* TZuvDataBase::ObtenirTableIndexEnCache(const QString& table) {
    // The check comes first because operator[] on its own would add an empty entry for an unknown
    // table. The cache owns the table: the pointer is good until the entry is replaced or removed.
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
        // The field pairs are found once here, so the copy loop needs no search by name for each
        // record.
        paires.emplace_back(source, f);
    }
    t->Open();
    // The loop moves through the whole dataset, so the caller's position is noted and restored
    // afterwards, if it is still valid. Controls are disabled meanwhile so that they don't follow
    // each move.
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
    // The key fields must be among listeIndex, as the cache table has no others. The index is made
    // after the filling and then set as the current one, which ChercherCle depends on.
    t->AddIndex(kIndexClePrimaire, champsClePrimaire, ixPrimary | ixUnique);
    t->SetIndexName(kIndexClePrimaire);
    // Stored only once it is filled and indexed, so an error before this leaves any earlier cache
    // table in place. An earlier one for the same table is destroyed here.
    cache_[ds.NomTable(false).toUpper()] = std::move(t);
}

void TZuvDataBase::AjouterEnregTableEnCache(TZuvDataSet& ds) {
    TMemDataSet* t = ObtenirTableIndexEnCache(ds.NomTable(false));
    if (!t)
        return;
    t->Append();
    // Fields are matched by name, as the cache holds only some of the dataset's fields, in its own
    // order. A cache field that ds lacks is left unset in the new record.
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
    // valeurs follows the field order of ds, not that of the cache. If ID is field 2 of ds, its
    // value is valeurs[2], wherever ID stands in the cache table. Fields past the end of the list
    // are left unset.
    for (int i = 0; i < t->FieldCount(); ++i)
        if (TField* source = ds.FindField(t->Fields(i)->FieldName());
            source && source->Index() < valeurs.size())
            t->Fields(i)->SetValue(valeurs[source->Index()]);
    t->Post();
}

void TZuvDataBase::ChercherCle(TMemDataSet& t, const QString& nomTable, const QStringList& valeurs) {
    // One to four key values are accepted, in the order of the key's fields. On return the table
    // stands on the record found, which the callers then edit or delete; there is no return when
    // it isn't found.
    if (valeurs.isEmpty() || valeurs.size() > 4)
        throw TZuvDALException(
            QStringLiteral(
                "La recherche d'enregistrement dépasse la limite de champs pour la clé primaire (%1)!")
                .arg(valeurs.size()));
    const std::vector<TField*> champs = t.ChampsListe(t.IndexFieldNames());
    QVariantList cles;
    for (int i = 0; i < valeurs.size(); ++i) {
        QString v = valeurs[i];
        // Key texts may use the French words for Booleans, so VRAI and FAUX are turned into TRUE
        // and FALSE before the search; other texts pass unchanged. The size test covers more
        // values than the index has fields.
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
    // valeurClePrimaire must be the key as the cache still holds it. The new values are then taken
    // from ds, so this also works when the change alters the key itself.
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
    // Must come before Delete, which acts on the current record. When the key isn't found this
    // throws, and nothing is deleted.
    ChercherCle(*t, table, valeurClePrimaire);
    t->Delete();
}

void TZuvDataBase::VerifierEnregCacheExiste(const QString& table, const QStringList& valeurClePrimaire) {
    // A table that isn't cached passes without any check; an error is raised only when a cached
    // table lacks the record.
    if (TMemDataSet* t = ObtenirTableIndexEnCache(table))
        ChercherCle(*t, table, valeurClePrimaire);
}

void TZuvDataBase::SupprimerTableIndexEnCache(const QString& tables) {
    // Only commas separate here: "client, FACTURE" removes CLIENT and FACTURE, trimmed and in
    // upper case like the cache keys. Names that aren't cached are ignored, and pointers to the
    // removed tables are no longer valid.
    for (const QString& t : tables.split(u',', Qt::SkipEmptyParts))
        cache_.erase(t.trimmed().toUpper());
}
