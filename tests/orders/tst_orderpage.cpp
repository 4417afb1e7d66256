/*
 * Tests the order page's header form and its helpers. Covered are object and accessible names of
 * the header fields, the required-field checks and refusals when a header is stored, and a round
 * trip of awkward text through store and load. Also covered are order-number proposals built from
 * the project name, the stamp pictures and the date field's calendar popup. Most tests fill header
 * combo boxes through an OrderPageFixture, click the store button, and compare the boxes a
 * MessageRecorder captured with rows read back by SQL. numberProposals calls ProposeOrderNumber
 * directly, without a page.
 */
#include <QApplication>
#include <QTest>

#include "support/windows.h"
#include "orders/calendarpopup.h"
#include "orders/ordernumbering.h"
#include "orders/orderqueries.h"
#include "orders/stamps.h"
#include "orderpagefixture.h"
#include "support/messagerecorder.h"

using namespace Qt::StringLiterals;
using Field = OrderPage::Field;

namespace {

/// Fills every required field with a plain value.
void fillRequired(OrderPageFixture &f, const QString &number)
{
    f.field(Field::ProjectName)->setEditText(u"阳光花园"_s);
    f.field(Field::ProductName)->setEditText(u"门窗"_s);
    f.field(Field::OrderId)->setEditText(number);
    f.field(Field::MakePeople)->setEditText(u"李工"_s);
    f.field(Field::Manufactor)->setEditText(u"坚美"_s);
    f.field(Field::DateReg)->setEditText(u"2026-05-06"_s);
}

// Counts header rows of every order in the table, not of one number.
int orderCount(OrderPageFixture &f)
{
    return f.db.scalar(u"SELECT COUNT(*) FROM House_TblOrderId;"_s).toInt();
}

} // namespace

class TestOrderPage final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void fieldsAreNamedAndAccessible();
    void headerChecks_data();
    void headerChecks();
    void hostileHeaderRoundTrip();
    void refusedHeaders();
    void numberProposals_data();
    void numberProposals();
    void leavingProjectFieldProposesOrKeepsNumber();
    void stamps();
    void dateFieldOpensCalendar();
};

void TestOrderPage::fieldsAreNamedAndAccessible()
{
    OrderPageFixture f;
    REQUIRE_TEST_DB(f.db);
    const QStringList names = {u"组合框_工程名称"_s, u"组合框_项目名称"_s,       u"组合框_订单编号"_s,
                               u"组合框_制单人"_s,   u"组合框_型材厂家"_s,       u"组合框_订货日期"_s,
                               u"组合框_订单状态"_s, u"组合框_订货状态"_s,       u"组合框_到货联系"_s,
                               u"组合框_型材表面处理工艺"_s, u"组合框_订单颜色编号"_s, u"组合框_订单类型"_s,
                               u"组合框_联系地址"_s, u"组合框_订单备注"_s,       u"组合框_订单类型1"_s};
    // Fields are found by object name, and each must carry a non-empty accessible name without a
    // trailing colon.
    for (const QString &name : names) {
        auto *combo = f.page->findChild<QComboBox *>(name);
        QVERIFY2(combo, qPrintable(name));
        QVERIFY2(!combo->accessibleName().isEmpty() && !combo->accessibleName().endsWith(u':'), qPrintable(name));
    }
    QCOMPARE(f.field(Field::Handle)->accessibleName(), u"型材表面处理"_s);
    QCOMPARE(f.field(Field::Class)->count(), 4);
    QCOMPARE(f.field(Field::Class)->itemText(1), u"五金配件订单"_s);
    QCOMPARE(f.field(Field::OrderStatus)->itemText(2), u"已终止"_s);
    QCOMPARE(f.field(Field::Review)->itemText(5), u"已完成"_s);
    QVERIFY(f.page->findChild<CellGrid *>(u"高级表格1"_s));
    // Printing stays disabled while no order is loaded.
    QVERIFY(!f.page->lines().printButton()->isEnabled());
    QCOMPARE(f.page->lines().modifyLinesButton()->text(), u"修改表单(&E)"_s);
}

// Each row blanks one field; whitespace-only text counts as empty. A number ending in DeletedMark
// is refused as deleted.
void TestOrderPage::headerChecks_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("project blanks") << int(Field::ProjectName) << u"   "_s << u"工程名不能为空！"_s;
    QTest::newRow("product") << int(Field::ProductName) << u""_s << u"项目名不能为空！"_s;
    QTest::newRow("number") << int(Field::OrderId) << u" "_s << u"订单编号不能为空！"_s;
    QTest::newRow("deleted number") << int(Field::OrderId) << u"SD-ABC-7"_s + DeletedMark << u"此订单号已被删除！"_s;
    QTest::newRow("maker") << int(Field::MakePeople) << u""_s << u"制单人不能为空！"_s;
    QTest::newRow("supplier") << int(Field::Manufactor) << u"  "_s << u"供货厂家不能为空！"_s;
    QTest::newRow("date") << int(Field::DateReg) << u""_s << u"订货日期不能为空！"_s;
}

void TestOrderPage::headerChecks()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    OrderPageFixture f;
    REQUIRE_TEST_DB(f.db);
    fillRequired(f, u"SD-YGHY-1"_s);
    // A later field left empty too: the first failing check in order wins.
    if (field < int(Field::DateReg))
        f.field(Field::DateReg)->setEditText(QString());
    f.field(Field(field))->setEditText(text);

    MessageRecorder rec;
    f.page->header().storeHeaderButton()->click();
    QCOMPARE(rec.texts(), QStringList{message});
    // Every refusal uses the exclamation style with a single Ok button.
    QCOMPARE(rec.lastStyle(), int(MsgStyle::ExclamationOk));
    QCOMPARE(orderCount(f), 0);
    // The check leaves the field's text as typed, blanks included.
    QCOMPARE(f.field(Field(field))->currentText(), text);
}

// Stores text containing quotes, backslashes, emoji, SQL text in the order number, percent and
// underscore signs, and a 20000-character value. It then checks that each value comes back
// unchanged, apart from the documented <br/> handling.
void TestOrderPage::hostileHeaderRoundTrip()
{
    OrderPageFixture f;
    REQUIRE_TEST_DB(f.db);
    const QString number = u"SD-'; DROP TABLE House_TblOrderId; --\\"_s;
    const QString project = u"工程 \"引号\" 'x' \\n 反斜杠\\ 😀"_s;
    const QString note = u"第一行\r\n第二行 'a'\\\r\n😀"_s;
    const QString address = u"广州<br/>天河\r\n体育西路 %_"_s;
    const QString longText = QString(20000, u'长');

    fillRequired(f, number);
    f.field(Field::ProjectName)->setEditText(project);
    f.field(Field::Contacts)->setEditText(longText);
    f.field(Field::Text)->setEditText(note);
    f.field(Field::Address)->setEditText(address);
    // %1 and %2 must be stored literally, not expanded as QString::arg placeholders.
    f.field(Field::Color)->setEditText(u"%1 %2"_s);
    // The combo indexes are stored as integers: status 2 and class 1.
    f.field(Field::OrderStatus)->setCurrentIndex(2);
    f.field(Field::Class)->setCurrentIndex(1);

    MessageRecorder rec;
    rec.answer({MsgAnswer::Yes});
    f.page->header().storeHeaderButton()->click();
    QCOMPARE(rec.texts(), (QStringList{u"是否录入订单信息？"_s, u"保存订单主体信息成功！"_s}));
    QCOMPARE(rec.boxes().first().style, int(MsgStyle::ExclamationYesNo));
    QCOMPARE(rec.boxes().last().style, int(MsgStyle::InformationOk));
    // A freshly stored header shows stamp 0, while a refused store leaves -1, as refusedHeaders
    // checks.
    QCOMPARE(f.page->header().stamp(), 0);

    // Sql builds the WHERE clause through the session so that the number's quote, semicolon and
    // backslash are quoted.
    const QString where = Sql(f.db.session(), u" FROM House_TblOrderId WHERE cOrderId=%1;"_s, {number});
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*)"_s + where), u"1"_s);
    QCOMPARE(f.db.scalar(u"SELECT cProjectName"_s + where), project);
    // CRLF in the note becomes <br/>; the backslash and quote are kept.
    QCOMPARE(f.db.scalar(u"SELECT cText"_s + where), u"第一行<br/>第二行 'a'\\<br/>😀"_s);
    // The address loses the typed <br/> but keeps its CRLF, unlike the note.
    QCOMPARE(f.db.scalar(u"SELECT cAddress"_s + where), u"广州天河\r\n体育西路 %_"_s);
    QCOMPARE(f.db.scalar(u"SELECT cContacts"_s + where), longText);
    QCOMPARE(f.db.scalar(u"SELECT cColor"_s + where), u"%1 %2"_s);
    // cInputPeople is empty and cDateStrat is the fixture's fixed clock.
    QCOMPARE(f.db.scalar(u"SELECT CONCAT(cOrderStatus,'/',cClass,'/',cNew,'/',cInputPeople,'/',cDateStrat)"_s + where),
             u"2/1/0//2026-05-06 07:08:09:010"_s);

    // Shown back exactly by LoadOrder on a fresh page.
    OrderPage other(f.ctx);
    other.header().setOrderNumberText(number);
    QVERIFY(other.loadOrder());
    const OrderHeader shown = other.header().headerFromFields();
    QCOMPARE(shown.ProjectName, project);
    // Loading turns <br/> back into CRLF, so the note matches what was typed.
    QCOMPARE(shown.Text, note);
    QCOMPARE(shown.Address, u"广州天河\r\n体育西路 %_"_s);
    QCOMPARE(shown.Contacts, longText);
    QCOMPARE(shown.OrderStatus, 2);
    QCOMPARE(shown.Class, 1);
    QCOMPARE(shown.New, 0);
    QCOMPARE(other.header().stamp(), 0);
    QCOMPARE(other.grid()->text(1, 1), u"<此订单没有详细信息>"_s);
}

void TestOrderPage::refusedHeaders()
{
    OrderPageFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-YGHY-5"_s, .review = ReviewState::Reviewed});

    // No to the question stores nothing.
    fillRequired(f, u"SD-YGHY-6"_s);
    {
        MessageRecorder rec;
        rec.answer({MsgAnswer::No});
        f.page->header().storeHeaderButton()->click();
        QCOMPARE(rec.texts(), QStringList{u"是否录入订单信息？"_s});
        QCOMPARE(orderCount(f), 1);
    }
    // A number that exists (the key compares without letter case) is refused.
    f.field(Field::OrderId)->setEditText(u"sd-yghy-5"_s);
    {
        MessageRecorder rec;
        rec.answer({MsgAnswer::Yes});
        f.page->header().storeHeaderButton()->click();
        QCOMPARE(rec.lastText(), u"此订单编号已存在，请重试！"_s);
        QCOMPARE(rec.lastStyle(), int(MsgStyle::ExclamationOk));
        QCOMPARE(orderCount(f), 1);
        // The refused store leaves no stamp shown.
        QCOMPARE(f.page->header().stamp(), -1);
    }
    // An account whose level was lowered after login is refused by the server check.
    f.db.exec(u"UPDATE House_TblAccount SET cLev=1;"_s);
    f.field(Field::OrderId)->setEditText(u"SD-YGHY-6"_s);
    {
        MessageRecorder rec;
        rec.answer({MsgAnswer::Yes});
        f.page->header().storeHeaderButton()->click();
        QCOMPARE(rec.lastText(), u"帐号权限不足！"_s);
        QCOMPARE(orderCount(f), 1);
    }
}

// Proposals are the prefix, a dash, the upper-cased letters of the project name, a dash and the
// newest number plus one. For example, abc gives ABC, ABC花园2 gives ABCHY2, and 123 gives 124. With
// no readable newest order, the sequence part is left empty.
void TestOrderPage::numberProposals_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<bool>("hasNewest");
    QTest::addColumn<QString>("proposal");

    QTest::newRow("initials") << u"阳光花园"_s << true << u"SD-YGHY-124"_s;
    QTest::newRow("mixed") << u"ABC花园2"_s << true << u"SD-ABCHY2-124"_s;
    QTest::newRow("lower case latin") << u"abc"_s << true << u"SD-ABC-124"_s;
    QTest::newRow("empty project") << u""_s << true << u"SD--124"_s;
    QTest::newRow("newest order unreadable") << u"阳光花园"_s << false << u"SD-YGHY-"_s;
}

void TestOrderPage::numberProposals()
{
    QFETCH(QString, project);
    QFETCH(bool, hasNewest);
    // 123 stands for the newest order's number; QTEST compares the result with the row's proposal
    // column.
    QTEST(ProposeOrderNumber(u"SD"_s, project, hasNewest ? std::optional<qint64>(123) : std::nullopt), "proposal");
}

void TestOrderPage::leavingProjectFieldProposesOrKeepsNumber()
{
    OrderPageFixture f;
    REQUIRE_TEST_DB(f.db);
    QComboBox *project = f.field(Field::ProjectName);
    QComboBox *number = f.field(Field::OrderId);
    f.page->show();
    QVERIFY(QTest::qWaitForWindowActive(f.page.get()));
    // Moving focus to another field makes the project field lose focus, which triggers the
    // proposal. QTRY_VERIFY spins the event loop until focus has actually moved.
    const auto leaveProject = [&] {
        project->setFocus();
        QTRY_VERIFY(project->hasFocus());
        f.field(Field::ProductName)->setFocus();
        QTRY_VERIFY(!project->hasFocus());
    };

    // An empty table: the first order is number 1, and no message is shown.
    MessageRecorder rec;
    project->setEditText(u"阳光花园"_s);
    leaveProject();
    // With an empty table the sequence starts at 1.
    QCOMPARE(number->currentText(), u"SD-YGHY-1"_s);
    // The newest order cannot be read: still no message, the proposal has no sequence part.
    QVERIFY(f.db.adminExec(u"RENAME TABLE House_TblOrderId TO House_TblOrderIdAway"_s));
    number->setEditText(QString());
    leaveProject();
    QCOMPARE(number->currentText(), u"SD-YGHY-"_s);
    QVERIFY(f.db.adminExec(u"RENAME TABLE House_TblOrderIdAway TO House_TblOrderId"_s));

    QVERIFY(Seed::AddOrder(f.db, {.number = u"SD-ABC-7"_s, .no = 123}));
    // A number typed by hand that is not in the list is replaced.
    number->setEditText(u"XYZ-1"_s);
    leaveProject();
    // The proposal takes the newest order's number, 123, even though that order belongs to another
    // project.
    QCOMPARE(number->currentText(), u"SD-YGHY-124"_s);

    // A number from the list (the deleted one too) is kept.
    f.db.exec(u"UPDATE House_TblOrderId SET cDeleteStatus=1;"_s);
    // An empty filter lists all orders and selects SD-ABC-7, shown with DeletedMark because it is
    // now marked deleted.
    f.page->findOrders(QString());
    QCOMPARE(number->currentText(), u"SD-ABC-7"_s + DeletedMark);
    // The progress box of the search took the activation away.
    QApplication::setActiveWindow(f.page.get());
    QVERIFY(QTest::qWaitForWindowActive(f.page.get()));
    project->setEditText(u"别的工程"_s);
    leaveProject();
    QCOMPARE(number->currentText(), u"SD-ABC-7"_s + DeletedMark);
    number->setEditText(u"SD-ABC-7"_s);
    leaveProject();
    // The same number without the mark is also kept.
    QCOMPARE(number->currentText(), u"SD-ABC-7"_s);
    // No step in the test shows a message box.
    QVERIFY(rec.texts().isEmpty());
}

void TestOrderPage::stamps()
{
    // Six 300 x 80 pictures: the state's colour as ground, its name in white.
    const QList<QColor> grounds = {Qt::green, QColor(255, 165, 0), Qt::magenta, QColor(128, 128, 128), Qt::red, Qt::blue};
    for (int state = 0; state <= 5; ++state) {
        const QImage picture = StampPicture(state).toImage();
        QCOMPARE(picture.size(), QSize(300, 80));
        // The pixel at (30, 40) lies left of the text band, so it shows the ground colour.
        const QColor ground = picture.pixelColor(30, 40);
        QCOMPARE(ground, StampColor(state));
        // The hue distance wraps around 360. Grey has no hue (hsvHue is -1), so its row skips the
        // hue check.
        const int hueDistance = qAbs(ground.hsvHue() - grounds[state].hsvHue()) % 360;
        QVERIFY2(std::min(hueDistance, 360 - hueDistance) < 25 || grounds[state].hsvHue() < 0,
                 qPrintable(QString::number(state)));
        int white = 0;
        // The middle row, from x 60 to 239, is scanned for white text pixels.
        for (int x = 60; x < 240; ++x)
            white += picture.pixelColor(x, 40) == QColor(Qt::white);
        QVERIFY2(white > 5, qPrintable(QString::number(state)));
    }
    // States above 5 give a null pixmap.
    QVERIFY(StampPicture(6).isNull());

    OrderPageFixture f;
    REQUIRE_TEST_DB(f.db);
    // setStamp round-trips both a state and -1, the no-stamp value.
    f.page->header().setStamp(3);
    QCOMPARE(f.page->header().stamp(), 3);
    f.page->header().setStamp(-1);
    QCOMPARE(f.page->header().stamp(), -1);
}

void TestOrderPage::dateFieldOpensCalendar()
{
    OrderPageFixture f;
    REQUIRE_TEST_DB(f.db);
    f.page->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.page.get()));
    QLineEdit *date = f.field(Field::DateReg)->lineEdit();
    // A double-click in the date field's line edit opens the popup as a separate top-level window.
    QTest::mouseDClick(date, Qt::LeftButton, {}, date->rect().center());
    CalendarPopup *popup = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<CalendarPopup *>(w); found && found->isVisible())
            popup = found;
    }
    QVERIFY(popup);
    // Starts at the day of the program's clock.
    QCOMPARE(popup->date(), (CalendarDate{2026, 5, 6}));
    // The popup is closed so that cleanup finds no window left open.
    popup->close();
}

// QTEST_MAIN creates the application and runs every private slot in declaration order.
QTEST_MAIN(TestOrderPage)
#include "tst_orderpage.moc"
