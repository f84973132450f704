// The silent abort (EAbort) ends a task without a message: a person's cancel must neither surface
// as an error box nor be turned into another error that a higher handler shows, and the road must
// not go on after it. Every generic handler of the library (catch (...), catch std::exception)
// that shows a box or raises an error of its own therefore lets it pass: a handler of the same try
// before it takes EAbort (and raises it again), or the handler itself tests for it. The sources
// are read as the compiler reads them, comments and literals left out.
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <gtest/gtest.h>

namespace {

// The text with its comments, string and character literals blanked (same length, line ends kept),
// so that braces and words inside them count for nothing.
QString SansLitteraux(const QString& s) {
    QString r = s;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto blanchir = [&](qsizetype debut, qsizetype fin) {
        for (qsizetype k = debut; k < fin && k < n; ++k)
            if (r[k] != u'\n')
                r[k] = u' ';
    };
    while (i < n) {
        const QChar c = s[i];
        if (c == u'/' && i + 1 < n && s[i + 1] == u'/') {
            const qsizetype fin = s.indexOf(u'\n', i);
            blanchir(i, fin < 0 ? n : fin);
            i = fin < 0 ? n : fin;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype fin = s.indexOf(QStringLiteral("*/"), i + 2);
            blanchir(i, fin < 0 ? n : fin + 2);
            i = fin < 0 ? n : fin + 2;
        } else if (c == u'R' && i + 1 < n && s[i + 1] == u'"') {
            // raw string R"delim( ... )delim"
            const qsizetype ouvrante = s.indexOf(u'(', i + 2);
            const QString delimiteur = u')' + s.mid(i + 2, ouvrante - i - 2) + u'"';
            const qsizetype fin = s.indexOf(delimiteur, ouvrante);
            const qsizetype apres = fin < 0 ? n : fin + delimiteur.size();
            blanchir(i, apres);
            i = apres;
        } else if (c == u'"' || (c == u'\'' && !(i > 0 && s[i - 1].isDigit()))) { // 1'000 is a number
            qsizetype k = i + 1;
            while (k < n && s[k] != c) {
                if (s[k] == u'\\')
                    ++k;
                ++k;
            }
            blanchir(i + 1, k);
            i = k + 1;
        } else {
            ++i;
        }
    }
    return r;
}

// Position just after the brace that closes the one at `ouvrante`.
qsizetype FinBloc(const QString& s, qsizetype ouvrante) {
    int niveau = 0;
    for (qsizetype k = ouvrante; k < s.size(); ++k) {
        if (s[k] == u'{')
            ++niveau;
        else if (s[k] == u'}' && --niveau == 0)
            return k + 1;
    }
    return s.size();
}

// "file:line" of every generic handler that shows a box or raises another error without letting
// the silent abort pass.
QStringList HandlersFautifs(const QString& chemin, const QString& nom) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString s = SansLitteraux(QString::fromUtf8(f.readAll()));
    static const QRegularExpression essai(QStringLiteral("\\btry\\s*\\{"));
    static const QRegularExpression gestionnaire(QStringLiteral("\\Gcatch\\s*\\(([^)]*)\\)\\s*\\{"));
    static const QRegularExpression generique(
        QStringLiteral("^\\s*(\\.\\.\\.|(const\\s+)?std::exception\\s*&.*)$"));
    static const QRegularExpression abandon(QStringLiteral("^\\s*(const\\s+)?EAbort\\s*&"));
    static const QRegularExpression boite(
        QStringLiteral("\\b(_MessageDlg|MessageDlg|MessageFinProgramme)\\s*\\(|\\bQMessageBox\\b"));
    static const QRegularExpression autreErreur(QStringLiteral("\\bthrow\\s+[A-Za-z_]"));
    static const QRegularExpression laissePasser(QStringLiteral("\\bEAbort\\b|\\bEstAbandonSilencieux\\b"));
    QStringList fautifs;
    for (auto it = essai.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        qsizetype position = FinBloc(s, m.capturedEnd() - 1);
        bool abandonPris = false;
        for (;;) {
            while (position < s.size() && s[position].isSpace())
                ++position;
            const auto h = gestionnaire.match(s, position);
            if (!h.hasMatch())
                break;
            const qsizetype fin = FinBloc(s, h.capturedEnd() - 1);
            const QString corps = s.mid(h.capturedEnd(), fin - h.capturedEnd());
            const QString parametre = h.captured(1);
            if (abandon.match(parametre).hasMatch())
                abandonPris = true;
            else if (generique.match(parametre).hasMatch() && !abandonPris &&
                     !laissePasser.match(corps).hasMatch() &&
                     (boite.match(corps).hasMatch() || autreErreur.match(corps).hasMatch()))
                fautifs << QStringLiteral("%1:%2").arg(nom).arg(s.left(h.capturedStart()).count(u'\n') + 1);
            position = fin;
        }
    }
    return fautifs;
}

TEST(AbandonSilencieux, ChaqueGestionnaireGeneriqueLeLaissePasser) {
    const QString racine = qEnvironmentVariable("OMBRISEL_TEST_DATA") + QStringLiteral("/..");
    QStringList fautifs;
    int fichiers = 0;
    for (const char* dossier : {"platform", "foundation", "data", "environment", "ged", "editions",
                                "accounting", "payroll", "upgrade", "verification"}) {
        QDirIterator it(racine + u'/' + QLatin1String(dossier),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString chemin = it.next();
            ++fichiers;
            fautifs << HandlersFautifs(chemin, QDir(racine).relativeFilePath(chemin));
        }
    }
    EXPECT_GT(fichiers, 500);
    EXPECT_TRUE(fautifs.isEmpty()) << fautifs.join(u'\n').toStdString();
}

// The scan itself: what it must find and what it must leave.
TEST(AbandonSilencieux, LectureDesGestionnaires) {
    const QString fichier =
        QDir::temp().filePath(QStringLiteral("abandon_%1.cpp").arg(QCoreApplication::applicationPid()));
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(R"(void a() {
    try { x(); } catch (const std::exception& e) { _MessageDlg(TexteException(e), mtError, mbOK); }
    try { x(); } catch (const EAbort&) { throw; } catch (const std::exception& e) { _MessageDlg(m, mtError, mbOK); }
    try { x(); } catch (...) { throw Exception("}"); }
    try { x(); } catch (const std::exception& e) { if (EstAbandonSilencieux(e)) throw; throw EGestion(m); }
    try { x(); } catch (const std::exception& e) { EcrireLigneErreur(m); throw; }
    try { x(); } catch (const Exception& e) { _MessageDlg(m, mtError, mbOK); }
    // catch (...) { _MessageDlg(m); }
}
)");
    f.close();
    EXPECT_EQ(HandlersFautifs(fichier, QStringLiteral("f")),
              (QStringList{QStringLiteral("f:2"), QStringLiteral("f:4")}));
    QFile::remove(fichier);
}

} // namespace
