// The lock that serialises the statements of a base's engine, for a worker thread that must run
// a sequence of statements while no other thread's statement slips in between.
#pragma once
#include <mutex>

class TZuvDAL;

// The Jet store's connection lock, the SQLite engine's statement lock or the MySQL connection's
// lock (recursive, shared with every engine on the same connection); null for another engine or
// none.
std::recursive_mutex* VerrouInstructionsMoteur(TZuvDAL* Moteur);
