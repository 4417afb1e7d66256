/*
 * Turns a MySQL client or server error number into a log hint that names the settings-file keys to
 * check and, where access is the problem, the GRANT statement to run. The numbers are matched
 * against named constants; any other number gives an empty string.
 */
#include "dbfailure.h"

#include "boardconfig.h"

namespace {

// The client library's and the server's error numbers (errmsg.h, mysqld_error.h).
constexpr unsigned int DbAccessDenied = 1044;
constexpr unsigned int AccessDenied = 1045;
constexpr unsigned int BadDatabase = 1049;
constexpr unsigned int TableAccessDenied = 1142;
constexpr unsigned int NoSuchTable = 1146;
constexpr unsigned int SecureTransportRequired = 3159;
constexpr unsigned int ConnectionError = 2002;
constexpr unsigned int ConnHostError = 2003;
constexpr unsigned int UnknownHost = 2005;
constexpr unsigned int ServerLost = 2013;
constexpr unsigned int SslConnectionError = 2026;

const char *const BoardTable = "House_TblMessageBoard";

} // namespace

std::string ExplainDatabaseFailure(unsigned int error, const BoardConfig &config)
{
    // Builds the statement for the configured database and user on the board's table; where the
    // account's host is not known, the literal ADDRESS is left for the administrator to fill in.
    // Example: dbName shop and dbUser board give GRANT SELECT ON shop.House_TblMessageBoard TO
    // 'board'@ADDRESS.
    const auto grant = [&](const std::string &address) {
        return "GRANT SELECT ON " + config.dbName + "." + BoardTable + " TO '" + config.dbUser + "'@" + address;
    };
    switch (error) {
    case AccessDenied:
        return "no account " + config.dbUser + " with this [Database] Password for the address named above: "
               "check the password, and that the account is made for that address. On a server that runs "
               "with skip-name-resolve a connection to Host=127.0.0.1 arrives as '127.0.0.1', never as "
               "'localhost' (an account @'localhost' takes only socket connections): CREATE USER '"
               + config.dbUser + "'@'127.0.0.1' and " + grant("'127.0.0.1'");
    // A database the account may not read and a database that does not exist share one hint, since
    // the text covers both causes.
    case DbAccessDenied:
    case BadDatabase:
        return "the account may not read the database [Database] Name=" + config.dbName
               + ", or the server has no database of that name: check Name, then " + grant("ADDRESS");
    case TableAccessDenied:
        return "the account may not read the board's table: " + grant("ADDRESS")
               + " (ADDRESS as in the account named above)";
    case NoSuchTable:
        return "the database " + config.dbName + " has no table " + BoardTable
               + ": is [Database] Name the shop's database? Its tables are made by schema.sql";
    case SecureTransportRequired:
        return "the server takes only encrypted connections: set [Database] MySQLSSL=2 and MySQLSSLCA";
    // Failing to reach the server at all, whether it refused, could not be found or dropped the
    // connection, shares the Host and Port hint.
    case ConnectionError:
    case ConnHostError:
    case UnknownHost:
    case ServerLost:
        return "no database server answers at [Database] Host=" + config.dbHost + " Port="
               + std::to_string(config.dbPort) + ": is it running, and does it listen there (bind-address)?";
    case SslConnectionError:
        return "the encrypted connection failed: with MySQLSSL=2 the server's certificate must be signed by "
               "the CA of MySQLSSLCA and name Host=" + config.dbHost
               + " (subjectAltName), and the service user must be able to read MySQLSSLCA";
    // Any other number, 0 included, adds nothing to the library's own text.
    default:
        return {};
    }
}
