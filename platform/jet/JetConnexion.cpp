#include "platform/jet/JetConnexion.h"
#include "platform/DateJour.h"
#include "platform/jet/JetErreur.h"
#include "platform/jet/JetFonctions.h"
#include "platform/jet/JetSqlite.h"
#include "platform/jet/JetTraducteur.h"
#include <QtCore/QByteArrayView>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <algorithm>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <utility>

using jet::Lier;
using jet::MotDePasseValide;
using jet::Nom;
using jet::TStmt;
using jet::TypeDepuisDeclaration;

namespace {

QString TexteSqlite(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

QString TexteChampTropPetit(const QString& detail) {
    return QStringLiteral("Le champ est trop petit pour accepter la quantité de données que vous essayez "
                          "d'ajouter (%1).")
        .arg(detail);
}

// A number its column's type cannot hold, or a day no date column holds, as Jet refuses it.
QString TexteErreurConversion(const QString& table, const QString& colonne, TTypeJet type) {
    if (type == TTypeJet::DateHeure)
        return QStringLiteral("Valeur hors des dates admises pour le champ \"%1\" de la table \"%2\" (du "
                              "01/01/0100 au 31/12/9999).")
            .arg(colonne, table);
    return QStringLiteral("Erreur de conversion : la valeur dépasse la capacité du champ \"%1\" (%2) de la "
                          "table \"%3\".")
        .arg(colonne, NomTypeJet(type), table);
}

// The sort of the rule that keeps a table's dates among those Jet holds, which stands apart from
// the number columns' ranges: a change of a table's other columns writes its dates only when its
// normalisation converts a text a base written before holds there, and that rule alone is then
// made (TConnexionJet::mettreReglesEnPlace), compiled into the normalisation's program only.
constexpr char RegleDesDates[] = "dates_";

// Whether Jet keeps whole numbers only in a column of this type (a fraction is rounded into it).
bool TypeEntier(TTypeJet type) {
    return ReglesTypeJet(type).entier;
}

// Whether a column of this type reads the texts written into it (a number column, a Yes/No one).
bool LitLesTextes(TTypeJet type) {
    const TReglesTypeJet::Genre g = ReglesTypeJet(type).genre;
    return (g == TReglesTypeJet::Genre::Nombre && type != TTypeJet::Compteur) ||
           g == TReglesTypeJet::Genre::OuiNon;
}

// What a number column keeps of a value (Valeur: an SQLite expression): a text read as the firm
// writes a number, any other text refused naming the column; a number or a null as it is. A Yes/No
// column reads a text the same way, and the words Jet reads as Booleans too.
QString LectureNombreColonne(const QString& valeur, const QString& table, const TColonneJet& col) {
    return QStringLiteral("%1(%2, %3, %4, %5)")
        .arg(col.type == TTypeJet::OuiNon ? QLatin1String("jet_ouinon_colonne")
                                          : QLatin1String("jet_nombre_colonne"),
             valeur, LitteralSqlite(table), LitteralSqlite(col.nom), LitteralSqlite(NomTypeJet(col.type)));
}

// A bound of a range as an SQL literal that SQLite reads back into the same double.
QString LitteralBorne(double borne) {
    if (borne == std::trunc(borne) && std::fabs(borne) < 1e15)
        return QString::number(qint64(borne));
    return QString::number(borne, 'g', 17);
}

// The condition under which a value (an SQLite expression) is outside the bounds.
QString HorsBornes(const QString& valeur, const TReglesTypeJet::TBornes& b) {
    return QStringLiteral("%1 %2 %3 OR %1 %4 %5")
        .arg(valeur, b.exclues ? QLatin1String("<=") : QLatin1String("<"), LitteralBorne(b.min),
             b.exclues ? QLatin1String(">=") : QLatin1String(">"), LitteralBorne(b.max));
}

// The condition under which a number written into a column of this type is out of its range
// (empty: every number fits), as the type's description (ReglesTypeJet) sets it; for a date
// column, a day number outside the dates Jet holds. Texts and nulls are left to their own rules
// (a text written for a date becomes its day number first). A whole-number column holds the
// fraction rounded half to even, as Jet rounds it: the rounded value must fit.
QString ConditionHorsPlage(TTypeJet type, const QString& valeur) {
    const TReglesTypeJet& r = ReglesTypeJet(type);
    if (!r.borne)
        return QString();
    constexpr double deux63 = 9223372036854775808.0;
    const bool tousLesEntiers =
        (r.entiers.min < -deux63 || (r.entiers.min == -deux63 && !r.entiers.exclues)) &&
        r.entiers.max >= deux63;
    const QString reel = r.entier ? QStringLiteral("jet_round(%1, 0)").arg(valeur) : valeur;
    const QString reels = HorsBornes(reel, r.reels);
    if (tousLesEntiers)
        return QStringLiteral("typeof(%1) = 'real' AND (%2)").arg(valeur, reels);
    if (!r.entier && r.entiers.min == r.reels.min && r.entiers.max == r.reels.max &&
        r.entiers.exclues == r.reels.exclues)
        return QStringLiteral("typeof(%1) IN ('integer', 'real') AND (%2)").arg(valeur, reels);
    return QStringLiteral("(typeof(%1) = 'integer' AND (%2)) OR (typeof(%1) = 'real' AND (%3))")
        .arg(valeur, HorsBornes(valeur, r.entiers), reels);
}

// How a trigger of a table finds the row it fires for: by the rowid, under the first of the names
// SQLite gives it ("rowid", "_rowid_", "oid") that no column of the table bears, else by the
// counter, which is the rowid; a table with neither is found by the values NEW holds.
QString LigneDuDeclencheur(const QList<TColonneJet>& cols) {
    for (const char* nom : {"rowid", "_rowid_", "oid"}) {
        const QString n = QLatin1String(nom);
        if (std::none_of(cols.begin(), cols.end(),
                         [&](const TColonneJet& c) { return c.nom.compare(n, Qt::CaseInsensitive) == 0; }))
            return QStringLiteral("%1 = NEW.%1").arg(n);
    }
    QStringList egalites;
    for (const TColonneJet& c : cols) {
        if (c.compteur)
            return QStringLiteral("%1 = NEW.%1").arg(NomSqlite(c.nom));
        egalites << QStringLiteral("%1 IS NEW.%1").arg(NomSqlite(c.nom));
    }
    return egalites.join(QStringLiteral(" AND "));
}

// The assignment that keeps a whole-number column whole: a fraction rounded as Jet rounds it (half
// to even), anything else left as it is. A double past a 64-bit integer stays as it is too (a cast
// would make it the nearest bound), for the range rule to refuse. Colonne: the column's name as
// SQLite reads it.
QString AffectationEntierArrondi(const QString& Colonne) {
    return QStringLiteral("%1 = CASE WHEN typeof(%1) = 'real' AND abs(%1) < 9223372036854775808.0 THEN "
                          "CAST(jet_round(%1, 0) AS INTEGER) ELSE %1 END")
        .arg(Colonne);
}

// A password already accepted on this connection is recognised by a quick digest kept in memory,
// so that every component opening the same base does not pay the slow derivation again.
QByteArray EmpreinteRapide(const QString& motDePasse, const QByteArray& sel) {
    const QByteArray mdp = motDePasse.toUtf8();
    unsigned char sortie[EVP_MAX_MD_SIZE];
    unsigned int taille = 0;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    EVP_DigestUpdate(ctx, sel.constData(), size_t(sel.size()));
    EVP_DigestUpdate(ctx, mdp.constData(), size_t(mdp.size()));
    EVP_DigestFinal_ex(ctx, sortie, &taille);
    EVP_MD_CTX_free(ctx);
    return QByteArray(reinterpret_cast<const char*>(sortie), int(taille));
}

bool Egales(const QByteArray& a, const QByteArray& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace

namespace jet {

QByteArray Empreinte(const QString& motDePasse, const QByteArray& sel, int iterations) {
    const QByteArray mdp = motDePasse.toUtf8();
    QByteArray cle(32, '\0');
    PKCS5_PBKDF2_HMAC(mdp.constData(), int(mdp.size()),
                      reinterpret_cast<const unsigned char*>(sel.constData()), int(sel.size()), iterations,
                      EVP_sha256(), int(cle.size()), reinterpret_cast<unsigned char*>(cle.data()));
    return cle;
}

bool MotDePasseValide(TConnexionJet& c, const QString& motDePasse) {
    if (!c.protege)
        return true;
    const QByteArray rapide = EmpreinteRapide(motDePasse, c.sel);
    if (!c.dejaAccepte.isEmpty() && Egales(rapide, c.dejaAccepte))
        return true;
    if (!Egales(Empreinte(motDePasse, c.sel, c.iterations), c.empreinte))
        return false;
    c.dejaAccepte = rapide;
    return true;
}

QString Nom(const QString& chemin) {
    return QDir::toNativeSeparators(chemin);
}

// Jet type of a column created outside the store, from its declared SQLite type.
TTypeJet TypeDepuisDeclaration(const char* decl) {
    if (!decl)
        return TTypeJet::Inconnu;
    const QString d = QString::fromUtf8(decl).toUpper();
    if (d.contains(QLatin1String("INT")))
        return TTypeJet::EntierLong;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT")) ||
        d.contains(QLatin1String("CLOB")))
        return TTypeJet::Texte;
    if (d.contains(QLatin1String("BLOB")))
        return TTypeJet::Binaire;
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) ||
        d.contains(QLatin1String("DOUB")))
        return TTypeJet::Reel;
    return TTypeJet::Inconnu;
}

void Lier(const TConnexionJet& c, sqlite3_stmt* s, const QVariantList& parametres, const QString& jet) {
    const int n = sqlite3_bind_parameter_count(s);
    if (n != parametres.size())
        throw EJetStore(TCategorieJet::Syntaxe,
                        QStringLiteral("Nombre de paramètres incorrect : %1 attendus, %2 donnés.")
                            .arg(n)
                            .arg(parametres.size()),
                        0, jet);
    for (int i = 0; i < n; ++i) {
        const int rc = LierValeur(s, i + 1, ValeurLiee(parametres[i]), true);
        if (rc != SQLITE_OK)
            c.erreur(rc, jet);
    }
}

} // namespace jet

void TConnexionJet::erreur(int rc, const QString& contexte) const {
    const QString detail = db ? TexteSqlite(db) : QString::fromUtf8(sqlite3_errstr(rc));
    const int primaire = rc & 0xFF;
    TCategorieJet cat = TCategorieJet::Execution;
    QString message;
    if (primaire == SQLITE_BUSY || primaire == SQLITE_LOCKED) {
        cat = TCategorieJet::Verrouillage;
        message = QStringLiteral("La base \"%1\" est verrouillée par un autre utilisateur.").arg(Nom(chemin));
    } else if (primaire == SQLITE_CONSTRAINT) {
        cat = TCategorieJet::Contrainte;
        if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
            message = QStringLiteral("Les modifications apportées à la table n'ont pas été effectuées "
                                     "correctement, car elles créeraient des doublons dans l'index, "
                                     "la clé primaire ou la relation.");
        else if (rc == SQLITE_CONSTRAINT_NOTNULL)
            message =
                QStringLiteral("Un champ obligatoire ne peut pas contenir de valeur Null (%1).").arg(detail);
        else if (rc == SQLITE_CONSTRAINT_TRIGGER)
            message = detail;                   // the store's own text, raised by a relation's trigger
        else if (rc == SQLITE_CONSTRAINT_CHECK) // a base written before the rules left the schema
            message = TexteChampTropPetit(detail);
        else
            message = QStringLiteral("Contrainte non respectée : %1").arg(detail);
    } else if (primaire == SQLITE_ERROR) {
        cat = TCategorieJet::Syntaxe;
        message =
            QStringLiteral("Erreur dans l'instruction SQL sur la base \"%1\" : %2").arg(Nom(chemin), detail);
        // the engine's usual messages, in the program's words
        static const struct {
            const char* motif;
            const char* texte;
        } traductions[] = {
            {R"x(^no such table: (?:\w+\.)?(.+)$)x", "La table \"%1\" est introuvable."},
            {R"x(^no such column: (.+)$)x", "Le champ \"%1\" est introuvable."},
            {R"x(^table "?(.+?)"? already exists$)x", "La table \"%1\" existe déjà."},
            {R"x(^index "?(.+?)"? already exists$)x", "L'index \"%1\" existe déjà."},
            {R"x(^near "(.*)": syntax error$)x", "Erreur de syntaxe près de \"%1\"."},
            {R"x(^no such function: (.+)$)x", "Fonction \"%1\" non définie dans l'expression."},
        };
        for (const auto& t : traductions) {
            const QRegularExpression re(QString::fromUtf8(t.motif));
            const QRegularExpressionMatch m = re.match(detail);
            if (m.hasMatch()) {
                message = QString::fromUtf8(t.texte).arg(m.captured(1));
                break;
            }
        }
    } else {
        message = QStringLiteral("Erreur du moteur sur la base \"%1\" : %2").arg(Nom(chemin), detail);
    }
    throw EJetStore(cat, message, rc, contexte);
}

namespace {

// The schemas of the columns read by this process, by the digest of their rows: bases with the same
// columns share one.
std::mutex verrouSchemas;
QHash<QByteArray, std::shared_ptr<TSchemaPartage>> schemasLus;

// The metadata key of the stamp a store keeps of its columns: "<schema version>:<digest>", true
// while the base's schema version is the one written there (any change of structure, by any
// program, changes that version).
constexpr const char* CleEmpreinteSchema = "schema_colonnes";

} // namespace

// The store's format version and password hash; refuses a file that is not a store, a newer
// format and a wrong password.
void TConnexionJet::lireEntete(const QString& nomDonne, const QString& motDePasse) {
    // The metadata's few rows read at once: the format version and the password's hash.
    TStmt s;
    int rc = sqlite3_prepare_v2(db, "SELECT cle, valeur FROM MSysJetStore", -1, &s.s, nullptr);
    bool format = false;
    int version = 0;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) {
            const QByteArray k(reinterpret_cast<const char*>(sqlite3_column_text(s.s, 0)));
            const QByteArray v(reinterpret_cast<const char*>(sqlite3_column_text(s.s, 1)));
            if (k == "format") {
                format = true;
                version = sqlite3_column_int(s.s, 1);
            } else if (k == "mdp_sel") {
                sel = QByteArray::fromHex(v);
            } else if (k == "mdp_empreinte") {
                empreinte = QByteArray::fromHex(v);
            } else if (k == "mdp_iterations") {
                iterations = v.toInt();
            } else if (k == CleEmpreinteSchema) {
                empreinteSchema = v;
            }
        }
    }
    if (!format || rc != SQLITE_DONE) {
        const int code = sqlite3_errcode(db);
        if ((code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED)
            erreur(code, nomDonne);
        throw EJetStore(
            TCategorieJet::FormatInconnu,
            QStringLiteral("Le fichier \"%1\" n'est pas une base de données Jet.").arg(Nom(nomDonne)), code,
            nomDonne);
    }
    if (version > jet::VersionFormatStore)
        throw EJetStore(TCategorieJet::FormatInconnu,
                        QStringLiteral("La base \"%1\" a été créée par une version plus récente "
                                       "(format %2).")
                            .arg(Nom(nomDonne))
                            .arg(version),
                        0, nomDonne);
    protege = !empreinte.isEmpty();
    if (!MotDePasseValide(*this, motDePasse))
        throw EJetStore(TCategorieJet::MotDePasse, QStringLiteral("Mot de passe non valide."), 0, nomDonne);
}

void TConnexionJet::exigerFonctions() {
    if (fonctions)
        return;
    if (const int rc = jet::EnregistrerFonctionsAppeleesJet(db); rc != SQLITE_OK)
        erreur(rc, chemin);
    fonctions = true;
}

// Ends the read transaction of the grouped readings, so that what follows writes as it would
// outside them (the readings go on, each under its own lock).
void TConnexionJet::terminerLecture() {
    if (!lectureOuverte)
        return;
    lectureOuverte = false;
    schemaVuEnLecture = false;
    if (sqlite3_get_autocommit(db))
        return;
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr); // nothing was written in it
}

namespace {

// Runs one of the connection's kept transaction statements (0 begin, 1 commit, 2 roll back).
int TransactionEcriture(TConnexionJet& c, int i) {
    static const char* const textes[3] = {"BEGIN IMMEDIATE", "COMMIT", "ROLLBACK"};
    sqlite3_stmt*& s = c.transactionEcriture[i];
    if (!s) {
        if (const int rc = sqlite3_prepare_v2(c.db, textes[i], -1, &s, nullptr); rc != SQLITE_OK)
            return rc;
    }
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(c.db);
}

} // namespace

TVerrouEcriture::TVerrouEcriture(TConnexionJet& c) : c_(c) {
    c.terminerLecture();
    if (!sqlite3_get_autocommit(c.db))
        return;
    if (const int rc = TransactionEcriture(c, 0); rc != SQLITE_OK)
        c.erreur(rc, c.chemin);
    pris_ = true;
}

TVerrouEcriture::~TVerrouEcriture() {
    if (pris_ && !sqlite3_get_autocommit(c_.db))
        TransactionEcriture(c_, 2);
}

void TVerrouEcriture::valider() {
    if (!pris_)
        return;
    if (sqlite3_get_autocommit(c_.db)) { // SQLite took it back by itself (a full disk...)
        pris_ = false;
        throw EJetStore(TCategorieJet::Transaction, QStringLiteral("Aucune transaction n'est en cours."), 0,
                        c_.chemin);
    }
    if (const int rc = TransactionEcriture(c_, 1); rc != SQLITE_OK)
        c_.erreur(rc, c_.chemin); // taken back when the guard goes
    pris_ = false;
}

void TConnexionJet::executerBrut(const char* sql) {
    terminerLecture();
    exigerFonctions();
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        erreur(rc, QString::fromUtf8(sql));
}

QByteArray TConnexionJet::lireSchema() {
    TStmt s;
    if (sqlite3_prepare_v2(db, "SELECT nom_table, nom_colonne, type_jet FROM MSysJetColonnes", -1, &s.s,
                           nullptr) != SQLITE_OK)
        erreur(sqlite3_errcode(db), QStringLiteral("MSysJetColonnes"));
    // The rows as one text, each field after its length: its digest identifies the schema.
    std::string tampon;
    while (sqlite3_step(s.s) == SQLITE_ROW) {
        for (int i = 0; i < 3; ++i) {
            const auto* texte = reinterpret_cast<const char*>(sqlite3_column_text(s.s, i));
            const auto n = quint32(sqlite3_column_bytes(s.s, i));
            tampon.append(reinterpret_cast<const char*>(&n), sizeof n).append(texte, n);
        }
    }
    const QByteArray empreinte =
        QCryptographicHash::hash(QByteArrayView(tampon.data(), qsizetype(tampon.size())),
                                 QCryptographicHash::Sha256)
            .toHex();
    std::lock_guard garde(verrouSchemas);
    if (const auto it = schemasLus.constFind(empreinte); it != schemasLus.constEnd()) {
        schema = *it;
        return empreinte;
    }
    // A schema not read before: its rows are read again into it.
    schema = std::make_shared<TSchemaPartage>();
    sqlite3_reset(s.s);
    while (sqlite3_step(s.s) == SQLITE_ROW) {
        QString champs[3];
        for (int i = 0; i < 3; ++i)
            champs[i] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.s, i)));
        schema->schema.tables[champs[0].toUpper()][champs[1].toUpper()] = TypeDepuisNom(champs[2]);
    }
    if (schemasLus.size() >= 64)
        schemasLus.clear();
    schemasLus.insert(empreinte, schema);
    return empreinte;
}

void TConnexionJet::chargerSchema() {
    // The stamp read with the header, or written by this connection, spares reading the columns
    // while it holds and its schema is known.
    const qint64 v = version(0);
    versionSchema = v;
    const QByteArray prefixe = QByteArray::number(v) + ':';
    if (empreinteSchema.startsWith(prefixe)) {
        std::lock_guard garde(verrouSchemas);
        if (const auto it = schemasLus.constFind(empreinteSchema.mid(prefixe.size()));
            it != schemasLus.constEnd()) {
            schema = *it;
            return;
        }
    } else {
        empreinteSchema.clear(); // a change of structure made or taken back since
    }
    lireSchema();
}

void TConnexionJet::verifierSchema() {
    // Inside the read transaction of grouped readings nobody changes the base (its read lock keeps
    // the writers out): the look taken first in it serves them all.
    if (lectureOuverte && schemaVuEnLecture)
        return;
    if (version(0) != versionSchema)
        chargerSchema();
    schemaVuEnLecture = lectureOuverte;
}

void TConnexionJet::noterSchema() {
    const qint64 v = version(0);
    versionSchema = v;
    const QByteArray valeur = QByteArray::number(v) + ':' + lireSchema();
    if (valeur == empreinteSchema)
        return;
    // The stamp only spares later readings: a base where it cannot be written (its metadata table
    // dropped) keeps its change, and its columns are read at each opening.
    empreinteSchema.clear();
    TStmt s;
    if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO MSysJetStore (cle, valeur) VALUES (?1, ?2)", -1, &s.s,
                           nullptr) != SQLITE_OK)
        return;
    sqlite3_bind_text(s.s, 1, CleEmpreinteSchema, -1, SQLITE_STATIC);
    sqlite3_bind_text(s.s, 2, valeur.constData(), int(valeur.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(s.s) == SQLITE_DONE)
        empreinteSchema = valeur;
}

// Values are kept as Jet keeps them, whatever the statement wrote: CURRENCY rounded to four
// decimals (half to even), YESNO as -1 or 0, DATETIME as a day number (a text is read as a date).
// Triggers of the table do it within the statement that writes.
void TConnexionJet::declencheursNormalisation(const QString& table, const QString& jet) {
    QStringList conditions, affectations, colonnes;
    QList<TColonneJet> toutes;
    TStmt s;
    sqlite3_prepare_v2(db, "SELECT nom_colonne, type_jet, compteur FROM MSysJetColonnes WHERE nom_table = ?",
                       -1, &s.s, nullptr);
    Lier(*this, s.s, {table}, jet);
    while (sqlite3_step(s.s) == SQLITE_ROW) {
        TColonneJet c;
        c.nom = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.s, 0)));
        c.compteur = sqlite3_column_int(s.s, 2) != 0;
        toutes.append(c);
        const QString col = NomSqlite(c.nom);
        const TTypeJet type =
            TypeDepuisNom(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.s, 1))));
        if (type == TTypeJet::Monnaie) {
            conditions << QStringLiteral("NEW.%1 IS NOT jet_round(NEW.%1, 4)").arg(col);
            affectations << QStringLiteral("%1 = jet_round(%1, 4)").arg(col);
        } else if (type == TTypeJet::OuiNon) {
            conditions << QStringLiteral("NEW.%1 NOT IN (0, -1)").arg(col);
            affectations << QStringLiteral("%1 = CASE WHEN %1 IS NULL OR %1 = 0 THEN 0 ELSE -1 END").arg(col);
        } else if (type == TTypeJet::DateHeure) {
            conditions << QStringLiteral("typeof(NEW.%1) = 'text'").arg(col);
            affectations << QStringLiteral(
                                "%1 = CASE WHEN typeof(%1) = 'text' THEN jet_cdate(%1) ELSE %1 END")
                                .arg(col);
        } else {
            continue;
        }
        colonnes << col;
    }
    const QString t = NomSqlite(table);
    const QString ins = NomSqlite(QStringLiteral("jet_normalise_ajout_") + table);
    const QString maj = NomSqlite(QStringLiteral("jet_normalise_modif_") + table);
    supprimerDeclencheurs(table);
    QString sql;
    if (!colonnes.isEmpty()) {
        const QString corps = QStringLiteral(" WHEN %1 BEGIN UPDATE %2 SET %3 WHERE %4; END;")
                                  .arg(conditions.join(QStringLiteral(" OR ")), t,
                                       affectations.join(QStringLiteral(", ")), LigneDuDeclencheur(toutes));
        sql += QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2").arg(ins, t) + corps;
        sql += QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3").arg(maj, colonnes.join(u','), t) +
               corps;
    }
    if (!sql.isEmpty())
        executerBrut(sql.toUtf8().constData());
}

void TConnexionJet::supprimerDeclencheurs(const QString& table) {
    const QString sql = QStringLiteral("DROP TRIGGER IF EXISTS %1; DROP TRIGGER IF EXISTS %2;")
                            .arg(NomSqlite(QStringLiteral("jet_normalise_ajout_") + table),
                                 NomSqlite(QStringLiteral("jet_normalise_modif_") + table));
    executerBrut(sql.toUtf8().constData());
}

qint64 TConnexionJet::version(int i) {
    static const char* const requetes[2] = {"PRAGMA main.schema_version", "PRAGMA temp.schema_version"};
    if (!lectureVersions[i] &&
        sqlite3_prepare_v2(db, requetes[i], -1, &lectureVersions[i], nullptr) != SQLITE_OK)
        erreur(sqlite3_extended_errcode(db), QString::fromLatin1(requetes[i]));
    const int rc = sqlite3_step(lectureVersions[i]);
    const qint64 v = rc == SQLITE_ROW ? sqlite3_column_int64(lectureVersions[i], 0) : -1;
    sqlite3_reset(lectureVersions[i]);
    if (rc != SQLITE_ROW)
        erreur(sqlite3_extended_errcode(db), QString::fromLatin1(requetes[i]));
    return v;
}

void TConnexionJet::versions(qint64 (&v)[2]) {
    for (int i = 0; i < 2; ++i)
        v[i] = version(i);
}

namespace {

// The authorizer of a Jet connection: while a write is prepared, notes the tables of the base it
// writes, those its triggers write included (their programs are compiled with the statement).
int NoterTablesEcrites(void* donnees, int action, const char* table, const char*, const char* base,
                       const char* declencheur) {
    auto* cx = static_cast<TConnexionJet*>(donnees);
    if (cx->ecrituresNotees && table &&
        (action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE) &&
        (!base || qstrcmp(base, "main") == 0)) {
        TEcrituresNotees& n = *cx->ecrituresNotees;
        const QString nom = QString::fromUtf8(table); // the name the base holds
        n.toutes.insert(nom);
        if (action != SQLITE_DELETE && !declencheur)
            n.directes.insert(nom);
        else if (action != SQLITE_DELETE)
            n.parDeclencheurs.append({nom, QString::fromUtf8(declencheur)});
    }
    return SQLITE_OK;
}

} // namespace

// The text rules of a table as temporary triggers (a row longer than its column, or empty where a
// zero length is refused, fails the statement), and the ranges of its numeric columns (a number
// that its column's Jet type cannot hold fails the statement with the conversion error). Columns of bases
// written before the rules left the schema keep their own CHECK constraints. A trigger's name ends with a
// digest of its text.
QHash<QString, QString> TConnexionJet::reglesVoulues(const QString& table) {
    QHash<QString, QString> voulus;
    QString definition;
    {
        // the name as the base holds it (the authorizer gives it so)
        TStmt t;
        sqlite3_prepare_v2(db, "SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ?1", -1,
                           &t.s, nullptr);
        const QByteArray nom = table.toUtf8();
        if (t.s &&
            sqlite3_bind_text(t.s, 1, nom.constData(), int(nom.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
            sqlite3_step(t.s) == SQLITE_ROW)
            definition = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(t.s, 0)));
    }
    if (definition.isEmpty())
        return voulus;
    TStmt s;
    if (sqlite3_prepare_v2(
            db,
            "SELECT nom_colonne, type_jet, taille, vide_autorise, compteur FROM MSysJetColonnes "
            "WHERE nom_table = ?1 ORDER BY position",
            -1, &s.s, nullptr) != SQLITE_OK)
        erreur(sqlite3_extended_errcode(db), QStringLiteral("MSysJetColonnes"));
    Lier(*this, s.s, {table}, table);
    const QString& nomTable = table;
    // [0]: the number columns, [1]: the date columns (a rule of their own, see RegleDesDates)
    QStringList plages[2], horsPlages[2], colonnesPlages[2];
    QStringList conditions, colonnes, fractions, arrondis, colonnesEntieres;
    QList<TColonneJet> nombres, toutes;
    while (sqlite3_step(s.s) == SQLITE_ROW) {
        TColonneJet col;
        col.nom = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.s, 0)));
        col.type =
            TypeDepuisNom(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.s, 1))));
        col.taille = sqlite3_column_int(s.s, 2);
        col.videAutorise = sqlite3_column_int(s.s, 3) != 0;
        col.compteur = sqlite3_column_int(s.s, 4) != 0;
        toutes.append(col);
        const QString condition =
            ConditionReglesTexte(col, QStringLiteral("NEW.") + NomSqlite(col.nom), definition);
        if (!condition.isEmpty()) {
            conditions << condition;
            colonnes << NomSqlite(col.nom);
        }
        const QString horsPlage = ConditionHorsPlage(col.type, QStringLiteral("NEW.") + NomSqlite(col.nom));
        if (!horsPlage.isEmpty()) {
            const int date = col.type == TTypeJet::DateHeure ? 1 : 0;
            plages[date] << QStringLiteral("SELECT RAISE(ABORT, %1) WHERE %2;")
                                .arg(LitteralSqlite(TexteErreurConversion(nomTable, col.nom, col.type)),
                                     horsPlage);
            horsPlages[date] << u'(' + horsPlage + u')';
            colonnesPlages[date] << NomSqlite(col.nom);
        }
        // A text written into a number or Yes/No column: read as the firm writes a number (or a
        // Boolean), else refused naming the column (SQLite has already taken the texts it reads
        // as numbers).
        if (LitLesTextes(col.type))
            nombres.append(col);
        // A counter is the table's rowid, which SQLite keeps whole by itself.
        if (TypeEntier(col.type) && col.type != TTypeJet::Compteur) {
            const QString c = NomSqlite(col.nom);
            fractions << QStringLiteral("typeof(NEW.%1) = 'real'").arg(c);
            arrondis << AffectationEntierArrondi(c);
            colonnesEntieres << c;
        }
    }
    const QString ligne = LigneDuDeclencheur(toutes);
    auto voulu = [&](const QString& prefixe, const QString& corps) {
        const QString nom = prefixe + nomTable + u'_' + QString::number(qHash(corps, 0), 36);
        voulus.insert(nom, QStringLiteral("CREATE TEMP TRIGGER %1 ").arg(NomSqlite(nom)) + corps);
    };
    // A rule's two triggers: on an insert, and on an update of its columns.
    const QString t = NomSqlite(nomTable);
    auto regle = [&](const char* sorte, const char* moment, const QStringList& cols, const QString& corps) {
        const QString prefixe = QStringLiteral("jet_regles_") + QLatin1String(sorte);
        voulu(prefixe + QStringLiteral("ajout_"),
              QStringLiteral("%1 INSERT ON main.%2").arg(QLatin1String(moment), t) + corps);
        voulu(prefixe + QStringLiteral("modif_"),
              QStringLiteral("%1 UPDATE OF %2 ON main.%3").arg(QLatin1String(moment), cols.join(u','), t) +
                  corps);
    };
    // Numbers out of their column's range: one statement per column, so that the message names it,
    // run only when some number is out of range.
    // The dates' own: a change of other columns leaves them out of its program.
    for (int date = 0; date < 2; ++date)
        if (!plages[date].isEmpty())
            regle(date ? RegleDesDates : "plage_", "BEFORE", colonnesPlages[date],
                  QStringLiteral(" WHEN %1 BEGIN %2 END;")
                      .arg(horsPlages[date].join(QStringLiteral(" OR ")), plages[date].join(u' ')));
    // Texts written into number columns: refused before anything is written unless they read as
    // numbers, then kept as those numbers (their range and rounding follow, by the rules of that
    // change). An update looks at the columns it changes only: a text a base written before holds
    // in another column of the row stays as it is.
    if (!nombres.isEmpty()) {
        QStringList colonnesNombres;
        QString conditions[2], verifications[2], conversions[2];
        for (const TColonneJet& col : std::as_const(nombres)) {
            const QString c = NomSqlite(col.nom);
            const auto lecture = [&](const QString& valeur) {
                return LectureNombreColonne(valeur, nomTable, col);
            };
            colonnesNombres << c;
            for (int modif = 0; modif < 2; ++modif) {
                const QString texte =
                    QStringLiteral("typeof(NEW.%1) = 'text'").arg(c) +
                    (modif ? QStringLiteral(" AND NEW.%1 IS NOT OLD.%1").arg(c) : QString());
                const QString ou = conditions[modif].isEmpty() ? QString() : QStringLiteral(" OR ");
                conditions[modif] += ou + u'(' + texte + u')';
                verifications[modif] +=
                    QStringLiteral("SELECT %1 WHERE %2;").arg(lecture(QStringLiteral("NEW.") + c), texte);
                conversions[modif] +=
                    (conversions[modif].isEmpty() ? QString() : QStringLiteral(", ")) +
                    QStringLiteral("%1 = CASE WHEN %2 THEN %3 ELSE %1 END").arg(c, texte, lecture(c));
            }
        }
        for (int modif = 0; modif < 2; ++modif) {
            const QString sur =
                modif ? QStringLiteral("UPDATE OF %1 ON main.%2").arg(colonnesNombres.join(u','), t)
                      : QStringLiteral("INSERT ON main.%1").arg(t);
            const QString sorte = modif ? QStringLiteral("modif_") : QStringLiteral("ajout_");
            voulu(QStringLiteral("jet_regles_texte_nombre_") + sorte,
                  QStringLiteral("BEFORE %1 WHEN %2 BEGIN %3 END;")
                      .arg(sur, conditions[modif], verifications[modif]));
            voulu(QStringLiteral("jet_regles_nombre_") + sorte,
                  QStringLiteral("AFTER %1 WHEN %2 BEGIN UPDATE %3 SET %4 WHERE %5; END;")
                      .arg(sur, conditions[modif], t, conversions[modif], ligne));
        }
    }
    // A fraction written into a whole-number column is kept rounded (the range rule above has
    // checked the rounded value).
    if (!fractions.isEmpty())
        regle(
            "arrondi_", "AFTER", colonnesEntieres,
            QStringLiteral(" WHEN %1 BEGIN UPDATE %2 SET %3 WHERE %4; END;")
                .arg(fractions.join(QStringLiteral(" OR ")), t, arrondis.join(QStringLiteral(", ")), ligne));
    if (!conditions.isEmpty())
        regle(
            "", "BEFORE", colonnes,
            QStringLiteral(" WHEN %1 BEGIN SELECT RAISE(ABORT, %2); END;")
                .arg(conditions.join(QStringLiteral(" OR ")), LitteralSqlite(TexteChampTropPetit(nomTable))));
    return voulus;
}

// A statement that may write is prepared once to learn the tables it writes; those whose rules
// are not known to be in place get them (outdated ones of theirs dropped), and the statement is
// prepared again with them. After a change of the base's structure every rule is dropped first:
// one naming a column that went away would fail the preparation; the next writes make again
// those they need. The temporary schema itself tells which rules are in place (a rollback
// included).
int TConnexionJet::preparerEcriture(const QByteArray& sql, sqlite3_stmt** s) {
    verifierRegles();
    TEcrituresNotees notees;
    int rc = preparerNotant(sql, s, notees);
    if (rc != SQLITE_OK)
        return rc; // the engine's message stays the connection's last, for the caller
    if (mettreReglesEnPlace(notees.toutes)) {
        sqlite3_finalize(*s);
        *s = nullptr;
        rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), s, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    versions(versionRegles);
    return rc;
}

void TConnexionJet::verifierRegles() {
    terminerLecture();
    qint64 v[2];
    versions(v);
    if (v[0] != versionRegles[0]) {
        retirerRegles();
    } else if (v[1] != versionRegles[1]) {
        tablesReglees.clear();
        tablesDatesReglees.clear();
        ecritures.vider();
    }
}

int TConnexionJet::preparerNotant(const QByteArray& sql, sqlite3_stmt** s, TEcrituresNotees& notees) {
    if (!noteEcritures) {
        sqlite3_set_authorizer(db, NoterTablesEcrites, this);
        noteEcritures = true;
    }
    ecrituresNotees = &notees;
    const int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), s, nullptr);
    ecrituresNotees = nullptr;
    return rc;
}

bool TConnexionJet::mettreReglesEnPlace(const QSet<QString>& tables, const QSet<QString>& datesSeules) {
    const QString prefixeDates = QStringLiteral("jet_regles_") + QLatin1String(RegleDesDates);
    QString ddl;
    for (const QString& table : tables) {
        if (tablesReglees.contains(table))
            continue;
        QHash<QString, QString> voulus = reglesVoulues(table);
        for (const QString& nom : nomsRegles(table)) {
            if (voulus.remove(nom) == 0)
                ddl += QStringLiteral("DROP TRIGGER IF EXISTS temp.%1;").arg(NomSqlite(nom));
        }
        for (const QString& creation : std::as_const(voulus))
            ddl += creation;
        tablesReglees.insert(table);
    }
    // the date rule alone, beside any rule already there
    for (const QString& table : datesSeules) {
        if (tablesReglees.contains(table) || tablesDatesReglees.contains(table))
            continue;
        const QStringList existants = nomsRegles(table);
        const QHash<QString, QString> voulus = reglesVoulues(table);
        for (auto it = voulus.constBegin(); it != voulus.constEnd(); ++it)
            if (it.key().startsWith(prefixeDates) && !existants.contains(it.key()))
                ddl += it.value();
        tablesDatesReglees.insert(table);
    }
    if (ddl.isEmpty())
        return false;
    try {
        executerBrut(ddl.toUtf8().constData());
    } catch (...) {
        tablesReglees.clear();
        tablesDatesReglees.clear();
        throw;
    }
    return true;
}

// The temporary triggers of the text rules in place, all of them or those of one table.
QStringList TConnexionJet::nomsRegles(const QString& table) {
    QStringList noms;
    TStmt t;
    sqlite3_prepare_v2(
        db,
        "SELECT name FROM temp.sqlite_master WHERE type = 'trigger' AND name GLOB 'jet_regles_*' "
        "AND (?1 IS NULL OR tbl_name = ?1 COLLATE NOCASE)",
        -1, &t.s, nullptr);
    if (t.s && !table.isNull()) {
        const QByteArray nom = table.toUtf8();
        sqlite3_bind_text(t.s, 1, nom.constData(), int(nom.size()), SQLITE_TRANSIENT);
    }
    while (t.s && sqlite3_step(t.s) == SQLITE_ROW)
        noms << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(t.s, 0)));
    return noms;
}

// Drops the temporary triggers of the text rules of a table, or of every table when none is
// named (before a change of structure, which they could hinder); the next write makes again
// those that are missing.
void TConnexionJet::retirerRegles(const QString& table) {
    versionRegles[0] = versionRegles[1] = -1;
    tablesReglees.clear();
    tablesDatesReglees.clear();
    colonnesEcrites.clear();
    ecritures.vider();
    QString sql;
    for (const QString& nom : nomsRegles(table))
        sql += QStringLiteral("DROP TRIGGER IF EXISTS temp.%1;").arg(NomSqlite(nom));
    if (!sql.isEmpty())
        executerBrut(sql.toUtf8().constData());
}

std::shared_ptr<const TTraductionJet> TConnexionJet::traduction(const QString& jet) {
    TSchemaPartage& p = *schema;
    std::lock_guard garde(p.verrou);
    const auto it = p.traductions.constFind(jet);
    if (it != p.traductions.constEnd())
        return *it;
    TTraductionJet nouvelle = TraduireJet(jet, p.schema);
    parametrer(nouvelle);
    auto t = std::make_shared<const TTraductionJet>(std::move(nouvelle));
    if (p.traductions.size() > 2000)
        p.traductions.clear();
    p.traductions.insert(jet, t);
    return t;
}

// Relations of the base (all, or those where the table is either side).
QList<TRelationJet> TConnexionJet::lireRelations(const QString& table) const {
    QList<TRelationJet> r;
    TStmt s;
    sqlite3_prepare_v2(db,
                       "SELECT nom, nom_table, champs, table_etrangere, champs_etrangers, attributs "
                       "FROM MSysJetRelations WHERE ?1 IS NULL OR nom_table = ?1 OR table_etrangere = ?1 "
                       "ORDER BY nom",
                       -1, &s.s, nullptr);
    Lier(*this, s.s, {table.isEmpty() ? QVariant() : QVariant(table)}, table);
    auto texte = [&](int i) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.s, i)));
    };
    while (sqlite3_step(s.s) == SQLITE_ROW)
        r.append({texte(0), texte(1), texte(2).split(u';'), texte(3), texte(4).split(u';'),
                  sqlite3_column_int(s.s, 5)});
    return r;
}

// A relation is kept by triggers: the referencing rows need their row in the referenced table,
// and a change or deletion of a referenced row cascades or is refused, as its attributes say.
// The triggers involving a table are dropped before the table is rebuilt, renamed or dropped.
void TConnexionJet::declencheursRelations(const QString& table, bool recreer, const QString& jet) {
    for (const TRelationJet& r : lireRelations(table)) {
        auto nom = [&](const char* sorte) {
            return NomSqlite(QStringLiteral("jet_relation_%1_%2").arg(r.nom, QLatin1String(sorte)));
        };
        QString sql;
        for (const char* sorte : {"enfant_ajout", "enfant_modif", "parent_suppr", "parent_modif"})
            sql += QStringLiteral("DROP TRIGGER IF EXISTS %1;").arg(nom(sorte));
        if (recreer && !(r.attributs & TRelationJet::SansControle)) {
            const QString p = NomSqlite(r.table), e = NomSqlite(r.tableEtrangere);
            QStringList parentDeNew, enfantsDeOld, nonNuls, changes, affectations, colonnesE, colonnesP;
            for (qsizetype i = 0; i < r.champs.size() && i < r.champsEtrangers.size(); ++i) {
                const QString cp = NomSqlite(r.champs[i]), ce = NomSqlite(r.champsEtrangers[i]);
                parentDeNew << QStringLiteral("%1.%2 = NEW.%3").arg(p, cp, ce);
                enfantsDeOld << QStringLiteral("%1.%2 = OLD.%3").arg(e, ce, cp);
                nonNuls << QStringLiteral("NEW.%1 IS NOT NULL").arg(ce);
                changes << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(cp);
                affectations << QStringLiteral("%1 = NEW.%2").arg(ce, cp);
                colonnesE << ce;
                colonnesP << cp;
            }
            const QString requis =
                LitteralSqlite(QStringLiteral("Vous ne pouvez pas ajouter ou modifier un enregistrement car "
                                              "un enregistrement associé est requis dans la table '%1'.")
                                   .arg(r.table));
            const QString connexes =
                LitteralSqlite(QStringLiteral("L'enregistrement ne peut pas être supprimé ou modifié car la "
                                              "table '%1' comprend des enregistrements connexes.")
                                   .arg(r.tableEtrangere));
            const QString orphelin =
                QStringLiteral(
                    "WHEN %1 AND NOT EXISTS (SELECT 1 FROM %2 WHERE %3) BEGIN SELECT RAISE(ABORT, %4); END;")
                    .arg(nonNuls.join(QStringLiteral(" AND ")), p, parentDeNew.join(QStringLiteral(" AND ")),
                         requis);
            sql += QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 ").arg(nom("enfant_ajout"), e) +
                   orphelin;
            sql += QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 ")
                       .arg(nom("enfant_modif"), colonnesE.join(u','), e) +
                   orphelin;
            const QString enfants = QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2)")
                                        .arg(e, enfantsDeOld.join(QStringLiteral(" AND ")));
            if (r.attributs & TRelationJet::SuppressionEnCascade)
                sql +=
                    QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN DELETE FROM %3 WHERE %4; END;")
                        .arg(nom("parent_suppr"), p, e, enfantsDeOld.join(QStringLiteral(" AND ")));
            else
                sql +=
                    QStringLiteral(
                        "CREATE TRIGGER %1 BEFORE DELETE ON %2 WHEN %3 BEGIN SELECT RAISE(ABORT, %4); END;")
                        .arg(nom("parent_suppr"), p, enfants, connexes);
            if (r.attributs & TRelationJet::MiseAJourEnCascade)
                sql +=
                    QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 WHEN %4 BEGIN UPDATE %5 SET "
                                   "%6 WHERE %7; END;")
                        .arg(nom("parent_modif"), colonnesP.join(u','), p,
                             changes.join(QStringLiteral(" OR ")), e, affectations.join(QStringLiteral(", ")),
                             enfantsDeOld.join(QStringLiteral(" AND ")));
            else
                sql += QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 WHEN (%4) AND %5 BEGIN "
                                      "SELECT RAISE(ABORT, %6); END;")
                           .arg(nom("parent_modif"), colonnesP.join(u','), p,
                                changes.join(QStringLiteral(" OR ")), enfants, connexes);
        }
        const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            erreur(sqlite3_extended_errcode(db), jet);
    }
}

// Tables are rebuilt to change what SQLite cannot alter in place (a column's type, size, default,
// required and zero-length rules): a new table from the metadata with the old one's table
// constraints, the rows copied, the old table dropped, its indexes, counter sequence and triggers
// made again. Any failure (a row that no longer fits) leaves the table as it was.
void TConnexionJet::reconstruireTable(const QString& table, const QString& jet,
                                      const QStringList* clePrimaire) {
    const QList<TColonneJet> cols = lireColonnes(table);
    QString nom = table, sqlTable;
    {
        TStmt t;
        sqlite3_prepare_v2(
            db, "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", -1,
            &t.s, nullptr);
        Lier(*this, t.s, {table}, jet);
        if (sqlite3_step(t.s) != SQLITE_ROW || cols.isEmpty())
            throw EJetStore(TCategorieJet::Syntaxe,
                            QStringLiteral("La table \"%1\" est introuvable.").arg(table), 0, jet);
        nom = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(t.s, 0)));
        sqlTable = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(t.s, 1)));
    }
    // table constraints (PRIMARY KEY / UNIQUE) of the current definition, at the outer level
    QStringList contraintes;
    {
        const qsizetype debut = sqlTable.indexOf(u'(');
        int profondeur = 0;
        QChar guillemet;
        QString element;
        for (qsizetype i = debut + 1; i < sqlTable.size(); ++i) {
            const QChar ch = sqlTable[i];
            if (!guillemet.isNull()) {
                if (ch == guillemet)
                    guillemet = QChar();
            } else if (ch == u'\'' || ch == u'"') {
                guillemet = ch;
            } else if (ch == u'(') {
                ++profondeur;
            } else if (ch == u')' || (ch == u',' && profondeur == 0)) {
                if (ch == u')' && profondeur > 0) {
                    --profondeur;
                } else {
                    const QString e = element.trimmed();
                    if (e.startsWith(QLatin1String("PRIMARY KEY")) || e.startsWith(QLatin1String("UNIQUE")))
                        contraintes << e;
                    element.clear();
                    if (ch == u')')
                        break;
                    continue;
                }
            }
            element += ch;
        }
    }
    if (clePrimaire) {
        contraintes.removeIf([](const QString& e) { return e.startsWith(QLatin1String("PRIMARY KEY")); });
        if (!clePrimaire->isEmpty()) {
            QStringList noms;
            for (const QString& c : *clePrimaire)
                noms << NomSqlite(c);
            contraintes.prepend(QStringLiteral("PRIMARY KEY (%1)").arg(noms.join(QStringLiteral(", "))));
        }
    }
    QStringList index;
    {
        TStmt i;
        sqlite3_prepare_v2(
            db, "SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL", -1,
            &i.s, nullptr);
        Lier(*this, i.s, {nom}, jet);
        while (sqlite3_step(i.s) == SQLITE_ROW)
            index << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(i.s, 0)));
    }
    qint64 sequence = -1;
    {
        TStmt q;
        if (sqlite3_prepare_v2(db, "SELECT seq FROM sqlite_sequence WHERE name = ?", -1, &q.s, nullptr) ==
            SQLITE_OK) {
            Lier(*this, q.s, {nom}, jet);
            if (sqlite3_step(q.s) == SQLITE_ROW)
                sequence = sqlite3_column_int64(q.s, 0);
        }
    }
    // The columns that hold texts until the rebuild: a number column made of one gets the numbers
    // its texts write, a text that writes none refusing the change (a number column that already
    // held a text, from a base written before, keeps it as it is).
    QSet<QString> colonnesTexte;
    {
        TStmt p;
        sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?) WHERE upper(type) LIKE 'TEXT%'", -1,
                           &p.s, nullptr);
        Lier(*this, p.s, {nom}, jet);
        while (sqlite3_step(p.s) == SQLITE_ROW)
            colonnesTexte.insert(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(p.s, 0))).toUpper());
    }
    QStringList definitions, noms, copies, normalises;
    for (const TColonneJet& c : cols) {
        definitions << DefinitionColonneSqlite(c);
        noms << NomSqlite(c.nom);
        QString copie = LitLesTextes(c.type) && colonnesTexte.contains(c.nom.toUpper())
                            ? QStringLiteral("CASE WHEN typeof(%1) = 'text' THEN %2 ELSE %1 END")
                                  .arg(NomSqlite(c.nom), LectureNombreColonne(NomSqlite(c.nom), nom, c))
                            : NomSqlite(c.nom);
        // a Yes/No column is never Null: an empty value of the column it is made of is False
        if (c.type == TTypeJet::OuiNon)
            copie = QStringLiteral("ifnull(%1, 0)").arg(copie);
        copies << copie;
        if (c.type == TTypeJet::Monnaie || c.type == TTypeJet::OuiNon || c.type == TTypeJet::DateHeure)
            normalises << QStringLiteral("%1 = %1").arg(NomSqlite(c.nom));
        else if (TypeEntier(c.type) && !c.compteur) // a fraction copied into a whole-number column
            normalises << AffectationEntierArrondi(NomSqlite(c.nom));
    }
    const QString t = NomSqlite(nom);
    const QString provisoire = QStringLiteral("\"jet_reconstruction\"");
    QString sql =
        QStringLiteral("CREATE TABLE %1 (%2); INSERT INTO %1 (%3) SELECT %4 FROM %5; DROP TABLE %5; "
                       "ALTER TABLE %1 RENAME TO %5;")
            .arg(provisoire, (definitions + contraintes).join(QStringLiteral(", ")),
                 noms.join(QStringLiteral(", ")), copies.join(QStringLiteral(", ")), t);
    for (const QString& i : index)
        sql += i + u';';
    declencheursRelations(nom, false, jet);
    executerBrut(sql.toUtf8().constData());
    // The copied rows must keep the text rules of the new definition.
    QStringList infractions;
    for (const TColonneJet& c : cols)
        if (const QString condition = ConditionReglesTexte(c, NomSqlite(c.nom)); !condition.isEmpty())
            infractions << condition;
    if (!infractions.isEmpty()) {
        TStmt v;
        const QByteArray verification = QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                                            .arg(t, infractions.join(QStringLiteral(" OR ")))
                                            .toUtf8();
        if (sqlite3_prepare_v2(db, verification.constData(), -1, &v.s, nullptr) != SQLITE_OK)
            erreur(sqlite3_extended_errcode(db), jet);
        if (sqlite3_step(v.s) == SQLITE_ROW)
            throw EJetStore(TCategorieJet::Contrainte, TexteChampTropPetit(nom), SQLITE_CONSTRAINT_CHECK,
                            jet);
    }
    declencheursRelations(nom, true, jet);
    if (sequence >= 0) {
        TStmt q;
        sqlite3_prepare_v2(db, "UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?", -1, &q.s,
                           nullptr);
        Lier(*this, q.s, {sequence, nom}, jet);
        sqlite3_step(q.s);
        if (sqlite3_changes(db) == 0) { // no row copied: the sequence row is still to write
            TStmt n;
            sqlite3_prepare_v2(db, "INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)", -1, &n.s,
                               nullptr);
            Lier(*this, n.s, {nom, sequence}, jet);
            sqlite3_step(n.s);
        }
    }
    declencheursNormalisation(nom, jet);
    if (!normalises.isEmpty()) // values copied from another type are brought to the new one
        executerBrut(QStringLiteral("UPDATE %1 SET %2")
                         .arg(t, normalises.join(QStringLiteral(", ")))
                         .toUtf8()
                         .constData());
    // and the values so kept their types' ranges, as a statement's (a date read from a text
    // included)
    for (const TColonneJet& c : cols) {
        const QString horsPlage = ConditionHorsPlage(c.type, NomSqlite(c.nom));
        if (horsPlage.isEmpty())
            continue;
        TStmt v;
        const QByteArray verification =
            QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(t, horsPlage).toUtf8();
        if (sqlite3_prepare_v2(db, verification.constData(), -1, &v.s, nullptr) != SQLITE_OK)
            erreur(sqlite3_extended_errcode(db), jet);
        if (sqlite3_step(v.s) == SQLITE_ROW)
            throw EJetStore(TCategorieJet::Contrainte, TexteErreurConversion(nom, c.nom, c.type),
                            SQLITE_CONSTRAINT_CHECK, jet);
    }
}

const QList<TColonneJet>& TConnexionJet::colonnesDeLEcriture(const QString& table) {
    auto it = colonnesEcrites.find(table);
    if (it == colonnesEcrites.end())
        it = colonnesEcrites.insert(table, lireColonnes(table));
    return *it;
}

QList<TColonneJet> TConnexionJet::lireColonnes(const QString& table) const {
    QList<TColonneJet> r;
    TStmt s;
    sqlite3_prepare_v2(db,
                       "SELECT nom_colonne, type_jet, taille, compteur, requis, vide_autorise, defaut "
                       "FROM MSysJetColonnes WHERE nom_table = ? ORDER BY position",
                       -1, &s.s, nullptr);
    Lier(*this, s.s, {table}, table);
    while (sqlite3_step(s.s) == SQLITE_ROW) {
        TColonneJet col;
        col.nom = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.s, 0)));
        col.type =
            TypeDepuisNom(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.s, 1))));
        col.taille = sqlite3_column_int(s.s, 2);
        col.compteur = sqlite3_column_int(s.s, 3) != 0;
        col.requis = sqlite3_column_int(s.s, 4) != 0;
        col.videAutorise = sqlite3_column_int(s.s, 5) != 0;
        if (sqlite3_column_type(s.s, 6) != SQLITE_NULL)
            col.defaut = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.s, 6)));
        r.append(col);
    }
    if (!r.isEmpty())
        return r;
    // a table made outside the store: what SQLite declares
    TStmt p;
    sqlite3_prepare_v2(db, "SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?)", -1, &p.s,
                       nullptr);
    Lier(*this, p.s, {table}, table);
    while (sqlite3_step(p.s) == SQLITE_ROW) {
        TColonneJet col;
        col.nom = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(p.s, 0)));
        col.type = TypeDepuisDeclaration(reinterpret_cast<const char*>(sqlite3_column_text(p.s, 1)));
        col.requis = sqlite3_column_int(p.s, 2) != 0;
        if (sqlite3_column_type(p.s, 3) != SQLITE_NULL)
            col.defaut = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(p.s, 3)));
        r.append(col);
    }
    return r;
}

// A default that is a literal text must keep the column's text rules as a written text: one
// longer than the column would be refused to every row that goes without it, and held by the rows
// a column added with it is given to.
void TConnexionJet::verifierDefautTexte(const QString& table, const TColonneJet& col, const QString& jet) {
    if (col.defaut.isEmpty() || !DefautLitteral(col.defaut))
        return;
    const QString condition = ConditionReglesTexte(col, col.defaut);
    if (condition.isEmpty())
        return;
    const QByteArray sql = QStringLiteral("SELECT %1").arg(condition).toUtf8();
    TStmt s;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s.s, nullptr) != SQLITE_OK ||
        sqlite3_step(s.s) != SQLITE_ROW)
        erreur(sqlite3_extended_errcode(db), jet);
    if (sqlite3_column_int(s.s, 0) != 0)
        throw EJetStore(
            TCategorieJet::Contrainte,
            TexteChampTropPetit(
                QStringLiteral("valeur par défaut du champ \"%1\" de la table \"%2\"").arg(col.nom, table)),
            SQLITE_CONSTRAINT_CHECK, jet);
}

// A default that is a literal is read by the rules a written value meets: a text as the column
// reads a written text (a number, a Boolean, a date), a number checked against the type's range,
// a fraction rounded into a whole-number column, a Yes/No made -1 or 0. What the column then
// keeps is the default (the metadata's, and that of the rows already there when it is added).
QString TConnexionJet::defautGarde(const QString& table, const TColonneJet& col, const QString& jet) {
    const bool date = col.type == TTypeJet::DateHeure;
    if (col.defaut.isEmpty() || !DefautLitteral(col.defaut) || !(date || LitLesTextes(col.type)))
        return col.defaut;
    const QString lecture =
        date ? QStringLiteral("CASE WHEN typeof(%1) = 'text' THEN jet_cdate(%1) ELSE %1 END").arg(col.defaut)
             : LectureNombreColonne(col.defaut, table, col);
    const QString horsPlage = ConditionHorsPlage(col.type, QStringLiteral("x"));
    const QByteArray sql = QStringLiteral("SELECT x, %1 FROM (SELECT %2 AS x)")
                               .arg(horsPlage.isEmpty() ? QStringLiteral("0") : horsPlage, lecture)
                               .toUtf8();
    exigerFonctions();
    TStmt s;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s.s, nullptr) != SQLITE_OK ||
        sqlite3_step(s.s) != SQLITE_ROW)
        erreur(sqlite3_extended_errcode(db), jet);
    if (sqlite3_column_int(s.s, 1) != 0)
        throw EJetStore(TCategorieJet::Contrainte, TexteErreurConversion(table, col.nom, col.type),
                        SQLITE_CONSTRAINT_CHECK, jet);
    double v = sqlite3_column_double(s.s, 0);
    switch (sqlite3_column_type(s.s, 0)) {
    case SQLITE_INTEGER:
        return QString::number(col.type == TTypeJet::OuiNon && sqlite3_column_int64(s.s, 0) != 0
                                   ? -1
                                   : sqlite3_column_int64(s.s, 0));
    case SQLITE_FLOAT:
        if (col.type == TTypeJet::OuiNon)
            return v == 0 ? QStringLiteral("0") : QStringLiteral("-1");
        if (TypeEntier(col.type))
            return QString::number(qint64(jet::ArrondiPair(v, 0)));
        if (col.type == TTypeJet::Monnaie)
            v = jet::ArrondiPair(v, 4);
        return QString::number(v, 'g', QLocale::FloatingPointShortest);
    default:
        return col.defaut;
    }
}
