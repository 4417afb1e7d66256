/*
 * Tests the report list widget and its helpers: the integer, pinyin-text and date-time
 * comparisons, header sorting with a sort state shared between lists, bulk filling, lazily derived
 * columns, picture cells and hit testing, the column layout parser, CSV export with formula
 * guarding, and the compact row text store. Each test builds its own ReportList, sets columns
 * before rows, and drives it through header clicks, mouse clicks or direct calls. The cleanup slot
 * runs after every test and fails if a window stayed open, so tests that show a list hide it
 * again.
 */
#include <ctime>

#include <QAbstractItemModelTester>
#include <QFile>
#include <QHeaderView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "support/windows.h"
#include "support/messagerecorder.h"
#include "ui/filedialog.h"
#include "ui/reportlist.h"

using namespace Qt::StringLiterals;

namespace {

// Wraps plain cell texts as rows with a picture index of -1, which the picture test shows means no
// picture.
std::vector<ReportRow> rowsOf(const QList<QStringList> &texts)
{
    std::vector<ReportRow> rows;
    for (const QStringList &t : texts)
        rows.push_back({t, -1});
    return rows;
}

// Reads one column top to bottom in the current display order, so after a sort it shows the sorted
// order.
QStringList column(const ReportList &list, int c)
{
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r)
        out << list.text(r, c);
    return out;
}

} // namespace

class TestReportList final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }

    void comparisons_data();
    void comparisons();
    void sortingKeepsEqualRowsAndSharesDirection();
    void columnThatDoesNotSortChangesNothing();
    void fillingIsOneReset();
    void derivedColumnIsWorkedOutWhenNeeded();
    void pressedCellAndPicture();
    void layoutText();
    void csvExport();
    void csvCellsNeverRunAsFormulas_data();
    void csvCellsNeverRunAsFormulas();
    void compactRowsKeepEveryText_data();
    void compactRowsKeepEveryText();
};

// Each row gives a zone (empty keeps the process zone), a sort kind, two texts and the sign
// a-versus-b must have. Integer cases show decimals are cut to whole numbers and non-numbers count
// as 0; date cases show unpadded fields, a fourth millisecond field, date-only as midnight, and
// years clamped to the range 100..9999.
void TestReportList::comparisons_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    const int integer = int(SortKind::Integer), text = int(SortKind::Text), date = int(SortKind::DateTime);
    QTest::newRow("sizes 1.5 and 1.2 are both 1") << QByteArray() << integer << u"1.5"_s << u"1.2"_s << 0;
    QTest::newRow("9 before 10 as integers") << QByteArray() << integer << u"9"_s << u"10"_s << -1;
    QTest::newRow("text counts as 0") << QByteArray() << integer << u"abc"_s << u"0"_s << 0;
    QTest::newRow("negative") << QByteArray() << integer << u"-3"_s << u"2"_s << -1;
    QTest::newRow("pinyin order: 阿 before 北") << QByteArray() << text << u"阿"_s << u"北"_s << -1;
    QTest::newRow("pinyin order: 张 after 李") << QByteArray() << text << u"张"_s << u"李"_s << 1;
    QTest::newRow("same text") << QByteArray() << text << u"阳光花园"_s << u"阳光花园"_s << 0;

    struct DateCase
    {
        const char *name;
        QString a, b;
        int expected;
    };
    const DateCase dates[] = {
        {"date without zeros against padded", u"2026-3-9 8:5:2"_s, u"2026-03-09 08:05:03"_s, -1},
        {"stored timestamp with milliseconds", u"2026-05-01 10:20:30:500"_s, u"2026-05-01 10:20:30:100"_s, 1},
        {"date only equals midnight", u"2026-05-01"_s, u"2026-05-01 00:00:00"_s, 0},
        {"year 50 clamps to year 100", u"0050-01-01"_s, u"0100-01-01"_s, 0},
        {"year 12000 clamps to 9999-12-31", u"12000-01-01"_s, u"9999-12-31 23:59:59:999"_s, 0},
        {"year 50 before the first hour of year 100", u"0050-01-01"_s, u"0100-01-01 01:00:00"_s, -1},
        {"year 12000 after the last day's evening", u"12000-01-01"_s, u"9999-12-31 20:00:00"_s, 1},
        {"not a date sorts first", u"明天"_s, u"0100-01-01"_s, -1},
        {"9 March before 10 March", u"2026-3-9"_s, u"2026-3-10"_s, -1},
        // A clock put back in local time would repeat this hour, a clock put forward skip it.
        {"hour of a clock change", u"1991-04-14 02:30:00"_s, u"1991-04-14 01:30:00"_s, 1},
    };
    // The same order in every zone a workstation may run in (east and west of UTC).
    for (const QByteArray &zone : {QByteArray(), "Asia/Shanghai"_ba, "America/Bogota"_ba}) {
        // The date cases are added three times: once without a zone, then under Asia/Shanghai and
        // America/Bogota, so the row name gets the zone appended after a comma.
        for (const DateCase &c : dates)
            QTest::addRow("%s%s%s", c.name, zone.isEmpty() ? "" : ", ", zone.constData())
                << zone << date << c.a << c.b << c.expected;
    }
}

// Checks one pair both ways: the result is reduced to -1, 0 or 1 and the swapped call must give
// the opposite sign, so a comparison that is not antisymmetric fails even if one direction looks
// right.
void TestReportList::comparisons()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, kind);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    // The zone of the row for this row only; local-time conversions read TZ again each time.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const QByteArray zoneBefore = qgetenv("TZ");
    // Restores TZ as it was, unset if it had been unset, and calls tzset so later rows and tests
    // see the original zone even if a QCOMPARE below returns early.
    const auto restoreZone = qScopeGuard([&] {
        if (hadZone)
            qputenv("TZ", zoneBefore);
        else
            qunsetenv("TZ");
        tzset();
    });
    // An empty zone leaves TZ untouched, so those rows run in whatever zone the machine has.
    if (!zone.isEmpty()) {
        qputenv("TZ", zone);
        tzset();
    }
    // SortKind::None and any other kind fall to the date-time comparison; only the three tested
    // kinds are fed in here.
    auto cmp = [&](const QString &x, const QString &y) {
        switch (SortKind(kind)) {
        case SortKind::Integer:
            return CompareAsInteger(x, y);
        case SortKind::Text:
            return CompareAsText(x, y);
        default:
            return CompareAsDateTime(x, y);
        }
    };
    const int got = cmp(a, b);
    QCOMPARE(got < 0 ? -1 : got > 0 ? 1 : 0, expected);
    const int back = cmp(b, a);
    QCOMPARE(back < 0 ? -1 : back > 0 ? 1 : 0, -expected);
}

// Two lists point at one ListSortState, so a click in either list flips the same direction and
// records the kind of the clicked column. The model tester watches the sizes list's model for
// consistency during the sorts.
void TestReportList::sortingKeepsEqualRowsAndSharesDirection()
{
    ListSortState shared;
    ReportList sizes, names;
    sizes.setSharedSort(&shared);
    names.setSharedSort(&shared);
    QAbstractItemModelTester tester(sizes.listModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    sizes.setColumns({{u"名称"_s, 80, SortKind::Text}, {u"规格"_s, 80, SortKind::Integer}});
    names.setColumns({{u"工程名称"_s, 80, SortKind::Text}, {u"删除日期"_s, 80, SortKind::DateTime}});
    sizes.setRows(rowsOf({{u"a"_s, u"1.5"_s}, {u"b"_s, u"2"_s}, {u"c"_s, u"1.2"_s}, {u"d"_s, u"0.9"_s}}));
    names.setRows(rowsOf({{u"张"_s, u"2026-3-9 8:5:2"_s}, {u"李"_s, u"2026-10-1 0:0:0"_s}, {u"阿"_s, u"2025-12-31"_s}}));

    // A selection follows its row through the sort.
    sizes.selectionModel()->select(sizes.listModel()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // The first header click after start sorts descending; 1.5 and 1.2 both count 1 and keep order.
    sizes.header()->sectionClicked(1);
    // Integers of 1.5, 2, 1.2, 0.9 are 1, 2, 1, 0; descending gives b, then a and c (both 1, kept
    // in their old order), then d.
    QCOMPARE(column(sizes, 0), (QStringList{u"b"_s, u"a"_s, u"c"_s, u"d"_s}));
    QVERIFY(shared.descending);
    QCOMPARE(shared.kind, SortKind::Integer);
    // Row a was selected at position 0 and is at position 1 after the sort, so the selection moved
    // with it.
    QCOMPARE(sizes.selectedRow(), 1);

    // The next click, in the other list, sorts ascending: the direction is shared.
    names.header()->sectionClicked(1);
    // Ascending by date: 2025-12-31 for 阿, then 2026-3-9 for 张, then 2026-10-1 for 李; the second
    // field's month is compared as a number, not as text.
    QCOMPARE(column(names, 0), (QStringList{u"阿"_s, u"张"_s, u"李"_s}));
    QCOMPARE(shared.kind, SortKind::DateTime);

    // Then descending again, by pinyin.
    names.header()->sectionClicked(0);
    // The direction keeps alternating across both lists, so this click in names is descending by
    // pinyin (张, 李, 阿) and the next is ascending.
    QCOMPARE(column(names, 0), (QStringList{u"张"_s, u"李"_s, u"阿"_s}));
    names.header()->sectionClicked(0);
    QCOMPARE(column(names, 0), (QStringList{u"阿"_s, u"李"_s, u"张"_s}));
}

// A column with SortKind::None and the picture flag ignores header clicks: row order stays B, A
// and the shared state still reads ascending with kind Text afterwards.
void TestReportList::columnThatDoesNotSortChangesNothing()
{
    ListSortState shared;
    ReportList list;
    list.setSharedSort(&shared);
    list.setColumns({{u"状态"_s, 60, SortKind::None, true}, {u"订单号"_s, 80, SortKind::Text}});
    list.setRows(rowsOf({{u"已审核"_s, u"B"_s}, {u"新订单"_s, u"A"_s}}));
    list.header()->sectionClicked(0);
    QCOMPARE(column(list, 1), (QStringList{u"B"_s, u"A"_s}));
    QVERIFY(!shared.descending);
    QCOMPARE(shared.kind, SortKind::Text);
    // The picture-only column shows no text but keeps it for exports and tips.
    QVERIFY(!list.listModel()->index(0, 0).data(Qt::DisplayRole).isValid());
    QCOMPARE(list.listModel()->index(0, 0).data(Qt::ToolTipRole).toString(), u"已审核"_s);
}

// Filling 100000 rows must emit exactly one modelReset and no rowsInserted, so a view sees a
// single reset instead of one insertion per row.
void TestReportList::fillingIsOneReset()
{
    ReportList list;
    list.setColumns({{u"订单号"_s, 80, SortKind::Text}, {u"数量"_s, 80, SortKind::Integer}});
    std::vector<ReportRow> rows;
    rows.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        rows.push_back({{u"SD-"_s + QString::number(i), QString::number(i % 97)}, -1});
    QSignalSpy resets(list.listModel(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(list.listModel(), &QAbstractItemModel::rowsInserted);
    list.setRows(std::move(rows));
    QCOMPARE(resets.size(), 1);
    QCOMPARE(inserts.size(), 0);
    QCOMPARE(list.rowCount(), 100000);
    QCOMPARE(list.text(99999, 0), u"SD-99999"_s);
}

// Row 0 uses image 0 of the model's picture list and row 1 uses -1, so only row 0 gets a
// decoration. The widget is shown so visualRect and mouse clicks work on real geometry.
void TestReportList::pressedCellAndPicture()
{
    ReportList list;
    list.resize(400, 200);
    QPixmap picture(50, 20);
    picture.fill(Qt::red);
    list.listModel()->setImages({picture});
    list.setColumns({{u"状态"_s, 60, SortKind::None, true}, {u"订单号"_s, 140, SortKind::Text}});
    list.setRows({{{u"新订单"_s, u"SD-1"_s}, 0}, {{u"新订单"_s, u"SD-2"_s}, -1}});
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QVERIFY(list.listModel()->index(0, 0).data(Qt::DecorationRole).isValid());
    QVERIFY(!list.listModel()->index(1, 0).data(Qt::DecorationRole).isValid());

    QSignalSpy pressed(&list, &ReportList::cellPressed);
    const QRect cell = list.visualRect(list.listModel()->index(1, 1));
    // Clicking the centre of row 1, column 1 emits cellPressed with row then column, and selects
    // that row.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(pressed[0][0].toInt(), 1);
    QCOMPARE(pressed[0][1].toInt(), 1);
    QCOMPARE(list.selectedRow(), 1);
    // Below the last row nothing is hit.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, list.viewport()->height() - 3));
    QCOMPARE(pressed.size(), 1);
    QVERIFY(!list.cellAt(QPoint(10, list.viewport()->height() - 3)));
    list.hide();
}

// Each line holds a header and a width separated by one space; the line with no width and the line
// with three parts are dropped, so five lines give three columns and the third is 删除时间.
void TestReportList::layoutText()
{
    const QList<ReportColumn> columns =
        ParseReportColumnLayout(u"订单号 120\r\n工程名称 160\r\n坏条目\r\n多 余 空格\r\n删除时间 160"_s);
    QCOMPARE(columns.size(), 3);
    QCOMPARE(columns[0].header, u"订单号"_s);
    QCOMPARE(columns[0].width, 120);
    QCOMPARE(columns[2].header, u"删除时间"_s);
}

// The derived column's function gets the row's position in the order the rows were filled, not its
// current display position, and the row's own text for that column is never shown.
void TestReportList::derivedColumnIsWorkedOutWhenNeeded()
{
    const QStringList numbers = {u"SD-3"_s, u"SD-1"_s, u"SD-2"_s, u"SD-5"_s, u"SD-4"_s};
    QList<int> asked;
    ReportList list;
    list.setColumns({{u"订单号"_s, 80, SortKind::Text}, {u"改动"_s, 120, SortKind::Text}});
    list.setDerivedColumn(1, [&](int filled) {
        asked << filled;
        return u"改动 %1 处"_s.arg(numbers[filled].mid(3));
    });
    std::vector<ReportRow> rows;
    for (const QString &number : numbers)
        rows.push_back({{number, u"不读"_s}, -1});
    list.setRows(std::move(rows));
    QVERIFY(asked.isEmpty());

    // Read once per row, when first read, and kept.
    QCOMPARE(list.text(3, 1), u"改动 5 处"_s);
    QCOMPARE(list.listModel()->index(3, 1).data().toString(), u"改动 5 处"_s);
    QCOMPARE(asked, QList<int>{3});

    // Sorting by it works every row out once; the texts and the rows' first places move together.
    list.sortByHeader(1);
    QCOMPARE(column(list, 0), (QStringList{u"SD-5"_s, u"SD-4"_s, u"SD-3"_s, u"SD-2"_s, u"SD-1"_s}));
    QCOMPARE(column(list, 1), (QStringList{u"改动 5 处"_s, u"改动 4 处"_s, u"改动 3 处"_s, u"改动 2 处"_s,
                                           u"改动 1 处"_s}));
    QCOMPARE(asked.size(), 5);
    // filledRowOf maps a display row back to its fill position: display row 0 is SD-5, filled at
    // 3; display row 4 is SD-1, filled at 1.
    QCOMPARE(list.listModel()->filledRowOf(0), 3);
    QCOMPARE(list.listModel()->filledRowOf(4), 1);

    // An export reads them too; filling again forgets them.
    QTemporaryDir dir;
    // The export reads every derived text from the cache, so asked stays at 5.
    QVERIFY(list.saveCsv(dir.filePath(u"x.csv"_s)));
    QCOMPARE(asked.size(), 5);
    // New rows clear the cache: filled row 0 now calls the function again, which still indexes
    // numbers, so it returns the text for SD-3.
    list.setRows(rowsOf({{u"SD-9"_s, QString()}}));
    QCOMPARE(list.listModel()->filledRowOf(0), 0);
    QCOMPARE(list.text(0, 1), u"改动 3 处"_s);
    QCOMPARE(asked.size(), 6);
}

// The save dialog is replaced by a responder that returns the path, and the message box is
// answered with Ok by the recorder; both responders are cleared after each export.
void TestReportList::csvExport()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"out.csv"_s);
    ReportList list;
    list.setColumns({{u"状态"_s, 60, SortKind::None, true}, {u"备注"_s, 80, SortKind::Text}});
    list.setRows(rowsOf({{u"新订单"_s, u"含,逗号 \"引号\"\n换行"_s}, {u"已审核"_s, u"😀"_s}}));

    SetSaveFileResponder([&](const QString &, const QString &) { return path; });
    MessageRecorder recorder;
    recorder.answer({MsgAnswer::Ok});
    list.exportCsv();
    SetSaveFileResponder({});
    QCOMPARE(recorder.texts(), QStringList{u"导出成功！共 2 条记录。"_s});

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file starts with the UTF-8 byte order mark, then the header row and rows ending in CRLF.
    // A field with a comma, a quote or a line break is quoted with its quotes doubled; the emoji
    // is written as plain UTF-8.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(QString::fromUtf8(bytes.mid(3)),
             u"状态,备注\r\n新订单,\"含,逗号 \"\"引号\"\"\n换行\"\r\n已审核,😀\r\n"_s);

    // A file that cannot be written is reported.
    SetSaveFileResponder([&](const QString &, const QString &) { return dir.filePath(u"no/such/dir/x.csv"_s); });
    recorder.answer({MsgAnswer::Ok});
    list.exportCsv();
    SetSaveFileResponder({});
    QVERIFY(recorder.lastText().startsWith(u"导出失败"_s));
}

// Cells starting with =, +, -, @, tab or carriage return get a leading apostrophe unless the whole
// cell is a plain number such as -3, -0.75 or +1.5e3. A lone dash is prefixed, and = inside a cell
// is left alone. Quoting is applied after the prefix, so the hyperlink and carriage-return cases
// end up in quotes.
void TestReportList::csvCellsNeverRunAsFormulas_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("written");
    QTest::newRow("hyperlink") << u"=HYPERLINK(\"http://x.invalid\",\"点此\")"_s
                               << u"\"'=HYPERLINK(\"\"http://x.invalid\"\",\"\"点此\"\")\""_s;
    QTest::newRow("plus") << u"+1+cmd|' /C calc'!A0"_s << u"'+1+cmd|' /C calc'!A0"_s;
    QTest::newRow("minus formula") << u"-2+3"_s << u"'-2+3"_s;
    QTest::newRow("at") << u"@SUM(A1:A9)"_s << u"'@SUM(A1:A9)"_s;
    QTest::newRow("tab") << u"\t=1+1"_s << u"'\t=1+1"_s;
    QTest::newRow("carriage return") << u"\r=1+1"_s << u"\"'\r=1+1\""_s;
    QTest::newRow("negative quantity") << u"-3"_s << u"-3"_s;
    QTest::newRow("negative decimal") << u"-0.75"_s << u"-0.75"_s;
    QTest::newRow("signed exponent") << u"+1.5e3"_s << u"+1.5e3"_s;
    QTest::newRow("dash text") << u"-"_s << u"'-"_s;
    QTest::newRow("formula inside") << u"门窗=1+1"_s << u"门窗=1+1"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestReportList::csvCellsNeverRunAsFormulas()
{
    QFETCH(QString, cell);
    QFETCH(QString, written);
    // CsvText takes the header list and the rows and returns the CSV text without a byte order
    // mark, with each line ending in CRLF.
    QCOMPARE(CsvText({u"工程名称"_s}, {QStringList{cell}}), u"工程名称\r\n"_s + written + u"\r\n"_s);
}

QTEST_MAIN(TestReportList)
void TestReportList::compactRowsKeepEveryText_data()
{
    QTest::addColumn<QList<QByteArray>>("cells");
    QTest::newRow("none") << QList<QByteArray>{};
    QTest::newRow("empty cells around text")
        << QList<QByteArray>{"", "SD-YGHY-1", "", "阳光花园二期", ""};
    QTest::newRow("emoji and line breaks") << QList<QByteArray>{"先送框料\r\n五金随后😀", "a\nb"};
    // Longer than one UTF-16 unit can count, so the length's high half matters.
    QTest::newRow("cell over 65535 units") << QList<QByteArray>{QByteArray(70000, 'x'), "后", QByteArray(65536, 'y')};
    // Bytes that are no UTF-8 read as QString::fromUtf8 reads them.
    QTest::newRow("malformed bytes") << QList<QByteArray>{"ab\xff\xfe", "\xe5\x85", "ok"};
}

void TestReportList::compactRowsKeepEveryText()
{
    QFETCH(QList<QByteArray>, cells);
    QStringList expected;
    for (const QByteArray &cell : cells)
        expected << QString::fromUtf8(cell);

    // Built three ways: from the server's bytes, cell by cell, and from a list.
    ReportRowTexts fromBytes;
    fromBytes.reserve(cells.size(), 10);
    for (const QByteArray &cell : cells)
        fromBytes.appendUtf8(cell);
    fromBytes.squeeze();
    ReportRowTexts byCell;
    for (const QString &cell : expected)
        byCell << cell;
    const ReportRowTexts fromList(expected);
    for (const ReportRowTexts *texts : std::initializer_list<const ReportRowTexts *>{&fromBytes, &byCell, &fromList}) {
        QCOMPARE(texts->size(), expected.size());
        QCOMPARE(texts->toList(), expected);
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(texts->value(i), expected[i]);
        QCOMPARE(texts->value(expected.size()), QString());
        QCOMPARE(texts->value(-1), QString());
    }
    // The store built from raw bytes compares equal to the one built from a list, after squeeze.
    QVERIFY(fromBytes == fromList);

    // The list shows and sorts them like any other rows.
    ReportList list;
    list.setColumns({{u"甲"_s, 80, SortKind::Text}, {u"乙"_s, 80, SortKind::Text}});
    std::vector<ReportRow> rows;
    // A row built from the compact store sits beside a row built from a one-item list; the list
    // reads both the same way.
    rows.push_back({fromBytes, -1});
    rows.push_back({{u"z"_s}, -1});
    list.setRows(std::move(rows));
    QCOMPARE(list.text(0, 0), expected.value(0));
    QCOMPARE(list.text(0, 1), expected.value(1));
    QCOMPARE(list.text(1, 0), u"z"_s);
}

#include "tst_reportlist.moc"
