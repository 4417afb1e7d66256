// Faults a busy clerk runs into on the order page: the wheel over a picker, a completed order,
// a second press while a run starts, an account disabled on the server after login, the
// refusals of the status picker.
#include <QAction>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "support/windows.h"
#include "orderpagefixture.h"
#include "support/messagerecorder.h"
#include "ui/progressbox.h"

using namespace Qt::StringLiterals;

namespace {

/// One notch of the mouse wheel over a widget, as the window system delivers it.
void wheelOver(QWidget *widget, int delta)
{
    // The event is aimed at the widget's own centre, with the global position mapped from that
    // point, so the picker receives it as though the pointer rested over it.
    const QPointF pos = QPointF(widget->rect().center());
    // Only the angle delta carries the notch: the pixel delta is empty and no button or modifier
    // is held. So -120 is one notch one way and 360 is three notches the other way.
    QWheelEvent event(pos, widget->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent delivers synchronously, so the picker has already handled the wheel when the
    // caller reads its index.
    QApplication::sendEvent(widget, &event);
}

// Returns one column of the order row with the given number, as whatever text scalar yields. The
// column name and the number are pasted straight into the SQL text.
QString orderColumn(OrderPageFixture &f, const QString &column, const QString &number)
{
    return f.db.scalar(u"SELECT "_s + column + u" FROM House_TblOrderId WHERE cOrderId='"_s + number + u"'"_s);
}

} // namespace

// Each slot builds and seeds its own OrderPageFixture, so test functions and data rows do not
// share database rows. Each _data slot supplies the server change and the expected message for its
// test.
class OrderFaultsTest final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void wheelOverPickersChangesNothing();
    void completedOrderRefusesModifyAndDeletion();
    void deletionChecksAccountAndOrder_data();
    void deletionChecksAccountAndOrder();
    void secondPressDuringStartRunsOnce_data();
    void secondPressDuringStartRunsOnce();
    void changesRefusedForDisabledAccount_data();
    void changesRefusedForDisabledAccount();
    void statusRefusals_data();
    void statusRefusals();
    void modifyRunRefusedByDeletedMark();
    void runStartedWhileOpeningKeepsItsOrder();
};

// Runs after every test function and every data row.
void OrderFaultsTest::cleanup()
{
    VERIFY_NO_WINDOW_LEFT_OPEN();
}

// Scrolling over the status, review and class pickers must not move their index, show a message or
// write cOrderStatus or cNew. A real choice made afterwards must still be stored.
void OrderFaultsTest::wheelOverPickersChangesNothing()
{
    OrderPageFixture f(9, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-WH-1"_s});
    f.addLine({.number = u"SD-WH-1"_s, .name = u"窗框"_s, .code = u"GR-60"_s, .size = 6, .itemNum = 10});
    QVERIFY(f.load(u"SD-WH-1"_s));
    // The page is shown so the pickers are visible widgets when the wheel events reach them.
    f.page->show();
    // Created after loading, so it holds only messages raised by the wheel and by the later
    // choice.
    MessageRecorder rec;
    QComboBox *status = f.page->field(OrderPage::Field::OrderStatus);
    QComboBox *review = f.page->field(OrderPage::Field::Review);
    QComboBox *kind = f.page->field(OrderPage::Field::Class);
    const int statusBefore = status->currentIndex();
    const int reviewBefore = review->currentIndex();
    // Each picker gets two notches one way and three the other, a net of one notch. An index that
    // followed the wheel would therefore end away from where it started.
    for (QComboBox *picker : {status, review, kind}) {
        wheelOver(picker, -120);
        wheelOver(picker, -120);
        wheelOver(picker, 120 * 3);
    }
    QCOMPARE(status->currentIndex(), statusBefore);
    QCOMPARE(review->currentIndex(), reviewBefore);
    // The class picker is compared with 0, the index it has after loading, rather than with a
    // value captured beforehand.
    QCOMPARE(kind->currentIndex(), 0);
    QCOMPARE(rec.texts(), QStringList());
    // Both columns still reading 0 show that nothing was written to the database behind the
    // unchanged widgets.
    QCOMPARE(orderColumn(f, u"cOrderStatus"_s, u"SD-WH-1"_s), u"0"_s);
    QCOMPARE(orderColumn(f, u"cNew"_s, u"SD-WH-1"_s), u"0"_s);

    // A choice from the list still applies.
    status->setCurrentIndex(2);
    // activated is emitted by hand because setCurrentIndex does not emit it, and the page stores
    // the status on activated, the signal of a user's choice.
    emit status->activated(2);
    QCOMPARE(rec.lastText(), u"修改订单状态成功！"_s);
    QCOMPARE(orderColumn(f, u"cOrderStatus"_s, u"SD-WH-1"_s), u"2"_s);
    // Hidden again so that cleanup finds no window left open.
    f.page->hide();
}

// An order whose review state is Completed must refuse both entering modify mode and deleting its
// lines.
void OrderFaultsTest::completedOrderRefusesModifyAndDeletion()
{
    OrderPageFixture f(9, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-DONE-1"_s, .review = ReviewState::Completed});
    f.addLine({.number = u"SD-DONE-1"_s, .name = u"窗框"_s, .code = u"GR-60"_s, .size = 6, .itemNum = 10});
    f.addLine({.number = u"SD-DONE-1"_s, .name = u"中梃"_s, .code = u"GR-61"_s, .size = 4, .itemNum = 5});
    QVERIFY(f.load(u"SD-DONE-1"_s));
    MessageRecorder rec;

    // Pressing modify on a completed order shows exactly one message, the completed-order text,
    // and leaves the grid read-only.
    f.page->lines().modifyLinesButton()->click();
    QCOMPARE(rec.texts(), QStringList{u"此订单已完成，无法修改数据！"_s});
    QVERIFY(!f.page->lines().isModifyMode());
    QVERIFY(!f.page->grid()->isEditable());

    rec.clear();
    // The deletion question is answered Yes, so the refusal must come after the confirmation: two
    // messages, the last one being the completed text.
    rec.answer({MsgAnswer::Yes});
    f.page->grid()->setSelectedRange(CellRange(1, 1, 2, 1));
    f.page->lines().deleteLinesAction()->trigger();
    QCOMPARE(rec.texts().size(), 2);
    QCOMPARE(rec.lastText(), u"此订单已完成，无法修改数据！"_s);
    // Both lines stay in the database, and the grid keeps four rows: the title row, the two lines
    // and the summary row.
    QCOMPARE(f.lineCount(), 2);
    QCOMPARE(f.page->grid()->rowCount(), 4);
}

// Each row makes one change on the server after the order is loaded. The message is the one
// expected last once deletion is confirmed.
void OrderFaultsTest::deletionChecksAccountAndOrder_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("account disabled") << u"UPDATE House_TblAccount SET cStatus=0"_s << u"帐号已被禁用，无法操作！"_s;
    // The level and the status are changed together, yet the level message is expected, so the
    // level refusal takes precedence over the disabled one.
    QTest::newRow("account lowered to 0 and disabled")
        << u"UPDATE House_TblAccount SET cLev=0, cStatus=0"_s << u"修改失败，帐号权限等级不足，请联系系统管理员。"_s;
    QTest::newRow("order completed meanwhile") << u"UPDATE House_TblOrderId SET cNew=5"_s
                                               << u"此订单已完成，无法修改数据！"_s;
    QTest::newRow("order deleted meanwhile") << u"UPDATE House_TblOrderId SET cDeleteStatus=1"_s
                                             << u"此订单已被删除，无法修改数据！"_s;
}

void OrderFaultsTest::deletionChecksAccountAndOrder()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    OrderPageFixture f(9, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-DEL-1"_s});
    f.addLine({.number = u"SD-DEL-1"_s, .name = u"窗框"_s, .code = u"GR-60"_s, .size = 6, .itemNum = 10});
    f.addLine({.number = u"SD-DEL-1"_s, .name = u"中梃"_s, .code = u"GR-61"_s, .size = 4, .itemNum = 5});
    QVERIFY(f.load(u"SD-DEL-1"_s));
    // The change is made after load, so the page's loaded state is stale and only a check made at
    // deletion time can see it.
    QVERIFY(f.db.exec(change));
    MessageRecorder rec;
    rec.answer({MsgAnswer::Yes});
    f.page->grid()->setSelectedRange(CellRange(1, 1, 2, 1));
    f.page->lines().deleteLinesAction()->trigger();
    // Two messages are expected, the confirmation answered Yes and the refusal, while the lines
    // and grid rows stay as loaded.
    QCOMPARE(rec.texts().size(), 2);
    QCOMPARE(rec.lastText(), message);
    QCOMPARE(f.lineCount(), 2);
    QCOMPARE(f.page->grid()->rowCount(), 4);
}

// Runs once for the submit button on a new grid and once for the modify button on a loaded order.
void OrderFaultsTest::secondPressDuringStartRunsOnce_data()
{
    QTest::addColumn<bool>("modify");
    QTest::newRow("submission") << false;
    QTest::newRow("modification") << true;
}

void OrderFaultsTest::secondPressDuringStartRunsOnce()
{
    QFETCH(bool, modify);
    OrderPageFixture f(9, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-TWO-1"_s});
    // Modify path: the order is loaded, the detail button enters modify mode, and row 1's item
    // count is set to 12 so there is a change to store.
    if (modify) {
        f.addLine({.number = u"SD-TWO-1"_s, .name = u"窗框"_s, .code = u"GR-60"_s, .size = 6, .itemNum = 10});
        QVERIFY(f.load(u"SD-TWO-1"_s));
        QVERIFY(f.pressDetailButton());
        QVERIFY(f.page->lines().isModifyMode());
        f.page->grid()->cells().setText(1, OrderColumn::ItemNum, u"12"_s);
    } else {
        // Submission path: a fresh grid holding one line under the order number.
        f.newGrid(u"SD-TWO-1"_s, {{u"窗框"_s, u"GR-60"_s, u"1.4"_s, u"6"_s, u"10"_s}});
    }
    QPushButton *button = modify ? f.page->lines().modifyLinesButton() : f.page->lines().submitButton();
    MessageRecorder rec;
    // The first answer confirms the run (Ok for modify, Yes for submit) and the second
    // acknowledges the message shown when the run ends.
    rec.answer({modify ? int(MsgAnswer::Ok) : int(MsgAnswer::Yes), MsgAnswer::Ok});
    // The second press comes while the ProgressBox of the first lets events run.
    // So do an order chosen in a result list or the reminder and a search: none replaces the
    // grid the run is storing.
    f.addOrder({.number = u"SD-TWO-2"_s});
    int secondPresses = 0;
    bool otherShown = true;
    // A zero-delay timer fires only once events are processed, which first happens inside the
    // running first press. The lambda then presses twice more and tries to show the other order.
    QTimer::singleShot(0, button, [&] {
        ++secondPresses;
        QTest::mouseClick(button, Qt::LeftButton);
        button->click();
        // findOrders is tried only if openOrder returned false. Both must refuse while the run is
        // in progress.
        otherShown = f.page->openOrder(u"SD-TWO-2"_s) || f.page->findOrders(u"SD-TWO-2"_s);
    });
    // The spy is created before the click, so a runEnded emitted during the click itself is still
    // counted.
    QSignalSpy ended(&f.page->lineRunner(), &OrderLineRunner::runEnded);
    button->click();
    // The run may already have ended inside click; otherwise the test waits up to 20 s for it.
    QVERIFY(ended.count() > 0 || ended.wait(20000));
    // A short pause lets a queued extra run start if one existed. Exactly one ended run then shows
    // that the extra presses were ignored.
    QTest::qWait(50);
    QCOMPARE(secondPresses, 1);
    QVERIFY(!otherShown);
    QCOMPARE(f.page->header().orderNumber(), u"SD-TWO-1"_s);
    QCOMPARE(ended.count(), 1);
    const QStringList texts = rec.texts();
    // The confirmation appears once and there are only two messages in all, so neither extra press
    // asked again.
    QCOMPARE(texts.count(modify ? u"确认修改表单吗？"_s : u"是否确定录入信息？"_s), 1);
    QCOMPARE(texts.size(), 2);
    QCOMPARE(f.lineCount(), 1);
    // A modification writes one history row; a submission writes none.
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM House_TblEditOrderHistory"_s), modify ? u"1"_s : u"0"_s);
    // The button is usable again once the run has ended.
    QVERIFY(button->isEnabled());
}

// Each row pairs an operation with a server change made after login, either disabling the account
// or setting its level to 1, and gives the refusal expected.
void OrderFaultsTest::changesRefusedForDisabledAccount_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    const QString disabled = u"UPDATE House_TblAccount SET cStatus=0"_s;
    const QString lowered = u"UPDATE House_TblAccount SET cLev=1"_s;
    QTest::newRow("submit, disabled") << u"submit"_s << disabled << u"帐号已被禁用，无法操作！"_s;
    QTest::newRow("submit, lowered") << u"submit"_s << lowered << u"帐号权限不足！"_s;
    QTest::newRow("modify, disabled") << u"modify"_s << disabled << u"帐号已被禁用，无法操作！"_s;
    QTest::newRow("status, disabled") << u"status"_s << disabled << u"帐号已被禁用，无法操作！"_s;
    QTest::newRow("status, lowered") << u"status"_s << lowered << u"帐号权限不足！"_s;
    QTest::newRow("header, disabled") << u"header"_s << disabled << u"帐号已被禁用，无法操作！"_s;
}

void OrderFaultsTest::changesRefusedForDisabledAccount()
{
    QFETCH(QString, operation);
    QFETCH(QString, change);
    QFETCH(QString, message);
    OrderPageFixture f(9, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-ACC-1"_s});
    f.addLine({.number = u"SD-ACC-1"_s, .name = u"窗框"_s, .code = u"GR-60"_s, .size = 6, .itemNum = 10});
    QVERIFY(f.load(u"SD-ACC-1"_s));
    MessageRecorder rec;
    // For modify, modify mode is entered and a cell is changed before the account changes, so the
    // refusal must come at the second detail press, which would store the change.
    if (operation == u"modify"_s) {
        QVERIFY(f.pressDetailButton());
        f.page->grid()->cells().setText(1, OrderColumn::ItemNum, u"12"_s);
    }
    QVERIFY(f.db.exec(change));
    if (operation == u"submit"_s) {
        f.newGrid(u"SD-ACC-1"_s, {{u"中梃"_s, u"GR-61"_s, u"1.4"_s, u"6"_s, u"10"_s}});
        rec.answer({MsgAnswer::Yes});
        QVERIFY(f.submit());
    } else if (operation == u"modify"_s) {
        rec.answer({MsgAnswer::Ok});
        QVERIFY(f.pressDetailButton());
    } else if (operation == u"status"_s) {
        QComboBox *status = f.page->field(OrderPage::Field::OrderStatus);
        status->setCurrentIndex(3);
        emit status->activated(3);
    } else {
        f.page->field(OrderPage::Field::MakePeople)->setEditText(u"王芳"_s);
        f.page->field(OrderPage::Field::Manufactor)->setEditText(u"坚美"_s);
        f.page->field(OrderPage::Field::DateReg)->setEditText(u"2026-03-04"_s);
        f.page->header().setOrderNumberText(u"SD-ACC-2"_s);
        rec.answer({MsgAnswer::Yes});
        f.page->header().storeHeaderButton()->click();
    }
    // Whatever the operation, nothing reaches the database: one line whose count is still 10,
    // status 0, one order row and no history.
    QCOMPARE(rec.lastText(), message);
    QCOMPARE(f.lineCount(), 1);
    QCOMPARE(f.db.scalar(u"SELECT cItemNum FROM House_TblOrderInfo"_s), u"10"_s);
    QCOMPARE(orderColumn(f, u"cOrderStatus"_s, u"SD-ACC-1"_s), u"0"_s);
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM House_TblOrderId"_s), u"1"_s);
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM House_TblEditOrderHistory"_s), u"0"_s);
}

// Each row changes the order on the server after load. Picking a status must then show only the
// matching refusal.
void OrderFaultsTest::statusRefusals_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    // Deleting the row removes the order entirely, so the not-found message is expected rather
    // than the deleted one.
    QTest::newRow("order gone") << u"DELETE FROM House_TblOrderId"_s << u"找不到相应订单编号！"_s;
    QTest::newRow("order deleted") << u"UPDATE House_TblOrderId SET cDeleteStatus=1"_s
                                   << u"此订单已被删除，无法修改状态。"_s;
    QTest::newRow("order completed") << u"UPDATE House_TblOrderId SET cNew=5"_s << u"此订单已完成，无法修改状态。"_s;
}

void OrderFaultsTest::statusRefusals()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    OrderPageFixture f(9, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-ST-1"_s});
    QVERIFY(f.load(u"SD-ST-1"_s));
    QVERIFY(f.db.exec(change));
    MessageRecorder rec;
    QComboBox *status = f.page->field(OrderPage::Field::OrderStatus);
    status->setCurrentIndex(1);
    emit status->activated(1);
    QCOMPARE(rec.texts(), QStringList{message});
    // No order row carries a status other than 0, so the refused choice was not written.
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM House_TblOrderId WHERE cOrderStatus<>0"_s), u"0"_s);
}

// A modify run must stop when the order number shown carries DeletedMark, even though the database
// row is untouched.
void OrderFaultsTest::modifyRunRefusedByDeletedMark()
{
    OrderPageFixture f(9, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-MK-1"_s});
    f.addLine({.number = u"SD-MK-1"_s, .name = u"窗框"_s, .code = u"GR-60"_s, .size = 6, .itemNum = 10});
    QVERIFY(f.load(u"SD-MK-1"_s));
    MessageRecorder rec;
    QVERIFY(f.pressDetailButton());
    f.page->grid()->cells().setText(1, OrderColumn::ItemNum, u"12"_s);
    // The number field shows the order as deleted (another page put the mark there); the
    // database would accept the statements, so only the mark can stop the run.
    f.page->header().setOrderNumberText(u"SD-MK-1"_s + DeletedMark);
    // Ok confirms the modification; the run must then refuse before writing, leaving the count at
    // 10 and no history row.
    rec.answer({MsgAnswer::Ok});
    QVERIFY(f.pressDetailButton());
    QCOMPARE(rec.lastText(), u"此订单已被删除，无法修改数据！"_s);
    QCOMPARE(f.db.scalar(u"SELECT cItemNum FROM House_TblOrderInfo"_s), u"10"_s);
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM House_TblEditOrderHistory"_s), u"0"_s);
}


void OrderFaultsTest::runStartedWhileOpeningKeepsItsOrder()
{
    // Opening an order from a result list shows the page first and lets events run; a submit
    // pressed then stores the grid shown, under its own number, and the opening is dropped.
    OrderPageFixture f(9);
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-KEEP-1"_s});
    f.addOrder({.number = u"SD-OTHER-2"_s});
    f.newGrid(u"SD-KEEP-1"_s, {{u"窗框"_s, u"GR-60"_s, u"1.4"_s, u"6"_s, u"10"_s}});
    MessageRecorder rec;
    rec.answer({MsgAnswer::Yes, MsgAnswer::Ok});
    QSignalSpy ended(&f.page->lineRunner(), &OrderLineRunner::runEnded);
    // openOrder's second argument is run while the opening lets events run. Here it presses
    // submit, whose run takes precedence, so openOrder returns false.
    const bool opened = f.page->openOrder(u"SD-OTHER-2"_s, [&] { f.page->lines().submitButton()->click(); });
    QVERIFY(!opened);
    QVERIFY(ended.count() > 0 || ended.wait(20000));
    // The header keeps its number and House_TblOrderInfo holds lines of SD-KEEP-1 only, so the
    // grid shown was stored and SD-OTHER-2 never replaced it.
    QCOMPARE(f.page->header().orderNumber(), u"SD-KEEP-1"_s);
    QCOMPARE(f.db.scalar(u"SELECT GROUP_CONCAT(cOrderId) FROM House_TblOrderInfo"_s), u"SD-KEEP-1"_s);
}

// QTEST_MAIN creates a QApplication, which these tests need because they show widgets.
QTEST_MAIN(OrderFaultsTest)
#include "tst_orderfaults.moc"
