#include "platform/jet/JetErreur.h"

EJetStore::EJetStore(TCategorieJet categorie, const QString& message, int codeNatif,
                     const QString& contexte)
    : std::runtime_error(message.toStdString()), categorie_(categorie), codeNatif_(codeNatif),
      message_(message), contexte_(contexte) {}
