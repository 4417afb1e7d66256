#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "base/currentuser.h"
#include "base/appconfig.h"
#include "base/texthelpers.h"
#include "ui/reportdata.h"

class DbSession;
class QWidget;

/// What every page and window of a run shares: the program directory, the configuration read
/// at start, the one database session, the account logged in and the clock. Owned by the
/// program's start; pages keep a reference.
struct AppContext
{
    /// The program directory: Template/, PrintTemplate/ and Sound/ are read from it.
    QString programDir;
    /// Where SysConfig.ini, Skin.cfg and Config.Login.cfg live (SettingsDirFor); empty means
    /// the program directory.
    QString settingsDir;
    AppConfig config;
    DbSession *db = nullptr;
    /// The tables the program works in (set by the shell from every table declaration). The login
    /// refuses a database that lacks one; while empty, only the server's version is checked.
    QStringList programTables;
    CurrentUser user;
    Clock clock = [] { return QDateTime::currentDateTime(); };
    /// The main window, owner of message boxes and ProgressBox; may be null in tests.
    QWidget *mainWindow = nullptr;
    /// Writes a text into one of the main window's three status-bar parts (0, 1, 2).
    std::function<void(int part, const QString &text)> statusText = [](int, const QString &) {};
    /// Set by "&R.切换帐号" and kept for the run: the login window then never logs in by itself.
    bool switchingAccount = false;
    /// Once set, a settings window opened by an account below level 9 shows the server fields
    /// read-only (set by the main menu before opening, and by every opening below level 9).
    bool settingsRestricted = false;
    /// Opens the settings window from the login window (the shell owns that window). Unset in
    /// tests that do not need it: the link then does nothing.
    std::function<void(QWidget *owner)> openSettingsFromLogin;
    /// Ends the program the way the shell ends it (the session closed first); the update check
    /// uses it after starting the updater. Unset in tests that do not need it.
    std::function<void()> endProgram;
    /// Shows one of the main window's pages (0 the order page). Unset in tests: nothing happens.
    std::function<void(int page)> showPage;
    /// The main window's current page, or -1 without a main window.
    std::function<int()> currentPage = [] { return -1; };
    /// Opens an order on the order page: its number into the number field, page 0 shown, then
    /// LoadOrder. Set by the shell; unset in tests that do not need it.
    std::function<void(const QString &orderNumber)> openOrder;
    /// Opens the cut list ("下料优化") for an order: its number above the list, the page shown. Set by
    /// the shell; unset in tests that do not need it.
    std::function<void(const QString &orderNumber)> openCutList;
    /// The sort direction and kind shared by the three result lists.
    ListSortState listSort;
    /// " 已连接到数据库服务器:…" after connecting; part of the main window's caption.
    QString serverStatusText;

    QString timestamp() const { return MakeTimestampText(clock); }
    QString configDir() const { return settingsDir.isEmpty() ? programDir : settingsDir; }
};
