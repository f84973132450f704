/*
 * Remembers the caller variables that hold created forms and frees those forms together. The
 * header's CreerFiche traces, builds the form, then passes its variable to Memoriser;
 * DetruireFiches later reads each variable afresh, so it frees whatever form is there at that
 * moment. The process-wide factory lives in a static pointer, so a call after
 * LibererFabriqueFiches builds a new one.
 */
#include "foundation/noyau/U_CreerFiches.h"

#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"

#include <exception>
#include <memory>

namespace {
std::unique_ptr<TCreerFiches>& instance() {
    static std::unique_ptr<TCreerFiches> fabrique;
    return fabrique;
}
} // namespace

TCreerFiches::TCreerFiches() = default;

TCreerFiches::~TCreerFiches() {
    DetruireFiches();
}

void TCreerFiches::TracerCreation(const QString& NomClasse) {
    Tracer(QStringLiteral("CreerFiche"), NomClasse);
}

void TCreerFiches::Memoriser(TVariableFiche Variable) {
    QWidget* fiche = Variable.Lire();
    // A form deleted elsewhere must not stay in its variable (it would be freed twice).
    QObject::connect(fiche, &QObject::destroyed, &contexte_,
                     [lire = Variable.Lire, effacer = Variable.Effacer, fiche] {
                         // The variable may hold a newer form by then, so it is emptied only if it
                         // still points to this one; the captured pointer is compared, never
                         // dereferenced.
                         if (lire() == fiche)
                             effacer();
                     });
    // A variable refilled after its form was deleted keeps its single entry, but the new form
    // needed its own connection, hence the connect first.
    for (const auto& v : ListeFiches)
        if (v.Adresse == Variable.Adresse)
            return;
    ListeFiches.append(std::move(Variable));
}

void TCreerFiches::DetruireFiches() {
    for (qsizetype i = 0; i < ListeFiches.size(); ++i) {
        const TVariableFiche& variable = ListeFiches[i];
        QString nom;
        bool nomLu = false;
        try {
            QWidget* fiche = variable.Lire();
            if (!fiche)
                continue;
            nom = fiche->objectName();
            nomLu = true;
            if (ModeTrace)
                Tracer(QStringLiteral("DetruireFiches"), nom);
            // Emptied before the delete, so the destroyed handler finds no match and a failing
            // destructor leaves no pointer to free again.
            variable.Effacer();
            delete fiche;
        } catch (const std::exception& e) {
            // every window is freed: a silent abort only leaves out its box
            if (EstAbandonSilencieux(e))
                continue;
            // The position counts from 0: a failure before the name is read on the first entry
            // gives "Fiche n°0".
            const QString texte = QStringLiteral("Erreur lors de la libération d'une fiche : ") +
                                  (nomLu ? QString(QLatin1Char('"') + nom + QLatin1Char('"'))
                                         : QStringLiteral("Fiche n°%1").arg(i));
            EcrireLigneErreur(texte + QStringLiteral(" - ") + QString::fromUtf8(e.what()));
            _MessageDlg(texte, mtError, mbOK);
        }
    }
    ListeFiches.clear();
}

TCreerFiches& FabriqueFiches() {
    auto& f = instance();
    if (!f)
        f = std::make_unique<TCreerFiches>();
    return *f;
}

void LibererFabriqueFiches() {
    instance().reset();
}
