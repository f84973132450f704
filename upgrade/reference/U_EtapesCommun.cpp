#include "upgrade/reference/U_EtapesCommun.h"

#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "platform/Chemins.h"
#include "upgrade/U_EtapeMiseAJour.h"

const char* const ConversionsStatut[45][2] = {
    {"1", "0005"},       {"11", "1000"},      {"12", "0024"},      {"121", "5202"},     {"1211", "2220"},
    {"1212", "5202"},    {"1213", "6599"},    {"12131", "6540"},   {"121310", "2320"},  {"12132", "6541"},
    {"12133", "6585"},   {"12134", "6589"},   {"12135", "6533"},   {"12136", "6534"},   {"12137", "6598"},
    {"12138", "6597"},   {"12139", "6589"},   {"122", "5499"},     {"1221", "5499"},    {"12211", "5499"},
    {"122111", "5499"},  {"122112", "5499"},  {"12212", "0007"},   {"12213", "5485"},   {"12214", "0023"},
    {"1222", "0014"},    {"12221", "5599"},   {"12222", "5699"},   {"12223", "5710"},   {"122231", "5720"},
    {"122232", "5770"},  {"12224", "5785"},   {"12225", "5306"},   {"122251", "5306"},  {"122252", "5308"},
    {"13", "6220"},      {"14", "2900"},      {"141", "2320"},     {"142", "2120"},     {"15", "3120"},
    {"2", "9220"},       {"21", "9230"},      {"22", "9220"},      {"23", "9300"},      {"3", "0004"},
};

void TMajConvStatut::Executer() {
    const QString nom = QStringLiteral("DB_MAJ_C_COMMUN");
    TConnexionEtape connexion(nom);
    connexion.OuvrirBase(TrouverFichierSansCasse(RepCommun, QStringLiteral("C_COMMUN.MDB")));
    TBlocTransactionnel bloc(connexion.Base());
    for (const auto& [ancien, nouveau] : ConversionsStatut)
        ExecuterSQL(nom, QStringLiteral("UPDATE DOSSIER SET STA_CODE = \"%1\" WHERE STA_CODE = \"%2\"")
                             .arg(QLatin1String(nouveau), QLatin1String(ancien)));
    bloc.Valider();
}
