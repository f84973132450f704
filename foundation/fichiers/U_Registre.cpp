/*
 * Keeps the values of one registry key in memory, each converting between text, integer and
 * boolean. Charger replaces the list with the key's contents, Champ finds a value or appends a
 * default, and changes stay in memory until Enregistrer writes the list back. The two free
 * functions at the end bypass the list and go straight to the registry.
 */
#include "foundation/fichiers/U_Registre.h"

namespace {

// Integer of a text the way the platform reads one: optional leading blanks, a sign, decimal
// digits or "$"/"0x" hexadecimal, nothing after, within 32 bits.
bool lireEntier(const QString& texte, qint32& valeur) {
    // Strips blanks, sign and base prefix by hand, then converts the rest: "  -$10" gives -16. On
    // failure valeur is left untouched, which TValRegInteger::SetAsString relies on.
    QStringView t(texte);
    while (!t.isEmpty() && t.front() == u' ')
        t = t.mid(1);
    bool negatif = false;
    if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) {
        negatif = t.front() == u'-';
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(u'$')) {
        base = 16;
        t = t.mid(1);
    } else if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    }
    // toLongLong would itself accept a sign or surrounding blanks, so "--5" or "5 " must be
    // refused here.
    if (t.isEmpty() || t.front() == u'-' || t.front() == u'+' || t.front().isSpace() || t.back().isSpace())
        return false;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, base);
    // The sign is applied before the range check, so "-2147483648" passes while "2147483648"
    // fails.
    const qint64 signe = negatif ? -v : v;
    if (!ok || signe < INT32_MIN || signe > INT32_MAX)
        return false;
    valeur = static_cast<qint32>(signe);
    return true;
}

bool texteVrai(const QString& texte) {
    // The words match in any case but blanks are not trimmed; every other text, "2" included, is
    // false.
    const QString m = texte.toUpper();
    return m == QStringLiteral("TRUE") || m == QStringLiteral("VRAI") || texte == QStringLiteral("1");
}

} // namespace

qint32 TValRegString::GetAsInteger() const {
    qint32 v = 0;
    if (!lireEntier(Valeur, v))
        throw EGestionRegistre(
            QStringLiteral("La clé de registre \"%1\" n'est pas une valeur entière correcte !").arg(Nom));
    return v;
}

bool TValRegString::GetAsBoolean() const {
    return texteVrai(Valeur);
}

void TValRegString::SetAsBoolean(bool valeur) {
    Valeur = valeur ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

void TValRegString::Ecrire(QList<TValeurRegistre>& cle) const {
    // The type written is that of the object: after SetAsInteger(5) this still writes the string
    // "5".
    cle.append(TValeurRegistre::chaine(Nom, Valeur));
}

void TValRegInteger::SetAsString(const QString& valeur) {
    // The result is ignored on purpose: a refused text keeps the old number and raises nothing.
    lireEntier(valeur, Valeur);
}

void TValRegInteger::Ecrire(QList<TValeurRegistre>& cle) const {
    cle.append(TValeurRegistre::entier(Nom, Valeur));
}

QString TValRegBoolean::GetAsString() const {
    return Valeur ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

void TValRegBoolean::SetAsString(const QString& valeur) {
    // Unlike the integer form, an unrecognised text does change the value, to false.
    Valeur = texteVrai(valeur);
}

void TValRegBoolean::Ecrire(QList<TValeurRegistre>& cle) const {
    cle.append(TValeurRegistre::booleen(Nom, Valeur));
}

TRegistre::TRegistre(QObject* Owner) : QObject(Owner) {}

TRegistre::~TRegistre() = default;

TValReg* TRegistre::trouver(const QString& Nom) const {
    // Linear search; if names repeat, the first in the list wins.
    for (const auto& v : Valeurs)
        if (v->Nom.compare(Nom, Qt::CaseInsensitive) == 0)
            return v.get();
    return nullptr;
}

bool TRegistre::Existe(const QString& Nom) const {
    return trouver(Nom) != nullptr;
}

TValReg& TRegistre::Champ(const QString& Nom, const QString& Defaut) {
    // An existing value is returned with its own type and Defaut is ignored, even when the
    // overload's type differs.
    if (TValReg* v = trouver(Nom))
        return *v;
    // The list holds pointers, so the returned reference survives later additions, but not
    // Charger, which destroys the values.
    return *Valeurs.emplace_back(std::make_unique<TValRegString>(Nom, Defaut));
}

TValReg& TRegistre::Champ(const QString& Nom, qint32 Defaut) {
    if (TValReg* v = trouver(Nom))
        return *v;
    return *Valeurs.emplace_back(std::make_unique<TValRegInteger>(Nom, Defaut));
}

TValReg& TRegistre::Champ(const QString& Nom, bool Defaut) {
    if (TValReg* v = trouver(Nom))
        return *v;
    return *Valeurs.emplace_back(std::make_unique<TValRegBoolean>(Nom, Defaut));
}

namespace {
[[noreturn]] void ouvertureImpossible(const QString& chemin) {
    throw EGestionRegistre(QStringLiteral("Imposible d'ouvrir le registre \"%1\" !").arg(chemin));
}
} // namespace

void TRegistre::Charger() {
    // Cleared before the key is opened, so a failed opening leaves the list empty.
    Valeurs.clear();
    FichierRegistre registre = Registre(RootKey);
    if (!registre.creerCle(Chemin))
        ouvertureImpossible(Chemin);
    for (const TValeurRegistre& v : registre.valeurs(Chemin)) {
        switch (v.type()) {
        case TTypeValeurRegistre::Chaine:
            Valeurs.push_back(std::make_unique<TValRegString>(v.nom, std::get<QString>(v.donnee)));
            break;
        case TTypeValeurRegistre::Entier:
            Valeurs.push_back(std::make_unique<TValRegInteger>(v.nom, std::get<qint32>(v.donnee)));
            break;
        case TTypeValeurRegistre::Booleen:
            Valeurs.push_back(std::make_unique<TValRegBoolean>(v.nom, std::get<bool>(v.donnee)));
            break;
        // Binary values have no class here, so they never enter the list and Enregistrer does not
        // rewrite them.
        case TTypeValeurRegistre::Binaire:
            break;
        }
    }
}

void TRegistre::Enregistrer() {
    QList<TValeurRegistre> cle;
    for (const auto& v : Valeurs)
        v->Ecrire(cle);
    FichierRegistre registre = Registre(RootKey);
    // A failed creation and a failed write raise the same message.
    if (!registre.creerCle(Chemin) || !registre.ecrireValeurs(Chemin, cle))
        ouvertureImpossible(Chemin);
}

QString LireRegistreIni(TRacineRegistre Racine, const QString& Cle, const QString& Nom) {
    const std::optional<TValeurRegistre> v = Registre(Racine).valeur(Cle, Nom);
    // The type is checked first because std::get would throw on a value of another type.
    if (!v || v->type() != TTypeValeurRegistre::Chaine)
        return QString();
    return std::get<QString>(v->donnee);
}

bool EcrireRegistreIni(TRacineRegistre Racine, const QString& Cle, const QString& Nom,
                       const QString& Valeur) {
    return Registre(Racine).ecrireValeur(Cle, TValeurRegistre::chaine(Nom, Valeur));
}
