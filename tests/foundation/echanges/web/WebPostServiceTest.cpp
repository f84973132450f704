/*
 * Checks an HTTP client component end to end by running it against small servers opened by the
 * tests on the local machine. A handler lambda decides the answer, Execute sends the request, and
 * the test then reads what the server received or what the component kept: status, decoded text,
 * error flag, exception. A server has to outlast the Execute calls that expect its answer. The
 * HTTPS fixture builds on the plain one, adding a certificate authority and a process-wide setting
 * that it clears afterwards. The XML envelope and text repair routines are also called directly,
 * without a server.
 */
#include "foundation/echanges/U_WebPostService.h"

#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/CodePages.h"
#include "tests/support/Dossiers.h"
#include "tests/support/ServeurHttp.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QUrlQuery>
#include <gtest/gtest.h>
#include <iostream>

namespace {

using test::ReponseHttp;
using test::RequeteHttp;
using test::ServeurHttp;

// Headers are taken by value and moved into the answer, so a handler can pass a braced list or a
// local variable without caring about its lifetime afterwards.
ReponseHttp reponse(int statut, const QByteArray& texte, const QByteArray& corps,
                    test::EntetesHttp entetes = {}) {
    ReponseHttp r;
    r.statut = statut;
    r.texteStatut = texte;
    r.corps = corps;
    r.entetes = std::move(entetes);
    return r;
}

class WebPost : public ::testing::Test {
protected:
    // A proxy named in the environment could stand between the component and the local server, and
    // the answers checked would then no longer be the handler's. Being static and inherited, this
    // also runs before the HTTPS tests.
    static void SetUpTestSuite() {
        for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(v);
    }
    // A service aimed at a server of the test.
    static std::unique_ptr<TWebPostService> service(const ServeurHttp& serveur) {
        // Only the port number is taken from the server, not a reference to it, so the caller must
        // keep the server alive until its last Execute. Exceptions stay on, as by default; tests
        // that want to read a failed status turn them off.
        auto s = std::make_unique<TWebPostService>();
        s->SetServer(QStringLiteral("127.0.0.1"));
        s->SetPort(serveur.port());
        s->SetAction(QStringLiteral("/api/test"));
        return s;
    }
};

// A 2xx status is not enough to succeed: 204 counts as an error here, because it brings no
// content. Two components run per case, one with exceptions off to read the state left behind, one
// with them on to read the message raised.
TEST_F(WebPost, StatutsReussiteEtEchec) {
    struct Cas {
        int statut;
        const char* texte;
        bool erreur;
    } const table[] = {{200, "OK", false},
                       {201, "Created", false},
                       {204, "No Content", true},
                       {404, "Not Found", true},
                       {500, "Internal Server Error", true}};
    for (const Cas& cas : table) {
        // The handler holds the case by reference, which is fine because the server is destroyed
        // at the end of the loop turn, before the table.
        ServeurHttp serveur([&](const RequeteHttp&) {
            return reponse(cas.statut, cas.texte,
                           cas.statut == 204 ? QByteArray() : QByteArrayLiteral("corps"));
        });
        auto s = service(serveur);
        // With this switched off a failed status no longer raises, so the code, the text and the
        // error flag can be read after a normal return.
        s->SetGenererExceptionPost(false);
        s->Execute();
        EXPECT_EQ(s->StatusCode(), QString::number(cas.statut));
        EXPECT_EQ(s->StatusTexte(), QString::fromLatin1(cas.texte));
        EXPECT_EQ(s->PostErreur(), cas.erreur) << cas.statut;

        // With exceptions on, a failed status raises the system's message.
        auto s2 = service(serveur);
        // The successes leave the turn here, so the try block below deals with failed statuses
        // alone and can treat a normal return from Execute as a test failure.
        if (!cas.erreur) {
            EXPECT_NO_THROW(s2->Execute());
            EXPECT_EQ(s2->PostResult(), QStringLiteral("corps"));
            continue;
        }
        try {
            s2->Execute();
            ADD_FAILURE() << cas.statut;
        } catch (const EWebPostService& e) {
            // The third part of the message is the body, or the status text when the body is
            // empty. For 404 it ends with "404: Not Found !" then "corps"; for 204 it ends with
            // "204: No Content !" then "No Content" once more.
            const QString reponseAttendue =
                cas.statut == 204 ? QString::fromLatin1(cas.texte) : QStringLiteral("corps");
            EXPECT_EQ(
                e.Message(),
                QStringLiteral("Une erreur s'est produite lors de l'envoi au serveur !\r\n%1: %2 !\r\n%3")
                    .arg(QString::number(cas.statut), QString::fromLatin1(cas.texte), reponseAttendue));
            // An empty answer receives the status text.
            EXPECT_EQ(s2->PostResult(), reponseAttendue);
        }
    }
}

// One server serves the whole table, and each turn looks at the last request received. The table
// shows how the target is put together: the parameters are trimmed, a leading "?" is not doubled,
// a missing leading "/" is added ("svc/Ping" with "?x=y" gives "/svc/Ping?x=y"), and accents and
// spaces go out as UTF-8 percent escapes.
TEST_F(WebPost, RequeteEnvoyee) {
    ServeurHttp serveur([](const RequeteHttp&) { return reponse(200, "OK", "ok"); });
    struct Cas {
        TMethode methode;
        const char* action;
        const char* params;
        const char* cible;
        const char* verbe;
    } const table[] = {
        {TMethode::POST, "/api/test", "  a=1&b=2 ", "/api/test?a=1&b=2", "POST"},
        {TMethode::GET, "svc/Ping", "?x=y", "/svc/Ping?x=y", "GET"},
        {TMethode::PUT, "/api/un élément", "", "/api/un%20%C3%A9l%C3%A9ment", "PUT"},
        {TMethode::DELETE, "/api/doc/3", "", "/api/doc/3", "DELETE"},
        // Characters that would end the path are sent escaped; escapes already there are kept.
        {TMethode::POST, "/api/n°#1 [a]", "q=a%20b", "/api/n%C2%B0%231%20%5Ba%5D?q=a%20b", "POST"},
    };
    for (const Cas& cas : table) {
        auto s = service(serveur);
        s->SetMethode(cas.methode);
        s->SetAction(QString::fromUtf8(cas.action));
        s->SetUrlParams(QString::fromUtf8(cas.params));
        s->SetAgent(QStringLiteral("ZuvDalWS"));
        // Several headers travel in one string, separated by CR LF. The assertions below expect
        // them back as separate fields, with this Content-Type in place of the default form type.
        s->SetHeader(QStringLiteral("Content-Type: application/json\r\nAccept-Encoding: gzip\r\nUUID: 1234"));
        // A GET gets no body here, and the server must then receive none: the check on the body
        // further down expects an empty array for that verb.
        if (cas.methode != TMethode::GET)
            s->SetBody(QStringLiteral("{\"nom\":\"Société\"}"));
        s->Execute();
        const RequeteHttp r = serveur.derniereRequete();
        EXPECT_EQ(r.methode, QByteArray(cas.verbe));
        EXPECT_EQ(r.cible.toStdString(), std::string(cas.cible));
        EXPECT_EQ(r.entete("User-Agent"), "ZuvDalWS");
        EXPECT_EQ(r.entete("Content-Type"), "application/json");
        EXPECT_EQ(r.entete("UUID"), "1234");
        EXPECT_EQ(r.entete("Accept-Encoding"), "gzip");
        EXPECT_EQ(r.corps, cas.methode == TMethode::GET
                               ? QByteArray()
                               : QString::fromUtf8("{\"nom\":\"Société\"}").toUtf8());
    }
}

// Without a body, the items become a form: names and values are UTF-8, a space becomes "+", and
// the characters that have a meaning in a form are escaped. "a=b+c  100%" thus becomes
// "a%3Db%2Bc++100%25", its two spaces giving two plus signs.
TEST_F(WebPost, FormulaireEncode) {
    ServeurHttp serveur([](const RequeteHttp&) { return reponse(200, "OK", ""); });
    auto s = service(serveur);
    s->Items().Add(QStringLiteral("nom"), QStringLiteral("Dupont & Fils"));
    s->Items().Add(QStringLiteral("calcul"), QStringLiteral("a=b+c  100%"));
    s->Items().Add(QStringLiteral("clé"), QStringLiteral("été€"));
    // Insert gives back the new element to be filled in, and index 0 puts it ahead of the three
    // items already added. Its null value still produces a pair, "premier=", at the head of the
    // form.
    s->Items().Insert(0) = TWebPostItem{QStringLiteral("premier"), QString()};
    s->Execute();
    const RequeteHttp r = serveur.derniereRequete();
    EXPECT_EQ(r.entete("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.corps,
              "premier=&nom=Dupont+%26+Fils&calcul=a%3Db%2Bc++100%25&cl%C3%A9=%C3%A9t%C3%A9%E2%82%AC");
    // A standard form reader gets every value back.
    const QUrlQuery lu(QString::fromLatin1(QByteArray(r.corps).replace('+', "%20")));
    // QUrlQuery leaves "+" as it is, hence the replacement by "%20" just before. A plus that
    // belonged to the value is not touched by it, since it was sent as "%2B".
    EXPECT_EQ(lu.queryItemValue(QStringLiteral("nom"), QUrl::FullyDecoded), QStringLiteral("Dupont & Fils"));
    EXPECT_EQ(lu.queryItemValue(QStringLiteral("calcul"), QUrl::FullyDecoded), QStringLiteral("a=b+c  100%"));
    EXPECT_EQ(lu.queryItemValue(QStringLiteral("clé"), QUrl::FullyDecoded), QStringLiteral("été€"));

    // A body, when given, is sent in place of the form.
    s->SetBody(QStringLiteral("brut"));
    // The items are still in place for this second send, so the test shows that the body wins over
    // them, not that they were emptied.
    s->Execute();
    EXPECT_EQ(serveur.derniereRequete().corps, "brut");
}

TEST_F(WebPost, EnveloppeXML) {
    // The handler cuts three bytes out of the request at offset 58, the length of the opening part
    // of the envelope, and sends them back inside an envelope of its own. For "a=1" it therefore
    // answers "réponse:a=1", followed by a line end after the closing tags.
    ServeurHttp serveur([](const RequeteHttp& r) {
        return reponse(200, "OK",
                       "<?xml version='1.0' encoding='utf-8'?><iwservice><![CDATA[réponse:" +
                           r.corps.mid(58, 3) + "]]></iwservice>\r\n");
    });
    auto s = service(serveur);
    // Switching the envelope on or off rewrites the header at once, before any send. A header set
    // by hand should therefore come after this call.
    s->SetEncapsulerXML(true);
    EXPECT_EQ(s->Header(), QStringLiteral("Content-Type: text/xml, application/xml"));
    s->Items().Add(QStringLiteral("a"), QStringLiteral("1"));
    s->Execute();
    EXPECT_EQ(serveur.derniereRequete().corps,
              "<?xml version='1.0' encoding='utf-8'?><iwservice><![CDATA[a=1]]></iwservice>");
    // The result is the inner text alone: the envelope and the line end that followed it are gone,
    // although the component still keeps the answer as received for SaveToFile.
    EXPECT_EQ(s->PostResult(), QStringLiteral("réponse:a=1"));
    // Saved as received, envelope included, in Windows-1252.
    test::DossierTemporaire dossier;
    const QString fichier = dossier.fichier(QStringLiteral("reponse.xml"));
    s->SaveToFile(fichier);
    EXPECT_EQ(
        AnsiVersUnicode(test::lireFichier(fichier)),
        QStringLiteral(
            "<?xml version='1.0' encoding='utf-8'?><iwservice><![CDATA[réponse:a=1]]></iwservice>\r\n"));
    // The folder is missing, and the failure to write comes out as the component's own exception
    // type, the one callers already catch around Execute.
    EXPECT_THROW(s->SaveToFile(dossier.chemin() + QStringLiteral("/absent/x.xml")), EWebPostService);
    s->SetEncapsulerXML(false);
    EXPECT_EQ(s->Header(), QStringLiteral("Content-Type: application/x-www-form-urlencoded"));
}

// Traces the envelope on plain strings. Opening " x " gives the prefix, " x " and the suffix; once
// the prefix is off, trimming removes the space at the left but not the one at the right, which
// the suffix still protects, so "x " remains.
TEST(EnveloppeXMLTest, OuvrirFermer) {
    const QString prefixe = QStringLiteral("<?xml version='1.0' encoding='utf-8'?><iwservice><![CDATA[");
    // The handler of the envelope test above cuts at this same length. The prefix is plain ASCII,
    // so 58 characters are also 58 bytes; changing its text means changing the offset there.
    EXPECT_EQ(prefixe.size(), 58);
    EXPECT_EQ(EnvelopperXML(QStringLiteral("x")), prefixe + QStringLiteral("x]]></iwservice>"));
    // Wrapping a text that is already wrapped changes nothing, so a caller may pass either form
    // without getting nested envelopes.
    EXPECT_EQ(EnvelopperXML(EnvelopperXML(QStringLiteral("x"))), EnvelopperXML(QStringLiteral("x")));
    // Unwrapping trims the text before dropping the suffix.
    EXPECT_EQ(DesenvelopperXML(EnvelopperXML(QStringLiteral(" x "))), QStringLiteral("x "));
    EXPECT_EQ(DesenvelopperXML(QStringLiteral("sans enveloppe")), QStringLiteral("sans enveloppe"));
    // The two ends are not judged alike: blanks and line ends after the closing tags are accepted,
    // whereas a single space before the opening part is enough for the text not to count as
    // opened.
    EXPECT_TRUE(EnveloppeXMLFermee(QStringLiteral("a]]></iwservice>  \r\n")));
    EXPECT_FALSE(EnveloppeXMLOuverte(u' ' + prefixe));
}

// Once a file path is set, the request becomes multipart: the items are sent as fields, the file
// follows as the last part, and the body is left out.
TEST_F(WebPost, FichierEnFormulaireMultipart) {
    test::DossierTemporaire dossier;
    static const char brut[] = "%PDF-1.4 contenu\r\n\x00\x01\xff fin";
    // The size comes from the array, less its final NUL. Building from the pointer alone would
    // stop at the \x00 inside the data and the test would lose the bytes that follow it.
    const QByteArray contenu(brut, sizeof brut - 1);
    const QString fichier = dossier.ecrire(QStringLiteral("relevé.pdf"), contenu);
    ServeurHttp serveur([](const RequeteHttp&) { return reponse(200, "OK", "42"); });
    auto s = service(serveur);
    s->Items().Add(QStringLiteral("dossier"), QStringLiteral("Société"));
    s->SetCheminFichier(fichier);
    s->SetBody(QStringLiteral("ignoré"));
    // Kept to prove that the multipart type and its boundary are used for the request alone and do
    // not replace the header held by the component, even after a second upload.
    const QString entete = s->Header();
    for (int envoi = 0; envoi < 2; ++envoi) {
        s->Execute();
        const RequeteHttp r = serveur.derniereRequete();
        const QByteArray type = r.entete("Content-Type");
        ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=")) << type.constData();
        // The first "=" of the type is the one after "boundary", so what follows is the boundary
        // itself. In the body it is preceded by two dashes, and the last one is also followed by
        // two.
        const QByteArray frontiere = "--" + type.mid(type.indexOf('=') + 1);
        // The part of the field, then the file under "file" with its name and content type.
        EXPECT_TRUE(r.corps.startsWith(frontiere));
        EXPECT_TRUE(r.corps.contains(QByteArray("Content-Disposition: form-data; name=\"dossier\"\r\n\r\n" +
                                                QString::fromUtf8("Société").toUtf8() + "\r\n")));
        EXPECT_TRUE(r.corps.contains(
            QByteArray("name=\"file\"; filename=\"" + QString::fromUtf8("relevé.pdf").toUtf8() + "\"")));
        // The content is looked for between its type and the closing boundary, which proves at
        // once that the bytes are unchanged, NUL included, that nothing is added but a line end,
        // and that the file is the last part.
        EXPECT_TRUE(r.corps.contains(
            QByteArray("Content-Type: application/pdf\r\n\r\n" + contenu + "\r\n" + frontiere + "--")));
        // The search stops before the accented letter, so the check does not depend on how that
        // letter would have been encoded.
        EXPECT_FALSE(r.corps.contains("ignor"));
        // Header is left as it was: each upload sends its own boundary.
        EXPECT_EQ(s->Header(), entete);
    }
    EXPECT_EQ(s->PostResult(), QStringLiteral("42"));
}

TEST_F(WebPost, DecodageDesReponses) {
    // 40,000 bytes of UTF-8 with "é" across the 16,384-byte border.
    QByteArray long_(16383, 'a');
    // The two bytes of "é" take offsets 16383 and 16384: the first ends one 16,384-byte block and
    // the second opens the next. Decoding block by block, without carrying the odd byte over,
    // would spoil the character.
    long_ += QString::fromUtf8("é").toUtf8();
    long_ += QByteArray(40000 - long_.size(), 'b');
    // Counted in characters the text is one shorter than in bytes, 39,999 against 40,000: 16,383
    // "a", one "é", then 23,615 "b", because the array was already 16,385 bytes long before the
    // last piece.
    const QString texteLong = QString(16383, u'a') + QStringLiteral("é") + QString(40000 - 16385, u'b');
    struct Cas {
        const char* nom;
        QByteArray corps;
        test::EntetesHttp entetes;
        QString attendu;
    } const table[] = {
        {"utf-8 déclaré",
         QString::fromUtf8("Café € œ").toUtf8(),
         {{"Content-Type", "text/plain; charset=utf-8"}},
         QStringLiteral("Café € œ")},
        // Valid UTF-8 is read as UTF-8 whatever the content type says.
        {"utf-8 non déclaré",
         QString::fromUtf8("Père Noël").toUtf8(),
         {{"Content-Type", "text/plain"}},
         QStringLiteral("Père Noël")},
        {"long", long_, {{"Content-Type", "application/json; charset=utf-8"}}, texteLong},
        // Not UTF-8: Windows-1252, with UTF-8 pieces read as Windows-1252 repaired.
        {"windows-1252",
         UnicodeVersAnsi(u"Fête à 5 €"),
         {{"Content-Type", "text/plain"}},
         QStringLiteral("Fête à 5 €")},
        {"mélange",
         UnicodeVersAnsi(u"Réf ") + QString::fromUtf8("Dépôt œuvre").toUtf8(),
         {},
         QStringLiteral("Réf Dépôt œuvre")},
        // Gzip, with any content type, is inflated and decoded.
        {"gzip",
         test::compresserGzip(QString::fromUtf8("{\"nom\":\"Élève\"}").toUtf8()),
         {{"Content-Type", "application/octet-stream"}, {"Content-Encoding", "gzip"}},
         QStringLiteral("{\"nom\":\"Élève\"}")},
        {"gzip long", test::compresserGzip(long_), {{"Content-Encoding", "gzip"}}, texteLong},
    };
    // In the mixed case the byte of "é" in "Réf" is followed by "f", which is not valid UTF-8, so
    // the whole answer is read as Windows-1252. "Dépôt" then appears as "DÃ©pÃ´t", and the repair
    // step turns such pairs back into letters.
    for (const Cas& cas : table) {
        ServeurHttp serveur([&](const RequeteHttp&) { return reponse(200, "OK", cas.corps, cas.entetes); });
        auto s = service(serveur);
        s->Execute();
        EXPECT_EQ(s->PostResult(), cas.attendu) << cas.nom;
        EXPECT_FALSE(s->PostErreur());
    }
}

// An answer announced as gzip that cannot be inflated must raise, leave the same message as the
// result, and put a short trace in the error log. The two bodies fail differently: one is not gzip
// at all, the other starts properly and stops too early.
TEST_F(WebPost, GzipIllisible) {
    test::DossierTemporaire dossier;
    InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("erreurs.log"), true);
    const QByteArray secret = "corps-secret-" + QByteArray(500, 'x');
    // A gzip header takes at least 10 bytes, so 20 bytes keep a valid start and cut the stream
    // before its end.
    const QByteArray tronque = test::compresserGzip(secret).left(20);
    // The first body is 27 bytes long and begins with "pas", that is 70 61 73 in hexadecimal: the
    // size and the bytes expected in the log below. Both bodies hold the word "secret" before any
    // compression, which the last check looks for.
    for (const QByteArray& corps : {QByteArray("pas du gzip du tout, secret"), tronque}) {
        ServeurHttp serveur([&](const RequeteHttp&) {
            return reponse(200, "OK", corps, {{"Content-Encoding", "gzip"}});
        });
        auto s = service(serveur);
        try {
            s->Execute();
            ADD_FAILURE();
        } catch (const EWebPostService& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Erreur de décompression GZip !"));
        }
        EXPECT_EQ(s->PostResult(), QStringLiteral("Erreur de décompression GZip !"));
    }
    // The log is read before it is closed, and the assertions come after the closing, so a failed
    // check does not leave the log open for the tests that follow.
    const QString journal = AnsiVersUnicode(test::lireFichier(NomFichierErreurs()));
    FermerFichierErreurs();
    EXPECT_TRUE(
        journal.contains(QStringLiteral("Erreur de décompression GZip : 27 octets reçus, début : 70 61 73")))
        << journal.toStdString();
    // The answer itself is not written, only its size and first bytes.
    EXPECT_FALSE(journal.contains(QStringLiteral("secret")));
}

// The server's own explanation of a failure is taken from one response header. Its name is matched
// with regard to case, as the second row shows, and its value is read as UTF-8.
TEST_F(WebPost, EnteteZuvError) {
    struct Cas {
        const char* ligne;
        const char* attendu;
    } const table[] = {
        {"Date: x\r\nZuvError: Dossier verrouillé", " Dossier verrouillé"},
        {"zuverror: minuscule", ""},
    };
    for (const Cas& cas : table) {
        ServeurHttp serveur([&](const RequeteHttp&) {
            test::EntetesHttp entetes;
            // The rows use CR LF between headers; splitting on LF leaves a CR at the end of a
            // line, which trimming removes. Since the value is trimmed too, the leading space
            // expected in ZuvError is the one that follows the colon on the wire.
            for (const QByteArray& l : QByteArray(cas.ligne).split('\n')) {
                const qsizetype p = l.indexOf(':');
                entetes.append({l.left(p).trimmed(), l.mid(p + 1).trimmed()});
            }
            return reponse(500, "Internal Server Error", "", entetes);
        });
        auto s = service(serveur);
        // The header is read before the exception leaves Execute, so a caller that catches it can
        // still ask the component for the explanation.
        EXPECT_THROW(s->Execute(), EWebPostService);
        EXPECT_EQ(s->ZuvError(), QString::fromUtf8(cas.attendu)) << cas.ligne;
    }
    // A success keeps ZuvError empty.
    ServeurHttp serveur([](const RequeteHttp&) { return reponse(200, "OK", "", {{"ZuvError", "rien"}}); });
    auto s = service(serveur);
    s->Execute();
    EXPECT_TRUE(s->ZuvError().isEmpty());
}

TEST_F(WebPost, RedirectionsSurLeMemeServeurSeulement) {
    ServeurHttp autre([](const RequeteHttp&) { return reponse(200, "OK", "ailleurs"); });
    const QByteArray ailleurs = "http://localhost:" + QByteArray::number(autre.port()) + "/vol";
    // Targets not named here, /api/suite among them, get the verb and the body echoed back, so the
    // result tells how the request was sent after the redirection.
    ServeurHttp serveur([&](const RequeteHttp& r) {
        if (r.cible == "/api/test")
            return reponse(302, "Found", "", {{"Location", "/api/suite"}});
        if (r.cible == "/api/307")
            return reponse(307, "Temporary Redirect", "", {{"Location", "/api/suite"}});
        if (r.cible == "/api/dehors")
            return reponse(302, "Found", "", {{"Location", ailleurs}});
        return reponse(200, "OK", r.methode + " " + r.corps);
    });
    auto s = service(serveur);
    s->SetBody(QStringLiteral("x=1"));
    s->Execute();
    // 302 after a POST continues with a GET, 307 keeps the verb and the body.
    EXPECT_EQ(s->PostResult(), QStringLiteral("GET "));
    s->SetAction(QStringLiteral("/api/307"));
    // The body set before the first send is still there, which is why it can be sent again and
    // then repeated by the redirection.
    s->Execute();
    EXPECT_EQ(s->PostResult(), QStringLiteral("POST x=1"));
    // Another host (even the same machine under another name) is not followed: the 302 is the answer.
    s->SetAction(QStringLiteral("/api/dehors"));
    // The header carries a session value, so following the redirection would have handed it to the
    // other server. The check that this server received no request at all covers that as well.
    s->SetHeader(QStringLiteral("Content-Type: application/json\r\nUUID: session-secrete"));
    s->SetGenererExceptionPost(false);
    s->Execute();
    EXPECT_EQ(s->StatusCode(), QStringLiteral("302"));
    EXPECT_TRUE(s->PostErreur());
    EXPECT_TRUE(autre.requetes().isEmpty());
}

// The server holds its answer for 5000 ms while the component waits 500 ms, so the text "trop
// tard" must not reach the result.
TEST_F(WebPost, DelaiDepasse) {
    ServeurHttp serveur([](const RequeteHttp&) {
        ReponseHttp r = reponse(200, "OK", "trop tard");
        r.delaiMs = 5000;
        return r;
    });
    auto s = service(serveur);
    s->SetTimeOut(500);
    QElapsedTimer chrono;
    chrono.start();
    try {
        s->Execute();
        ADD_FAILURE();
    } catch (const EWebPostService& e) {
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Une erreur s'est produite lors de l'envoi au serveur !\r\n28: ")))
            << e.what();
    }
    // Staying under 4500 ms proves that Execute gave up by itself instead of waiting for the
    // answer. The time is read before the server goes out of scope, so its shutdown does not
    // count.
    EXPECT_LT(chrono.elapsed(), 4500);
    EXPECT_TRUE(s->PostErreur());
    // When no HTTP answer arrives, the transport code takes the place of the status, the same
    // number that opens the second line of the message.
    EXPECT_EQ(s->StatusCode(), QStringLiteral("28"));
    EXPECT_TRUE(s->PostResult().isEmpty());
}

// Failures of the connection follow another rule than failed statuses: they go to OnError when it
// is set, and raise when it is not.
TEST_F(WebPost, ErreurDeTransportVersOnError) {
    int port = 0;
    {
        // Opening a server and destroying it at the end of the block yields a port number that was
        // free a moment ago, which makes a refused connection very likely.
        ServeurHttp ferme([](const RequeteHttp&) { return reponse(200, "OK", ""); });
        port = ferme.port();
    }
    TWebPostService s;
    s.SetServer(QStringLiteral("127.0.0.1"));
    s.SetPort(port); // nothing listens there any more
    QString texte;
    int code = 0;
    // The handler writes to local variables by reference, so it must not be called once they are
    // gone; here Execute runs it before returning.
    s.OnError = [&](TWebPostService& emetteur, const QString& t, int c) {
        EXPECT_EQ(&emetteur, &s);
        texte = t;
        code = c;
    };
    s.SetGenererExceptionPost(false);
    EXPECT_NO_THROW(s.Execute());
    EXPECT_EQ(code, 7); // could not connect
    EXPECT_FALSE(texte.isEmpty());
    EXPECT_TRUE(s.PostErreur());
    EXPECT_EQ(s.StatusCode(), QStringLiteral("7"));
    // Without the event, the failure raises.
    s.OnError = nullptr;
    // Exceptions for failed statuses are still off at this point. That setting does not silence a
    // connection failure, so a caller without OnError must be ready to catch.
    EXPECT_THROW(s.Execute(), EWebPostService);
}

// ---------------------------------------------------------------------------------------------
// HTTPS

class WebPostHttps : public WebPost {
protected:
    // The test framework builds a new fixture for each test, so the authority, the folder and this
    // file are new each time and a certificate from one test is not recognised by the authority of
    // another.
    void SetUp() override {
        fichierAC_ = dossier_.ecrire(QStringLiteral("ac.pem"), autorite_.certificatPem());
    }
    // The default file belongs to the process, not to a component. Left in place, it would still
    // be used by later tests that name no file, among them the case that relies on the system's
    // authorities alone.
    void TearDown() override { DefinirFichierCertificatsACParDefaut(QString()); }
    // Runs one request against an HTTPS server holding the certificate; true when it succeeds.
    bool essayer(const test::CertificatServeur& certificat, const QString& fichierAC,
                 QString* erreur = nullptr) {
        // The server receives the address of the certificate, so the caller's object must live
        // until this function returns.
        ServeurHttp serveur([](const RequeteHttp&) { return reponse(200, "OK", "sécurisé"); }, &certificat);
        auto s = service(serveur);
        s->SetModeHttps(true);
        s->SetFichierCertificatsAC(fichierAC);
        // False can mean a refused connection or an answer with another text. Only the first fills
        // the message, so a caller that checks it can tell them apart.
        try {
            s->Execute();
            return s->PostResult() == QStringLiteral("sécurisé");
        } catch (const EWebPostService& e) {
            if (erreur)
                *erreur = e.Message();
            return false;
        }
    }
    test::AutoriteTest autorite_;
    test::DossierTemporaire dossier_;
    QString fichierAC_;
};

TEST_F(WebPostHttps, CertificatValide) {
    const auto certificat = autorite_.emettre({QStringLiteral("127.0.0.1"), QStringLiteral("localhost")});
    EXPECT_TRUE(essayer(certificat, fichierAC_));
    // The process-wide setting serves components that name no file.
    DefinirFichierCertificatsACParDefaut(fichierAC_);
    EXPECT_TRUE(essayer(certificat, QString()));
}

// Each row spoils a single thing, so a refusal points to one check: the authority, the name, or
// the period. The last two rows give a period relative to now, entirely in the past for -30 to -1
// and entirely in the future for 2 to 30.
TEST_F(WebPostHttps, CertificatsRefuses) {
    test::AutoriteTest autreAutorite(QStringLiteral("Autre AC"));
    struct Cas {
        const char* nom;
        test::CertificatServeur certificat;
        QString fichierAC;
    } const table[] = {
        {"autorité inconnue (système seul)", autorite_.emettre({QStringLiteral("127.0.0.1")}), QString()},
        {"autre autorité", autreAutorite.emettre({QStringLiteral("127.0.0.1")}), fichierAC_},
        {"autre nom", autorite_.emettre({QStringLiteral("serveur.exemple")}), fichierAC_},
        {"expiré", autorite_.emettre({QStringLiteral("127.0.0.1")}, -30, -1), fichierAC_},
        {"pas encore valide", autorite_.emettre({QStringLiteral("127.0.0.1")}, 2, 30), fichierAC_},
    };
    for (const Cas& cas : table) {
        QString erreur;
        EXPECT_FALSE(essayer(cas.certificat, cas.fichierAC, &erreur)) << cas.nom;
        // The message is checked as well as the refusal: it would be empty if the request had gone
        // through and merely brought back another text.
        EXPECT_TRUE(
            erreur.startsWith(QStringLiteral("Une erreur s'est produite lors de l'envoi au serveur !\r\n")))
            << cas.nom << ": " << erreur.toStdString();
    }
}

TEST_F(WebPostHttps, PortsParDefaut) {
    // Port 443 is secure without ModeHttps; port 0 is plain HTTP on 80. Both ports need the rights
    // to bind them, and to be free.
    const auto certificat = autorite_.emettre({QStringLiteral("127.0.0.1")});
    // The port where the server listens and the port given to the component are kept apart,
    // because in the second row they differ: 80 for the one, 0 for the other. A null certificate
    // makes a plain HTTP server.
    struct Cas {
        int portServeur;
        const test::CertificatServeur* certificat;
        int portService;
    } const table[] = {{443, &certificat, 443}, {80, nullptr, 0}};
    for (const Cas& cas : table) {
        std::unique_ptr<ServeurHttp> serveur;
        // A port that cannot be opened makes the constructor throw, and the case is then skipped
        // with a note instead of failing. The pointer is declared outside the block so that the
        // server survives it.
        try {
            serveur =
                std::make_unique<ServeurHttp>([](const RequeteHttp&) { return reponse(200, "OK", "fixe"); },
                                              cas.certificat, cas.portServeur);
        } catch (const std::runtime_error&) {
            std::cout << "port " << cas.portServeur << " not available, case skipped\n";
            continue;
        }
        // The component is set up by hand: the shared helper would copy the server's real port and
        // the value 0 would not be tested. HTTPS mode is left off for the same reason, since port
        // 443 alone must bring it.
        TWebPostService s;
        s.SetServer(QStringLiteral("127.0.0.1"));
        s.SetPort(cas.portService);
        s.SetFichierCertificatsAC(fichierAC_);
        s.Execute();
        EXPECT_EQ(s.PostResult(), QStringLiteral("fixe")) << cas.portServeur;
        EXPECT_EQ(serveur->requetes().size(), 1);
    }
}

// The comparison is exact, on the whole text: a leading space or an empty text does not match, and
// neither do 404 and 500, error statuses though they are.
TEST(StrDansArrayErreur, Statuts) {
    for (const char* c : {"400", "405", "502", "503", "504"})
        EXPECT_TRUE(TWebPostService::StrDansArrayErreur(QString::fromLatin1(c)));
    for (const char* c : {"200", "404", "500", " 400", ""})
        EXPECT_FALSE(TWebPostService::StrDansArrayErreur(QString::fromLatin1(c)));
}

TEST(UTF8Decoder, RepareChaqueCaractereDeLaTable) {
    const QString caracteres = QStringLiteral("âéèêëîïôöùûüçœ€°ÂÉÈÊËÎÔÖÙÛÜÇŒÀà");
    for (const QChar c : caracteres) {
        // Recreates the usual damage: the UTF-8 bytes of the character are read as Windows-1252.
        // "é" is C3 A9 and becomes "Ã©"; "€" is E2 82 AC and becomes three characters. The
        // brackets added below check that the neighbours are left alone.
        const QString lu = AnsiVersUnicode(QString(c).toUtf8());
        EXPECT_EQ(UTF8::Decoder(u"<" + lu + u">"), u"<" + QString(c) + u">") << lu.toStdString();
    }
    // "à" whose no-break space was lost on the way.
    EXPECT_EQ(UTF8::Decoder(QStringLiteral("Ã  Paris")), QStringLiteral("à  Paris"));
    EXPECT_EQ(UTF8::Decoder(QStringLiteral("Ã§a dÃ©jÃ ")), QStringLiteral("ça déjà "));
    EXPECT_EQ(UTF8::ConvertirEnChaine(QString::fromUtf8("Été").toUtf8()), QStringLiteral("Été"));
}

TEST(TWebPostServiceDefauts, ValeursInitiales) {
    QObject proprietaire;
    // The owner is a local object and deletes its children when it goes, so the test must not
    // delete the component itself.
    auto* s = new TWebPostService(&proprietaire); // freed with its owner
    EXPECT_EQ(s->Agent(), QStringLiteral("WebPostService"));
    EXPECT_EQ(s->Port(), 0);
    EXPECT_EQ(s->Methode(), TMethode::POST);
    EXPECT_EQ(s->MethodeToString(), QStringLiteral("POST"));
    EXPECT_EQ(s->Header(), QStringLiteral("Content-Type: application/x-www-form-urlencoded"));
    EXPECT_TRUE(s->GenererExceptionPost());
    EXPECT_TRUE(s->WaitResponse());
    EXPECT_FALSE(s->ModeHttps());
    EXPECT_EQ(s->TimeOut(), 0);
    // The component has its own copy of the list: clearing the caller's list afterwards leaves its
    // item in place.
    TWebPostItems items;
    items.Add(QStringLiteral("a"), QStringLiteral("1"));
    s->SetItems(items);
    items.Clear();
    EXPECT_EQ(s->Items().Count(), 1);
}

} // namespace
