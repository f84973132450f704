// Binary stream of the memory dataset (format in docs/ARCHITECTURE.md, platform section):
//   "OMBMEMDS" | u16 version | u16 flags (0) | i64 auto-increment counter | u32 field count
//   per field: u32 length + UTF-8 name | u8 type | i32 size | u8 required
//   (version 2) u32 index count; per index: u32 length + UTF-8 name | u32 length + UTF-8 fields |
//     u32 options (primary 1, unique 2, descending 4, case-insensitive 8) | u32 length + UTF-8
//     descending fields
//   u32 record count; per record and per field: u8 null (1) / present (0), then when present:
//     integers, currency (ten-thousandths) and booleans as i64; floats and day numbers as f64;
//     texts as u32 length + UTF-8; blobs as u32 length + bytes.
// Every number is little-endian. Calculated and lookup fields are not written.
#include "platform/dataset/ColonneMem.h"
#include "platform/dataset/TMemDataSet.h"
#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <algorithm>
#include <cstring>

namespace {

constexpr char Signature[8] = {'O', 'M', 'B', 'M', 'E', 'M', 'D', 'S'};

[[noreturn]] void fluxIncorrect() {
    throw EDatabaseError(QStringLiteral("Flux de données incorrect ou tronqué"));
}

// Reads a u32 length and then that many bytes, or throws; a length of zero gives an empty array.
// LoadFromStream uses it for texts and blobs alike.
QByteArray lireOctets(QDataStream& in) {
    quint32 n = 0;
    in >> n;
    if (in.status() != QDataStream::Ok)
        fluxIncorrect();
    QIODevice* d = in.device();
    // Tested before the resize, so that a corrupt length such as 4,000,000,000 fails here and not
    // in a huge allocation. A sequential device only knows what has arrived so far, so there the
    // short read below is the test.
    if (!d->isSequential() && qint64(n) > d->bytesAvailable())
        fluxIncorrect();
    QByteArray b;
    b.resize(qsizetype(n));
    if (n && in.readRawData(b.data(), int(n)) != int(n))
        fluxIncorrect();
    return b;
}

// The length counts UTF-8 bytes, not characters: "é" is written as 2 followed by two bytes.
void ecrireOctets(QDataStream& out, const QByteArray& b) {
    out << quint32(b.size());
    out.writeRawData(b.constData(), int(b.size()));
}

} // namespace

void TMemDataSet::SaveToStream(QIODevice& flux) {
    VerifierActif();
    CheckBrowseMode();
    QDataStream out(&flux);
    // QDataStream is big-endian unless told otherwise. LoadFromStream makes the same two settings,
    // and both sides must change together.
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    out.writeRawData(Signature, 8);
    // One list serves the header and the rows, so that the field count and the values per record
    // agree.
    std::vector<TField*> champs;
    for (const auto& f : champs_)
        if (f->FieldKind() == fkData)
            champs.push_back(f.get());
    out << quint16(VersionFlux) << quint16(0) << qint64(autoIncMax_) << quint32(champs.size());
    for (TField* f : champs)
        ecrireOctets(out, f->FieldName().toUtf8()),
            out << quint8(f->DataType()) << qint32(f->Size()) << quint8(f->Required ? 1 : 0);
    out << quint32(IndexDefs.size());
    for (const TIndexDef& d : IndexDefs) {
        ecrireOctets(out, d.Name.toUtf8());
        ecrireOctets(out, d.Fields.toUtf8());
        out << quint32(d.Options);
        ecrireOctets(out, d.DescFields.toUtf8());
    }
    // Rows go out in the order of the current view, so an active filter or master link limits what
    // is saved. The copy keeps the rows in step with the count written next.
    const std::vector<quint32> lignes = Vue();
    out << quint32(lignes.size());
    TValeurChamp v;
    for (quint32 s : lignes) {
        AssurerCharge(s);
        for (TField* f : champs) {
            colonnes_[size_t(f->Index())]->lire(s, v);
            out << quint8(v.nul ? 1 : 0);
            // A null is its flag byte and nothing more; the reader skips the value in the same
            // case.
            if (v.nul)
                continue;
            // These tests must choose the same form as those in LoadFromStream, since no type is
            // written beside each value.
            if (EstTypeEntier(f->DataType()))
                out << qint64(v.i);
            else if (EstTypeReel(f->DataType()))
                out << v.d;
            else if (EstTypeTexte(f->DataType()))
                ecrireOctets(out, v.s.toUtf8());
            else
                ecrireOctets(out, v.b);
        }
    }
    // A QDataStream keeps its first error, so one test here covers the writes above.
    if (out.status() != QDataStream::Ok)
        throw EDatabaseError(QStringLiteral("%1: Erreur d'écriture du flux").arg(Name()));
}

// Adds the stream's records after those already present; nothing is emptied first. Fields are
// matched by name, and each record goes through Append and Post, so events, required fields and
// unique indexes apply as for any other insertion.
void TMemDataSet::LoadFromStream(QIODevice& flux) {
    QDataStream in(&flux);
    in.setByteOrder(QDataStream::LittleEndian);
    in.setFloatingPointPrecision(QDataStream::DoublePrecision);
    char signature[8];
    if (in.readRawData(signature, 8) != 8 || std::memcmp(signature, Signature, 8) != 0)
        fluxIncorrect();
    quint16 version = 0, drapeaux = 0;
    qint64 compteur = 0;
    quint32 nbChamps = 0;
    in >> version >> drapeaux >> compteur >> nbChamps;
    if (in.status() != QDataStream::Ok)
        fluxIncorrect();
    if (version == 0 || version > VersionFlux)
        throw EDatabaseError(QStringLiteral("Version de flux %1 non gérée").arg(version));
    std::vector<TFieldDef> defs;
    for (quint32 k = 0; k < nbChamps; ++k) {
        TFieldDef d;
        d.Name = QString::fromUtf8(lireOctets(in));
        quint8 type = 0, requis = 0;
        qint32 taille = 0;
        in >> type >> taille >> requis;
        // The type byte is checked against the known range before it is cast to TFieldType.
        if (in.status() != QDataStream::Ok || type == ftUnknown || type > ftBlob || taille < 0)
            fluxIncorrect();
        d.DataType = TFieldType(type);
        d.Size = taille;
        d.Required = requis;
        defs.push_back(d);
    }
    // Version 1 has no index definitions.
    std::vector<TIndexDef> index;
    if (version >= 2) {
        quint32 nbIndex = 0;
        in >> nbIndex;
        if (in.status() != QDataStream::Ok)
            fluxIncorrect();
        for (quint32 k = 0; k < nbIndex; ++k) {
            TIndexDef d;
            d.Name = QString::fromUtf8(lireOctets(in));
            d.Fields = QString::fromUtf8(lireOctets(in));
            quint32 options = 0;
            in >> options;
            d.DescFields = QString::fromUtf8(lireOctets(in));
            // The option bits are 1, 2, 4 and 8, so their union is 15: a value of 15 passes, 16 is
            // refused.
            if (in.status() != QDataStream::Ok || d.Name.isEmpty() ||
                options > quint32(ixPrimary | ixUnique | ixDescending | ixCaseInsensitive))
                fluxIncorrect();
            d.Options = TIndexOptions(options);
            index.push_back(std::move(d));
        }
    }
    // A closed dataset takes its definitions from the stream only when it has no fields; existing
    // fields stay and decide which values are kept.
    if (!Active()) {
        if (champs_.empty())
            FieldDefs = defs;
        Open();
    }
    // The stream's indexes that the dataset does not define yet.
    for (const TIndexDef& d : index)
        if (std::none_of(IndexDefs.begin(), IndexDefs.end(), [&](const TIndexDef& e) {
                return e.Name.compare(d.Name, Qt::CaseInsensitive) == 0;
            }))
            AddIndex(d.Name, d.Fields, d.Options, d.DescFields);
    CheckBrowseMode();
    // Runs parallel to defs. Null marks a stream field that the dataset lacks or does not store;
    // its values are still read, because their bytes must be passed over.
    std::vector<TField*> cibles;
    for (const TFieldDef& d : defs) {
        TField* f = FindField(d.Name);
        cibles.push_back(f && f->FieldKind() == fkData ? f : nullptr);
    }
    quint32 nbLignes = 0;
    in >> nbLignes;
    if (in.status() != QDataStream::Ok)
        fluxIncorrect();
    DisableControls();
    try {
        for (quint32 l = 0; l < nbLignes; ++l) {
            // The whole record is read before Append, so a truncated one throws without having
            // begun an insertion.
            std::vector<TValeurChamp> valeurs(defs.size());
            for (size_t k = 0; k < defs.size(); ++k) {
                quint8 nul = 0;
                in >> nul;
                TValeurChamp& v = valeurs[k];
                v.nul = nul != 0;
                if (!v.nul) {
                    const TFieldType t = defs[k].DataType;
                    if (EstTypeEntier(t))
                        in >> v.i;
                    else if (EstTypeReel(t))
                        in >> v.d;
                    else if (EstTypeTexte(t))
                        v.s = QString::fromUtf8(lireOctets(in));
                    else
                        v.b = lireOctets(in);
                }
                if (in.status() != QDataStream::Ok)
                    fluxIncorrect();
            }
            Append();
            for (size_t k = 0; k < defs.size(); ++k) {
                TField* f = cibles[k];
                if (!f)
                    continue;
                TValeurChamp v = std::move(valeurs[k]);
                if (f->DataType() != defs[k].DataType)
                    v = ValeurDepuisVariant(f->DataType(), VariantDepuisValeur(defs[k].DataType, v));
                if (OnLoadField)
                    OnLoadField(this, f, v);
                tampon_[size_t(f->Index())] = std::move(v);
            }
            // The buffer was filled directly, so the change is noted by hand: TerminerEdition
            // would cancel a record not marked as modified.
            modifie_ = true;
            Post();
        }
    } catch (...) {
        // A failed Post leaves the insertion pending. It is dropped, while the records already
        // posted stay.
        if (etat_ == dsInsert)
            Cancel();
        EnableControls();
        throw;
    }
    // The counter never goes down: with 55 here and 40 in the stream, the next number is still 56.
    autoIncMax_ = std::max(autoIncMax_, compteur);
    // Moved while signals are held, so that EnableControls sends a single one for the whole load.
    First();
    EnableControls();
    if (OnLoad)
        OnLoad(this);
}

void TMemDataSet::SaveToFile(const QString& fichier) {
    QFile f(fichier);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EDatabaseError(QStringLiteral("Impossible de créer le fichier \"%1\"").arg(fichier));
    SaveToStream(f);
    // Bytes still buffered are written now, so that a failure is reported; the destructor would
    // close the file without a word.
    if (!f.flush())
        throw EDatabaseError(QStringLiteral("Impossible d'écrire le fichier \"%1\"").arg(fichier));
}

void TMemDataSet::LoadFromFile(const QString& fichier) {
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("Impossible d'ouvrir le fichier \"%1\"").arg(fichier));
    LoadFromStream(f);
}
