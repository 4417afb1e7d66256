// Every store's statements keep hostile texts inside their literals whatever quoting mode the
// server runs in: off, NO_BACKSLASH_ESCAPES for the session, or set globally before connecting.
// "Off" takes the mode off for the session when the server runs with it.

#include <QTest>

#include "accounts/accountstore.h"
#include "background/messageboardstore.h"
#include "db/dbsession.h"
#include "db/sql.h"
#include "deletion/deletionstore.h"
#include "orders/orderstore.h"
#include "requisitions/requisitiongridrules.h"
#include "requisitions/requisitionstore.h"
#include "search/searchstore.h"
#include "support/seed.h"
#include "support/testdatabase.h"
#include "support/windows.h"

using namespace Qt::StringLiterals;

namespace {

enum class Mode { Off, Session, Global };

const QString NoBackslashEscapes = u"CONCAT(@@sql_mode,',NO_BACKSLASH_ESCAPES')"_s;
const QString WithoutNoBackslashEscapes =
    u"TRIM(BOTH ',' FROM REPLACE(CONCAT(',',@@sql_mode,','),',NO_BACKSLASH_ESCAPES,',','))"_s;

/// Texts that end a literal early when a backslash is taken for an escape the server does not
/// know (or the other way round), and texts whose own characters must survive either way.
const QStringList HostileTexts = {
    u"\\'),(0x696E6A6563746564,0x79,CURRENT_USER())#"_s,
    u"\\' OR 1=1#"_s,
    u"O'Brien \\ \"阳光\" 😀 ''"_s,
    u"C:\\dir\\' OR ''='"_s,
    u"50%_\\%\\_ 完成\\"_s,
};

/// Puts the test database's session into `mode`; false when the server did not report it.
bool enterMode(TestDatabase &db, Mode mode)
{
    DbSession &s = db.session();
    if (mode == Mode::Off && !s.Query(u"SET SESSION sql_mode="_s + WithoutNoBackslashEscapes))
        return false;
    if (mode == Mode::Session && !s.Query(u"SET SESSION sql_mode="_s + NoBackslashEscapes))
        return false;
    if (mode == Mode::Global) {
        // The global mode reaches new connections only; it is put back at once so that tests
        // running beside this one connect as usual.
        const QString before = db.scalar(u"SELECT @@GLOBAL.sql_mode"_s);
        if (!db.adminExec(u"SET GLOBAL sql_mode="_s + NoBackslashEscapes))
            return false;
        const TestServer &server = db.server();
        const bool connected = s.Connect(server.host, server.user, server.password, db.name(), server.port);
        db.adminExec(Sql(s, u"SET GLOBAL sql_mode=%1"_s, {before}));
        if (!connected)
            return false;
    }
    const bool inMode = db.scalar(u"SELECT FIND_IN_SET('NO_BACKSLASH_ESCAPES', @@SESSION.sql_mode) > 0"_s) == u"1"_s;
    return inMode == (mode != Mode::Off) && s.noBackslashEscapes() == inMode;
}

QStringList column(const std::vector<ReportRow> &rows, int index)
{
    QStringList texts;
    for (const ReportRow &row : rows)
        texts << row.texts.value(index);
    return texts;
}

} // namespace

class EscapingModesTest final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void storesRoundTrip_data();
    void storesRoundTrip();
    void searchesMatchOnlyWhatWasTyped_data();
    void searchesMatchOnlyWhatWasTyped();
};

void EscapingModesTest::storesRoundTrip_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("hostile");
    const std::pair<const char *, Mode> modes[] = {
        {"off", Mode::Off}, {"session", Mode::Session}, {"global", Mode::Global}};
    for (const auto &[modeName, mode] : modes) {
        for (qsizetype i = 0; i < HostileTexts.size(); ++i)
            QTest::addRow("%s, text %d", modeName, int(i)) << mode << HostileTexts[i];
    }
}

void EscapingModesTest::storesRoundTrip()
{
    QFETCH(Mode, mode);
    QFETCH(QString, hostile);
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    QVERIFY(enterMode(db, mode));
    DbSession &s = db.session();
    const QString tables = u"SELECT COUNT(*) FROM information_schema.tables WHERE table_schema=DATABASE()"_s;
    const QString tablesBefore = db.scalar(tables);

    // Message board: one row, the text as typed, no second row smuggled in.
    QString error;
    QVERIFY2(StoreBoardMessage(s, hostile, u"2026-01-01 00:00:00:000"_s, hostile, &error), qPrintable(error));
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM House_TblMessageBoard"_s), u"1"_s);
    QCOMPARE(db.scalar(u"SELECT cMessageText FROM House_TblMessageBoard"_s), hostile);
    QCOMPARE(db.scalar(u"SELECT cName FROM House_TblMessageBoard"_s), hostile);

    // Accounts.
    QCOMPARE(int(AccountStore::InsertAccount(s, hostile, u"$argon2id$h"_s, hostile, {}, u"ts"_s).outcome),
             int(AccountStore::Registering::Stored));
    const AccountStore::AccountRecord account = AccountStore::ReadAccount(s, hostile);
    QVERIFY(account.found);
    QCOMPARE(account.name, hostile);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM House_TblAccount"_s), u"1"_s);

    // Order header: stored, read back and found by its number.
    OrderHeader header;
    header.OrderId = u"SD-1"_s + hostile;
    header.ProjectName = header.ProductName = header.Manufactor = header.Contacts = header.Color = hostile;
    header.Handle = header.MakePeople = header.Status = header.InputPeople = hostile;
    header.DateReg = u"2026-01-01"_s;
    header.Text = hostile;
    QCOMPARE(int(OrderStore::StoreNewHeader(s, header, u"2026-01-01 00:00:00:000"_s).outcome),
             int(OrderStore::HeaderStoring::Stored));
    const OrderStore::HeaderReading read = OrderStore::ReadHeader(s, header.OrderId);
    QVERIFY(read.found());
    QCOMPARE(read.rows, 1);
    QCOMPARE(read.header.ProjectName, hostile);
    QCOMPARE(read.header.Manufactor, hostile);
    QCOMPARE(read.header.MakePeople, hostile);
    const OrderStore::Finding found = OrderStore::FindOrders(s, hostile);
    QVERIFY2(found.ok, qPrintable(found.error));
    QCOMPARE(found.lists.numbers, QStringList({header.OrderId.toUpper()}));
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM House_TblOrderId"_s), u"1"_s);

    // Soft deletion marks the order by its number, then the deleted-order search finds it.
    const QDateTime now(QDate(2026, 1, 2), QTime(3, 4, 5));
    QCOMPARE(int(SoftDeleteOrder(s, header.OrderId, hostile, now).status), int(SoftDeleteStatus::Marked));
    for (const bool exact : {true, false}) {
        const MarkedOrdersOutcome marked = FindMarkedOrders(s, 2, exact, hostile);
        QVERIFY2(marked.ok, qPrintable(marked.error));
        QCOMPARE(column(marked.rows, 0), QStringList({header.OrderId}));
    }
    QVERIFY(RestoreOrder(s, header.OrderId, &error));

    // Requisitions: header created, changed, a line stored and found again.
    RequisitionStore requisitions(s);
    RequisitionHeader typed;
    typed.ProjectName = typed.ClassName = typed.PersonRole = typed.MakeRole = typed.Text = hostile;
    typed.DateReg = u"2026-01-01"_s;
    const RequisitionCreation created = requisitions.create(typed, u"SD"_s, u"2026-01-01 00:00:00:000"_s);
    QCOMPARE(int(created.outcome), int(RequisitionCreation::Outcome::Created));
    typed.ProjectName = hostile + u"改"_s;
    QCOMPARE(int(requisitions.modifyHeader(created.orderId, typed).outcome), int(RequisitionChange::Outcome::Done));
    RequisitionLine line;
    line.ItemName = line.ItemId = line.Text = hostile;
    line.ItemNum = 3;
    const LineInsert inserted = requisitions.insertLine(created.orderId, line, u"2026-01-01 00:00:00:001"_s);
    QVERIFY2(inserted.ok, qPrintable(inserted.error));
    QCOMPARE(requisitions.findEqualLine(created.orderId, line).lineNo, inserted.lineNo);
    const RequisitionLoad load = requisitions.load(created.orderId);
    QCOMPARE(int(load.outcome), int(RequisitionLoad::Outcome::Loaded));
    QCOMPARE(load.header.ProjectName, hostile + u"改"_s);
    QCOMPARE(load.header.ClassName, hostile);
    QCOMPARE(load.lines.size(), 1);
    QCOMPARE(load.lines[0].ItemName, hostile);
    QCOMPARE(load.lines[0].Text, hostile);
    const RequisitionListing listed = requisitions.list(RequisitionListColumn::ProjectName, hostile);
    QVERIFY2(listed.ok, qPrintable(listed.error));
    QCOMPARE(listed.headers.size(), 1);

    // Permanent deletion writes the history row with the texts as they were.
    const OrderStore::HeaderReading order = OrderStore::ReadHeader(s, header.OrderId);
    QVERIFY(order.found());
    const PermanentDeleteOutcome deleted =
        DeleteOrderForGood(s, header.OrderId, HistoryRowFor(order.header, u"ts"_s, hostile, hostile));
    QCOMPARE(int(deleted.status), int(PermanentDeleteStatus::Deleted));
    QCOMPARE(db.scalar(u"SELECT cDelText FROM House_TblDeleteHistory"_s), hostile);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM House_TblOrderId"_s), u"0"_s);

    QCOMPARE(db.scalar(tables), tablesBefore);
}

void EscapingModesTest::searchesMatchOnlyWhatWasTyped_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::newRow("off") << Mode::Off;
    QTest::newRow("session") << Mode::Session;
    QTest::newRow("global") << Mode::Global;
}

void EscapingModesTest::searchesMatchOnlyWhatWasTyped()
{
    QFETCH(Mode, mode);
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    QVERIFY(enterMode(db, mode));
    DbSession &s = db.session();
    QVERIFY(Seed::AddOrder(db, {.number = u"SD-01"_s, .project = u"阳光花园"_s}));
    QVERIFY(Seed::AddOrder(db, {.number = u"SD-02"_s, .project = u"C:\\dir 50%"_s}));
    QVERIFY(Seed::AddOrder(db, {.number = u"SD-03"_s, .project = u"C:dir 500"_s}));
    QVERIFY(Seed::AddLine(db, {.number = u"SD-02"_s, .name = u"窗框"_s, .code = u"a\\b_1"_s, .itemNum = 1}));
    QVERIFY(Seed::AddLine(db, {.number = u"SD-03"_s, .name = u"窗框"_s, .code = u"ab_1"_s, .itemNum = 1}));

    // A keyword that would close the pattern and add a condition matches nothing.
    for (const QString &keyword : {u"\\' OR 1=1#"_s, u"' OR 1=1#"_s, u"\\' OR 1=1 OR cOrderId LIKE '"_s}) {
        const SearchOutcome quick = RunQuickOrderSearch(s, keyword);
        QVERIFY2(quick.ok, qPrintable(quick.error));
        QCOMPARE(quick.total, qint64(0));
        const SearchOutcome deleted = RunDeletedOrderSearch(s, keyword, false);
        QVERIFY2(deleted.ok, qPrintable(deleted.error));
        QCOMPARE(deleted.total, qint64(0));
        const SearchOutcome stock = RunStockSearch(s, keyword, 0);
        QVERIFY2(stock.ok, qPrintable(stock.error));
        QCOMPARE(stock.total, qint64(0));
    }
    // A backslash and "%" typed find themselves only.
    const SearchOutcome quick = RunQuickOrderSearch(s, u"C:\\dir 50%"_s);
    QVERIFY2(quick.ok, qPrintable(quick.error));
    QCOMPARE(column(quick.rows, 1), QStringList({u"SD-02"_s}));
    const SearchOutcome stock = RunStockSearch(s, u"a\\b_"_s, 0);
    QVERIFY2(stock.ok, qPrintable(stock.error));
    QCOMPARE(stock.total, qint64(1));
    // The order number list keeps "_" a wildcard and a backslash itself.
    const OrderStore::Finding found = OrderStore::FindOrders(s, u"SD_0"_s);
    QVERIFY(found.ok);
    QCOMPARE(found.lists.numbers.size(), 3);
}

QTEST_MAIN(EscapingModesTest)
#include "tst_escapingmodes.moc"
