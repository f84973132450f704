// The MySQL engine of a benchmark program, on the server named by the variables
// OMBRISEL_MYSQL_HOST/_PORT/_USER/_PASSWORD (scripts/mariadb start), in a schema of its own.
#pragma once
#include "data/mysql/U_ZuvMoteurMySQL.h"
#include <QtCore/QString>
#include <benchmark/benchmark.h>
#include <cstdlib>

inline QString VariableBench(const char* nom) {
    return QString::fromLocal8Bit(qgetenv(nom));
}

// True, with the benchmark skipped, when no server is named.
inline bool ServeurAbsentBench(benchmark::State& etat) {
    if (VariableBench("OMBRISEL_MYSQL_PORT").isEmpty()) {
        etat.SkipWithError("no server (source the env file of scripts/mariadb start)");
        return true;
    }
    return false;
}

// The program's engine on `schema`, made empty; the schema is dropped when the program ends. One
// per program.
inline TZuvMoteurMySQL& CreerMoteurBench(const QString& schema) {
    static TZuvMoteurMySQL* moteur = nullptr;
    static QString nom;
    moteur = new TZuvMoteurMySQL;
    nom = schema;
    moteur->SetHost(VariableBench("OMBRISEL_MYSQL_HOST"));
    moteur->SetPort(VariableBench("OMBRISEL_MYSQL_PORT").toInt());
    moteur->SetNomUtilisateur(VariableBench("OMBRISEL_MYSQL_USER"));
    moteur->SetMotDePasse(VariableBench("OMBRISEL_MYSQL_PASSWORD"));
    moteur->SetNomBaseDeDonnees(schema);
    moteur->Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema);
    moteur->Executer(QStringLiteral("CREATE DATABASE ") + schema);
    std::atexit([] {
        try {
            moteur->Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + nom);
        } catch (...) {
        }
    });
    return *moteur;
}
