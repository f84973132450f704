// The update of the firm's payroll commons from the reference commons' MAJ_PAIE.
#include "FixtureMajPaie.h"

#include "foundation/noyau/U_Test.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

class MiseAJour : public FixtureMajPaie {
protected:
    // A change record of the reference commons: its line without version.
    void reference(int version, int ordre, const QString& ligne) const {
        const QStringList c = ligne.split(u';');
        TJetStore(cPaieCD()).executer(
            u"INSERT INTO MAJ_PAIE (MAJ_VERSION, MAJ_ORDRE, MAJ_DOMAINE, MAJ_COMMANDE, MAJ_CLE, MAJ_OPTIONS, "
            "MAJ_VALEUR, MAJ_LIB) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
            {version, ordre, c.value(0), c.value(1), c.value(2), c.value(3), c.value(4), c.value(5)});
    }
    void versionSociale(int version) const {
        executer(cPaie(), {u"DELETE FROM VERSION_SOCIALE"_s,
                           u"INSERT INTO VERSION_SOCIALE VALUES (%1)"_s.arg(version)});
    }
    QStringList versionStockee() const { return paie(u"SELECT VER_NUM FROM VERSION_SOCIALE"_s); }
    QString sauvegarde() const { return cabinet.repCommun + u"/C_PAIE.SAV"_s; }
    QString fichierMJP() const { return RepTemporaire + u"/SeqRub.mjp"_s; }
    // A line of A020 in a fund that also holds a line of 0579: the version-40 correction moves it.
    void ligneAMouvoir() const {
        executer(
            cPaie(),
            {u"INSERT INTO LIGNE_CAISSE (TB_CODE, RUB_CODE, PODC_CODE_INST) VALUES ('F1', 500, 'A020')"_s,
             u"INSERT INTO LIGNE_CAISSE (TB_CODE, RUB_CODE, PODC_CODE_INST) VALUES ('F1', 600, '0579')"_s});
    }
    QStringList lignesCaisse() const {
        return paie(u"SELECT TB_CODE, RUB_CODE FROM LIGNE_CAISSE ORDER BY TB_CODE, RUB_CODE"_s);
    }
    static void mettreAJour() {
        TMajPaie maj;
        maj.MettreAJour(true);
    }
};

// A stored version equal to the reference one, or an empty MAJ_PAIE: no file, no copy, nothing
// applied, no report; the corrections still run below their versions.
TEST_F(MiseAJour, RienAAppliquer) {
    for (const bool vide : {false, true}) {
        executer(cPaieCD(), {u"DELETE FROM MAJ_PAIE"_s});
        executer(cPaie(), {u"DELETE FROM LIGNE_CAISSE"_s, u"DELETE FROM VERSION_SOCIALE"_s});
        if (!vide) {
            reference(39, 1, u"LIB;AJOU;200;;Prime!;"_s);
            versionSociale(39);
        }
        ligneAMouvoir();
        ObservateurRapports rapports;
        mettreAJour();
        EXPECT_FALSE(QFileInfo::exists(fichierMJP())) << vide;
        EXPECT_FALSE(QFileInfo::exists(sauvegarde())) << vide;
        EXPECT_TRUE(rapports.vus.isEmpty()) << vide;
        EXPECT_TRUE(paie(u"SELECT LIB_CODE FROM LIBELLE"_s).isEmpty()) << vide;
        EXPECT_EQ(versionStockee(), vide ? QStringList() : QStringList{u"39"_s}) << vide;
        EXPECT_EQ(lignesCaisse(), QStringList({u"#MORNAY_RT|500"_s, u"F1|600"_s})) << vide;
    }
}

// The records above the stored version are applied in the order of their version and order, a
// record of an unknown domain is passed over; the copy of the commons is taken before, the report
// shows each list under its heading, and the reference version is stored.
TEST_F(MiseAJour, Complete) {
    reference(40, 1, u"LIB;AJOU;100;;Déjà appliqué!;"_s);
    reference(41, 2, u"RUB;AJOU;100;1;N!1!1!1!1!;"_s);
    reference(41, 1, u"LIB;AJOU;200;;Prime \"x\"!;"_s);
    reference(41, 3, u"XYZ;AJOU;1;;;"_s);
    reference(42, 1, u"CAI;AJOU;100;URS!D1;!!!!!!!!!!Ligne!!;"_s);
    versionSociale(40);
    {
        QFile ancienne(sauvegarde());
        ASSERT_TRUE(ancienne.open(QIODevice::WriteOnly) && ancienne.write("ancienne copie") > 0);
    }
    ObservateurRapports rapports;
    mettreAJour();
    EXPECT_EQ(versionStockee(), QStringList{u"42"_s});
    EXPECT_EQ(paie(u"SELECT LIB_CODE, LIB_LIB FROM LIBELLE"_s), QStringList{u"200|Prime \"x\""_s});
    ASSERT_EQ(rapports.vus.size(), 1);
    EXPECT_EQ(rapports.vus[0].titre, u"Rapport de mise à jour du paramétrage de paie"_s);
    EXPECT_EQ(
        rapports.vus[0].lignes,
        QStringList({u"RUBRIQUES :"_s, u" - Rubrique 100: Ajout de la ligne 1."_s, QString(), u"LIBELLES :"_s,
                     u"  - Ajout du libellé: 200 Prime \"x\"."_s, QString(), u"LIGNES DE CAISSE :"_s,
                     u"Rubrique 100 ajoutée à la ligne \"D1\" de la caisse \"URS\""_s, QString()}));
    // The file stays, the copy holds the commons as they were before.
    EXPECT_TRUE(QFileInfo::exists(fichierMJP()));
    EXPECT_TRUE(TJetStore(sauvegarde()).requete(u"SELECT LIB_CODE FROM LIBELLE"_s).lignes.isEmpty());
}

// A line that fails in mid-file: the records before it stay, the version does not move and the
// corrections do not run, the failure shown once; once the record is mended, a second run ends
// cleanly, applying again what was already there without writing it twice.
TEST_F(MiseAJour, LigneEnEchec) {
    reference(41, 1, u"LIB;AJOU;200;;Prime!;"_s);
    reference(41, 2, u"RUB;AJOU;100;1;N!1!1!1!256!;"_s);
    reference(41, 3, u"LIB;AJOU;100;;Salaire!;"_s);
    versionSociale(38);
    ligneAMouvoir();
    {
        TInterceptionMessages boites(mrOk);
        ObservateurRapports rapports;
        EXPECT_NO_THROW(mettreAJour());
        EXPECT_EQ(boites.Messages().size(), 1);
        EXPECT_TRUE(rapports.vus.isEmpty());
    }
    EXPECT_EQ(paie(u"SELECT LIB_CODE FROM LIBELLE"_s), QStringList{u"200"_s});
    EXPECT_EQ(versionStockee(), QStringList{u"38"_s});
    EXPECT_EQ(lignesCaisse(), QStringList({u"F1|500"_s, u"F1|600"_s}));

    executer(cPaieCD(), {u"UPDATE MAJ_PAIE SET MAJ_VALEUR = 'N!1!1!1!1!' WHERE MAJ_ORDRE = 2"_s});
    ObservateurRapports rapports;
    mettreAJour();
    EXPECT_EQ(paie(u"SELECT LIB_CODE FROM LIBELLE ORDER BY LIB_CODE"_s), QStringList({u"100"_s, u"200"_s}));
    EXPECT_EQ(versionStockee(), QStringList{u"41"_s});
    EXPECT_EQ(lignesCaisse(), QStringList({u"#MORNAY_RT|500"_s, u"F1|600"_s}));
    ASSERT_EQ(rapports.vus.size(), 1);
    EXPECT_EQ(rapports.vus[0].lignes.count(u"  - Ajout du libellé: 100 Salaire."_s), 1);
    EXPECT_FALSE(rapports.vus[0].lignes.contains(u"  - Ajout du libellé: 200 Prime."_s));
}

// Records that change nothing: no report window, the version is still written; a copy that cannot
// be written is logged and the update goes on.
TEST_F(MiseAJour, SansLigneDeRapport) {
    reference(91, 1, u"RUB;AJOU;300;1;N!1!1!1!1!;"_s);
    reference(91, 2, u"ABC;AJOU;1;;;"_s);
    versionSociale(90);
    ASSERT_TRUE(QDir().mkpath(sauvegarde() + u"/occupe"_s));
    ObservateurRapports rapports;
    mettreAJour();
    EXPECT_TRUE(rapports.vus.isEmpty());
    EXPECT_EQ(versionStockee(), QStringList{u"91"_s});
    EXPECT_TRUE(journal().contains(u"C_PAIE.SAV"_s)) << journal().toStdString();
}

// A stored version of 39: the version-40 correction, then the version-87 one. Fund lines of the
// institutions move to their new funds (a rubrique the new fund holds already is only removed),
// the funds of 0579 become "I"; the G023 statements become H023 with a "MORNAY_RT" copy under
// G023, the G025 one gets its "DO_PREV" copy (here already there: logged); then the URSSAF
// statements whose SIREN and NIC are an office's former SIRET take the office's identity.
TEST_F(MiseAJour, Corrections) {
    versionSociale(39);
    executer(
        cPaie(),
        {u"INSERT INTO TYPE_BORDEREAU (TB_CODE, TB_OPS) VALUES ('F1', 'T')"_s,
         u"INSERT INTO TYPE_BORDEREAU (TB_CODE, TB_OPS) VALUES ('F2', 'T')"_s,
         u"INSERT INTO LIGNE_CAISSE (TB_CODE, RUB_CODE, PODC_CODE_INST, PODC_LIB) VALUES ('F1', 500, 'A020', 'a')"_s,
         u"INSERT INTO LIGNE_CAISSE (TB_CODE, RUB_CODE, PODC_CODE_INST, PODC_SAL_DEB, PODC_EXCLURE) VALUES "
         "('F1', 501, 'C067', '421', TRUE)"_s,
         u"INSERT INTO LIGNE_CAISSE (TB_CODE, RUB_CODE, PODC_CODE_INST) VALUES ('F1', 600, '0579')"_s,
         u"INSERT INTO LIGNE_CAISSE (TB_CODE, RUB_CODE, PODC_CODE_INST, PODC_LIB) VALUES "
         "('#MORNAY_RT', 500, 'A020', 'garde')"_s,
         u"INSERT INTO LIGNE_CAISSE (TB_CODE, RUB_CODE, PODC_CODE_INST) VALUES ('F2', 700, '0971')"_s,
         u"INSERT INTO LIGNE_CAISSE (TB_CODE, RUB_CODE, PODC_CODE_INST) VALUES ('F2', 701, 'A150')"_s,
         u"INSERT INTO LIGNE_CAISSE (TB_CODE, RUB_CODE, PODC_CODE_INST) VALUES ('F3', 800, '0971')"_s,
         u"INSERT INTO BORDEREAUX (BDX_CODE, BDX_NUM_AGR, BDX_TYPE, BDX_LIB, BDX_SIREN, BDX_NIC, BDX_ART, "
         u"TB_CODE) "
         "VALUES ('B1', 'G023', 'U', 'Retraite', '222222222', '00022', 'art', 'F1')"_s,
         u"INSERT INTO BORDEREAUX (BDX_CODE, BDX_NUM_AGR, BDX_TYPE, BDX_LIB) VALUES ('B2', 'G025', 'X', 'Prev')"_s,
         u"INSERT INTO BORDEREAUX (BDX_CODE, BDX_NUM_AGR, BDX_TYPE, BDX_LIB) VALUES ('DO_PREV', 'Z', 'X', 'Ancien')"_s,
         u"INSERT INTO BORDEREAUX (BDX_CODE, BDX_TYPE, BDX_LIB, BDX_SIREN, BDX_NIC) VALUES "
         "('B3', 'U', 'Urssaf', '333333333', '00033')"_s});
    executer(cPaieCD(),
             {u"INSERT INTO LISTE_URSSAF VALUES ('11111111100011', '22222222200022' & CHR(13) & CHR(10) & "
              "'33333333300033', 'URSSAF \"Nord\"', '1 rue A', 'BP 2', '59000', 'LILLE', 'N')"_s});
    mettreAJour();
    EXPECT_EQ(paie(u"SELECT TB_CODE, RUB_CODE, PODC_LIB, PODC_SAL_DEB, IIF(PODC_EXCLURE, 'oui', 'non') FROM "
                   "LIGNE_CAISSE ORDER BY TB_CODE, RUB_CODE"_s),
              QStringList({u"#DO_PREV|700|<nul>||non"_s, u"#MORNAY_RT|500|garde|<nul>|non"_s,
                           u"#MORNAY_RT|501|<nul>|421|oui"_s, u"F1|600|<nul>|<nul>|non"_s,
                           u"F2|701|<nul>|<nul>|non"_s, u"F3|800|<nul>|<nul>|non"_s}));
    EXPECT_EQ(paie(u"SELECT TB_CODE, TB_OPS FROM TYPE_BORDEREAU ORDER BY TB_CODE"_s),
              QStringList({u"F1|I"_s, u"F2|T"_s}));
    const QString nord = u"URSSAF \"Nord\"|1 rue A|BP 2|59000|LILLE|111111111|00011"_s;
    EXPECT_EQ(
        paie(
            u"SELECT BDX_CODE, BDX_NUM_AGR, BDX_TYPE, TB_CODE, BDX_ART, BDX_LIB, BDX_ADR1, BDX_ADR2, BDX_CP, "
            "BDX_VILLE, BDX_SIREN, BDX_NIC FROM BORDEREAUX ORDER BY BDX_CODE"_s),
        QStringList({u"B1|H023|I|F1|art|"_s + nord,
                     u"B2|G025|X|<nul>|<nul>|Prev|<nul>|<nul>|<nul>|<nul>|<nul>|<nul>"_s,
                     u"B3|<nul>|U|<nul>|<nul>|"_s + nord,
                     u"DO_PREV|Z|X|<nul>|<nul>|Ancien|<nul>|<nul>|<nul>|<nul>|<nul>|<nul>"_s,
                     u"MORNAY_RT|G023|U|#MORNAY_RT|art|"_s + nord}));
    EXPECT_TRUE(journal().contains(u"Le bordereau \"DO_PREV\" existe déjà dans le  C_Paie"_s))
        << journal().toStdString();
}

} // namespace
