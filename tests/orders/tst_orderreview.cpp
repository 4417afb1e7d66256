/*
 * Exercises the order page's review and order-status lists and its arrived-totals action against
 * the test database. Each test loads an order into an OrderPageFixture with operations attached
 * and picks list entries through choose. Answers to confirmation boxes are fed through
 * MessageRecorder, and the stored row is then read back with SQL. A successful review shows in
 * three places: the stored columns, the header stamp and the orderReviewed signal. Every refusal
 * leaves cNew at 0 and the stamp at 0.
 */
#include <QAction>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

#include "support/windows.h"
#include "orderpagefixture.h"
#include "support/messagerecorder.h"

using namespace Qt::StringLiterals;

namespace {

/// Picks an entry of a fixed list as a user does.
void choose(QComboBox *list, int index)
{
    // setCurrentIndex alone does not emit activated, which is the signal a user's pick raises. The
    // signal is therefore emitted by hand after the index is set.
    list->setCurrentIndex(index);
    emit list->activated(index);
}

} // namespace

class OrderReviewTest final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void reviewToCompletedFreezesTheOrder();
    void reviewRefusals_data();
    void reviewRefusals();
    void arrivedTotals();
};

void OrderReviewTest::reviewToCompletedFreezesTheOrder()
{
    // At level 2 the review question carries no level warning; reviewRefusals shows that the
    // warning appears below 2.
    OrderPageFixture f(2, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-SH-1"_s});
    QVERIFY(f.load(u"SD-SH-1"_s));
    QComboBox *review = f.page->field(OrderPage::Field::Review);
    QComboBox *status = f.page->field(OrderPage::Field::OrderStatus);
    QSignalSpy reviewed(f.ops, &OrderOperations::orderReviewed);
    QVERIFY(reviewed.isValid());
    MessageRecorder rec;

    // "加急" first: stored with the reviewer and the time; the reminder is told. An account that
    // may review is not warned that it may lack the level.
    rec.answer({MsgAnswer::Yes});
    // Entry 2 stores cNew 2 with the reviewer and the time, and cStatus stays empty.
    choose(review, 2);
    QCOMPARE(rec.texts(), QStringList({u"是否审核订单[SD-SH-1]？"_s, u"审核订单成功！"_s}));
    QCOMPARE(f.db.scalar(u"SELECT CONCAT(cNew,'|',cNewRole,'|',cNewDate,'|',cStatus) FROM House_TblOrderId"_s),
             u"2|王芳|2026-05-06 07:08:09:010|"_s);
    QCOMPARE(f.page->header().stamp(), 2);
    QCOMPARE(reviewed.count(), 1);
    QCOMPARE(reviewed.first().first().toString(), u"SD-SH-1"_s);

    // The order status is stored at once, without a question.
    rec.clear();
    choose(status, 2);
    QCOMPARE(rec.texts(), QStringList({u"修改订单状态成功！"_s}));
    QCOMPARE(f.db.scalar(u"SELECT cOrderStatus FROM House_TblOrderId"_s), u"2"_s);

    // "已完成" answered No at the second question stores nothing.
    rec.clear();
    // Completing asks twice. Answering No to the second question leaves cNew at 2.
    rec.answer({MsgAnswer::Yes, MsgAnswer::No});
    choose(review, 5);
    QCOMPARE(rec.boxes().size(), 2);
    QCOMPARE(f.db.scalar(u"SELECT cNew FROM House_TblOrderId"_s), u"2"_s);

    // Then Yes: the order is completed and its cStatus set to 1.
    rec.clear();
    rec.answer({MsgAnswer::Yes, MsgAnswer::Yes});
    choose(review, 5);
    QCOMPARE(rec.texts().at(1),
             u"注意：当前审核订单环节为已完成，此操作执行成功后此订单将无法进行修改，审核等操作，是否继续？"_s);
    QCOMPARE(rec.lastText(), u"审核订单成功！"_s);
    // Completing stores cNew 5 and sets cStatus to 1, which the later refusals depend on.
    QCOMPARE(f.db.scalar(u"SELECT CONCAT(cNew,'|',cStatus) FROM House_TblOrderId"_s), u"5|1"_s);
    QCOMPARE(f.page->header().stamp(), 5);

    // Every later change is refused.
    rec.clear();
    // With cStatus 1, a status pick is refused without any question and cOrderStatus stays 2. A
    // review pick gets one answer queued and ends in a refusal.
    choose(status, 3);
    QCOMPARE(rec.texts(), QStringList({u"此订单已完成，无法修改状态。"_s}));
    QCOMPARE(f.db.scalar(u"SELECT cOrderStatus FROM House_TblOrderId"_s), u"2"_s);
    rec.answer({MsgAnswer::Yes});
    choose(review, 1);
    QCOMPARE(rec.lastText(), u"此订单已完成，无法审核！"_s);
    QCOMPARE(f.db.scalar(u"SELECT cNew FROM House_TblOrderId"_s), u"5"_s);

    // Loading sets both lists without running either operation.
    rec.clear();
    QVERIFY(f.load(u"SD-SH-1"_s));
    QCOMPARE(review->currentIndex(), 5);
    QVERIFY(rec.boxes().isEmpty());
}

void OrderReviewTest::reviewRefusals_data()
{
    QTest::addColumn<int>("cachedLevel");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("numberText");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("style");
    // Each row gives the level cached at login, SQL run after loading, the number put in the
    // header, and the expected last message and style. Every row ends in a refusal.
    QTest::newRow("level lowered on the server")
        << 5 << u"UPDATE House_TblAccount SET cLev=1"_s << u"SD-SH-2"_s << u"帐号权限不足，无法审核新订单！"_s << 48;
    QTest::newRow("level 1 at login") << 1 << QString() << u"SD-SH-2"_s << u"帐号权限不足，无法审核新订单！"_s << 48;
    QTest::newRow("account disabled") << 5 << u"UPDATE House_TblAccount SET cStatus=0"_s << u"SD-SH-2"_s
                                      << u"帐号已被禁用，无法操作！"_s << 48;
    QTest::newRow("soft-deleted order") << 5 << u"UPDATE House_TblOrderId SET cDeleteStatus=1"_s
                                        << u"SD-SH-2"_s + DeletedMark << u"此订单已被删除，无法审核！"_s << 48;
    QTest::newRow("missing order") << 5 << QString() << u"SD-SH-404"_s << u"审核的订单编号[SD-SH-404]记录不存在！"_s
                                   << 48;
    QTest::newRow("no number") << 5 << QString() << QString() << u"请输入订单编号！"_s << 48;
}

void OrderReviewTest::reviewRefusals()
{
    QFETCH(int, cachedLevel);
    QFETCH(QString, change);
    QFETCH(QString, numberText);
    QFETCH(QString, message);
    QFETCH(int, style);

    OrderPageFixture f(cachedLevel, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-SH-2"_s});
    QVERIFY(f.load(u"SD-SH-2"_s));
    // The change runs after loading, so the page still holds the cached level and the loaded
    // order.
    if (!change.isEmpty())
        QVERIFY(f.db.exec(change));
    f.page->header().setOrderNumberText(numberText);
    MessageRecorder rec;
    // With no number no question is asked, so no answer is queued.
    if (!numberText.isEmpty())
        rec.answer({MsgAnswer::Yes});
    choose(f.page->field(OrderPage::Field::Review), 1);
    // The question warns only an account whose level does not allow the review.
    if (!numberText.isEmpty())
        QCOMPARE(rec.texts().first(), u"是否审核订单[%1]？"_s.arg(QString(numberText).remove(DeletedMark))
                                         + (cachedLevel < 2 ? u"\r\n*进行此操作需要有足够的权限等级"_s : QString()));
    QCOMPARE(rec.lastText(), message);
    QCOMPARE(rec.lastStyle(), style);
    QCOMPARE(f.db.scalar(u"SELECT CONCAT(cNew,'|',cNewRole) FROM House_TblOrderId"_s), u"0|"_s);
    QCOMPARE(f.page->header().stamp(), 0);
}

void OrderReviewTest::arrivedTotals()
{
    OrderPageFixture f(2, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-DZ-1"_s});
    // The first line ordered 12 = 10 + 2 and has 15 arrived, leaving -3 not arrived, as the
    // message below states.
    f.addLine({.number = u"SD-DZ-1"_s, .name = u"窗框"_s, .code = u"GR-60"_s, .size = 6, .itemNum = 10, .attachNum = 2,
               .toNum = 15});
    f.addLine({.number = u"SD-DZ-1"_s, .name = u"中梃"_s, .code = u"GR-61"_s, .size = 5.8, .itemNum = 4});
    QVERIFY(f.load(u"SD-DZ-1"_s));
    MessageRecorder rec;

    f.page->grid()->setCurrentCell(1, 2);
    f.page->lines().arrivedTotalsAction()->trigger();
    QCOMPARE(rec.texts(), QStringList({u"查询完毕！\r\n所查询的[窗框(编号:GR-60 规格:6)]数量情况如下：\r\n所订总数：12  已到总数：15  "
                                       "未到总数：-3(负数表示有多出来的数量)"_s}));
    QCOMPARE(rec.lastStyle(), int(MsgStyle::InformationOk));

    // The summary row and the title row show nothing.
    rec.clear();
    // The last row of the grid is the summary row.
    f.page->grid()->setCurrentCell(f.page->grid()->rowCount() - 1, 2);
    f.page->lines().arrivedTotalsAction()->trigger();
    QVERIFY(rec.boxes().isEmpty());

    // A line deleted on the server meanwhile has no record.
    QVERIFY(f.db.exec(u"DELETE FROM House_TblOrderInfo WHERE cItemName='中梃'"_s));
    f.page->grid()->setCurrentCell(2, 1);
    f.page->lines().arrivedTotalsAction()->trigger();
    QCOMPARE(rec.lastText(), u"所查询的材料或配件不存在记录！"_s);
}

QTEST_MAIN(OrderReviewTest)
#include "tst_orderreview.moc"
