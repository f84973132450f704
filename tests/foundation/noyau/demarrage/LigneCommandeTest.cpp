#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include <gtest/gtest.h>

namespace {
const QChar Y(0x00FF);
}

TEST(LigneCommande, Normalisation) {
    CollecterLigneDeCommande({QStringLiteral("/Macro=/home/a b/script.txt"), QStringLiteral("/config:Prod"),
                              QStringLiteral("/base=X=y"), QStringLiteral("/noms")});
    EXPECT_EQ(LigneDeCommande, QStringLiteral(" /MACRO=/home/a") + Y +
                                   QStringLiteral("b/script.txt /CONFIG:PROD /BASE=X=y /NOMS"));
    EXPECT_EQ(ValeurParametre(QStringLiteral("/MACRO"), u'=', u' '), QStringLiteral("/home/a b/script.txt"));
    EXPECT_EQ(ValeurParametre(QStringLiteral("/config"), u':', u' '), QStringLiteral("PROD"));
    EXPECT_EQ(ValeurParametre(QStringLiteral("/BASE"), u'=', u' '), QStringLiteral("X=y"));
    EXPECT_EQ(ValeurParametre(QStringLiteral("/ABSENT"), u'=', u' '), QString());
    CollecterLigneDeCommande({});
    EXPECT_TRUE(LigneDeCommande.isEmpty());
}

// A value is read whole, however long, between other arguments.
TEST(LigneCommande, ValeurLongueEntiere) {
    const QString chemin = QStringLiteral("/partage/") + QString(300, u'a') + QStringLiteral("/b c/") +
                           QString(300, u'd') + QStringLiteral("/script.mac");
    CollecterLigneDeCommande(
        {QStringLiteral("/CABINET=1"), QStringLiteral("/MACRO=") + chemin, QStringLiteral("/UTIL=ADMIN")});
    EXPECT_EQ(ValeurParametre(QStringLiteral("/MACRO"), u'=', u' '), chemin);
    EXPECT_EQ(ValeurParametre(QStringLiteral("/UTIL"), u'=', u' '), QStringLiteral("ADMIN"));
    CollecterLigneDeCommande({});
}

TEST(LigneCommande, PresenceEnDebutDArgumentSeulement) {
    CollecterLigneDeCommande({QStringLiteral("/NOMS"), QStringLiteral("/DOSSIER=/TRACER")});
    EXPECT_TRUE(ParametrePresent(QStringLiteral("/nom"))); // prefix of a switch
    EXPECT_TRUE(ParametrePresent(QStringLiteral("/NOMS")));
    EXPECT_FALSE(ParametrePresent(QStringLiteral("/TRACER"))); // only inside a value
    EXPECT_FALSE(ParametrePresent(QStringLiteral("NOMS")));
}

TEST(LigneCommande, ModificationEtAjout) {
    CollecterLigneDeCommande({QStringLiteral("/BASE=AB"), QStringLiteral("/UTIL=X")});
    ModifierParametre(QStringLiteral("/BASE="), QStringLiteral("ABC"), QStringLiteral("="));
    EXPECT_EQ(LigneDeCommande, QStringLiteral(" /BASE=ABC /UTIL=X"));
    ModifierParametre(QStringLiteral("/DOSSIER="), QStringLiteral("D1"), QStringLiteral("="));
    EXPECT_EQ(LigneDeCommande, QStringLiteral(" /BASE=ABC /UTIL=X /DOSSIER=D1"));
    // A value holding blanks is replaced and read back whole.
    ModifierParametre(QStringLiteral("/UTIL="), QStringLiteral("Jean Dupont"), QStringLiteral("="));
    EXPECT_EQ(ValeurParametre(QStringLiteral("/UTIL="), u'=', u' '), QStringLiteral("Jean Dupont"));
    ModifierParametre(QStringLiteral("/UTIL="), QStringLiteral("Paul"), QStringLiteral("="));
    EXPECT_EQ(ValeurParametre(QStringLiteral("/UTIL"), u'=', u' '), QStringLiteral("Paul"));
    AjouterParametre(QStringLiteral("/REPBASE=/srv/base commune"));
    EXPECT_EQ(ValeurParametre(QStringLiteral("/REPBASE"), u'=', u' '), QStringLiteral("/srv/base commune"));
}

// A "ÿ" the user wrote in a value (a town's name in a path) is kept: only the blanks the line itself
// turned into U+00FF turn back, whether the value came at the start, was set or was added later.
TEST(LigneCommande, YTremaSaisiGarde) {
    const QString chemin = QStringLiteral("/srv/L'Haÿ-les-Roses/vérif ÿ ÿ.mac");
    CollecterLigneDeCommande(
        {QStringLiteral("/MACRO=") + chemin, QStringLiteral("/CONFIG:ÿa"), QStringLiteral("/UTIL=Haÿ Jean")});
    EXPECT_EQ(ValeurParametre(QStringLiteral("/MACRO"), u'=', u' '), chemin);
    EXPECT_EQ(ValeurParametre(QStringLiteral("/CONFIG"), u':', u' '), QStringLiteral("ŸA"));
    // the blanks alone are U+00FF in the line; the line shows every "ÿ" as such in the trace
    EXPECT_EQ(LigneDeCommande.count(Y), 3);
    EXPECT_EQ(LigneDeCommandeLisible().count(Y), 7);
    QStringList arguments;
    for (const QString& a : LigneDeCommande.split(u' ', Qt::SkipEmptyParts))
        arguments << ArgumentLigneDeCommande(a);
    EXPECT_EQ(arguments, (QStringList{QStringLiteral("/MACRO=") + chemin, QStringLiteral("/CONFIG:ŸA"),
                                      QStringLiteral("/UTIL=Haÿ Jean")}));
    // set again over a value holding both, then added
    ModifierParametre(QStringLiteral("/UTIL="), QStringLiteral("Paul Haÿ"), QStringLiteral("="));
    EXPECT_EQ(ValeurParametre(QStringLiteral("/UTIL"), u'=', u' '), QStringLiteral("Paul Haÿ"));
    ModifierParametre(QStringLiteral("/UTIL="), QStringLiteral("Paul"), QStringLiteral("="));
    EXPECT_EQ(ValeurParametre(QStringLiteral("/UTIL"), u'=', u' '), QStringLiteral("Paul"));
    EXPECT_FALSE(LigneDeCommande.contains(QStringLiteral("Haÿ Jean")));
    AjouterParametre(QStringLiteral("/REPBASE=/srv/Haÿ base"));
    EXPECT_EQ(ValeurParametre(QStringLiteral("/REPBASE"), u'=', u' '), QStringLiteral("/srv/Haÿ base"));
    CollecterLigneDeCommande({});
}

TEST(LigneCommande, ValeurDansUneAdresse) {
    const QString url = QStringLiteral("https://h/p?Id=12&ZuvId=&x=a=b");
    EXPECT_EQ(ValeurParametreURL(url, QStringLiteral("id")), QStringLiteral("12"));
    EXPECT_EQ(ValeurParametreURL(url, QStringLiteral("ZUVID")), QString());
    EXPECT_EQ(ValeurParametreURL(url, QStringLiteral("x")), QStringLiteral("a=b"));
    EXPECT_EQ(ValeurParametreURL(QStringLiteral("https://h/p"), QStringLiteral("id")), QString());
}

// Values of passwords and of the portal's session identifiers never reach the log; other values
// stay readable.
TEST(LigneCommande, MasquageDesSecrets) {
    struct Cas {
        const char* ligne;
        const char* attendu;
    };
    const Cas cas[] = {
        {" /UTIL=JEAN /PASSCRYPTE=secret /MDPC=abc", " /UTIL=JEAN /PASSCRYPTE=**** /MDPC=****"},
        {" /UUID=6f1c-22ab /CNX=981273", " /UUID=**** /CNX=****"},
        {" /uuid=abc /cnx:xyz -CNX=1 -UUID=2", " /uuid=**** /cnx:**** -CNX=**** -UUID=****"},
        {"/CNX=en\xc3\xbftete", "/CNX=****"}, // a value with a blank (U+00FF) is masked whole
        {" /CNXA=1 /XUUID=2 /DOSSIER=CNX=3", " /CNXA=1 /XUUID=2 /DOSSIER=CNX=3"}, // other names stay
        {" /TRACER /CNX", " /TRACER /CNX"},                                       // a switch without value
        // in a web address's query (the data server's address carries them), the other pairs kept
        {"https://h/x?cnx=SessCnx&UUID=f3c1-a9&base=B", "https://h/x?cnx=****&UUID=****&base=B"},
        {"\"127.0.0.1:1?UUID=f3&Password=x\" (AdrSrvDonnees)",
         "\"127.0.0.1:1?UUID=****&Password=****\" (AdrSrvDonnees)"},
        {"(https://h/?MDPC=a%20b)", "(https://h/?MDPC=****)"},
        {"https://h/x?uuidx=1&xcnx=2&cnx=", "https://h/x?uuidx=1&xcnx=2&cnx="},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(MasquerParametresSecrets(QString::fromUtf8(c.ligne)), QString::fromUtf8(c.attendu))
            << c.ligne;
}
