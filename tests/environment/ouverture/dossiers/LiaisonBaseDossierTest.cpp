// The tie of a dossier base to its dossier (PAR_CABDOS), the check of its password (PAR_MDP) against
// the commons, and the transfer of the password into a dossier's Jet file.
#include "data/U_ZuvTable.h"
#include "environment/ouverture/U_LiaisonBaseDossier.h"
#include "environment/securite/U_Securite.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "tests/environment/ouverture/dossiers/FixtureDossiers.h"
#include "tests/support/BasesFamilles.h"

namespace {

const QString kLiaison =
    QStringLiteral("Erreur \"Sécurité Dossier\" : la base de données ne correspond pas au dossier "
                   "d'ouverture en cours ! \r\nLe dossier va être fermé !");
const QString kMotDePasse =
    QStringLiteral("Erreur \"Sécurité Dossier\" : le mot de passe saisi n'est pas le mot de passe "
                   "d'origine ! \r\nLe dossier va être fermé !");

class LiaisonBaseDossier : public FixtureDossiers {
protected:
    void TearDown() override {
        table.reset();
        base.Close();
        FixtureDossiers::TearDown();
    }
    QString fichierDossier() const { return RepCompta + QStringLiteral("/10042/D_COMPTA.MDB"); }
    // The dossier's D_COMPTA.MDB with one parameter row. Without `avecMdp` the base is one made
    // before the dossier password: its PAR_MDP column is taken out.
    TJetStore creerBaseDossier(const QString& cabdos, bool avecMdp, const QString& mdp = QString(),
                               const QString& motDePasseJet = QString()) {
        TJetStore d = test::creerBaseFamille(QStringLiteral("D_COMPTA"), fichierDossier(), repBase);
        if (avecMdp) {
            d.executer(QStringLiteral(
                           "INSERT INTO PARAMETRE_COMPTA (PAR_CODE, PAR_CABDOS, PAR_MDP) VALUES (1, ?, ?)"),
                       {cabdos, mdp});
        } else {
            // The column is out of the base and of its structure file alike.
            d.executer(QStringLiteral("ALTER TABLE PARAMETRE_COMPTA DROP COLUMN PAR_MDP"));
            d.executer(QStringLiteral("INSERT INTO PARAMETRE_COMPTA (PAR_CODE, PAR_CABDOS) VALUES (1, ?)"),
                       {cabdos});
            const QString structure = repBase + QStringLiteral("/DB_D_COMPTA.STRUCT");
            QByteArray texte = test::lireFichier(structure);
            texte.replace("PARAMETRE_COMPTA;PAR_MDP;VARCHAR;41;O;N;\r\n", "");
            QFile f(structure);
            if (!f.open(QIODevice::WriteOnly) || f.write(texte) != texte.size())
                throw std::runtime_error("structure file not written");
        }
        if (!motDePasseJet.isEmpty())
            d.changerMotDePasse(QString(), motDePasseJet);
        return d;
    }
    TZuvTable& ouvrirParametres() {
        base.SetDatabaseName(QStringLiteral("DB_D_COMPTA_LIAISON"));
        InitBDD(&base, fichierDossier(), false);
        table = std::make_unique<TZuvTable>();
        table->SetDatabaseName(QStringLiteral("DB_D_COMPTA_LIAISON"));
        table->SetTableName(QStringLiteral("PARAMETRE_COMPTA"));
        table->Open();
        return *table;
    }
    QString cabdosStocke() {
        return TJetStore(fichierDossier())
            .requete(QStringLiteral("SELECT PAR_CABDOS FROM PARAMETRE_COMPTA"))
            .lignes.value(0)
            .value(0)
            .toString();
    }

    TZuvDataBase base;
    std::unique_ptr<TZuvTable> table;
};

// Firm 1 and dossier 0042 tie a base with the scrambled "10042"; a tied base is never re-tied, and
// only its own dossier passes the check; an untied base passes for every dossier.
TEST_F(LiaisonBaseDossier, LiaisonEcriteUneFoisEtVerifiee) {
    struct Cas {
        const char* stocke;  // PAR_CABDOS before (clear codes, scrambled here)
        const char* dossier; // dossier opening
        const char* apres;   // clear codes expected after the tie
        bool accepte;
    };
    const Cas cas[] = {
        {"", "0042", "10042", true},
        {"10007", "0042", "10007", false}, // tied to another dossier: unchanged and refused
        {"20042", "0042", "20042", false}, // same dossier code of another firm
        {"10042", "0042", "10042", true},
    };
    for (const Cas& c : cas) {
        const QString stocke = QString::fromLatin1(c.stocke);
        creerBaseDossier(stocke.isEmpty() ? QString() : brouille(stocke), false);
        TZuvTable& t = ouvrirParametres();
        TInterceptionMessages messages(mrOk);
        LierBaseAuDossier(t, QString::fromLatin1(c.dossier));
        EXPECT_EQ(DecrypterMotDePasse(cabdosStocke(), CleMotDePasse()), QString::fromLatin1(c.apres))
            << c.stocke;
        EXPECT_EQ(cabdosStocke(), brouille(QString::fromLatin1(c.apres))) << c.stocke;
        EXPECT_EQ(VerifierLiaisonBaseDossier(t, QString::fromLatin1(c.dossier)), c.accepte) << c.stocke;
        EXPECT_EQ(messages.Textes(), c.accepte ? QStringList() : QStringList{kLiaison}) << c.stocke;
        table.reset();
        base.Close();
        QFile::remove(fichierDossier());
    }
    // An untied base is accepted by any dossier, and stays untied.
    creerBaseDossier(QString(), false);
    TInterceptionMessages messages(mrOk);
    for (const char* code : {"0042", "0007"})
        EXPECT_TRUE(VerifierLiaisonBaseDossier(ouvrirParametres(), QString::fromLatin1(code)));
    EXPECT_EQ(cabdosStocke(), QString());
    EXPECT_TRUE(messages.Textes().isEmpty());
}

// Only the same password on both sides, or none on either, is a match; a base without the column
// has none; a check that cannot be made refuses.
TEST_F(LiaisonBaseDossier, MotDePasseDuDossierCompareALaBase) {
    struct Cas {
        const char* nom;
        QString dossier; // DOS_MDP stored
        bool colonne;    // the base has PAR_MDP
        QString base;    // PAR_MDP stored
        bool accepte;
    };
    const Cas cas[] = {
        {"aucun des deux", QString(), true, QString(), true},
        {"aucun, base sans colonne", QString(), false, QString(), true},
        {"le même", brouille(QStringLiteral("SECRET")), true, brouille(QStringLiteral("SECRET")), true},
        {"dossier protégé, base vide", brouille(QStringLiteral("SECRET")), true, QString(), false},
        {"dossier protégé, base sans colonne", brouille(QStringLiteral("SECRET")), false, QString(), false},
        {"base protégée seule", QString(), true, brouille(QStringLiteral("X")), false},
        {"différents", brouille(QStringLiteral("A")), true, brouille(QStringLiteral("B")), false},
        // Passwords compare without regard to case everywhere.
        {"la casse ne compte pas", brouille(QStringLiteral("abc")), true, brouille(QStringLiteral("ABC")),
         true},
        // DOS_MDP became a hash at a check of the dossier password after it was copied.
        {"haché dans les communs", EmpreinteMotDePasse(QStringLiteral("SECRET")), true,
         brouille(QStringLiteral("SECRET")), true},
        {"haché, autre mot de passe", EmpreinteMotDePasse(QStringLiteral("SECRET")), true,
         brouille(QStringLiteral("X")), false},
    };
    for (const Cas& c : cas) {
        creerCommuns({{QStringLiteral("0042"), c.dossier, QString()}});
        creerBaseDossier(QString(), c.colonne, c.base);
        TInterceptionMessages messages(mrOk);
        EXPECT_EQ(VerifierMDPDossierBDD(ouvrirParametres(), QStringLiteral("0042")), c.accepte) << c.nom;
        EXPECT_EQ(messages.Textes(), c.accepte ? QStringList() : QStringList{kMotDePasse}) << c.nom;
        table.reset();
        base.Close();
        DataModuleBDDCommun().DatabaseC_COMMUN.Close();
        QFile::remove(fichierDossier());
        QFile::remove(RepCommun + QStringLiteral("/C_COMMUN.MDB"));
    }
}

TEST_F(LiaisonBaseDossier, VerificationImpossibleRefusee) {
    creerBaseDossier(QString(), true);
    TZuvTable& t = ouvrirParametres();
    TInterceptionMessages messages(mrOk);
    // Commons not open, then a dossier they do not know.
    EXPECT_FALSE(VerifierMDPDossierBDD(t, QStringLiteral("0042")));
    creerCommuns({{QStringLiteral("0007"), QString(), QString()}});
    EXPECT_FALSE(VerifierMDPDossierBDD(t, QStringLiteral("0042")));
    EXPECT_EQ(messages.Textes(), (QStringList{kMotDePasse, kMotDePasse}));
    EXPECT_TRUE(journal().contains(QStringLiteral("Dossier \"10042\" non trouvé !")))
        << journal().toStdString();
    // A closed table is no proof either.
    t.Close();
    EXPECT_FALSE(VerifierMDPDossierBDD(t, QStringLiteral("0007")));
}

// The dossier's stored password written into its base: into the parameter row without one, over
// the expected former value (through the Jet password of protected bases), never over another
// value; the column added to an older base; every failure answers false (an empty parameter table
// among them: the new row lacks its key).
TEST_F(LiaisonBaseDossier, TransfertDuMotDePasseDansLaBase) {
    const QString ancien = brouille(QStringLiteral("ANCIEN")),
                  nouveau = brouille(QStringLiteral("NOUVEAU\"'"));
    auto mdpStocke = [&](const QString& motDePasseJet = QString()) {
        return TJetStore(fichierDossier(), motDePasseJet)
            .requete(QStringLiteral("SELECT PAR_MDP FROM PARAMETRE_COMPTA"))
            .lignes;
    };
    // The parameter row without password yet: written.
    creerBaseDossier(QString(), true);
    EXPECT_TRUE(TransfererMDPDossierDansBDD(fichierDossier(), QString(), nouveau));
    EXPECT_EQ(mdpStocke(), (QList<QVariantList>{{nouveau}}));

    // Over the former value, the base protected by the dossier bases' Jet password.
    QFile::remove(fichierDossier());
    creerBaseDossier(QString(), true, ancien, MotDePasseBaseJetDossier());
    EXPECT_FALSE(TransfererMDPDossierDansBDD(fichierDossier(), brouille(QStringLiteral("AUTRE")), nouveau));
    EXPECT_EQ(mdpStocke(MotDePasseBaseJetDossier()), (QList<QVariantList>{{ancien}}));
    EXPECT_FALSE(TransfererMDPDossierDansBDD(fichierDossier(), QString(), nouveau)); // no Jet password given
    EXPECT_TRUE(TransfererMDPDossierDansBDD(fichierDossier(), ancien, nouveau));
    EXPECT_EQ(mdpStocke(MotDePasseBaseJetDossier()), (QList<QVariantList>{{nouveau}}));

    // An older base without the column.
    QFile::remove(fichierDossier());
    creerBaseDossier(QString(), false);
    EXPECT_TRUE(TransfererMDPDossierDansBDD(fichierDossier(), QString(), nouveau));
    EXPECT_EQ(mdpStocke(), (QList<QVariantList>{{nouveau}}));

    EXPECT_FALSE(
        TransfererMDPDossierDansBDD(RepCompta + QStringLiteral("/absent/D_COMPTA.MDB"), QString(), nouveau));
    // A write the base refuses (a required key the new row cannot fill) leaves no password in the log.
    QFile::remove(fichierDossier());
    test::creerBaseFamille(QStringLiteral("D_COMPTA"), fichierDossier()).fermer(); // PARAMETRE_COMPTA empty
    EXPECT_FALSE(TransfererMDPDossierDansBDD(fichierDossier(), QString(), nouveau));
    EXPECT_FALSE(journal().contains(nouveau)) << journal().toStdString();
}

} // namespace
