/*
 * Updates the form selections kept for the models in a dossier base, along with a few values of
 * EXTRA_COMPTABLE and one row of INFOS_MODELE. The steps go through executerSurDossier, which
 * checks the bases to be read, opens the connections and hands the step's lambda a connection and
 * a TSelectionsModeles bound to it. Both are local to that call, so a lambda must not keep
 * references to them. Within a step the order of calls counts, since later calls work on what
 * earlier ones left.
 */
#include "upgrade/fiscal/U_EtapesModeles.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "environment/miseajour/U_MAJBase.h"
#include "upgrade/U_EtapeMiseAJour.h"
#include "upgrade/fiscal/U_SelectionsModeles.h"

#include <functional>
#include <optional>

namespace {

// Logical name of the step's own connection to the plaquette file, distinct from kCPlaqCD.
const QString kPlaquetteEtape = QStringLiteral("DB_MAJ_C_PLAQCD");

// Being registered is not enough: the base must also be connected for the step to share it.
bool referencePlaquetteOuverte() {
    const TZuvDataBase* b = TrouverDataBase(kCPlaqCD);
    return b && b->Connected();
}

// The frame of the family: the application bases the step reads are checked before anything is
// written, then the step's own connection to the dossier base is opened for the work. The page
// labels come from the plaquette reference; only the plaquette opens it with the firm, so when an
// upgrade runs in another program (the accounting program opening a dossier) the step reads the
// same file through a connection of its own, closed with the step.
void executerSurDossier(const QString& base, const QStringList& basesLues,
                        const std::function<void(TConnexionEtape&, const TSelectionsModeles&)>& travail) {
    // True when the step reads the plaquette base and nobody has it open. A step that does not
    // list kCPlaqCD causes no connection to it.
    const bool referencePropre = basesLues.contains(kCPlaqCD) && !referencePlaquetteOuverte();
    // A base the step is about to open itself is taken off the list, since the check for open
    // bases runs before that opening.
    QStringList aVerifier = basesLues;
    if (referencePropre)
        aVerifier.removeAll(kCPlaqCD);
    VerifierBasesOuvertes(aVerifier);
    // Declared before connexion and selections, so it is destroyed after them and the reference
    // stays open for the whole of travail.
    std::optional<TConnexionEtape> reference;
    if (referencePropre) {
        reference.emplace(kPlaquetteEtape);
        reference->OuvrirBase(RepertoireBase() + QStringLiteral("/C_PLAQCD.DB"));
    }
    TConnexionEtape connexion(kMajDCompta);
    connexion.OuvrirBaseDossier(base);
    // Both bases are passed by logical name: the dossier's, then the step's own reference or the
    // shared one.
    const TSelectionsModeles selections(connexion.NomLogique(),
                                        reference ? reference->NomLogique() : kCPlaqCD);
    travail(connexion, selections);
}

// A code, the same code followed by 1 to 16, then the code followed by "_MERE".
void rafraichirSerie(const TSelectionsModeles& s, const QString& code) {
    // Eighteen calls in all: C2065TER, C2065TER1 to C2065TER16, then C2065TER_MERE.
    s.Rafraichir(code);
    for (int i = 1; i <= 16; ++i)
        s.Rafraichir(code + QString::number(i));
    s.Rafraichir(code + QStringLiteral("_MERE"));
}

// The patterns are decoded as UTF-8 because some contain "°", which takes two bytes there.
void supprimer(const TSelectionsModeles& s, std::initializer_list<const char*> motifs) {
    for (const char* motif : motifs)
        s.Supprimer(QString::fromUtf8(motif));
}

// The result goes into a statement without further quotes: the bare keyword for a null field, a
// quoted literal otherwise.
QString valeurOuNull(const TField* champ) {
    return champ->IsNull() ? QStringLiteral("NULL") : LitteralTexteJet(champ->AsString());
}

} // namespace

// The position in the list matters: TMajModel2013 numbers the codes in this order, so DET10 comes
// right after DET2. An unknown or empty profession gives an empty list.
QStringList BlocCentreGestion(const QString& codeProfession) {
    if (codeProfession == u"BIC")
        return QStringLiteral(
                   "OGBIC00,OGBIC01,OGBIC02,OGBIC03,OGBIC03_DET1,OGBIC03_DET2,OGBIC03_DET10,OGBIC03_DET3,"
                   "OGBIC03_DET4,OGBIC03_DET5,OGBIC03_DET6,OGBIC03_DET7,OGBIC03_DET8,OGBIC03_DET9,OGBIC04,"
                   "OGBIC05")
            .split(u',');
    if (codeProfession == u"AGR")
        return QStringLiteral(
                   "OGBA00,OGBA01,OGBA02,OGBA03,OGBA03_DET1,OGBA03_DET2,OGBA03_DET10,OGBA03_DET3,OGBA03_DET4,"
                   "OGBA03_DET5,OGBA03_DET6,OGBA03_DET7,OGBA03_DET8,OGBA03_DET9,OGBA04,OGBA05,OGBA06,"
                   "OGBA06_DET1,OGBA06_DET3,OGBA06_DET2,OGBA07,OGBA03_DET1")
            .split(u',');
    if (codeProfession == u"BNC" || codeProfession == u"BNA" || codeProfession == u"NOT")
        return QStringLiteral(
                   "OGBNC00,OGBNC01,OGBNC02,OGBNC03,OGBNC04,OGBNC05,OGBNC05_DET1,OGBNC05_DET2,OGBNC05_DET10,"
                   "OGBNC05_DET3,OGBNC05_DET4,OGBNC05_DET5,OGBNC05_DET6,OGBNC05_DET7,OGBNC05_DET8,OGBNC05_"
                   "DET9,"
                   "OGBNC06,OGBNC07,OGBNC08")
            .split(u',');
    return {};
}

// Replaces the OG selections with the block of the dossier's profession, then adjusts the 2072
// ones. The profession is read from DOSSIER in the common base, with the firm and dossier codes
// taken from Param.
void TMajModel2013::Executer() {
    executerSurDossier(
        Param, {kCCommun, kCPlaqCD}, [this](TConnexionEtape& connexion, const TSelectionsModeles& s) {
            QString cabinet, dossier;
            CabinetDossierBase(Param, cabinet, dossier);
            auto q = CreerObjetRequete(
                kCCommun, QStringLiteral("SELECT * FROM DOSSIER WHERE (CAB_CODE = %1) and (DOS_CODE = %2)")
                              .arg(LitteralTexteJet(cabinet), LitteralTexteJet(dossier)));
            // A dossier without a row in DOSSIER counts as having no profession, hence an empty
            // block.
            const QStringList bloc = BlocCentreGestion(
                q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("PR_CODE"))->AsString());

            // Deletions and insertions apply together: a failure leaves every model as it was.
            TBlocTransactionnel transaction(connexion.Base());
            // The models must be listed before the deletion; afterwards their OG selections could
            // no longer show which ones had them.
            const QList<int> modeles = s.ModelesAvec(QStringLiteral("OG"));
            if (!modeles.isEmpty())
                s.Supprimer(QStringLiteral("SELECTION=OG*"));
            for (const int modele : modeles) {
                // Without a block the old OG selections are still deleted and nothing replaces
                // them.
                if (bloc.isEmpty())
                    continue;
                // Read after the deletion, so the block continues from what remains: with a last
                // order of 12, the 16 BIC codes get 13 to 28.
                int ordre = OrdreEntier(s.DernierOrdre(modele));
                for (const QString& code : bloc)
                    s.Inserer(modele, code, ++ordre);
            }
            supprimer(s, {"SELECTION=C2072C6_DET3*", "SELECTION=C2072C6_DET4*"});
            s.Renommer(QStringLiteral("C2072C4_DET2"), QStringLiteral("C2072C8"),
                       QStringLiteral("C2072C8_DET1"));
            s.Rafraichir(QStringLiteral("C2072C5"));
            s.Rafraichir(QStringLiteral("C2072C6"));
            s.Renommer(QStringLiteral("C2072S4_DET2"), QStringLiteral("C2072S5"),
                       QStringLiteral("C2072S5_DET1"));
            transaction.Valider();
        });
}

void TMajModel2014::Executer() {
    executerSurDossier(Param, {kCPlaqCD}, [](TConnexionEtape&, const TSelectionsModeles& s) {
        s.Ajouter(QStringLiteral("C2072C8_DET1"), QStringLiteral("C2072C9"));
        s.Rafraichir(QStringLiteral("C2072C5"));
        s.Rafraichir(QStringLiteral("C2072C6"));
        s.Ajouter(QStringLiteral("C2072S4_DET1"), QStringLiteral("C2072S6"));
        s.Rafraichir(QStringLiteral("C2072S5"));
        rafraichirSerie(s, QStringLiteral("C2065TER"));
    });
}

void TMajModel2015::Executer() {
    executerSurDossier(Param, {kCPlaqCD}, [](TConnexionEtape&, const TSelectionsModeles& s) {
        rafraichirSerie(s, QStringLiteral("C2065TER"));
    });
}

void TMajModel2016::Executer() {
    executerSurDossier(Param, {kCPlaqCD}, [](TConnexionEtape& connexion, const TSelectionsModeles& s) {
        // In these patterns '?' stands for one character and '*' for any run. The value is cut to
        // its first nine characters, so a 14-digit SIRET keeps its SIREN: 12345678900012 becomes
        // 123456789. A second run changes nothing more.
        for (const char* motif : {"72CA81°???SIRET", "72CA21°???SIRET", "72CA8°???L7*", "72CA2°???L7*"})
            ExecuterSQL(
                connexion.NomLogique(),
                QStringLiteral("UPDATE EXTRA_COMPTABLE SET EC_LIB = Left(EC_LIB,9) WHERE (EC_CODE Like %1)")
                    .arg(LitteralTexteJet(QString::fromUtf8(motif))));
        supprimer(s, {"SELECTION=C2072SA1_I??_P2*", "SELECTION=C2072SA1_I°???_P2*", "SELECTION=C2072S4*",
                      "SELECTION=C2072S6*", "SELECTION=C2072SA2_A??_P3*", "SELECTION=C2072SA2_A???_P3*",
                      "SELECTION=C2072SA2_A°???_P3*", "SELECTION=C2072CA1_I??_P2*",
                      "SELECTION=C2072CA1_I???_P2*", "SELECTION=C2072CA1_I°???_P2*"});
        s.Rafraichir(QStringLiteral("C2072S5"));
        // The ';' after the page number closes the code, so "_p3;" is matched but "_p30;" is not.
        s.Reecrire(QStringLiteral(
            "(IM_INFO LIKE \"SELECTION=C2072CA1_I??_p3;*\") or (IM_INFO LIKE "
            "\"SELECTION=C2072CA1_I??_p4;*\") or (IM_INFO LIKE \"SELECTION=C2072CA1_I???_p3;*\") or "
            "(IM_INFO LIKE \"SELECTION=C2072CA1_I???_p4;*\")"));
        rafraichirSerie(s, QStringLiteral("C2031TER"));
    });
}

void TMajModel042016::Executer() {
    // The empty list means that no application base is checked and the plaquette is not opened:
    // deletions need the dossier base alone.
    executerSurDossier(Param, {}, [](TConnexionEtape&, const TSelectionsModeles& s) {
        supprimer(s, {"SELECTION=C2079ASDM_P*", "SELECTION=C2079AM3_DET*", "SELECTION=C2079FCEM*"});
    });
}

void TMajModel2021::Executer() {
    executerSurDossier(Param, {}, [](TConnexionEtape&, const TSelectionsModeles& s) {
        supprimer(s, {"SELECTION=C2900*", "SELECTION=C2901*", "SELECTION=C2902*"});
    });
}

// Gives a new code to the INFOS_MODELE row stored under code 0. The insertion leaves IM_CODE out,
// so its value comes from the table's own definition.
void TMajTableInfosModele::Executer() {
    executerSurDossier(Param, {}, [](TConnexionEtape& connexion, const TSelectionsModeles&) {
        const QString base = connexion.NomLogique();
        auto q = CreerObjetRequete(base, QStringLiteral("SELECT * FROM INFOS_MODELE WHERE (IM_CODE = 0)"));
        // A base without such a row needs no work.
        if (q->IsEmpty())
            return;
        q->First();
        // Read and turned into SQL text before the deletion, as is IM_INFO below. A null MOD_CODE
        // is written as NULL, not as 0, so it stays distinct from a real code.
        const QString modele =
            q->FieldByName(QStringLiteral("MOD_CODE"))->IsNull()
                ? QStringLiteral("NULL")
                : QString::number(q->FieldByName(QStringLiteral("MOD_CODE"))->AsLargeInt());
        const QString info = valeurOuNull(q->FieldByName(QStringLiteral("IM_INFO")));
        // The row is never lost: its deletion and its new insertion apply together.
        TBlocTransactionnel transaction(connexion.Base());
        ExecuterSQL(base, QStringLiteral("DELETE * FROM INFOS_MODELE WHERE (IM_CODE = 0)"));
        ExecuterSQL(
            base,
            QStringLiteral("INSERT INTO INFOS_MODELE (MOD_CODE, IM_INFO) VALUES (%1, %2)").arg(modele, info));
        transaction.Valider();
    });
}
