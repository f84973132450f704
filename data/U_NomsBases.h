// The names of the firm's bases, each with one meaning: the logical names under which the database
// components find a base (`TrouverDataBase`, the query routines' base argument) and the well-known
// file names of the bases (found on disk without regard to case). Constants only: every floor from
// the data layer up includes it.
#pragma once
#include <QtCore/QString>

// Logical names of the data modules' bases.
inline const QString kCCommun = QStringLiteral("DB_C_COMMUN");     // the firm's commons
inline const QString kTemp = QStringLiteral("DB_TEMP");            // the per-user temporary base
inline const QString kCCompta = QStringLiteral("DB_C_COMPTA");     // the firm's accounting commons
inline const QString kDCompta = QStringLiteral("DB_D_COMPTA");     // the dossier's accounting base
inline const QString kDImmo = QStringLiteral("DB_D_IMMO");         // the dossier's fixed assets
inline const QString kCRevision = QStringLiteral("DB_C_REVISION"); // the firm's review parameters
inline const QString kDRevision = QStringLiteral("DB_D_REVISION"); // the dossier's review base
inline const QString kCGrCD = QStringLiteral("DB_C_GRCD");         // the standard review guide
inline const QString kCGrPers = QStringLiteral("DB_C_GRPERS");     // the firm's own review guide
inline const QString kCPlaqCD = QStringLiteral("DB_C_PLAQCD");     // the booklet reference
inline const QString kCPlaqPers = QStringLiteral("DB_C_PLAQPERS"); // the firm's own booklet base
inline const QString kCPaie = QStringLiteral("DB_C_PAIE");         // the firm's payroll commons
inline const QString kCPaieCD = QStringLiteral("DB_C_PAIECD");     // the product line's payroll commons
inline const QString kDPaie = QStringLiteral("DB_D_PAIE");        // the dossier's payroll vintage in progress
inline const QString kDPaieNP1 = QStringLiteral("DB_D_PAIE_NP1"); // the dossier's next payroll vintage

// Logical names under which the upgrade steps open the base they upgrade and its neighbours, never
// one of the data modules' names.
inline const QString kMajCCommun = QStringLiteral("DB_MAJ_C_COMMUN");
inline const QString kMajCCompta = QStringLiteral("DB_MAJ_C_COMPTA");
inline const QString kMajCRevision = QStringLiteral("DB_MAJ_C_REVISION");
inline const QString kMajDCompta = QStringLiteral("DB_MAJ_D_COMPTA");
inline const QString kMajDRevision = QStringLiteral("DB_MAJ_D_REVISION");
inline const QString kMajCPaie = QStringLiteral("DB_MAJ_C_PAIE");
inline const QString kMajDPaie = QStringLiteral("DB_MAJ_D_PAIE");
inline const QString kMajDPaieNM1 = QStringLiteral("DB_MAJ_D_PAIE_NM1"); // its previous vintage

// File names of the bases.
inline const QString kFichierCCommun = QStringLiteral("C_COMMUN.MDB");
inline const QString kFichierTemp =
    QStringLiteral("TEMP.MDB"); // the Base folder's model of the temporary base
inline const QString kFichierCCompta = QStringLiteral("C_COMPTA.MDB");
inline const QString kFichierDCompta = QStringLiteral("D_COMPTA.MDB");
inline const QString kFichierDImmo = QStringLiteral("D_IMMO.MDB");
inline const QString kFichierCRevision = QStringLiteral("C_REVISION.MDB");
inline const QString kFichierDRevision = QStringLiteral("D_REVISION.MDB");
inline const QString kFichierCGrCD = QStringLiteral("C_GRCD.DB");
inline const QString kFichierCPlaqCD = QStringLiteral("C_PLAQCD.DB");
inline const QString kFichierCPaie = QStringLiteral("C_PAIE.MDB");
inline const QString kFichierCPaieCD = QStringLiteral("C_PAIECD.MDB");
