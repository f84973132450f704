// MD5 digests (RFC 1321) of a text and of a whole file, as 32 lower-case hexadecimal digits. The
// data layer compares digests of memo and binary values; the document synchronisation compares
// digests of files. MD5 tells changes apart; it is not a protection against a forger.
#pragma once
#include <QtCore/QString>

class ZuvHachage {
public:
    // Digest of the text's UTF-8 bytes.
    static QString MD5(const QString& Chaine);
};

// Digest of the whole content of a file, read in blocks (any size). An empty or unreadable file
// gives the digest of no bytes (d41d8cd98f00b204e9800998ecf8427e); a missing file an empty text.
QString MD5Fichier(const QString& Fichier);
