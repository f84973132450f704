// The one error type of the Jet store: a category, the SQLite engine's native code (0 when the
// error is the store's own) and the context (file, statement), with a French message.
#pragma once
#include "platform/Exception.h"
#include <QtCore/QString>

enum class TCategorieJet {
    FichierIntrouvable, // the base file does not exist
    FormatInconnu,      // not a Jet store (genuine Access file, any other file)
    MotDePasse,         // protected base and wrong or missing password
    Verrouillage,       // base busy or locked by another process
    Syntaxe,            // statement the translator or the engine cannot read
    Contrainte,         // duplicate key, required field, text too long...
    Transaction,        // begin/commit/rollback misuse
    Execution           // any other engine failure
};

class EJetStore : public Exception {
public:
    EJetStore(TCategorieJet categorie, const QString& message, int codeNatif = 0,
              const QString& contexte = QString());
    TCategorieJet categorie() const { return categorie_; }
    int codeNatif() const { return codeNatif_; }
    const QString& message() const { return Message(); }
    // The file and, for a statement, its Jet text.
    const QString& contexte() const { return contexte_; }

private:
    TCategorieJet categorie_;
    int codeNatif_;
    QString contexte_;
};
