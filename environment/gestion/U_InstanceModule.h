// The instance of a process-wide data module as a room below the module sees it: the module
// registers itself while it lives, and its creation is a hook the module installs at start-up, so
// that the lower room can create it on first use without knowing it.
#pragma once
#include <functional>
#include <stdexcept>

template <class TModule> class TInstanceModule {
public:
    // `absente`: the logic error raised when the module neither exists nor can be created (a
    // start-up fault).
    explicit TInstanceModule(const char* absente) : absente_(absente) {}

    std::function<TModule&()> Creation;

    void Enregistrer(TModule* module) { module_ = module; }
    void Oublier(const TModule* module) {
        if (module_ == module)
            module_ = nullptr;
    }
    bool Existe() const { return module_ != nullptr; }
    TModule& Obtenir() {
        if (module_)
            return *module_;
        if (!Creation)
            throw std::logic_error(absente_);
        return Creation();
    }

private:
    TModule* module_ = nullptr;
    const char* absente_;
};
