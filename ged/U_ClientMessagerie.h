// Sending e-mail through the product line's mail program "RORoz.exe": one request file per
// recipient ("Demande.ini", "Demande1.ini", ...) in the temporary folder, the program started on
// them and waited for, and the state it writes back into the first one.
//
// Request file (Windows-1252, CR LF lines):
//   [SRVMAIL]
//   MODE=EXTERNE
//   ACTION=ENVOI
//   DEST=?<TAB>address<TAB>address<TAB>address<RC>      (nothing after "=" for an empty address)
//   SUJET=subject
//   CORPS=body, each tab written <TAB> and each line break <RC>
//   FIC_JOINT=path;path;                                 (only with attachments)
//   AUTO=NON
// Line breaks of the subject, the addresses and the attachment paths are written as blanks, so
// that no value can add a line (a key) to the file; the program writes "ETAT=TRAITE" into the first
// file once the mail is sent.
//
// The program's command line never holds a password in clear: the newer program (central
// database) gets the scrambled password argument, the older one the scrambled password of the
// collaborator. The command line is never written to the log or the trace. The program runs in
// its own folder; this process's current folder does not change.
#pragma once
#include "platform/Exception.h"
#include <QtCore/QString>
#include <QtCore/QStringList>

// Refusal of a sending: the program is not installed or its file is missing.
class EGestionErreurClientMessagerieVeskel : public Exception {
public:
    using Exception::Exception;
};

class TClientMessagerieVeskel {
public:
    // Finds the program: only when the default mail client is one of the product line's, the
    // client ini "NYLVESKEL.INI" tells its folder ("REPEXE" of "DOVIVADUZIR" for the newer program,
    // of "DAZEVARE" for the older one, which is installed when "Client_Messagerie_Veskel" of
    // "MESSAGERIE" in "<DernierEnv>\PARAM\Yavtel.ini" is "OUI").
    TClientMessagerieVeskel();

    QStringList FichierJoint; // attachment paths
    QString Sujet;
    QString Corps;

    // The recipients: the text read as a comma-separated list, ";" counting as ",", blanks also
    // separating items unless they are between double quotes.
    void SetDestinataire(const QString& Texte);
    const QStringList& Destinataires() const { return FLstDestinataire; }
    bool Installe() const { return FInstalle; }

    // Writes the request files, starts the program and waits for its end. True when the program
    // wrote "ETAT=TRAITE" into the first request file. A program not installed or missing, or a
    // request file that cannot be written, is shown in a warning box and gives false. Every "*.ini"
    // file of the temporary folder is deleted first.
    bool Envoyer();

private:
    void ecrireDemandes(const QString& dossier, QStringList& fichiers) const;
    QString ligneCommande(const QString& demande, bool multiple) const;

    QStringList FLstDestinataire;
    bool FInstalle = false;
    bool FVersionSQL = true;
    QString FCheminProg, FUser, FPass, FServeur, FBase;
};

// The registry's ProgId of the default mail client: "Progid" (trimmed) of HKCU
// "Software\Microsoft\Windows\Shell\Associations\UrlAssociations\MAILTO\UserChoice" when that key
// exists, else the default value of "SOFTWARE\Clients\Mail" under HKCU, then under HKLM.
QString MessagerieParDefaut();
// The default mail client is one of the product line's four names (exact spelling).
bool ClientMessagerieVeskelParDefaut();
// The mail program is installed (Installe of a new instance).
bool ClientMessagerieVeskelInstalle();
// Sends with those recipients, subject and body and the trimmed non-blank lines of FichiersJoints
// as attachments; the result of Envoyer.
bool EnvoyerMessage(const QString& Destinataires, const QString& Sujet, const QString& Corps,
                    const QStringList& FichiersJoints = {});
// The same with one attachment, none when Fichier is blank.
bool EnvoyerMessageAvecFichier(const QString& Destinataires, const QString& Sujet, const QString& Corps,
                               const QString& Fichier);
