#pragma once

#include <QString>

struct AppConfig;
class DbSession;

/// What connecting at start found out, for the status bar and the caption.
struct StartupConnection
{
    bool connected = false;
    QString serverVersion;
    QString clientVersion;
    bool namesSet = false; ///< "set names 'utf8mb4'" ran
};

/// Opens the session with the configured server and sets the connection's character set.
StartupConnection ConnectAtStart(DbSession &db, const AppConfig &config);
