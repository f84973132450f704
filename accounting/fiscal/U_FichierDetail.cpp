/*
 * Turns detail files into lines and back, and locates and replaces them on disk. Bytes are decoded
 * according to their leading mark, and the encoding found travels with the lines in TFichierDetail
 * so that encoding can restore it. Writing takes finished bytes, so a caller can also store bytes
 * exactly as it read them. The path functions only build and look up names; checking that the file
 * is there is left to the caller.
 */
#include "accounting/fiscal/U_FichierDetail.h"

#include "environment/donnees/D_BDDPlaq.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "platform/Chemins.h"
#include "platform/CodePages.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStringDecoder>
#include <QtCore/QStringEncoder>
#include <cstdio>
#include <sys/stat.h>

namespace {

const QByteArray kMarqueUtf8("\xEF\xBB\xBF", 3);
const QByteArray kMarqueUtf16LE("\xFF\xFE", 2);
const QByteArray kMarqueUtf16BE("\xFE\xFF", 2);

QStringList decouperLignes(QString texte) {
    // CR LF has to be reduced first: if lone CRs were turned into LF before it, each CR LF would
    // count as two breaks and add an empty row.
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texte.replace(u'\r', u'\n');
    QStringList lignes = texte.split(u'\n');
    // Text ending in a break splits into one empty piece too many: "A", LF, "B", LF gives "A", "B"
    // and "". Only that one piece goes, so a blank line before it stays a row. Empty text gives no
    // line at all, not even a header.
    if (lignes.last().isEmpty())
        lignes.removeLast();
    return lignes;
}

QString decoder(QStringConverter::Encoding codage, QByteArrayView octets) {
    QStringDecoder d(codage, QStringConverter::Flag::Stateless);
    return d(octets);
}

QByteArray encoder(QStringConverter::Encoding codage, const QString& texte) {
    QStringEncoder e(codage, QStringConverter::Flag::Stateless);
    return e(texte);
}

} // namespace

TFichierDetail DecoderFichierDetail(const QByteArray& Octets) {
    TFichierDetail f;
    QString texte;
    if (Octets.startsWith(kMarqueUtf8)) {
        f.Encodage = TEncodageDetail::Utf8;
        // The mark is cut off here so that it cannot end up in the header text;
        // EncoderFichierDetail puts it back.
        texte = decoder(QStringConverter::Utf8, QByteArrayView(Octets).sliced(3));
    } else if (Octets.startsWith(kMarqueUtf16LE)) {
        f.Encodage = TEncodageDetail::Utf16LE;
        texte = decoder(QStringConverter::Utf16LE, QByteArrayView(Octets).sliced(2));
    } else if (Octets.startsWith(kMarqueUtf16BE)) {
        f.Encodage = TEncodageDetail::Utf16BE;
        texte = decoder(QStringConverter::Utf16BE, QByteArrayView(Octets).sliced(2));
    } else {
        texte = AnsiVersUnicode(Octets);
    }
    f.Lignes = decouperLignes(texte);
    return f;
}

QByteArray EncoderFichierDetail(const TFichierDetail& Fichier) {
    QString texte;
    for (const QString& l : Fichier.Lignes)
        texte += l + QStringLiteral("\r\n");
    switch (Fichier.Encodage) {
    case TEncodageDetail::Utf8:
        return kMarqueUtf8 + encoder(QStringConverter::Utf8, texte);
    case TEncodageDetail::Utf16LE:
        return kMarqueUtf16LE + encoder(QStringConverter::Utf16LE, texte);
    case TEncodageDetail::Utf16BE:
        return kMarqueUtf16BE + encoder(QStringConverter::Utf16BE, texte);
    case TEncodageDetail::Ansi:
        break;
    }
    return UnicodeVersAnsi(texte);
}

TFichierDetail LireFichierDetail(const QString& Chemin) {
    QFile f(CheminUnix(Chemin));
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(
            QStringLiteral("Impossible d'ouvrir le fichier \"%1\" : %2").arg(Chemin, f.errorString()));
    return DecoderFichierDetail(f.readAll());
}

void RemplacerFichierDetail(const QString& Chemin, const QByteArray& Octets) {
    const QString cible = CheminUnix(Chemin);
    const QFileInfo info(cible);
    // A name of our own beside the target: the rename then stays within one file system.
    const QString temporaire =
        JoindreChemin(info.path(), QStringLiteral(".%1.%2.tmp")
                                       .arg(info.fileName())
                                       .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    QFile f(temporaire);
    // NewOnly makes the open fail rather than overwrite an existing file, and a short write counts
    // as a failure.
    bool ecrit =
        f.open(QIODevice::WriteOnly | QIODevice::NewOnly) && f.write(Octets) == Octets.size() && f.flush();
    // The new file keeps the permissions of the one it replaces (a dossier folder shared by the
    // firm's collaborators gives its files to a group).
    struct stat ancien;
    // Done before the close because fchmod needs the open handle. When there is no former file,
    // stat fails and the new one keeps its default mode; a refused change of mode abandons the
    // replacement.
    if (ecrit && ::stat(QFile::encodeName(cible).constData(), &ancien) == 0)
        ecrit = ::fchmod(f.handle(), ancien.st_mode & 07777) == 0;
    f.close();
    if (!ecrit) {
        QFile::remove(temporaire);
        throw EGestion(QStringLiteral("Impossible de créer le fichier \"%1\" !").arg(Chemin));
    }
    // On POSIX systems rename replaces an existing target in one step, so a reader finds either
    // the former file or the complete new one.
    if (std::rename(QFile::encodeName(temporaire).constData(), QFile::encodeName(cible).constData()) != 0) {
        QFile::remove(temporaire);
        throw EGestion(QStringLiteral("Impossible de supprimer le fichier \"%1\" !").arg(Chemin));
    }
}

QStringList NomsColonnesEntete(const QString& Entete) {
    // The actions are cut off first, so a "#" or ";" among them has no effect. "Aide#(Compte) CPT
    // C10;(Montant) -MT N|(Calcul) TClasse" is reduced to its two column pieces and gives "CPT"
    // and "MT".
    QString colonnes = Entete.section(u'|', 0, 0);
    const qsizetype diese = colonnes.indexOf(u'#');
    if (diese >= 0)
        colonnes = colonnes.mid(diese + 1);
    QStringList noms;
    for (const QString& morceau : colonnes.split(u';')) {
        const qsizetype parenthese = morceau.indexOf(u')');
        QString nom = parenthese < 0 ? QString() : morceau.mid(parenthese + 1).trimmed().section(u' ', 0, 0);
        if (nom.startsWith(u'-'))
            nom.remove(0, 1);
        noms << nom;
    }
    return noms;
}

QString LibelleDetail(const QString& Libelle) {
    return QString(Libelle).replace(u';', u' ');
}

QString CheminModelePersonnel(const QString& NomDetail) {
    const TDataModuleBDDPlaq& plaquette = DataModuleBDDPlaq();
    // Until the radical is known the plaquette module's folder is not asked for; "PERS" under
    // RepEtat is used instead.
    const QString dossier = plaquette.Radical().isEmpty()
                                ? JoindreChemin(CheminUnix(RepEtat), QStringLiteral("PERS"))
                                : plaquette.RepertoirePlaquettePersonnalisee();
    return TrouverFichierSansCasse(dossier, NomDetail + QStringLiteral(".det"));
}

QString CheminModeleMillesime(const QString& NomDetail, int Millesime) {
    // The vintage is a folder here, padded to four digits: "2053_DET1-1" for 2025 is looked up as
    // "2025/2053_DET1-1.det", whereas the dossier copy carries the vintage in its file name.
    return TrouverFichierSansCasse(
        CheminUnix(RepEtat),
        QStringLiteral("%1/%2.det").arg(Millesime, 4, 10, QLatin1Char('0')).arg(NomDetail));
}

QString CheminCopieDossier(const QString& NomDetail, int Millesime) {
    return TrouverFichierSansCasse(RepertoireDossierCourant(),
                                   QStringLiteral("%1_%2.det").arg(NomDetail).arg(Millesime));
}
