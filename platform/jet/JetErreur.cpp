/*
 * Builds the store's error by passing the message to Exception.
 */
#include "platform/jet/JetErreur.h"

EJetStore::EJetStore(TCategorieJet categorie, const QString& message, int codeNatif, const QString& contexte)
    : Exception(message), categorie_(categorie), codeNatif_(codeNatif), contexte_(contexte) {}
