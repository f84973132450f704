/*
 * Builds zip archives and reads them back, using minizip for the container while deflating,
 * inflating, checksums and the classic encryption are done here on raw entries. To create, the
 * list is first resolved into source files and stored names, then each file passes in blocks
 * through deflate, the optional cipher and minizip. To read, the archive is positioned on an
 * entry, and one shared routine decrypts, inflates and checks its content, for password tests as
 * well as extraction. Extraction makes two passes: the names are checked first, then files are
 * written. Creation reports a failure by exception, extraction by a warning and a false result.
 */
#include "foundation/echanges/U_Zip.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/fichiers/U_ZuvFichier.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Chemins.h"
#include "platform/CodePages.h"
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>
#include <algorithm>
#include <memory>
#include <optional>
#include <unzip.h>
#include <vector>
#include <zip.h>
#include <zlib.h>

namespace {

constexpr int kNiveauCompression = 5;
// Unit of file reads and of the buffers used in reading back: 1 << 20 is 1,048,576 bytes. A block
// must stay small enough for the uInt and unsigned counts that zlib and minizip take.
constexpr qint64 kTailleBloc = 1 << 20;
// Entries at least this large get Zip64 records (deflate and the encryption header may add a
// little to the stored size).
constexpr qint64 kSeuilZip64 = 0xFFFF0000LL;
// Bit 11 of an entry's flags (value 2048) says that its name is UTF-8. It is set for names with a
// non-ASCII character and tested again when names are read.
constexpr uLong kDrapeauNomUtf8 = 1u << 11;

const QString kCreationImpossible = QStringLiteral("Création de l'archive zip impossible !");
const QString kCompressionImpossible = QStringLiteral("Compression du fichier impossible !");

void avertir(const QString& texte) {
    _MessageDlg(texte, mtWarning, mbOK);
}

QString horsDossier(const QString& entree) {
    return QStringLiteral("L'élément \"%1\" de l'archive sort du répertoire de décompression !").arg(entree);
}

QString pasUneArchive(const QString& fichier) {
    return QStringLiteral("Le fichier \"%1\" n'est pas une archive !").arg(fichier);
}

// Closes an archive left open when an exception unwinds ArchiverFichiers. The normal path releases
// the pointer and calls zipClose itself, because a deleter can neither pass the archive comment
// nor report the result.
struct FermerZip {
    void operator()(void* z) const { zipClose(z, nullptr); }
};
struct FermerUnz {
    void operator()(void* z) const { unzClose(z); }
};
using ArchiveEcrite = std::unique_ptr<void, FermerZip>;
using ArchiveLue = std::unique_ptr<void, FermerUnz>;

// Password bytes as the classic encryption uses them; none for an empty password.
std::optional<QByteArray> motDePasse(const QString& texte) {
    // An empty text means no encryption when writing; when reading, it makes lireContenu refuse an
    // enciphered entry.
    if (texte.isEmpty())
        return std::nullopt;
    return UnicodeVersAnsi(texte);
}

// ---- Creation ----------------------------------------------------------------------------------

struct Entree {
    QString source; // absolute path of the file
    QString nom;    // name stored in the archive, "/" separators
};

// The path with "/" separators, absolute and without "." or "..".
QString absolu(const QString& chemin) {
    // The cleaning is textual and resolves no links. Giving the sources, the archive and the base
    // folder the same form is what lets them be compared as plain strings later.
    return QDir::cleanPath(QFileInfo(CheminUnix(chemin)).absoluteFilePath());
}

// For "/a/b/c.txt" the stored name is "c.txt" without paths, "b/c.txt" with base "/a", and
// "a/b/c.txt" with no base or with one that does not contain the file.
QString nomStocke(const QString& source, const QString& base, bool avecChemin) {
    if (!avecChemin)
        return QFileInfo(source).fileName();
    if (!base.isEmpty()) {
        // The closing "/" keeps base "/data" from matching "/database/x". A base that already ends
        // with one, such as "/", must not get a second.
        const QString prefixe = base.endsWith(u'/') ? base : base + u'/';
        if (source.startsWith(prefixe))
            return source.mid(prefixe.size());
    }
    QString nom = source;
    // Stored names have to be relative: cheminDansDossier refuses a name starting with "/", so the
    // archive could not be extracted here.
    while (nom.startsWith(u'/'))
        nom.remove(0, 1);
    return nom;
}

bool exclu(const QString& source, const QStringList& masques) {
    const QString nom = QFileInfo(source).fileName();
    for (const QString& m : masques) {
        const QString masque = CheminUnix(m.trimmed());
        if (masque.isEmpty())
            continue;
        // A mask is tried on the bare file name and on the whole path, so both "*.tmp" and a mask
        // with folders can exclude a file. Blank masks are skipped above.
        if (CorrespondMasque(nom, masque) || CorrespondMasque(source, masque))
            return true;
    }
    return false;
}

// Files named by one line of the list, in name order.
QStringList fichiersDeLaLigne(const QString& ligne) {
    const QString chemin = CheminUnix(ligne.trimmed());
    const qsizetype barre = chemin.lastIndexOf(u'/');
    const QString nom = chemin.mid(barre + 1);
    // A plain name must be an existing file, otherwise the whole creation stops with an exception.
    // A mask that matches nothing just gives an empty list.
    if (!ContientMasque(nom)) {
        if (!QFileInfo(chemin).isFile())
            throw Exception(kCompressionImpossible);
        return {absolu(chemin)};
    }
    const QString dossier =
        barre < 0 ? QStringLiteral(".") : (barre == 0 ? QStringLiteral("/") : chemin.left(barre));
    QStringList r;
    for (const QString& n : EntreesSelonMasque(dossier, nom, false)) {
        const QString f = absolu(JoindreChemin(dossier, n));
        // Matches that are not files, such as folders, are dropped without an error.
        if (QFileInfo(f).isFile())
            r << f;
    }
    return r;
}

// The zip date format starts in 1980, so an earlier day becomes 1 January 1980 while the time of
// day is kept. Months count from 0 in tmz_date. dosDate stays 0, which makes minizip build the
// stored date from these fields.
zip_fileinfo infosFichier(const QString& source) {
    zip_fileinfo zi{};
    const QDateTime d = QFileInfo(source).lastModified();
    const QDate jour = d.date().year() < 1980 ? QDate(1980, 1, 1) : d.date();
    zi.tmz_date.tm_year = uInt(jour.year());
    zi.tmz_date.tm_mon = uInt(jour.month() - 1);
    zi.tmz_date.tm_mday = uInt(jour.day());
    zi.tmz_date.tm_hour = uInt(d.time().hour());
    zi.tmz_date.tm_min = uInt(d.time().minute());
    zi.tmz_date.tm_sec = uInt(d.time().second());
    return zi;
}

// The classic PKWARE encryption (APPNOTE 6.1). Debian's minizip builds its own copy with 64-bit
// key words, which gives archives no other tool opens, so entries go through minizip raw and are
// enciphered here. The scheme is weak: it only keeps archives compatible with the firm's tools.
class ChiffrementClassique {
public:
    explicit ChiffrementClassique(const QByteArray& motDePasse) {
        for (char c : motDePasse)
            maj(quint8(c));
    }
    void chiffrer(char* d, qint64 n) {
        for (qint64 i = 0; i < n; ++i) {
            // The keys advance on the clear byte in both directions, so it is kept before d[i] is
            // overwritten. Feeding them the enciphered byte would make the two sides diverge from
            // the second byte on.
            const quint8 clair = quint8(d[i]);
            d[i] = char(clair ^ octet());
            maj(clair);
        }
    }
    void dechiffrer(char* d, qint64 n) {
        for (qint64 i = 0; i < n; ++i) {
            const quint8 clair = quint8(quint8(d[i]) ^ octet());
            maj(clair);
            d[i] = char(clair);
        }
    }

private:
    // One table step of CRC-32, without the inversion before and after that zlib's crc32 applies;
    // calling crc32 here would give other keys.
    static quint32 crc(quint32 c, quint8 b) { return quint32(get_crc_table()[(c ^ b) & 0xFF]) ^ (c >> 8); }
    quint8 octet() const {
        // Masking to 16 bits bounds the product at 65535 * 65534 = 4,294,770,690, which still fits
        // in 32 unsigned bits.
        const quint32 t = (k2_ | 2) & 0xFFFF;
        return quint8((t * (t ^ 1)) >> 8);
    }
    void maj(quint8 c) {
        // The order matters: k1_ takes the low byte of the k0_ just updated, and k2_ the high byte
        // of the k1_ just updated. The multiplication relies on unsigned 32-bit wrap-around, so
        // wider key types would change the key stream.
        k0_ = crc(k0_, c);
        k1_ = (k1_ + (k0_ & 0xFF)) * 134775813u + 1;
        k2_ = crc(k2_, quint8(k1_ >> 24));
    }
    quint32 k0_ = 0x12345678, k1_ = 0x23456789, k2_ = 0x34567890;
};
// Length in bytes of the header that precedes an enciphered entry's data. It is enciphered but not
// deflated.
constexpr int kTailleEnTeteChiffre = 12;

// CRC-32 of a whole file (the encryption header holds it before the data).
bool crcFichier(const QString& source, uLong& crc) {
    QFile f(source);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    crc = crc32(0L, Z_NULL, 0);
    QByteArray bloc;
    while (!(bloc = f.read(kTailleBloc)).isEmpty())
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bloc.constData()), uInt(bloc.size()));
    // read() returns an empty array at the end of the file and on a failure alike; the error state
    // tells them apart.
    return f.error() == QFileDevice::NoError;
}

// Deflates (and enciphers) the data of one entry into the archive opened raw.
class FluxEntree {
public:
    // The negative window size asks zlib for bare deflate data, without the zlib header and
    // trailer, as zip entries hold it. Neither pointer is owned, so the archive and the cipher
    // must outlive this object; a null cipher means no encryption. ok() tells whether zlib could
    // be set up and is to be tested before writing.
    FluxEntree(zipFile z, ChiffrementClassique* chiffrement) : z_(z), chiffrement_(chiffrement) {
        ok_ = deflateInit2(&flux_, kNiveauCompression, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~FluxEntree() { deflateEnd(&flux_); }
    // Enciphers in place, so the caller's buffer no longer holds clear bytes afterwards. The
    // encryption header comes here directly, compressed data through ecrire.
    bool ecrireBrut(char* d, qint64 n) {
        if (chiffrement_)
            chiffrement_->chiffrer(d, n);
        return zipWriteInFileInZip(z_, d, unsigned(n)) == ZIP_OK;
    }
    // Hands one block to deflate and writes out what it yields; zlib may hold data back until
    // later calls. The last call, with fin set and no data, drains the rest and ends the stream.
    bool ecrire(const QByteArray& donnees, bool fin) {
        flux_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(donnees.constData()));
        flux_.avail_in = uInt(donnees.size());
        int r = Z_OK;
        do {
            flux_.next_out = reinterpret_cast<Bytef*>(sortie_.data());
            flux_.avail_out = uInt(sortie_.size());
            r = deflate(&flux_, fin ? Z_FINISH : Z_NO_FLUSH);
            // Z_BUF_ERROR is let through on purpose: it only means that there was nothing left to
            // do, for instance when the previous round filled the output exactly. That round
            // yields n = 0 and the loop ends.
            if (r == Z_STREAM_ERROR)
                return ok_ = false;
            const qint64 n = qint64(sortie_.size()) - flux_.avail_out;
            if (n > 0 && !ecrireBrut(sortie_.data(), n))
                return ok_ = false;
        } while (flux_.avail_out == 0 || (fin && r != Z_STREAM_END));
        return ok_;
    }
    bool ok() const { return ok_; }

private:
    zipFile z_;
    ChiffrementClassique* chiffrement_;
    z_stream flux_{};
    std::vector<char> sortie_ = std::vector<char>(64 * 1024);
    bool ok_ = false;
};

// Info-ZIP "Unicode Path" extra field: some readers (unzip among them) go by it rather than by
// the UTF-8 flag of the name.
QByteArray champNomUnicode(const QByteArray& nomUtf8) {
    // The field is little-endian: identifier, length, version 1, CRC-32 of the name, then the
    // name. The length excludes the first four bytes: "é.txt" takes 6 bytes in UTF-8, so it is 5 +
    // 6 = 11 and the whole field is 15 bytes. The CRC lets a reader check that the field still
    // belongs to the name in the entry's header.
    QByteArray r;
    const auto u16 = [&r](quint16 v) { r.append(char(v & 0xFF)).append(char(v >> 8)); };
    const quint32 crc =
        quint32(crc32(0L, reinterpret_cast<const Bytef*>(nomUtf8.constData()), uInt(nomUtf8.size())));
    u16(0x7075);
    u16(quint16(5 + nomUtf8.size()));
    r.append(char(1));
    for (int i = 0; i < 4; ++i)
        r.append(char((crc >> (8 * i)) & 0xFF));
    return r + nomUtf8;
}

// Writes one entry; the reason of a failure in `erreur`.
bool ecrireEntree(zipFile z, const Entree& e, const std::optional<QByteArray>& mdp, qint64& faits,
                  qint64 total, const TSurProgressionGlobal& global, const TSurProgressionFichier& parFichier,
                  QString& erreur) {
    QFile f(e.source);
    if (!f.open(QIODevice::ReadOnly)) {
        erreur = f.errorString();
        return false;
    }
    uLong crcAttendu = 0;
    // With a password the file is read twice, here for its check sum and below for its data.
    // Without one this pass is skipped.
    if (mdp && !crcFichier(e.source, crcAttendu)) {
        erreur = f.errorString();
        return false;
    }
    // The size at opening time decides on Zip64 records and scales the progress. The length
    // recorded at closing is the number of bytes really read.
    const qint64 taille = f.size();
    const bool ascii = std::all_of(e.nom.cbegin(), e.nom.cend(), [](QChar c) { return c.unicode() < 0x80; });
    const QByteArray nom = e.nom.toUtf8();
    const zip_fileinfo zi = infosFichier(e.source);
    // Bit 0 marks the entry as enciphered and has to be set by hand, since minizip is given no
    // password. "é.txt" with a password gives 0x801.
    const uLong drapeaux = (ascii ? 0 : kDrapeauNomUtf8) | (mdp ? 1u : 0u);
    const QByteArray extra = ascii ? QByteArray() : champNomUnicode(nom);
    // The 1 after the compression level opens the entry raw: minizip stores the bytes as it gets
    // them, and the check sum and clear size have to be supplied when the entry is closed. The
    // same extra field goes into the local and the central header.
    if (zipOpenNewFileInZip4_64(z, nom.constData(), &zi, extra.constData(), uInt(extra.size()),
                                extra.constData(), uInt(extra.size()), nullptr, Z_DEFLATED,
                                kNiveauCompression, 1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                0, 0, drapeaux, taille >= kSeuilZip64 ? 1 : 0) != ZIP_OK) {
        erreur = QStringLiteral("zipOpenNewFileInZip");
        return false;
    }
    std::optional<ChiffrementClassique> chiffrement;
    if (mdp)
        chiffrement.emplace(*mdp);
    FluxEntree flux(z, chiffrement ? &*chiffrement : nullptr);
    bool ok = flux.ok();
    // The header must be the first thing enciphered, because it advances the keys used for the
    // data. Its bytes are random except the last two, taken from the check sum: for 0x11223344
    // they are 0x22 and 0x11. lireContenu compares the last one to detect a wrong password.
    if (ok && mdp) {
        char entete[kTailleEnTeteChiffre];
        for (char& c : entete)
            c = char(QRandomGenerator::system()->generate());
        entete[kTailleEnTeteChiffre - 2] = char(crcAttendu >> 16);
        entete[kTailleEnTeteChiffre - 1] = char(crcAttendu >> 24);
        ok = flux.ecrireBrut(entete, kTailleEnTeteChiffre);
    }
    uLong crc = crc32(0L, Z_NULL, 0);
    qint64 lus = 0;
    QByteArray bloc;
    while (ok && !(bloc = f.read(kTailleBloc)).isEmpty()) {
        // The check sum covers the clear, uncompressed bytes, so it is taken before deflate.
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bloc.constData()), uInt(bloc.size()));
        ok = flux.ecrire(bloc, false);
        lus += bloc.size();
        // faits belongs to the caller and runs on from entry to entry, which gives the overall
        // percentage, while lus restarts at 0 for each file.
        faits += bloc.size();
        if (parFichier)
            parFichier(e.source, taille > 0 ? 100.0 * double(lus) / double(taille) : 100.0);
        if (global && total > 0)
            global(100.0 * double(faits) / double(total));
    }
    // The read error comes first because the loop ends the same way on a failure as at the end of
    // the file. The next condition does real work: it ends the deflate stream, and has to run
    // before the entry is closed.
    if (f.error() != QFileDevice::NoError) {
        erreur = f.errorString();
        ok = false;
    } else if (ok && !flux.ecrire(QByteArray(), true)) {
        erreur = QStringLiteral("deflate");
        // Two differing check sums mean that the file was modified between the two readings, so
        // the encryption header no longer agrees with the data.
        ok = false;
    } else if (ok && mdp && crc != crcAttendu) {
        erreur = QStringLiteral("Le fichier a changé pendant sa compression");
        ok = false;
    } else if (!ok) {
        erreur = QStringLiteral("zipWriteInFileInZip");
    }
    // The entry is closed even after a failure, since the caller may choose to go on with the next
    // file. Testing ok after the call keeps the text of the first error.
    if (zipCloseFileInZipRaw64(z, ZPOS64_T(lus), crc) != ZIP_OK && ok) {
        erreur = QStringLiteral("zipCloseFileInZip");
        ok = false;
    }
    // An empty file never enters the loop above, so its 100 % is reported here.
    if (taille == 0 && parFichier)
        parFichier(e.source, 100.0);
    return ok;
}

// ---- Reading -----------------------------------------------------------------------------------

struct InfosEntree {
    QString nom;
    unz_file_info64 infos{};
    // The name is kept as stored, so a folder may end with either separator.
    bool dossier() const { return nom.endsWith(u'/') || nom.endsWith(u'\\'); }
    bool chiffree() const { return (infos.flag & 1u) != 0; }
};

// The current entry's name (UTF-8 when flagged so, else the OEM code page) and information.
bool lireEntree(unzFile u, InfosEntree& e) {
    unz_file_info64 infos{};
    // The first call only obtains the lengths of the name and the extra field; the second fills
    // buffers of those sizes.
    if (unzGetCurrentFileInfo64(u, &infos, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    QByteArray nom(qsizetype(infos.size_filename), '\0');
    QByteArray extra(qsizetype(infos.size_file_extra), '\0');
    if (unzGetCurrentFileInfo64(u, &infos, nom.data(), uLong(nom.size()), extra.data(), uLong(extra.size()),
                                nullptr, 0) != UNZ_OK)
        return false;
    // minizip leaves a size of 4 GiB or more at 0xFFFFFFFF: its true value is in the Zip64 field.
    constexpr ZPOS64_T kMarqueZip64 = 0xFFFFFFFFu;
    // Reads a little-endian number of the given number of bytes, starting from the highest: 01 00
    // gives 1.
    const auto lire = [&extra](qsizetype i, int octets) {
        ZPOS64_T v = 0;
        for (int k = octets - 1; k >= 0; --k)
            v = (v << 8) | quint8(extra[i + k]);
        return v;
    };
    for (qsizetype i = 0; i + 4 <= extra.size();) {
        const auto id = lire(i, 2);
        const qsizetype taille = qsizetype(lire(i + 2, 2));
        // A field that claims more bytes than remain ends the scan, which keeps the reads below
        // inside the buffer.
        if (i + 4 + taille > extra.size())
            break;
        if (id == 0x0001) {
            qsizetype j = i + 4;
            // The Zip64 field holds just the values that did not fit, clear size before compressed
            // size. Hence j moves on only after a value is taken: if the compressed size alone is
            // marked, it is found in the first 8 bytes.
            for (ZPOS64_T* champ : {&infos.uncompressed_size, &infos.compressed_size}) {
                if (*champ == kMarqueZip64 && j + 8 <= i + 4 + taille) {
                    *champ = lire(j, 8);
                    j += 8;
                }
            }
        }
        i += 4 + taille;
    }
    e.infos = infos;
    e.nom = (infos.flag & kDrapeauNomUtf8) ? QString::fromUtf8(nom) : OemVersUnicode(nom);
    return true;
}

// minizip cannot open an archive without entries (its search for the end record never looks at
// the first byte), so such an archive is recognised here: the end record at the start of the file,
// no entry, its comment reaching the end of the file.
bool archiveSansEntree(const QString& fichier) {
    QFile f(CheminUnix(fichier));
    // The end record has 22 fixed bytes and a comment of at most 65,535. Checking the size first
    // also keeps the indexes below within the data.
    if (!f.open(QIODevice::ReadOnly) || f.size() < 22 || f.size() > 22 + 0xFFFF)
        return false;
    const QByteArray d = f.readAll();
    const auto u16 = [&d](int i) { return int(quint8(d[i])) | (int(quint8(d[i + 1])) << 8); };
    // Offsets 8 and 10 hold the entry counts and 20 the comment length: with a 5-byte comment the
    // file must be exactly 27 bytes long.
    return d.startsWith(QByteArrayLiteral("PK\x05\x06")) && u16(8) == 0 && u16(10) == 0 &&
           d.size() == 22 + u16(20);
}

ArchiveLue ouvrirArchive(const QString& fichier) {
    return ArchiveLue(unzOpen64(QFile::encodeName(CheminUnix(fichier)).constData()));
}

// Positions the archive on its first file entry; false when it holds none.
bool premierFichier(unzFile u, InfosEntree& e) {
    // On success the archive stays positioned on the entry found, ready for lireContenu. The end
    // of the list and an unreadable entry both give false.
    for (int r = unzGoToFirstFile(u); r == UNZ_OK; r = unzGoToNextFile(u)) {
        if (!lireEntree(u, e))
            return false;
        if (!e.dossier())
            return true;
    }
    return false;
}

// Reads the current entry to its end, handing each block to `ecrire`; true when the whole content
// decrypted, inflated and matched its check sum.
bool lireContenu(unzFile u, const InfosEntree& e, const std::optional<QByteArray>& mdp,
                 const std::function<bool(const char*, qint64)>& ecrire) {
    // Entries are read raw and inflated here: minizip would stop an entry of 4 GiB or more short.
    const uLong methode = e.infos.compression_method;
    // Refused before anything is opened: an enciphered entry without a password, and any method
    // other than stored (0) or deflate. A password given for a clear entry is simply not used.
    if ((e.chiffree() && !mdp) || (methode != 0 && methode != Z_DEFLATED))
        return false;
    int m = 0, niveau = 0;
    if (unzOpenCurrentFile2(u, &m, &niveau, 1) != UNZ_OK)
        return false;
    std::vector<char> tampon(static_cast<size_t>(kTailleBloc));
    std::optional<ChiffrementClassique> chiffrement;
    if (e.chiffree())
        chiffrement.emplace(*mdp);
    z_stream flux{};
    // A stored entry needs no zlib state; inflation remembers whether one was set up and so has to
    // be freed at the end.
    bool ok = methode != Z_DEFLATED || inflateInit2(&flux, -MAX_WBITS) == Z_OK;
    const bool inflation = ok && methode == Z_DEFLATED;
    std::vector<char> sortie(static_cast<size_t>(kTailleBloc));
    uLong crc = crc32(0L, Z_NULL, 0);
    ZPOS64_T taille = 0;
    // Counts the encryption header bytes already consumed. A clear entry starts at the full 12, so
    // the header step is skipped and the final test holds for both kinds.
    qint64 entete = chiffrement ? 0 : kTailleEnTeteChiffre;
    bool fini = methode != Z_DEFLATED;
    // Check sum and size are taken on the clear output. With an empty ecrire the content is
    // verified without being kept, as the password test does.
    auto livrer = [&](const char* d, qint64 n) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(d), uInt(n));
        taille += ZPOS64_T(n);
        return !ecrire || ecrire(d, n);
    };
    int n;
    while (ok && (n = unzReadCurrentFile(u, tampon.data(), unsigned(tampon.size()))) != 0) {
        if (n < 0) {
            ok = false;
            break;
        }
        // The header is deciphered along with the data, since its bytes advance the keys too.
        if (chiffrement)
            chiffrement->dechiffrer(tampon.data(), n);
        char* d = tampon.data();
        if (entete < kTailleEnTeteChiffre) {
            // The header may be spread over several reads, hence the running count. With a full
            // first block, k is 12 and 1,048,564 bytes of data remain.
            const qint64 k = std::min<qint64>(kTailleEnTeteChiffre - entete, n);
            entete += k;
            // The header's last byte repeats the check sum's high byte (the time's with a data
            // descriptor): a wrong password shows here, before any inflation.
            if (entete == kTailleEnTeteChiffre) {
                // For a check sum of 0x11223344 the expected byte is 0x11. A wrong password still
                // matches about once in 256, so the complete check at the end remains decisive.
                const quint8 attendu =
                    (e.infos.flag & 8u) ? quint8(e.infos.dosDate >> 8) : quint8(e.infos.crc >> 24);
                ok = quint8(d[k - 1]) == attendu;
            }
            d += k;
            n -= int(k);
        }
        if (!inflation) {
            ok = ok && (n == 0 || livrer(d, n));
            continue;
        }
        flux.next_in = reinterpret_cast<Bytef*>(d);
        flux.avail_in = uInt(n);
        // Input left after the end of the deflate stream is ignored.
        while (ok && flux.avail_in > 0 && !fini) {
            flux.next_out = reinterpret_cast<Bytef*>(sortie.data());
            flux.avail_out = uInt(sortie.size());
            const int r = inflate(&flux, Z_NO_FLUSH);
            if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) {
                ok = false;
                break;
            }
            const qint64 produits = qint64(sortie.size()) - flux.avail_out;
            ok = produits == 0 || livrer(sortie.data(), produits);
            fini = r == Z_STREAM_END;
            // No output and no progress: zlib needs more input, so the next block is read instead
            // of looping here.
            if (r == Z_BUF_ERROR && produits == 0)
                break;
        }
    }
    if (inflation) {
        // The stream may end with output still held by zlib.
        while (ok && !fini) {
            flux.next_out = reinterpret_cast<Bytef*>(sortie.data());
            flux.avail_out = uInt(sortie.size());
            const int r = inflate(&flux, Z_FINISH);
            const qint64 produits = qint64(sortie.size()) - flux.avail_out;
            ok = (r == Z_STREAM_END || (r == Z_BUF_ERROR && produits > 0) || r == Z_OK) &&
                 (produits == 0 || livrer(sortie.data(), produits));
            fini = r == Z_STREAM_END;
            // All the input has been given by now, so a round that yields nothing without reaching
            // the end means a truncated stream; this also keeps the loop from running forever.
            if (!fini && produits == 0)
                ok = false;
        }
        inflateEnd(&flux);
    }
    unzCloseCurrentFile(u);
    // In raw mode minizip does not verify the clear content, so these tests do: the stream ended,
    // the encryption header was complete, and check sum and size agree with the entry's record.
    return ok && fini && entete == kTailleEnTeteChiffre && crc == e.infos.crc &&
           taille == e.infos.uncompressed_size;
}

// Path of an entry relative to the target folder, "/" separators, without "." or ".."; none when
// the name is absolute or climbs out of the folder.
std::optional<QString> cheminDansDossier(const QString& nom) {
    // "a/./b/../c.txt" gives "a/c.txt", while "../x" and "C:/x" give none. A name such as "a/.."
    // gives an empty path, which ExtraireArchive skips.
    const QString n = CheminUnix(nom);
    if (n.startsWith(u'/') || (n.size() >= 2 && n[1] == u':'))
        return std::nullopt;
    QStringList parties;
    for (const QString& p : n.split(u'/', Qt::SkipEmptyParts)) {
        if (p == QStringLiteral("."))
            continue;
        if (p == QStringLiteral("..")) {
            if (parties.isEmpty())
                return std::nullopt;
            parties.removeLast();
            continue;
        }
        parties << p;
    }
    return parties.join(u'/');
}

// Creates the folders of `relatif` below `dossier` one by one; false when one of them, already
// there as a link, leads outside the folder (whose real path is `racine`, ending with "/"), or
// when one cannot be created. Nothing is created outside.
bool creerDossierInterieur(const QString& dossier, const QString& racine, const QString& relatif) {
    QString courant = dossier;
    for (const QString& partie : relatif.split(u'/', Qt::SkipEmptyParts)) {
        courant += u'/' + partie;
        const QFileInfo fi(courant);
        // exists() follows links and is false for one whose target is missing; isSymLink() catches
        // that case, and its empty canonical path then refuses it.
        if (fi.exists() || fi.isSymLink()) {
            const QString reel = fi.canonicalFilePath();
            // The added "/" lets the target folder itself match and keeps "/out-old" from passing
            // for "/out".
            if (reel.isEmpty() || !fi.isDir() || !QString(reel + u'/').startsWith(racine))
                return false;
        } else if (!QDir().mkdir(courant)) {
            return false;
        }
    }
    return true;
}

QDateTime dateEntree(const unz_file_info64& infos) {
    const tm_unz& t = infos.tmu_date;
    // The month counts from 0 in tmu_date. An impossible date, such as day 0, gives an invalid
    // QDateTime, for which the caller tests.
    return QDateTime(QDate(int(t.tm_year), int(t.tm_mon) + 1, int(t.tm_mday)),
                     QTime(int(t.tm_hour), int(t.tm_min), int(t.tm_sec)));
}

// Extracts the current entry to `cible`; the file is removed when its content proves wrong.
bool extraireEntree(unzFile u, const InfosEntree& e, const std::optional<QByteArray>& mdp,
                    const QString& cible) {
    const QFileInfo fi(cible);
    if (fi.isSymLink())
        QFile::remove(cible); // replace the link, never write through it
    QFile f(cible);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // QFile buffers its writes, so a failure such as a full disk may show up only at flush; it
    // counts as a failed extraction.
    const bool ok =
        lireContenu(u, e, mdp, [&f](const char* d, qint64 n) { return f.write(d, n) == n; }) && f.flush();
    f.close();
    if (!ok) {
        f.remove();
        return false;
    }
    const QDateTime d = dateEntree(e.infos);
    if (d.isValid())
        f.setFileTime(d, QFileDevice::FileModificationTime);
    return true;
}

} // namespace

QString ZuvZip::GetZipExtension() {
    return QStringLiteral(".zip");
}

QString ZuvZip::AjouterExtensionZip(const QString& NomFichier) {
    // The extension is added whatever the name ends with: "a.zip" gives "a.zip.zip".
    return NomFichier + GetZipExtension();
}

bool ZuvZip::ArchiverFichiers(const QString& FichierZip, const QStringList& ListeFichiersArch,
                              const QString& MotDePasse, const QString& Commentaire,
                              const QString& CheminRelatif, bool ArchiverRepertoire,
                              const QStringList& FichiersAExclure,
                              const TSurProgressionGlobal& SurProgressionGlobal,
                              const TSurProgressionFichier& SurProgressionFichier,
                              const TSurProgressionErreur& SurProgressionErreur) {
    const QString archive = absolu(FichierZip);
    const QString base = CheminRelatif.trimmed().isEmpty() ? QString() : absolu(CheminRelatif);

    // The list is resolved completely before the archive is opened. That gives the total for the
    // progress, and a missing file raises its exception before an existing archive is overwritten.
    std::vector<Entree> entrees;
    QSet<QString> noms;
    qint64 total = 0;
    for (const QString& ligne : ListeFichiersArch) {
        if (ligne.trimmed().isEmpty())
            continue;
        for (const QString& source : fichiersDeLaLigne(ligne)) {
            // A mask over the archive's own folder may match an earlier archive of the same name,
            // which must not be packed into itself.
            if (source == archive || exclu(source, FichiersAExclure))
                continue;
            Entree e{source, nomStocke(source, base, ArchiverRepertoire)};
            // Stored names are unique and the first file wins: without paths, "/a/x.txt" and
            // "/b/x.txt" are both "x.txt" and the second is left out.
            if (noms.contains(e.nom))
                continue;
            noms.insert(e.nom);
            total += QFileInfo(source).size();
            entrees.push_back(std::move(e));
        }
    }

    ArchiveEcrite z(zipOpen64(QFile::encodeName(archive).constData(), APPEND_STATUS_CREATE));
    if (!z)
        throw Exception(kCreationImpossible);
    const std::optional<QByteArray> mdp = motDePasse(MotDePasse);
    qint64 faits = 0;
    for (const Entree& e : entrees) {
        QString erreur;
        if (ecrireEntree(z.get(), e, mdp, faits, total, SurProgressionGlobal, SurProgressionFichier, erreur))
            continue;
        // Giving up is the default, so a failure ends the creation unless the callback is there
        // and sets Ignorer.
        TActionEchecZip action = TActionEchecZip::Abandonner;
        if (SurProgressionErreur)
            SurProgressionErreur(e.source, erreur, action);
        if (action != TActionEchecZip::Ignorer)
            throw Exception(kCompressionImpossible);
    }
    const QByteArray commentaire = UnicodeVersAnsi(Commentaire);
    // release() comes first so that the deleter does not close the archive a second time. zipClose
    // writes the central directory, without which the file is no usable archive, hence the test of
    // its result.
    const int r = zipClose(z.release(), Commentaire.isEmpty() ? nullptr : commentaire.constData());
    if (r != ZIP_OK)
        throw Exception(kCompressionImpossible);
    // The loop may never have reported 100, for instance when the files are all empty or one was
    // ignored.
    if (SurProgressionGlobal)
        SurProgressionGlobal(100.0);
    return true;
}

bool ZuvZip::ArchiverFichier(const QString& FichierZip, const QString& FichierAArchiver,
                             const QString& MotDePasse, const QString& Commentaire,
                             const QString& CheminRelatif, bool ArchiverRepertoire) {
    // The name is treated as one line of a list, so a mask is accepted and may add several files.
    return ArchiverFichiers(FichierZip, QStringList{FichierAArchiver}, MotDePasse, Commentaire, CheminRelatif,
                            ArchiverRepertoire);
}

bool ZuvZip::EstFichierZip(const QString& Fichier) {
    QFile f(CheminUnix(Fichier));
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(
            QStringLiteral("Impossible d'ouvrir le fichier \"%1\" : %2").arg(Fichier, f.errorString()));
    // Only the first two bytes are compared; the rest of the file is not validated. A shorter file
    // gives false, one that cannot be opened raises an exception.
    return f.read(2) == QByteArrayLiteral("PK");
}

QString ZuvZip::RetournerNomFichierDansZip(const QString& FichierZip) {
    try {
        return LireNomFichierDansZip(FichierZip);
    } catch (const EZipInvalide& e) {
        avertir(e.Message());
        return QString();
    }
}

QString ZuvZip::LireNomFichierDansZip(const QString& FichierZip) {
    // An empty result covers a missing file, an archive without entries and one where no file
    // entry is found; a file that is not an archive raises EZipInvalide.
    if (!ZuvFichier::Existe(FichierZip))
        return QString();
    const ArchiveLue u = ouvrirArchive(FichierZip);
    if (!u) {
        if (!archiveSansEntree(FichierZip))
            throw EZipInvalide(pasUneArchive(FichierZip));
        return QString();
    }
    InfosEntree e;
    if (!premierFichier(u.get(), e))
        return QString();
    return CheminUnix(e.nom).section(u'/', -1);
}

bool ZuvZip::TesterMotDePasseZip(const QString& FichierZip, const QString& MotDePasse) {
    if (!ZuvFichier::Existe(FichierZip))
        return false;
    const ArchiveLue u = ouvrirArchive(FichierZip);
    if (!u)
        return archiveSansEntree(FichierZip);
    InfosEntree e;
    // The password is tried on the first file entry alone, by reading it to its end. When that
    // entry is clear, or there is none, any password is accepted.
    if (!premierFichier(u.get(), e) || !e.chiffree())
        return true;
    return lireContenu(u.get(), e, motDePasse(MotDePasse), {});
}

bool ZuvZip::ExtraireArchive(const QString& FichierZip, const QString& CheminDecompression,
                             const QString& MotDePasse, bool AvecArborescence) {
    if (!ZuvFichier::Existe(FichierZip)) {
        avertir(QStringLiteral("Le fichier de compression \"%1\" n'existe pas !").arg(FichierZip));
        return false;
    }
    const QString dossier = QDir::cleanPath(CheminUnix(CheminDecompression));
    if (!RepertoireExiste(dossier, true) && !QDir().mkpath(dossier)) {
        avertir(QStringLiteral("Impossible de créer le répertoire de décompression \"%1\" !")
                    .arg(CheminDecompression));
        return false;
    }
    const ArchiveLue u = ouvrirArchive(FichierZip);
    if (!u) {
        // Nothing to extract counts as success.
        if (archiveSansEntree(FichierZip))
            return true;
        avertir(pasUneArchive(FichierZip));
        return false;
    }
    const std::optional<QByteArray> mdp = motDePasse(MotDePasse);
    const QString motDePasseIncorrect = QStringLiteral("Mot de passe de l'archive incorrect !");
    InfosEntree premier;
    // Trying the password on the first file reports a wrong one before any file is written, at the
    // cost of reading that entry twice. Without a password this step is skipped, and an enciphered
    // entry fails later with the same message.
    if (mdp && premierFichier(u.get(), premier) && premier.chiffree() &&
        !lireContenu(u.get(), premier, mdp, {})) {
        avertir(motDePasseIncorrect);
        return false;
    }

    // Every name is checked before anything is written.
    struct Cible {
        // Saved during the first pass so that the second can return straight to the entry without
        // walking the list again.
        unz64_file_pos position;
        InfosEntree entree;
        QString chemin; // relative to the folder
    };
    std::vector<Cible> cibles;
    for (int r = unzGoToFirstFile(u.get()); r != UNZ_END_OF_LIST_OF_FILE; r = unzGoToNextFile(u.get())) {
        Cible c{};
        // The loop ends normally on UNZ_END_OF_LIST_OF_FILE alone; another status means a damaged
        // list and stops the extraction before any file is written.
        if (r != UNZ_OK || !lireEntree(u.get(), c.entree) ||
            unzGetFilePos64(u.get(), &c.position) != UNZ_OK) {
            avertir(pasUneArchive(FichierZip));
            return false;
        }
        const std::optional<QString> relatif = cheminDansDossier(c.entree.nom);
        // One name leading outside the folder refuses the whole archive, not just that entry.
        if (!relatif) {
            avertir(horsDossier(c.entree.nom));
            return false;
        }
        // Without the tree, "a/b/c.txt" becomes "c.txt", and entries sharing a last name replace
        // one another in archive order.
        c.chemin = AvecArborescence ? *relatif : relatif->section(u'/', -1);
        cibles.push_back(std::move(c));
    }

    // Taken once the folder exists, since the canonical path of a missing one is empty. It is the
    // reference for the link checks in creerDossierInterieur.
    QString racine = QFileInfo(dossier).canonicalFilePath();
    if (!racine.endsWith(u'/'))
        racine += u'/';
    for (Cible& c : cibles) {
        if (c.chemin.isEmpty() || (c.entree.dossier() && !AvecArborescence))
            continue;
        const QString cible = dossier + u'/' + c.chemin;
        // A folder entry is created in full, a file only needs the folders above it. For "c.txt"
        // the parent is empty and nothing is created.
        const QString parent = c.entree.dossier() ? c.chemin : c.chemin.section(u'/', 0, -2);
        if (!creerDossierInterieur(dossier, racine, parent)) {
            avertir(horsDossier(c.entree.nom));
            return false;
        }
        if (c.entree.dossier())
            continue;
        if (unzGoToFilePos64(u.get(), &c.position) != UNZ_OK ||
            !extraireEntree(u.get(), c.entree, mdp, cible)) {
            avertir(c.entree.chiffree()
                        ? motDePasseIncorrect
                        : QStringLiteral("Extraction du fichier \"%1\" impossible !").arg(c.entree.nom));
            return false;
        }
    }
    return true;
}

bool ZuvZip::ExtrairePremierFichier(const QString& FichierZip, const QString& Fichier) {
    if (!ZuvFichier::Existe(FichierZip))
        return false;
    const ArchiveLue u = ouvrirArchive(FichierZip);
    InfosEntree e;
    // No password is passed, so an enciphered first file gives false. Failures give no warning,
    // and testing u first keeps a null archive from reaching minizip.
    return u && premierFichier(u.get(), e) && extraireEntree(u.get(), e, std::nullopt, CheminUnix(Fichier));
}

bool ZuvZip::ExtraireArchiveEnMemoire(const QString&, QIODevice*, const QString&) {
    avertir(QStringLiteral("Code non pris en charge !"));
    return false;
}
