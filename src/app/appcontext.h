#pragma once

#include <QString>

#include "accounts/currentuser.h"
#include "app/appconfig.h"
#include "db/texthelpers.h"

class DbSession;

/// What every page and window of a run shares: the program directory, the configuration read
/// at start, the one database session, the account logged in and the clock. Owned by the
/// program's start; pages keep a reference.
struct AppContext
{
    QString programDir;
    AppConfig config;
    DbSession *db = nullptr;
    CurrentUser user;
    Clock clock = [] { return QDateTime::currentDateTime(); };

    QString timestamp() const { return MakeTimestampText(clock); }
};
