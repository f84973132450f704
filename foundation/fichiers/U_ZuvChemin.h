// Class operations on paths: the temporary folder and network paths given by address.
#pragma once
#include "platform/Exception.h"
#include <QtCore/QString>

class ZuvChemin {
public:
    // The program's temporary folder without trailing separator: the per-user private temporary
    // folder (mode 0700), since the callers put files with fixed names there. Empty when it cannot
    // be created.
    static QString GetCheminTemp();
    // The path with the IPv4 address it holds replaced by the address's host name (reverse
    // lookup); unchanged without an address. Raises EConversionChemin when the lookup fails or
    // changes nothing.
    static QString ConvertirCheminIPVersHote(const QString& Chemin);
};

class EConversionChemin : public Exception {
public:
    using Exception::Exception;
};
