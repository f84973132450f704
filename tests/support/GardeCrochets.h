// Scoped restore of a hook table of the libraries (a `Crochets...()` structure, or any other hook
// or registry the test changes in place): the whole table is copied when the guard is made, the
// test sets the members it needs, and the copy is put back when the guard goes, however the scope
// ends (a failed assertion's return or an exception included). Made with `test::vides`, the guard
// also empties the table, for a test that starts with no hook installed.
//
//   test::GardeCrochets crochets(CrochetsBasesDossier());
//   crochets->MillesimePaie = [] { return 2024; };   // or CrochetsBasesDossier().MillesimePaie = ...
//
// As a fixture's member it is made before SetUp and puts the table back after TearDown.
#pragma once
#include <utility>

namespace test {

struct TablesVides {};
inline constexpr TablesVides vides{};

template <class T> class GardeCrochets {
public:
    explicit GardeCrochets(T& table) : table_(table), avant_(table) {}
    GardeCrochets(T& table, TablesVides) : GardeCrochets(table) { table_ = T(); }
    ~GardeCrochets() { table_ = std::move(avant_); }
    GardeCrochets(const GardeCrochets&) = delete;
    GardeCrochets& operator=(const GardeCrochets&) = delete;

    T& operator*() const { return table_; }
    T* operator->() const { return &table_; }

private:
    T& table_;
    T avant_;
};

} // namespace test
