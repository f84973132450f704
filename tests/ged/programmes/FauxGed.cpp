// Stand-in of the product line's GED program and of its document launcher, installed by the tests
// under the programs' file names. Driven by the environment:
// - FAUX_SORTIE: file receiving the working folder (first line) and the arguments (each ended by
//   a NUL); the request file of "-DEMANDE=" is copied beside it as FAUX_SORTIE.demande;
// - FAUX_BARRIERE: when set, the program waits (at most 20 s) for that file to exist before
//   answering;
// - FAUX_REPONSES: folder whose files are copied into the folder of "-REPONSE=";
// - at the end FAUX_SORTIE.fin is written.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string valeur(int argc, char** argv, const std::string& prefixe) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind(prefixe, 0) == 0)
            return a.substr(prefixe.size());
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    const char* sortie = std::getenv("FAUX_SORTIE");
    if (!sortie)
        return 2;
    {
        std::ofstream f(sortie, std::ios::binary);
        f << fs::current_path().string() << '\n';
        for (int i = 1; i < argc; ++i)
            f << argv[i] << '\0';
    }
    std::error_code e;
    const std::string demande = valeur(argc, argv, "-DEMANDE=");
    if (!demande.empty())
        fs::copy_file(demande, std::string(sortie) + ".demande", fs::copy_options::overwrite_existing, e);
    if (const char* barriere = std::getenv("FAUX_BARRIERE"))
        for (int i = 0; i < 2000 && !fs::exists(barriere); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string reponse = valeur(argc, argv, "-REPONSE=");
    const char* reponses = std::getenv("FAUX_REPONSES");
    if (!reponse.empty() && reponses && fs::is_directory(reponses, e))
        for (const auto& entree : fs::directory_iterator(reponses, e))
            fs::copy_file(entree.path(), fs::path(reponse) / entree.path().filename(),
                          fs::copy_options::overwrite_existing, e);
    std::ofstream(std::string(sortie) + ".fin") << "fin\n";
    return 0;
}
