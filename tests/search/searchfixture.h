#pragma once

// A fresh database and an AppContext for the search pages, with orders, lines and delete
// history rows stored the way other workstations store them.

#include <QTest>

#include "db/sql.h"
#include "support/seed.h"
#include "support/testdatabase.h"
#include "ui/appcontext.h"

struct SearchFixture
{
    TestDatabase db;
    AppContext ctx;

    SearchFixture()
    {
        if (!db.isReady())
            return;
        ctx.db = &db.session();
        ctx.user.AccountId = QStringLiteral("clerk");
        ctx.user.Level = 9;
    }

    /// An order header; fields a test does not name get a typical stored order's values.
    using Order = Seed::Order;

    qint64 addOrder(const Order &o) { return Seed::AddOrder(db, o); }
    qint64 addLine(const Seed::Line &line) { return Seed::AddLine(db, line); }

    void addHistory(const QString &number, const QString &reason, const QString &deletedAt,
                    const QString &orderText = QString())
    {
        db.exec(Sql(db.session(),
                    QStringLiteral("INSERT INTO House_TblDeleteHistory (cOrderId,cProjectName,cProductName,"
                                   "cManufactor,cMakePeople,cDateMake,cOrderStatus,cClass,cOrderText,cDeleteDate,"
                                   "cDelRole,cDelText) VALUES (%1,'阳光花园','门窗','坚美','李工','2026-05-01','1','2',"
                                   "%2,%3,'王经理',%4);"),
                    {number, orderText, deletedAt, reason}));
    }
};
