// The keys of a central environment's JSON, as the tests write a complete one.
#pragma once

namespace test {

inline constexpr const char* kClesEnvironnement[] = {
    "WinProgramme",
    "WinCommun",
    "WinCompta",
    "WinPaie",
    "WinGestCab",
    "WinEtats",
    "WinImages",
    "WinTransfert",
    "WinTemporaire",
    "WinScanBank",
    "WinConfigMaj",
    "WinRecupParamPerso",
    "DOSProgramme",
    "DOSCompta",
    "DOSPaie",
    "DOSGestCab",
    "DOSTemporaire",
    "DOSRevAO",
    "ProgrammeGED",
    "NovaxelDossier",
    "NovaxelUtilMdp",
    "NovaxelRechercheDossier",
    "NovaxelNovaPilote",
    "NovaxelSQL",
    "GedVantorServeur",
    "GedVantorBase",
    "GedVantorForcerCodeCabinet",
    "YavClientHFForcerCodeCabinet",
    "Libelle",
    "ImageDeFond",
    "VerifierMiseAJour",
};

} // namespace test
