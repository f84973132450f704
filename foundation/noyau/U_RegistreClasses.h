// Name-to-factory registry of classes created by name (steps, tax-form fillers, report classes,
// the formatting tool bar's buttons).
// Each library fills it by an explicit registration call at start-up; names compare without
// regard to case.
#pragma once
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

template <class Base> class TRegistreClasses {
public:
    using TFabrique = std::function<std::unique_ptr<Base>()>;

    // Registers a factory under a name. A name already registered keeps its first factory and the
    // call returns false.
    bool Enregistrer(const QString& Nom, TFabrique Fabrique) {
        const QString cle = Nom.toCaseFolded();
        if (Nom.isEmpty() || !Fabrique || fabriques_.contains(cle))
            return false;
        fabriques_.insert(cle, std::move(Fabrique));
        noms_.append(Nom);
        return true;
    }

    // Registers class T (default-constructible, derived from Base) under a name.
    template <class T> bool Enregistrer(const QString& Nom) {
        static_assert(std::is_base_of_v<Base, T>, "the class must derive from the registry's base");
        return Enregistrer(Nom, [] { return std::unique_ptr<Base>(std::make_unique<T>()); });
    }

    bool Existe(const QString& Nom) const { return fabriques_.contains(Nom.toCaseFolded()); }

    // A new instance of the class of that name; null when the name is not registered.
    std::unique_ptr<Base> Creer(const QString& Nom) const {
        const auto it = fabriques_.constFind(Nom.toCaseFolded());
        return it == fabriques_.cend() ? nullptr : (*it)();
    }

    // Registered names as given, in registration order.
    QStringList Noms() const { return noms_; }

    void Retirer(const QString& Nom) {
        if (fabriques_.remove(Nom.toCaseFolded()) > 0)
            noms_.removeIf([&](const QString& n) { return n.compare(Nom, Qt::CaseInsensitive) == 0; });
    }

private:
    QHash<QString, TFabrique> fabriques_;
    QStringList noms_;
};
