#pragma once

#include <string>

/// The board server's settings, read from an INI file (UTF-8) beside the program:
///
///     [Database]                 [Server]
///     Host=127.0.0.1             Listen=127.0.0.1
///     Port=3306                  Port=8080          (0: any free port, printed at start)
///     User=fenestrix             StaticDir=static   (relative to the settings file)
///     Password=…                 PageSize=20
///     Name=fenestrix             RequestTimeout=5   (seconds for a request's headers and body)
///     MySQLSSL=0                 MaxConnectionsPerAddress=16
///     MySQLSSLCA=                (relative to the settings file)
///
/// MySQLSSL as the program's own setting of that name: 0 no TLS asked for, 1 TLS required,
/// 2 TLS required and the server's certificate (its name included) verified against MySQLSSLCA.
///
/// The file holds the database password: keep it readable by its owner only.
struct BoardConfig
{
    std::string dbHost = "127.0.0.1";
    unsigned dbPort = 3306;
    std::string dbUser;
    std::string dbPassword;
    std::string dbName;
    int dbTlsMode = 0;
    std::string dbTlsCa; ///< empty when not set
    std::string listenAddress = "127.0.0.1";
    int listenPort = 8080;
    std::string staticDir;
    int pageSize = 20;
    int requestTimeoutSeconds = 5;
    int maxConnectionsPerAddress = 16;
};

/// Reads the settings; false with `error` when the file cannot be read.
bool LoadBoardConfig(const std::string &path, BoardConfig &config, std::string &error);
