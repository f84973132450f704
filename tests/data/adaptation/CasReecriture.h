// A named case of a text rewriting: the routine, the statement given and the statement expected.
#pragma once
#include <QtCore/QString>
#include <gtest/gtest.h>
#include <ostream>

struct CasReecriture {
    const char* Nom;
    void (*Routine)(QString&);
    const char16_t* Entree;
    const char16_t* Attendu;
};

inline std::ostream& operator<<(std::ostream& Flux, const CasReecriture& Cas) {
    return Flux << Cas.Nom << ": " << QString::fromUtf16(Cas.Entree).toStdString();
}

inline std::string NomDuCas(const testing::TestParamInfo<CasReecriture>& Info) {
    return Info.param.Nom;
}

// Runs the routine on the case and compares the result with the expected statement.
inline void VerifierReecriture(const CasReecriture& Cas) {
    QString Requete = QString::fromUtf16(Cas.Entree);
    Cas.Routine(Requete);
    EXPECT_EQ(Requete.toStdString(), QString::fromUtf16(Cas.Attendu).toStdString());
}

// Runs the routine on the statement and checks that it raises the message.
template <typename Exception>
void VerifierErreur(void (*Routine)(QString&), const char16_t* Entree, const char16_t* Message) {
    QString Requete = QString::fromUtf16(Entree);
    try {
        Routine(Requete);
        ADD_FAILURE() << "pas d'erreur pour " << Requete.toStdString();
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message().toStdString(), QString::fromUtf16(Message).toStdString());
    }
}
