// Bad set-ups of a generated firm, for the tests that run the program on it: a setting of its
// environment file replaced, a statement run on the private MariaDB server as its administrator.
#pragma once
#include "data/U_EnregistrementDonnees.h"
#include "data/U_ZuvDataBase.h"
#include "generateur/GenerateurCabinet.h"
#include "platform/CodePages.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Serveur.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <gtest/gtest.h>

namespace test {

// The environment file with one setting replaced (added when absent).
inline void ChangerReglage(const generateur::TCabinetGenere& c, const QString& cle, const QString& valeur) {
    QStringList lignes = AnsiVersUnicode(lireFichier(c.fichierConfiguration))
                             .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    lignes.removeIf([&](const QString& l) { return l.startsWith(cle + u'='); });
    lignes << cle + u'=' + valeur;
    QFile f(c.fichierConfiguration);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << c.fichierConfiguration.toStdString();
    f.write(UnicodeVersAnsi(QString(lignes.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))));
}

// Runs a statement on the private server as its administrator; raises on failure.
inline void ExecuterSurServeur(const QString& sql) {
    EnregistrerCoucheDonnees(); // the engines, when no run of the program registered them yet
    const ServeurMariaDB s = serveurMariaDB();
    TZuvDataBase admin;
    admin.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), QStringLiteral("%1:%2").arg(s.hote).arg(s.port),
                      s.motDePasse, QStringLiteral("mysql.MDB"), QString(), s.utilisateur);
    admin.Executer(sql);
}

// The program's arguments that open the generated firm as ADMIN, with the private server's login
// (MotDePasseSql in place of its password when given), followed by the script's.
inline QStringList ArgumentsDuCabinet(const generateur::TCabinetGenere& c, const ServeurMariaDB& s,
                                      const QString& script, const QString& motDePasseSql = QString()) {
    return {QStringLiteral("/FICHIERCONFIG=") + c.fichierConfiguration,
            QStringLiteral("/CABINET=") + c.codeCabinet,
            QStringLiteral("/UTIL=ADMIN"),
            QStringLiteral("/MDPC=ADMIN"),
            QStringLiteral("/UTIL_SQL=") + s.utilisateur,
            QStringLiteral("/MDPC_SQL=") + (motDePasseSql.isNull() ? s.motDePasse : motDePasseSql),
            QStringLiteral("/MACRO=") + script};
}

} // namespace test
