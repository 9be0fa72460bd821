#pragma once

#include <QNetworkReply>
#include <QString>

// What the operator reads when a request to a web service failed: the error's own text
// in the interface language for the errors a site can act on (a refused connection, a
// server that does not answer, a proxy, denied access, a failing server), other_text for
// every other error.
QString network_error_text(QNetworkReply::NetworkError error, bool english, const QString &other_text);
