// A unit of work: the local transaction a road of the program writes in, on one database
// component, owned or joined.
//
// - Opened while no transactional block is open on the base's engine, the unit owns one: an
//   immediate block (its reads see its writes, its statements run as they come, on every engine
//   but the remote data service, which keeps its queue). Valider() commits it; a unit left without
//   Valider() rolls it back and never raises.
// - Opened inside a block another unit or road owns (a road run inside another one: the entry
//   engine inside a lettering or a reversal), the unit joins it: its writes commit or roll back
//   with the owner's. Valider() commits nothing. A joined unit left without Valider() (an
//   exception, a refusal) condemns the owner's block: its end then rolls everything back and
//   raises, so that nothing of a part that failed is ever committed and no road undoes by hand
//   what it wrote in a transaction it does not own. A unit that wrote nothing says so (Renoncer):
//   the owner's block is left as it was.
// - Only the owner may end its transaction before the road's end: commit around a question, hand
//   work to another thread (Proprietaire). A window or a question the unit's work needs is not
//   shown inside: it is handed to ApresValidation, run once the owner's block committed (outside
//   any transaction, an exception of it shown as the windows show theirs), dropped when it rolls
//   back.
#pragma once
#include <functional>

class TZuvDataBase;
class TZuvDAL;

class TUniteTravail {
public:
    explicit TUniteTravail(TZuvDataBase& Base);
    ~TUniteTravail();
    TUniteTravail(const TUniteTravail&) = delete;
    TUniteTravail& operator=(const TUniteTravail&) = delete;

    // The unit opened the transaction (else it joined one).
    bool Proprietaire() const { return proprietaire_; }
    // Owner: commits (and may raise: the block is then rolled back). Joined: the work stands in
    // the owner's transaction.
    void Valider();
    // The unit ends having written nothing: owned, its transaction rolls back; joined, the
    // owner's block is left as it was.
    void Renoncer() noexcept;
    // Runs Action once the owner's block committed (ExecuterApresValidation).
    void ApresValidation(std::function<void()> Action);

private:
    TZuvDataBase& base_;
    TZuvDAL* moteur_ = nullptr;
    bool proprietaire_ = false;
    bool termine_ = false;
};

// Runs Action once the transactional block open on Base's engine committed, outside it (an
// exception of it then shown as the windows show theirs), or drops it when the block rolls back;
// without an open block, runs it now (its exception passes on).
void ExecuterApresValidation(TZuvDataBase& Base, std::function<void()> Action);
