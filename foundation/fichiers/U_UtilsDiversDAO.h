// Maintenance of Jet bases that the statement path cannot do (field properties, compaction...),
// on the Jet store's own face. The "DAO engine" is an object that opens store files.
#pragma once
#include <QtCore/QString>
#include <memory>

class TJetStore;

class TMoteurDAO {
public:
    // Opens a base file (with its password) for maintenance.
    std::unique_ptr<TJetStore> OpenDataBase(const QString& chemin,
                                            const QString& motDePasse = QString()) const;
};

// Creates the engine; never fails on the store (the platform's error "DAO non accessible !" has no
// cause here).
void CreerMoteurDAO(std::unique_ptr<TMoteurDAO>& moteur);
// Releases the engine. The store holds no file once its bases are closed, so no wait is needed.
void LibererMoteurDAO(std::unique_ptr<TMoteurDAO>& moteur);
// Sets a field's default value, required flag and zero-length permission; errors propagate.
void ModifierProprietesChampJet(const QString& base, const QString& table, const QString& champ,
                                const QString& defaultValue, bool required, bool allowZeroLength);
