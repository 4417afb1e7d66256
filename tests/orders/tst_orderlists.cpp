#include <QComboBox>
#include <QLineEdit>
#include <QSet>
#include <QTest>

#include "db/dbsession.h"
#include "db/sql.h"
#include "orders/orderheaderfields.h"
#include "orders/orderqueries.h"
#include "orders/orderstore.h"
#include "support/testdatabase.h"
#include "support/windows.h"

using namespace Qt::StringLiterals;

namespace {

/// The lists as a reader going row by row by column name would make them: numbers upper case
/// with the deleted mark, each column's texts once, in order of first appearance.
OrderLists listsReadOneByOne(ResultSet &result)
{
    OrderLists lists;
    std::array<QSet<QString>, ListedField::Count> seen;
    for (quint64 row = 0; row < result.RowCount(); ++row) {
        QString number = result.text(u"cOrderId"_s).toUpper();
        if (result.integer(u"cDeleteStatus"_s) > 0)
            number += DeletedMark;
        lists.numbers << number;
        for (size_t field = 0; field < size_t(ListedField::Count); ++field) {
            const QString value = result.text(ListedFieldColumns()[field]);
            if (!seen[field].contains(value)) {
                seen[field].insert(value);
                lists.values[field] << value;
            }
        }
        result.NextRow();
    }
    return lists;
}

void compareLists(const OrderLists &actual, const OrderLists &expected)
{
    QCOMPARE(actual.numbers, expected.numbers);
    for (size_t field = 0; field < size_t(ListedField::Count); ++field) {
        const QByteArray column = ListedFieldColumns()[field].toUtf8();
        QVERIFY2(actual.valuesOf(int(field)) == expected.values[field], column.constData());
    }
}

} // namespace

class TestOrderLists final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void listsMatchReadingRowByRow_data();
    void listsMatchReadingRowByRow();
    void freeTextListsAreMadeWhenFirstWanted();
};

void TestOrderLists::listsMatchReadingRowByRow_data()
{
    QTest::addColumn<int>("orders");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("a few") << 15;
    // More rows than the reader takes in one go, ending in a part run; more distinct values
    // per column than its first table holds.
    QTest::newRow("many") << 541;
    // Enough orders for the values to be collected beside the reading, through its ring more
    // than once and ending inside it.
    QTest::newRow("more than the ring holds") << 10333;
}

void TestOrderLists::listsMatchReadingRowByRow()
{
    QFETCH(int, orders);
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    DbSession &session = db.session();

    // Values that repeat at different distances, texts that differ in letter case only or in
    // one character at the end, empty texts, non-ASCII numbers (upper-cased as text), every
    // seventh order deleted.
    QStringList rows;
    for (int n = 1; n <= orders; ++n) {
        const QString project = u"阳光花园"_s + QString::number(n % 37);
        const QString product = n % 3 == 0 ? u"门窗"_s : n % 3 == 1 ? u"MenChuang"_s : u"menchuang"_s;
        const QString number = n % 11 == 0 ? u"sd-ä工程-"_s + QString::number(n) : u"sd-yghy-"_s + QString::number(n);
        const QString contacts = u"李工 1380000"_s + QString::number(n % 200);
        const QString address = u"某市某区阳光花园<br/>"_s + QString::number(n * 7 % 301) + u" 号"_s;
        const QString text = n % 4 == 0 ? u"先送框料<br/>五金随后"_s : QString();
        rows << Sql(session, u"(%1,%2,%3,'坚美',%4,%5,%6,%7,%8,'RAL9016','粉末喷涂',%9,%10,%11)"_s,
                    {number, project, product, u"2026-05-"_s + QString::number(n % 28 + 1).rightJustified(2, u'0'),
                     n % 5 == 0 ? u"已下单"_s : u"待下单"_s, n % 4, contacts, address, u"王芳"_s, text,
                     n % 7 == 0 ? 1 : 0});
    }
    if (!rows.isEmpty()) {
        QVERIFY(db.exec(u"INSERT INTO House_TblOrderId (cOrderId,cProjectName,cProductName,cManufactor,cDateReg,"
                        "cStatus,cClass,cContacts,cAddress,cColor,cHandle,cMakePeople,cText,cDeleteStatus) VALUES "_s
                        + rows.join(u',') + u";"_s));
    }

    const OrderStore::Finding found = OrderStore::FindOrders(session, QString());
    QVERIFY2(found.ok, qPrintable(found.error));
    ResultSet result;
    QVERIFY(session.Query(OrderSql::FindOrders(session, QString()), &result));
    QCOMPARE(result.RowCount(), quint64(orders));
    const OrderLists expected = listsReadOneByOne(result);
    compareLists(found.lists, expected);
    if (orders > 0) {
        // Newest first; the deleted mark and upper case on the entries that need them.
        QCOMPARE(found.lists.numbers.first(), u"SD-YGHY-"_s + QString::number(orders) + (orders % 7 == 0 ? DeletedMark : QString()));
        QVERIFY(found.lists.numbers.size() < 11 || found.lists.numbers.contains(u"SD-Ä工程-11"_s));
        QVERIFY(found.lists.valuesOf(ListedField::Text).size() <= 2);
    }
}

void TestOrderLists::freeTextListsAreMadeWhenFirstWanted()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    QVERIFY(db.exec(u"INSERT INTO House_TblOrderId (cOrderId,cProjectName,cContacts,cAddress,cText,cProductName,"
                    "cManufactor,cStatus,cColor,cHandle,cMakePeople) VALUES "
                    "('A-1','阳光','李工','甲地','先送','','','','','',''),('A-2','阳光','王工','乙地','','','','','','',''),"
                    "('A-3','翠湖','李工','甲地','先送','','','','','','');"_s));
    const OrderStore::Finding found = OrderStore::FindOrders(db.session(), QString());
    QVERIFY2(found.ok, qPrintable(found.error));

    using Field = OrderHeaderFields::Field;
    OrderHeaderFields fields([] { return QDateTime::currentDateTime(); });
    fields.show();
    fields.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&fields));
    // Text typed before the lists arrive stays, and stays when a list is made later.
    fields.field(Field::Contacts)->setEditText(u"张工"_s);
    fields.field(Field::Address)->setEditText(u"丙地"_s);
    fields.showLists(found.lists);
    const auto entries = [&](Field which) {
        QStringList out;
        for (int i = 0; i < fields.field(which)->count(); ++i)
            out << fields.field(which)->itemText(i);
        return out;
    };
    QCOMPARE(entries(Field::ProjectName), (QStringList{u"翠湖"_s, u"阳光"_s}));

    struct Case { Field field; QStringList expected; QString typed; };
    const Case cases[] = {
        {Field::Contacts, {u"李工"_s, u"王工"_s}, u"张工"_s},
        {Field::Address, {u"甲地"_s, u"乙地"_s}, u"丙地"_s},
        {Field::Text, {u"先送"_s, QString()}, QString()},
    };
    for (const Case &c : cases) {
        QComboBox *combo = fields.field(c.field);
        // Clicked or given the focus (by Tab or a mnemonic): the list is there before it opens.
        if (c.field == Field::Address)
            QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
        else
            combo->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(entries(c.field), c.expected);
        QCOMPARE(combo->currentText(), c.typed);
    }

    // A field that has the focus when the lists come gets its list at once.
    fields.showLists(found.lists);
    QCOMPARE(entries(Field::Text), (QStringList{u"先送"_s, QString()}));
}

QTEST_MAIN(TestOrderLists)
#include "tst_orderlists.moc"
