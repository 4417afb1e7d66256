#pragma once

#include <QString>

/// Files for a test server that offers TLS, made with openssl in `dir`: a CA ("ca.pem"), a
/// second CA that signed nothing here ("other-ca.pem"), and a certificate for 127.0.0.1 and
/// localhost signed by the first ("server.pem", "server.key"). False with openssl's output.
bool MakeTestCertificates(const QString &dir, QString &failure);

/// The MariaDB options that offer TLS with those files, for FENESTRIX_DB_SERVER_ARGS.
QString TlsServerArguments(const QString &dir);
