/*
 * Reads single values from a parsed JSON document by a textual path, and offers string routines to
 * recognise JSON and to escape and search XML. decouperChemin cuts the path into steps, trouver
 * follows them and enTexte converts the value reached; the templates serve both the sorted and the
 * ordered nlohmann types. LireValeurJSON throws where ChercherValeurJSON returns false. The XML
 * routines scan text without building a tree.
 */
#include "foundation/echanges/U_JSON.h"

#include <nlohmann/json.hpp>

namespace {

// One step of a path: a member name or an array index.
struct EtapeChemin {
    // Tells which field counts: position when true, nom when false.
    bool indice = false;
    QString nom;
    std::size_t position = 0;
};

[[noreturn]] void cheminInvalide(const QString& chemin) {
    throw EJSONException(QStringLiteral("Chemin JSON invalide : \"%1\"").arg(chemin));
}

// "a.b[2]['x.y']" gives member a, member b, index 2, member x.y. An empty path gives no step, so
// trouver returns the root.
std::vector<EtapeChemin> decouperChemin(const QString& chemin) {
    std::vector<EtapeChemin> etapes;
    qsizetype i = 0;
    const qsizetype n = chemin.size();
    bool debut = true;
    while (i < n) {
        const QChar c = chemin.at(i);
        if (c == u'[') {
            const qsizetype fin = chemin.indexOf(u']', i + 1);
            if (fin < 0)
                cheminInvalide(chemin);
            if (i + 1 < n && (chemin.at(i + 1) == u'\'' || chemin.at(i + 1) == u'"')) {
                // Quoted member name: up to the same quote followed by "]".
                const QChar guillemet = chemin.at(i + 1);
                // Quote and bracket are searched together, so a quoted name may hold dots or "]":
                // "['a]b']" names the member a]b.
                const qsizetype fermeture = chemin.indexOf(QString(guillemet) + u']', i + 2);
                if (fermeture < 0)
                    cheminInvalide(chemin);
                etapes.push_back({false, chemin.mid(i + 2, fermeture - i - 2), 0});
                i = fermeture + 2;
            } else {
                bool ok = false;
                const qulonglong valeur = chemin.mid(i + 1, fin - i - 1).toULongLong(&ok);
                // Reached for "[]" and "[x]", whose content is not a number.
                if (!ok)
                    cheminInvalide(chemin);
                etapes.push_back({true, QString(), static_cast<std::size_t>(valeur)});
                i = fin + 1;
            }
        } else {
            if (c == u'.') {
                if (debut)
                    cheminInvalide(chemin);
                ++i;
            }
            qsizetype fin = i;
            while (fin < n && chemin.at(fin) != u'.' && chemin.at(fin) != u'[')
                ++fin;
            // An empty name is refused, which catches "a.", "a..b" and "a.[0]".
            if (fin == i)
                cheminInvalide(chemin);
            etapes.push_back({false, chemin.mid(i, fin - i), 0});
            i = fin;
        }
        debut = false;
    }
    return etapes;
}

// The value at the path, nullptr when a step does not exist.
template <typename Json> const Json* trouver(const Json& json, const QString& chemin) {
    // Points into the caller's document without copying, so the result is valid only while that
    // document lives unchanged.
    const Json* courant = &json;
    for (const EtapeChemin& etape : decouperChemin(chemin)) {
        if (etape.indice) {
            // The bound is tested first because nlohmann's const operator[] does not check it.
            if (!courant->is_array() || etape.position >= courant->size())
                return nullptr;
            courant = &(*courant)[etape.position];
        } else {
            if (!courant->is_object())
                return nullptr;
            const auto it = courant->find(etape.nom.toStdString());
            if (it == courant->end())
                return nullptr;
            courant = &*it;
        }
    }
    return courant;
}

// A string comes back without its quotes and a boolean as "true" or "false". Null, objects and
// arrays throw, so a member holding null is not read as empty text.
template <typename Json> QString enTexte(const Json& json) {
    switch (json.type()) {
    case nlohmann::json::value_t::string:
        return QString::fromStdString(json.template get_ref<const std::string&>());
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
    case nlohmann::json::value_t::boolean:
        // dump() is locale-free: integers exact, reals in their shortest round-trip form.
        return QString::fromStdString(json.dump());
    default:
        throw EJSONException(QStringLiteral("La conversion de %1 en texte n'est pas supportée")
                                 .arg(QString::fromLatin1(json.type_name())));
    }
}

template <typename Json> QString lire(const Json& json, const QString& chemin) {
    const Json* valeur = trouver(json, chemin);
    if (!valeur)
        throw EJSONException(QStringLiteral("Valeur \"%1\" introuvable dans le JSON").arg(chemin));
    return enTexte(*valeur);
}

template <typename Json> bool chercher(const Json& json, const QString& chemin, QString& valeur) {
    // Cleared first so that a false result never leaves the caller's earlier text in place.
    valeur.clear();
    try {
        const Json* trouve = trouver(json, chemin);
        if (!trouve)
            return false;
        valeur = enTexte(*trouve);
        return true;
    } catch (const EJSONException&) {
        // A malformed path or a value with no text form ends in the same false as a missing value.
        return false;
    }
}

} // namespace

bool ChercherValeurJSON(const nlohmann::json& json, const QString& chemin, QString& valeur) {
    return chercher(json, chemin, valeur);
}
bool ChercherValeurJSON(const nlohmann::ordered_json& json, const QString& chemin, QString& valeur) {
    return chercher(json, chemin, valeur);
}
QString LireValeurJSON(const nlohmann::json& json, const QString& chemin) {
    return lire(json, chemin);
}
QString LireValeurJSON(const nlohmann::ordered_json& json, const QString& chemin) {
    return lire(json, chemin);
}
QString ValeurJSONEnTexte(const nlohmann::json& json) {
    return enTexte(json);
}
QString ValeurJSONEnTexte(const nlohmann::ordered_json& json) {
    return enTexte(json);
}

bool EstJSONVide(const QString& texte) {
    return texte == u"{}" || texte == u"[]";
}

bool EstTexteJSON(const QString& texte) {
    // Only the beginning is tested and nothing is parsed: "[1,2]" and "{ }" give false, while a
    // truncated text starting with {" gives true.
    return texte.startsWith(u"{\"") || texte.startsWith(u"[{\"") || EstJSONVide(texte);
}

// ---------------------------------------------------------------------------------------------
// XML text routines

namespace {

struct EntiteXML {
    QChar caractere;
    QStringView entite;
};

// Order of the table is the order of decoding tries; every entity begins with "&".
constexpr QChar euro(0x20AC);
// The euro sign is handled only as "&#128;"; another spelling such as "&#8364;" is left undecoded.
const EntiteXML entitesXML[] = {
    {u'&', u"&amp;"}, {u'"', u"&quot;"}, {u'\'', u"&apos;"},
    {u'<', u"&lt;"},  {u'>', u"&gt;"},   {euro, u"&#128;"},
};

} // namespace

QString EncoderEntitesXML(const QString& texte) {
    // One pass: an entity written is never read again, so "&" needs no marker.
    QString resultat;
    resultat.reserve(texte.size());
    for (const QChar c : texte) {
        const auto it = std::find_if(std::begin(entitesXML), std::end(entitesXML),
                                     [c](const EntiteXML& e) { return e.caractere == c; });
        if (it != std::end(entitesXML))
            resultat += it->entite;
        else
            resultat += c;
    }
    return resultat;
}

// Decoded characters are not read again: "&amp;lt;" gives "&lt;", not "<". An "&" that starts no
// known entity is copied as it stands.
QString DecoderEntitesXML(const QString& texte) {
    QString resultat;
    resultat.reserve(texte.size());
    qsizetype i = 0;
    while (i < texte.size()) {
        if (texte.at(i) == u'&') {
            const QStringView reste = QStringView(texte).mid(i);
            const auto it = std::find_if(std::begin(entitesXML), std::end(entitesXML),
                                         [reste](const EntiteXML& e) { return reste.startsWith(e.entite); });
            if (it != std::end(entitesXML)) {
                resultat += it->caractere;
                i += it->entite.size();
                continue;
            }
        }
        resultat += texte.at(i);
        ++i;
    }
    return resultat;
}

// For tag a in "<a>12</a>" the value is "12" and position 6, just after the "<" that ends the
// value. Positions count in the copy whose escaped brackets are decoded, so they can differ from
// those in texteXML.
QString ValeurBaliseXMLPos(const QString& balise, const QString& texteXML, qsizetype& position) {
    QString texte = texteXML;
    texte.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    // The tag must match exactly, including case; one with attributes is not found.
    const QString ouverture = u'<' + balise + u'>';
    const qsizetype debut = texte.indexOf(ouverture);
    if (debut < 0) {
        const QString vide = u'<' + balise + u" />";
        const qsizetype p = texte.indexOf(vide);
        // An empty tag and an absent one both return empty text; for an absent one position is the
        // text's length.
        position = p >= 0 ? p + vide.size() + 1 : texte.size();
        return QString();
    }
    const qsizetype debutValeur = debut + ouverture.size();
    // The value stops at the next "<", whichever tag it opens: a tag with children yields just the
    // text before the first child.
    const qsizetype fin = texte.indexOf(u'<', debutValeur);
    if (fin < 0) {
        // No "<" follows the opening tag, so the value is unterminated and position goes back to
        // 0.
        position = 0;
        return QString();
    }
    position = fin + 1;
    return texte.mid(debutValeur, fin - debutValeur);
}

QString ValeurBaliseXML(const QString& balise, const QString& texteXML) {
    qsizetype position = 0;
    return ValeurBaliseXMLPos(balise, texteXML, position);
}

bool BaliseXMLPresente(const QString& balise, const QString& texteXML) {
    // Searches the text as given, so tags written with "&lt;" are not seen here, unlike in
    // ValeurBaliseXMLPos. An opening tag without its closing tag does not count as present.
    return (texteXML.contains(u'<' + balise + u'>') && texteXML.contains(u"</" + balise + u'>')) ||
           texteXML.contains(u'<' + balise + u" />");
}
