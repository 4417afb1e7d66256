// Every table declaration against the tables sql/schema.sql makes on a real server (names,
// order, types; the list the login looks for is exactly the schema's tables), and every
// declaration's row reader and INSERT text on real rows.
#include <algorithm>
#include <functional>

#include <QSet>
#include <QTest>

#include "accounts/accounttables.h"
#include "app/programtables.h"
#include "background/boardtables.h"
#include "deletion/deletiontables.h"
#include "orders/ordertables.h"
#include "reports/reporttables.h"
#include "requisitions/requisitiontables.h"
#include "search/searchtables.h"
#include "support/testdatabase.h"
#include "support/windows.h"

using namespace Qt::StringLiterals;

class TablesTest final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void declarationsMatchTheSchema();
    void rowsReadByNameAndStoredBack();
};

namespace {

bool FieldFits(const ColumnDeclaration &c)
{
    switch (c.field) {
    case FieldKind::Text:
        return c.type.isText();
    case FieldKind::Integer:
        return c.type.isInteger();
    case FieldKind::Real:
        return c.type.kind == SqlType::Double;
    case FieldKind::None:
        return false;
    }
    return false;
}

/// A distinct value for column `i` of a declaration, as a literal for the server of `s`: texts
/// that a careless splice would break (quote, backslash, Chinese, emoji), numbers that tell the
/// columns apart.
QString Literal(const DbSession &s, const ColumnDeclaration &c, int i)
{
    if (c.type.isText())
        return s.Quote(u"值%1 '引号' \\ 😀"_s.arg(i));
    if (c.type.isInteger())
        return QString::number(1000 + i);
    return QString::number(i + 0.25);
}

/// The current row's cells of every column, as ResultSet reads them.
QStringList Cells(const ResultSet &r, const QStringList &columns)
{
    QStringList cells;
    for (const QString &c : columns)
        cells << r.text(c);
    return cells;
}

/// Fills `table` with one row of distinct values, reads it with the declaration from SELECT *
/// and from a SELECT naming the columns in reverse, stores the row read through the
/// declaration's INSERT and compares the two rows column by column.
template <typename Row>
void RoundTrip(TestDatabase &db, const Table<Row> &table)
{
    DbSession &s = db.session();
    const TableDeclaration d = table.declaration();
    QStringList literals;
    for (int i = 0; i < int(d.columns.size()); ++i)
        literals << Literal(s, d.columns[size_t(i)], i);
    QVERIFY(db.adminExec(u"DELETE FROM "_s + table.name()));
    QVERIFY(db.adminExec(u"INSERT INTO "_s + table.name() + u" ("_s + table.columnNames().join(u',') + u") VALUES ("_s
                         + literals.join(u',') + u")"_s));

    ResultSet all;
    QVERIFY2(s.Query(u"SELECT * FROM "_s + table.name(), &all), qPrintable(s.LastDbError()));
    QCOMPARE(all.RowCount(), quint64(1));
    const Row row = table.read(all);
    const QStringList expected = Cells(all, table.columnNames());

    QStringList reversed = table.columnNames();
    std::reverse(reversed.begin(), reversed.end());
    ResultSet backwards;
    QVERIFY(s.Query(u"SELECT "_s + reversed.join(u',') + u" FROM "_s + table.name(), &backwards));
    const QList<Row> rows = table.readAll(backwards);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(table.plainValues(rows[0], table.columnNames()), table.plainValues(row, table.columnNames()));

    // Stored again through the declaration's INSERT in place of the first (unique keys), under a
    // new cNo.
    QVERIFY(db.adminExec(u"DELETE FROM "_s + table.name()));
    const QStringList withoutKey = table.columnsExcept({u"cNo"_s});
    QVERIFY2(s.Query(table.insert(s, row, withoutKey)), qPrintable(s.LastDbError()));
    ResultSet again;
    QVERIFY(s.Query(u"SELECT * FROM "_s + table.name() + u" ORDER BY cNo DESC LIMIT 1"_s, &again));
    const QStringList stored = Cells(again, withoutKey);
    QStringList original = expected;
    original.removeFirst(); // cNo
    QCOMPARE(stored, original);
    QCOMPARE(table.plainValues(table.read(again), withoutKey), table.plainValues(row, withoutKey));
}

} // namespace

void TablesTest::declarationsMatchTheSchema()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    DbSession &s = db.session();
    QSet<QString> declared;
    for (const TableDeclaration &table : ProgramTables()) {
        declared << db.tableName(table.name);
        ResultSet live;
        QVERIFY(s.Query(u"SELECT COLUMN_NAME, DATA_TYPE, IFNULL(CHARACTER_MAXIMUM_LENGTH, 0) AS len FROM "
                        u"information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE() AND TABLE_NAME='"_s
                            + table.name + u"' ORDER BY ORDINAL_POSITION"_s,
                        &live));
        QStringList liveColumns, declaredColumns;
        for (quint64 i = 0; i < live.RowCount(); ++i, live.NextRow()) {
            const qint64 length = live.integer(u"len"_s);
            liveColumns << live.text(u"COLUMN_NAME"_s) + u' ' + live.text(u"DATA_TYPE"_s)
                               + (live.text(u"DATA_TYPE"_s) == u"varchar"_s ? u"("_s + QString::number(length) + u")"_s
                                                                           : QString());
        }
        for (const ColumnDeclaration &c : table.columns) {
            declaredColumns << c.name + u' ' + c.type.dataType()
                                   + (c.type.kind == SqlType::Varchar ? u"("_s + QString::number(c.type.length) + u")"_s
                                                                      : QString());
            QVERIFY2(FieldFits(c), qPrintable(table.name + u'.' + c.name + u": the field's type does not fit"_s));
        }
        QCOMPARE(declaredColumns.join(u", "_s), liveColumns.join(u", "_s));
    }

    ResultSet tables;
    QVERIFY(s.Query(u"SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE()"_s, &tables));
    QSet<QString> live;
    for (quint64 i = 0; i < tables.RowCount(); ++i, tables.NextRow())
        live << tables.text(u"TABLE_NAME"_s);
    QCOMPARE(declared, live);
}

void TablesTest::rowsReadByNameAndStoredBack()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    const std::function<void()> tables[] = {
        [&] { RoundTrip(db, AccountTable); },         [&] { RoundTrip(db, OrderTable); },
        [&] { RoundTrip(db, OrderLineTable); },       [&] { RoundTrip(db, EditHistoryTable); },
        [&] { RoundTrip(db, DeleteHistoryTable); },   [&] { RoundTrip(db, RequisitionTable); },
        [&] { RoundTrip(db, RequisitionLineTable); }, [&] { RoundTrip(db, BoardMessageTable); },
    };
    // House_TblOrderInfoSearch and House_TblOrderOpen are written by the server's triggers only.
    for (const auto &roundTrip : tables) {
        roundTrip();
        if (QTest::currentTestFailed())
            return;
    }
}

QTEST_MAIN(TablesTest)
#include "tst_tables.moc"
