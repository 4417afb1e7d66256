/*
 * Sets up a logged-in order page with OrderOperations over a fresh test database, using a fixed
 * clock and an account row it inserts itself. Helpers store headers and lines directly, build a
 * new order's grid, and press submit or the detail button while waiting on
 * OrderLineRunner::runEnded. When the database is not ready the constructor returns early and page
 * stays null, so tests must check readiness before using any helper.
 */
#pragma once

#include <memory>

#include <QPushButton>
#include <QSignalSpy>

#include "accounts/passwordhash.h"
#include "ui/appcontext.h"
#include "db/dbsession.h"
#include "db/sql.h"
#include "orders/ordergridrules.h"
#include "orders/orderlinerunner.h"
#include "orders/orderoperations.h"
#include "orders/orderpage.h"
#include "support/testdatabase.h"
#include "ui/cellgrid.h"

using namespace Qt::StringLiterals;

/// A logged-in order page over a fresh database, with the order operations connected.
struct Fixture
{
    TestDatabase db;
    AppContext ctx;
    std::unique_ptr<OrderPage> page;
    OrderOperations *ops = nullptr;
    QStringList statusTexts;

    explicit Fixture(int level = 2)
    {
        if (!db.isReady())
            return;
        ctx.db = &db.session();
        // A fixed clock keeps the dates the operations store predictable.
        ctx.clock = [] { return QDateTime(QDate(2026, 3, 4), QTime(9, 30, 15, 250)); };
        // Only texts for status-bar part 0 are recorded.
        ctx.statusText = [this](int part, const QString &text) {
            if (part == 0)
                statusTexts << text;
        };
        ctx.user.AccountId = u"clerk"_s;
        ctx.user.Password = u"pw-1"_s;
        ctx.user.PasswordHash = HashPassword(ctx.user.Password);
        ctx.user.Name = u"王芳"_s;
        ctx.user.Level = level;
        // The account row stores the hash, while ctx.user keeps both the plain password and the
        // hash.
        db.exec(Sql(db.session(), u"INSERT INTO House_TblAccount (cAccId,cPwd,cName,cLev,cStatus) VALUES (%1,%2,%3,%4,1);"_s,
                    {ctx.user.AccountId, ctx.user.PasswordHash, ctx.user.Name, level}));
        page = std::make_unique<OrderPage>(ctx);
        ops = new OrderOperations(ctx, *page);
        page->resize(1400, 700);
    }

    void addOrder(const QString &number, int reviewState = 0, int deleted = 0)
    {
        // Project and product names are fixed, and reviewState goes into cNew.
        db.exec(Sql(db.session(),
                    u"INSERT INTO House_TblOrderId (cOrderId,cProjectName,cProductName,cNew,cDeleteStatus) "
                    "VALUES (%1,'阳光花园','门窗',%2,%3);"_s,
                    {number, reviewState, deleted}));
    }

    /// A new profile order's grid: title row, the given line rows, the summary row.
    void newGrid(const QString &number, const QList<QStringList> &lines)
    {
        page->lines().buildEmptyGrid(0);
        CellGridModel &cells = page->grid()->cells();
        // Row 0 is the title row, rows 1 to n hold the lines and the last row is the summary.
        cells.setRowCount(int(lines.size()) + 2);
        for (int i = 0; i < lines.size(); ++i) {
            const int row = i + 1;
            // Line texts start at column 1.
            cells.setRowTexts(row, lines[i], 1);
            // The total and open columns are derived from each row's own texts.
            const ComputedCells computed =
                ComputeRowCells([&](int column) { return cells.text(row, column); }, false);
            cells.setText(row, OrderColumn::TotalNum, computed.totalNum);
            cells.setText(row, OrderColumn::TotalWeight, computed.totalWeight);
            cells.setText(row, OrderColumn::OpenNum, computed.openNum);
            cells.setText(row, OrderColumn::OpenWeight, computed.openWeight);
        }
        cells.setText(cells.rows() - 1, 0, u"汇总"_s);
        // The summary is recomputed once every line row is filled.
        page->lines().recomputeSummary();
        page->grid()->setEditable(true);
        page->header().setOrderNumberText(number);
    }

    bool submit()
    {
        // The spy is made before the click, so a run that ends during the click is still counted;
        // otherwise it waits up to 20 seconds.
        QSignalSpy ended(&page->lineRunner(), &OrderLineRunner::runEnded);
        page->lines().submitButton()->click();
        return ended.count() > 0 || ended.wait(20000);
    }

    int lineCount() { return db.scalar(u"SELECT COUNT(*) FROM House_TblOrderInfo"_s).toInt(); }

    /// Presses the detail button and waits when it starts a run.
    bool pressDetailButton()
    {
        QSignalSpy ended(&page->lineRunner(), &OrderLineRunner::runEnded);
        // The mode is read before the click changes it; only in modify mode does the button start
        // a run to wait for.
        const bool runs = page->lines().isModifyMode();
        page->lines().modifyLinesButton()->click();
        return !runs || ended.count() > 0 || ended.wait(20000);
    }

    /// Adds a stored line directly; returns its cNo.
    qint64 addLine(const QString &number, const QString &name, const QString &code, double size, qint64 quantity,
                   qint64 additional = 0, qint64 arrived = 0)
    {
        db.exec(Sql(db.session(),
                    u"INSERT INTO House_TblOrderInfo (cOrderId,cItemId,cItemName,cSize,cItemNum,cAttachNum,cToNum) "
                    "VALUES (%1,%2,%3,%4,%5,%6,%7);"_s,
                    {number, code, name, size, quantity, additional, arrived}));
        // MAX(cNo) is taken as the new line's number, which holds only while nothing else inserts
        // lines meanwhile.
        return db.scalar(u"SELECT MAX(cNo) FROM House_TblOrderInfo"_s).toLongLong();
    }

    /// Shows a stored order on the page as a user opens it.
    bool open(const QString &number)
    {
        page->header().setOrderNumberText(number);
        return page->loadOrder();
    }
};
