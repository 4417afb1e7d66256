#pragma once

// A logged-in order page over a fresh database, shared by the order, deletion, printing and
// reminder tests. Some tests drive the page alone; others also connect OrderOperations (the
// line runs, review and status) to it, as the shell does.

#include <memory>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "db/dbsession.h"
#include "db/sql.h"
#include "orders/ordergridrules.h"
#include "orders/orderlinerunner.h"
#include "orders/orderoperations.h"
#include "orders/orderpage.h"
#include "support/seed.h"
#include "support/testdatabase.h"
#include "ui/appcontext.h"
#include "ui/cellgrid.h"

enum class PageParts { PageOnly, WithOperations };

struct OrderPageFixture
{
    TestDatabase db;
    AppContext ctx;
    std::unique_ptr<OrderPage> page;
    /// Set with PageParts::WithOperations; owned by the page.
    OrderOperations *ops = nullptr;
    /// Texts written into the first status-bar part, in order.
    QStringList statusTexts;

    explicit OrderPageFixture(int level = 9, PageParts parts = PageParts::PageOnly)
    {
        if (!db.isReady())
            return;
        ctx = Seed::LoggedIn(db, level);
        ctx.statusText = [this](int part, const QString &text) {
            if (part == 0)
                statusTexts << text;
        };
        page = std::make_unique<OrderPage>(ctx);
        if (parts == PageParts::WithOperations)
            ops = new OrderOperations(ctx, *page);
        page->resize(1400, 760);
    }

    QComboBox *field(OrderPage::Field which) const { return page->field(which); }

    /// What the shell does after a login, to its end: the newest order shown at once, then the
    /// lists of all orders, which a worker reads. False when the lists did not come.
    bool showAfterLogin()
    {
        QSignalSpy lists(page.get(), &OrderPage::listsShown);
        page->showAfterLogin();
        return !lists.isEmpty() || lists.wait(10000);
    }
    CellGrid *grid() const { return page->grid(); }

    /// Stores a header the way another workstation would; returns its cNo.
    qint64 addOrder(const Seed::Order &order) { return Seed::AddOrder(db, order); }
    /// Stores one line of an order; returns its cNo.
    qint64 addLine(const Seed::Line &line) { return Seed::AddLine(db, line); }

    /// A profile order with three lines, one of them over-arrived, and a hardware order.
    void addSampleOrders()
    {
        using namespace Qt::StringLiterals;
        addOrder({.number = u"SD-YGHY-1"_s, .kind = OrderKind::Aluminium, .review = ReviewState::Reviewed});
        addLine({.number = u"SD-YGHY-1"_s, .name = u"平开窗框"_s, .code = u"KC-60"_s, .size = 5.8, .itemNum = 10,
                 .weight = 2, .text = u"白色"_s});
        addLine({.number = u"SD-YGHY-1"_s, .name = u"中梃"_s, .code = u"KC-61"_s, .size = 6, .itemNum = 10,
                 .attachNum = 2, .weight = 1.5, .toNum = 15});
        addLine({.number = u"SD-YGHY-1"_s, .name = u"压线"_s, .code = u"KC-62"_s, .size = 6, .itemNum = 10,
                 .weight = 1, .toNum = 13});
        addOrder({.number = u"sd-wj-2"_s, .kind = OrderKind::Hardware, .review = ReviewState::Reviewed,
                  .project = u"五金工程"_s});
        addLine({.number = u"sd-wj-2"_s, .name = u"执手"_s, .code = u"ZS-1"_s, .size = 5.8, .itemNum = 10,
                 .weight = 2, .toNum = 4});
        addOrder({.number = u"SD-ABC-3"_s, .kind = OrderKind::Pvc, .review = ReviewState::Reviewed, .deleted = 1});
    }

    /// Shows a stored order as a user opens it from the number list: its number in the field,
    /// then the load.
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

    int lineCount() { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM House_TblOrderInfo")).toInt(); }

    /// A new profile order's grid: title row, the given line rows, the summary row.
    void newGrid(const QString &number, const QList<QStringList> &lines)
    {
        page->lines().buildEmptyGrid(0);
        CellGridModel &cells = page->grid()->cells();
        cells.setRowCount(int(lines.size()) + 2);
        for (int i = 0; i < lines.size(); ++i) {
            const int row = i + 1;
            cells.setRowTexts(row, lines[i], 1);
            const ComputedCells computed =
                ComputeRowCells([&](int column) { return cells.text(row, column); }, false);
            cells.setText(row, OrderColumn::TotalNum, computed.totalNum);
            cells.setText(row, OrderColumn::TotalWeight, computed.totalWeight);
            cells.setText(row, OrderColumn::OpenNum, computed.openNum);
            cells.setText(row, OrderColumn::OpenWeight, computed.openWeight);
        }
        cells.setText(cells.rows() - 1, 0, QStringLiteral("汇总"));
        page->lines().recomputeSummary();
        page->grid()->setEditable(true);
        page->header().setOrderNumberText(number);
    }

    /// Presses the submit button and waits for the run to end.
    bool submit()
    {
        QSignalSpy ended(&page->lineRunner(), &OrderLineRunner::runEnded);
        page->lines().submitButton()->click();
        return ended.count() > 0 || ended.wait(20000);
    }

    /// Presses the detail button and waits when it starts a run.
    bool pressDetailButton()
    {
        QSignalSpy ended(&page->lineRunner(), &OrderLineRunner::runEnded);
        const bool runs = page->lines().isModifyMode();
        page->lines().modifyLinesButton()->click();
        return !runs || ended.count() > 0 || ended.wait(20000);
    }
};
