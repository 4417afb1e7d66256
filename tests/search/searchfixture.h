#pragma once

// A fresh database and an AppContext for the search pages, with orders, lines and delete
// history rows stored the way other workstations store them.

#include <QTest>

#include "db/sql.h"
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

    struct Order
    {
        QString number;
        QString project = QStringLiteral("阳光花园");
        QString product = QStringLiteral("门窗");
        QString maker = QStringLiteral("李工");
        QString manufactor = QStringLiteral("坚美");
        int kind = 0;
        QString dateReg = QStringLiteral("2026-05-01");
        int status = 0;
        int deleted = 0;
        int review = 0;
        QString text;
        QString dateStrat = QStringLiteral("2026-05-01 08:00:00:000");
    };

    void addOrder(const Order &o)
    {
        db.exec(Sql(db.session(),
                    QStringLiteral("INSERT INTO House_TblOrderId (cOrderId,cProjectName,cProductName,cMakePeople,"
                                   "cManufactor,cClass,cDateReg,cOrderStatus,cDeleteStatus,cNew,cText,cDateStrat) "
                                   "VALUES (%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12);"),
                    {o.number, o.project, o.product, o.maker, o.manufactor, o.kind, o.dateReg, o.status, o.deleted,
                     o.review, o.text, o.dateStrat}));
    }

    void addLine(const QString &number, const QString &name, const QString &code, double thickness, double size,
                 qint64 itemNum, qint64 attachNum, const QString &note = QString())
    {
        db.exec(Sql(db.session(),
                    QStringLiteral("INSERT INTO House_TblOrderInfo (cOrderId,cItemName,cItemId,cThickness,cSize,"
                                   "cItemNum,cAttachNum,cText) VALUES (%1,%2,%3,%4,%5,%6,%7,%8);"),
                    {number, name, code, thickness, size, itemNum, attachNum, note}));
    }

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
