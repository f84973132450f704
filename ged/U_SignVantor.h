// Sealing (certifying) a generated file, typically a PDF edition, with the product line's sealing
// client "ZuvSignVantorClt.exe" found through HKCU "SOFTWARE\ZuvOrdane\ZuvSignVantor" ("RepInstall":
// its folder; "Session": the last session number, as text).
//
// The document password reaches the client through "MdpDoc.ini", written beside the file to seal
// (where the client reads it) in the library's scrambled password form:
//   [MDPDOC]
//   DOC_<file name>=<scrambled password>
// The file is readable by its owner only and is deleted as soon as the client has ended, whatever
// its exit code. The command line holds no password.
#pragma once
#include "platform/Exception.h"
#include <QtCore/QString>

// Sealing failed: "ZuvSignVantor : erreur lors de la procédure de certification du fichier "<name>""
// naming the file's name only.
class EGestionZuvSignVantor : public Exception {
public:
    using Exception::Exception;
};

// True when "RepInstall" is present and not empty; it is then kept as the client's folder for
// CertifierDocument. False (the folder forgotten) when the key or the value is missing.
bool ClientSignatureInstalle();
// "Session" read as an integer, plus 1; 1 when the key or the value is missing or is not a number.
// Nothing is written back.
int NumeroSessionSignature();
// Seals Fichier with MotDePasse, or with MotDePasseDefaut when MotDePasse is empty and the default
// is not. Runs the client of the folder kept by ClientSignatureInstalle (which must have been
// called) with -CHEMIN_REP="<file>" -SESSION=<n> -FORCE_CERTIF=1 and waits for it: exit code 2
// means sealed and gives true. Any other exit code, a client that does not start (or no folder
// kept) and a parameter file that cannot be written raise EGestionZuvSignVantor.
bool CertifierDocument(const QString& Fichier, const QString& MotDePasse, const QString& MotDePasseDefaut);
