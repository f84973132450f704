/*
 * Opens Jet store files through a small stateless engine object and changes the properties of one
 * field.
 */
#include "foundation/fichiers/U_UtilsDiversDAO.h"
#include "platform/jet/JetStore.h"

std::unique_ptr<TJetStore> TMoteurDAO::OpenDataBase(const QString& chemin, const QString& motDePasse) const {
    return std::make_unique<TJetStore>(chemin, motDePasse);
}

void CreerMoteurDAO(std::unique_ptr<TMoteurDAO>& moteur) {
    moteur = std::make_unique<TMoteurDAO>();
}

void LibererMoteurDAO(std::unique_ptr<TMoteurDAO>& moteur) {
    moteur.reset();
}

void ModifierProprietesChampJet(const QString& base, const QString& table, const QString& champ,
                                const QString& defaultValue, bool required, bool allowZeroLength) {
    std::unique_ptr<TMoteurDAO> moteur;
    CreerMoteurDAO(moteur);
    // Declared after moteur, so the store is destroyed before the engine, also when
    // modifierProprietesChamp throws.
    std::unique_ptr<TJetStore> db = moteur->OpenDataBase(base);
    db->modifierProprietesChamp(table, champ, defaultValue, required, allowZeroLength);
}
