#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include <QtCore/QRegularExpression>

namespace {

constexpr QChar kBlancCode = QChar(0x00FF);
// A "ÿ" the user wrote in a value (a town such as L'Haÿ-les-Roses in a path) is kept in the line
// as this character of the private use area: only the model's own U+00FF turn back into blanks.
constexpr QChar kYTremaSaisi = QChar(0xF8FF);

QString coderBlancs(QString s) {
    return s.replace(kBlancCode, kYTremaSaisi).replace(u' ', kBlancCode);
}
QString decoderBlancs(QString s) {
    return s.replace(kBlancCode, u' ').replace(kYTremaSaisi, kBlancCode);
}

QString normaliser(const QString& argument) {
    const qsizetype egal = argument.indexOf(u'=');
    const QString n = egal < 0 ? argument.toUpper() : argument.left(egal).toUpper() + argument.mid(egal);
    return coderBlancs(n);
}

// Position of the first argument of the line that begins with motif; -1 when none.
qsizetype chercherDebutArgument(const QString& ligne, const QString& motif) {
    if (motif.isEmpty())
        return -1;
    qsizetype p = 0;
    while ((p = ligne.indexOf(motif, p)) >= 0) {
        if (p == 0 || ligne.at(p - 1) == u' ')
            return p;
        ++p;
    }
    return -1;
}

} // namespace

void CollecterLigneDeCommande(const QStringList& arguments) {
    QString ligne;
    for (const QString& a : arguments)
        ligne += u' ' + normaliser(a);
    LigneDeCommande = ligne;
}

bool ParametrePresent(const QString& nom) {
    return chercherDebutArgument(LigneDeCommande, nom.toUpper()) >= 0;
}

QString ValeurParametre(const QString& nom, QChar separateur, QChar fin) {
    const QString nomMaj = nom.toUpper();
    qsizetype p = chercherDebutArgument(LigneDeCommande, nomMaj + separateur);
    if (p < 0)
        p = chercherDebutArgument(LigneDeCommande, nomMaj);
    if (p < 0)
        return QString();
    // The value is read whole, however long (a script's path on a deep share).
    const QString morceau = LigneDeCommande.mid(p);
    const qsizetype s = morceau.indexOf(separateur);
    if (s < 0)
        return QString();
    QString reste = morceau.mid(s + 1);
    const qsizetype f = reste.indexOf(fin);
    if (f >= 0)
        reste.truncate(f);
    return decoderBlancs(reste);
}

void AjouterParametre(const QString& parametre) {
    LigneDeCommande += u' ' + coderBlancs(parametre);
}

void ModifierParametre(const QString& nomEtSeparateur, const QString& valeur, const QString& separateur) {
    const QString nouveau = coderBlancs(nomEtSeparateur + valeur);
    if (!ParametrePresent(nomEtSeparateur)) {
        LigneDeCommande += u' ' + nouveau;
        return;
    }
    const QChar sep = separateur.isEmpty() ? u'=' : separateur.at(0);
    const QString ancien =
        coderBlancs(nomEtSeparateur.toUpper() + ValeurParametre(nomEtSeparateur, sep, u' '));
    // Whole arguments only: "/BASE=A" must not rewrite the start of "/BASE=AB".
    QStringList arguments = LigneDeCommande.split(u' ');
    for (QString& a : arguments)
        if (a == ancien)
            a = nouveau;
    LigneDeCommande = arguments.join(u' ');
}

QString ValeurParametreURL(const QString& url, const QString& nom) {
    const qsizetype q = url.indexOf(u'?');
    if (q < 0)
        return QString();
    const QString cherche = nom.toUpper();
    const QStringList morceaux = url.mid(q + 1).split(u'&');
    for (const QString& m : morceaux) {
        const qsizetype e = m.indexOf(u'=');
        const QString n = e < 0 ? m : m.left(e);
        if (n.toUpper() == cherche)
            return e < 0 ? QString() : m.mid(e + 1);
    }
    return QString();
}

QString LigneDeCommandeLisible() {
    return QString(LigneDeCommande).replace(kYTremaSaisi, kBlancCode);
}

QString ArgumentLigneDeCommande(const QString& argument) {
    return decoderBlancs(argument);
}

namespace {

// The names of secret parameters: passwords (/MDPC=, /PASSCRYPTE=, /MDPC_SQL=, /PASS=,
// /MOTDEPASSE: and the dash forms) and the portal's session identifiers (/UUID=, /CNX=), with
// their separator.
QString nomSecret() {
    return QStringLiteral("[-/](?:[A-Z0-9_]*(?:MDP|PASS|PWD|MOTDEPASSE)[A-Z0-9_]*|UUID|CNX)[=:]");
}

} // namespace

QString MasquerParametresSecrets(const QString& texte) {
    static const QRegularExpression re(QStringLiteral("((?:^|[\\s\\x{00FF}])") + nomSecret() +
                                           QStringLiteral(")[^\\s]*"),
                                       QRegularExpression::CaseInsensitiveOption);
    QString r = MasquerSecretsAdresse(texte);
    r.replace(re, QStringLiteral("\\1****"));
    return r;
}

QString MasquerSecretsAdresse(const QString& texte) {
    // (a value ends where the query's next pair, the address or the quoted text does)
    static const QRegularExpression re(
        QStringLiteral("([?&](?:[A-Z0-9_]*(?:MDP|PASS|PWD|MOTDEPASSE)[A-Z0-9_]*|UUID|CNX)=)[^&#\\s\"'<>)]+"),
        QRegularExpression::CaseInsensitiveOption);
    if (!texte.contains(u'=')) // (most lines: no regular expression run)
        return texte;
    QString r = texte;
    r.replace(re, QStringLiteral("\\1****"));
    return r;
}

qsizetype DebutValeurSecrete(const QString& argument) {
    static const QRegularExpression re(QStringLiteral("^") + nomSecret(),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(argument);
    return m.hasMatch() ? m.capturedEnd() : -1;
}
