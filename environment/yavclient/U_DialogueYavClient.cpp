#include "environment/yavclient/U_DialogueYavClient.h"

#include "environment/U_ContexteGestion.h"
#include "foundation/U_Cryptage.h"
#include "foundation/U_JSON.h"

#include <QtCore/QtGlobal>
#include <nlohmann/json.hpp>

namespace {

TMotDePasseCollaborateur& motDePasseCollaborateur() {
    static TMotDePasseCollaborateur lire;
    return lire;
}

// The environment fields kept in the JSON, in the order they are written; WinProgramme first.
struct TChampEnvironnement {
    const char* cle;
    QString TZuvEnvironnement::*champ;
};
const TChampEnvironnement ChampsJson[] = {
    {"WinProgramme", &TZuvEnvironnement::WinProgramme},
    {"WinCommun", &TZuvEnvironnement::WinCommun},
    {"WinCompta", &TZuvEnvironnement::WinCompta},
    {"WinPaie", &TZuvEnvironnement::WinPaie},
    {"WinGestCab", &TZuvEnvironnement::WinGestCab},
    {"WinEtats", &TZuvEnvironnement::WinEtats},
    {"WinImages", &TZuvEnvironnement::WinImages},
    {"WinTransfert", &TZuvEnvironnement::WinTransfert},
    {"WinTemporaire", &TZuvEnvironnement::WinTemporaire},
    {"WinScanBank", &TZuvEnvironnement::WinScanBank},
    {"WinConfigMaj", &TZuvEnvironnement::WinConfigMaj},
    {"WinRecupParamPerso", &TZuvEnvironnement::WinRecupParamPerso},
    {"DOSProgramme", &TZuvEnvironnement::DOSProgramme},
    {"DOSCompta", &TZuvEnvironnement::DOSCompta},
    {"DOSPaie", &TZuvEnvironnement::DOSPaie},
    {"DOSGestCab", &TZuvEnvironnement::DOSGestCab},
    {"DOSTemporaire", &TZuvEnvironnement::DOSTemporaire},
    {"DOSRevAO", &TZuvEnvironnement::DOSRevAO},
    {"ProgrammeGED", &TZuvEnvironnement::ProgrammeGED},
    {"NovaxelDossier", &TZuvEnvironnement::NovaxelDossier},
    {"NovaxelUtilMdp", &TZuvEnvironnement::NovaxelUtilMdp},
    {"NovaxelRechercheDossier", &TZuvEnvironnement::NovaxelRechercheDossier},
    {"NovaxelNovaPilote", &TZuvEnvironnement::NovaxelNovaPilote},
    {"NovaxelSQL", &TZuvEnvironnement::NovaxelSQL},
    {"GedVantorServeur", &TZuvEnvironnement::GedVantorServeur},
    {"GedVantorBase", &TZuvEnvironnement::GedVantorBase},
    {"GedVantorForcerCodeCabinet", &TZuvEnvironnement::GedVantorForcerCodeCabinet},
    {"YavClientHFForcerCodeCabinet", &TZuvEnvironnement::YavClientHFForcerCodeCabinet},
    {"Libelle", &TZuvEnvironnement::Libelle},
    {"ImageDeFond", &TZuvEnvironnement::ImageDeFond},
    {"VerifierMiseAJour", &TZuvEnvironnement::VerifierMiseAJour},
};

} // namespace

void DefinirMotDePasseCollaborateurYav(TMotDePasseCollaborateur lire) { motDePasseCollaborateur() = std::move(lire); }

QString MotDePasseCollaborateurYav() {
    const TMotDePasseCollaborateur& lire = motDePasseCollaborateur();
    return lire ? DecrypterMotDePasse(lire(), CleMotDePasse()) : QString();
}

QString AuthentificationCompteZuvSys() {
    const QString reglage = qEnvironmentVariable("OMBRISEL_AUTHENTIFICATION_YAV");
    return reglage.isEmpty() ? QStringLiteral("@vnbtlsmk5827") : reglage;
}

// ---- TIConnexion

bool TIConnexion::Connecter() {
    return Connecter(CodeCollaborateurCourant(), MotDePasseCollaborateurYav(), YavClientSQLServeur, YavClientSqlBase);
}

bool TIConnexion::MySqlAccessible() { return MySqlAccessible(YavClientSQLServeur); }

// ---- TZuvProduction

bool TZuvProduction::Connecter() {
    return Connecter(CodeCollaborateurCourant(), MotDePasseCollaborateurYav(), YavClientSQLServeur, YavClientSqlBase);
}

TZuvEnvironnement TZuvProduction::getEnvironnement(const QString& Numero) {
    if (Numero == QStringLiteral("-1"))
        return TZuvEnvironnement();
    TZuvEnvironnement r = TZuvProductionBase::getEnvironnement(Numero);
    if (r.JsonConfig.isEmpty())
        return r;
    try {
        const nlohmann::json jo = nlohmann::json::parse(r.JsonConfig.toStdString());
        if (!jo.is_object())
            return TZuvEnvironnement();
        bool premier = true;
        for (const TChampEnvironnement& c : ChampsJson) {
            const QString cle = QString::fromLatin1(c.cle);
            if (premier)
                ChercherValeurJSON(jo, cle, r.*c.champ); // may be absent: empty
            else
                r.*c.champ = LireValeurJSON(jo, cle);
            premier = false;
        }
    } catch (const std::exception&) {
        return TZuvEnvironnement();
    }
    return r;
}

bool TZuvProduction::setEnvironnement(const TZuvEnvironnement& e) {
    nlohmann::ordered_json jo = nlohmann::ordered_json::object();
    for (const TChampEnvironnement& c : ChampsJson)
        jo[c.cle] = (e.*c.champ).toStdString();
    return setEnvironnement(e.Numero, e.Libelle, e.SrvSQLCommuns, e.SrvSQLDossiers,
                            QString::fromStdString(jo.dump()));
}
