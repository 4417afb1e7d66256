// sql/schema.sql as a shop's administrator runs it again on a database in use, made by an older
// version (an index, a table and its triggers missing): what was missing is made, the sums are
// filled from the lines, nothing stored changes, and the triggers made again keep working. And the
// schema, the demo data and the statement texts of the program keep to what both MariaDB 10.3 and
// MySQL 8.0 accept (no MySQL server here to try them on).
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "orders/orderlinerun.h"
#include "orders/orderstore.h"
#include "support/seed.h"
#include "support/testdatabase.h"
#include "support/windows.h"

using namespace Qt::StringLiterals;

class SchemaTest final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void runAgainOnAnOlderDatabase();
    void onlyWhatBothServersAccept_data();
    void onlyWhatBothServersAccept();
};

namespace {

/// Orders whose per-order sums differ from their lines' (0 when all agree).
const QString SumsDisagreeing =
    u"SELECT COUNT(*) FROM (SELECT cOrderId, SUM(GREATEST(cItemNum+cAttachNum-cToNum,0)) n, "
    u"SUM(cItemNum+cAttachNum>cToNum) a, SUM(cToNum>cItemNum+cAttachNum) b FROM House_TblOrderInfo "
    u"GROUP BY cOrderId) c LEFT JOIN House_TblOrderOpen s ON s.cOrderId=c.cOrderId "
    u"WHERE NOT (s.cOpenNum<=>c.n AND s.cOpenLines<=>c.a AND s.cOverLines<=>c.b)"_s;
/// Lines whose search text is not their CONCAT, and search rows of no line.
const QString SearchDisagreeing =
    u"SELECT (SELECT COUNT(*) FROM House_TblOrderInfo i LEFT JOIN House_TblOrderInfoSearch s ON s.cNo=i.cNo "
    u"WHERE NOT (s.cSearchText <=> CONCAT(i.cOrderId,i.cItemId,i.cItemName,i.cThickness,i.cSize,i.cItemNum,i.cText,"
    u"i.cAttachNum))) + (SELECT COUNT(*) FROM House_TblOrderInfoSearch s LEFT JOIN House_TblOrderInfo i "
    u"ON i.cNo=s.cNo WHERE i.cNo IS NULL)"_s;
const QString Sums = u"SELECT GROUP_CONCAT(CONCAT_WS('/',cOrderId,cOpenNum,cOpenLines,cOverLines) ORDER BY cOrderId) "
                     u"FROM House_TblOrderOpen"_s;
const QString SearchTexts =
    u"SELECT GROUP_CONCAT(CONCAT(cNo,'=',cSearchText) ORDER BY cNo SEPARATOR '|') FROM House_TblOrderInfoSearch"_s;

/// A statement text without its "--" comments.
QString withoutComments(const QString &sql)
{
    static const QRegularExpression comment(u"--[^\\n]*"_s);
    return QString(sql).remove(comment);
}

QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

/// The contents of every string literal of a C++ source: where the program's statement texts are.
QString literalsOf(const QString &source)
{
    static const QRegularExpression literal(uR"re("((?:[^"\\\n]|\\.)*)")re"_s);
    QStringList texts;
    for (const QRegularExpressionMatch &m : literal.globalMatch(source))
        texts << m.captured(1);
    // Pieces of one statement are often written one after another.
    return texts.join(u' ');
}

} // namespace

void SchemaTest::runAgainOnAnOlderDatabase()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    DbSession &s = db.session();
    QVERIFY(Seed::AddOrder(db, {.number = u"SD-UP-1"_s}));
    QVERIFY(Seed::AddOrder(db, {.number = u"SD-UP-2"_s}));
    const qint64 frame = Seed::AddLine(db, {.number = u"SD-UP-1"_s, .name = u"窗框"_s, .code = u"GR-60"_s, .size = 6,
                                            .itemNum = 10, .attachNum = 2, .toNum = 4, .text = u"先送"_s});
    QVERIFY(frame > 0);
    QVERIFY(Seed::AddLine(db, {.number = u"SD-UP-1"_s, .name = u"压线"_s, .itemNum = 3, .toNum = 5}));
    QVERIFY(Seed::AddLine(db, {.number = u"SD-UP-2"_s, .name = u"执手😀"_s, .itemNum = 7, .toNum = 7}));
    const QString searchBefore = db.scalar(SearchTexts);
    QVERIFY(!searchBefore.isEmpty());

    // The database of a version before the change list's index and the per-order sums.
    for (const QString &statement :
         {u"DROP INDEX ix_edit_date ON House_TblEditOrderHistory"_s, u"DROP TRIGGER trg_line_open_insert"_s,
          u"DROP TRIGGER trg_line_open_update"_s, u"DROP TRIGGER trg_line_open_delete"_s,
          u"DROP TABLE House_TblOrderOpen"_s})
        QVERIFY(db.adminExec(statement));

    QVERIFY2(db.adminExecFile(SourcePath(u"sql/schema.sql"_s)), qPrintable(db.errorText()));
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA=DATABASE() "
                       u"AND TABLE_NAME='House_TblEditOrderHistory' AND INDEX_NAME='ix_edit_date'"_s),
             u"1"_s);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA=DATABASE()"_s), u"6"_s);
    // The sums filled from the lines already stored; the search texts as they were.
    QCOMPARE(db.scalar(Sums), u"SD-UP-1/8/1/1,SD-UP-2/0/0/0"_s);
    QCOMPARE(db.scalar(SearchTexts), searchBefore);

    // Once more on the database now up to date: nothing changes.
    QVERIFY2(db.adminExecFile(SourcePath(u"sql/schema.sql"_s)), qPrintable(db.errorText()));
    QCOMPARE(db.scalar(Sums), u"SD-UP-1/8/1/1,SD-UP-2/0/0/0"_s);
    QCOMPARE(db.scalar(SearchTexts), searchBefore);

    // The triggers made again follow a line added, changed and deleted by the program.
    LineValues line;
    line.name = u"中梃"_s;
    line.code = u"GR-61"_s;
    line.size = 5.8;
    line.quantity = 8;
    qint64 no = 0;
    QVERIFY2(InsertLine(s, u"SD-UP-2"_s, line, no), qPrintable(s.LastDbError()));
    line.arrived = 9;
    line.note = u"多到一支"_s;
    QVERIFY2(s.Query(LineUpdateSql(s, u"SD-UP-2"_s, no, line, true)), qPrintable(s.LastDbError()));
    QCOMPARE(db.scalar(Sums), u"SD-UP-1/8/1/1,SD-UP-2/0/0/1"_s);
    QCOMPARE(int(OrderStore::DeleteLine(s, u"SD-UP-1"_s, u"GR-60"_s, u"窗框"_s, frame).outcome),
             int(OrderStore::LineDeleting::Deleted));
    QCOMPARE(db.scalar(SumsDisagreeing), u"0"_s);
    QCOMPARE(db.scalar(SearchDisagreeing), u"0"_s);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM House_TblOrderInfoSearch"_s), u"3"_s);
}

void SchemaTest::onlyWhatBothServersAccept_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");

    for (const QString &file : {u"sql/schema.sql"_s, u"sql/demo-data.sql"_s}) {
        const QString text = fileText(SourcePath(file));
        QVERIFY2(!text.isEmpty(), qPrintable(file));
        QTest::newRow(qPrintable(file)) << file << withoutComments(text);
    }
    for (const QString &folder : {u"src"_s, u"server"_s}) {
        QDirIterator files(SourcePath(folder), {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString relative = path.mid(SourcePath(QString()).size());
            QTest::newRow(qPrintable(relative)) << relative << literalsOf(fileText(path));
        }
    }
}

void SchemaTest::onlyWhatBothServersAccept()
{
    QFETCH(QString, file);
    QFETCH(QString, text);

    struct Refused
    {
        const char *what;
        QRegularExpression pattern;
    };
    const auto words = [](const QString &pattern) {
        return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
    };
    const Refused refused[] = {
        {"a TEXT column with a literal default (MySQL: only from 8.0.13, only written as an expression)",
         words(uR"re(\b(TINY|MEDIUM|LONG)?TEXT(\s+(CHARACTER\s+SET|CHARSET|COLLATE)\s+\w+)*(\s+(NOT\s+)?NULL)?\s+DEFAULT\b)re"_s)},
        {"CREATE INDEX IF NOT EXISTS (MariaDB only)", words(uR"re(\bCREATE\s+(UNIQUE\s+)?INDEX\s+IF\s+NOT\s+EXISTS\b)re"_s)},
        {"CREATE TRIGGER IF NOT EXISTS (MySQL only from 8.0.29)", words(uR"re(\bCREATE\s+TRIGGER\s+IF\s+NOT\s+EXISTS\b)re"_s)},
        {"CREATE OR REPLACE (MariaDB only)", words(uR"re(\bCREATE\s+OR\s+REPLACE\b)re"_s)},
        {"IF [NOT] EXISTS on a column or an index (MariaDB only)",
         words(uR"re(\b(ADD|DROP|MODIFY|CHANGE)\s+(COLUMN\s+|INDEX\s+|KEY\s+)?IF\s+(NOT\s+)?EXISTS\b)re"_s)},
        {"RETURNING (MariaDB only)", words(uR"re(\bRETURNING\b)re"_s)},
        {"sequences (MariaDB only)", words(uR"re(\b(CREATE\s+SEQUENCE|NEXTVAL|LASTVAL|NEXT\s+VALUE\s+FOR|seq_\d+_to_\d+)\b)re"_s)},
        {"INTERSECT or EXCEPT (MySQL only from 8.0.31)", words(uR"re(\b(INTERSECT|EXCEPT)\s+(ALL\s+|DISTINCT\s+)?SELECT\b)re"_s)},
        {"JSON functions (their results differ between the two)", words(uR"re(\bJSON_[A-Z_]+\s*\()re"_s)},
        {"LIMIT inside IN (SELECT …) (MySQL refuses it)", words(uR"re(\bIN\s*\(\s*SELECT\b[^)]*\bLIMIT\b)re"_s)},
    };
    for (const Refused &r : refused) {
        const QRegularExpressionMatch m = r.pattern.match(text);
        QVERIFY2(!m.hasMatch(), qPrintable(file + u": "_s + QString::fromUtf8(r.what) + u": "_s + m.captured(0)));
    }
}

QTEST_MAIN(SchemaTest)
#include "tst_schema.moc"
