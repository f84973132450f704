// Reading JSON answers by path, quick tests on JSON texts, and the small XML text routines used
// for the request and answer files exchanged with the GED program.
//
// JSON values are nlohmann::json (or nlohmann::ordered_json where key order matters), so 64-bit
// integers keep their exact value. A path names a value inside a document:
//   ""            the value itself
//   "a"           member a of an object
//   "a.b"         member b of member a
//   "a[2]"        third element of the array a ("[2]" alone: of the value itself)
//   "a['b.c']"    member "b.c" (a quoted name may hold dots and brackets; " works as well as ')
// Member names compare exactly (letter case included).
//
// The XML routines work on text with plain searches, not with a parser: they read flat elements
// whose values hold no child elements.
#pragma once
#include "platform/Exception.h"

#include <QtCore/QString>
#include <nlohmann/json_fwd.hpp>

// Error of the JSON routines: a path that does not exist or is malformed, a value that does not
// convert to text.
class EJSONException : public Exception {
public:
    using Exception::Exception;
};

// True with the value as text when the path exists and the value converts (see ValeurJSONEnTexte);
// false otherwise, Valeur being emptied first. Never raises.
bool ChercherValeurJSON(const nlohmann::json& json, const QString& chemin, QString& valeur);
bool ChercherValeurJSON(const nlohmann::ordered_json& json, const QString& chemin, QString& valeur);

// The value at the path as text; raises EJSONException when the path does not exist or the value
// does not convert.
QString LireValeurJSON(const nlohmann::json& json, const QString& chemin);
QString LireValeurJSON(const nlohmann::ordered_json& json, const QString& chemin);

// A scalar as text: a string as it is, an integer in decimal (exact on 64 bits), a real in its
// shortest exact form with a point, true/false as "true"/"false". Objects, arrays and null raise
// EJSONException "La conversion de <type> en texte n'est pas supportée".
QString ValeurJSONEnTexte(const nlohmann::json& json);
QString ValeurJSONEnTexte(const nlohmann::ordered_json& json);

// True when the text begins with {" or [{", or is exactly {} or [] (the quick test made before
// parsing a portal answer).
bool EstTexteJSON(const QString& texte);
// True when the text is exactly {} or [].
bool EstJSONVide(const QString& texte);

// XML escaping of & " ' < > and of the euro sign (written "&#128;", its Windows-1252 code).
QString EncoderEntitesXML(const QString& texte);
// The reverse, in one left-to-right pass: "&amp;lt;" gives "&lt;".
QString DecoderEntitesXML(const QString& texte);

// Value of the first element <Balise>...: the text after the opening tag up to the next "<".
// "&lt;" and "&gt;" of the text are read as "<" and ">" first. The value is not unescaped.
// Empty when the tag is absent, self-closing, or not followed by any "<".
QString ValeurBaliseXML(const QString& balise, const QString& texteXML);
// Same, also giving a position in the text read (1-based, after the "&lt;"/"&gt;" replacement):
// the "<" that ends the value; 0 when no "<" follows the opening tag; without an opening tag, the
// position just after "<Balise />" when present, else the length of the text.
QString ValeurBaliseXMLPos(const QString& balise, const QString& texteXML, qsizetype& position);

// True when the text holds <Balise> and </Balise>, or <Balise />.
bool BaliseXMLPresente(const QString& balise, const QString& texteXML);
