/*
 * Runs database upgrade scripts on a Jet base and checks what each run leaves behind: rows,
 * version number, log, shown messages and marker files. In the script tests, the script is written
 * first, a `TInterceptionMessages` is set up to collect whatever the run would show, then the
 * upgrade runs and the base is read back through a fresh query. An upgrade ends as done, already
 * up to date or interrupted, while a script whose target version can't be read throws instead. Two
 * plain tests need no base and check only how names and folders are worked out. Failing lines fall
 * in two groups throughout: those that are logged and passed over, and those that stop the run.
 */
#include "FixtureMAJ.h"
#include "environment/gestion/U_ContexteGestion.h"

using namespace test_maj;

// Blocks after the stored version run to the end of the file, whatever command they hold; the
// failing SQL line and the failing or unknown steps are logged and the run goes on.
TEST_F(MiseAJourJet, LesBlocsSuivantsMenentALaDerniereVersion) {
    // The run starts from 310, so the blocks #309 and #310 are passed over and their rows must not
    // appear in TRACE. The target `D_COMPTA = 312` is still found although it stands inside the
    // #309 block with blanks around its sign, and the indented `  #311  ` still counts as a
    // header.
    script(QStringLiteral("; script de test\n"
                          "#309\n"
                          "SQL=INSERT INTO TRACE (TXT) VALUES (\"309\")\n"
                          "D_COMPTA = 312\n"
                          "#310\n"
                          "SQL=INSERT INTO TRACE (TXT) VALUES (\"310\")\n"
                          "  #311  \n"
                          "SQL = INSERT INTO T (A, N) VALUES ('x = y', 1)\n"
                          "SQL=UPDATE T SET N = 2 WHERE A = 'x = y'\n"
                          "SQL=INSERT INTO T (N) VALUES (5)\n"
                          "\n"
                          "; commentaire\n"
                          "SQL=UPDATE T SET N = 6 WHERE A = NULL\n"
                          "SQL=INSERT INTO TABLE_ABSENTE (X) VALUES (1)\n"
                          "SQL=INSERT INTO TRACE (TXT) VALUES (CONCAT(\"a\", \"b\"))\n"
                          "MAJ=REF\n"
                          "MAJ=VIDE\n"
                          "SQL=INSERT INTO U (CODE, LIB) VALUES (\"1\", \"vieux\")\n"
                          "SQL=INSERT INTO U (CODE, LIB) VALUES (\"2\", \"autre\")\n"
                          "CHG=U\n"
                          "EXE=TEtapeTest\n"
                          "EXE=TClasseInconnue\n"
                          "EXE=TEtapeEchec\n"
                          "EXE=TCompacterDatabase\n"
                          "SQL=UPDATE PARAMETRE SET PAR_NIV_ANA=1\n"
                          "SQL=INSERT INTO PARAMETRE(PAR_NIV_ANA) VALUES (7)\n"
                          "#312\n"
                          "EXE=TCompacterDatabase\n"
                          "SQL=INSERT INTO TRACE (TXT) VALUES (\"312\")\n"));
    // Built before the run, since it can only collect messages shown while it exists. An empty
    // list afterwards shows that the failures in this script reached the log without being shown
    // to the user.
    TInterceptionMessages messages;
    EXPECT_EQ(executer(), TResultatMiseAJour::Effectuee);
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();

    EXPECT_EQ(version(), QStringLiteral("312"));
    // The first row goes in with N = 1 and is raised to 2 by the update that finds it through the
    // literal 'x = y'. The second goes in with N = 5 and no A, and becomes 6 only if `A = NULL`
    // matches it; its empty A then gives "/6".
    EXPECT_EQ(colonne(base, QStringLiteral("SELECT A & \"/\" & N FROM T ORDER BY N")),
              QStringList({QStringLiteral("x = y/2"), QStringLiteral("/6")}))
        << "blanks inside literals are kept; = NULL after WHERE is IS NULL";
    // "ab" comes from the CONCAT call on double-quoted texts, "etape" from TEtapeTest and "312"
    // from the last block. A "309" or "310" here would mean that a block at or below the starting
    // version had run.
    EXPECT_EQ(colonne(base, QStringLiteral("SELECT TXT FROM TRACE")),
              QStringList({QStringLiteral("ab"), QStringLiteral("etape"), QStringLiteral("312")}));
    // MAJ=REF fills the table from the data script. The semicolon within "un; deux" stays part of
    // the value, and the accent of "Bé" survives the reading.
    EXPECT_EQ(colonne(base, QStringLiteral("SELECT CODE & \"=\" & LIB FROM REF ORDER BY CODE")),
              QStringList({QStringLiteral("A=un; deux"), QStringLiteral("B=Bé")}));
    // CHG changes the row with code 1 from "vieux" to the data script's text, inner quotes
    // included. Code 2 keeps "autre", so rows that the section doesn't name are left alone.
    EXPECT_EQ(colonne(base, QStringLiteral("SELECT LIB FROM U ORDER BY CODE")),
              QStringList({QStringLiteral("NOUVELLE \"VALEUR\""), QStringLiteral("autre")}));
    // The dossier base has PARAMETRE_COMPTA: "UPDATE PARAMETRE SET" goes to it, "PARAMETRE(" stays.
    EXPECT_EQ(colonne(base, QStringLiteral("SELECT PAR_NIV_ANA FROM PARAMETRE_COMPTA")),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(colonne(base, QStringLiteral("SELECT PAR_NIV_ANA FROM PARAMETRE")),
              QStringList{QStringLiteral("7")});

    EXPECT_EQ(traces().compactions, 1) << "TCompacterDatabase runs only in the last version's block";
    EXPECT_TRUE(traces().avecDB);
    EXPECT_EQ(QFileInfo(traces().param).canonicalFilePath(), QFileInfo(base).canonicalFilePath());
    EXPECT_EQ(traces().donnees, repBase + QStringLiteral("/donnees.ver"));

    const QString j = journal();
    EXPECT_TRUE(j.contains(QStringLiteral(" -> INSERT INTO TABLE_ABSENTE (X) VALUES (1)")))
        << j.toStdString();
    EXPECT_TRUE(j.contains(QStringLiteral("TraitementCmdExec : Classe non trouvée \"TClasseInconnue\"")));
    EXPECT_TRUE(j.contains(QStringLiteral("échec de l'étape")));
    // The total counts failed SQL lines only: the insert into TABLE_ABSENTE makes 1, while the
    // unknown class and the failed step are logged above without raising it.
    EXPECT_TRUE(j.contains(QStringLiteral("Mise à jour de la base (d_compta) : 1 commande(s) en erreur")));
    EXPECT_FALSE(marqueurs());
}

// Two ways for a run to end before any block is executed: nothing to do, or a target version that
// can't be established.
TEST_F(MiseAJourJet, BaseAJourOuScriptSansVersion) {
    script(QStringLiteral("D_COMPTA=312\n#311\nSQL=INSERT INTO TRACE (TXT) VALUES (\"x\")\n"));
    TInterceptionMessages messages;
    // The number passed in decides, not the one stored in the base, which is still 310 at the end
    // of the test. Both an equal version (312) and a higher one (313) count as up to date, so the
    // #311 block never writes its row.
    EXPECT_EQ(executer(312), TResultatMiseAJour::AJour);
    EXPECT_EQ(executer(313), TResultatMiseAJour::AJour);
    EXPECT_TRUE(colonne(base, QStringLiteral("SELECT TXT FROM TRACE")).isEmpty());

    // A script that gives a version for another family only is refused, as is one whose number has
    // a stray letter, "31x". Both errors leave `Executer` as exceptions, with no message shown,
    // unlike the stops inside a block, which return `Interrompue`.
    script(QStringLiteral("C_COMMUN=312\n#311\n"));
    EXPECT_THROW(executer(), EGestion);
    script(QStringLiteral("D_COMPTA=31x\n#311\n"));
    EXPECT_THROW(executer(), Exception);
    EXPECT_TRUE(messages.Textes().isEmpty());
    EXPECT_FALSE(marqueurs());
    EXPECT_EQ(version(), QStringLiteral("310"));
}

// Each error that stops the run: the message is shown once, the lines of the stopped block are
// rolled back with it, VERSION keeps its number and no marker remains.
TEST_F(MiseAJourJet, LesArretsLaissentLaVersion) {
    struct Cas {
        const char* nom;
        QString bloc;
        QString message; // empty: any
    };
    // Each block follows a target of 312 and a start at 310, so version 311 is the first one
    // looked for; the first case has only #312 and stops there, because a missing number is not
    // skipped. The unknown-command text quotes what follows the equals sign ("truc"), not the key.
    // Section names are case-sensitive: "Ref" doesn't find REF. A repeated MAJ row stops the run,
    // whereas a failing SQL line would only be logged.
    const QList<Cas> cas = {
        {"bloc absent", QStringLiteral("#312\n"),
         QStringLiteral("La version \"311\" de la section \"D_COMPTA\" est introuvable !")},
        {"commande inconnue", QStringLiteral("#311\nAVANT\nXYZ=truc\n"),
         QStringLiteral("Type de commande de script erronnée \"truc\" !")},
        {"sous-commande DAO inconnue", QStringLiteral("#311\nAVANT\nDAO=DETRUIRE;T\n"),
         QStringLiteral("Commande de script non connue \"DETRUIRE\" !")},
        {"FCT mal formée", QStringLiteral("#311\nAVANT\nFCT=ABCD;X;Y\n"),
         QStringLiteral("Commande FCT paramètre incorrect (X;Y) !")},
        {"section absente (casse)", QStringLiteral("#311\nAVANT\nMAJ=Ref\n"),
         QStringLiteral("Section \"Ref\" non trouvée !")},
        {"ligne MAJ en double", QStringLiteral("#311\nAVANT\nMAJ=REF\nMAJ=REF\n"), QString()},
        {"étape de sécurité", QStringLiteral("#311\nAVANT\nEXE=TEtapeSecu\n"),
         QStringLiteral("colonnes de sécurité")},
        {"en-tête non numérique", QStringLiteral("#311\nAVANT\n#abc\n"), QString()},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        {
            // Every case starts from empty tables, so a row left by one can't make the next one
            // fail or pass. The inner scope closes this store before the upgrade opens the same
            // file.
            TJetStore s(base);
            s.executer(QStringLiteral("DELETE * FROM TRACE"));
            s.executer(QStringLiteral("DELETE * FROM REF"));
        }
        // `replace` works in place, hence the copy of the constant case text. The added #312 block
        // must never be reached: its "apres" row would show that the run went on after the stop.
        script(QStringLiteral("D_COMPTA=312\n") +
               QString(c.bloc).replace(QStringLiteral("AVANT"),
                                       QStringLiteral("SQL=INSERT INTO TRACE (TXT) VALUES (\"avant\")")) +
               QStringLiteral("#312\nSQL=INSERT INTO TRACE (TXT) VALUES (\"apres\")\n"));
        TInterceptionMessages messages;
        EXPECT_EQ(executer(), TResultatMiseAJour::Interrompue);
        // An assertion that leaves the test, because `first()` below needs a list that isn't
        // empty.
        ASSERT_EQ(messages.Textes().size(), 1);
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(messages.Textes().first().contains(c.message))
                << messages.Textes().first().toStdString();
        }
        EXPECT_EQ(version(), QStringLiteral("310"));
        EXPECT_FALSE(
            colonne(base, QStringLiteral("SELECT TXT FROM TRACE")).contains(QStringLiteral("apres")));
        // The "avant" row was inserted before the failing line, so an empty table shows that the
        // rollback covers the statements that had already succeeded.
        EXPECT_EQ(colonne(base, QStringLiteral("SELECT TXT FROM TRACE")), QStringList());
        EXPECT_FALSE(marqueurs());
    }
    // The security step belongs to the case before the last, so finding its text here also shows
    // that a later run doesn't wipe the log.
    EXPECT_TRUE(journal().contains(QStringLiteral("colonnes de sécurité")));
}

// Function codes go to the commons of the base's folder; the next SQL line reconnects first.
TEST_F(MiseAJourJet, CodesFonctionDansLesCommuns) {
    const QString repCommun = dossier.fichier(QStringLiteral("Commun"));
    const QString commun = repCommun + QStringLiteral("/C_COMMUN.MDB");
    {
        TJetStore s = test::creerBaseFamille(QStringLiteral("C_COMMUN"), commun);
        s.executer(QStringLiteral("UPDATE VERSION SET VER_NUM = 5"));
        s.executer(QStringLiteral("INSERT INTO FONCTION (FONC_CODE, FONC_LIB) VALUES (\"ANC\", \"a\")"));
    }
    // The digit in the first FCT field is the level: A1 gives COD1 level 1. B2 names the same code
    // again and must not replace the label or level already there. C0 carries level 0 for ANC, a
    // code that FONCTION holds before the run.
    ecrireAnsi(repBase + QStringLiteral("/DB_C_COMMUN.ver"),
               QStringLiteral("C_COMMUN=6\n#6\nFCT=A1;COD1;Libellé \"un\"\nFCT=B2;COD1;autre\nFCT=C0;ANC;x\n"
                              "SQL=INSERT INTO TAMPON (TAM_LIB) VALUES (\"suite\")\n"));
    TInterceptionMessages messages;
    TMiseAJourBase maj;
    // The location leads to the family C_COMMUN, whose script is the DB_C_COMMUN.ver written
    // above. `CurrVer` must agree with the 5 stored in VERSION, because the upgrade starts from
    // the number it is given.
    maj.Emplacement = EmplacementBase(commun);
    maj.Donnees = repBase + QStringLiteral("/donnees.ver");
    maj.CurrVer = 5;
    EXPECT_EQ(maj.Executer(), TResultatMiseAJour::Effectuee);
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    EXPECT_EQ(
        colonne(commun, QStringLiteral("SELECT FONC_CODE & \"|\" & FONC_LIB & \"|\" & NIV_CODE & \"|\" & "
                                       "NIV_ANC_CODE FROM INST_FONCTION ORDER BY FONC_CODE")),
        QStringList({QStringLiteral("ANC|x||"), QStringLiteral("COD1|Libellé \"un\"|1|1")}))
        << "a level of 0 leaves the level columns empty";
    // ANC was already present and must stay a single row; COD1 is added once although two lines
    // name it.
    EXPECT_EQ(colonne(commun, QStringLiteral("SELECT FONC_CODE FROM FONCTION ORDER BY FONC_CODE")),
              QStringList({QStringLiteral("ANC"), QStringLiteral("COD1")}));
    EXPECT_EQ(colonne(commun, QStringLiteral("SELECT TAM_LIB FROM TAMPON")),
              QStringList{QStringLiteral("suite")});
    EXPECT_EQ(colonne(commun, QStringLiteral("SELECT VER_NUM FROM VERSION")),
              QStringList{QStringLiteral("6")});
}

// The family is the base name in upper case without its trailing year: c_plaq2024 gives C_PLAQ.
// Only digits are dropped, so C_PLAQCD stays a family of its own, while `Base()` keeps the year.
TEST(FamilleMiseAJour, NomsEtChemins) {
    const QList<std::pair<QString, QString>> cas = {{QStringLiteral("c_plaq2024"), QStringLiteral("C_PLAQ")},
                                                    {QStringLiteral("C_PLAQCD"), QStringLiteral("C_PLAQCD")},
                                                    {QStringLiteral("D_PAIE2023"), QStringLiteral("D_PAIE")},
                                                    {QStringLiteral("d_compta"), QStringLiteral("D_COMPTA")}};
    for (const auto& [nom, famille] : cas) {
        TMiseAJourBase maj;
        maj.Emplacement = EmplacementBase(QStringLiteral("/cabinet/") + nom + QStringLiteral(".mdb"));
        EXPECT_EQ(maj.Base(), nom.toUpper());
        EXPECT_EQ(maj.NomFamille(), famille);
    }
    EXPECT_EQ(NomTableVersionAvecSuffixe(QStringLiteral("D_COMPTA")), QStringLiteral("VERSION_COMPTA"));
    QString cab, dos;
    // Both codes come from the folder that holds the base, with either kind of slash. The letters
    // form the first and the digits the second, with or without a blank between them: "AB 0001"
    // gives AB and 0001, "A0002" gives A and 0002. A bare file name has no such folder and throws.
    TMiseAJourBase::ExtraireCabinetDossier(QStringLiteral("C:\\Compta\\AB 0001\\D_COMPTA.MDB"), cab, dos);
    EXPECT_EQ(cab + u'|' + dos, QStringLiteral("AB|0001"));
    TMiseAJourBase::ExtraireCabinetDossier(QStringLiteral("/compta/A0002/D_COMPTA.MDB"), cab, dos);
    EXPECT_EQ(cab + u'|' + dos, QStringLiteral("A|0002"));
    EXPECT_THROW(TMiseAJourBase::ExtraireCabinetDossier(QStringLiteral("D_COMPTA.MDB"), cab, dos), EGestion);
}

// The Base folder: the one given on the command line, else the program's own "Base" folder
// (whatever its case), else the commons'.
TEST(FamilleMiseAJour, RepertoireBase) {
    test::DossierTemporaire d;
    QDir().mkpath(d.fichier(QStringLiteral("prog/base")));
    QDir().mkpath(d.fichier(QStringLiteral("vide")));
    // A plain file named Base, which must not pass for the folder: that case has to fall back to
    // the commons.
    d.ecrire(QStringLiteral("fichier/Base"), "x");
    // Both are globals that other tests read, so they are saved here and put back at the end. The
    // checks in the loop use EXPECT, which doesn't leave the function, so a failure still reaches
    // the restoring lines.
    const QString programme = RepProgramme, commun = RepCommun;
    RepCommun = d.fichier(QStringLiteral("Commun"));
    struct Cas {
        const char* parametre; // "/REPBASE=" value, empty: none
        const char* programme; // under d, empty: no program folder
        const char* attendu;   // under d
    };
    const Cas cas[] = {
        {"", "prog", "/prog/base"}, {"", "vide", "/Commun/Base"},  {"", "fichier", "/Commun/Base"},
        {"", "", "/Commun/Base"},   {"x\\Base", "prog", "x/Base"},
    };
    for (const Cas& c : cas) {
        // Collecting the command line again drops the /REPBASE= value of an earlier case; without
        // it, that value would win over the program folder.
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
        if (*c.parametre)
            ModifierParametre(QStringLiteral("/REPBASE="), QString::fromLatin1(c.parametre),
                              QStringLiteral("="));
        RepProgramme = *c.programme ? d.fichier(QString::fromLatin1(c.programme)) : QString();
        // A folder from the command line is expected as given, with only its backslashes turned
        // round: "x\Base" becomes "x/Base", not placed under the temporary folder. Neither it nor
        // Commun/Base is created by this test, so the answer doesn't depend on their existence.
        const QString attendu =
            *c.parametre ? QString::fromLatin1(c.attendu) : d.chemin() + QString::fromLatin1(c.attendu);
        EXPECT_EQ(RepertoireBase(), attendu) << c.parametre << " " << c.programme;
    }
    CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
    RepProgramme = programme;
    RepCommun = commun;
}

// Structure changes on the Jet store; the table substitution also applies to DAO lines, but never
// to a table renaming. Commands the store cannot do yet are logged and the run goes on.
TEST_F(MiseAJourJet, CommandesDAO) {
    // The order matters: the relation names U2, which exists only after the renaming, and the
    // insert uses N2, the new name of N. In the second MODIFIER line the quotes keep "a;b" as one
    // field despite its semicolon.
    script(QStringLiteral("D_COMPTA=311\n#311\n"
                          "DAO=RENOMMER_TABLE;U;U2\n"
                          "DAO=MODIFIER;PARAMETRE;PAR_NIV_ANA;5;VRAI;FAUX\n"
                          "DAO=MODIFIER;T;A;\"a;b\";FAUX;VRAI\n"
                          "DAO=RENOMMER;T;N;N2\n"
                          "DAO=RELATION_CASCADE;R1;T;U2;A;CODE\n"
                          "SQL=INSERT INTO T (N2) VALUES (9)\n"));
    TInterceptionMessages messages;
    EXPECT_EQ(executer(), TResultatMiseAJour::Effectuee);
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    TJetStore s(base);
    EXPECT_TRUE(s.tables().contains(QStringLiteral("U2")));
    EXPECT_FALSE(s.tables().contains(QStringLiteral("U")));
    // Column names are compared without regard to case. When none matches, an empty description
    // comes back, so the checks on `requis` and the default value fail rather than crash.
    auto colonneDe = [&](const QString& table, const QString& nom) {
        for (const TColonneJet& c : s.colonnes(table))
            if (c.nom.compare(nom, Qt::CaseInsensitive) == 0)
                return c;
        return TColonneJet{};
    };
    const TColonneJet x = colonneDe(QStringLiteral("PARAMETRE_COMPTA"), QStringLiteral("PAR_NIV_ANA"));
    EXPECT_TRUE(x.requis);
    EXPECT_EQ(x.defaut, QStringLiteral("5"));
    EXPECT_TRUE(colonneDe(QStringLiteral("PARAMETRE"), QStringLiteral("PAR_NIV_ANA")).defaut.isEmpty());
    // The insert gave only N2, so A holds the default set by the MODIFIER line, which shows that
    // the new default is applied to rows and not merely recorded.
    EXPECT_EQ(s.requete(QStringLiteral("SELECT A FROM T WHERE N2 = 9")).lignes.value(0).value(0).toString(),
              QStringLiteral("a;b"));
    bool relation = false;
    // The attributes are compared for equality, so both cascades must be set and no other flag.
    for (const TRelationJet& r : s.relations())
        relation = relation || (r.nom == u"R1" && r.attributs == (TRelationJet::MiseAJourEnCascade |
                                                                  TRelationJet::SuppressionEnCascade));
    EXPECT_TRUE(relation);
    // `Effectuee` alone would not reveal a DAO line that was merely logged as unavailable, since
    // the run goes on after one.
    EXPECT_FALSE(journal().contains(QStringLiteral("non disponible")));
    EXPECT_EQ(version(), QStringLiteral("311"));
}

// The version check of an open logical database against its family's script.
TEST_F(MiseAJourJet, VersionBaseAJour) {
    script(QStringLiteral("D_COMPTA=311\n#311\nSQL=INSERT INTO TRACE (TXT) VALUES (\"x\")\n"));
    TInterceptionMessages messages;
    // Never used directly, but it must stay alive: the version functions below find the open base
    // by its logical name.
    std::unique_ptr<TZuvDataBase> db =
        CreerDataBase(base, QStringLiteral("DB_D_COMPTA"), true, QString(), repBase, QString());
    // The name is matched without regard to case. A name with no open base, such as DB_TEMP, gives
    // 0 and shows nothing, as the empty message list checked later confirms.
    EXPECT_EQ(VersionBase(QStringLiteral("db_d_compta")), 310);
    EXPECT_EQ(VersionBase(QStringLiteral("DB_TEMP")), 0);
    // The base holds 310 and the script asks for 311, so the check fails until the upgrade has
    // run. The component opened before the upgrade then has to see the new number.
    EXPECT_FALSE(TMiseAJourBase::VerifierVersionBaseAJour(QStringLiteral("DB_D_COMPTA")));
    EXPECT_EQ(executer(), TResultatMiseAJour::Effectuee);
    EXPECT_TRUE(TMiseAJourBase::VerifierVersionBaseAJour(QStringLiteral("DB_D_COMPTA")));
    EXPECT_TRUE(messages.Textes().isEmpty());
    {
        TJetStore s(base);
        s.executer(QStringLiteral("DELETE * FROM VERSION"));
    }
    // An open base with no version row also gives 0, but this time with a message, which sets it
    // apart from a base that isn't open.
    EXPECT_EQ(VersionBase(QStringLiteral("DB_D_COMPTA")), 0);
    EXPECT_EQ(messages.Textes(), QStringList{QStringLiteral("Numéro de version de base de données erroné. "
                                                            "Impossible de mettre à jour (DB_D_COMPTA)")});
}

// A statement nested thousands of levels deep is refused like any failing SQL line: logged, the
// run goes on to the last version and no marker stays behind.
TEST_F(MiseAJourJet, InstructionTropImbriqueeJournalisee) {
    // The VALUES parenthesis and the 3000 inside it make 3001 levels around a single 1. The text
    // is balanced, so depth is the only reason to refuse it.
    const QString profonde = QStringLiteral("INSERT INTO T (N) VALUES (") +
                             QStringLiteral("(").repeated(3000) + u'1' + QStringLiteral(")").repeated(3000) +
                             u')';
    script(QStringLiteral("D_COMPTA=311\n#311\nSQL=") + profonde +
           QStringLiteral("\nSQL=INSERT INTO TRACE (TXT) VALUES (\"apres\")\n"));
    TInterceptionMessages messages;
    EXPECT_EQ(executer(), TResultatMiseAJour::Effectuee);
    EXPECT_TRUE(messages.Textes().isEmpty());
    EXPECT_EQ(version(), QStringLiteral("311"));
    EXPECT_EQ(colonne(base, QStringLiteral("SELECT TXT FROM TRACE")), QStringList{QStringLiteral("apres")});
    // The statement alone exceeds 6000 characters, so a failure prints only the start of the log.
    EXPECT_TRUE(journal().contains(QStringLiteral("parenthèses imbriquées")))
        << journal().left(2000).toStdString();
    EXPECT_TRUE(journal().contains(QStringLiteral("1 commande(s) en erreur")));
    EXPECT_FALSE(marqueurs());
}

// Steps run inside their block: a step's own committed block stays and its abandoned one goes,
// the run goes on after a failed step; a step that works on the file and stops the upgrade leaves
// the lines before it applied once, and the next upgrade goes on from it. Every failure line
// names the base, the block and the line; the stop is logged once.
TEST_F(MiseAJourJet, EtapesDansLeurBlocEtReprise) {
    script(QStringLiteral("D_COMPTA=312\n"
                          "#311\n"
                          "SQL=INSERT INTO TRACE (TXT) VALUES (\"311a\")\n"
                          "EXE=TEtapeBlocs\n"
                          "SQL=INSERT INTO TRACE (TXT) VALUES (\"311b\")\n"
                          "EXE=TEtapeFichier\n"
                          "SQL=INSERT INTO TRACE (TXT) VALUES (\"311c\")\n"
                          "#312\n"
                          "SQL=INSERT INTO TRACE (TXT) VALUES (\"312\")\n"));
    // Makes TEtapeFichier fail during the first run; it is cleared before the second so that the
    // same script can get past that line.
    traces().echecFichier = true;
    {
        TInterceptionMessages messages;
        EXPECT_EQ(executer(), TResultatMiseAJour::Interrompue);
        ASSERT_EQ(messages.Textes().size(), 1);
        EXPECT_EQ(
            messages.Textes().first(),
            QStringLiteral(
                "Mise à jour de la base (d_compta), version 311 : échec sur le fichier : colonne refusée "
                "-> EXE=TEtapeFichier"));
    }
    // The version stays at 310 although rows of block 311 remain, so the number alone doesn't tell
    // how far the block got.
    EXPECT_EQ(version(), QStringLiteral("310"));
    // The rows come back sorted: "bloc" was written between 311a and 311b. The abandoned block of
    // the same step left nothing.
    EXPECT_EQ(journalBase(),
              QStringList({QStringLiteral("311a"), QStringLiteral("311b"), QStringLiteral("bloc")}));
    const QString j = journal();
    EXPECT_EQ(j.count(QStringLiteral("échec sur le fichier")), 1) << j.toStdString();
    EXPECT_TRUE(j.contains(
        QStringLiteral("Mise à jour de la base (d_compta), version 311 : bloc abandonné -> EXE=TEtapeBlocs")))
        << j.toStdString();

    // The second run takes up block 311 at the step that failed. Starting the block again would
    // double 311a, 311b and bloc, while skipping it would lose 311c and fichier; each appears
    // exactly once.
    traces().echecFichier = false;
    EXPECT_EQ(executer(), TResultatMiseAJour::Effectuee);
    EXPECT_EQ(version(), QStringLiteral("312"));
    EXPECT_EQ(journalBase(),
              QStringList({QStringLiteral("311a"), QStringLiteral("311b"), QStringLiteral("311c"),
                           QStringLiteral("312"), QStringLiteral("bloc"), QStringLiteral("fichier")}));
    // Once the upgrade is complete, neither the record of the resume point nor the saved script
    // may remain, or a later upgrade could start from a stale position.
    EXPECT_TRUE(reprise().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(repDossier + QStringLiteral("/D_COMPTA.savscript")));
    EXPECT_FALSE(marqueurs());
}
