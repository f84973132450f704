// Guard of an immediate transactional block: a block whose statements run as they come inside a
// transaction opened at its start, so that its reads see its writes, where the engine would
// otherwise collect them for the block's end (MySQL). On the Jet store and SQLite it is their
// ordinary block; the remote data service keeps its queue. Valider() commits (and may raise); a
// guard left without Valider() rolls the block back and never raises.
#pragma once

class TZuvDataBase;

class TBlocTransactionnelImmediat {
public:
    explicit TBlocTransactionnelImmediat(TZuvDataBase& base);
    ~TBlocTransactionnelImmediat();
    void Valider();
    TBlocTransactionnelImmediat(const TBlocTransactionnelImmediat&) = delete;
    TBlocTransactionnelImmediat& operator=(const TBlocTransactionnelImmediat&) = delete;

private:
    TZuvDataBase& base_;
    bool termine_ = false;
};
