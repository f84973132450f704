/*
 * Chooses one variant of the client component by testing which files exist, remembers the chosen
 * paths in a process-wide list guarded by a mutex, and installs the local provider of connection
 * services when none is there yet. InitialiserClientYav does this for the program's own folder,
 * then tries its fallback; both steps test for a provider first, so one installed beforehand is
 * kept. The remaining functions find the client ini and look for section headers in it, reading
 * the disk afresh at each call.
 */
#include "environment/yavclient/U_EnregistrementYavClient.h"

#include "environment/yavclient/U_FournisseurYavClientLocal.h"
#include "environment/yavclient/U_ServicesYavClient.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/Chemins.h"
#include "platform/Plateforme.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <mutex>

namespace {

std::mutex g_verrou;
QStringList g_assemblies;

QString cheminVariante(const QString& base, QChar lettre) {
    const QString dll = QStringLiteral("ZuvYavClientCOM.dll");
    switch (lettre.unicode()) {
    case u'C':
        return base + QStringLiteral("/YavClientCOM/ComptabiliteVantor/") + dll;
    case u'P':
        return base + QStringLiteral("/YavClientCOM/SalaireVantor/") + dll;
    default:
        return base + QStringLiteral("/YavClientCOM/") + dll;
    }
}

QString fichierIni(const QString& dossier) {
    if (dossier.isEmpty())
        return QString();
    const QString chemin = TrouverFichierSansCasse(dossier, QStringLiteral("NYLVESKEL.INI"));
    return QFileInfo(chemin).isFile() ? chemin : QString();
}

} // namespace

QString CheminAssemblyClientYav(const QString& Dossier) {
    return CheminAssemblyClientYav(Dossier, NomProgramme());
}

QString CheminAssemblyClientYav(const QString& Dossier, const QString& Executable) {
    // Gives one spelling to a folder, "C:\App\" becoming "C:/App", because
    // EnregistrerAssemblyClientYav recognises a duplicate by comparing the path text. The size
    // test keeps a lone "/" from becoming empty.
    QString base = QString(Dossier).replace(u'\\', u'/');
    while (base.size() > 1 && base.endsWith(u'/'))
        base.chop(1);
    auto existe = [](const QString& chemin) { return QFileInfo(chemin).isFile(); };
    const QString choix = ValeurParametre(QStringLiteral("/FORCE_CHOIX_MODULE"));
    // A forced letter counts only when its file exists; otherwise the choice falls through to the
    // usual order below.
    for (const QChar lettre : {u'C', u'P', u'D'})
        if (choix == QString(lettre) && existe(cheminVariante(base, lettre)))
            return cheminVariante(base, lettre);
    // The first existing file in this order wins. With only the accounting and common variants on
    // disk, joxpaie.exe tries P, then takes D; it does not fall back to C.
    QString ordre = QStringLiteral("CPD");
    const QString& exe = Executable;
    if (MemeNomExecutable(exe, QStringLiteral("dazadoroz.exe")))
        ordre = QStringLiteral("CD");
    else if (MemeNomExecutable(exe, QStringLiteral("joxpaie.exe")))
        ordre = QStringLiteral("PD");
    for (const QChar lettre : ordre)
        if (existe(cheminVariante(base, lettre)))
            return cheminVariante(base, lettre);
    return QString();
}

void EnregistrerAssemblyClientYav(const QString& Dossier) {
    const QString chemin = CheminAssemblyClientYav(Dossier);
    if (chemin.isEmpty())
        return;
    {
        // One lock covers both the test and the append, so two threads cannot add the same path
        // twice. The block ends before the provider is installed, which keeps that call outside
        // the lock.
        std::lock_guard<std::mutex> garde(g_verrou);
        if (g_assemblies.contains(chemin))
            return;
        g_assemblies.append(chemin);
    }
    if (!FournisseurYavClientInstalle())
        DefinirFournisseurYavClient(std::make_shared<TFournisseurYavClientLocal>(FichierYavClientLocal()));
}

void InitialiserClientYav() {
    // applicationDirPath needs an existing application object, so without one the folder search is
    // skipped and only the fallback below can install a provider.
    if (QCoreApplication::instance())
        EnregistrerAssemblyClientYav(QCoreApplication::applicationDirPath());
    // On a workstation without the component, the firm's central client is the local provider
    // once its configuration file is there, or when the program was given the servers' system
    // account (the server check is then answered with it).
    if (!FournisseurYavClientInstalle() &&
        (QFileInfo::exists(FichierYavClientLocal()) || CompteSystemeLigneCommande()))
        DefinirFournisseurYavClient(std::make_shared<TFournisseurYavClientLocal>(FichierYavClientLocal()));
}

QStringList AssembliesYavClient() {
    std::lock_guard<std::mutex> garde(g_verrou);
    return g_assemblies;
}

void OublierAssembliesYavClient() {
    std::lock_guard<std::mutex> garde(g_verrou);
    g_assemblies.clear();
}

QString CheminIniClientVeskel() {
    const QString windows = fichierIni(RepertoireWindows());
    if (!windows.isEmpty())
        return windows;
    const QString appData = RepertoireAppData();
    return appData.isEmpty() ? QString() : fichierIni(appData + QStringLiteral("/DareduDarera"));
}

bool IniSectionExiste(const QString& Fichier, const QString& Section) {
    QFile f(Fichier);
    if (Fichier.isEmpty() || !f.open(QIODevice::ReadOnly))
        return false;
    while (!f.atEnd()) {
        // section names are ASCII: the code page does not matter
        const QString ligne = QString::fromLatin1(f.readLine()).trimmed();
        // Spaces inside the brackets are ignored, so "[ dazevare ]" matches "DAZEVARE". As the two
        // brackets differ, a matching line has at least two characters and the length given to mid
        // is not negative.
        if (ligne.startsWith(u'[') && ligne.endsWith(u']') &&
            ligne.mid(1, ligne.size() - 2).trimmed().compare(Section, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool ClientVeskelInstalle() {
    const QString ini = CheminIniClientVeskel();
    return !ini.isEmpty() && (IniSectionExiste(ini, QStringLiteral("DOVIVADUZIR")) ||
                              IniSectionExiste(ini, QStringLiteral("DAZEVARE")));
}
