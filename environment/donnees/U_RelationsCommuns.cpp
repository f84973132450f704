/*
 * Turns static lists of table names into the parent and child relations that the data layer uses
 * for cascades. A Definition() supplies the list for one base, and the TIntegritesDefinies
 * constructor walks it in order, finding the children by name among the nodes already registered.
 * Order within a list therefore matters: a table has to appear before any table that names it as a
 * child.
 */
#include "environment/donnees/U_RelationsCommuns.h"

TIntegritesDefinies::TIntegritesDefinies(TZuvDataBase& base, const std::vector<TNoeudIntegrite>& noeuds)
    : TIntegritesBase(base) {
    for (const TNoeudIntegrite& n : noeuds) {
        QList<TTableIntegrite*> enfants;
        for (const char* e : n.Enfants) {
            // The search sees only nodes added by earlier turns of the loop, so PARITES finds
            // PARITES_JOUR because that entry stands above it.
            TTableIntegrite* enfant = Noeud(QLatin1String(e));
            // Children come first: a missing one is a fault of the list itself.
            Q_ASSERT(enfant);
            if (enfant)
                enfants << enfant;
        }
        // The renamed column is given on the referencing table's own entry, not on the parent's;
        // without one an empty QString is passed.
        AjouterRelation(QLatin1String(n.Nom), enfants,
                        n.ChampRenommeDetail ? QString(QLatin1String(n.ChampRenommeDetail)) : QString());
    }
}

const std::vector<TNoeudIntegrite>& TIntegritesC_COMMUN::Definition() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. DOSSIER_SECU_EVOLUTION refers to SECURITE through two columns, SECU_CODE and
    // DSE_SECU_EVO; an entry holds one column, hence the second "__2" entry.
    static const std::vector<TNoeudIntegrite> d = {
        {"RACINE_REFERENCE", {}},
        {"LIGNE_MODELE_MULTI_TR", {}},
        {"PARITES_JOUR", {}},
        {"SECURITE_FONCTION", {}},
        {"DOSSIER", {}},
        {"DOSSIER_COLLABORATEUR_SECURITE", {}},
        {"LETTRE_MAIL", {}},
        {"DOSSIER_SECU_EVOLUTION", {}, "SECU_CODE"},
        {"DOSSIER_SECU_EVOLUTION__2", {}, "DSE_SECU_EVO"},
        {"PLAN_REFERENCE", {"RACINE_REFERENCE"}},
        {"MODELE_MULTI_TR", {"LIGNE_MODELE_MULTI_TR"}},
        {"PARITES", {"PARITES_JOUR"}},
        {"FONCTION", {"SECURITE_FONCTION"}},
        {"CABINET", {"DOSSIER", "LETTRE_MAIL"}},
        {"SECURITE",
         {"DOSSIER_COLLABORATEUR_SECURITE", "SECURITE_FONCTION", "DOSSIER_SECU_EVOLUTION",
          "DOSSIER_SECU_EVOLUTION__2"}},
        {"COLLABORATEUR", {"DOSSIER_COLLABORATEUR_SECURITE"}},
    };
    return d;
}

const std::vector<TNoeudIntegrite>& TIntegritesC_COMPTA::Definition() {
    static const std::vector<TNoeudIntegrite> d = {
        {"RACINE_CYCLE", {}},
        {"INT_IMMO_DETAIL", {}},
        {"LIGNE_TYPE", {}},
        {"LIGNE_PLAN_ECHEANCIER", {}},
        {"BANQUE_TIERS", {}},
        {"RECO_TIERS", {}},
        {"INFOS_MODELE", {}},
        {"CYCLE", {"RACINE_CYCLE"}},
        {"INT_IMMO", {"INT_IMMO_DETAIL"}},
        {"ECRITURE_TYPE", {"LIGNE_TYPE"}},
        {"PLAN_ECHEANCIER", {"LIGNE_PLAN_ECHEANCIER"}},
        {"TIERS", {"BANQUE_TIERS", "RECO_TIERS"}},
        {"MODELE", {"INFOS_MODELE"}},
    };
    return d;
}

const std::vector<TNoeudIntegrite>& TIntegritesC_GRPERS::Definition() {
    static const std::vector<TNoeudIntegrite> d = {
        {"QUESTION_LETTRE", {}},
        {"QUESTION", {"QUESTION_LETTRE"}},
    };
    return d;
}

const std::vector<TNoeudIntegrite>& TIntegritesC_PLAQPERS::Definition() {
    // ETAT_ENCHAINEMENT and ETAT_REGROUPEMENT have two parents apiece: they are declared once and
    // named again under ETAT.
    static const std::vector<TNoeudIntegrite> d = {
        {"ETAT_ENCHAINEMENT", {}},
        {"ETAT_REGROUPEMENT", {}},
        {"ENCHAINEMENT", {"ETAT_ENCHAINEMENT"}},
        {"REGROUPEMENT", {"ETAT_REGROUPEMENT"}},
        {"ETAT", {"ETAT_ENCHAINEMENT", "ETAT_REGROUPEMENT"}},
    };
    return d;
}
