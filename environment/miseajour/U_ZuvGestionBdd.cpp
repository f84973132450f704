/*
 * Turns the names of Jet bases into MySQL schema, description-file and version-table names, and
 * creates the service tables of a schema. The naming functions work on text alone and touch no
 * database. Each table function first gets the engine through MoteurSQL, which throws EGestion for
 * a base that is not on a server, then creates its table if it is missing, so a repeated call
 * leaves an existing table as it was. ConnexionMariaDB stands apart: it opens its own connection
 * through the central client.
 */
#include "environment/miseajour/U_ZuvGestionBdd.h"

#include "data/U_AccesMoteur.h"
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/miseajour/U_MAJBase.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace ZuvGestionBdd {

// The word before the first "_" decides, whatever its case: "compta_0012" gives COMPTA, hence
// "compta.ini", shared by all dossiers. "prod_commun" gives PROD, which is not in the list, so the
// full name is kept: "prod_commun.ini".
QString NomFichierDescription(const QString& NomBaseDeDonnes) {
    const QString famille = NomBaseDeDonnes.section(u'_', 0, 0).toUpper();
    if (famille == u"COMPTA" || famille == u"SEPAIE" || famille == u"DSN")
        return famille.toLower() + QStringLiteral(".ini");
    return NomBaseDeDonnes + QStringLiteral(".ini");
}

// Cuts at the first "." so that an extension does not end up in the suffix: "D_COMPTA.MDB" is
// passed on as "D_COMPTA".
QString ObtenirNomTableVersionAvecSuffixe(const QString& NomBase) {
    return NomTableVersionAvecSuffixe(NomBase.section(u'.', 0, 0));
}

} // namespace ZuvGestionBdd

namespace ZuvGestionBddSQL {

namespace {

// The file name, whatever the separators of the path.
QString NomFichier(const QString& chemin) {
    // Outside Windows, QFileInfo takes a backslash for an ordinary character and would return the
    // whole path; with the replacement, "X:\base\D_DSN.mdb" gives "D_DSN.mdb".
    return QFileInfo(QString(chemin).replace(u'\\', u'/')).fileName();
}

// The engine of a base on a MySQL server; EGestion with the caller's text for any other base.
TZuvDAL& MoteurSQL(TZuvDataBase& base, const QString& erreur) {
    TZuvDAL* m = base.Moteur();
    if (!AccesMoteur::ConnexionServeur(m))
        throw EGestion(erreur);
    return *m;
}

QString ErreurMoteur(const QString& table) {
    return QStringLiteral(
               "Création de la table \"%1\" impossible !\r\nLe moteur ne correspond pas à un moteur SQL.")
        .arg(table);
}

// The existence test avoids a needless request, and the IF NOT EXISTS in the callers' statements
// covers a table that appears between the two. A table already there is not altered, even if its
// columns differ.
void CreerSiAbsente(TZuvDAL& m, const QString& table, const QString& creation) {
    if (!AccesMoteur::TableServeurExiste(m, table))
        AccesMoteur::EnvoyerRequete(m, creation);
}

} // namespace

// Compares the upper-case file name without extension, so case and folder do not matter. With
// DosCode "0012", "d_immo.mdb" gives "compta_0012" and "D_PAIE2023.mdb" gives "sepaie_0012_2023",
// the year being the four characters after the six of "D_PAIE".
QString ObtenirNomSchema(const QString& NomBaseJet, const QString& DosCode) {
    const QString fichier = NomFichier(NomBaseJet);
    const QString nom = fichier.section(u'.', 0, 0).toUpper();
    // C_PAIEZUV also starts with C but is not in the common schema: it matches none of the tests
    // below and comes back as its own name.
    if (nom.startsWith(u'C') && nom != u"C_PAIEZUV")
        return QStringLiteral("prod_commun");
    if (nom == u"D_COMPTA" || nom == u"D_IMMO" || nom == u"D_REVISION")
        return QStringLiteral("compta_") + DosCode;
    if (nom == u"D_DSN")
        return QStringLiteral("dsn_") + DosCode;
    // The year is read in the file name, never in its folder.
    if (nom.contains(QStringLiteral("D_PAIE")))
        return QStringLiteral("sepaie_%1_%2").arg(DosCode, fichier.mid(6, 4));
    return nom;
}

void CreerTableDescription(TZuvDataBase& ZuvDataBase, const QString& FichierDescription) {
    QFile f(QString(FichierDescription).replace(u'\\', u'/'));
    // Tested before the engine and before any request, so a missing file leaves no empty
    // description table behind.
    if (!f.exists())
        throw EGestion(QStringLiteral("Fichier \"%1\" non trouvé !").arg(FichierDescription));
    TZuvDAL& m = MoteurSQL(
        ZuvDataBase,
        QStringLiteral("Création de la table \"description\" impossible !\r\nLe moteur ne correspond pas à "
                       "un moteur SQL (%1).")
            .arg(FichierDescription));
    // The row is inserted just once, with the table: when the table exists, its stored text is
    // kept even if the file has changed since.
    if (AccesMoteur::TableServeurExiste(m, QStringLiteral("description")))
        return;
    AccesMoteur::EnvoyerRequete(
        m, QStringLiteral("CREATE TABLE IF NOT EXISTS `description` (`DESC_ID` int(11) NOT NULL "
                          "AUTO_INCREMENT, `DESC_BLOB` longblob, PRIMARY KEY (`DESC_ID`)) "
                          "ENGINE=MyISAM DEFAULT CHARSET=latin1;"));
    QString texte;
    for (const QString& ligne : LireFichierTexte(f.fileName()).split(QStringLiteral("\r\n")))
        texte += ligne + QStringLiteral("\r\n");
    // Splitting an empty text still gives one empty line, to which the loop adds a line end; an
    // empty file must be stored as an empty text.
    if (!f.size())
        texte.clear();
    // The text goes in as a literal escaped by the connector: quotes and backslashes stay.
    AccesMoteur::ExecuterServeur(m, QStringLiteral("INSERT INTO description (DESC_BLOB) VALUES ('%1')")
                                        .arg(AccesMoteur::EchapperServeur(m, texte)));
}

void CreerTableParametre(TZuvDataBase& ZuvDataBase) {
    TZuvDAL& m = MoteurSQL(ZuvDataBase, ErreurMoteur(QStringLiteral("parametre")));
    CreerSiAbsente(
        m, QStringLiteral("parametre"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS `parametre` (`PAR_ID` int(10) unsigned NOT NULL AUTO_INCREMENT, "
            "`PAR_SECTION` varchar(100) NOT NULL DEFAULT '', `PAR_ENTREE` varchar(100) NOT NULL "
            "DEFAULT '', `PAR_VAL` varchar(100) NOT NULL DEFAULT '', `PAR_MEMO` longtext DEFAULT NULL, "
            "`SOC_CODE` varchar(100) NOT NULL DEFAULT '', `COL_CODE` varchar(100) NOT NULL DEFAULT '', "
            "PRIMARY KEY (`PAR_ID`), KEY `PAR_SECTION` (`PAR_SECTION`,`PAR_ENTREE`)) ENGINE=MyISAM "
            "DEFAULT CHARSET=latin1;"));
}

void CreerTableModeleParam(TZuvDataBase& ZuvDataBase) {
    TZuvDAL& m = MoteurSQL(ZuvDataBase, ErreurMoteur(QStringLiteral("modele_param")));
    // AUTO_INCREMENT=2 makes the first row inserted without an explicit MPAR_ID get number 2.
    CreerSiAbsente(
        m, QStringLiteral("modele_param"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS `modele_param` (`MPAR_ID` int(10) unsigned NOT NULL "
            "AUTO_INCREMENT, `MPAR_SECTION` varchar(100) NOT NULL DEFAULT '', `MPAR_ENTREE` "
            "varchar(100) NOT NULL DEFAULT '', `MPAR_TYPE` varchar(100) NOT NULL DEFAULT '', "
            "`MPAR_VALDEF` varchar(255) NOT NULL DEFAULT '', `MPAR_AIDE` varchar(255) NOT NULL "
            "DEFAULT '', `MPAR_B_MODIF` tinyint(4) NOT NULL DEFAULT '0', `MPAR_B_COMMUN` tinyint(4) "
            "NOT NULL DEFAULT '0', PRIMARY KEY (`MPAR_ID`), KEY `MPAR_SECTION` (`MPAR_SECTION`), "
            "KEY `INDEX1` (`MPAR_SECTION`,`MPAR_ENTREE`)) ENGINE=MyISAM AUTO_INCREMENT=2 DEFAULT "
            "CHARSET=latin1;"));
}

void CreerTableVersion(TZuvDataBase& ZuvDataBase, const QString& NomTableVersion) {
    TZuvDAL& m = MoteurSQL(ZuvDataBase, ErreurMoteur(NomTableVersion));
    // Inside backquotes a backquote is written twice, so the name a`b becomes a``b in the
    // statement. The existence test takes the plain name, which is why both forms are kept.
    const QString nom = QString(NomTableVersion).replace(u'`', QLatin1String("``"));
    CreerSiAbsente(
        m, NomTableVersion,
        QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (`VER_NUM` int(11) DEFAULT '0', UNIQUE KEY `VER_NUM` "
                       "(`VER_NUM`)) ENGINE=MyISAM DEFAULT CHARSET=latin1;")
            .arg(nom));
}

bool ConnexionMariaDB(const QString& Login, const QString& Mdp, const QString& Serveur) {
    std::unique_ptr<TIConnexion> connexion = CreerDialogueYavClient<TIConnexion>(true);
    if (!connexion)
        throw EGestion(QStringLiteral("Impossible de dialoguer avec YavClient !"));
    // A failed connection throws with the client's full message, so a false result means that the
    // server answered and is not MariaDB. The connection object is released when the function
    // ends.
    if (!connexion->ConnectMaintenance(Login, Mdp, Serveur))
        throw EGestion(QStringLiteral("Erreur connexion Yav : ") + connexion->MessageErreurComplet());
    return connexion->IsMariaDb();
}

} // namespace ZuvGestionBddSQL
