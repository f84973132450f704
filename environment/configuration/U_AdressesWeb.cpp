/*
 * Finds the portal by cutting up one source address. UrlPortailWeb and
 * ParametrerServicePortailCommun both start from AdresseWebSansRequete, which takes the text given
 * by AdresseSourceWeb, strips its query and may add the connection identifier to the command line.
 * RacineUrlQuorel then isolates what comes before "/quorel". The callers test "/URLIORDANE" again,
 * because it changes both the source and the way the result is cut.
 */
#include "environment/configuration/U_AdressesWeb.h"

#include "data/U_AccesMoteur.h"
#include "data/U_NomsBases.h"
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/echanges/U_WebPostService.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/texte/U_UtilsDiversTexte.h"

#include <QtCore/QRegularExpression>

namespace {

const QString kUrlIordane = QStringLiteral("/URLIORDANE");

} // namespace

QString RacineUrlQuorel(const QString& Url) {
    static const QRegularExpression expression(QStringLiteral("^(.*)/quorel.*\\/"));
    const QRegularExpressionMatch m = expression.match(Url.toLower());
    if (!m.hasMatch())
        throw EGestion(QStringLiteral("L'url indiqué n'appartient pas à Quorel."));
    return m.captured(1);
}

QString AdresseSourceWeb() {
    if (ParametrePresent(kUrlIordane))
        return ValeurParametre(kUrlIordane).toLower();
    const TZuvDataBase* communs = TrouverDataBase(kCCommun);
    QString adresse;
    if (!communs || !AccesMoteur::AdresseServiceWeb(communs->Moteur(), adresse))
        throw EGestion(QStringLiteral("Les communs ne sont pas ouverts sur le service web de données : "
                                      "l'adresse du portail ne peut pas en être déduite !"));
    return adresse.toLower();
}

QString AdresseWebSansRequete() {
    const QString source = AdresseSourceWeb();
    const qsizetype interrogation = source.indexOf(u'?');
    QString adresse = interrogation < 0 ? source : source.left(interrogation);
    // A "/CNX=" already on the command line wins over the query. Otherwise "?x=1&cnx=12" adds
    // "/CNX=12"; the value starts after the pair's first "=", so later ones stay in it.
    if (interrogation >= 0 && !ParametrePresent(QStringLiteral("/CNX="))) {
        for (const QString& paire : source.mid(interrogation + 1).split(u'&')) {
            const qsizetype egal = paire.indexOf(u'=');
            if (egal >= 0 && paire.left(egal).toUpper() == QStringLiteral("CNX")) {
                AjouterParametre(QStringLiteral("/CNX=") + paire.mid(egal + 1));
                break;
            }
        }
    }
    if (adresse.isEmpty())
        throw EGestion(QStringLiteral("L'adresse du service web n'est pas renseignée !"));
    if (!adresse.endsWith(u'/'))
        adresse += u'/';
    return adresse;
}

QString UrlPortailWeb() {
    const QString adresse = AdresseWebSansRequete();
    if (ParametrePresent(kUrlIordane))
        return adresse;
    return RacineUrlQuorel(adresse) + QStringLiteral("/iDareduDarera/");
}

void ParametrerServicePortailCommun(TWebPostService& WebPost) {
    QString adresse = AdresseWebSansRequete();
    WebPost.SetHeader(QStringLiteral("Content-Type: application/json\r\nAccept-Encoding: gzip"));
    const QString https = QStringLiteral("https://"), http = QStringLiteral("http://");
    // The scheme is removed first, so that the colon looked for below is the one before the port
    // and not the one of "https:".
    if (const qsizetype p = adresse.indexOf(https); p >= 0) {
        adresse.remove(p, https.size());
        WebPost.SetModeHttps(true);
    } else if (adresse.startsWith(http)) {
        adresse.remove(0, http.size());
    }
    if (!adresse.endsWith(u'/'))
        adresse += u'/';
    const QString racine = RacineUrlQuorel(adresse);
    // "srv:8443/quorel/" has the root "srv:8443", hence port 8443 and server "srv". Without a
    // port, https takes 443 and plain http leaves the client's port as it was.
    const qsizetype deuxPoints = racine.indexOf(u':');
    const QString port = deuxPoints < 0 ? QString() : racine.mid(deuxPoints + 1);
    if (!port.isEmpty())
        WebPost.SetPort(TexteEnEntier(port));
    else if (WebPost.ModeHttps())
        WebPost.SetPort(443);
    if (ParametrePresent(kUrlIordane)) {
        const qsizetype p = adresse.indexOf(QStringLiteral("/iordanevantor/"));
        WebPost.SetServer(p < 0 ? adresse : adresse.left(p));
    } else {
        WebPost.SetServer(deuxPoints < 0 ? racine : racine.left(deuxPoints));
    }
}
