// The silent abort raised by a hook or a callback stops the routine that called it and reaches its
// caller: the routine's own fallback (an empty payroll period, "#VALEUR") is for the other errors.
#include "FixtureEditions.h"

#include "editions/cde/U_ObjetsCDE.h"
#include "platform/Plateforme.h"

#include <functional>

namespace {

class AbandonSilencieux : public FixtureEditions {};

TEST_F(AbandonSilencieux, PasseLeRepliDeLaRoutine) {
    using TLever = std::function<void()>;
    struct Cas {
        const char* nom;
        std::function<QString(const TLever&)> routine;
        QString repli; // the result when the hook raises an ordinary error
    };
    const Cas cas[] = {
        {"code d'un commentaire",
         [](const TLever& lever) {
             TCCommentaire c;
             c.SurCodeCommentaire = [&lever](TCChampDynamique*) { lever(); };
             return c.EvaluerCodeCommentaire(QStringLiteral("CLIENT"));
         },
         QStringLiteral("#VALEUR")},
        {"période de paie d'un nom de document",
         [](const TLever& lever) {
             AppliEnCours = aPaie;
             CrochetsBasesDossier().MillesimePaie = [] { return 2024; };
             CrochetsBasesDossier().BornesPeriodePaie = [&lever](int) {
                 lever();
                 return TPeriode{};
             };
             TMasqueDocument m;
             return m.AppliquerMasque(QStringLiteral("Paie [MILLESIME] du [DATE_DEB]"),
                                      QStringLiteral("Paie"), QString());
         },
         QStringLiteral("Paie 2024 du ")},
    };
    for (const Cas& c : cas) {
        EXPECT_THROW(c.routine([] { Abort(); }), EAbort) << c.nom;
        EXPECT_EQ(c.routine([] { throw Exception(QStringLiteral("lecture impossible")); }), c.repli) << c.nom;
    }
}

} // namespace
