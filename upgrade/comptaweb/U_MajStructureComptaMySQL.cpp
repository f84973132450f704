/*
 * Brings a dossier's web accounting base up to version 316, then repairs the dates of its
 * published entries. The stored version picks the blocks to run. For each one the builder turns
 * the declarative rows into SQL text, adds the few statements written in code and closes with the
 * block's version. The whole list is built before the first statement is sent, so the schema
 * reader answers for the base as it was, and the builder records the columns it queues itself.
 * Sending comes last, and the date repair follows only if the sending raised nothing.
 */
#include "upgrade/comptaweb/U_MajStructureComptaMySQL.h"

#include "accounting/copieweb/U_EnvoiWeb.h"
#include "data/U_AccesMoteur.h"
#include "data/U_InfoSchemaServeur.h"
#include "data/U_LitteralMySQL.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "platform/DateJour.h"

#include <QtCore/QRegularExpression>

namespace {

// A null pointer gives a null QString here, so an unused Champ, Definition or Suite becomes an
// empty text. Code that must know whether the field was given tests the pointer in the row, not
// the converted text.
QString texte(const char* s) {
    return QString::fromUtf8(s);
}

// CopierBanques puts the result in its VALUES list as it stands and adds no quotes of its own.
QString DateMySQL(const QDate& d) {
    // An empty date is the stores' zero date, as the web copy's readers know it.
    return FormaterDateMySQL(d.isValid() ? d : QDate(1899, 12, 30));
}

// The snapshot of the schema on the connected component, read table by table on first need.
class TSchemaServeur : public ISchemaComptaMySQL {
public:
    // Keeps a reference to the base, which must outlive this object.
    explicit TSchemaServeur(TZuvDataBase& base) : base_(base), info_(base) {}
    // Without a server connection the answer is false, and the test on the left keeps the engine
    // pointer from being dereferenced. For the builder, false means that the columns of the
    // table's definition are counted as added by this run.
    bool TableExiste(const QString& Table) override {
        TZuvDAL* m = base_.Moteur();
        return AccesMoteur::ConnexionServeur(m) && AccesMoteur::TableServeurExiste(*m, Table);
    }
    bool ChampExiste(const QString& Table, const QString& Champ) override {
        return info_.ChampMySQLExiste(Table, Champ);
    }
    // An absent column has length 0, and the length is asked for only once the column is known to
    // exist.
    int LongueurChamp(const QString& Table, const QString& Champ) override {
        return info_.ChampMySQLExiste(Table, Champ) ? info_.LongueurChamp(Table, Champ) : 0;
    }
    bool IndexExiste(const QString& Table, const QString& Index) override {
        return info_.IndexMySQLExiste(Table, Index);
    }

private:
    TZuvDataBase& base_;
    // One reader serves the whole construction, so the builder's questions are all put to the same
    // view of the schema.
    TInfoSchemaMySQL info_;
};

// The integer of the first column of the first row of a query on the web base (0 without row):
// straight on the connection on MySQL, as every opening asks it, else through a query dataset.
int EntierBaseWeb(TZuvDataBase& base, const QString& sql) {
    // With no row, value(0) gives a default row and then a default field, whose toInt is 0. A text
    // that is not an integer gives 0 as well. For the version this means that the catch-up starts
    // from the first block.
    if (TZuvDAL* m = base.Moteur(); AccesMoteur::ConnexionServeur(m))
        return AccesMoteur::LignesServeur(*m, sql).value(0).value(0).toInt();
    // The emptiness test comes before the field is read, so that a result without row gives 0 as
    // on the direct path.
    auto q = CreerObjetRequeteDAL(base, sql);
    return q->IsEmpty() ? 0 : q->Fields(0)->AsInteger();
}

// Reads the dossier's bank accounts from the Jet base, not from the web base. Construire receives
// this function uncalled and runs it only when block 296 is queued, so a base already past that
// block costs no read of BANQUE. An empty table gives an empty list.
std::vector<TBanqueJet> BanquesJet() {
    std::vector<TBanqueJet> banques;
    auto q = CreerObjetRequete(kDCompta, QStringLiteral("SELECT * FROM BANQUE"));
    for (q->First(); !q->Eof(); q->Next()) {
        // Declared inside the loop so that each account starts from the defaults of TBanqueJet;
        // the move at the end of the loop would otherwise leave emptied texts behind for the next
        // row.
        TBanqueJet b;
        b.BQE_CODE = EntierChamp(*q, "BQE_CODE");
        b.TIER_CODE = EntierChamp(*q, "TIER_CODE");
        b.BQE_LIB = TexteChamp(*q, "BQE_LIB");
        b.BQE_DOM = TexteChamp(*q, "BQE_DOM");
        b.BQE_ETAB = TexteChamp(*q, "BQE_ETAB");
        b.BQE_GUICHET = TexteChamp(*q, "BQE_GUICHET");
        b.BQE_CPT = TexteChamp(*q, "BQE_CPT");
        b.BQE_REGL = TexteChamp(*q, "BQE_REGL");
        b.BQE_NUM_VOIE = TexteChamp(*q, "BQE_NUM_VOIE");
        b.BQE_NAT_VOIE = TexteChamp(*q, "BQE_NAT_VOIE");
        b.BQE_HAMEAU = TexteChamp(*q, "BQE_HAMEAU");
        b.BQE_CPLT = TexteChamp(*q, "BQE_CPLT");
        b.BQE_POSTAL = TexteChamp(*q, "BQE_POSTAL");
        b.BQE_BUREAU = TexteChamp(*q, "BQE_BUREAU");
        b.BQE_IBAN = TexteChamp(*q, "BQE_IBAN");
        b.BQE_SWIFT = TexteChamp(*q, "BQE_SWIFT");
        b.BQE_RUM = TexteChamp(*q, "BQE_RUM");
        // Dates stay as QDate here; an invalid one is turned into 30/12/1899 only when
        // CopierBanques writes it.
        b.BQE_DATE_RUM = DateChamp(*q, "BQE_DATE_RUM");
        b.BQE_DATE_FRST = DateChamp(*q, "BQE_DATE_FRST");
        banques.push_back(std::move(b));
    }
    return banques;
}

} // namespace

// The date must be valid: an invalid QDate returns 0 for year, month and day. The caller sees to
// this by selecting only entries whose ECR_QUOREL is above 0. An entry that was never copied to
// the web matches no ECR_CODE_MDB, and its statement then changes nothing.
QString RequeteDateQuorel(int EcrCode, const QDate& Date) {
    // The parts are not padded to two digits, which MySQL accepts in a delimited date. Entry 15
    // dated 7 March 2024 gives DATE(CONCAT('2024','-', '3','-', '7')) with ECR_CODE_MDB = 15. The
    // chained replacements cannot disturb each other, as the inserted values are plain numbers.
    return QStringLiteral("UPDATE ECRITURE SET ECR_QUOREL = DATE(CONCAT('%1','-', '%2','-', '%3')) WHERE "
                          "(ECR_CODE_MDB = %4)")
        .arg(Date.year())
        .arg(Date.month())
        .arg(Date.day())
        .arg(EcrCode);
}

// Only the reference to the schema is kept, so the schema object must live until Construire has
// returned. The client-access mode affects a single kind of row, ParQuorel.
TRequetesStructureComptaMySQL::TRequetesStructureComptaMySQL(ISchemaComptaMySQL& Schema, bool ModeAccesClient)
    : schema_(Schema), modeAccesClient_(ModeAccesClient) {}

// IGNORE skips a code already present under the primary key, so a repeated run adds no duplicate,
// but it does not refresh the label of an existing code either. In the table created by block 295
// the code holds 4 characters and the label 50; with IGNORE a longer value is cut with a warning
// instead of being refused.
void TRequetesStructureComptaMySQL::AjouterFonctionMySQL(const QString& Code, const QString& Libelle) {
    requetes_ << QStringLiteral("insert ignore into fonction (fonc_code, fonc_lib) values (\"%1\", \"%2\")")
                     .arg(LitteralTexteMySQL(Code), LitteralTexteMySQL(Libelle));
}

// Only queues the statement: version_ tells where the base will stand once the list has been sent,
// not what the server holds now. It has to be the last statement of its block, because the next
// run skips every block up to the stored number.
void TRequetesStructureComptaMySQL::EcrireVersionMySQL(int Version) {
    requetes_ << QStringLiteral("UPDATE VERSION SET VER_NUM = %1").arg(Version);
    version_ = Version;
}

// Upper case joins the two spellings used in the list of statements: the table created as
// "unite_compte" and later altered as "UNITE_COMPTE" both give keys such as
// "UNITE_COMPTE.UN_CODE". Without it, a column recorded under one spelling would be taken for
// absent under the other.
QString TRequetesStructureComptaMySQL::Cle(const QString& table, const QString& champ) {
    return table.toUpper() + u'.' + champ.toUpper();
}

// Columns queued by this run are looked up first, since the schema reader cannot know of them
// until the list has been sent.
bool TRequetesStructureComptaMySQL::ChampExiste(const QString& table, const QString& champ) {
    return champsAjoutes_.contains(Cle(table, champ)) || schema_.ChampExiste(table, champ);
}

// A column recorded by this run answers with its recorded length, even when that is 0 (not a
// varchar, or added by an ALTER whose definition is not parsed). A Longueur row on such a column
// therefore queues its MODIFY, which does no harm. The record is not updated when a MODIFY is
// queued.
int TRequetesStructureComptaMySQL::LongueurChamp(const QString& table, const QString& champ) {
    const auto it = champsAjoutes_.constFind(Cle(table, champ));
    return it != champsAjoutes_.cend() ? *it : schema_.LongueurChamp(table, champ);
}

// Turns one row of the list into zero, one or two statements. Each decision rests on the schema
// before the run together with the columns queued so far, so rows must arrive in the order in
// which they will be executed.
void TRequetesStructureComptaMySQL::AjouterOrdre(const TOrdreStructure& o) {
    const QString table = texte(o.Table), champ = texte(o.Champ), definition = texte(o.Definition),
                  suite = texte(o.Suite);
    switch (o.Genre) {
    case TGenreOrdreStructure::CreerTable:
        // Columns are recorded only when the table is really going to be created. An existing
        // table is left as it is by IF NOT EXISTS and may lack some columns of the definition, so
        // the later AjouterChamp and Longueur rows must go on asking the schema about it.
        if (!schema_.TableExiste(table)) {
            // "`NAME` type" at the head of each column of the definition.
            static const QRegularExpression colonne(
                QStringLiteral("(?:^|, )`(\\w+)` (\\w+)(?:\\((\\d+)\\))?"));
            // Each match is a backquoted name at the start or after a comma and a space, followed
            // by its type. A part such as ", KEY `ECR` (" is passed over, because KEY stands
            // before the backquote. A definition written with other spacing would leave its
            // columns unrecorded.
            for (auto it = colonne.globalMatch(definition); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                // This local flag hides the helper function of the same name inside the loop.
                const bool texte = m.captured(2).compare(QStringLiteral("varchar"), Qt::CaseInsensitive) == 0;
                // In DOCUMENT_COMPTE, "`DCPT_LIB` varchar(40)" records 40, so on a new base block
                // 299 finds 40 instead of 200 and widens the column. "`DCPT_CODE` int(11)" records
                // 0: the 11 is a display width, not a text length.
                champsAjoutes_.insert(Cle(table, m.captured(1)), texte ? m.captured(3).toInt() : 0);
            }
        }
        // Queued even when the table exists, since the server then does nothing. A Suite replaces
        // the default table options entirely, so it must name the engine and the character set
        // itself, as the row of WUSER_DROIT does.
        requetes_ << QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (%2) %3")
                         .arg(table, definition,
                              o.Suite ? suite : QStringLiteral("ENGINE=MyISAM DEFAULT CHARSET=latin1"));
        break;
    // When the column is there, Suite is skipped with it. That protects existing data: LE_VAL_ECR
    // is filled from LE_VAL only when it is created, and a later run does not overwrite it. The
    // table must already exist or be created by an earlier row, because an absent table also
    // answers "absent" for the column and the ALTER would be refused.
    case TGenreOrdreStructure::AjouterChamp: {
        // A column is added once: the snapshot does not see what this run has queued.
        if (ChampExiste(table, champ))
            break;
        // Length 0 stands for "not known": the definition is not parsed here, even for a VARCHAR.
        champsAjoutes_.insert(Cle(table, champ), 0);
        // The definition may carry a second clause of the same ALTER. TVA_ID is added with "ADD
        // UNIQUE KEY" in one statement because MySQL refuses an AUTO_INCREMENT column that is not
        // a key, so the two cannot be split.
        requetes_ << QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(table, champ, definition);
        // This statement fills or corrects the column just added, so it has to follow the ALTER.
        if (o.Suite)
            requetes_ << suite;
        break;
    }
    case TGenreOrdreStructure::Longueur:
        // Any difference counts, in either direction. With a target of 50, LE_LIB at 30 queues a
        // MODIFY and LE_LIB at 50 queues nothing; an absent column is passed over without being
        // created.
        if (ChampExiste(table, champ) && LongueurChamp(table, champ) != definition.toInt())
            requetes_ << QStringLiteral("ALTER TABLE %1 MODIFY %2 VARCHAR(%3)").arg(table, champ, definition);
        break;
    // Champ is the name of the index. Without Definition the index is left unnamed in the SQL and
    // MySQL names it after its column, which is how the next run finds it under Champ. Only the
    // name is compared, not the indexed columns. Queued indexes are not recorded as columns are,
    // so the list must not ask for the same index twice.
    case TGenreOrdreStructure::Index:
        if (!schema_.IndexExiste(table, champ))
            requetes_
                << (o.Definition
                        ? QStringLiteral("ALTER TABLE %1 ADD INDEX %2 (%3)").arg(table, champ, definition)
                        : QStringLiteral("ALTER TABLE %1 ADD INDEX (%2)").arg(table, champ));
        break;
    case TGenreOrdreStructure::SiChampExiste:
        // ChampExiste also sees columns queued earlier in the run: when block 295 adds HLE_REGL,
        // block 297 still queues its conversion of that column. Where the column is absent, the
        // UPDATE would be refused and would stop the whole sending.
        if (ChampExiste(table, champ))
            requetes_ << suite;
        break;
    case TGenreOrdreStructure::Toujours:
        // Nothing is checked here, so the statement must be repeatable by itself and its columns
        // must exist by then. The one on PAR_CHOIX_SAISIE changes only NULL values. It is a row of
        // its own, not the Suite of the ADD, so that it also runs where the column was already
        // present.
        requetes_ << suite;
        break;
    // There are four outcomes. An existing column is set to 0 in client access and left alone
    // otherwise. A missing column is added, then set to 0 in client access and to 1 otherwise.
    case TGenreOrdreStructure::ParQuorel:
        // In client access the web publication is reset; a new column gets the program's value.
        if (ChampExiste(table, champ)) {
            if (modeAccesClient_)
                requetes_ << QStringLiteral("UPDATE %1 SET %2 = 0").arg(table, champ);
        } else {
            // The UPDATE is needed because the definition's default of 0 would otherwise stay in
            // the existing rows outside client access. The new column is not put in
            // champsAjoutes_; no later row names it, and one that did would need it recorded as
            // AjouterChamp does.
            requetes_
                << QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(table, champ, definition)
                << QStringLiteral("UPDATE %1 SET %2 = %3").arg(table, champ).arg(modeAccesClient_ ? 0 : 1);
        }
        break;
    }
}

// Replaces the web bank list as a whole: emptying the table first makes the copy repeatable
// without duplicates, and with no account the table is left empty. The inserts name the RUM
// columns that block 295 adds, so this copy cannot come before that block.
void TRequetesStructureComptaMySQL::CopierBanques(const std::vector<TBanqueJet>& banques) {
    requetes_ << QStringLiteral("delete from banque");
    for (const TBanqueJet& b : banques) {
        // Two lists are needed because tier_code stands between the two groups of texts in the
        // column list. Six placeholders fill 19 columns: one code, six texts, tier_code, nine
        // texts and two dates. The order of the pointers must follow the column names, or values
        // would silently land in the wrong column.
        QStringList textes;
        for (const QString* t :
             {&b.BQE_LIB, &b.BQE_DOM, &b.BQE_ETAB, &b.BQE_GUICHET, &b.BQE_CPT, &b.BQE_REGL})
            textes << ChaineMySQL(*t);
        QStringList adresse;
        // These nine texts match bqe_num_voie to bqe_rum, in that order.
        for (const QString* t : {&b.BQE_NUM_VOIE, &b.BQE_NAT_VOIE, &b.BQE_HAMEAU, &b.BQE_CPLT, &b.BQE_POSTAL,
                                 &b.BQE_BUREAU, &b.BQE_IBAN, &b.BQE_SWIFT, &b.BQE_RUM})
            adresse << ChaineMySQL(*t);
        requetes_ << QStringLiteral(
                         "insert into banque (bqe_code, bqe_lib, bqe_dom, bqe_etab, bqe_guichet, bqe_cpt, "
                         "bqe_regl, tier_code, bqe_num_voie, bqe_nat_voie, bqe_hameau, bqe_cplt, bqe_postal, "
                         "bqe_bureau, bqe_iban, bqe_swift, bqe_rum, bqe_date_rum, bqe_date_frst) values "
                         "(%1, %2, %3, %4, %5, %6)")
                         // One replacement pass: a "%n" inside a text stays as it is.
                         .arg(QString::number(b.BQE_CODE), textes.join(QStringLiteral(", ")),
                              QString::number(b.TIER_CODE), adresse.join(QStringLiteral(", ")),
                              DateMySQL(b.BQE_DATE_RUM), DateMySQL(b.BQE_DATE_FRST));
    }
}

// Works out the full list without sending anything. A stored version of 310 queues blocks 311 to
// 316, 0 queues all of them and 316 none. The list is not cleared first, so a second call on the
// same object would add to it.
void TRequetesStructureComptaMySQL::Construire(int Version,
                                               const std::function<std::vector<TBanqueJet>()>& Banques) {
    // When no block is queued, VersionCourante then returns the stored version unchanged.
    version_ = Version;
    const std::span<const TOrdreStructure> ordres = OrdresStructureComptaMySQL();
    for (const int bloc : BlocsStructureComptaMySQL()) {
        // The block equal to the stored version is skipped too, since that number is written only
        // at the end of its block.
        if (Version >= bloc)
            continue;
        // The whole list is scanned for each block, so rows are grouped by their Bloc number and
        // keep their relative order inside it. A row whose number is not among the blocks is never
        // queued.
        for (const TOrdreStructure& o : ordres)
            if (o.Bloc == bloc)
                AjouterOrdre(o);
        // Block 296 has no declarative row; the copy is all it does besides its version. An empty
        // function is accepted and counts as a dossier without bank account.
        if (bloc == 296)
            CopierBanques(Banques ? Banques() : std::vector<TBanqueJet>());
        // These inserts need the table FONCTION, which block 295 creates where it is missing.
        if (bloc == 301) {
            AjouterFonctionMySQL(QStringLiteral("OECH"), QStringLiteral("Echéancier"));
            AjouterFonctionMySQL(QStringLiteral("OEBA"), QStringLiteral("Edition des balances âgées"));
            AjouterFonctionMySQL(QStringLiteral("OEB1"), QStringLiteral("Edition des balances générales"));
            AjouterFonctionMySQL(QStringLiteral("OEGL"), QStringLiteral("Edition du grand livre"));
            AjouterFonctionMySQL(QStringLiteral("OTIE"), QStringLiteral("Tiers"));
            AjouterFonctionMySQL(QStringLiteral("OPCC"),
                                 QStringLiteral("Visualisation complète du plan comptable"));
        }
        // A separate block lets a base already stored at 301 receive this code, as block 301 is
        // not run on it again.
        if (bloc == 302)
            AjouterFonctionMySQL(QStringLiteral("OTAB"), QStringLiteral("Tableau de bord"));
        // Queued after the statements written in code as well as after the declarative rows.
        // Placed above them, a refused insert would leave its block marked as done.
        EcrireVersionMySQL(bloc);
    }
}

// Does two separate jobs. The structure is caught up only when the stored version is behind, while
// the test for the date repair is made on each call, even on a current base. The structure comes
// first so that the index on ECR_CODE_MDB, added by block 311, is there for the UPDATEs of the
// repair, which search on that column.
void MettreAJourStructureComptaMySQL(TZuvDataBase& DataBase) {
    // The first row's version; 0 when the table has no row.
    const int version = EntierBaseWeb(DataBase, QStringLiteral("SELECT VER_NUM FROM VERSION WHERE (0 = 0)"));
    // A base at 316 or above gets no structure statement, and a higher number is not lowered.
    if (version < DerniereVersionComptaMySQL) {
        // Created before the builder that refers to it, and so destroyed after it. It serves this
        // single run: once the statements are sent, its answers no longer describe the base.
        TSchemaServeur schema(DataBase);
        TRequetesStructureComptaMySQL requetes(schema, DataModuleBDDCommun().ModeAccesClient);
        // BanquesJet is passed as a function, not called here.
        requetes.Construire(version, BanquesJet);
        // The blocks' DDL commits what precedes it: a refused statement leaves VERSION on the last
        // block applied, and the next run, reading the schema again, adds only what is missing.
        SousDelaisReglagesBaseWeb(DataBase, [&] {
            EnvoyerSurBaseWebOuLever(DataBase, QStringLiteral("Mise à jour de la structure"),
                                     requetes.Requetes());
        });
    }

    // Dates of the entries published on the web, while no web entry has one.
    if (EntierBaseWeb(DataBase,
                      QStringLiteral("select count(ecr_code) as nb from ecriture where (ecr_quorel > 0)")) !=
        0)
        return;
    // Reached only when no web entry has a date above 0, so dates already on the web are not
    // overwritten. The filter keeps undated Jet entries out, as they would give RequeteDateQuorel
    // no date to write.
    auto jet = CreerObjetRequete(
        kDCompta, QStringLiteral("SELECT ECR_CODE, ECR_QUOREL FROM ECRITURE WHERE (ECR_QUOREL > 0)"));
    // Without a dated entry there is nothing to repair, and no batch is opened on the web base.
    if (jet->IsEmpty())
        return;
    // The Jet rows are read to the end before anything is sent, with one UPDATE for each entry.
    QStringList dates;
    for (jet->First(); !jet->Eof(); jet->Next())
        dates << RequeteDateQuorel(jet->FieldByName(QStringLiteral("ECR_CODE"))->AsInteger(),
                                   JourEnDate(jet->FieldByName(QStringLiteral("ECR_QUOREL"))->AsDateTime()));
    SousDelaisReglagesBaseWeb(DataBase, [&] {
        EnvoyerSurBaseWebOuLever(DataBase, QStringLiteral("Dates des écritures publiées"), dates);
    });
}
