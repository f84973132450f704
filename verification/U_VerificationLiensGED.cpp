/*
 * Turns the document numbers held by the dossiers' bases into report lines and repair statements,
 * by looking each one up in a sorted in-memory image of the central base. RequeteLectureColonne
 * gives the query that reads a column, LigneReference makes a line from a value read, and
 * TComparaisonDossier classifies it with TInstantaneYav::Chercher and gathers the outcome in
 * Resultat. The image must be loaded before a search, which otherwise throws. Additions only
 * append entries; trier then orders them and builds the directory that searches rely on. Repairs
 * leave here as SQL text grouped by base and are not run.
 */
#include "verification/U_VerificationLiensGED.h"
#include "data/U_AccesMoteur.h"
#include "data/U_LigneLue.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvDataSet.h"
#include "foundation/texte/U_UtilsGestionGeneral.h"
#include "platform/Plateforme.h"
#include <QtCore/QHash>
#include <QtCore/QVariant>
#include <algorithm>
#include <cstring>
#include <new>
#include <sys/mman.h>

// Each entry gives the base, table and column, whether the column is numeric, the companion column
// shown in the report (null when there is none), and whether a repair deletes the row instead of
// resetting the column. LigneReference uses an entry's position here as the index of its prepared
// names, so both arrays must keep the same size.
const std::array<TColonneReference, 19> ColonnesReference = {{
    {"D_COMPTA", "ECRITURE", "ECR_GED", false, "JNL_CODE", false},
    {"D_COMPTA", "HISTO_ECRITURE", "HE_GED", false, "JNL_CODE", false},
    {"D_COMPTA", "HISTO_LIGNE_ECRITURE", "HLE_GED", false, "HLE_PIECE", false},
    {"D_COMPTA", "LIGNE_ECRITURE", "LE_GED", false, "LE_PIECE", false},
    {"D_COMPTA", "CERFA_TVA", "CT_DAA_ID", true, nullptr, false},
    {"D_COMPTA", "CORRESP_MODELES_CYCLES", "DAA_ID_DOCUMENT", true, nullptr, true},
    {"D_COMPTA", "DOCUMENT_COMPTE", "DAA_ID", true, nullptr, true},
    {"D_COMPTA", "DOCUMENT_CYCLE", "DAA_ID", true, nullptr, true},
    {"D_COMPTA", "RELEVE_BQ", "DAA_ID", true, nullptr, false},
    {"D_IMMO", "IMMOBILISATIONS", "IM_DAA_ID", true, nullptr, false},
    {"D_REVISION", "ABO_REPART", "DAA_ID", true, nullptr, false},
    {"D_REVISION", "CREANCE", "DAA_ID", true, nullptr, false},
    {"D_REVISION", "CREDIT_BAIL", "CB_DAA_ID", true, nullptr, false},
    {"D_REVISION", "EMPRUNT", "EMP_DAA_ID", true, nullptr, false},
    {"D_REVISION", "PARAM_CHARG_SOCIALES", "DAA_ID", true, nullptr, false},
    {"D_REVISION", "RAP_DADS", "DAA_ID", true, nullptr, false},
    {"D_REVISION", "SUB_EQUIP", "DAA_ID", true, nullptr, false},
    {"D_REVISION", "TRANSFERT_CHARGE", "DAA_ID", true, nullptr, false},
    {"D_REVISION", "VMP", "DAA_ID", true, nullptr, false},
}};

namespace {

QString l1(const char* s) {
    return QString::fromLatin1(s);
}

// For these tables the companion value is a journal code, printed before the dossier code; for
// those of tableLigne it is a piece, printed after the number.
bool tableEcriture(const QString& t) {
    return t == u"ECRITURE" || t == u"HISTO_ECRITURE";
}
bool tableLigne(const QString& t) {
    return t == u"LIGNE_ECRITURE" || t == u"HISTO_LIGNE_ECRITURE";
}

} // namespace

// The result columns are positional: the reference first, then the companion for the four entry
// and line tables, then the key fields. Key fields therefore start at index 2 for those tables and
// at index 1 for the others. With one key field K, VMP gives "SELECT DAA_ID, K FROM VMP WHERE
// DAA_ID > 0".
QString RequeteLectureColonne(const TColonneReference& c, const QStringList& champsCle) {
    const QString table = l1(c.table), colonne = l1(c.colonne);
    // The numeric test also leaves out the -1 that RequeteCorrection writes, so a repaired row is
    // not read again by the next run.
    const QString condition =
        c.numerique ? QStringLiteral("%1 > 0").arg(colonne) : colonne + QStringLiteral(" <> \"\"");
    QString cle;
    for (const QString& champ : champsCle)
        cle += QStringLiteral(", ") + champ;
    if (tableEcriture(table) || table == u"HISTO_LIGNE_ECRITURE")
        return QStringLiteral("SELECT %1,%2%3 FROM %4 WHERE %5")
            .arg(colonne, l1(c.compagnon), cle, table, condition);
    if (table == u"LIGNE_ECRITURE")
        return QStringLiteral("SELECT %1, %2%3 FROM %4 WHERE %5")
            .arg(colonne, l1(c.compagnon), cle, table, condition);
    return QStringLiteral("SELECT %1%2 FROM %3 WHERE %4").arg(colonne, cle, table, condition);
}

// Throws when a numeric column's value is not a whole number, so the caller must handle a bad row
// itself. A text column goes through NumeroReferenceGED instead, and a result of -1 makes Comparer
// pass over the line.
TLigneReference LigneReference(const TColonneReference& c, const QString& codeDossier, const QString& valeur,
                               const QString& compagnon, const QString& valeurStockee) {
    // The names of each column are made once and shared by all its lines.
    struct TNoms {
        QString base, table, colonne;
    };
    static const std::array<TNoms, 19> noms = [] {
        std::array<TNoms, 19> n;
        for (size_t i = 0; i < n.size(); ++i)
            n[i] = {l1(ColonnesReference[i].base), l1(ColonnesReference[i].table),
                    l1(ColonnesReference[i].colonne)};
        return n;
    }();
    // An entry of ColonnesReference finds its names by its position; a description whose index
    // falls outside the table gets names made for it alone.
    const auto indice = size_t(&c - ColonnesReference.data());
    const TNoms cIci = indice < noms.size() ? noms[indice] : TNoms{l1(c.base), l1(c.table), l1(c.colonne)};
    TLigneReference l;
    l.DOS_CODE = codeDossier;
    l.NomBase = cIci.base;
    l.NomTable = cIci.table;
    l.NomChamp = cIci.colonne;
    l.TypeDAA_ID = c.numerique;
    l.Suppression = c.suppression;
    l.ValeurOrigine = valeur;
    // A null stored value means that the row holds exactly the text shown; RequeteCorrection needs
    // the stored form for its WHERE clause.
    l.ValeurStockee = valeurStockee.isNull() ? valeur : valeurStockee;
    if (c.numerique) {
        bool ok = false;
        const qint64 n = valeur.trimmed().toLongLong(&ok);
        if (!ok)
            throw Exception(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(valeur));
        l.DAA_ID = n;
    } else {
        l.DAA_ID = NumeroReferenceGED(valeur);
    }
    // The separator is stored with the companion, so the report functions can insert Journal and
    // Piece as they are, and both simply vanish for the other tables.
    if (tableEcriture(l.NomTable))
        l.Journal = compagnon + QStringLiteral(" - ");
    else if (tableLigne(l.NomTable))
        l.Piece = QStringLiteral(" - ") + compagnon;
    return l;
}

// The left join keeps addresses that have no document: their DAA_ID comes back null, and Charger
// counts them without making an entry.
const QString TInstantaneYav::RequeteInstantane = QStringLiteral(
    "SELECT ADR_CODE, DAA_ID FROM ADRESSE LEFT JOIN DOC_ARBO_ADR ON (ADRESSE.ADR_ID = DOC_ARBO_ADR.ADR_ID)");

TInstantaneYav::TInstantaneYav() = default;
TInstantaneYav::~TInstantaneYav() = default;

// Replaces the whole image, opening the central base if needed. It is marked as loaded only after
// the sort, so a failure leaves it empty and Chercher refuses to answer instead of reporting every
// reference as missing.
void TInstantaneYav::Charger(TZuvDataBase& baseCentrale) {
    Vider();
    if (!baseCentrale.Connected())
        baseCentrale.Open();
    TZuvDAL* moteur = baseCentrale.Moteur();
    if (!moteur)
        throw TZuvDALException(QStringLiteral("Aucun moteur d'assigné pour la base de données \"%1\" !")
                                   .arg(baseCentrale.DatabaseName()));
    try {
        // The code of the last row added, as the engine's bytes when it gives them: the rows of one
        // address follow each other, and their code need not be made again.
        QByteArray precedent;
        // False until a row has given its bytes, and again after a row that could not; without it,
        // a row could be compared with bytes that are not those of dernier_.code.
        bool precedentConnu = false;
        AccesMoteur::ParcourirRequete(*moteur, RequeteInstantane, [&](const TLigneLue& l) {
            if (l.EstNul(1)) {
                ++sansDocument_;
                return;
            }
            qint64 daaId = 0;
            if (!l.Entier(1, daaId))
                throw Exception(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(l.Texte(1)));
            QByteArrayView octets;
            const bool utf8 = l.Utf8(0, octets);
            // (compared inline: most rows end here)
            if (utf8 && precedentConnu && octets.size() == precedent.size() &&
                (octets.empty() ||
                 std::memcmp(octets.data(), precedent.constData(), size_t(octets.size())) == 0)) {
                // Same bytes as the previous row means same address code, so its number is reused
                // without making a QString or searching the hash.
                ajouterEntree(daaId, dernier_.code);
                return;
            }
            ajouter(l.Texte(0), daaId);
            precedentConnu = utf8;
            if (utf8)
                precedent = octets.toByteArray();
        });
    } catch (...) {
        Vider();
        throw;
    }
    trier();
    charge_ = true;
}

// Gives each distinct code a number, its index in codes_, with numeros_ as the reverse lookup.
// Entries hold only that number, so codes_ must not be reordered while entries exist.
void TInstantaneYav::ajouter(const QString& code, qint64 daaId) {
    // Rows come grouped by address: most codes are the previous row's.
    int numero = dernier_.code;
    if (numero < 0 || codes_[numero] != code) {
        auto it = numeros_.constFind(code);
        if (it == numeros_.constEnd()) {
            it = numeros_.insert(code, int(codes_.size()));
            codes_.append(code);
            // A code searched before it was known has numeroCherche_ at -1; it is updated here
            // because Chercher does not look the code up again while the searched text stays the
            // same.
            if (code == codeCherche_)
                numeroCherche_ = it.value();
        }
        numero = it.value();
    }
    ajouterEntree(daaId, numero);
}

void TInstantaneYav::TTableau::vider() {
    if (d_)
        ::munmap(d_, capacite_ * sizeof(TEntree));
    d_ = nullptr;
    n_ = capacite_ = 0;
}

// Adds room for 131072 entries. The block may move, so pointers and iterators into the table do
// not survive a call. When the system refuses, d_ and capacite_ are still unchanged and the old
// entries remain valid.
void TInstantaneYav::TTableau::grandir() {
    constexpr size_t Pas = 1 << 17; // entries (2 MB)
    const size_t avant = capacite_ * sizeof(TEntree), apres = (capacite_ + Pas) * sizeof(TEntree);
    void* p = d_ ? ::mremap(d_, avant, apres, MREMAP_MAYMOVE)
                 : ::mmap(nullptr, apres, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    // Large pages where the system gives them on request: a million rows then take a few faults
    // instead of thousands, and the searches fewer address translations (a mere hint).
    (void)::madvise(p, apres, MADV_HUGEPAGE);
    d_ = static_cast<TEntree*>(p);
    capacite_ += Pas;
}

void TInstantaneYav::TTableau::copier(const TTableau& o) {
    while (capacite_ < o.n_)
        grandir();
    if (o.n_ > 0)
        std::memcpy(static_cast<void*>(d_), o.d_, o.n_ * sizeof(TEntree));
    // Set last, once the room and the entries are there; a larger capacity already held is kept.
    n_ = o.n_;
}

// Notes where each ascending run begins, so that trier merges runs instead of sorting everything.
// Numbers 5, 9, 3, 7 record one start, index 2; an equal number stays in the current run.
void TInstantaneYav::ajouterEntree(qint64 daaId, int code) {
    if (!entrees_.empty() && dernier_.daaId > daaId)
        debutsSequences_.push_back(entrees_.size());
    dernier_ = {daaId, code};
    entrees_.ajouter(dernier_);
    repertoire_.clear(); // made again by the next search
}

// Sorts the entries by number and rebuilds the directory. An empty directory beside a non-empty
// table is the sign that work is due, which is why ajouterEntree clears it.
void TInstantaneYav::trier() {
    if (!repertoire_.empty() == !entrees_.empty())
        return;
    // The runs of ascending numbers merged two by two, until one is left.
    if (!debutsSequences_.empty()) {
        // Run limits, with 0 and the entry count added at the ends: starts {2} over four entries
        // become 0, 2, 4, that is two runs.
        std::vector<size_t> bornes;
        bornes.reserve(debutsSequences_.size() + 2);
        bornes.push_back(0);
        bornes.insert(bornes.end(), debutsSequences_.begin(), debutsSequences_.end());
        bornes.push_back(entrees_.size());
        const auto avant = [](const TEntree& a, const TEntree& b) { return a.daaId < b.daaId; };
        // Each pass roughly halves the number of runs: five become three, then two, then one. The
        // limits kept are the starts of the merged pairs, the start of an unpaired last run, and
        // the end.
        while (bornes.size() > 2) {
            const size_t sequences = bornes.size() - 1;
            std::vector<size_t> suivantes;
            suivantes.reserve(sequences / 2 + 2);
            for (size_t i = 0; i + 1 < sequences; i += 2) {
                std::inplace_merge(entrees_.begin() + qsizetype(bornes[i]),
                                   entrees_.begin() + qsizetype(bornes[i + 1]),
                                   entrees_.begin() + qsizetype(bornes[i + 2]), avant);
                suivantes.push_back(bornes[i]);
            }
            if (sequences % 2 == 1)
                suivantes.push_back(bornes[sequences - 1]);
            suivantes.push_back(entrees_.size());
            bornes = std::move(suivantes);
        }
        debutsSequences_ = {};
    }
    if (!entrees_.empty())
        dernier_.daaId = entrees_.back().daaId; // later entries start a run after the greatest
    // The directory: about two numbers per slot, so that a search reads one slot and a few entries
    // instead of halving the whole vector.
    repertoire_.clear();
    if (entrees_.empty())
        return;
    // Subtracted as unsigned, since the distance between a very negative and a very large number
    // would overflow a signed 64-bit integer.
    const quint64 etendue = quint64(entrees_.back().daaId) - quint64(entrees_.front().daaId);
    decalage_ = 0;
    // Finds the smallest shift that brings the range below half the entry count. With 8 entries
    // spanning 100, the limit is 4: 100 >> 4 is 6, 100 >> 5 is 3, so the shift is 5. The floor of
    // 1 lets a single entry, with a range of 0, stop at once.
    while (decalage_ < 63 && (etendue >> decalage_) >= std::max<quint64>(1, entrees_.size() / 2))
        ++decalage_;
    // One slot more than the highest slot number requires, so that reading slot c + 1 is valid
    // even for the last one.
    repertoire_.resize(size_t(etendue >> decalage_) + 2);
    size_t case_ = 0;
    // Each slot receives the index of the first entry in it or after it. An empty slot thus gets
    // the same index as the next one, and its search interval is empty.
    for (size_t i = 0; i < entrees_.size(); ++i)
        for (const size_t c = caseDe(entrees_[i].daaId); case_ <= c; ++case_)
            repertoire_[case_] = quint32(i);
    for (; case_ < repertoire_.size(); ++case_)
        repertoire_[case_] = quint32(entrees_.size());
}

// A null or invalid number stands for an address without document: it is counted but cannot be
// found by a search.
void TInstantaneYav::Ajouter(const QString& adrCode, const QVariant& daaId) {
    if (daaId.isNull() || !daaId.isValid())
        ++sansDocument_;
    else
        ajouter(adrCode, daaId.toLongLong());
}

void TInstantaneYav::Vider() {
    entrees_.vider();
    debutsSequences_ = {};
    // Code -1 tells ajouter that there is no previous row, so that it goes through the hash
    // instead of reading codes_, now empty.
    dernier_ = {0, -1};
    codes_.clear();
    numeros_.clear();
    sansDocument_ = 0;
    repertoire_ = {};
    charge_ = false;
    codeCherche_.clear();
    numeroCherche_ = -1;
}

// Counts the rows received, including addresses without document, so it can exceed the number of
// searchable entries.
int TInstantaneYav::Nombre() const {
    return int(entrees_.size()) + sansDocument_;
}

// A number may belong to several addresses. The searched dossier wins if it is among them;
// otherwise the smallest non-empty code is returned, so the answer does not depend on row order:
// codes B and A give A. CodeVide means that the number exists but only under empty codes. A search
// may sort the image and changes the remembered code, so it is not a read-only operation.
TInstantaneYav::Resultat TInstantaneYav::Chercher(qint64 daaId, const QString& codeDossier,
                                                  QString& autreCode) {
    autreCode.clear();
    if (!charge_)
        throw Exception(QStringLiteral("L'image de la base YAV n'est pas chargée !"));
    if (repertoire_.empty() != entrees_.empty())
        trier();
    // The same dossier's code is searched row after row: a code sharing the last one's text is it.
    if ((codeDossier.constData() != codeCherche_.constData() || codeDossier.size() != codeCherche_.size()) &&
        codeDossier != codeCherche_) {
        codeCherche_ = codeDossier;
        // Left at -1 when no address has this code: no entry can match it, and the result is then
        // never MemeDossier.
        numeroCherche_ = numeros_.value(codeDossier, -1);
    }
    // Must come before caseDe: a number outside the range has no slot in the directory.
    if (entrees_.empty() || daaId < entrees_.front().daaId || daaId > entrees_.back().daaId)
        return Resultat::NonReference;
    const size_t c = caseDe(daaId);
    const auto fin = entrees_.begin() + repertoire_[c + 1];
    auto it = std::lower_bound(entrees_.begin() + repertoire_[c], fin, daaId,
                               [](const TEntree& e, qint64 n) { return e.daaId < n; });
    if (it == fin || it->daaId != daaId)
        return Resultat::NonReference;
    int autre = -1;
    for (; it != entrees_.end() && it->daaId == daaId; ++it) {
        if (it->code == numeroCherche_)
            return Resultat::MemeDossier;
        const QString& code = codes_[it->code];
        if (!code.isEmpty() && (autre < 0 || code < codes_[autre]))
            autre = it->code;
    }
    if (autre < 0)
        return Resultat::CodeVide;
    autreCode = codes_[autre];
    return Resultat::AutreDossier;
}

// The strings fill %1 to %5 in one call, then the number takes %6 and the piece %7, because arg
// replaces the lowest marker left; the order of the calls matters.
QString LigneNonReferencee(const TLigneReference& l) {
    return QStringLiteral("%1%2 - %3 - %4 - %5 - %6%7 n'est pas référencée dans la base YAV")
        .arg(l.Journal, l.DOS_CODE, l.NomBase, l.NomTable, l.NomChamp)
        .arg(l.DAA_ID)
        .arg(l.Piece);
}

QString LigneAutreDossier(const TLigneReference& l, const QString& adrCode) {
    return QStringLiteral("%1%2 - %3 - %4 - %5 - %6%7 est référencée dans le dossier YAV %8")
        .arg(l.Journal, l.DOS_CODE, l.NomBase, l.NomTable, l.NomChamp)
        .arg(l.DAA_ID)
        .arg(l.Piece, adrCode);
}

QString LigneAVerifier(const TLigneReference& l) {
    return QStringLiteral("%1%2 - %3 - %4 - %5 - %6%7 est à vérifier dans la base YAV")
        .arg(l.Journal, l.DOS_CODE, l.NomBase, l.NomTable, l.NomChamp)
        .arg(l.DAA_ID)
        .arg(l.Piece);
}

// The statement targets a value, not a row: it changes every row of the table holding it, and two
// rows with the same reference produce the same statement twice. For number 42, VMP gives "UPDATE
// VMP SET DAA_ID = -1 WHERE (DAA_ID = 42)", while DOCUMENT_CYCLE gives "DELETE * FROM
// DOCUMENT_CYCLE WHERE (DAA_ID = 42)".
QString RequeteCorrection(const TLigneReference& l) {
    // The value as stored, so that the statement reaches the row reported.
    const QString litteral =
        l.TypeDAA_ID ? QString::number(l.DAA_ID)
                     : LitteralTexteJet(l.ValeurStockee.isNull() ? l.ValeurOrigine : l.ValeurStockee);
    if (l.Suppression)
        return QStringLiteral("DELETE * FROM ") + l.NomTable + QStringLiteral(" WHERE (") + l.NomChamp +
               QStringLiteral(" = ") + litteral + u')';
    const QString vide = l.TypeDAA_ID ? QStringLiteral("-1") : QStringLiteral("\"\"");
    return QStringLiteral("UPDATE ") + l.NomTable + QStringLiteral(" SET ") + l.NomChamp +
           QStringLiteral(" = ") + vide + QStringLiteral(" WHERE (") + l.NomChamp + QStringLiteral(" = ") +
           litteral + u')';
}

TComparaisonDossier::TComparaisonDossier(TInstantaneYav& instantane, const QString& codeGed,
                                         const TModeVerification& mode)
    : instantane_(instantane), codeGed_(codeGed), mode_(mode) {}

// Tells from the number alone whether Comparer would leave no trace of it, so that a line need not
// be built. Its conditions mirror those of Comparer and must change with them: a wrong true would
// silently drop an anomaly.
bool TComparaisonDossier::SansSuite(qint64 daaId) {
    if (daaId == -1)
        return true;
    if (mode_.suppressionFourchette)
        return !mode_.dansFourchette(daaId);
    try {
        QString autre;
        switch (instantane_.Chercher(daaId, codeGed_, autre)) {
        case TInstantaneYav::Resultat::MemeDossier:
            return !(mode_.fourchetteActive && mode_.dansFourchette(daaId));
        case TInstantaneYav::Resultat::CodeVide:
            return true;
        default:
            return false;
        }
    } catch (const std::exception&) {
        return false; // Comparer logs it
    }
}

// Adds the line's outcome to Resultat: a report line, a repair, both or nothing.
void TComparaisonDossier::Comparer(const TLigneReference& l) {
    auto corriger = [&] {
        if (l.NomBase == u"D_COMPTA" || l.NomBase == u"D_IMMO" || l.NomBase == u"D_REVISION")
            Resultat.corrections[l.NomBase].append(RequeteCorrection(l));
    };
    if (l.DAA_ID == -1)
        return;
    // In this mode the snapshot is not consulted: being in the range is enough, and the repair is
    // prepared whatever suppressionActivee says.
    if (mode_.suppressionFourchette) {
        if (mode_.dansFourchette(l.DAA_ID)) {
            corriger();
            Resultat.aVerifier << LigneAVerifier(l);
        }
        return;
    }
    try {
        QString autre;
        switch (instantane_.Chercher(l.DAA_ID, codeGed_, autre)) {
        case TInstantaneYav::Resultat::NonReference:
            // The anomaly is reported in either case; the mode only decides whether a repair goes
            // with it.
            if (mode_.suppressionActivee)
                corriger();
            Resultat.anomalies << LigneNonReferencee(l);
            break;
        case TInstantaneYav::Resultat::AutreDossier:
            if (mode_.suppressionActivee)
                corriger();
            Resultat.anomalies << LigneAutreDossier(l, autre);
            break;
        case TInstantaneYav::Resultat::MemeDossier:
            // A reference that is correct for this dossier is still listed for checking when its
            // number lies in the active range.
            if (mode_.fourchetteActive && mode_.dansFourchette(l.DAA_ID)) {
                if (mode_.suppressionActivee)
                    corriger();
                Resultat.aVerifier << LigneAVerifier(l);
            }
            break;
        case TInstantaneYav::Resultat::CodeVide:
            break;
        }
    } catch (const EAbort&) {
        // An abort must end the work, so it passes through; other failures cost only this line,
        // which is logged while the comparison goes on.
        throw;
    } catch (const std::exception&) {
        // the log dates the line itself
        Resultat.journal << QStringLiteral("ComparerDossier Dossier:") + l.DOS_CODE +
                                QStringLiteral(" DAA_ID:") + QString::number(l.DAA_ID);
    }
}

// Compares a list already in memory, in its order, which is also the order of the report lines and
// of each base's repairs.
TResultatDossier ComparerDossier(const QList<TLigneReference>& lignes, TInstantaneYav& instantane,
                                 const QString& codeGed, const TModeVerification& mode) {
    TComparaisonDossier c(instantane, codeGed, mode);
    for (const TLigneReference& l : lignes)
        c.Comparer(l);
    return std::move(c.Resultat);
}
