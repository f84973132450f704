/*
 * Converts sheets to and from a binary file: magic bytes, a version byte, a header, then a type
 * byte and a packed little-endian record per component, until the stream ends. Reading goes from
 * TLectureFichierCDE, which opens the file or unpacks a zipped one, through LireFluxCDE to
 * Decoder, whose offsets depend on the version. Writing encodes the whole sheet in memory, in the
 * VersionCDE layout, before touching a file. Offsets in the reading and writing functions and
 * sizes in TailleEnregCDE describe the same layouts and must change together. Other functions
 * order components, write the text index and handle chart series.
 */
#include "editions/cde/U_FichierCDE.h"

#include "editions/impression/U_MoteurImpression.h"
#include "environment/configuration/U_ConfigRep.h"
#include "foundation/echanges/U_Zip.h"
#include "foundation/fichiers/U_ZuvChemin.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_ZuvWPChaine.h"
#include "platform/Chemins.h"
#include "platform/CodePages.h"
#include "platform/Plateforme.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileDevice>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTemporaryFile>
#include <QtCore/QtEndian>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Same shape as a short string: the length 3, then the three letters. There is no terminating
// zero, so the length 4 has to be given wherever the array is compared or copied.
const char MagicCDE[4] = {3, 'C', 'D', 'E'};

// Writes fields at their offsets into a zero-filled record.
class TEcriture {
public:
    // The zero fill matters: gaps between fields and the unused tail of strings are not written
    // later, so they reach the file as zeros.
    explicit TEcriture(int Taille) : o_(Taille, '\0') {}
    QByteArray Octets() const { return o_; }

    void Octet(int Pos, quint8 V) { o_[Pos] = char(V); }
    void Booleen(int Pos, bool V) { Octet(Pos, V ? 1 : 0); }
    // Records are packed, so numbers often sit at odd offsets, such as 17 or 21 in a shape. The Qt
    // endian functions accept unaligned addresses, which a plain cast to an integer pointer would
    // not.
    void Mot(int Pos, quint16 V) { qToLittleEndian(V, o_.data() + Pos); }
    void Entier(int Pos, qint32 V) { qToLittleEndian(V, o_.data() + Pos); }
    void Couleur(int Pos, quint32 V) { qToLittleEndian(V, o_.data() + Pos); }
    // A short string of that capacity: texts of more than 255 characters are refused by the text
    // conversion, shorter ones are cut to the capacity.
    void Chaine(int Pos, int Capacite, const QString& Texte) {
        TShortString s;
        TZuvWPChaine::ConvertirEnShortString(Texte, s);
        // The count is in converted bytes, after the length byte. A field of capacity C therefore
        // takes C + 1 bytes: capacity 64 at offset 16 ends at 80, and the next field starts at 81.
        const int n = qMin(int(s.Longueur), Capacite);
        Octet(Pos, quint8(n));
        std::memcpy(o_.data() + Pos + 1, s.Octets.data(), size_t(n));
    }
    // Stores no length and cuts silently at the capacity. The reader finds the end by the first
    // zero, or by the capacity when the text fills the field.
    void Brut(int Pos, QByteArrayView Octets, int Capacite) {
        std::memcpy(o_.data() + Pos, Octets.data(), size_t(qMin(int(Octets.size()), Capacite)));
    }
    void Cadre(int Pos, const TCadreCDE& C) {
        Entier(Pos, C.Left);
        Entier(Pos + 4, C.Top);
        Entier(Pos + 8, C.Right);
        Entier(Pos + 12, C.Bottom);
    }
    // Takes 42 bytes: the style, 33 for the name, then 4 for the size at 34 and 4 for the colour
    // at 38.
    void Police(int Pos, const TPoliceCDE& P) {
        Octet(Pos, P.Style);
        Chaine(Pos + 1, 32, P.Nom);
        Entier(Pos + 34, P.Taille);
        Couleur(Pos + 38, P.Couleur);
    }

private:
    QByteArray o_;
};

// Reads fields at their offsets; the caller has checked the record's size.
class TLecture {
public:
    explicit TLecture(QByteArrayView Octets) : o_(Octets) {}
    quint8 Octet(int Pos) const { return quint8(o_[Pos]); }
    bool Booleen(int Pos) const { return Octet(Pos) != 0; }
    quint16 Mot(int Pos) const { return qFromLittleEndian<quint16>(o_.data() + Pos); }
    qint32 Entier(int Pos) const { return qFromLittleEndian<qint32>(o_.data() + Pos); }
    quint32 Couleur(int Pos) const { return qFromLittleEndian<quint32>(o_.data() + Pos); }
    // A length byte above the capacity is read as the capacity.
    QString Chaine(int Pos, int Capacite) const {
        const int n = qMin(int(Octet(Pos)), Capacite);
        return AnsiVersUnicode(o_.sliced(Pos + 1, n));
    }
    // Bytes up to the first zero or the capacity.
    QByteArrayView JusquAZero(int Pos, int Capacite) const {
        // The full capacity must lie inside the record, even when the text is short, because the
        // slice is taken before the zero is looked for.
        const QByteArrayView v = o_.sliced(Pos, Capacite);
        const qsizetype fin = v.indexOf('\0');
        return fin < 0 ? v : v.first(fin);
    }
    TCadreCDE Cadre(int Pos) const {
        return {Entier(Pos), Entier(Pos + 4), Entier(Pos + 8), Entier(Pos + 12)};
    }
    TPoliceCDE Police(int Pos) const {
        return {Octet(Pos), Chaine(Pos + 1, 32), Entier(Pos + 34), Couleur(Pos + 38)};
    }

private:
    // A view that owns nothing: the bytes given to the constructor must outlive this reader. The
    // decoded strings are built as new values and do not depend on it afterwards.
    QByteArrayView o_;
};

// Thrown by the decoders; the callers turn it into the engine's error with the file's name.
struct TEnregEndommage {};

// Gives an empty name for a stream that is not a file, such as a memory buffer. LireFluxCDE later
// puts the caller's name in place of this one for damaged files.
QString NomDuFlux(QIODevice& Fichier) {
    if (auto* f = qobject_cast<QFileDevice*>(&Fichier))
        return f->fileName();
    return {};
}

// ---- label family: caption at 16 of capacity C, then the label's other fields

void EcrireLabel(TEcriture& e, const TEnregLabel& r, int Capacite, bool AvecAlignement) {
    e.Cadre(0, r.Cadre);
    e.Chaine(16, Capacite, r.Libelle);
    // For capacity 255, p is 272: the font starts at 278, alignment is at 320, style at 321, and
    // the part ends at 322. For capacity 64, p is 81 and the part ends at 131.
    const int p = 17 + Capacite;
    e.Booleen(p, r.Transparent);
    e.Booleen(p + 1, r.AutoTaille);
    e.Couleur(p + 2, r.CouleurFond);
    e.Police(p + 6, r.Police);
    // Without alignment the label part ends at p + 48. For TEnregXLabel that is 320, where its
    // angle is stored instead.
    if (AvecAlignement) {
        e.Octet(p + 48, r.Alignement);
        e.Octet(p + 49, r.Style);
    }
}

// Must use the same capacity and alignment flag as EcrireLabel for the type, since every offset
// after the caption is derived from the capacity.
void LireLabel(const TLecture& l, TEnregLabel& r, int Capacite, bool AvecAlignement) {
    r.Cadre = l.Cadre(0);
    r.Libelle = l.Chaine(16, Capacite);
    const int p = 17 + Capacite;
    r.Transparent = l.Booleen(p);
    r.AutoTaille = l.Booleen(p + 1);
    r.CouleurFond = l.Couleur(p + 2);
    r.Police = l.Police(p + 6);
    if (AvecAlignement) {
        r.Alignement = l.Octet(p + 48);
        r.Style = l.Octet(p + 49);
    }
}

// ---- dynamic fields: the label, then the code; the older layout has no custom format

void EcrireDyna(TEcriture& e, const TEnregDyna& r) {
    EcrireLabel(e, r, 255, true);
    e.Chaine(322, 128, r.Code);
    e.Octet(451, r.TypeChamp);
    e.Chaine(452, 32, r.FormatPerso);
    e.Octet(485, r.Niveau);
}

// Reads the dynamic field's part and gives the offset where the rest of the record begins.
int LireDyna(const TLecture& l, TEnregDyna& r, int Version) {
    LireLabel(l, r, 255, true);
    r.Code = l.Chaine(322, 128);
    // The stored number is translated to the current numbering, so code after this point need not
    // know the file's version. A negative result means the number has no meaning in that version.
    const int type = ConvertirTypeChampCDE(Version, l.Octet(451));
    if (type < 0)
        throw TEnregEndommage{};
    r.TypeChamp = quint8(type);
    if (Version <= 9) {
        // The older layout goes straight from the type at 451 to the level at 452. The later one
        // puts the 33 bytes of the format between them, which moves the level to 485.
        r.FormatPerso.clear();
        r.Niveau = l.Octet(452);
        return 453;
    }
    r.FormatPerso = l.Chaine(452, 32);
    r.Niveau = l.Octet(485);
    return 486;
}

void EcrireCalcul(TEcriture& e, const TEnregCalcul& r) {
    EcrireDyna(e, r);
    const QByteArray formule = UnicodeVersAnsi(r.Formule);
    // The limit applies to the converted bytes, not to the characters. A formula that is too long
    // is refused here because Brut would cut it without a word; one that fills the field exactly
    // is accepted and has no zero after it.
    if (formule.size() > TailleFormuleCDE)
        throw EMoteurImpression(ceAutreErreur,
                                QStringLiteral("Formule mathématique trop longue [%1]").arg(r.Code));
    e.Octet(486, r.TypeCalcul);
    e.Brut(487, formule, TailleFormuleCDE);
}

// Gives the offset after the formula field, whatever the formula's length. With the current layout
// that is 486 + 1 + 512 = 999, where TEnregCalculDyna continues; with the older one it is 453 + 1
// + 512 = 966.
int LireCalcul(const TLecture& l, TEnregCalcul& r, int Version) {
    const int p = LireDyna(l, r, Version);
    r.TypeCalcul = l.Octet(p);
    r.Formule = AnsiVersUnicode(l.JusquAZero(p + 1, TailleFormuleCDE));
    return p + 1 + TailleFormuleCDE;
}

void EcrireShape(TEcriture& e, const TEnregShape& r) {
    e.Cadre(0, r.Cadre);
    e.Octet(16, r.StyleBrosse);
    e.Entier(17, r.EpaisseurTrait);
    e.Couleur(21, r.CouleurFond);
    e.Octet(25, r.Forme);
    e.Couleur(26, r.CouleurTrait);
    e.Octet(30, r.Style);
}

void LireShape(const TLecture& l, TEnregShape& r) {
    r.Cadre = l.Cadre(0);
    r.StyleBrosse = l.Octet(16);
    r.EpaisseurTrait = l.Entier(17);
    r.CouleurFond = l.Couleur(21);
    r.Forme = l.Octet(25);
    r.CouleurTrait = l.Couleur(26);
    r.Style = l.Octet(30);
}

void EcrireBande(TEcriture& e, const TEnregBande& r) {
    e.Cadre(0, r.Cadre);
    e.Couleur(16, r.Couleur);
    e.Octet(20, r.TypeBande);
    e.Entier(21, r.CodeEnreg);
    e.Chaine(25, 64, r.Nom);
}

// Gives the offset after the band's part.
int LireBande(const TLecture& l, TEnregBande& r, int Version) {
    r.Cadre = l.Cadre(0);
    r.Couleur = l.Couleur(16);
    r.TypeBande = l.Octet(20);
    r.CodeEnreg = l.Entier(21);
    // Up to version 12 the record has no name, so a break's own fields follow at 25 instead of 90.
    // That is why callers use the returned offset.
    if (Version <= 12) {
        r.Nom.clear();
        return 25;
    }
    r.Nom = l.Chaine(25, 64);
    return 90;
}

// Picks the layout by overload. TEnregLigneDer and TEnregSysteme have no overload here and go to
// those of their base types, TEnregShape and TEnregDyna. A new derived record with extra fields
// needs its own overload, or it would compile and lose those fields.
struct TEncodeur {
    TEcriture& e;
    void operator()(const TEnregLabel& r) { EcrireLabel(e, r, 255, true); }
    void operator()(const TEnregLabelCourt& r) { EcrireLabel(e, r, 64, true); }
    void operator()(const TEnregXLabel& r) {
        EcrireLabel(e, r, 255, false);
        e.Entier(320, r.Angle);
        e.Octet(324, r.Style);
    }
    void operator()(const TEnregShape& r) { EcrireShape(e, r); }
    void operator()(const TEnregCommentaire& r) {
        EcrireShape(e, r);
        e.Police(31, r.Police);
        e.Chaine(73, 255, r.CheminCom);
        e.Chaine(329, 255, r.FichierCom);
        e.Octet(585, r.Alignement);
    }
    void operator()(const TEnregImage& r) {
        e.Cadre(0, r.Cadre);
        e.Chaine(16, 255, r.Fichier);
        e.Octet(272, r.Style);
        e.Booleen(273, r.Transparent);
    }
    void operator()(const TEnregOle& r) {
        e.Cadre(0, r.Cadre);
        e.Chaine(16, 255, r.Fichier);
        e.Octet(272, r.Style);
        // Offset 273 is skipped on writing and on reading, so that byte stays zero in the file.
        e.Booleen(274, r.AutoTaille);
    }
    void operator()(const TEnregChart& r) {
        e.Cadre(0, r.Cadre);
        e.Entier(16, r.Pourcentage3D);
        e.Couleur(20, r.CouleurFond);
        e.Couleur(24, r.CouleurPanneau);
        e.Chaine(28, 255, r.Titre);
        e.Octet(284, r.Style);
        e.Booleen(285, r.Legende);
        // Series text longer than the field is cut here without an error, unlike a formula.
        e.Brut(286, r.Series, TailleSeriesChart);
    }
    void operator()(const TEnregBande& r) { EcrireBande(e, r); }
    void operator()(const TEnregRupture& r) {
        EcrireBande(e, r);
        e.Booleen(90, r.SautPage);
        e.Booleen(91, r.Lecture);
        e.Chaine(92, 128, r.ChampRupture);
    }
    void operator()(const TEnregDyna& r) { EcrireDyna(e, r); }
    void operator()(const TEnregRubrique& r) {
        EcrireDyna(e, r);
        e.Octet(486, r.LongueurMax);
    }
    void operator()(const TEnregCalcul& r) { EcrireCalcul(e, r); }
    void operator()(const TEnregCalculDyna& r) {
        EcrireCalcul(e, r);
        e.Chaine(999, 64, r.ChampFormule);
    }
    void operator()(const TEnregBouton& r) {
        e.Cadre(0, r.Cadre);
        e.Chaine(16, 64, r.Libelle);
        e.Chaine(81, 255, r.Instructions);
        e.Octet(337, r.Style);
    }
};

// For types that add nothing to the dynamic field's part, so the offset LireDyna returns is not
// needed.
template <class T> T LireDynaSeul(const TLecture& l, int Version) {
    T r;
    LireDyna(l, r, Version);
    return r;
}

// Does no size check of its own: DecoderEnregCDE must first have compared the byte count with
// TailleEnregCDE for the same type and version. Each case returns the exact record type, which
// becomes the alternative held by the variant.
TEnregComposant Decoder(TTypeEnreg Type, int Version, const TLecture& l) {
    switch (Type) {
    case teLabel: {
        TEnregLabel r;
        LireLabel(l, r, 255, true);
        return r;
    }
    case teLabelCourt: {
        TEnregLabelCourt r;
        LireLabel(l, r, 64, true);
        return r;
    }
    case teXLabel: {
        TEnregXLabel r;
        LireLabel(l, r, 255, false);
        r.Angle = l.Entier(320);
        r.Style = l.Octet(324);
        return r;
    }
    case teShape: {
        TEnregShape r;
        LireShape(l, r);
        return r;
    }
    case teLigneDer: {
        TEnregLigneDer r;
        LireShape(l, r);
        return r;
    }
    case teCommentaire: {
        TEnregCommentaire r;
        LireShape(l, r);
        const int d = Version <= 5 ? 1 : 0; // the older record has padding after the shape
        // In the older record the font starts at 32 and ends at 73, then two more bytes are
        // skipped. The path is therefore at 76, the file at 332 and the alignment at 588, each 3
        // further than now.
        r.Police = l.Police(31 + d);
        r.CheminCom = l.Chaine(73 + 3 * d, 255);
        r.FichierCom = l.Chaine(329 + 3 * d, 255);
        r.Alignement = l.Octet(585 + 3 * d);
        return r;
    }
    case teImage: {
        TEnregImage r;
        r.Cadre = l.Cadre(0);
        r.Fichier = l.Chaine(16, 255);
        if (Version <= 7) {
            // The 273-byte record of these versions has no transparency field, so both values are
            // set here instead of being read.
            r.Style = esAucun;
            r.Transparent = true;
        } else {
            r.Style = l.Octet(272);
            r.Transparent = l.Booleen(273);
        }
        return r;
    }
    case teOle: {
        TEnregOle r;
        r.Cadre = l.Cadre(0);
        r.Fichier = l.Chaine(16, 255);
        r.Style = l.Octet(272);
        r.AutoTaille = l.Booleen(274);
        return r;
    }
    case teChart: {
        TEnregChart r;
        r.Cadre = l.Cadre(0);
        r.Pourcentage3D = l.Entier(16);
        r.CouleurFond = l.Couleur(20);
        r.CouleurPanneau = l.Couleur(24);
        r.Titre = l.Chaine(28, 255);
        r.Style = l.Octet(284);
        r.Legende = l.Booleen(285);
        r.Series = l.JusquAZero(286, TailleSeriesChart).toByteArray();
        return r;
    }
    case teBande: {
        TEnregBande r;
        LireBande(l, r, Version);
        return r;
    }
    case teRupture: {
        TEnregRupture r;
        const int p = LireBande(l, r, Version);
        r.SautPage = l.Booleen(p);
        r.Lecture = l.Booleen(p + 1);
        r.ChampRupture = l.Chaine(p + 2, 128);
        return r;
    }
    case teDyna:
        return LireDynaSeul<TEnregDyna>(l, Version);
    case teSysteme:
        return LireDynaSeul<TEnregSysteme>(l, Version);
    case teRubrique: {
        TEnregRubrique r;
        // LireDyna runs first, as the argument, and its result tells where this byte is: 453 up to
        // version 9, 486 after.
        r.LongueurMax = l.Octet(LireDyna(l, r, Version));
        return r;
    }
    case teCalcul: {
        TEnregCalcul r;
        LireCalcul(l, r, Version);
        return r;
    }
    case teCalculDyna: {
        TEnregCalculDyna r;
        r.ChampFormule = l.Chaine(LireCalcul(l, r, Version), 64);
        return r;
    }
    case teBouton: {
        TEnregBouton r;
        r.Cadre = l.Cadre(0);
        r.Libelle = l.Chaine(16, 64);
        r.Instructions = l.Chaine(81, 255);
        r.Style = l.Octet(337);
        return r;
    }
    case teIndefini:
        break;
    }
    throw TEnregEndommage{};
}

// Applies to component records. The version byte itself is returned unchecked by LireVersionCDE,
// so an unsupported version is refused at the first record.
bool VersionEnregValide(int Version) {
    return Version >= 4 && Version <= VersionCDE;
}

// A new private folder inside the system's temporary folder (else the program's own), for the
// copies of one read or write: two loads at once never share a file. Invalid when neither exists.
std::unique_ptr<QTemporaryDir> DossierDeTravail() {
    const QString temp = !RepTempSysteme.isEmpty() ? RepTempSysteme : ZuvChemin::GetCheminTemp();
    if (temp.isEmpty())
        return nullptr;
    // The X's are replaced by a unique suffix. The folder and its content are deleted when the
    // returned object is destroyed, so callers must keep it as long as they use a path inside it.
    auto d = std::make_unique<QTemporaryDir>(QDir(temp).filePath(QStringLiteral("cde-XXXXXX")));
    return d->isValid() ? std::move(d) : nullptr;
}

// Writes the bytes over the file through a temporary file of its folder.
bool EcrireAtomique(const QString& Fichier, const QByteArray& Octets) {
    // QSaveFile puts the new content in place only at commit. If opening, writing or committing
    // fails, the previous file keeps its content.
    QSaveFile f(Fichier);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(Octets) != Octets.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

// The zipped sheet: the previous file copied to ".sav", the archive made beside the target and
// renamed over it, then the ".sav" deleted.
void EcrireZippe(const QString& Chemin, const QString& Fichier, const QByteArray& Octets) {
    const QFileInfo cible(Chemin);
    const QString sav =
        QDir(cible.absolutePath()).filePath(cible.completeBaseName() + QStringLiteral(".sav"));
    if (cible.exists()) {
        // QFile::copy refuses to overwrite, so a ".sav" left by an earlier failed write has to go
        // first. If a later step throws, the new ".sav" stays on disk.
        QFile::remove(sav);
        if (!QFile::copy(Chemin, sav))
            throw EMoteurImpression(ceEcritureImpossible, Fichier);
    }
    const std::unique_ptr<QTemporaryDir> travail = DossierDeTravail();
    if (!travail)
        throw EMoteurImpression(ceCompressionImpossible, Fichier);
    // The uncompressed sheet is written under the target's own file name, in the private folder,
    // so it cannot collide with the real target.
    const QString plat = travail->filePath(cible.fileName());
    if (!EcrireAtomique(plat, Octets))
        throw EMoteurImpression(ceCompressionImpossible, Fichier);
    QString archive;
    {
        // Used only to reserve a unique name beside the target. With automatic removal off,
        // closing it at the end of the block leaves an empty file for the archiver to write to;
        // from then on each failure path has to delete it.
        QTemporaryFile t(Chemin + QStringLiteral(".XXXXXX"));
        if (!t.open())
            throw EMoteurImpression(ceEcritureImpossible, Fichier);
        t.setAutoRemove(false);
        archive = t.fileName();
    }
    bool fait = false;
    try {
        fait = ZuvZip::ArchiverFichier(archive, plat, QString(), QString(), QString(), false);
    } catch (const std::exception&) {
        // An exception is treated like a false result, so the unfinished archive is deleted in one
        // place and the caller gets a single kind of error.
        fait = false;
    }
    if (!fait) {
        QFile::remove(archive);
        throw EMoteurImpression(ceCompressionImpossible, Fichier);
    }
    // QFile::rename fails when the destination exists, whereas the POSIX rename replaces it in one
    // step. It cannot cross file systems, which is why the archive is made in the target's folder.
    if (std::rename(QFile::encodeName(archive).constData(), QFile::encodeName(Chemin).constData()) != 0) {
        QFile::remove(archive);
        throw EMoteurImpression(ceEcritureImpossible, Fichier);
    }
    QFile::remove(sav);
}

int NombreBandes(const QList<TEnregComposant>& Enregs) {
    int n = 0;
    for (const TEnregComposant& r : Enregs)
        if (std::holds_alternative<TEnregBande>(r) || std::holds_alternative<TEnregRupture>(r))
            ++n;
    return n;
}

} // namespace

// =============================================================================================
// Records

QRect RectCadre(const TCadreCDE& Cadre) {
    // Right and Bottom of a TCadreCDE are exclusive, while QRect's right() is the last column
    // inside. A frame from 10 to 110 gives a width of 100 and a right() of 109.
    return QRect(QPoint(Cadre.Left, Cadre.Top), QSize(Cadre.Right - Cadre.Left, Cadre.Bottom - Cadre.Top));
}

TCadreCDE CadreRect(const QRect& Rect) {
    // Adds the width instead of using right(), which would lose one unit on each round trip: left
    // 10 and width 100 give back 110.
    return {Rect.left(), Rect.top(), Rect.left() + Rect.width(), Rect.top() + Rect.height()};
}

// The number written in the file comes from the position in the variant, starting at 1. The
// alternatives must therefore stay in the order of TTypeEnreg; moving one would change the meaning
// of existing files.
TTypeEnreg TypeEnreg(const TEnregComposant& Enreg) {
    return TTypeEnreg(Enreg.index() + 1);
}

// Size of a record without its type byte. The result 0 marks a type that cannot be stored,
// including a byte read from a file that matches no case; the reading functions treat it as
// damage. A size is the end of the last field: a current break is 90 + 2 + 129 = 221.
int TailleEnregCDE(TTypeEnreg Type, int Version) {
    const bool avant10 = Version <= 9;
    switch (Type) {
    case teLabel:
        return 322;
    case teShape:
    case teLigneDer:
        return 31;
    case teImage:
        return Version <= 7 ? 273 : 274;
    case teXLabel:
        return 325;
    case teBande:
        return Version <= 12 ? 25 : 90;
    case teRubrique:
        return avant10 ? 454 : 487;
    case teRupture:
        return Version <= 12 ? 156 : 221;
    case teCalcul:
        return avant10 ? 966 : 999;
    case teChart:
        return 4382;
    case teSysteme:
    case teDyna:
        return avant10 ? 453 : 486;
    case teLabelCourt:
        return 131;
    case teCalculDyna:
        return avant10 ? 1031 : 1064;
    case teCommentaire:
        return Version <= 5 ? 592 : 586;
    case teBouton:
        return 338;
    case teOle:
        return 275;
    case teIndefini:
        break;
    }
    return 0;
}

QByteArray EncoderEnregCDE(const TEnregComposant& Enreg) {
    TEcriture e(TailleEnregCDE(TypeEnreg(Enreg), VersionCDE));
    std::visit(TEncodeur{e}, Enreg);
    return e.Octets();
}

TEnregComposant DecoderEnregCDE(TTypeEnreg Type, int Version, QByteArrayView Octets,
                                const QString& NomFichier) {
    const int taille = TailleEnregCDE(Type, Version);
    // The one guard for the fixed offsets used by Decoder. The size must match exactly, so a
    // record cut short by the end of the file is refused here as well.
    if (taille == 0 || !VersionEnregValide(Version) || Octets.size() != taille)
        throw EMoteurImpression(ceFichierEndommage, NomFichier);
    try {
        return Decoder(Type, Version, TLecture(Octets));
    } catch (const TEnregEndommage&) {
        throw EMoteurImpression(ceFichierEndommage, NomFichier);
    }
}

// Brings an old field type to the current numbering, one version step at a time, so the order of
// the tests matters. Type 6 in version 5 becomes 7, then 8, then 12 through the table, then 13.
// Type 10 in version 8 gives -1. From version 10 the number is returned as it is. TypeChamp must
// not be negative, since it indexes the table.
int ConvertirTypeChampCDE(int Version, int TypeChamp) {
    int t = TypeChamp;
    if (Version < 6 && t > 5)
        ++t;
    if (Version < 7 && t > 6)
        ++t;
    if (Version < 9) {
        if (t > 9)
            return -1;
        static constexpr int nouveaux[10] = {0, 1, 8, 3, 9, 10, 6, 11, 12, 13};
        t = nouveaux[t];
    }
    if (Version < 10 && t > 11)
        ++t;
    return t;
}

// =============================================================================================
// Header

int LireVersionCDE(QIODevice& Fichier) {
    // Consumes the five bytes, leaving the stream at the header for LireEnteteCDE. A stream that
    // is too short gives -1, just like wrong magic bytes.
    char tete[5];
    if (Fichier.read(tete, 5) != 5 || std::memcmp(tete, MagicCDE, 4) != 0)
        return -1;
    return quint8(tete[4]);
}

// Expects the stream just after the version byte. The last string ends at 1476, and bytes 1477 to
// 1518 are not read.
void LireEnteteCDE(int Version, QIODevice& Fichier, TEnregHeader& Entete) {
    const int taille = Version <= 4 ? TailleEnteteCDEAncien : TailleEnteteCDE;
    const QByteArray octets = Fichier.read(taille);
    if (octets.size() != taille)
        throw EMoteurImpression(ceFichierEndommage, NomDuFlux(Fichier));
    const TLecture l(octets);
    Entete._TypeAcces = l.Octet(0);
    Entete._UtiliserMDP = l.Booleen(1);
    Entete._NomEtat = l.Chaine(2, 64);
    Entete._Auteur = l.Chaine(67, 64);
    Entete._MDP = l.Chaine(132, 64);
    Entete._Commentaires = l.Chaine(197, 255);
    Entete._Alias = l.Chaine(453, 255);
    Entete._Table = l.Chaine(709, 255);
    Entete._CheminCom = l.Chaine(965, 255);
    Entete._FichierCom = l.Chaine(1221, 255);
    if (Version <= 4) {
        const qint32 grille = l.Entier(1519);
        // The old field has 32 bits and the one in Entete 16. Values that do not fit are reported
        // as damage instead of being truncated.
        if (grille < 0 || grille > 65535)
            throw EMoteurImpression(ceFichierEndommage, NomDuFlux(Fichier));
        Entete._Orientation = 0;
        Entete._TailleGrille = quint16(grille);
    } else {
        Entete._Orientation = l.Octet(1519);
        Entete._TailleGrille = l.Mot(1520);
    }
}

namespace {
QByteArray EncoderEntete(const TEnregHeader& h) {
    // The buffer includes the five leading bytes, so each offset is the one in LireEnteteCDE plus
    // 5: the author is at 67 there and at 72 here.
    TEcriture e(5 + TailleEnteteCDE);
    e.Brut(0, QByteArrayView(MagicCDE, 4), 4);
    e.Octet(4, VersionCDE);
    e.Octet(5, h._TypeAcces);
    e.Booleen(6, h._UtiliserMDP);
    e.Chaine(7, 64, h._NomEtat);
    e.Chaine(72, 64, h._Auteur);
    e.Chaine(137, 64, h._MDP);
    e.Chaine(202, 255, h._Commentaires);
    e.Chaine(458, 255, h._Alias);
    e.Chaine(714, 255, h._Table);
    e.Chaine(970, 255, h._CheminCom);
    e.Chaine(1226, 255, h._FichierCom);
    e.Octet(5 + 1519, h._Orientation);
    e.Mot(5 + 1520, h._TailleGrille);
    return e.Octets();
}

QByteArray AvecType(const TEnregComposant& Enreg) {
    return char(TypeEnreg(Enreg)) + EncoderEnregCDE(Enreg);
}

void Ecrire(QIODevice& Fichier, const QByteArray& Octets) {
    if (Fichier.write(Octets) != Octets.size())
        throw EMoteurImpression(ceEcritureImpossible, NomDuFlux(Fichier));
}
} // namespace

void EcrireEnteteCDE(QIODevice& Fichier, const TEnregHeader& Entete) {
    Ecrire(Fichier, EncoderEntete(Entete));
}

// False is the normal end of a sheet, since the format has no record count or end mark. The type
// is not checked here; an unknown one gets size 0 in LireEnregCDE.
bool LireTypeEnregCDE(QIODevice& Fichier, TTypeEnreg& Type) {
    char c;
    if (!Fichier.getChar(&c))
        return false;
    Type = TTypeEnreg(quint8(c));
    return true;
}

TEnregComposant LireEnregCDE(TTypeEnreg Type, int Version, QIODevice& Fichier) {
    const int taille = TailleEnregCDE(Type, Version);
    // Checked before reading, because without a known size there is no way to find where the next
    // record starts.
    if (taille == 0 || !VersionEnregValide(Version))
        throw EMoteurImpression(ceFichierEndommage, NomDuFlux(Fichier));
    return DecoderEnregCDE(Type, Version, Fichier.read(taille), NomDuFlux(Fichier));
}

void EcrireEnregCDE(QIODevice& Fichier, const TEnregComposant& Enreg) {
    Ecrire(Fichier, AvecType(Enreg));
}

// =============================================================================================
// Whole files

TFichierCDE LireFluxCDE(QIODevice& Fichier, const QString& Nom) {
    TFichierCDE r;
    try {
        r.Version = LireVersionCDE(Fichier);
        if (r.Version < 0)
            throw EMoteurImpression(ceMauvaisFormat, Nom);
        LireEnteteCDE(r.Version, Fichier, r.Entete);
        TTypeEnreg type;
        while (LireTypeEnregCDE(Fichier, type))
            r.Enregs.append(LireEnregCDE(type, r.Version, Fichier));
    } catch (const EMoteurImpression& e) {
        // The stream may be an extracted temporary copy or have no name, so a damage error is
        // thrown again with the name the caller knows. Other engine errors pass through as they
        // are.
        if (e.CodeErreur() == ceFichierEndommage)
            throw EMoteurImpression(ceFichierEndommage, Nom);
        throw;
    }
    return r;
}

struct TLectureFichierCDE::TDonnees {
    QFile fichier;
    std::unique_ptr<QTemporaryDir> travail; // a zipped sheet's copies, removed with their folder
};

// On return the stream is open at the start of plain, uncompressed data, whichever kind of file
// was given. Errors carry the path as the caller wrote it, not the converted or temporary one.
TLectureFichierCDE::TLectureFichierCDE(const QString& Fichier) : FDonnees(std::make_unique<TDonnees>()) {
    const QString chemin = CheminUnix(Fichier);
    try {
        FZippe = ZuvZip::EstFichierZip(chemin);
    } catch (const EAbort&) {
        // An abort must reach the caller as such, so this clause comes before the general one that
        // turns exceptions into an opening error.
        throw;
    } catch (const std::exception&) {
        throw EMoteurImpression(ceOuvertureImpossible, Fichier);
    }
    QString lu = chemin;
    if (FZippe) {
        FDonnees->travail = DossierDeTravail();
        if (!FDonnees->travail)
            throw EMoteurImpression(ceDecompressionImpossible, Fichier);
        const QTemporaryDir& dossier = *FDonnees->travail;
        QString archive = chemin;
        // An archive on a non-local disk is first copied to the working folder, so the two zip
        // calls below work on the local copy.
        if (DisqueNonLocal(QFileInfo(chemin).absolutePath())) {
            archive = dossier.filePath(QStringLiteral("$zip.cde"));
            if (!QFile::copy(chemin, archive))
                throw EMoteurImpression(ceDecompressionImpossible, Fichier);
        }
        // A reading routine: a file that is not an archive raises, with no box (the caller shows it).
        QString nom;
        try {
            nom = ZuvZip::LireNomFichierDansZip(archive);
        } catch (const EZipInvalide&) {
            throw EMoteurImpression(ceDecompressionImpossible, Fichier);
        }
        // The entry's own name without any folder part, never over the copy being read.
        if (nom.isEmpty() || nom == QStringLiteral(".") || nom == QStringLiteral("..") ||
            (archive != chemin && nom == QStringLiteral("$zip.cde")))
            throw EMoteurImpression(ceDecompressionImpossible, Fichier);
        lu = dossier.filePath(nom);
        if (!ZuvZip::ExtrairePremierFichier(archive, lu))
            throw EMoteurImpression(ceDecompressionImpossible, Fichier);
    }
    FDonnees->fichier.setFileName(lu);
    if (!FDonnees->fichier.open(QIODevice::ReadOnly))
        throw EMoteurImpression(FZippe ? ceDecompressionImpossible : ceOuvertureImpossible, Fichier);
}

// Defined here because the unique_ptr needs the complete TDonnees to destroy it, and only this
// file has its definition.
TLectureFichierCDE::~TLectureFichierCDE() = default;

// The reference is valid only while this object lives, and every caller shares the same read
// position.
QIODevice& TLectureFichierCDE::Flux() {
    return FDonnees->fichier;
}

TFichierCDE LireFichierCDE(const QString& Fichier) {
    TLectureFichierCDE lecture(Fichier);
    return LireFluxCDE(lecture.Flux(), Fichier);
}

QByteArray EncoderFichierCDE(const TEnregHeader& Entete, const QList<TEnregComposant>& Enregs) {
    QByteArray octets = EncoderEntete(Entete);
    for (const TEnregComposant& r : Enregs)
        octets += AvecType(r);
    return octets;
}

void EcrireFichierCDE(const QString& Fichier, const TEnregHeader& Entete,
                      const QList<TEnregComposant>& Enregs, const TOptionsEcritureCDE& Options) {
    QByteArray octets;
    try {
        // Encoding comes before any disk access, so a record that cannot be encoded leaves the
        // existing sheet and index untouched.
        octets = EncoderFichierCDE(Entete, Enregs);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        throw EMoteurImpression(ceEcritureImpossible, Fichier);
    }
    const QString chemin = CheminUnix(Fichier);
    if (Options.Compresser)
        EcrireZippe(chemin, Fichier, octets);
    else if (!EcrireAtomique(chemin, octets))
        throw EMoteurImpression(ceEcritureImpossible, Fichier);
    // Runs once the sheet is in place. If the index cannot be written this throws, although the
    // new sheet has already replaced the old one.
    EcrireIndexCDE(Fichier, Enregs, Options.Indexer);
}

// Puts each band before its components, but moves calculations, then charts, behind those of all
// bands. A band A with calculation c and label l, then a break B with chart g and field f, give A,
// l, B, f, c, g. Within each group the order is kept.
QList<TEnregComposant> OrdonnerEnregsCDE(const QList<TBandeCDE>& Bandes) {
    QList<TEnregComposant> r, calculs, charts;
    for (const TBandeCDE& b : Bandes) {
        r.append(b.Bande);
        const bool rupture = std::holds_alternative<TEnregRupture>(b.Bande);
        for (const TEnregComposant& c : b.Composants) {
            const TTypeEnreg t = TypeEnreg(c);
            if (t == teCalcul || t == teCalculDyna)
                calculs.append(c);
            else if (t == teChart)
                charts.append(c);
            else if (t == teRubrique && rupture) {
                // Works on a copy: the level is changed in the written record only, and the
                // caller's component keeps its own.
                TEnregRubrique rub = std::get<TEnregRubrique>(c);
                rub.Niveau = ntDispo;
                r.append(rub);
            } else
                r.append(c);
        }
    }
    return r + calculs + charts;
}

// =============================================================================================
// Index

QString FichierIndexCDE(const QString& FichierCDE) {
    const QFileInfo f(FichierCDE);
    // Only the last extension is replaced: "a.b.cde" gives "a.b.idx" in the same folder.
    return QDir(f.path()).filePath(f.completeBaseName() + QStringLiteral(".idx"));
}

// std::get_if matches the exact type, not a base, so a TEnregSysteme gives no line although it
// derives from TEnregDyna, and the order of the tests has no effect. Line breaks are removed from
// a formula to keep one line per record.
QStringList LignesIndexCDE(const QList<TEnregComposant>& Enregs) {
    QStringList lignes;
    for (const TEnregComposant& r : Enregs) {
        if (const auto* p = std::get_if<TEnregRubrique>(&r))
            lignes << QStringLiteral("TCRUBRIQUE=") + p->Code;
        else if (const auto* p = std::get_if<TEnregDyna>(&r))
            lignes << QStringLiteral("TCDYNA=") + p->Code;
        else if (const auto* p = std::get_if<TEnregOle>(&r))
            lignes << QStringLiteral("TCOLE=") + p->Fichier;
        else if (const auto* p = std::get_if<TEnregCalculDyna>(&r))
            lignes << QStringLiteral("TCCALCULDYNA=") + p->Code;
        else if (const auto* p = std::get_if<TEnregCalcul>(&r))
            lignes << QStringLiteral("TCCALCUL=%1=%2")
                          .arg(p->Code, QString(p->Formule).remove(QStringLiteral("\r\n")));
    }
    return lignes;
}

void EcrireIndexCDE(const QString& FichierCDE, const QList<TEnregComposant>& Enregs, bool Indexer) {
    const QString index = FichierIndexCDE(CheminUnix(FichierCDE));
    // The old index goes first, whatever follows, so that no stale one remains beside a sheet that
    // no longer qualifies. A new one is written only on request, for exactly one band, breaks
    // included, and at least one line.
    QFile::remove(index);
    if (!Indexer || NombreBandes(Enregs) != 1)
        return;
    const QStringList lignes = LignesIndexCDE(Enregs);
    if (lignes.isEmpty())
        return;
    QByteArray texte;
    for (const QString& l : lignes)
        texte += UnicodeVersAnsi(l) + "\r\n";
    if (!EcrireAtomique(index, texte))
        throw EMoteurImpression(ceEcritureImpossible, index);
}

// =============================================================================================
// Per-page files and comments

QString FichierPageCDE(const QString& NomDestination, int Page) {
    // The number follows the name directly, without separator or padding: "etat" and 3 give
    // "etat3.cde".
    return NomDestination + QString::number(Page) + QStringLiteral(".cde");
}

void EcrirePageCDE(const QString& NomDestination, int Page, const TEnregHeader& Entete,
                   const QString& FichierSource, const QList<TEnregComposant>& Enregs) {
    const QString fichier = FichierPageCDE(NomDestination, Page);
    TEnregHeader entete = Entete;
    // The source file's name takes the place of the sheet's name, in a copy of the header. It is
    // cut to the field's 64 characters beforehand because the short string conversion refuses
    // texts over 255, which a long path could reach.
    entete._NomEtat = FichierSource.left(64);
    QByteArray octets;
    try {
        octets = EncoderFichierCDE(entete, Enregs);
    } catch (const EMoteurImpression&) {
        // Keeps the engine's own error, such as the one for a formula that is too long, from being
        // replaced by the general writing error below.
        throw;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        throw EMoteurImpression(ceEcritureImpossible, fichier);
    }
    if (!EcrireAtomique(CheminUnix(fichier), octets))
        throw EMoteurImpression(ceEcritureImpossible, fichier);
}

// A valid RTF document with a single empty paragraph. Font sizes count in half points, so fs20 is
// 10 points.
QByteArray TexteCommentaireVide() {
    return QByteArrayLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\deflangfe1036{\\fonttbl{\\f0\\froman\\fprq2"
        "\\fcharset0 Times New Roman;}}\\viewkind4\\uc1\\pard\\lang1036\\f0\\fs20\\par}");
}

void CreerFichierCommentaire(const QString& Fichier) {
    const QString chemin = CheminUnix(Fichier);
    // An existing comment is left alone, whatever it contains, so this can be called again for the
    // same path.
    if (QFileInfo::exists(chemin))
        return;
    if (!EcrireAtomique(chemin, TexteCommentaireVide()))
        throw EMoteurImpression(ceErreurCommentaires, Fichier);
}

// =============================================================================================
// Chart series text

QList<TCSerie> DecoderSeriesChart(QByteArrayView Texte) {
    // Accepts both a raw zero-padded field and text already cut at its zero.
    const qsizetype fin = Texte.indexOf('\0');
    if (fin >= 0)
        Texte = Texte.first(fin);
    QList<TCSerie> series;
    // Splits the raw bytes before the conversion to Unicode, as the separator is a byte value and
    // not a character.
    const QList<QByteArray> morceaux = Texte.toByteArray().split(char(0xFF));
    for (qsizetype i = 1; i < morceaux.size(); ++i) { // what precedes the first 0xFF is no series
        const QString texte = AnsiVersUnicode(morceaux[i]);
        TCSerie s;
        const QStringList champs = texte.split(u';');
        // value() gives an empty string for a missing field, so a short series yields an empty
        // name or a zero instead of failing.
        s.NomSerie = champs.value(0);
        s.TypeSerie = champs.value(1).trimmed().toInt();
        s.Marques = champs.value(2);
        // Goes through a 64-bit number because the text may hold a negative colour or one above
        // the signed 32-bit range: -1 becomes 4294967295.
        s.Couleur = quint32(champs.value(3).trimmed().toLongLong());
        // the elements are the rest, whatever ";" they hold
        qsizetype pos = 0;
        // Moves past four semicolons. In "A;1;M;255;x;y" pos takes the values 2, 4, 6 and 10,
        // which leaves "x;y". With fewer than four it ends at -1 and the elements stay empty.
        for (int n = 0; n < 4 && pos >= 0; ++n) {
            pos = texte.indexOf(u';', pos);
            if (pos >= 0)
                ++pos;
        }
        s.Champs = pos >= 0 ? texte.mid(pos) : QString();
        series.append(s);
    }
    return series;
}

// The separator precedes each series, including the first, which is why DecoderSeriesChart starts
// at piece 1. The length is not limited here; the cut to the field's size happens when the chart
// record is encoded.
QByteArray EncoderSeriesChart(const QList<TCSerie>& Series) {
    QByteArray texte;
    for (const TCSerie& s : Series) {
        texte += char(0xFF);
        texte += UnicodeVersAnsi(QStringLiteral("%1;%2;%3;%4;%5")
                                     .arg(s.NomSerie)
                                     .arg(s.TypeSerie)
                                     .arg(s.Marques)
                                     .arg(s.Couleur)
                                     .arg(s.Champs));
    }
    return texte;
}

// Elements are separated by backslashes, each with a label, one separating character and a code in
// quotes. Jan="A1" has its first quote at 4, so the label is the first 3 characters, "Jan", and
// the code the 8 - 4 - 2 = 2 characters after the quote, "A1". Pieces without a quote are skipped,
// such as the empty one after a final backslash.
QList<TEltSerie> ElementsSerie(const QString& Champs) {
    QList<TEltSerie> elements;
    for (const QString& e : Champs.split(u'\\')) {
        const qsizetype guillemet = e.indexOf(u'"');
        if (guillemet < 0)
            continue;
        TEltSerie elt;
        // The lower bound covers a piece that starts with the quote: left(-1) would return the
        // whole text instead of an empty label.
        elt.Libelle = e.left(qMax<qsizetype>(guillemet - 1, 0));
        elt.Code = e.mid(guillemet + 1, qMax<qsizetype>(e.size() - guillemet - 2, 0));
        elements.append(elt);
    }
    return elements;
}
