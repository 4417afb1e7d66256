/*
 * Tests the order page's detail-line modify flow and its header modify button against a test
 * database, checking message boxes, status texts, stored rows and the edit-history row. Each
 * detail test builds an OrderPageFixture for an account level, seeds an order and its lines, and
 * loads it. It then presses the detail button once to enter modify mode, edits grid cells, and
 * presses it again to submit. A MessageRecorder or a custom responder answers the boxes the submit
 * raises. Data-driven rows vary the account level, a server-side change made between edit and
 * submit, or the number typed in the header, and compare the resulting message and database state.
 */
#include <QComboBox>
#include <QScopeGuard>
#include <QTest>

#include "support/windows.h"
#include "orderpagefixture.h"
#include "orders/edithistory.h"
#include "support/messagerecorder.h"

using namespace Qt::StringLiterals;

class OrderModifyTest final : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this slot after every test function, so each test must close every window it
    // opens, including message boxes.
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void changedAndNewLinesWithHistory();
    void orderWithoutLinesStartsFromEmptyRows();
    void arrivedColumnByLevel_data();
    void arrivedColumnByLevel();
    void unreadableQuantityLeavesItsLineAlone_data();
    void unreadableQuantityLeavesItsLineAlone();
    void refusedRunsTouchNothing_data();
    void refusedRunsTouchNothing();
    void headerModification_data();
    void headerModification();
};

void OrderModifyTest::changedAndNewLinesWithHistory()
{
    // The first argument is the account level, as the level-driven tests below show by passing 3
    // or 4.
    OrderPageFixture f(9, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-MX-3"_s});
    // A line of another order is seeded first so the test can check afterwards, by its cItemName,
    // that modifying SD-MX-3 leaves it untouched.
    const qint64 other = f.addLine({.number = u"SD-OTHER-1"_s, .name = u"别的订单"_s, .code = u"X"_s, .size = 1,
                                    .itemNum = 1});
    const qint64 frame = f.addLine({.number = u"SD-MX-3"_s, .name = u"窗框"_s, .code = u"GR-60"_s, .size = 6,
                                    .itemNum = 10});
    const qint64 mullion = f.addLine({.number = u"SD-MX-3"_s, .name = u"中梃"_s, .code = u"GR-61"_s, .size = 5.8,
                                      .itemNum = 4, .toNum = 1});
    // Line numbers only grow (a cluster steps them by its size, so they need not be consecutive).
    QVERIFY(other < frame && frame < mullion);
    QVERIFY(f.load(u"SD-MX-3"_s));

    MessageRecorder rec;
    // The first press enters modify mode and makes the grid editable; the next press submits the
    // edits.
    QVERIFY(f.pressDetailButton());
    QVERIFY(f.page->lines().isModifyMode());
    QVERIFY(f.page->grid()->isEditable());
    // Grid rows 1 and 2 hold frame and mullion, in the order they were seeded; the reference is
    // reused after the run.
    CellGridModel &cells = f.page->grid()->cells();
    cells.setText(1, OrderColumn::ItemNum, u"12"_s);
    cells.setText(2, OrderColumn::AttachNum, u"2"_s);
    // A row added on the page carries its row number, 3, which is also the id of the second
    // line: it must be stored as a new line, not taken for that one.
    cells.insertRows(3, 1, u"3"_s);
    // Texts fill the row from column 1: name, code, an empty third column, an empty size and an
    // item count of 8. The empty size is stored as 0, as the history text below shows.
    cells.setRowTexts(3, {u"角码"_s, u"JM-1"_s, u""_s, u""_s, u"8"_s}, 1);
    // A row added on the page has no stored line number until a run stores it.
    QVERIFY(!f.page->lines().storedLineNo(3).has_value());

    // Ok answers the confirmation question; the summary box that follows takes the default answer.
    rec.answer({MsgAnswer::Ok});
    QVERIFY(f.pressDetailButton());
    // Three successes are the two updated lines plus the added one, which is also counted under
    // 新增.
    QCOMPARE(rec.texts(), QStringList({u"确认修改表单吗？"_s, u"修改订单[SD-MX-3]结束！\r\n成功：3\r\n失败：0\r\n新增：1"_s}));
    QVERIFY(f.statusTexts.contains(u"正在新增录入:角码...成功!"_s));
    QVERIFY(f.statusTexts.contains(u"修改过程完成！成功:3 失败:0"_s));

    // The run ends modify mode and leaves the grid as a user left it, without the status column.
    QVERIFY(!f.page->lines().isModifyMode());
    QVERIFY(!f.page->grid()->isEditable());
    QCOMPARE(f.page->grid()->columnCount(), 14);
    // After the run, row 3 maps to the line just stored, which is why the second modify below
    // updates it instead of inserting it again.
    QVERIFY(f.page->lines().storedLineNo(3).has_value());

    // The count is 3, not 4: the other order's line is not included, and the added row was stored
    // once.
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM House_TblOrderInfo WHERE cOrderId='SD-MX-3'"_s), u"3"_s);
    QCOMPARE(f.db.scalar(u"SELECT cItemNum FROM House_TblOrderInfo WHERE cNo=%1"_s.arg(frame)), u"12"_s);
    QCOMPARE(f.db.scalar(u"SELECT cAttachNum FROM House_TblOrderInfo WHERE cNo=%1"_s.arg(mullion)), u"2"_s);
    QCOMPARE(f.db.scalar(u"SELECT cItemName FROM House_TblOrderInfo WHERE cNo=%1"_s.arg(other)), u"别的订单"_s);

    ResultSet history;
    // Exactly one history row is written for the one successful run.
    QVERIFY(f.db.session().Query(u"SELECT * FROM House_TblEditOrderHistory"_s, &history));
    QCOMPARE(history.RowCount(), quint64(1));
    QCOMPARE(history.text(u"cOrderId"_s), u"SD-MX-3"_s);
    // The edit time comes from the fixture's fixed clock, so it can be compared exactly,
    // milliseconds included.
    QCOMPARE(history.text(u"cDateEdit"_s), u"2026-05-06 07:08:09:010"_s);
    // cEditRole holds the display name of the fixture's account.
    QCOMPARE(history.text(u"cEditRole"_s), u"王芳"_s);
    const QString title = u"型材名称  |  型材编号  |  型材规格  |  订货数量  |  加订数量  |  已到数量\r\n"_s;
    // The text lists the order's lines before the edit, then the 修改为 marker, then the lines after
    // it, each as name | code | size | ordered | added | arrived. For example, frame goes from 10
    // to 12 ordered, mullion from 0 to 2 added, and the new line is appended with size 0. The
    // other order's line never appears.
    QCOMPARE(history.text(u"cEditText"_s),
             title + u"窗框 | GR-60 | 6 | 10 | 0 | 0 | \r\n中梃 | GR-61 | 5.8 | 4 | 0 | 1 | \r\n修改为：\r\n"_s + title
                 + u"窗框 | GR-60 | 6 | 12 | 0 | 0 | \r\n中梃 | GR-61 | 5.8 | 4 | 2 | 1 | \r\n角码 | JM-1 | 0 | 8 | 0 | 0 | \r\n"_s);

    // Modifying again updates the line stored a moment ago instead of adding it once more.
    QVERIFY(f.pressDetailButton());
    // In modify mode again, row 3 now holds the 角码 line stored by the first run.
    cells.setText(3, OrderColumn::ItemNum, u"9"_s);
    rec.answer({MsgAnswer::Ok});
    QVERIFY(f.pressDetailButton());
    // 新增 is 0 because row 3 has a stored line number now; 成功 still counts all three rows.
    QCOMPARE(rec.lastText(), u"修改订单[SD-MX-3]结束！\r\n成功：3\r\n失败：0\r\n新增：0"_s);
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM House_TblOrderInfo WHERE cOrderId='SD-MX-3'"_s), u"3"_s);
    QCOMPARE(f.db.scalar(u"SELECT cItemNum FROM House_TblOrderInfo WHERE cItemName='角码'"_s), u"9"_s);
}

// Covers an order with no lines, whose grid shows a merged placeholder until modify mode replaces
// it with empty editable rows.
void OrderModifyTest::orderWithoutLinesStartsFromEmptyRows()
{
    OrderPageFixture f(9, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-EMPTY-1"_s});
    QVERIFY(f.load(u"SD-EMPTY-1"_s));
    QCOMPARE(f.page->grid()->text(1, 1), NoLinesPlaceholder);

    MessageRecorder rec;
    QVERIFY(f.pressDetailButton());
    CellGridModel &cells = f.page->grid()->cells();
    QCOMPARE(cells.rows(), 11);
    QVERIFY(cells.text(1, 1).isEmpty());
    // The placeholder's merge must be undone so that row 1, column 1 is a single editable cell.
    QVERIFY(!cells.mergedRange(1, 1).isValid() || cells.mergedRange(1, 1).isSingleCell());
    QVERIFY(f.page->lines().isModifyMode());
    QVERIFY(f.page->grid()->isEditable());

    cells.setRowTexts(1, {u"窗框"_s, u"GR-60"_s, u""_s, u"6"_s, u"10"_s}, 1);
    // Rows 2 and 3 stay empty: only filled rows are stored, giving two additions and two table
    // rows.
    cells.setRowTexts(4, {u"压线"_s, u"YX-2"_s, u""_s, u"6"_s, u"20"_s}, 1);
    rec.answer({MsgAnswer::Ok});
    QVERIFY(f.pressDetailButton());
    QCOMPARE(rec.lastText(), u"修改订单[SD-EMPTY-1]结束！\r\n成功：2\r\n失败：0\r\n新增：2"_s);
    // The whole table is counted, since no other lines were seeded.
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM House_TblOrderInfo"_s), u"2"_s);
}

// At level 3 an extra warning box appears between the confirmation and the summary, and the
// arrived count stays 0. At level 4 it is stored as 7.
void OrderModifyTest::arrivedColumnByLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("storedArrived");
    QTest::addColumn<QStringList>("boxes");
    const QString confirm = u"确认修改表单吗？"_s;
    const QString done = u"修改订单[SD-DH-1]结束！\r\n成功：1\r\n失败：0\r\n新增：0"_s;
    QTest::newRow("level 3") << 3 << u"0"_s
                             << QStringList({confirm,
                                             u"当前帐号等级为3，将无法修改已到数量一列，请点击确定开始提交修改。"_s,
                                             done});
    QTest::newRow("level 4") << 4 << u"7"_s << QStringList({confirm, done});
}

void OrderModifyTest::arrivedColumnByLevel()
{
    QFETCH(int, level);
    QFETCH(QString, storedArrived);
    QFETCH(QStringList, boxes);

    OrderPageFixture f(level, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-DH-1"_s});
    const qint64 line = f.addLine({.number = u"SD-DH-1"_s, .name = u"窗框"_s, .code = u"GR-60"_s, .size = 6, .itemNum = 10});
    QVERIFY(f.load(u"SD-DH-1"_s));
    MessageRecorder rec;
    QVERIFY(f.pressDetailButton());
    // The ordered count is stored at both levels; only the arrived count depends on the level.
    f.page->grid()->cells().setText(1, OrderColumn::ItemNum, u"11"_s);
    f.page->grid()->cells().setText(1, OrderColumn::ToNum, u"7"_s);
    rec.answer({MsgAnswer::Ok});
    QVERIFY(f.pressDetailButton());
    QCOMPARE(rec.texts(), boxes);
    QCOMPARE(f.db.scalar(u"SELECT cItemNum FROM House_TblOrderInfo WHERE cNo=%1"_s.arg(line)), u"11"_s);
    QCOMPARE(f.db.scalar(u"SELECT cToNum FROM House_TblOrderInfo WHERE cNo=%1"_s.arg(line)), storedArrived);
}

void OrderModifyTest::unreadableQuantityLeavesItsLineAlone_data()
{
    // Line 1 gets a count that is no number; line 2 an arrived count that is none, which only
    // matters where the account may store arrived counts.
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("status");
    QTest::addColumn<QString>("line2Num");
    QTest::newRow("level 3") << 3 << u"成功：1\r\n失败：1\r\n新增：0"_s
                             << QStringList({u"<数量有误>"_s, u"<成功>"_s}) << u"12"_s;
    QTest::newRow("level 4") << 4 << u"成功：0\r\n失败：2\r\n新增：0"_s
                             << QStringList({u"<数量有误>"_s, u"<数量有误>"_s}) << u"5"_s;
}

void OrderModifyTest::unreadableQuantityLeavesItsLineAlone()
{
    QFETCH(int, level);
    QFETCH(QString, summary);
    QFETCH(QStringList, status);
    QFETCH(QString, line2Num);

    OrderPageFixture f(level, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-DH-2"_s});
    const qint64 first = f.addLine({.number = u"SD-DH-2"_s, .name = u"窗框"_s, .code = u"GR-60"_s, .size = 6, .itemNum = 10});
    const qint64 second = f.addLine({.number = u"SD-DH-2"_s, .name = u"中梃"_s, .code = u"GR-61"_s, .size = 6, .itemNum = 5});
    QVERIFY(f.load(u"SD-DH-2"_s));
    QVERIFY(f.pressDetailButton());
    f.page->grid()->cells().setText(1, OrderColumn::ItemNum, u"约12"_s);
    f.page->grid()->cells().setText(2, OrderColumn::ItemNum, u"12"_s);
    f.page->grid()->cells().setText(2, OrderColumn::ToNum, u"七"_s);
    QStringList boxes;
    QStringList statusWhileOpen;
    // A custom responder replaces MessageRecorder so the grid's status column can be read while
    // the summary box is still open, before the run ends and removes that column.
    SetMessageBoxResponder([&](const MessageBoxRequest &box) {
        boxes << box.text;
        if (box.text.startsWith(u"修改订单"_s)) {
            const CellGrid &grid = *f.page->grid();
            // The status column is the grid's last column while a run is in progress.
            statusWhileOpen = {grid.text(1, grid.columnCount() - 1), grid.text(2, grid.columnCount() - 1)};
        }
        return MsgAnswer::Ok;
    });
    // Restores the default responder on every exit path, including an early return from a failing
    // QVERIFY.
    auto restore = qScopeGuard([] { SetMessageBoxResponder({}); });
    QVERIFY(f.pressDetailButton());
    QCOMPARE(boxes.last(), u"修改订单[SD-DH-2]结束！\r\n"_s + summary);
    QCOMPARE(statusWhileOpen, status);
    // The first line keeps 10 ordered and 0 arrived at both levels.
    QCOMPARE(f.db.scalar(u"SELECT CONCAT(cItemNum,'/',cToNum) FROM House_TblOrderInfo WHERE cNo=%1"_s.arg(first)),
             u"10/0"_s);
    QCOMPARE(f.db.scalar(u"SELECT cItemNum FROM House_TblOrderInfo WHERE cNo=%1"_s.arg(second)), line2Num);
    // The arrived count stays 0 at both levels: level 3 ignores the text, and level 4 refuses the
    // whole line.
    QCOMPARE(f.db.scalar(u"SELECT cToNum FROM House_TblOrderInfo WHERE cNo=%1"_s.arg(second)), u"0"_s);
    // The run went to its end: its history row is written.
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM House_TblEditOrderHistory"_s), u"1"_s);
}

// Each row applies a server-side change after the cells are edited but before the submit. The
// expected message shows which check refused the run. The password row writes a different stored
// hash, so the session's login no longer matches.
void OrderModifyTest::refusedRunsTouchNothing_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("completed") << u"UPDATE House_TblOrderId SET cNew=5"_s << u"此订单已完成，无法修改数据！"_s;
    QTest::newRow("soft-deleted") << u"UPDATE House_TblOrderId SET cDeleteStatus=1"_s
                                  << u"此订单已被删除，无法修改数据！"_s;
    QTest::newRow("level lowered on the server")
        << u"UPDATE House_TblAccount SET cLev=1"_s << u"修改失败，帐号权限等级不足，请联系系统管理员。"_s;
    QTest::newRow("password changed on the server")
        << u"UPDATE House_TblAccount SET cPwd='$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$abc'"_s
        << u"修改失败！\r\n登录用户名和密码不匹配！"_s;
}

void OrderModifyTest::refusedRunsTouchNothing()
{
    QFETCH(QString, change);
    QFETCH(QString, message);

    OrderPageFixture f(9, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-RF-1"_s});
    f.addLine({.number = u"SD-RF-1"_s, .name = u"窗框"_s, .code = u"GR-60"_s, .size = 6, .itemNum = 10});
    QVERIFY(f.load(u"SD-RF-1"_s));
    MessageRecorder rec;
    QVERIFY(f.pressDetailButton());
    f.page->grid()->cells().setText(1, OrderColumn::ItemNum, u"99"_s);
    // The change is made after modify mode was entered, so the refusal comes from checks done at
    // submit time.
    QVERIFY(f.db.exec(change));
    rec.answer({MsgAnswer::Ok});
    QVERIFY(f.pressDetailButton());

    QCOMPARE(rec.lastText(), message);
    // The edited 99 never reaches the table, and no history row is written.
    QCOMPARE(f.db.scalar(u"SELECT cItemNum FROM House_TblOrderInfo"_s), u"10"_s);
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM House_TblEditOrderHistory"_s), u"0"_s);
    // Still in modify mode with the user's changes, ready to try again.
    QVERIFY(f.page->lines().isModifyMode());
    QCOMPARE(f.page->grid()->columnCount(), 14);
    QCOMPARE(f.page->grid()->text(1, OrderColumn::ItemNum), u"99"_s);
    QVERIFY(f.page->grid()->isEnabled());
}

// numberText is typed into the header before modifying. DeletedMark marks a deleted order, and
// SD-HD-404 is never seeded. When stored is false, the seeded row keeps its original project name.
void OrderModifyTest::headerModification_data()
{
    QTest::addColumn<QString>("numberText");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("stored");
    QTest::newRow("stored") << u"SD-HD-1"_s << QString() << u"修改订单主体信息成功！"_s << true;
    QTest::newRow("deleted mark") << u"SD-HD-1"_s + DeletedMark << QString() << u"此订单号已被删除！"_s << false;
    QTest::newRow("completed") << u"SD-HD-1"_s << u"UPDATE House_TblOrderId SET cNew=5"_s
                               << u"此订单已完成，无法修改主体信息。"_s << false;
    QTest::newRow("account disabled") << u"SD-HD-1"_s << u"UPDATE House_TblAccount SET cStatus=0"_s
                                      << u"帐号已被禁用，无法修改主体信息。"_s << false;
    QTest::newRow("unknown number") << u"SD-HD-404"_s << QString() << u"找不到订单号[SD-HD-404]，请重试！"_s << false;
}

void OrderModifyTest::headerModification()
{
    QFETCH(QString, numberText);
    QFETCH(QString, change);
    QFETCH(QString, message);
    QFETCH(bool, stored);

    // Account level 2 is enough for the header modification in the stored row.
    OrderPageFixture f(2, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-HD-1"_s});
    QVERIFY(f.load(u"SD-HD-1"_s));
    // The server-side change is applied after loading, so the refusal comes from checks made when
    // the button is clicked.
    if (!change.isEmpty())
        QVERIFY(f.db.exec(change));
    // Starts from the loaded header, so fields not overwritten below keep their loaded values.
    OrderHeader header = f.page->header().headerFromFields();
    // The single quote checks that the update quotes its values.
    header.ProjectName = u"新工程 'A'"_s;
    header.MakePeople = u"李四"_s;
    header.Manufactor = u"华南铝业"_s;
    header.DateReg = u"2026-03-05"_s;
    header.Text = u"第一行\r\n第二行"_s;
    header.Class = OrderKind::Pvc;
    f.page->header().showHeader(header);
    f.page->header().setOrderNumberText(numberText);

    MessageRecorder rec;
    // No answer is queued for the deleted-mark number, since that number is refused without a
    // question; every other row answers Yes to the confirmation.
    if (!ShowsDeletedOrder(numberText))
        rec.answer({MsgAnswer::Yes});
    f.page->header().modifyHeaderButton()->click();
    QCOMPARE(rec.lastText(), message);
    ResultSet row;
    QVERIFY(f.db.session().Query(u"SELECT * FROM House_TblOrderId WHERE cOrderId='SD-HD-1'"_s, &row));
    // 阳光花园 is the project name the seeded order carries when nothing else is given.
    QCOMPARE(row.text(u"cProjectName"_s), stored ? u"新工程 'A'"_s : u"阳光花园"_s);
    if (stored) {
        // CRLF in the note is stored as <br/>.
        QCOMPARE(row.text(u"cText"_s), u"第一行<br/>第二行"_s);
        QCOMPARE(row.integer(u"cClass"_s), qint64(OrderKind::Pvc));
        // A successful modification stores cNew as 0.
        QCOMPARE(row.integer(u"cNew"_s), qint64(0));
    }
}

// QTEST_MAIN creates the application and runs every private slot in declaration order.
QTEST_MAIN(OrderModifyTest)
#include "tst_ordermodify.moc"
