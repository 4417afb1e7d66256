/*
 * Sets TLS and connects with the configured parameters. On success it records both versions and
 * whether the character-set statement ran. A failed connect returns every field at its default:
 * not connected, empty versions, namesSet false.
 */
#include "startupconnection.h"

#include "base/appconfig.h"
#include "db/dbsession.h"

using namespace Qt::StringLiterals;

StartupConnection ConnectAtStart(DbSession &db, const AppConfig &c)
{
    StartupConnection connection;
    db.setTls(c.MySQLSSL, c.MySQLSSLCA);
    if (!db.Connect(c.MySQLAddr, c.MySQLUser, c.MySQLPwd, c.MySQLDBName, c.MySQLPort))
        return connection;
    connection.connected = true;
    db.ServerVersion(connection.serverVersion);
    DbSession::ClientVersion(connection.clientVersion);
    // The connection already speaks utf8mb4; the statement still decides the caption's text.
    connection.namesSet = db.Execute(u"set names 'utf8mb4'"_s);
    return connection;
}
