// Form factory: creates windows on demand into caller variables and frees them all together at
// the end of the process.
#pragma once
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtWidgets/QWidget>
#include <functional>
#include <type_traits>

class TCreerFiches {
public:
    TCreerFiches();
    // Runs DetruireFiches.
    ~TCreerFiches();
    TCreerFiches(const TCreerFiches&) = delete;
    TCreerFiches& operator=(const TCreerFiches&) = delete;

    // When Fiche already holds a form, does nothing; otherwise creates a TypeFiche without owner
    // into Fiche and remembers the variable. A constructor error propagates with Fiche left empty.
    // The variable is cleared when its form is deleted elsewhere; it must outlive the form or the
    // factory.
    template <class TypeFiche, class V> void CreerFiche(V*& Fiche) {
        static_assert(std::is_base_of_v<QWidget, V> && std::is_base_of_v<V, TypeFiche>,
                      "the variable must hold a window of a base of the created class");
        if (Fiche)
            return;
        TracerCreation(QString::fromLatin1(TypeFiche::staticMetaObject.className()));
        Fiche = new TypeFiche(nullptr);
        V** adresse = &Fiche;
        Memoriser({adresse, [adresse]() -> QWidget* { return *adresse; }, [adresse] { *adresse = nullptr; }});
    }

    // Frees every remembered form in creation order and clears its variable. Never raises: a
    // failure is written to the error log and shown, and the other forms are still freed.
    void DetruireFiches();

    // Number of remembered variables.
    int NombreFiches() const { return static_cast<int>(ListeFiches.size()); }

private:
    struct TVariableFiche {
        const void* Adresse;
        std::function<QWidget*()> Lire;
        std::function<void()> Effacer;
    };
    void TracerCreation(const QString& NomClasse);
    void Memoriser(TVariableFiche Variable);

    QList<TVariableFiche> ListeFiches;
    QObject contexte_; // receiver of the forms' destroyed signals
};

// The process-wide factory, created on first use.
TCreerFiches& FabriqueFiches();
// Frees every form of the process-wide factory and the factory itself (end of the process, before
// the application object goes).
void LibererFabriqueFiches();

// CreerFiche on the process-wide factory.
template <class TypeFiche, class V> void CreerFiche(V*& Fiche) {
    FabriqueFiches().CreerFiche<TypeFiche>(Fiche);
}
