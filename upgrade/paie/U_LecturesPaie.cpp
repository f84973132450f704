/*
 * Turns query rows into lists of texts, and such texts back into integers.
 */
#include "upgrade/paie/U_LecturesPaie.h"

#include "data/U_UtilsDiversRequetes.h"

QList<QStringList> LignesRequete(const QString& base, const QString& sql) {
    QList<QStringList> r;
    auto q = CreerObjetRequete(base, sql);
    for (q->First(); !q->Eof(); q->Next()) {
        QStringList l;
        for (int i = 0; i < q->FieldCount(); ++i)
            l << q->Fields(i)->AsString();
        r << l;
    }
    return r;
}

QString EntierSQL(const QString& texte) {
    // " 12 " gives "12"; text that is not a number gives "0".
    return QString::number(texte.trimmed().toLongLong());
}
