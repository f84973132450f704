// Web addresses of the firm's web services: the site root of the web accounting module, the web
// portal's base address and the set-up of an HTTP(S) client for the portal, from the commons'
// data web service or from the address given by "/URLIORDANE". The portal's connection
// identifier ("cnx" of the address's query) is carried to the command line as "/CNX=".
#pragma once
#include <QtCore/QString>

class TWebPostService;

// The site root (scheme, host, port and any path before "/quorel") of a web accounting address,
// read in lower case; EGestion when the address is not one.
QString RacineUrlQuorel(const QString& Url);
// The address the portal routines start from: the "/URLIORDANE" value, else the URL of the
// commons' data web service (EGestion when the commons are not opened on it); in lower case.
QString AdresseSourceWeb();
// The source address without its query and ending with "/"; the query's first "cnx" pair goes
// to the command line as "/CNX=" unless one is there. An empty address raises EGestion.
QString AdresseWebSansRequete();
// The portal's base address, ending with "/".
QString UrlPortailWeb();
// Sets up a client of the portal: JSON and gzip headers, https mode, port and server. A port
// that is not a number raises EConvertError.
void ParametrerServicePortailCommun(TWebPostService& WebPost);
