#pragma once

// A fresh database with helpers to store requisitions the way another workstation would, and a
// logged-in requisition page over it.

#include <memory>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "db/dbsession.h"
#include "db/sql.h"
#include "requisitions/requisitionpage.h"
#include "support/seed.h"
#include "support/testdatabase.h"
#include "ui/appcontext.h"
#include "ui/cellgrid.h"

/// Waits until the page's run of lines, if one started, has ended and shown its closing message
/// (the run's statements go on a worker thread).
#define WAIT_FOR_LINE_RUN(page) QTRY_VERIFY_WITH_TIMEOUT(!(page)->isRunning(), 20000)

struct RequisitionFixture
{
    TestDatabase db;
    AppContext ctx;
    std::unique_ptr<RequisitionPage> page;

    explicit RequisitionFixture(int level = 9, bool withPage = true)
    {
        if (!db.isReady())
            return;
        ctx = Seed::LoggedIn(db, level,
                             {.name = QStringLiteral("李文员"),
                              .now = QDateTime(QDate(2026, 12, 1), QTime(9, 30, 15, 250))});
        if (withPage) {
            page = std::make_unique<RequisitionPage>(ctx);
            page->resize(1400, 760);
        }
    }

    /// Stores a header; returns its cNo.
    qint64 addRequisition(const QString &number, const QString &project, const QString &team,
                          const QString &dateReg = QStringLiteral("2026-11-20"),
                          const QString &makeDate = QStringLiteral("2026-11-20 08:45:12:100"),
                          const QString &text = QString())
    {
        db.exec(Sql(db.session(),
                    QStringLiteral("INSERT INTO House_TblGetItemOrderId (cOrderId,cProjectName,cClassName,cClass,"
                                   "cPersonRole,cMakeRole,cDateReg,cMakeDate,cStatus,cText) VALUES "
                                   "(%1,%2,%3,0,'周班长','李文员',%4,%5,0,%6);"),
                    {number, project, team, dateReg, makeDate, text}));
        return db.scalar(Sql(db.session(), QStringLiteral("SELECT cNo FROM House_TblGetItemOrderId WHERE cOrderId=%1;"),
                             {number}))
            .toLongLong();
    }

    /// Stores a line with its draws (c1st .. c6th); returns its cNo.
    qint64 addLine(const QString &number, const QString &name, const QString &code, qint64 itemNum,
                   const QList<qint64> &draws, const QString &dateReg, const QString &text = QString(),
                   double size = 1, int workAddr = 0)
    {
        QList<qint64> d = draws;
        d.resize(6, 0);
        db.exec(Sql(db.session(),
                    QStringLiteral("INSERT INTO House_TblGetItemOrderInfo (cOrderId,cItemName,cItemId,cSize,cWorkAddr,"
                                   "cItemNum,c1st,c2nd,c3rd,c4th,c5th,c6th,cDateReg,cText) VALUES "
                                   "(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,%13,%14);"),
                    {number, name, code, size, workAddr, itemNum, d[0], d[1], d[2], d[3], d[4], d[5], dateReg, text}));
        return db.scalar(QStringLiteral("SELECT MAX(cNo) FROM House_TblGetItemOrderInfo;")).toLongLong();
    }

    /// Two requisitions of 阳光花园 (the newer one with three lines) and one of 滨江壹号 without lines.
    void addSampleRequisitions()
    {
        using namespace Qt::StringLiterals;
        addRequisition(u"SD-CKLLD-1"_s, u"阳光花园"_s, u"安装一班"_s, u"2026-11-20"_s, u"2026-11-20 08:45:12:100"_s,
                       u"3#楼<br />先领一半"_s);
        addRequisition(u"SD-CKLLD-2"_s, u"滨江壹号"_s, u"安装二班"_s, u"2026-11-22"_s, u"2026-11-22 09:02:40:530"_s);
        addRequisition(u"SD-CKLLD-3"_s, u"阳光花园"_s, u"安装三班"_s, u"2026-11-18"_s, u"2026-11-18 10:00:00:000"_s);
        addLine(u"SD-CKLLD-1"_s, u"不锈钢合页"_s, u"ZJ-100"_s, 200, {5, 3, 0, 0, 0, 2}, u"2026-11-20 08:46:00:001"_s,
                QString(), 4, 0);
        addLine(u"SD-CKLLD-1"_s, u"执手"_s, u"SB-35"_s, 80, {40, 40, 0, 0, 0, 2}, u"2026-11-20 08:46:30:002"_s,
                u"补领2个"_s, 1, 1);
        addLine(u"SD-CKLLD-1"_s, u"密封胶条"_s, u"MT-300"_s, 1500, {600}, u"2026-11-20 08:47:10:003"_s, QString(),
                2.5, 2);
    }

    int count(const QString &table, const QString &where = QString())
    {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
            .toInt();
    }

    QComboBox *field(RequisitionPage::Field which) const { return page->field(which); }
    CellGrid *grid() const { return page->grid(); }

    /// Texts of one grid row, columns 0 .. last.
    QStringList rowTexts(int row) const
    {
        QStringList texts;
        for (int c = 0; c < grid()->columnCount(); ++c)
            texts << grid()->text(row, c);
        return texts;
    }
};
