// A consistent copy of a Jet-store base that stays open, here or in other processes.
#pragma once
#include <QtCore/QString>

// Writes a copy of the base source (its password and metadata included) into cible, replacing that
// file: SQLite's online backup from a reading connection of its own, while this process's
// connection to the base is held (its statements wait) and another process's writer is waited
// for, 30 seconds at most. The copy is written beside cible and takes its place once complete, so
// a failed copy leaves cible as it was. The password is checked as an opening checks it. Failures
// raise EJetStore.
void CopierBaseJet(const QString& source, const QString& cible, const QString& motDePasse = QString());
