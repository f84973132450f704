// Reading the rows of a MySQL result: the texts the server sends converted to dataset values, the
// dataset field type of a result column, the row reader of loads and the row of a streamed
// selection. Internal to the MySQL engine's files.
#pragma once
#include "data/U_LigneLue.h"
#include "platform/dataset/TMemDataSet.h"
#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <mysql.h>
#include <thread>
#include <vector>

class TZuvDataBase;

namespace CurseurMySQL {

// A connector result freed in every case.
struct TResultat {
    MYSQL_RES* r = nullptr;
    explicit TResultat(MYSQL_RES* resultat) : r(resultat) {}
    ~TResultat() { Liberer(); }
    TResultat(const TResultat&) = delete;
    TResultat& operator=(const TResultat&) = delete;
    // Frees the result; done before a failed connection is closed, as the result refers to it.
    void Liberer() {
        if (r)
            mysql_free_result(r);
        r = nullptr;
    }
};

// The text of a value as a whole number (an unsigned 64-bit value above the signed range keeps its
// bits), a double, a day number ("yyyy-mm-dd[ hh:mm:ss]", "hh:mm:ss"; a zero date gives its time
// alone). A text that is not one raises `Exception`.
qint64 LireEntier(const char* p, unsigned long n);
double LireReel(const char* p, unsigned long n);
double LireDateHeure(const char* p, unsigned long n);

bool TypeEntier(enum_field_types t);
bool TypeDate(enum_field_types t);
// The dataset field type of a result column (`base`, when given, tells the boolean fields); its
// text size in `taille` (0 when it has none).
TFieldType TypeChamp(const MYSQL_FIELD& c, TZuvDataBase* base, int& taille);

// One column of a load: the dataset field and the result column it takes its value from.
struct TColonne {
    TField* champ;
    int source;
    TFieldType type;
    bool rogner;
};

// The text of a value as the column's field value.
void Convertir(const char* p, unsigned long n, const TColonne& c, TValeurChamp& v);
// The value of a BIT column (big-endian bytes) as text, so that the usual conversions apply.
QByteArray TexteBit(const char* p, unsigned long n);

// The rows of a result one after the other. A streamed result is read from the server by a
// thread of its own, in blocks, while the caller converts the rows already received: the load then
// takes about as long as the server takes to send the rows. The caller holds the connection's
// lock for the whole reading.
class TLecteurLignes {
public:
    TLecteurLignes(MYSQL_RES* r, unsigned nbColonnes, bool parallele);
    ~TLecteurLignes() { Arreter(); }
    TLecteurLignes(const TLecteurLignes&) = delete;
    TLecteurLignes& operator=(const TLecteurLignes&) = delete;

    bool Suivante();
    const char* Valeur(int i) const { return valeurs_[size_t(i)]; }
    unsigned long Longueur(int i) const { return longueurs_[size_t(i)]; }
    // Stops the reading thread and waits for it.
    void Arreter();

private:
    struct Bloc {
        std::vector<char> octets;
        std::vector<qint64> positions; // per value: its place in octets, -1 for null
        std::vector<unsigned long> longueurs;
        int lignes = 0;
    };
    static constexpr int kLignesParBloc = 2048;
    static constexpr size_t kBlocsEnAttente = 8;

    void lire();

    MYSQL_RES* r_;
    unsigned nb_;
    std::vector<const char*> valeurs_;
    std::vector<unsigned long> longueurs_;
    std::thread fil_;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::unique_ptr<Bloc>> file_;
    bool fin_ = false, arret_ = false, echecMemoire_ = false;
    std::unique_ptr<Bloc> courant_;
    int ligne_ = 0;
};

// One row of a streamed result.
struct TLigne : TLigneLue {
    MYSQL_ROW ligne = nullptr;
    const unsigned long* longueurs = nullptr;
    int nb = 0;
    std::vector<bool> rogner; // per column: its texts lose their final blanks, as in a load
    QByteArrayView octets(int i) const;
    int NbColonnes() const override { return nb; }
    bool EstNul(int i) const override { return ligne[i] == nullptr; }
    QString Texte(int i) const override;
    QString TexteStocke(int i) const override;
    bool Utf8(int i, QByteArrayView& valeur) const override;
    bool Entier(int i, qint64& v) const override;
};

} // namespace CurseurMySQL
