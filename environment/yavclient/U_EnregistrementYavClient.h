// Installation of the central client: the variant of the client component the program uses
// (accounting, payroll or common), and the client ini "NYLVESKEL.INI" of the product line's GED
// and mail client.
//
// Registering a variant takes the place of loading the component into the .NET bridge: the path
// is remembered and, unless a provider was installed explicitly, the local provider of the
// connection services is installed (U_FournisseurYavClientLocal).
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>

// The variant file chosen under Dossier (see EnregistrerAssemblyClientYav); empty when none
// exists. The forced choice is the value of "/FORCE_CHOIX_MODULE=" ("C", "P" or "D").
QString CheminAssemblyClientYav(const QString& Dossier);
// Same for a given executable name ("dazadoroz" prefers the accounting variant, "joxpaie" the
// payroll one).
QString CheminAssemblyClientYav(const QString& Dossier, const QString& Executable);
// Registers at most one variant found under Dossier; nothing happens when none exists.
void EnregistrerAssemblyClientYav(const QString& Dossier);
// The start-up registration: the folder of the running executable (called explicitly by the
// environment's start-up). Without a variant there, the local provider is installed when its
// configuration file (FichierYavClientLocal) exists or when the command line names the servers'
// system account (CompteSystemeLigneCommande).
void InitialiserClientYav();
// Variants registered in this process, in order.
QStringList AssembliesYavClient();
// Forgets the registered variants (tests).
void OublierAssembliesYavClient();

// The client ini: the Windows folder's "NYLVESKEL.INI" when it exists, else
// "%appdata%/DareduDarera/NYLVESKEL.INI" when it exists, else empty.
QString CheminIniClientVeskel();
// True when the client ini exists and has the section "DOVIVADUZIR" or "DAZEVARE".
bool ClientVeskelInstalle();
// True when the ini file has the section (name compared without regard to case).
bool IniSectionExiste(const QString& Fichier, const QString& Section);
