#pragma once

// A logged-in order page over a fresh database, shared by the order page tests.

#include <memory>

#include <QComboBox>
#include <QPushButton>
#include <QLineEdit>

#include "ui/appcontext.h"
#include "db/dbsession.h"
#include "db/sql.h"
#include "orders/orderpage.h"
#include "ui/cellgrid.h"
#include "support/testdatabase.h"

struct OrderPageFixture
{
    TestDatabase db;
    AppContext ctx;
    std::unique_ptr<OrderPage> page;

    explicit OrderPageFixture(int level = 9)
    {
        if (!db.isReady())
            return;
        ctx.db = &db.session();
        ctx.config.OrderPID = QStringLiteral("SD");
        ctx.clock = [] { return QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9, 10)); };
        ctx.user.AccountId = QStringLiteral("clerk");
        ctx.user.Password = QStringLiteral("pw");
        // The hash verified at login stands for the password; no Argon2 run needed here.
        ctx.user.PasswordHash = QStringLiteral("$argon2id$fixture");
        ctx.user.Name = QStringLiteral("李工");
        ctx.user.Level = level;
        db.exec(Sql(db.session(),
                    QStringLiteral("INSERT INTO House_TblAccount (cAccId,cPwd,cName,cLev,cStatus) "
                                   "VALUES (%1,%2,%3,%4,1);"),
                    {ctx.user.AccountId, ctx.user.PasswordHash, ctx.user.Name, level}));
        page = std::make_unique<OrderPage>(ctx);
        page->resize(1400, 760);
    }

    QComboBox *field(OrderPage::Field which) const { return page->field(which); }
    CellGrid *grid() const { return page->grid(); }

    /// Stores a header the way another workstation would; returns its cNo.
    qint64 addOrder(const QString &number, int kind = 0, int deleted = 0, const QString &project = QStringLiteral("阳光花园"))
    {
        db.exec(Sql(db.session(),
                    QStringLiteral("INSERT INTO House_TblOrderId (cOrderId,cProjectName,cProductName,cMakePeople,"
                                   "cManufactor,cDateReg,cClass,cDeleteStatus,cNew) VALUES (%1,%2,'门窗','李工','坚美',"
                                   "'2026-05-01',%3,%4,1);"),
                    {number, project, kind, deleted}));
        return db.scalar(Sql(db.session(), QStringLiteral("SELECT cNo FROM House_TblOrderId WHERE cOrderId=%1;"),
                             {number}))
            .toLongLong();
    }

    /// Stores one line of an order; returns its cNo.
    qint64 addLine(const QString &number, const QString &name, const QString &code, double size, qint64 itemNum,
                   qint64 attachNum, double weight, qint64 toNum, const QString &note = QString())
    {
        db.exec(Sql(db.session(),
                    QStringLiteral("INSERT INTO House_TblOrderInfo (cOrderId,cItemName,cItemId,cThickness,cSize,"
                                   "cItemNum,cAttachNum,cWeight,cToNum,cText) VALUES (%1,%2,%3,1.4,%4,%5,%6,%7,%8,%9);"),
                    {number, name, code, size, itemNum, attachNum, weight, toNum, note}));
        return db.scalar(QStringLiteral("SELECT MAX(cNo) FROM House_TblOrderInfo;")).toLongLong();
    }

    /// Shows an order as the number list would: its number in the field, then LoadOrder.
    bool load(const QString &number)
    {
        page->header().setOrderNumberText(number);
        return page->loadOrder();
    }

    /// Texts of one grid row, columns 0 .. last.
    QStringList rowTexts(int row) const
    {
        QStringList texts;
        for (int c = 0; c < grid()->columnCount(); ++c)
            texts << grid()->text(row, c);
        return texts;
    }
};
