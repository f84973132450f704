// Glue of the DSN declaration component: its installation or refresh by the installer
// "ZuvInstallDSN.exe" of the program folder, the process-wide instance of its main interface
// (created and initialised on first use, released when a payroll dossier closes and at the end of
// the process) and the characters allowed in identity fields.
//
// The component is a closed library of the product line that Linux cannot load: it is reached
// through a provider (DefinirFournisseurDsn). The default provider answers "not available", so
// GetObjetComDsn raises its documented message; tests install a double.
#pragma once
#include <QtCore/QChar>
#include <QtCore/QString>
#include <functional>
#include <memory>

// The two calls the glue makes of the component's interface. Each returns the component's result
// code, negative meaning failure.
class IDsnCOM {
public:
    virtual ~IDsnCOM() = default;
    // The interface's 56th method: initialisation with the main window's id.
    virtual int Initialiser(quintptr FenetrePrincipale) = 0;
    // The interface's 50th method, called on every hand-out with an empty text.
    virtual int Preparer(const QString& Texte) = 0;
};

class IFournisseurDsn {
public:
    virtual ~IFournisseurDsn() = default;
    // A new component object; raises when it cannot be created.
    virtual std::shared_ptr<IDsnCOM> CreerObjet() = 0;
};
// Installs a provider; nullptr puts the "not available" one back.
void DefinirFournisseurDsn(std::shared_ptr<IFournisseurDsn> Fournisseur);

// Reads the four version numbers of a file (LireVersionFichier by default; tests replace it;
// an empty function restores the default).
using TLecteurVersionDsn =
    std::function<void(const QString& Fichier, int& Majeure, int& Mineure, int& Edition, int& Construction)>;
void DefinirLecteurVersionDsn(TLecteurVersionDsn Lecteur);

class TGestionDsn {
public:
    TGestionDsn() = delete;

    // Nothing over a remote session (true). False, after an error box, when the installer is
    // missing. Runs the installer when "/FORCERINSTALDSN" is on the command line or when the
    // component of the installer's version is not in the program-files folder; true otherwise.
    static bool EnregistrerDllDsn();
    // The process-wide instance, created and initialised on first use, prepared on every call.
    // Any failure raises Exception with the component's "non référencé" message; an instance that
    // failed its initialisation is released (the next call starts again), one that failed its
    // preparation is kept.
    static std::shared_ptr<IDsnCOM> GetObjetComDsn();
    static void LibererObjetComDsn();
    static bool ObjetComEstCree();
    // The character is allowed in an identity field (one of 108 characters, or backspace).
    static bool VerifierCaracterePourIdentite(QChar Key);
};
