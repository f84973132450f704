// Deposit portal, GED, management-export, payroll and tele-declaration wrappers: forwarding and
// conversions, defaults after failures, the GED storage object, the payroll's log lines.
#include "FixtureYav.h"

#include "environment/yavclient/U_DonneesVarlo.h"

#include <any>
#include <functional>

namespace {

using Services = FixtureYav;

// The payroll wrapper with its five getters.
class TPaieTest : public TZuvPaieYavClientBase {
public:
    TPaieTest() : TZuvPaieYavClientBase(QStringLiteral("TPaieTest")) {}
    // These members are public so a test can change one before the first connection. ADM and
    // mdp-paie match the collaborator added in SetUp, and one test sets MotDePasse to "faux" to
    // make the connection fail.
    QString Utilisateur = L("ADM"), MotDePasse = L("mdp-paie"), Adresse, NomBase, CodeDossier = L("D1");

protected:
    // The getters read the members at call time, so a value changed after construction still
    // reaches the next connection or dossier selection.
    QString GetUtilisateur() override { return Utilisateur; }
    QString GetMotDePasse() override { return MotDePasse; }
    QString GetAdresse() override { return Adresse; }
    QString GetNomBase() override { return NomBase; }
    QString GetCodeDossier() override { return CodeDossier; }
};

// One forwarding operation: the call on a fresh wrapper (its result as text, its full error
// text in `complet`), the component operation and arguments expected, the answer programmed
// and the results with that answer and when the service raises.
struct TransmissionService {
    const char* nom;
    std::function<QString(QString& complet)> appeler;
    // Key of the form "Service.Method". It is used both to program or break the answer and to look
    // up the recorded calls, so it must be spelled the same in both uses.
    QString operation;
    // The recorded arguments are compared as text: numbers in decimal, booleans as "true" or
    // "false", and a date as in "20260305" for 5 March 2026.
    QStringList arguments;
    // std::any keeps the exact type it is given and converts nothing, so an entry has to hold the
    // type of the operation's answer: true for a bool, 1 for an int,
    // std::optional<TZuvDocument>(doc) rather than doc.
    std::any reponse; // empty: the double's own answer
    // Both are text, so that operations returning booleans, numbers, strings and lists share one
    // table. The second is what the wrapper must give back when the service raises.
    QString resultat, defaut;
};

// W is named by the caller and F is deduced from the lambda. The wrapper is built inside the
// returned function, so each call starts without an earlier error or connection, and after the
// double has been programmed.
template <class W, class F> std::function<QString(QString&)> sur(F f) {
    return [f](QString& complet) {
        W w;
        // The call must come before MessageErreurComplet is read, and both before w is destroyed
        // on return. That is why the result is held in r.
        const QString r = f(w);
        complet = w.MessageErreurComplet();
        return r;
    };
}

// Table shared by the two tests that follow: one runs every entry with its answer, the other makes
// the same operations raise. An entry added here is covered by both, so it needs its result and
// its failure default. In these texts b gives "1" or "0" and n gives the number.
std::vector<TransmissionService> transmissionsServices() {
    using V = TVarloYavBase;
    using G = TRecupZuvGedBase;
    using X = TLiaisonXumBase;
    using W = TZuvWSVOVUzoBase;
    // Four different values, so two arguments swapped on the way to the component make the
    // comparison fail. These credentials are not the registered ones; the entries that use them
    // succeed because the answer true is programmed.
    const QStringList connexion{L("u"), L("p"), L("a"), L("b")};
    // The two fields set here are the ones visible in the table: DocNom comes back from
    // RecupererInfoDocument, and ModifierDocument is expected to record "3" then "Facture".
    TZuvDocument doc;
    doc.ArbogedId = L("3");
    doc.DocNom = L("Facture");
    return {
        // deposit portal
        {"Varlo.Connecter", sur<V>([](V& w) { return b(w.Connecter(L("u"), L("p"), L("a"), L("b"))); }),
         L("Varlo.Connect"), connexion, true, L("1"), L("0")},
        {"Varlo.ConnecterService",
         sur<V>([](V& w) { return b(w.ConnecterService(L("u"), L("p"), L("a"), L("b"))); }),
         L("Varlo.ConnectService"), connexion, true, L("1"), L("0")},
        {"Varlo.DefinirCodeDossier",
         sur<V>([](V& w) { return b(w.DefinirCodeDossier(L("D1"), L("S1"))); }),
         L("Varlo.SetCodeDossier"),
         {L("D1")},
         true,
         L("1"),
         L("0")},
        {"Varlo.DefinirCodeDossier par SIRET",
         sur<V>([](V& w) { return b(w.DefinirCodeDossier({}, L("S1"))); }),
         L("Varlo.SetCodeDossierFromSiret"),
         {L("S1")},
         true,
         L("1"),
         L("0")},
        {"Varlo.DeposerDocument",
         sur<V>([](V& w) { return b(w.DeposerDocument(L("f.pdf"), QVariant(3))); }),
         L("Varlo.stockDocument"),
         {L("f.pdf"), L("3|Achats")},
         true,
         L("1"),
         L("0")},
        {"Varlo.DeposerDocumentDecoupe",
         sur<V>([](V& w) { return b(w.DeposerDocumentDecoupe(L("n.pdf"), QVariant(L("3")), L("/rep"))); }),
         L("Varlo.StockDocumentDecoupeOK"),
         {L("n.pdf"), L("3|Achats"), L("/rep")},
         true,
         L("1"),
         L("0")},
        {"Varlo.SupprimerDocument",
         sur<V>([](V& w) { return b(w.SupprimerDocument(12)); }),
         L("Varlo.supprimeDocument"),
         {L("12")},
         true,
         L("1"),
         L("0")},
        {"Varlo.LibererDocument",
         sur<V>([](V& w) {
             // The id does not fit in 32 bits (the unsigned limit is 4294967295), so a narrowing
             // to int anywhere on the way would change the recorded "5000000000". The method
             // returns nothing, hence the empty text for both outcomes.
             w.LibererDocument(5000000000LL);
             return QString();
         }),
         L("Varlo.libereDocument"),
         {L("5000000000")},
         true,
         {},
         {}},
        {"Varlo.ReserverDocument",
         sur<V>([](V& w) { return b(w.ReserverDocument(7)); }),
         L("Varlo.reserveDocument"),
         {L("7")},
         true,
         L("1"),
         L("0")},
        {"Varlo.RecupererOCRDocument",
         sur<V>([](V& w) { return w.RecupererOCRDocument(7, L("/c")); }),
         L("Varlo.getOCRDocument"),
         {L("7"), L("/c")},
         L("texte lu"),
         L("texte lu"),
         {}},
        {"Varlo.TransfertDocumentEnGed",
         sur<V>(
             [](V& w) { return n(w.TransfertDocumentEnGed(12, 34, QDate(2026, 3, 5), L("Nom"), L("/c"))); }),
         L("Varlo.transfertDocumentEnGed"),
         {L("12"), L("34"), L("Nom"), L("20260305"), L("/c")},
         {},
         L("4567"),
         L("-1")},
        {"Varlo.ExtraireDocument",
         sur<V>([](V& w) { return w.ExtraireDocument(9, L("/c")); }),
         L("Varlo.getDocument"),
         {L("9"), L("/c")},
         L("/tmp/x.pdf"),
         L("/tmp/x.pdf"),
         {}},
        {"Varlo.ActiverLogs",
         sur<V>([](V& w) {
             // Called with the file alone, the portal wrapper is expected to send "true" as second
             // argument, whereas the GED entry further down expects "false" for the same kind of
             // call.
             w.ActiverLogs(L("/l.rpt"));
             return QString();
         }),
         L("Varlo.setLog"),
         {L("/l.rpt"), L("true")},
         true,
         {},
         {}},
        // GED
        {"Ged.Connecter", sur<G>([](G& w) { return b(w.Connecter(L("u"), L("p"), L("a"), L("b"))); }),
         L("Ged.Connect"), connexion, true, L("1"), L("0")},
        {"Ged.ConnecterService",
         sur<G>([](G& w) { return b(w.ConnecterService(L("u"), L("p"), L("a"), L("b"))); }),
         L("Ged.ConnectService"), connexion, true, L("1"), L("0")},
        {"Ged.DefinirCodeDossier",
         sur<G>([](G& w) { return b(w.DefinirCodeDossier(L("D1"))); }),
         L("Ged.SetCodeDossier"),
         {L("D1")},
         true,
         L("1"),
         L("0")},
        {"Ged.CreerExercice",
         sur<G>([](G& w) { return w.CreerExercice(L("31/12/2026"), L("01/01/2026")); }),
         L("Ged.creerExercice"),
         {L("31/12/2026"), L("01/01/2026")},
         L("2026"),
         L("2026"),
         {}},
        {"Ged.RecupererAnneeExercice",
         sur<G>([](G& w) { return w.RecupererAnneeExercice(L("15/06/2026")); }),
         L("Ged.getCodeExerciceFromDate"),
         {L("15/06/2026")},
         L("2026"),
         L("2026"),
         {}},
        {"Ged.RecupererLibelleAvecArboId",
         sur<G>([](G& w) { return w.RecupererLibelleAvecArboId(L("12")); }),
         L("Ged.getLibelleFromArbogedid"),
         {L("12")},
         L("Achats"),
         L("Achats"),
         {}},
        {"Ged.TrouverDocument",
         sur<G>([](G& w) { return w.TrouverDocument(77); }),
         L("Ged.getDocument"),
         {L("77")},
         L("/g.pdf"),
         L("/g.pdf"),
         {}},
        {"Ged.RecupererDocumentCrypte",
         sur<G>([](G& w) { return w.RecupererDocumentCrypte(77); }),
         L("Ged.getDocumentCrypte"),
         {L("77")},
         L("/g.bin"),
         L("/g.bin"),
         {}},
        {"Ged.RecupererInfoDocument",
         sur<G>([](G& w) {
             // The optional is turned into "<nil>" when empty, which keeps "no document" apart
             // from a document whose name is empty.
             const std::optional<TZuvDocument> d = w.RecupererInfoDocument(L("77"));
             return d ? d->DocNom : L("<nil>");
         }),
         L("Ged.RecupererInfoDocument"),
         {L("77")},
         std::optional<TZuvDocument>(doc),
         L("Facture"),
         L("<nil>")},
        {"Ged.ModifierDocument",
         sur<G>([doc](G& w) { return b(w.ModifierDocument(doc)); }),
         L("Ged.ModifierDocument"),
         {L("3"), L("Facture")},
         true,
         L("1"),
         L("0")},
        {"Ged.AffecterCritere",
         sur<G>([](G& w) { return b(w.AffecterCritere(77, L("c"), L("v"))); }),
         L("Ged.AffecterCritere"),
         {L("77"), L("c"), L("v")},
         true,
         L("1"),
         L("0")},
        {"Ged.GetDocumentsAvecFiltreCritere",
         sur<G>([](G& w) { return w.GetDocumentsAvecFiltreCritere(L("a=1")).join(u'|'); }),
         L("Ged.GetDocumentsAvecFiltreCritere"),
         {L("a=1")},
         QStringList{L("1"), L("2")},
         L("1|2"),
         {}},
        {"Ged.ActiverLogs",
         sur<G>([](G& w) { return b(w.ActiverLogs(L("/l.rpt"))); }),
         L("Ged.setLog"),
         {L("/l.rpt"), L("false")},
         true,
         L("1"),
         L("0")},
        // management export
        {"Xum.Connecter", sur<X>([](X& w) { return b(w.Connecter(L("u"), L("p"), L("a"), L("b"))); }),
         L("Xum.Connect"), connexion, true, L("1"), L("0")},
        {"Xum.DefinirCodeDossier",
         sur<X>([](X& w) { return b(w.DefinirCodeDossier(L("D1"))); }),
         L("Xum.SetCodeDossier"),
         {L("D1")},
         true,
         L("1"),
         L("0")},
        {"Xum.VerifierXumActif",
         sur<X>([](X& w) { return b(w.VerifierXumActif()); }),
         L("Xum.isXumConfigure"),
         {},
         true,
         L("1"),
         L("0")},
        {"Xum.VerifierDossierDansXum",
         sur<X>([](X& w) { return b(w.VerifierDossierDansXum()); }),
         L("Xum.isXumDossierExiste"),
         {},
         true,
         L("1"),
         L("0")},
        {"Xum.AjouterCompteXum",
         sur<X>([](X& w) { return n(w.AjouterCompteXum(L("411"), L("Client"))); }),
         L("Xum.AjouteCompteComptable"),
         {L("411"), L("Client")},
         1,
         L("1"),
         L("-1")},
        {"Xum.Appliquer",
         sur<X>([](X& w) { return b(w.Appliquer()); }),
         L("Xum.Applique"),
         {},
         true,
         L("1"),
         L("0")},
        {"Xum.CreerFichierJSON",
         sur<X>([](X& w) { return n(w.CreerFichierJSON(L("/r"), L("01/01/2026"), L("31/01/2026"), true)); }),
         L("Xum.EcrituresComptablesExport"),
         {L("/r"), L("01/01/2026"), L("31/01/2026"), L("true")},
         3,
         L("3"),
         L("-1")},
        {"Xum.RecupererExportDate",
         sur<X>([](X& w) { return w.RecupererExportDate(); }),
         L("Xum.getExportDate"),
         {},
         L("20260101"),
         L("20260101"),
         {}},
        {"Xum.RecupererDateDernierExport",
         sur<X>([](X& w) { return w.RecupererDateDernierExport(); }),
         L("Xum.dateHeureLastExport"),
         {},
         L("202601011200"),
         L("202601011200"),
         {}},
        {"Xum.EnvoyerExportDate",
         sur<X>([](X& w) { return n(w.EnvoyerExportDate(L("20260201"))); }),
         L("Xum.setExportDate"),
         {L("20260201")},
         0,
         L("0"),
         L("-1")},
        // payroll
        {"Paie.Connecter", sur<TPaieTest>([](TPaieTest& w) -> QString {
             // The connection result is stored first because C++ does not fix which operand of +
             // is evaluated first. The text then holds both facts: "11" is accepted and connected,
             // "00" is refused and not connected.
             const bool r = w.Connecter(L("u"), L("p"), L("a"), L("b"));
             return b(r) + b(w.EstConnecte());
         }),
         L("Paie.Connect"), connexion, true, L("11"), L("00")},
        // tele-declaration
        {"WSVovUzo.Connecter", sur<W>([](W& w) { return b(w.Connecter(L("u"), L("p"), L("a"), L("b"))); }),
         L("WSVovUzo.Connect"), connexion, true, L("1"), L("0")},
        {"WSVovUzo.ParametrerIdentifiants 4",
         sur<W>([](W& w) {
             // Both overloads reach the same component operation, so the number of recorded
             // arguments, four here and two in the next entry, is what tells them apart.
             w.ParametrerIdentifiants(L("mb"), L("pmb"), L("cab"), L("pcab"));
             return QString();
         }),
         L("WSVovUzo.ParametrerIdentifiants"),
         {L("mb"), L("pmb"), L("cab"), L("pcab")},
         {},
         {},
         {}},
        {"WSVovUzo.ParametrerIdentifiants 2",
         sur<W>([](W& w) {
             w.ParametrerIdentifiants(L("cab"), L("pcab"));
             return QString();
         }),
         L("WSVovUzo.ParametrerIdentifiants"),
         {L("cab"), L("pcab")},
         {},
         {},
         {}},
        {"WSVovUzo.ParametrerCheminReception",
         sur<W>([](W& w) { return b(w.ParametrerCheminReception(L("/r"))); }),
         L("WSVovUzo.ParametrerCheminReception"),
         {L("/r")},
         true,
         L("1"),
         L("0")},
        {"WSVovUzo.DeposerDocument",
         sur<W>([](W& w) {
             // The enumerator travels as its integer value, so the expected "8" ties this entry to
             // the value of DSN. Renumbering the enumeration would make it fail.
             return w.DeposerDocument(L("envoi"), int(TTeleProcedureWSVovUzo::DSN), L("/f"), true);
         }),
         L("WSVovUzo.DeposerDocument"),
         {L("envoi"), L("8"), L("/f"), L("true")},
         L("DEP1"),
         L("DEP1"),
         {}},
        {"WSVovUzo.RecupererDeclarationsID",
         sur<W>([](W& w) { return w.RecupererDeclarationsID(L("DEP1"), false).join(u'|'); }),
         L("WSVovUzo.RecupererDeclarationsID"),
         {L("DEP1"), L("false")},
         QStringList{L("a"), L("b")},
         L("a|b"),
         {}},
    };
}

// Fixture for the service tests. GoogleTest builds a new object for each test, so the data filled
// in SetUp and the log position in lues_ start again every time, and a test may change the
// double's lists freely.
class ServicesAvecTypes : public Services {
protected:
    void SetUp() override {
        // The base set-up goes first, so nothing it does can overwrite the values filled in below.
        Services::SetUp();
        // Same user and password as the defaults of TPaieTest, so the payroll wrapper can connect
        // with no answer programmed.
        yav->AjouterCollaborateur(L("ADM"), L("Admin"), L("mdp-paie"));
        // TPaieTest gives an empty address and an empty base name, and the double is emptied to
        // match.
        yav->Serveur.clear();
        yav->Base.clear();
        // The ids are text, as the service gives them. "x" is there to show an id that cannot
        // become an integer, and it belongs to neither the purchase nor the sales list.
        yav->TypesVarlo = {
            {L("3"), L("Achats")}, {L("5"), L("Ventes")}, {L("x"), L("Bizarre")}, {L("6"), L("Ventes 2")}};
        yav->TypesAchat = {L("3")};
        // The order counts: RenseignerType keeps the first id of each list, so 5 (Ventes) is
        // retained and 6 (Ventes 2) is not.
        yav->TypesVente = {L("5"), L("6")};
        // D1 is the default CodeDossier of TPaieTest, and D2 lets a test switch dossier. A code
        // not added here, such as "INCONNU", cannot be selected.
        yav->AjouterDossier(DossierComplet(L("D1")));
        yav->AjouterDossier(DossierComplet(L("D2")));
        // The table entry for TransfertDocumentEnGed programs no answer and relies on this value
        // to get its "4567".
        yav->IdTransfertGed = L("4567");
    }
    // New lines of the error log since the last call.
    QStringList nouvellesLignes() {
        // The whole log is read again and the first lues_ lines are skipped. With 3 lines already
        // given out and 5 in the log, the last 2 are returned and lues_ becomes 5. Calling it and
        // dropping the result therefore marks the current end of the log.
        const QStringList tout = journal();
        const QStringList r = tout.mid(lues_);
        lues_ = int(tout.size());
        return r;
    }
    // Gives the message part of a trace line and an empty string for any other line, so callers
    // can use an empty result to filter. A line "TRACE|(x)| -> abc" has the marker at index 9 and
    // yields what starts at index 14, "abc".
    static QString texteTrace(const QString& ligne) {
        // The first occurrence is taken, so a message that itself contains the marker is kept
        // whole. The marker is five characters long, hence the offset added to its position.
        const qsizetype i = ligne.indexOf(QStringLiteral("| -> "));
        return ligne.startsWith(QStringLiteral("TRACE|(")) && i > 0 ? ligne.mid(i + 5) : QString();
    }

private:
    // Number of log lines already returned by nouvellesLignes, which is also the index of the next
    // one to return.
    int lues_ = 0;
};

TEST_F(ServicesAvecTypes, OperationsTransmisesEtResultatsRendus) {
    for (const TransmissionService& t : transmissionsServices()) {
        SCOPED_TRACE(t.nom);
        // Answers and recorded calls of the previous entry must both go.
        // WSVovUzo.ParametrerIdentifiants appears twice in the table, so without clearing the
        // calls its second entry would find two calls where one is expected.
        yav->RetirerProgrammation();
        yav->EffacerAppels();
        // An entry without an answer leaves the operation unprogrammed, so that the double replies
        // from its own data, such as IdTransfertGed.
        if (t.reponse.has_value())
            yav->ProgrammerResultat(t.operation, t.reponse);
        QString complet;
        EXPECT_EQ(t.appeler(complet), t.resultat);
        const auto appels = yav->Appels(t.operation);
        // An assertion that stops the test is needed because the next line reads appels[0]. The
        // size also proves that the wrapper calls the component once and does not retry.
        ASSERT_EQ(appels.size(), 1u);
        EXPECT_EQ(appels[0].Arguments, t.arguments);
        EXPECT_TRUE(complet.isEmpty());
    }
}

TEST_F(ServicesAvecTypes, ExceptionDuServiceDevientResultatParDefautEtMessage) {
    for (const TransmissionService& t : transmissionsServices()) {
        SCOPED_TRACE(t.nom);
        // Removes the exception injected for the previous entry, so one operation at a time is
        // broken.
        yav->RetirerProgrammation();
        yav->InjecterException(t.operation, L("Service injoignable"));
        QString complet;
        EXPECT_EQ(t.appeler(complet), t.defaut);
        // The full text puts the exception's class in brackets before the message. MessageErreur,
        // checked in later tests, gives the bare message. The equality also shows that the
        // exception was caught inside the wrapper and did not reach the test.
        EXPECT_EQ(complet, L("[EConnexionYav] Service injoignable"));
    }
}

TEST_F(ServicesAvecTypes, TypesDuPortailEtPremiersTypesRetenus) {
    TVarloYavBase v;
    const TArrayOfZuvTypeVarlo tous = v.Types(tfTous);
    ASSERT_EQ(tous.size(), 4u);
    EXPECT_EQ(tous[0].Id, 3);
    EXPECT_EQ(tous[0].Libelle, L("Achats"));
    // The type "x" stays in the list, with -1 in place of its id, so the count remains 4 and the
    // order is unchanged.
    EXPECT_EQ(tous[2].Id, -1) << "a type id that is not an integer";
    EXPECT_EQ(v.Types(tfAchat).size(), 1u);
    EXPECT_EQ(v.Types(tfVente).size(), 2u);

    // Before RenseignerType is called, the retained types have id 0 and the label "Tous", and
    // these are the values that the failure case further down must keep.
    EXPECT_EQ(v.VarloFactureAchat.Id, 0);
    EXPECT_EQ(v.VarloFactureAchat.Libelle, L("Tous"));
    v.RenseignerType();
    EXPECT_EQ(v.VarloFactureVente.Id, 5);
    EXPECT_EQ(v.VarloFactureVente.Libelle, L("Ventes"));
    EXPECT_EQ(v.VarloFactureAchat.Id, 3);

    // empty lists keep the types already known
    yav->TypesAchat.clear();
    // The two lists cover two different causes: purchases answer with an empty list and sales
    // raise. A new wrapper is used because v already holds the types 3 and 5.
    yav->InjecterException(L("Varlo.getIDTypesFacturesVentes"), L("panne"));
    TVarloYavBase w;
    w.RenseignerType();
    EXPECT_EQ(w.VarloFactureAchat.Libelle, L("Tous"));
    EXPECT_EQ(w.VarloFactureVente.Libelle, L("Tous"));

    // the lists are emptied before being loaded
    yav->RetirerProgrammation();
    // This removes the injected exception, but TypesAchat stays empty, which is why the last count
    // of the test is 0.
    TListeTypeDocument liste;
    v.RecupererTypesDocumentsVente(liste);
    // The second load goes into the same list on purpose: appending would give 4 entries, while
    // the expected count is 2.
    v.RecupererTypesDocumentsVente(liste);
    ASSERT_EQ(liste.Count(), 2);
    EXPECT_EQ(liste.Items(1)->IdId(), 6);
    v.RecupererTypesDocuments(liste);
    EXPECT_EQ(liste.Count(), 4);
    // The list holds the four types at this point, so a count of 0 shows that it is emptied even
    // when the service returns nothing.
    v.RecupererTypesDocumentsAchat(liste);
    EXPECT_EQ(liste.Count(), 0);
}

TEST_F(ServicesAvecTypes, DepotRefuseQuandLeTypeEstInconnu) {
    TVarloYavBase v;
    // The table shows a type sent as "3|Achats", its id with its label. Id 99 is not among
    // TypesVarlo, so the deposit is refused before the component is called, as the two call counts
    // confirm.
    EXPECT_FALSE(v.DeposerDocument(L("f.pdf"), QVariant(99)));
    EXPECT_FALSE(v.DeposerDocumentDecoupe(L("f.pdf"), QVariant(99), L("/r")));
    EXPECT_EQ(yav->NombreAppels(L("Varlo.stockDocument")), 0);
    EXPECT_EQ(yav->NombreAppels(L("Varlo.StockDocumentDecoupeOK")), 0);
}

TEST_F(ServicesAvecTypes, TransfertEnGedRendMoinsUnSansIdentifiantEntier) {
    struct Cas {
        const char* nom;
        QString reponse;
        bool succes;
        int attendu;
    };
    // The last case keeps a valid id, "4567", and adds a failure, so its -1 can come only from the
    // failure. The two cases before it succeed on the service side, and their -1 comes from the
    // text that is not an integer.
    const Cas cas[] = {
        {"entier", L("4567"), true, 4567},
        {"non numérique", L("GED-12"), true, -1},
        {"vide", QString(), true, -1},
        {"échec du service", L("4567"), false, -1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        yav->RetirerProgrammation();
        yav->IdTransfertGed = c.reponse;
        if (!c.succes)
            yav->InjecterErreur(L("Varlo.transfertDocumentEnGed"), L("refus"));
        TVarloYavBase v;
        EXPECT_EQ(v.TransfertDocumentEnGed(12, 34, QDate(2026, 1, 2), L("Nom")), c.attendu);
    }
    // without a service object
    yav->RetirerProgrammation();
    // Set before the wrapper is constructed, since the service object is obtained at that point.
    // The wrapper still exists without one: its operations return their defaults, and no error
    // message is recorded.
    yav->ServiceAbsent(L("Varlo"));
    TVarloYavBase sans;
    EXPECT_EQ(sans.Service(), nullptr);
    EXPECT_EQ(sans.TransfertDocumentEnGed(12, 34, QDate(2026, 1, 2), L("Nom")), -1);
    EXPECT_TRUE(sans.ExtraireDocument(12).isEmpty());
    EXPECT_EQ(sans.RecupererInfosDocument(12).TypeVarlo.Id, -1);
    EXPECT_TRUE(sans.MessageErreur().isEmpty());

    // a descendant that asks for no service object
    struct TVarloSansService : TVarloYavBase {
        // The second argument of the base constructor is false, which asks for no service object
        // at all. The number of services created is therefore compared before and after the
        // construction.
        TVarloSansService() : TVarloYavBase(QStringLiteral("TVarloSansService"), false) {}
    };
    // Read before autre is built. Earlier wrappers of this test have already been counted, so the
    // comparison must be made with this value and not with zero.
    const int crees = yav->ServicesCrees(L("Varlo"));
    TVarloSansService autre;
    EXPECT_EQ(autre.Service(), nullptr);
    EXPECT_EQ(autre.TransfertDocumentEnGed(12, 34, QDate(2026, 1, 2), L("Nom")), -1);
    EXPECT_EQ(yav->ServicesCrees(L("Varlo")), crees);
}

TEST_F(ServicesAvecTypes, FichierIntrouvableTrace) {
    // The messages about files not found are trace lines, so trace mode must be on for them to be
    // written.
    ModeTrace = true;
    yav->InjecterErreur(L("Varlo.getDocument"), L("court"), L("détail complet"));
    yav->InjecterErreur(L("Ged.getDocument"), L("court"), L("absent de la GED"));
    yav->InjecterException(L("Ged.getDocumentCrypte"), L("panne"));
    // The same operation now has both an error and a path programmed. TrouverDocument must return
    // an empty path all the same, so a path that comes with an error is not handed on.
    yav->ProgrammerResultat(L("Ged.getDocument"), L("/ok.pdf"));
    {
        TVarloYavBase v;
        EXPECT_TRUE(v.ExtraireDocument(9).isEmpty());
        TRecupZuvGedBase g;
        EXPECT_TRUE(g.TrouverDocument(77).isEmpty());
        // A number other than 77 keeps this trace line distinct from the one written by
        // TrouverDocument.
        EXPECT_TRUE(g.RecupererDocumentCrypte(78).isEmpty());
    }
    const QStringList lignes = nouvellesLignes();
    QStringList traces;
    for (const QString& l : lignes)
        if (!texteTrace(l).isEmpty())
            traces << texteTrace(l);
    // The line carries the full error text, "détail complet", and not the short one, "court". When
    // the service raises, as for number 78, the full text is the message preceded by the class in
    // brackets.
    EXPECT_TRUE(traces.contains(L("Erreur de récupération du fichier Varlo n°9 : détail complet")))
        << traces.join(u'\n').toStdString();
    EXPECT_TRUE(traces.contains(L("Erreur de récupération du fichier GED n°77 : absent de la GED")));
    EXPECT_TRUE(traces.contains(L("Erreur de récupération du fichier GED n°78 : [EConnexionYav] panne")));

    // a file found leaves no line
    yav->RetirerProgrammation();
    yav->ProgrammerResultat(L("Ged.getDocument"), L("/ok.pdf"));
    TRecupZuvGedBase g;
    EXPECT_EQ(g.TrouverDocument(77), L("/ok.pdf"));
    // The earlier lines were consumed by the previous call, so this covers the new wrapper and its
    // successful search. Trace mode is still on, so the silence is not due to the mode.
    EXPECT_TRUE(nouvellesLignes().isEmpty());
}

TEST_F(ServicesAvecTypes, OperationsAVACModifientLeDocument) {
    TInfoDocumentVarloYav d;
    d.id = L("12");
    yav->DocumentsVarlo.push_back(d);
    TVarloYavBase v;
    // The three operations each change one field and save the document. The last save is expected
    // to record "12", "2", "3", "44", so the values set by the first two calls must survive the
    // third.
    EXPECT_TRUE(v.IndiquerDecoupageDocument(12));
    EXPECT_TRUE(v.ModifierStatutAVAC(12, 3));
    EXPECT_TRUE(v.AjouterCodeErreurAVAC(12, 44));
    EXPECT_EQ(yav->DocumentsVarlo[0].decoupe, 2);
    EXPECT_EQ(yav->DocumentsVarlo[0].pdociAvac, 3);
    EXPECT_EQ(yav->DocumentsVarlo[0].codeErreurAvac, 44);
    EXPECT_EQ(yav->Appels(L("Varlo.sauvegardeDocument")).back().Arguments,
              (QStringList{L("12"), L("2"), L("3"), L("44")}));

    // Document 13 is not in the double's list, so there is nothing to modify and the method
    // answers false.
    EXPECT_FALSE(v.ModifierStatutAVAC(13, 1)) << "unknown document";
    yav->InjecterException(L("Varlo.sauvegardeDocument"), L("panne"));
    EXPECT_FALSE(v.AjouterCodeErreurAVAC(12, 45));
    // MessageErreur gives the message alone, without the "[EConnexionYav]" prefix that the full
    // text carries.
    EXPECT_EQ(v.MessageErreur(), L("panne"));
}

TEST_F(ServicesAvecTypes, InfosDocumentEtEnregistrementParDefaut) {
    TInfoDocumentVarloYav d;
    d.id = L("12");
    d.nomFichier = L("fac.pdf");
    d.commentaire = L("à voir");
    d.reserve = true;
    d.prisEnCompte = true;
    // False is the opposite of the default, which is true for FacturX after a failure. Reading
    // false here therefore proves that the value came from the document.
    d.facturX = false;
    d.type = {L("5"), L("Ventes")};
    d.decoupe = 1;
    d.pdociAvac = 4;
    d.OcrEtat = 2;
    yav->DocumentsVarlo.push_back(d);
    TVarloYavBase v;
    const TypeInfoDocVarlo r = v.RecupererInfosDocument(12);
    EXPECT_EQ(r.ID, L("12"));
    EXPECT_EQ(r.NumID, 12);
    EXPECT_EQ(r.NomFichier, L("fac.pdf"));
    EXPECT_EQ(r.Commentaire, L("à voir"));
    EXPECT_TRUE(r.Reserve);
    EXPECT_TRUE(r.PrisEnCompte);
    EXPECT_FALSE(r.FacturX);
    EXPECT_EQ(r.TypeVarlo.Id, 5);
    EXPECT_EQ(r.Decouper, 1);
    EXPECT_EQ(r.StatutAvac, 4);
    EXPECT_EQ(r.EtatOCR, 2);

    yav->InjecterException(L("Varlo.getInfoDocument"), L("panne"));
    // The same failure is tried with a small id and with 2 to the power 40, or 1099511627776. The
    // cast to qint64 comes before the shift because shifting a 32-bit int by 40 is undefined in
    // C++.
    for (const qint64 id : {qint64(12), qint64(1) << 40}) {
        const TypeInfoDocVarlo e = v.RecupererInfosDocument(id);
        EXPECT_TRUE(e.ID.isEmpty());
        EXPECT_TRUE(e.NomFichier.isEmpty());
        EXPECT_TRUE(e.Commentaire.isEmpty());
        // After a failure the record still carries the requested number when it fits in 32 bits,
        // and -1 otherwise. The text ID stays empty in both cases.
        EXPECT_EQ(e.NumID, id == 12 ? 12 : -1) << "an id beyond 32 bits";
        EXPECT_FALSE(e.Reserve);
        EXPECT_FALSE(e.PrisEnCompte);
        EXPECT_EQ(e.TypeVarlo.Id, -1);
        EXPECT_EQ(e.Decouper, 0);
        EXPECT_TRUE(e.FacturX);
        EXPECT_EQ(e.StatutAvac, 0);
        EXPECT_EQ(e.EtatOCR, 0);
    }
    EXPECT_EQ(v.MessageErreur(), L("panne"));
}

TEST_F(ServicesAvecTypes, DocumentsDuPortailFiltresParType) {
    // Builds a document with distinct values for the fields copied into the list. The comparison
    // goes through std::string because comparing two const char* would compare addresses and not
    // text.
    auto doc = [](const char* id, const char* type, bool reserve, const char* nom) {
        TInfoDocumentVarloYav d;
        d.id = L(id);
        d.type = {L(type), type == std::string("5") ? L("Ventes") : L("Achats")};
        d.reserve = reserve;
        d.nomFichier = L(nom);
        d.facturX = true;
        d.OcrEtat = 3;
        d.pdociAvac = 2;
        return d;
    };
    // With type 5 and reserved false, documents 1 and "abc" match. Document 2 has another type and
    // document 3 is reserved.
    yav->DocumentsVarlo = {doc("1", "5", false, "a.pdf"), doc("2", "3", false, "b.pdf"),
                           doc("3", "5", true, "c.pdf"), doc("abc", "5", false, "d.pdf")};
    ModeTrace = true;
    TVarloYavBase v;
    TListeDocument liste;
    // An entry left from before, which the load must remove: the count expected after it is 2, not
    // 3. The list takes ownership through the unique_ptr.
    liste.Add(std::make_unique<TDocument>(L("/tmp/ancien.pdf")));

    v.RecupererDocuments(5, false, liste);
    EXPECT_EQ(yav->Appels(L("Varlo.getIDInfoDocuments")).back().Arguments, (QStringList{L("5"), L("false")}));
    ASSERT_EQ(liste.Count(), 2);
    EXPECT_EQ(liste.Items(0)->ID(), 1);
    EXPECT_EQ(liste.Items(0)->Nom(), L("a.pdf"));
    EXPECT_EQ(liste.Items(0)->StatutAvac(), 2);
    EXPECT_EQ(liste.Items(0)->TypeDocument()->IdId(), 5);
    EXPECT_EQ(liste.Items(0)->TypeDocument()->Libelle(), L("Ventes"));
    // A document whose id cannot be read as a number is kept in the list with -1, so its other
    // data remain available.
    EXPECT_EQ(liste.Items(1)->ID(), -1) << "an id that is not a number";
    QStringList traces;
    for (const QString& l : nouvellesLignes())
        traces << texteTrace(l);
    EXPECT_TRUE(traces.contains(L("GetDocuments: 5")));

    // no type of that id: no type filter
    v.RecupererDocuments(42, true, liste);
    // Type 42 is unknown, so an empty text is sent in place of "42". With reserved true, document
    // 3 is the one left, whatever its type.
    EXPECT_EQ(yav->Appels(L("Varlo.getIDInfoDocuments")).back().Arguments,
              (QStringList{QString(), L("true")}));
    ASSERT_EQ(liste.Count(), 1);
    EXPECT_EQ(liste.Items(0)->ID(), 3);

    // a failure empties the list
    yav->InjecterException(L("Varlo.getIDInfoDocuments"), L("panne"));
    // The list still holds document 3 from the previous load. Finding it empty afterwards shows
    // that stale documents are not left in place when the service fails.
    v.RecupererDocuments(5, false, liste);
    EXPECT_EQ(liste.Count(), 0);
}

TEST(StockageGed, CriteresEtDate) {
    // The criteria are cut at each semicolon, then at the first equals sign, and trimmed. " a = 1
    // " gives a and 1, " " and "=2" have no name and are dropped, "b=" and "d" get an empty value,
    // and " c=x=y " gives c and "x=y".
    const TStockageGedYav s =
        StockageGed(L("/f.pdf"), L("12"), L("Nom"), L("Scan"), L("2026"), L(" a = 1 ; ;=2;b=; c=x=y ;d"), 2,
                    QDateTime(QDate(2026, 3, 4), QTime(7, 5, 59)));
    EXPECT_EQ(s.Fichier, L("/f.pdf"));
    EXPECT_EQ(s.ArbogedId, L("12"));
    EXPECT_EQ(s.iTypeSignature, 2);
    // The format is year, month, day, hour and minute, twelve digits in all. The 59 seconds are
    // cut off without rounding up to 07:06.
    EXPECT_EQ(s.dateHeureCreation, L("202603040705"));
    const std::vector<std::pair<QString, QString>> attendus{
        {L("a"), L("1")}, {L("b"), QString()}, {L("c"), L("x=y")}, {L("d"), QString()}};
    EXPECT_EQ(s.criteres, attendus);

    // A default-constructed QDateTime is invalid, and it must give an empty text rather than a row
    // of zeros.
    EXPECT_TRUE(
        StockageGed({}, {}, {}, {}, {}, L("a = 1; ;=2;b="), 0, QDateTime()).dateHeureCreation.isEmpty());
    EXPECT_EQ(StockageGed({}, {}, {}, {}, {}, L("a = 1; ;=2;b="), 0, QDateTime()).criteres,
              (std::vector<std::pair<QString, QString>>{{L("a"), L("1")}, {L("b"), QString()}}));
    // The year is padded to four digits, so 987 becomes "0987" and the text keeps its fixed length
    // of twelve.
    EXPECT_EQ(
        StockageGed({}, {}, {}, {}, {}, {}, 0, QDateTime(QDate(987, 1, 2), QTime(0, 0))).dateHeureCreation,
        L("098701020000"));
}

TEST_F(ServicesAvecTypes, AjoutsGedTransmettentLeStockage) {
    struct Cas {
        const char* operation;
        // The criteria are a parameter so that the same call can run once with criteria to check
        // and then with none in the later steps.
        std::function<QString(TRecupZuvGedBase&, const QString& criteres)> ajouter;
        QString autreDossier; // the last argument, when the operation takes it
    };
    // The lambdas in the table capture this value by reference, so it has to be declared before
    // them and outlive them.
    const QDateTime date(QDate(2026, 11, 9), QTime(23, 45));
    const Cas cas[] = {
        {"Ged.ajouteDocumentAuto",
         [&](TRecupZuvGedBase& g, const QString& c) {
             return g.AjouterDocumentAuto(L("/f.pdf"), L("12"), L("Nom"), L("Scan"), L("2026"), c, 1, date,
                                          true);
         },
         {}},
        {"Ged.ajouteDocumentCrypteAuto",
         [&](TRecupZuvGedBase& g, const QString& c) {
             return g.AjouterDocumentCrypteAuto(L("/f.pdf"), L("12"), L("Nom"), L("Scan"), L("2026"), c, 1,
                                                date, true);
         },
         {}},
        {"Ged.ajouteDocumentManuel",
         [&](TRecupZuvGedBase& g, const QString& c) {
             return g.AjouterDocumentManuel(L("/f.pdf"), L("12"), L("Nom"), L("Scan"), L("2026"), c, 1, date,
                                            true, true);
         },
         L("true")},
        {"Ged.ajouteDocumentSemiAuto",
         [&](TRecupZuvGedBase& g, const QString& c) {
             // The two flags differ here, and the last recorded argument is "false", which proves
             // that the final flag is sent and the one before it is not. With the two true values
             // of the manual case, they could not be told apart.
             return g.AjouterDocumentSemiAuto(L("/f.pdf"), L("12"), L("Nom"), L("Scan"), L("2026"), c, 1,
                                              date, true, false);
         },
         L("false")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.operation);
        yav->RetirerProgrammation();
        yav->IdDocumentGed = L("901");
        yav->ArbogedIdClassement = L("88");
        TRecupZuvGedBase g;
        EXPECT_EQ(c.ajouter(g, L("a = 1; ;=2;b=")), L("901"));
        // Order in which the storage object is recorded: the signature type comes before the date,
        // and each criterion follows as one "name=value" text. From the criteria given, " " and
        // "=2" are missing because they have no name.
        QStringList attendus{L("/f.pdf"), L("12"),           L("Nom"), L("Scan"), L("2026"),
                             L("1"),      L("202611092345"), L("a=1"), L("b=")};
        if (!c.autreDossier.isEmpty())
            attendus << c.autreDossier;
        const auto appels = yav->Appels(L(c.operation));
        ASSERT_EQ(appels.size(), 1u);
        EXPECT_EQ(appels[0].Arguments, attendus) << "Diffusable is not sent";
        EXPECT_EQ(g.DernierArboGedId, 88);

        // the folder is kept only for a non-zero integer id
        for (const char* id : {"0", "abc", ""}) {
            // The same wrapper is reused and still holds 88 from the addition above, so the first
            // round shows that the folder is reset to 0 and not merely left unset.
            yav->IdDocumentGed = L(id);
            c.ajouter(g, QString());
            EXPECT_EQ(g.DernierArboGedId, 0) << id;
        }
        // The document id is valid again, so the 0 expected here is due to the folder text alone.
        yav->IdDocumentGed = L("902");
        yav->ArbogedIdClassement = L("dossier?");
        c.ajouter(g, QString());
        EXPECT_EQ(g.DernierArboGedId, 0) << "a folder id that is not a number";

        // The folder id is made valid again, so the 0 after the exception cannot be explained by
        // an unreadable folder.
        yav->ArbogedIdClassement = L("88");
        yav->InjecterException(L(c.operation), L("panne"));
        EXPECT_TRUE(c.ajouter(g, QString()).isEmpty());
        EXPECT_EQ(g.DernierArboGedId, 0);
        EXPECT_EQ(g.MessageErreur(), L("panne"));
    }
}

TEST_F(ServicesAvecTypes, DocumentGedEtSesDefauts) {
    TZuvDocument d;
    d.ArbogedId = L("55");
    d.DocNom = L("Bilan");
    d.Origine = L("Scan");
    d.ExoCode = L("2026");
    d.Sujet = L("s");
    d.Commentaire = L("c");
    d.MotsClefs = L("m");
    d.NiveauArchive = L("1");
    // Chiffre is text, not a boolean. "0" is a real value here, and it differs from the empty text
    // expected when the service fails.
    d.Chiffre = L("0");
    d.Diffusable = true;
    d.ITypeSignature = 3;
    yav->ProgrammerResultat(L("Ged.getEnrDocument"), std::optional<TZuvDocument>(d));
    yav->ProgrammerResultat(L("Ged.getLibelleFromArbogedid"), L("Liasse"));
    TRecupZuvGedBase g;
    const TZuvDocument r = g.RecupererZuvDocument(77);
    EXPECT_EQ(r.ArbogedId, L("55"));
    EXPECT_EQ(r.DocNom, L("Bilan"));
    EXPECT_EQ(r.Chiffre, L("0"));
    EXPECT_TRUE(r.Diffusable);
    EXPECT_EQ(r.ITypeSignature, 3);
    // This takes two calls: the record of document 77 is read first, then its ArbogedId, "55", is
    // used to ask for the label. The recorded argument must therefore be "55" and not "77".
    EXPECT_EQ(g.RecupererLibelleAvecDAAID(77), L("Liasse"));
    EXPECT_EQ(yav->Appels(L("Ged.getLibelleFromArbogedid")).back().Arguments, QStringList{L("55")});

    yav->InjecterException(L("Ged.getEnrDocument"), L("panne"));
    // The same wrapper has just read a complete record, so the empty fields also show that nothing
    // of it is reused after the failure.
    const TZuvDocument e = g.RecupererZuvDocument(77);
    EXPECT_TRUE(e.ArbogedId.isEmpty());
    EXPECT_TRUE(e.DocNom.isEmpty());
    EXPECT_TRUE(e.Chiffre.isEmpty());
    EXPECT_FALSE(e.Diffusable);
    EXPECT_EQ(e.ITypeSignature, 0);
}

TEST_F(ServicesAvecTypes, SuppressionParFiltreDeCriteres) {
    yav->ProgrammerResultat(L("Ged.GetDocumentsAvecFiltreCritere"), QStringList{L("1"), L("2"), L("3")});
    TRecupZuvGedBase g;
    // The search comes first and its ids are passed on to a single deletion, recorded as "1|2|3".
    // The result is 3, the number of documents found.
    EXPECT_EQ(g.SupprimerDocumentsAvecFiltreCritere(L("exo=2026")), 3);
    EXPECT_EQ(yav->Appels(L("Ged.GetDocumentsAvecFiltreCritere")).back().Arguments,
              QStringList{L("exo=2026")});
    EXPECT_EQ(yav->Appels(L("Ged.SupprimerDocuments")).back().Arguments, QStringList{L("1|2|3")});
    for (const char* operation : {"Ged.GetDocumentsAvecFiltreCritere", "Ged.SupprimerDocuments"}) {
        yav->RetirerProgrammation();
        // Search and deletion are made to raise in turn, and the method must answer 0 in both
        // cases without letting the exception out.
        yav->InjecterException(L(operation), L("panne"));
        EXPECT_EQ(g.SupprimerDocumentsAvecFiltreCritere(L("exo=2026")), 0) << operation;
    }
}

// ---- Payroll

TEST_F(ServicesAvecTypes, SelectionDuDossierPaie) {
    // Successful selections are written as trace lines, so the check on the last line below needs
    // trace mode.
    ModeTrace = true;
    {
        TPaieTest p;
        EXPECT_FALSE(p.EstConnecte());
        EXPECT_TRUE(p.CodeAdresse().isEmpty());
        // Connecter has not been called: the selection connects by itself with the values of the
        // getters, hence "ADM" as first argument of the recorded connection.
        EXPECT_TRUE(p.SelectionnerDossier(L("D1")));
        EXPECT_TRUE(p.EstConnecte()) << "connected on first use";
        EXPECT_EQ(yav->Appels(L("Paie.Connect"))[0].Arguments[0], L("ADM"));
        EXPECT_TRUE(p.SelectionnerDossier(L("D1")));
        EXPECT_EQ(yav->NombreAppels(L("Paie.SetCodeDossier")), 1) << "the same dossier is not selected again";
        EXPECT_EQ(yav->NombreAppels(L("Paie.Connect")), 1);
        // With false as second argument the dossier is selected again even though it is the
        // current one. Counting the first selection, this one, the change to D2 and the return to
        // D1 makes the 4 expected below.
        EXPECT_TRUE(p.SelectionnerDossier(L("D1"), false));
        EXPECT_TRUE(p.SelectionnerDossier(L("D2")));
        // Without a code the wrapper uses GetCodeDossier, which gives "D1". D2 was current, so
        // this is a real change and reaches the service.
        EXPECT_TRUE(p.SelectionnerDossier());
        EXPECT_EQ(yav->NombreAppels(L("Paie.SetCodeDossier")), 4);
        EXPECT_EQ(p.CodeAdresse(), L("D1"));
        const QStringList lignes = nouvellesLignes();
        ASSERT_FALSE(lignes.isEmpty());
        // The parentheses hold the short and the full error text on either side of the slash. Both
        // are empty after a success, which leaves "(/)".
        EXPECT_EQ(texteTrace(lignes.last()), L("FIZuvPaie.SetCodeDossier(\"D1\") = Vrai (/)"));

        // failure: the code is forgotten and one error-log line is written
        yav->InjecterErreur(L("Paie.SetCodeDossier"), L("Dossier inconnu"),
                            L("Dossier D2 inconnu de la paie"));
        // D1 was selected until now. The empty code afterwards means that a failed change does not
        // fall back on the earlier dossier, so the next selection must go to the service again.
        EXPECT_FALSE(p.SelectionnerDossier(L("D2")));
        EXPECT_TRUE(p.CodeAdresse().isEmpty());
        // The line is compared as it stands, without texteTrace, because a failed selection goes
        // to the error log and not to the trace. The list holds a single element, so no second
        // line is accepted.
        EXPECT_EQ(
            nouvellesLignes(),
            QStringList{L(
                "FIZuvPaie.SetCodeDossier(\"D2\") = Faux (Dossier inconnu/Dossier D2 inconnu de la paie)")});
        yav->RetirerProgrammation();
        EXPECT_TRUE(p.SelectionnerDossier(L("D2"))) << "selected again after a failure";
        EXPECT_EQ(p.CodeAdresse(), L("D2"));
        // The counts are reset so that the single disconnection expected after the block, and the
        // zeros expected at the end of the test, cover only what follows.
        yav->EffacerAppels();
    }
    EXPECT_EQ(yav->NombreAppels(L("Paie.Deconnect")), 1) << "disconnected when freed";

    // a failed connection selects nothing and logs nothing
    nouvellesLignes();
    TPaieTest p;
    // The collaborator's password is "mdp-paie", so the service refuses this one. Each operation
    // below must then stop at the connection and return its failure value without reaching its own
    // component operation.
    p.MotDePasse = L("faux");
    EXPECT_FALSE(p.SelectionnerDossier(L("D1")));
    EXPECT_FALSE(p.CreerOuMajBasePaie(L("D1")));
    EXPECT_FALSE(p.RecupererParametres().has_value());
    EXPECT_FALSE(p.AjouterEnregPptBord(1, L("202601")));
    EXPECT_EQ(yav->NombreAppels(L("Paie.SetCodeDossier")), 0);
    EXPECT_EQ(yav->NombreAppels(L("Paie.creeMajBaseZuvPaie")), 0);
    EXPECT_EQ(yav->NombreAppels(L("Paie.RecupererParametres")), 0);
    EXPECT_TRUE(nouvellesLignes().isEmpty());
}

TEST_F(ServicesAvecTypes, LignesDuJournalDeLaPaie) {
    struct Cas {
        const char* nom;
        // Programs the double for one case. It runs after the earlier programming is removed and
        // before the wrapper is built.
        std::function<void(test::DoubleYavClient&)> preparer;
        std::function<bool(TPaieTest&)> appeler;
        bool resultat;
        QString ligne;
        bool trace; // else the error log
    };
    const QString err = L(" (court/long)");
    // The returned lambda copies the pointer, not the characters. This works because the callers
    // pass string literals, which live as long as the program.
    auto erreur = [](const char* operation) {
        return
            [operation](test::DoubleYavClient& f) { f.InjecterErreur(L(operation), L("court"), L("long")); };
    };
    auto rien = [](test::DoubleYavClient&) {};
    // The wording of the result differs by operation and is compared exactly: Vrai or Faux, True
    // or False, -1 or 0, Params or <vide>. Failures differ too: those of CreerOuMajBasePaie and
    // isWebUser stay in the trace, while the other four go to the error log.
    const Cas cas[] = {
        {"CreerOuMajBasePaie", rien, [](TPaieTest& p) { return p.CreerOuMajBasePaie(L("D1"), L("202601")); },
         true, L("FIZuvPaie.CreerOuMajBasePaie(\"D1\") = Vrai (/)"), true},
        {"CreerOuMajBasePaie en échec", erreur("Paie.creeMajBaseZuvPaie"),
         [](TPaieTest& p) { return p.CreerOuMajBasePaie(); }, false,
         L("FIZuvPaie.CreerOuMajBasePaie(\"D1\") = Faux") + err, true},
        {"isWebUser", [](test::DoubleYavClient& f) { f.ProgrammerResultat(L("Paie.isWebUser"), true); },
         [](TPaieTest& p) { return p.EstUtilisateurWeb(L("SAL1")); }, true,
         L("FIZuvPaie.isWebUser(\"SAL1\") = Vrai (/)"), true},
        {"isWebUser faux", erreur("Paie.isWebUser"),
         [](TPaieTest& p) { return p.EstUtilisateurWeb(L("SAL2"), L("D2")); }, false,
         L("FIZuvPaie.isWebUser(\"SAL2\") = Faux") + err, true},
        {"RecupererParametres", rien, [](TPaieTest& p) { return p.RecupererParametres().has_value(); }, true,
         L("FIZuvPaie.RecupererParametres() = Params (/)"), true},
        {"RecupererParametres vide", erreur("Paie.RecupererParametres"),
         [](TPaieTest& p) { return p.RecupererParametres().has_value(); }, false,
         L("FIZuvPaie.RecupererParametres() = <vide>") + err, false},
        {"AjouterEnregPptBord", rien, [](TPaieTest& p) { return p.AjouterEnregPptBord(42, L("202601")); },
         true, L("FIZuvPaie.AjouterEnregPptBord() = -1 (/)"), true},
        {"AjouterEnregPptBord en échec", erreur("Paie.AjouterEnregPptBord"),
         [](TPaieTest& p) { return p.AjouterEnregPptBord(42, L("202601")); }, false,
         L("FIZuvPaie.AjouterEnregPptBord() = 0") + err, false},
        {"MettreAJourPeriodeTolviPptBord", rien,
         [](TPaieTest& p) { return p.MettreAJourPeriodeTolviPptBord(42, L("202601")); }, true,
         L("FIZuvPaie.MettreAJourPeriodeTolviPptBord() = True (/)"), true},
        {"MettreAJourPeriodeTolviPptBord en échec", erreur("Paie.MettreAJourPeriodeTolviPptBord"),
         [](TPaieTest& p) { return p.MettreAJourPeriodeTolviPptBord(42, L("202601")); }, false,
         L("FIZuvPaie.MettreAJourPeriodeTolviPptBord() = False") + err, false},
        {"ObtenirPeriodeTolviPptBord", [](test::DoubleYavClient& f) { f.PeriodeTolvi = L("202512"); },
         [](TPaieTest& p) {
             QString periode;
             // The period is filled by the call through a reference. The && operator evaluates its
             // left side first, so the comparison reads the value after it has been written.
             return p.ObtenirPeriodeTolviPptBord(42, periode) && periode == L("202512");
         },
         true, L("FIZuvPaie.ObtenirPeriodeTolviPptBord() = True (/)"), true},
        {"ObtenirPeriodeTolviPptBord en échec", erreur("Paie.ObtenirPeriodeTolviPptBord"),
         [](TPaieTest& p) {
             QString periode;
             return p.ObtenirPeriodeTolviPptBord(42, periode);
         },
         false, L("FIZuvPaie.ObtenirPeriodeTolviPptBord() = False") + err, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Each case runs in both modes. A trace line must disappear when the mode is off, while an
        // error-log line must be written either way.
        for (const bool trace : {true, false}) {
            ModeTrace = trace;
            yav->RetirerProgrammation();
            c.preparer(*yav);
            TPaieTest p;
            // Connecting here and then discarding the lines keeps the log of the connection out of
            // the single line checked for the operation.
            ASSERT_TRUE(p.Connecter());
            nouvellesLignes();
            EXPECT_EQ(c.appeler(p), c.resultat);
            QStringList lignes = nouvellesLignes();
            // Operations that select the dossier first write a line for it when the trace is on.
            // The test for an empty list must come first, because first() may not be called on
            // one.
            if (!lignes.isEmpty() && lignes.first().contains(L("SetCodeDossier")))
                lignes.removeFirst(); // the dossier selection's own line
            if (c.trace && !trace) {
                EXPECT_TRUE(lignes.isEmpty());
                continue;
            }
            // The next line reads lignes[0], so the test has to stop here if the count is wrong.
            ASSERT_EQ(lignes.size(), 1);
            EXPECT_EQ(c.trace ? texteTrace(lignes[0]) : lignes[0], c.ligne);
        }
    }
}

TEST_F(ServicesAvecTypes, CreationOuMajDeLaBasePaie) {
    TPaieTest p;
    // No dossier is given, so the one from GetCodeDossier, D1, is selected before the base is
    // updated, and the period alone is passed to the update.
    EXPECT_TRUE(p.CreerOuMajBasePaieSurPeriode(L("202602")));
    EXPECT_EQ(yav->Appels(L("Paie.SetCodeDossier")).back().Arguments, QStringList{L("D1")});
    EXPECT_EQ(yav->Appels(L("Paie.creeMajBaseZuvPaie")).back().Arguments, QStringList{L("202602")});
    // Without a period the component receives an empty text, not the "202602" of the previous
    // call.
    EXPECT_TRUE(p.CreerOuMajBasePaie(L("D2")));
    EXPECT_EQ(yav->Appels(L("Paie.creeMajBaseZuvPaie")).back().Arguments, QStringList{QString()});

    // the dossier cannot be selected: no base work, no web-user question
    EXPECT_FALSE(p.CreerOuMajBasePaie(L("INCONNU")));
    EXPECT_FALSE(p.EstUtilisateurWeb(L("SAL1"), L("INCONNU")));
    // The two calls are the successful ones above. The failed selection of "INCONNU" added none.
    EXPECT_EQ(yav->NombreAppels(L("Paie.creeMajBaseZuvPaie")), 2);
    EXPECT_EQ(yav->NombreAppels(L("Paie.isWebUser")), 0);
}

TEST_F(ServicesAvecTypes, DeconnexionDeLaPaie) {
    TPaieTest p;
    p.Deconnecter();
    EXPECT_EQ(yav->NombreAppels(L("Paie.Deconnect")), 0) << "not connected";
    ASSERT_TRUE(p.Connecter());
    // The service raises during the disconnection. The wrapper must still consider itself
    // disconnected, otherwise the next Deconnecter would call the service again.
    yav->InjecterException(L("Paie.Deconnect"), L("panne"));
    p.Deconnecter();
    EXPECT_FALSE(p.EstConnecte()) << "also when the disconnection fails";
    p.Deconnecter();
    // Of the three calls to Deconnecter only the second found a connection, and it is counted even
    // though it raised. The check runs before p is destroyed.
    EXPECT_EQ(yav->NombreAppels(L("Paie.Deconnect")), 1);
}

// ---- Tele-declaration

TEST_F(ServicesAvecTypes, ComptesRendusEtDestinataire) {
    // The answer mixes both kinds of path separator, a bare name and a path that ends with a
    // separator. The wrapper keeps what follows the last separator, so the fourth entry becomes an
    // empty text but stays in the list: four in, four out.
    yav->ProgrammerResultat(L("WSVovUzo.RecupererCR"), QStringList{L("/srv/cr/a.xml"), L("C:\\Recus\\b.pdf"),
                                                                   L("c.txt"), L("/srv/cr/")});
    TZuvWSVOVUzoBase w;
    EXPECT_EQ(w.RecupererCR(L("DECL1"), true, false),
              (QStringList{L("a.xml"), L("b.pdf"), L("c.txt"), QString()}));
    EXPECT_EQ(yav->Appels(L("WSVovUzo.RecupererCR")).back().Arguments,
              (QStringList{L("DECL1"), L("true"), L("false")}));

    yav->ProgrammerResultat(L("WSVovUzo.RecupererIdentifiantDestinataire"),
                            QStringList{L("DGFIP"), L("INF-42")});
    // The answer is read by position: the recipient first, then the second identifier. When the
    // second element is missing, Infent stays empty and the list is not read past its end.
    const TWSVOVUzoIdentDest r = w.RecupererIdentifiantDestinataire(L("DECL1"));
    EXPECT_EQ(r.Destinataire, L("DGFIP"));
    EXPECT_EQ(r.Infent, L("INF-42"));
    yav->ProgrammerResultat(L("WSVovUzo.RecupererIdentifiantDestinataire"), QStringList{L("DGFIP")});
    EXPECT_TRUE(w.RecupererIdentifiantDestinataire(L("DECL1")).Infent.isEmpty()) << "a short answer";
    yav->InjecterException(L("WSVovUzo.RecupererIdentifiantDestinataire"), L("panne"));
    EXPECT_TRUE(w.RecupererIdentifiantDestinataire(L("DECL1")).Destinataire.isEmpty());
    yav->InjecterException(L("WSVovUzo.RecupererCR"), L("panne"));
    EXPECT_TRUE(w.RecupererCR(L("DECL1"), true, false).isEmpty());
}

// ---- Life cycle and secrets

TEST_F(ServicesAvecTypes, CreationEtLiberationDesServices) {
    // Trace mode is on before the wrappers are built, so that a wrapper which passes the trace
    // file to its service has the occasion to do so.
    ModeTrace = true;
    {
        // The wrappers are built and freed without any other call. Portal, GED and management
        // export still disconnect when freed, whereas payroll does so only if it had connected.
        TVarloYavBase v;
        TRecupZuvGedBase g;
        TLiaisonXumBase x;
        TZuvWSVOVUzoBase w;
        TPaieTest p;
    }
    // only the tele-declaration wrapper hands the trace file over
    EXPECT_EQ(yav->NombreAppels(L("WSVovUzo.setLog")), 1);
    for (const char* s : {"Varlo", "Ged", "Xum", "Paie"})
        EXPECT_EQ(yav->NombreAppels(L(s) + L(".setLog")), 0) << s;
    for (const char* s : {"Varlo", "Ged", "Xum"})
        EXPECT_EQ(yav->NombreAppels(L(s) + L(".Deconnect")), 1) << s;
    EXPECT_EQ(yav->NombreAppels(L("Paie.Deconnect")), 0) << "never connected";
    for (const char* s : {"Varlo", "Ged", "Xum", "WSVovUzo", "Paie"})
        EXPECT_EQ(yav->ServicesLiberes(L(s)), 1) << s;

    // a refused service: the construction raises
    yav->RefuserCreation(L("Ged"), L("non installé"));
    // Here the constructor must throw, unlike the absent portal service in an earlier test, where
    // the wrapper is built with a null service and returns defaults.
    EXPECT_THROW(TRecupZuvGedBase(), EConnexionYav);
}

TEST_F(ServicesAvecTypes, MotsDePasseJamaisJournalises) {
    ModeTrace = true;
    // This is also the password held by TPaieTest, so one search of the log covers the explicit
    // connections and the one payroll makes by itself.
    const QString secret = L("mdp-paie");
    // The portal connection fails while the others are left alone, so the lines written on a
    // refusal are searched as well.
    yav->InjecterErreur(L("Varlo.Connect"), L("refus"));
    {
        TVarloYavBase v;
        v.Connecter(L("ADM"), secret, {}, {});
        TRecupZuvGedBase g;
        g.Connecter(L("ADM"), secret, {}, {});
        TZuvWSVOVUzoBase w;
        w.Connecter(L("ADM"), secret, {}, {});
        w.ParametrerIdentifiants(L("mb"), L("secret-mb"), L("cab"), L("secret-cab"));
        w.ParametrerIdentifiants(L("cab"), L("secret-cab"));
        TPaieTest p;
        // Connects with the password from GetMotDePasse and writes the selection's trace line,
        // which puts real payroll output in the log to search.
        p.SelectionnerDossier(L("D1"));
        p.RecupererParametres();
    }
    const QString tout = journal().join(u'\n');
    // Without this check the searches below would also succeed on an empty log and prove nothing.
    EXPECT_FALSE(tout.isEmpty());
    for (const QString& s : {secret, L("secret-mb"), L("secret-cab")})
        EXPECT_FALSE(tout.contains(s)) << s.toStdString();
}

} // namespace
