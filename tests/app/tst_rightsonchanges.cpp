// Every operation that changes data reads the account again when it runs. Logged in at level 9,
// the account is then disabled, lowered to level 1 or to level 0 (an account that waits for an
// administrator) on the server (by an administrator at another workstation); each operation is
// tried, and the tables' checksums tell whether anything was written.

#include <functional>

#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "background/messageboardpage.h"
#include "deletion/deletereasondialog.h"
#include "deletion/orderdeletion.h"
#include "deletion/restoreorderswindow.h"
#include "orders/ordermodify.h"
#include "orders/orderpagefixture.h"
#include "orders/orderreview.h"
#include "orders/rowcountdialog.h"
#include "requisitions/requisitionpage.h"
#include "support/messagerecorder.h"
#include "support/windows.h"
#include "ui/modal.h"
#include "ui/reportlist.h"

using namespace Qt::StringLiterals;
using Field = OrderPage::Field;
using RField = RequisitionPage::Field;
namespace RCol = RequisitionColumn;

namespace {

// Healthy leaves the account as it logged in. Each other state is written to House_TblAccount by
// everyChangeReadsTheAccount after Shop is built, so the pages keep their level-9 login in memory
// while the server holds something else.
enum class AccountState { Healthy, Disabled, Lowered, LevelZero };

/// "帐号权限不足！", "权限不足，无法…", "修改失败，帐号权限等级不足…".
const QRegularExpression LevelRefusal(u"权限(等级)?不足"_s);

/// The order page with its operations, the requisition page and the board, all logged in as the
/// same clerk at level 9, over orders and requisitions stored by other workstations.
struct Shop
{
    // Logged in at level 9 with the order operations. The other three members are built on its ctx
    // and page, so all of them act as the same account.
    OrderPageFixture f{9, PageParts::WithOperations};
    // The three pages stay null when the database is not ready, because the constructor returns
    // before creating them.
    std::unique_ptr<RequisitionPage> requisitions;
    std::unique_ptr<MessageBoardPage> board;
    std::unique_ptr<OrderDeletion> deletion;

    Shop()
    {
        if (!f.db.isReady())
            return;
        // Set before the board page is constructed from f.ctx.
        f.ctx.config.MessageBoardAddr = u"127.0.0.1:1"_s;
        requisitions = std::make_unique<RequisitionPage>(f.ctx);
        requisitions->resize(1400, 760);
        board = std::make_unique<MessageBoardPage>(f.ctx);
        // Deletion acts on the fixture's order page, where the soft and permanent delete runs type
        // the order number into the OrderId field.
        deletion = std::make_unique<OrderDeletion>(f.ctx, *f.page);

        // SD-1 is reviewed and has two lines; the order operations load, modify, review, mark and
        // delete this one. SD-2 is already marked deleted and is the single row the restore window
        // must find.
        f.addOrder({.number = u"SD-1"_s, .review = ReviewState::Reviewed});
        f.addLine({.number = u"SD-1"_s, .name = u"平开窗框"_s, .code = u"KC-60"_s, .size = 5.8, .itemNum = 10});
        f.addLine({.number = u"SD-1"_s, .name = u"中梃"_s, .code = u"KC-61"_s, .size = 6, .itemNum = 4});
        f.addOrder({.number = u"SD-2"_s, .deleted = 1, .project = u"滨江一号"_s});
        // One requisition with one line, written straight to the tables. SD-CKLLD-1 is the only
        // requisition, so showRequisition must select it, and its line sits in grid row 1.
        f.db.exec(u"INSERT INTO House_TblGetItemOrderId (cOrderId,cProjectName,cClassName,cClass,cPersonRole,"
                  u"cMakeRole,cDateReg,cMakeDate,cStatus,cText) VALUES ('SD-CKLLD-1','阳光花园','安装一班',0,"
                  u"'周班长','李文员','2026-11-20','2026-11-20 08:45:12:100',0,'')"_s);
        f.db.exec(u"INSERT INTO House_TblGetItemOrderInfo (cOrderId,cItemName,cItemId,cSize,cWorkAddr,cItemNum,c1st,"
                  u"cDateReg,cText) VALUES ('SD-CKLLD-1','执手','SB-35',1,0,80,40,'2026-11-20 08:46:30:002','')"_s);
    }

    /// Lists the requisitions and shows SD-CKLLD-1 with its line.
    bool showRequisition()
    {
        // Lists with an empty value for the project-name column. The selection is read only after
        // the number list's popup is closed.
        const bool listed = requisitions->listBy(RequisitionListColumn::ProjectName, QString());
        requisitions->field(RField::OrderId)->hidePopup();
        return listed && requisitions->selectedNumber() == u"SD-CKLLD-1"_s;
    }

    /// Every table a change can reach, as one text.
    QString checksums()
    {
        ResultSet r;
        // CHECKSUM TABLE returns one row per listed table, in the order given. A failed query
        // yields a fixed text instead of sums.
        if (!f.db.session().Query(u"CHECKSUM TABLE House_TblOrderId, House_TblOrderInfo, House_TblGetItemOrderId, "
                                  u"House_TblGetItemOrderInfo, House_TblMessageBoard, House_TblDeleteHistory, "
                                  u"House_TblEditOrderHistory"_s,
                                  &r))
            return u"(failed)"_s;
        QStringList sums;
        // i only counts rows while NextRow moves the cursor. Joining with commas keeps the table
        // order, so a write to any one table changes the whole text.
        for (quint64 i = 0; i < r.RowCount(); ++i, r.NextRow())
            sums << r.text(u"Checksum"_s);
        return sums.join(u',');
    }
};

/// One operation: the lowest level a rule gives it and how a user runs it. `run` plans
/// the answers for the questions the run reaches: all of them when `allowed`, else those asked
/// before the account is read.
struct Operation
{
    // Combined with a state name to label each test row.
    const char *name;
    // Lowest level that may run it. A lowered account (level 1) is allowed only where this is at
    // most 1.
    int level;
    // Plans the message-box answers through the recorder and triggers the operation. It may fail
    // its own QVERIFY, which the test checks afterwards.
    std::function<void(Shop &, MessageRecorder &, bool allowed)> run;
};

/// Answers the modal windows one after another; a window nobody expected is rejected.
struct Modals
{
    // Taken front to back, one per modal window; once the list is empty, each further window is
    // rejected.
    QList<std::function<int(QDialog &)>> steps;
    Modals()
    {
        // The responder captures this, so the destructor must clear it before the object is gone.
        SetModalDialogResponder([this](QDialog &dialog) {
            return steps.isEmpty() ? int(QDialog::Rejected) : steps.takeFirst()(dialog);
        });
    }
    ~Modals() { SetModalDialogResponder({}); }
};

// Keeps the seeded number SD-1 so ModifyOrderHeader targets an existing order.
OrderHeader changedHeader()
{
    OrderHeader h;
    h.OrderId = u"SD-1"_s;
    h.ProjectName = u"阳光花园二期"_s;
    h.ProductName = u"门窗"_s;
    h.MakePeople = u"李工"_s;
    h.Manufactor = u"坚美"_s;
    h.DateReg = u"2026-05-01"_s;
    return h;
}

const QList<Operation> &operations()
{
    // Built once and read by both the data function and the test, which look entries up by index.
    static const QList<Operation> list = {
        {"store order header", 2,
         [](Shop &s, MessageRecorder &rec, bool) {
             s.f.field(Field::ProjectName)->setEditText(u"海悦城"_s);
             s.f.field(Field::ProductName)->setEditText(u"门窗"_s);
             s.f.field(Field::OrderId)->setEditText(u"SD-9"_s);
             s.f.field(Field::MakePeople)->setEditText(u"李工"_s);
             s.f.field(Field::Manufactor)->setEditText(u"坚美"_s);
             s.f.field(Field::DateReg)->setEditText(u"2026-05-06"_s);
             // A single Yes is planned whether or not the run is allowed, so this question comes
             // before the account is read.
             rec.answer({MsgAnswer::Yes});
             s.f.page->storeNewHeader();
         }},
        {"submit order lines", 2,
         [](Shop &s, MessageRecorder &rec, bool) {
             s.f.newGrid(u"SD-1"_s, {{u"压线"_s, u"KC-62"_s, u"1.4"_s, u"6"_s, u"10"_s}});
             rec.answer({MsgAnswer::Yes});
             QVERIFY(s.f.submit());
         }},
        {"delete stored order lines", 2,
         [](Shop &s, MessageRecorder &rec, bool) {
             QVERIFY(s.f.load(u"SD-1"_s));
             s.f.grid()->setCurrentCell(1, 1);
             rec.answer({MsgAnswer::Yes});
             s.f.page->deleteSelectedLines();
             QTRY_VERIFY_WITH_TIMEOUT(!s.f.page->isDeletingLines(), 20000);
         }},
        {"modify order header", 2,
         [](Shop &s, MessageRecorder &rec, bool) {
             rec.answer({MsgAnswer::Yes});
             ModifyOrderHeader(s.f.ctx, s.f.page.get(), u"SD-1"_s, changedHeader());
         }},
        {"review order", 2,
         [](Shop &s, MessageRecorder &rec, bool) {
             rec.answer({MsgAnswer::Yes});
             ReviewOrder(s.f.ctx, s.f.page.get(), u"SD-1"_s, ReviewState::Urgent);
         }},
        {"change order status", 2,
         [](Shop &s, MessageRecorder &, bool) { ChangeOrderStatus(s.f.ctx, s.f.page.get(), u"SD-1"_s, 2); }},
        {"mark order deleted", 3,
         [](Shop &s, MessageRecorder &rec, bool) {
             s.f.field(Field::OrderId)->setEditText(u"SD-1"_s);
             rec.answer({MsgAnswer::Yes});
             s.deletion->softDelete();
         }},
        {"restore marked order", 3,
         [](Shop &s, MessageRecorder &rec, bool) {
             RestoreOrdersWindow w(s.f.ctx, s.f.page.get());
             w.searchButton()->click();
             // SD-2 is the only marked order, so exactly one result is expected.
             QCOMPARE(w.resultList()->rowCount(), 1);
             w.resultList()->setCurrentIndex(w.resultList()->listModel()->index(0, 0));
             rec.answer({MsgAnswer::Ok});
             w.restoreButton()->click();
         }},
        {"delete order for good", 9,
         [](Shop &s, MessageRecorder &rec, bool allowed) {
             // Answers the reason dialog with a reason and confirms it. The Modals object clears
             // its responder when this lambda ends.
             Modals modals;
             modals.steps << [](QDialog &dialog) {
                 auto &d = static_cast<DeleteReasonDialog &>(dialog);
                 d.reasonBox()->setPlainText(u"重复录入"_s);
                 d.confirmButton()->click();
                 return d.result();
             };
             s.f.field(Field::OrderId)->setEditText(u"SD-1"_s);
             // The confirmation comes after the account is read, so it is planned only for an
             // allowed run; a refused run is expected to stop before asking it.
             if (allowed)
                 rec.answer({MsgAnswer::Yes});
             s.deletion->permanentDelete();
         }},
        {"create requisition", 2,
         [](Shop &s, MessageRecorder &rec, bool allowed) {
             s.requisitions->field(RField::ProjectName)->setEditText(u"海悦城"_s);
             s.requisitions->field(RField::ClassName)->setEditText(u"安装二班"_s);
             s.requisitions->field(RField::MakeRole)->setEditText(u"李文员"_s);
             s.requisitions->field(RField::PersonRole)->setEditText(u"周班长"_s);
             s.requisitions->field(RField::MakeDate)->setEditText(u"2026-12-1 9:30:15"_s);
             // As above: the final Yes is planned only when the account may create requisitions.
             if (allowed)
                 rec.answer({MsgAnswer::Yes});
             s.requisitions->createRequisition();
         }},
        {"modify requisition header", 1,
         [](Shop &s, MessageRecorder &rec, bool) {
             QVERIFY(s.showRequisition());
             s.requisitions->field(RField::PersonRole)->setEditText(u"吴班长"_s);
             rec.answer({MsgAnswer::Yes});
             s.requisitions->modifyHeader();
         }},
        {"delete requisition", 9,
         [](Shop &s, MessageRecorder &rec, bool) {
             QVERIFY(s.showRequisition());
             rec.answer({MsgAnswer::Yes});
             s.requisitions->deleteRequisition();
         }},
        {"store requisition lines", 1,
         [](Shop &s, MessageRecorder &rec, bool) {
             QVERIFY(s.showRequisition());
             // Only a RowCountDialog is answered, with one row. The responder is cleared right
             // after insertRows so no later window is answered this way.
             SetModalDialogResponder([](QDialog &dialog) {
                 auto *rows = qobject_cast<RowCountDialog *>(&dialog);
                 if (!rows)
                     return int(QDialog::Rejected);
                 rows->numberEdit()->setText(u"1"_s);
                 rows->confirm();
                 return dialog.result();
             });
             s.requisitions->insertRows();
             SetModalDialogResponder({});
             // Row 1 holds the seeded line, so the inserted row is row 2.
             s.requisitions->grid()->cells().setRowTexts(
                 2, {QString(), u"滑轮"_s, u"HL-22"_s, u"2"_s, u"工地完成"_s, u"120"_s, u"5"_s});
             rec.answer({MsgAnswer::Yes});
             s.requisitions->storeLines();
             QTRY_VERIFY_WITH_TIMEOUT(!s.requisitions->isRunning(), 20000);
         }},
        {"modify requisition lines", 1,
         [](Shop &s, MessageRecorder &rec, bool allowed) {
             QVERIFY(s.showRequisition());
             // FirstDraw + 1 is the column after the first draw; the seeded line already has 40 in
             // its first draw (c1st).
             s.requisitions->grid()->cells().setText(1, RCol::FirstDraw + 1, u"30"_s);
             // When allowed, Yes to the change and then No to the second question. When refused,
             // only the Yes asked before the account is read.
             if (allowed)
                 rec.answer({MsgAnswer::Yes, MsgAnswer::No});
             else
                 rec.answer({MsgAnswer::Yes});
             s.requisitions->modifyLines();
             QTRY_VERIFY_WITH_TIMEOUT(!s.requisitions->isRunning(), 20000);
         }},
        {"delete requisition lines", 1,
         [](Shop &s, MessageRecorder &rec, bool) {
             QVERIFY(s.showRequisition());
             s.requisitions->grid()->setCurrentCell(1, 1);
             rec.answer({MsgAnswer::Yes});
             s.requisitions->deleteRows();
             QTRY_VERIFY_WITH_TIMEOUT(!s.requisitions->isRunning(), 20000);
         }},
        {"post on the board", 1,
         [](Shop &s, MessageRecorder &, bool) {
             // No answers are planned, so the test expects posting to ask no question.
             s.board->messageEdit()->setPlainText(u"今天下午三点开会"_s);
             s.board->postButton()->click();
         }},
    };
    return list;
}

} // namespace

class RightsOnChangesTest final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void everyChangeReadsTheAccount_data();
    void everyChangeReadsTheAccount();
};

void RightsOnChangesTest::everyChangeReadsTheAccount_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<AccountState>("state");
    // Every operation is paired with each of the four states, and each row is labelled as the
    // operation name followed by the state name.
    const std::pair<const char *, AccountState> states[] = {
        {"healthy", AccountState::Healthy}, {"disabled", AccountState::Disabled}, {"lowered", AccountState::Lowered},
        {"level 0", AccountState::LevelZero}};
    for (int i = 0; i < operations().size(); ++i) {
        for (const auto &[stateName, state] : states)
            QTest::addRow("%s, %s", operations()[i].name, stateName) << i << state;
    }
}

void RightsOnChangesTest::everyChangeReadsTheAccount()
{
    QFETCH(int, operation);
    QFETCH(AccountState, state);
    const Operation &op = operations()[operation];
    // A fresh Shop per row, so each row starts from the same seeded tables.
    Shop shop;
    REQUIRE_TEST_DB(shop.f.db);
    if (state == AccountState::Disabled)
        QVERIFY(shop.f.db.exec(u"UPDATE House_TblAccount SET cStatus=0"_s));
    if (state == AccountState::Lowered)
        QVERIFY(shop.f.db.exec(u"UPDATE House_TblAccount SET cLev=1"_s));
    if (state == AccountState::LevelZero)
        QVERIFY(shop.f.db.exec(u"UPDATE House_TblAccount SET cLev=0"_s));
    // Healthy always runs; disabled and level 0 never do. Lowered runs only where op.level is at
    // most 1: for example, "modify requisition lines" (level 1) is allowed while "delete
    // requisition" (level 9) is refused.
    const bool allowed = state == AccountState::Healthy || (state == AccountState::Lowered && op.level <= 1);

    // Taken after the state is set and before the run; House_TblAccount is not among the summed
    // tables.
    const QString before = shop.checksums();
    {
        MessageRecorder rec;
        op.run(shop, rec, allowed);
        // A QVERIFY inside run only leaves the lambda, so a failure is caught here before the
        // messages and sums are checked.
        if (QTest::currentTestFailed())
            return;
        const QString texts = rec.texts().join(u" | "_s);
        // A disabled account must be told about 禁用, whatever the operation's level. Other refusals
        // must match LevelRefusal, and an allowed run must show neither.
        if (state == AccountState::Disabled)
            QVERIFY2(texts.contains(u"禁用"_s), qPrintable(texts));
        else if (!allowed)
            QVERIFY2(texts.contains(LevelRefusal), qPrintable(texts));
        else
            QVERIFY2(!texts.contains(u"禁用"_s) && !texts.contains(LevelRefusal), qPrintable(texts));
    }
    // An allowed run must change at least one summed table; a refused run must leave every sum as
    // it was.
    if (allowed)
        QVERIFY(shop.checksums() != before);
    else
        QCOMPARE(shop.checksums(), before);
}

QTEST_MAIN(RightsOnChangesTest)
#include "tst_rightsonchanges.moc"
