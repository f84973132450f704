// The commons steps of function codes and masks, the dossier tile steps and the complementary
// menus, run by name on the generated firm as an "EXE=" line runs them.
#include "upgrade/securite/U_EtapesSecurite.h"

#include "environment/securite/F_SaisieMotDePasse.h"
#include "environment/securite/U_Securite.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_Cryptage.h"
#include "upgrade/securite/U_EtapesMotsDePasse.h"
#include "upgrade/securite/U_EtapesStructure.h"

#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvQuery.h"
#include "platform/CodePages.h"
#include "tests/support/FixtureEtapes.h"
#include "upgrade/U_CatalogueEtapes.h"

#include <QtCore/QFile>

namespace {

QString texte(const char* s) {
    return QString::fromUtf8(s);
}

class EtapesCommun : public FixtureEtapes {
protected:
    void SetUp() override {
        FixtureEtapes::SetUp();
        EnregistrerEtapesMiseAJour();
    }
    QString commun() const { return TrouverFichierSansCasse(RepCommun, QStringLiteral("C_COMMUN.MDB")); }
    static void executer(const QString& sql) { ExecuterSQL(QStringLiteral("DB_C_COMMUN"), sql); }
    // The rows of a query on the commons, columns joined by "|", rows by " ".
    static QString lignes(const QString& sql, const QString& base = QStringLiteral("DB_C_COMMUN")) {
        auto q = CreerObjetRequete(base, sql);
        QStringList r;
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList l;
            for (int i = 0; i < q->FieldCount(); ++i)
                l << q->Fields(i)->AsString();
            r << l.join(u'|');
        }
        return r.join(u' ');
    }
    void etape(const char* nom, const QString& base, const QString& motDePasse = QString()) {
        ASSERT_TRUE(executerEtape(texte(nom), base, motDePasse)) << nom;
    }
};

// Each profile step grants its codes to the profiles holding its source function, never twice
// and never to ADMI or RIEN.
TEST_F(EtapesCommun, FonctionsAjouteesAuxProfils) {
    const struct {
        const char* etape;
        const char* attendu; // rows added, "profile|code" sorted
    } cas[] = {
        {"TMajSecuriteFonctionQGEN", "P1|CDDI P1|CGIM"},
        {"TMajSecuriteFonctionsPlaquette", "P1|QGAV P1|QGEP P1|QGRE P1|QGTR"},
        {"TMajSecuriteFonctionTDBQ", "P3|TDBQ"},
        {"TMajSecuriteFonctionCVAL", "P2|CVAL"},
        {"TMajSecuriteFonctionCIPC", "P3|CIPC"},
        {"TMajSecuriteFonctionCTIM", "P2|CTIM"},
    };
    const QString avant = QStringLiteral(
        "ADMI|QGEN ADMI|TDOS P1|CGAS P1|QGEN P2|CTDC P2|CTIE P3|CIIP P3|TDOS RIEN|CTIE RIEN|QGEN");
    for (const auto& c : cas) {
        SCOPED_TRACE(c.etape);
        executer(QStringLiteral("DELETE FROM SECURITE_FONCTION"));
        for (const QString& l : avant.split(u' '))
            executer(
                QStringLiteral("INSERT INTO SECURITE_FONCTION (SECU_CODE, FONC_CODE) VALUES (\"%1\", \"%2\")")
                    .arg(l.section(u'|', 0, 0), l.section(u'|', 1, 1)));
        etape(c.etape, commun());
        etape(c.etape, commun()); // a second run adds nothing
        QStringList apres =
            lignes(QStringLiteral("SELECT SECU_CODE, FONC_CODE FROM SECURITE_FONCTION")).split(u' ');
        for (const QString& l : avant.split(u' '))
            apres.removeOne(l);
        apres.sort();
        EXPECT_EQ(apres.join(u' '), texte(c.attendu));
    }
}

// TGED to every profile but ADMI and RIEN, once.
TEST_F(EtapesCommun, FonctionGEDPourChaqueProfil) {
    executer(QStringLiteral("DELETE FROM SECURITE_FONCTION"));
    for (const char* l :
         {"('ADMI', 'QGEN')", "('RIEN', 'QGEN')", "('P1', 'QGEN')", "('P2', 'TGED')", "('P\"3', 'CTIE')"})
        executer(QStringLiteral("INSERT INTO SECURITE_FONCTION (SECU_CODE, FONC_CODE) VALUES ") + texte(l));
    etape("TAjouterFonctionTGED", commun());
    EXPECT_EQ(lignes(QStringLiteral(
                  "SELECT SECU_CODE FROM SECURITE_FONCTION WHERE FONC_CODE = 'TGED' ORDER BY SECU_CODE")),
              QStringLiteral("P\"3 P1 P2"));
}

// EASS renamed CASS, or deleted when CASS is there.
TEST_F(EtapesCommun, FonctionEASS) {
    const struct {
        const char* avant;
        const char* apres;
    } cas[] = {{"EASS", "CASS"}, {"CASS EASS", "CASS"}, {"XXXX", "XXXX"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.avant);
        executer(QStringLiteral("DELETE FROM FONCTION WHERE FONC_CODE IN ('EASS', 'CASS', 'XXXX')"));
        for (const QString& code : texte(c.avant).split(u' '))
            executer(
                QStringLiteral("INSERT INTO FONCTION (FONC_CODE, FONC_LIB) VALUES (\"%1\", \"\")").arg(code));
        etape("TModifFctRevAO", commun());
        EXPECT_EQ(lignes(QStringLiteral(
                      "SELECT FONC_CODE FROM FONCTION WHERE FONC_CODE IN ('EASS', 'CASS', 'XXXX') ORDER "
                      "BY FONC_CODE")),
                  texte(c.apres));
    }
}

// Masks of the functions present: an existing one overwritten, a missing one appended with the
// code as stored, a code absent from FONCTION skipped.
TEST_F(EtapesCommun, MasquesDesDocuments) {
    EXPECT_EQ(MasquesDocuments().size(), 125u);
    executer(QStringLiteral("DELETE FROM PLAN_CLASSEMENT"));
    executer(QStringLiteral("DELETE FROM FONCTION WHERE FONC_CODE IN ('CBGT', 'CEB1', 'CCOL', 'PTRC')"));
    executer(QStringLiteral("INSERT INTO FONCTION (FONC_CODE, FONC_LIB) VALUES (\"CEB1\", \"\")"));
    executer(QStringLiteral("INSERT INTO FONCTION (FONC_CODE, FONC_LIB) VALUES (\"ptrc\", \"\")"));
    executer(
        QStringLiteral("INSERT INTO PLAN_CLASSEMENT (FONC_CODE, PC_MASQUE) VALUES (\"CEB1\", \"ancien\")"));
    etape("TMajCodeMasque", commun());
    EXPECT_EQ(lignes(QStringLiteral("SELECT FONC_CODE, PC_MASQUE FROM PLAN_CLASSEMENT ORDER BY FONC_CODE")),
              QStringLiteral("CEB1|Balances [TITRE] du [DATE_DEB] au [DATE_FIN] "
                             "ptrc|Journal de transfert du [DATE_DEB] au [DATE_FIN]"));
}

// A dossier base without tile gets the program's tiles in order; one with a tile keeps it.
TEST_F(EtapesCommun, TuilesParDefaut) {
    const QString compta = baseDossier(QStringLiteral("D_COMPTA.MDB"));
    const QString paie =
        creerBasePaie(2024, {QStringLiteral("INSERT INTO TUILE (TUI_NOM_ACTION, TUI_ORDRE) VALUES "
                                            "(\"ActionPerso\", 4)")});
    etape("TAjouterTuileParDefautD_Compta", compta);
    etape("TAjouterTuileParDefautD_Compta", compta);
    etape("TAjouterTuileParDefautD_Paie", paie);
    TJetStore s(compta);
    const auto lire = [](TJetStore& b) {
        QStringList r;
        for (const QVariantList& l :
             b.requete(QStringLiteral("SELECT TUI_ORDRE, TUI_NOM_ACTION FROM TUILE ORDER BY TUI_ORDRE"))
                 .lignes)
            r << l.value(0).toString() + u'|' + l.value(1).toString();
        return r;
    };
    const QStringList tuiles = lire(s);
    ASSERT_EQ(tuiles.size(), 13);
    EXPECT_EQ(tuiles.first(), QStringLiteral("0|ActionOuvrirDossier"));
    EXPECT_EQ(tuiles[3], QStringLiteral("3|ActionRepriseSurExercice"));
    EXPECT_EQ(tuiles.last(), QStringLiteral("12|ActionBalanceGenerale"));
    TJetStore p(paie);
    EXPECT_EQ(lire(p), QStringList(QStringLiteral("4|ActionPerso")));
}

// Menu lines: "#" for an inactive entry, quotes removed, blank lines taking no order number, a
// line without "=" as a label alone; the first 1,001 line indexes in one block, then one a block.
TEST(LotsMenu, LignesEtBlocs) {
    const auto lots = LotsMenu({QStringLiteral("  Bloc-notes = notepad.exe "), QString(),
                                QStringLiteral("#\"Calculatrice\" = \"C:\\Program Files\\calc.exe\" /x"),
                                QStringLiteral("Séparateur"), QStringLiteral("a=b=c"), QStringLiteral("  "),
                                QStringLiteral("\r")});
    ASSERT_EQ(lots.size(), 1u);
    const struct {
        int ordre;
        const char *libelle, *commande;
        bool actif;
    } attendus[] = {{1, "Bloc-notes", "notepad.exe", true},
                    {2, "Calculatrice", "C:\\Program Files\\calc.exe /x", false},
                    {3, "Séparateur", "", true},
                    {4, "a", "b=c", true}};
    ASSERT_EQ(lots[0].size(), std::size(attendus));
    for (size_t i = 0; i < std::size(attendus); ++i) {
        EXPECT_EQ(lots[0][i].Ordre, attendus[i].ordre);
        EXPECT_EQ(lots[0][i].Libelle, texte(attendus[i].libelle));
        EXPECT_EQ(lots[0][i].Commande, texte(attendus[i].commande));
        EXPECT_EQ(lots[0][i].Actif, attendus[i].actif);
    }

    QStringList grand;
    for (int i = 0; i < 1500; ++i)
        grand << QStringLiteral("Entrée %1=prog%1").arg(i);
    grand << QString() << QString();
    const auto blocs = LotsMenu(grand);
    ASSERT_EQ(blocs.size(), 1u + 499u);
    EXPECT_EQ(blocs[0].size(), 1001u);
    EXPECT_EQ(blocs[1].size(), 1u);
    EXPECT_EQ(blocs.back().back().Ordre, 1500);
    EXPECT_EQ(blocs.back().back().Libelle, QStringLiteral("Entrée 1499"));
}

// The menu files move from the programs folder unless the commons hold them; an empty menu
// table receives both files (accounting entries marked as such, order from 1 in each file), a
// filled one nothing.
TEST_F(EtapesCommun, MenusComplementaires) {
    const QString programmes = dossier.fichier(QStringLiteral("programmes"));
    QDir().mkpath(programmes);
    const QString repProgramme = RepProgramme;
    RepProgramme = programmes;
    const auto ecrire = [](const QString& chemin, const QString& contenu) {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(UnicodeVersAnsi(contenu));
    };
    ecrire(programmes + QStringLiteral("/complementcompta.zuv"),
           QStringLiteral("Relevé=releve.exe\r\n#\"Caisse\"=\"caisse.exe\"\r\n\r\n"));
    ecrire(programmes + QStringLiteral("/ComplementPaie.zuv"), QStringLiteral("ancien"));
    ecrire(RepCommun + QStringLiteral("/complementpaie.zuv"), QStringLiteral("Congés=conges.exe"));
    etape("TMajMenuComplementaire", commun());
    RepProgramme = repProgramme;
    EXPECT_TRUE(QFile::exists(RepCommun + QStringLiteral("/complementcompta.zuv")));
    EXPECT_FALSE(QFile::exists(programmes + QStringLiteral("/complementcompta.zuv")));
    EXPECT_TRUE(QFile::exists(programmes + QStringLiteral("/ComplementPaie.zuv"))); // the commons had one

    executer(QStringLiteral("DELETE FROM MENU_COMPLEMENTAIRE"));
    etape("TMajMenuComplementaireNivCommun", commun());
    const QString attendu =
        QStringLiteral("1|Relevé|releve.exe|1|1 2|Caisse|caisse.exe|0|1 1|Congés|conges.exe|1|0");
    const QString requete =
        QStringLiteral("SELECT MCOMP_ORDRE, MCOMP_LIBELLE, MCOMP_COMMANDE, IIF(MCOMP_ACTIF, 1, 0), "
                       "IIF(MCOMP_COMPTA, 1, 0) FROM MENU_COMPLEMENTAIRE ORDER BY MCOMP_CODE");
    EXPECT_EQ(lignes(requete), attendu);
    etape("TMajMenuComplementaireNivCommun", commun());
    EXPECT_EQ(lignes(requete), attendu);
}

// Collaborators' passwords: clear, ordinary and administrator forms end in the ordinary form, a
// hash stays (and still opens the session); a second run changes nothing.
TEST_F(EtapesCommun, MotsDePasseDesCollaborateurs) {
    const unsigned char cle = CleMotDePasse();
    const QString hache = EmpreinteMotDePasse(QStringLiteral("hache"));
    const struct {
        const char* code;
        QString stocke, attendu;
    } cas[] = {
        {"C1", QStringLiteral("secret"), CrypterMotDePasse(QStringLiteral("secret"), cle)},
        {"C2", CrypterMotDePasse(QStringLiteral("abc"), cle), CrypterMotDePasse(QStringLiteral("abc"), cle)},
        {"C3", CrypterMotDePasse(QStringLiteral("adm"), cle, true),
         CrypterMotDePasse(QStringLiteral("adm"), cle)},
        {"C4", hache, hache},
    };
    for (const auto& c : cas)
        executer(QStringLiteral("INSERT INTO COLLABORATEUR (COL_CODE, COL_MDP) VALUES (\"%1\", %2)")
                     .arg(texte(c.code), LitteralTexteJet(c.stocke)));
    for (int passage = 0; passage < 2; ++passage) {
        etape("TMajMDPCrypter", commun());
        for (const auto& c : cas)
            EXPECT_EQ(lignes(QStringLiteral("SELECT COL_MDP FROM COLLABORATEUR WHERE COL_CODE = \"%1\"")
                                 .arg(texte(c.code))),
                      c.attendu)
                << c.code << " " << passage;
    }
    EXPECT_TRUE(VerifierMotDePasseCollaborateur(QStringLiteral("C4"), QStringLiteral("hache")));
}

// A dossier's password reaches its accounting base and every payroll vintage, which then take
// the Jet password; a firm code of two characters names its folder with a blank. A filled
// PAR_MDP is left alone by the parameter step, an empty one filled.
TEST_F(EtapesCommun, MotsDePasseDesDossiers) {
    const QString stocke = CrypterMotDePasse(QStringLiteral("SECRET"), CleMotDePasse());
    const QString compta = baseDossier(QStringLiteral("D_COMPTA.MDB"));
    QStringList fichiers = {compta};
    for (int millesime : {2023, 2024})
        fichiers << creerBasePaie(millesime, {QStringLiteral("INSERT INTO PARAMETRE (PAR_CODE) VALUES (1)")});
    const QString autre =
        JoindreChemin(RepCompta, NomRepertoireDossier(QStringLiteral("AB"), QStringLiteral("0042")));
    QDir().mkpath(autre);
    ASSERT_TRUE(QFile::copy(compta, autre + QStringLiteral("/D_COMPTA.MDB")));
    fichiers << autre + QStringLiteral("/D_COMPTA.MDB");
    executer(QStringLiteral("UPDATE DOSSIER SET DOS_MDP = %1, DOS_APPLI = \"CP\" WHERE DOS_CODE = \"%2\"")
                 .arg(LitteralTexteJet(stocke), codeDossier()));
    executer(QStringLiteral("INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, DOS_MDP, DOS_APPLI) VALUES (\"AB\", "
                            "\"0042\", %1, \"C\")")
                 .arg(LitteralTexteJet(stocke)));
    // Codes that would lead out of the dossiers' root are left out, with a line in the log.
    executer(QStringLiteral("INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, DOS_MDP, DOS_APPLI) VALUES (\"..\", "
                            "\"0099\", %1, \"C\")")
                 .arg(LitteralTexteJet(stocke)));
    etape("TTransfertMDPDossierDansMDB", commun());
    EXPECT_TRUE(journal().contains(QStringLiteral("dossier \"..\" \"0099\" ignoré")))
        << journal().toStdString();
    for (const QString& f : fichiers) {
        SCOPED_TRACE(f.toStdString());
        EXPECT_ANY_THROW(TJetStore(f, QString()));
        TJetStore b(f, MotDePasseBaseJetDossier());
        const QString table = f.contains(QStringLiteral("D_PAIE")) ? QStringLiteral("PARAMETRE")
                                                                   : QStringLiteral("PARAMETRE_COMPTA");
        const QString copie =
            b.requete(QStringLiteral("SELECT PAR_MDP FROM ") + table).lignes.value(0).value(0).toString();
        EXPECT_EQ(copie, stocke);
        EXPECT_TRUE(MotsDePasseStockesConcordent(copie, stocke));
    }

    // The parameter step: the dossier's password asked for at the opening.
    const TSaisieMotDePasse precedente =
        DefinirSaisieMotDePasse([](const QString&, const QString&, QString& m) {
            m = QStringLiteral("SECRET");
            return true;
        });
    for (const char* avant : {"AUTRE", ""}) {
        {
            TJetStore b(compta, MotDePasseBaseJetDossier());
            b.executer(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_MDP = ?"), {texte(avant)});
        }
        etape("TMajMdpParamCompta", compta, MotDePasseBaseJetDossier());
        TJetStore b(compta, MotDePasseBaseJetDossier());
        // The dossier's password as stored now (the opening may have rewritten it as a hash).
        const QString dossierMdp =
            lignes(QStringLiteral("SELECT DOS_MDP FROM DOSSIER WHERE DOS_CODE = \"%1\"").arg(codeDossier()));
        EXPECT_EQ(b.requete(QStringLiteral("SELECT PAR_MDP FROM PARAMETRE_COMPTA"))
                      .lignes.value(0)
                      .value(0)
                      .toString(),
                  *avant ? texte(avant) : dossierMdp);
    }
    DefinirSaisieMotDePasse(precedente);

    // The compaction of a dossier base with a password uses the dossier bases' password and
    // keeps its copy; a folder that names no dossier ends the step. The upgrade opens a protected
    // base with that password.
    etape("TCompacterDatabase", compta, MotDePasseBaseJetDossier());
    TJetStore copie(CheminAOK(compta), MotDePasseBaseJetDossier());
    EXPECT_FALSE(copie.requete(QStringLiteral("SELECT PAR_MDP FROM PARAMETRE_COMPTA")).lignes.isEmpty());
    const QString inconnu = JoindreChemin(RepCompta, QStringLiteral("1ZZZZ"));
    QDir().mkpath(inconnu);
    ASSERT_TRUE(QFile::copy(compta, inconnu + QStringLiteral("/D_COMPTA.MDB")));
    try {
        etape("TCompacterDatabase", inconnu + QStringLiteral("/D_COMPTA.MDB"), MotDePasseBaseJetDossier());
        ADD_FAILURE();
    } catch (const EGestion& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Dossier \"1ZZZZ\" non trouvé !"));
    }
}

} // namespace
