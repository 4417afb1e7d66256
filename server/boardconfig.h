#pragma once

#include <string>

/// The board server's settings, read from an INI file (UTF-8) beside the program:
///
///     [Database]                 [Server]
///     Host=127.0.0.1             Listen=127.0.0.1
///     Port=3306                  Port=8080          (0: any free port, printed at start)
///     User=fenestrix             StaticDir=static   (relative to the settings file)
///     Password=…                 PageSize=20
///     Name=fenestrix
///
/// The file holds the database password: keep it readable by its owner only.
struct BoardConfig
{
    std::string dbHost = "127.0.0.1";
    unsigned dbPort = 3306;
    std::string dbUser;
    std::string dbPassword;
    std::string dbName;
    std::string listenAddress = "127.0.0.1";
    int listenPort = 8080;
    std::string staticDir;
    int pageSize = 20;
};

/// Reads the settings; false with `error` when the file cannot be read.
bool LoadBoardConfig(const std::string &path, BoardConfig &config, std::string &error);
