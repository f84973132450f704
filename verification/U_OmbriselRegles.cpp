/*
 * Builds the SQL and French messages of a run and decides from its choices whether it may start.
 * The question and the run's mode both read the typed range through LireFourchette, so they judge
 * the same bounds alike. ModeTraitement comes first, since InstantaneARecharger and
 * RefuserSansInstantane work on the mode it fills. An empty text means no objection, while a bound
 * that is not a number or a needed snapshot that is not loaded raises.
 */
#include "verification/U_OmbriselRegles.h"
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/noyau/U_ErreurJournalisee.h"
#include "platform/Exception.h"
#include "verification/U_VerificationLiensGED.h"

QString RequeteDossiersCabinet(const QString& codeCabinet) {
    return QStringLiteral(
               "SELECT CAB_CODE, DOS_CODE, DOS_RS FROM DOSSIER WHERE CAB_CODE = %1 ORDER BY DOS_CODE")
        .arg(LitteralTexteJet(codeCabinet));
}

QString RequeteDossiersAVerifier(const QString& codeCabinet, const QString& debut, const QString& fin,
                                 bool sansDossiersSortis) {
    // The three values go in with one arg call, so a "%2" typed inside a code is not taken for a
    // marker.
    QString sql =
        QStringLiteral("SELECT CAB_CODE, DOS_CODE, DOS_RS, ADR_CODE FROM DOSSIER WHERE CAB_CODE = %1 AND "
                       "DOS_CODE >= %2 AND DOS_CODE <= %3")
            .arg(LitteralTexteJet(codeCabinet), LitteralTexteJet(debut), LitteralTexteJet(fin));
    // The parentheses matter: AND binds tighter than OR, so without them a null exit date would
    // let in dossiers of other firms or outside the range.
    if (sansDossiersSortis)
        sql += QStringLiteral(" AND (DOS_DAT_SORTIE = 0 OR DOS_DAT_SORTIE Is Null)");
    return sql + QStringLiteral(" ORDER BY DOS_CODE");
}

TFourchetteLue LireFourchette(const QString& debut, const QString& fin) {
    TFourchetteLue r;
    if (debut.isEmpty() || fin.isEmpty())
        return r;
    bool okD = false, okF = false;
    r.debut = debut.trimmed().toLongLong(&okD);
    r.fin = fin.trimmed().toLongLong(&okF);
    // A number too big for 64 bits counts as faulty too. With "abc" and "xyz" the first, "abc", is
    // kept; "20" to "10" leaves fautive null and valide false, while "7" to "7" is valid.
    if (!okD || !okF)
        r.fautive = okD ? fin : debut;
    else
        r.valide = r.debut > 0 && r.fin >= r.debut;
    return r;
}

QString RefusChoixDossiers(const TChoixTraitement& choix) {
    // Compared as texts, like the query's bounds: "9" to "10" is refused, "09" to "10" passes.
    if (choix.debutDossier > choix.finDossier)
        return QStringLiteral("Le dossier de fin est supérieur au dossier de début");
    return QString();
}

QString QuestionAvantTraitement(const TChoixTraitement& choix) {
    if (choix.suppressionFourchette && LireFourchette(choix.debutDAA_ID, choix.finDAA_ID).valide)
        return QStringLiteral(
                   "Attention, vous allez supprimer toutes les références GED comprises entre %1 et %2 "
                   "(bornes exclues) des dossiers sélectionnés !\r\nEtes-vous sûr de vouloir continuer ?")
            .arg(choix.debutDAA_ID, choix.finDAA_ID);
    // An armed range deletion skips this question even when its bounds are not valid.
    if (choix.suppressionActivee && !choix.suppressionFourchette)
        return QStringLiteral("Attention, vous allez supprimer l'ensemble des liens GED erronés des dossiers "
                              "sélectionnés !\r\nEtes-vous sûr de vouloir continuer ?");
    return QString();
}

bool ModeTraitement(const TChoixTraitement& choix, TModeVerification& mode, QString& refus) {
    // Starts from the defaults, so no bound of an earlier run stays in the mode.
    mode = TModeVerification();
    mode.suppressionActivee = choix.suppressionActivee;
    mode.suppressionFourchette = choix.suppressionFourchette;
    mode.fourchetteActive = choix.fourchetteActive;
    if (!mode.fourchetteActive)
        return true;
    const TFourchetteLue f = LireFourchette(choix.debutDAA_ID, choix.finDAA_ID);
    // Tested before valide, which is false in this case too and would give the general refusal
    // instead.
    if (!f.fautive.isNull())
        throw Exception(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(f.fautive));
    if (!f.valide) {
        refus = QStringLiteral(
            "Veuillez renseigner correctement les numéros DAA_ID dans les champs début et fin");
        return false;
    }
    mode.debut = f.debut;
    mode.fin = f.fin;
    return true;
}

bool InstantaneARecharger(const TModeVerification& mode) {
    return mode.suppressionActivee;
}

QString RefusBaseYav(bool correction, const QString& cause) {
    return QStringLiteral("La base YAV \"%1\" (YavClientSqlBase) du serveur \"%2\" (YavClientSQLServeur) n'a "
                          "pas pu être "
                          "lue : ")
               .arg(ValeurReglageCitee(YavClientSqlBase), ValeurReglageCitee(YavClientSQLServeur)) +
           (correction ? QStringLiteral("la correction des liens GED est impossible !")
                       : QStringLiteral("la vérification des liens GED est impossible !")) +
           (cause.isEmpty() ? QString() : QStringLiteral("\r\n") + cause) +
           ReglagesEnCause({QStringLiteral("YavClientSqlBase"), QStringLiteral("YavClientSQLServeur")});
}

void RefuserSansInstantane(const TModeVerification& mode, bool instantaneCharge, bool echecJournalise) {
    // Range deletion alone passes without a snapshot; with the repair armed as well, it is still
    // required.
    if (instantaneCharge || (!mode.suppressionActivee && mode.suppressionFourchette))
        return;
    if (mode.suppressionActivee)
        throw Exception(RefusBaseYav(true));
    if (echecJournalise)
        throw EErreurJournalisee(RefusBaseYav(false));
    throw Exception(RefusBaseYav(false));
}

QString EchecAucuneBaseOuverte(int nbDossiers, int basesOuvertes, const QString& repCompta) {
    // No dossiers is not a failure, and one base opened out of five is enough; five dossiers with
    // none opened gives the message.
    if (nbDossiers == 0 || basesOuvertes > 0)
        return QString();
    return QStringLiteral("Aucune base des %1 dossiers traités n'a pu être ouverte dans \"%2\" (RepCompta) : "
                          "aucun lien GED "
                          "n'a été vérifié !")
               .arg(nbDossiers)
               .arg(ValeurReglageCitee(repCompta)) +
           ReglageEnCause(QStringLiteral("RepCompta"));
}
