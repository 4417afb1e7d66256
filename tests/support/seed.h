#pragma once

// Rows stored the way other workstations store them, for every test that needs accounts,
// orders or order lines, and the logged-in context a page receives from the shell.

#include <QDateTime>
#include <QString>

#include "ui/appcontext.h"

class TestDatabase;

namespace Seed {

/// Stands for a password hash verified at login; no Argon2 run needed. The program accepts it
/// as long as the stored hash is the same text.
inline const QString FixtureHash = QStringLiteral("$argon2id$fixture");

/// One House_TblAccount row. Empty texts keep the column default.
struct Account
{
    QString id = {};
    QString passwordHash = FixtureHash;
    QString name = {};
    int level = 0;
    int status = 1;
    QString secondHash = {}; ///< c2ndPwd
    QString dateReg = {};
};

/// One House_TblOrderId row; fields a test does not name get a typical stored order's values.
struct Order
{
    QString number = {};
    qint64 no = 0;   ///< cNo; 0 lets the server number the row
    int kind = 0;    ///< cClass, OrderKind
    int review = 0;  ///< cNew, ReviewState
    int deleted = 0; ///< cDeleteStatus
    QString project = QStringLiteral("阳光花园");
    QString product = QStringLiteral("门窗");
    QString maker = QStringLiteral("李工");
    QString manufactor = QStringLiteral("坚美");
    QString dateReg = QStringLiteral("2026-05-01");
    int status = 0; ///< cOrderStatus
    QString text = {};
    QString dateStrat = QStringLiteral("2026-05-01 08:00:00:000");
};

/// One House_TblOrderInfo row; a profile's usual wall thickness unless a test names another.
struct Line
{
    QString number = {};
    QString name = {};
    QString code = {};
    double size = 0;
    qint64 itemNum = 0;
    qint64 attachNum = 0;
    double weight = 0;
    qint64 toNum = 0;
    double thickness = 1.4;
    QString text = {};
};

/// Stores an account; false when the row was not stored (the server's text is logged).
bool AddAccount(TestDatabase &db, const Account &account);
/// Stores an order header; its cNo, or 0 when it was not stored (the server's text is logged).
qint64 AddOrder(TestDatabase &db, const Order &order);
/// Stores an order line; its cNo, or 0 when it was not stored.
qint64 AddLine(TestDatabase &db, const Line &line);

/// Who is logged in for a test and what the clock shows.
struct Clerk
{
    QString id = QStringLiteral("clerk");
    QString password = QStringLiteral("pw");
    QString name = QStringLiteral("王芳");
    QDateTime now = QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9, 10));
};

/// Stores the clerk's account at `level` (enabled, FixtureHash) and returns the context a page
/// gets after that clerk logged in: the test database's session, the user, a fixed clock and
/// the order number prefix "SD".
AppContext LoggedIn(TestDatabase &db, int level, const Clerk &clerk = Clerk());

} // namespace Seed
