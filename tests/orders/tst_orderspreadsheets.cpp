// Lines from spreadsheets on the order page: a block copied in LibreOffice pasted and submitted,
// a customer's workbook imported through the dialog, the grid exported as .xlsx.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "base/spreadsheetreader.h"
#include "orders/ordergridrules.h"
#include "orders/orderlinegrid.h"
#include "orders/orderpage.h"
#include "orderpagefixture.h"
#include "support/messagerecorder.h"
#include "support/testdatabase.h"
#include "support/windows.h"
#include "ui/cellgrid.h"
#include "ui/cellgridhistory.h"
#include "ui/filedialog.h"
#include "ui/importdialog.h"
#include "ui/modal.h"
#include "ui/pickers.h"

using namespace Qt::StringLiterals;

namespace {

QString fixture(const QString &name)
{
    // FENESTRIX_SOURCE_DIR is joined to the literal at compile time, so test workbooks are read
    // from the source tree.
    return QStringLiteral(FENESTRIX_SOURCE_DIR "/tests/data/spreadsheets/") + name;
}

// What LibreOffice Calc puts on the clipboard for a copied range (its HTML, shortened), with
// the same cells as tab-separated text.
const QString CopiedHtml = uR"(<html><head><meta http-equiv="content-type" content="text/html; charset=utf-8"/>
<style type="text/css">body,div,table,td { font-family:"Noto Sans CJK SC" }</style></head><body>
<table cellspacing="0" border="0"><colgroup span="6" width="85"></colgroup>
<tr><td height="17" align="left">名称</td><td align="left">编号</td><td align="left">规格</td><td align="left">数量</td><td align="left">加订</td><td align="left">备注</td></tr>
<tr><td height="17" align="left">平开窗框</td><td align="left">GR-60A</td><td align="right" sdval="6" sdnum="2052;">6</td><td align="right" sdval="12" sdnum="2052;">12</td><td align="right" sdval="2" sdnum="2052;">2</td><td align="left">白色</td></tr>
<tr><td height="17" align="left">压线</td><td align="left">YX-1</td><td align="right" sdval="6" sdnum="2052;">6</td><td align="left">十根</td><td align="right" sdval="0" sdnum="2052;">0</td><td align="left"><br></td></tr>
<tr><td height="17" align="left">推拉扇</td><td align="left">TL&#45;88</td><td align="right" sdval="5.8" sdnum="2052;">5.8</td><td align="right" sdval="24" sdnum="2052;">24</td><td align="left"><br></td><td align="left">两&amp;层</td></tr>
</table></body></html>)"_s;
// The HTML writes TL&#45;88 and 两&amp;层 as entities, and the text holds them decoded. Row 压线 has
// 十根 as its count, which cannot be read as a number, and 推拉扇 has an empty 加订 cell.
const QString CopiedText = u"名称\t编号\t规格\t数量\t加订\t备注\n平开窗框\tGR-60A\t6\t12\t2\t白色\n压线\tYX-1\t6\t十根\t0\t\n推拉扇\tTL-88\t5.8\t24\t\t两&层\n"_s;

/// A new order's grid as the page makes one (its last row the summary row), with these lines.
void newOrderGrid(OrderPageFixture &f, const QString &number, const QList<QStringList> &lines)
{
    OrderLineGrid &grid = f.page->lines();
    grid.buildEmptyGrid(OrderKind::Aluminium);
    // Opens one row per line plus two more, the title and the summary. No lines therefore gives
    // the 2 rows that tests compare with after an undo or a refusal.
    grid.model().openNewOrderRows(int(lines.size()) + 2);
    for (int i = 0; i < lines.size(); ++i) {
        // Texts start at column 1, after the heading column. Each row is recomputed as it is
        // filled, and the summary once at the end.
        grid.grid()->cells().setRowTexts(i + 1, lines[i], 1);
        grid.model().recomputeRow(i + 1, false);
    }
    grid.recomputeSummary();
    grid.grid()->setEditable(true);
    f.page->header().setOrderNumberText(number);
}

int answerRun(const MessageBoxRequest &box)
{
    // Answers Yes to exclamation yes/no questions and Ok to every other box, so a submit runs to
    // its end.
    return box.style == MsgStyle::ExclamationYesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
}

} // namespace

class OrderSpreadsheetsTest final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void pasteFromLibreOfficeAndSubmit();
    void importMapsChineseHeadings();
    void importRefusesWhatIsNoSpreadsheet();
    void exportReadsBack();
};

void OrderSpreadsheetsTest::cleanup()
{
    // Responders set by a test are cleared so that none carries over into the next test.
    SetFileDialogResponder({});
    SetModalDialogResponder({});
    SetSaveFileResponder({});
    VERIFY_NO_WINDOW_LEFT_OPEN();
}

void OrderSpreadsheetsTest::pasteFromLibreOfficeAndSubmit()
{
    OrderPageFixture f(2, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-XL-1"_s});
    newOrderGrid(f, u"SD-XL-1"_s, {});
    // The clipboard takes ownership of the QMimeData passed to setMimeData, so it is not deleted
    // here.
    auto *mime = new QMimeData;
    mime->setHtml(CopiedHtml);
    mime->setText(CopiedText);
    QApplication::clipboard()->setMimeData(mime);
    // Pasted at the 规格 column: the heading names the columns, whatever the current one.
    f.grid()->setCurrentCell(1, OrderColumn::Size);
    QTest::keyClick(f.grid(), Qt::Key_V, Qt::ControlModifier);

    CellGrid *g = f.grid();
    QCOMPARE(g->rowCount(), 5); // title, three lines, summary
    QCOMPARE(g->text(4, 0), u"汇总"_s);
    // The six columns named by the pasted heading, in pasted order.
    const QList<int> filled = {OrderColumn::ItemName, OrderColumn::ItemId, OrderColumn::Size,
                               OrderColumn::ItemNum, OrderColumn::AttachNum, OrderColumn::Note};
    auto row = [&](int r) {
        QStringList texts;
        for (const int c : filled)
            texts << g->text(r, c);
        return texts;
    };
    QCOMPARE(row(1), (QStringList{u"平开窗框"_s, u"GR-60A"_s, u"6"_s, u"12"_s, u"2"_s, u"白色"_s}));
    QCOMPARE(row(2), (QStringList{u"压线"_s, u"YX-1"_s, u"6"_s, u"十根"_s, u"0"_s, u""_s}));
    QCOMPARE(row(3), (QStringList{u"推拉扇"_s, u"TL-88"_s, u"5.8"_s, u"24"_s, u""_s, u"两&层"_s}));
    // As typed lines: marked edited, their totals worked out.
    QCOMPARE(g->cells().backColor(1, 1), OrderRowColor::Changed);
    QCOMPARE(g->text(1, OrderColumn::TotalNum), u"14"_s);
    QCOMPARE(g->text(4, OrderColumn::ItemNum), u"36"_s);

    // One undo takes the whole paste back, rows included; redo brings it again.
    QTest::keyClick(g, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(g->rowCount(), 2);
    QTest::keyClick(g, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(g->rowCount(), 5);
    QCOMPARE(row(3).first(), u"推拉扇"_s);

    QString statusOfRow2;
    // Row 2's last column is read when the closing 录入结束 box appears, while the refusal mark is
    // still shown.
    SetMessageBoxResponder([&](const MessageBoxRequest &box) {
        if (box.text.startsWith(u"录入结束"_s))
            statusOfRow2 = g->text(2, g->columnCount() - 1);
        return answerRun(box);
    });
    // Restores the default responder on every exit, including an early return from a failed check.
    auto restore = qScopeGuard([] { SetMessageBoxResponder({}); });
    QVERIFY(f.submit());
    // The line whose count cannot be read is refused on its row, as a typed one is.
    QCOMPARE(statusOfRow2, u"<数量有误>"_s);
    // Only rows 1 and 3 are stored, in cNo order, and the empty 加订 is stored as 0.
    QCOMPARE(f.db.scalar(u"SELECT GROUP_CONCAT(CONCAT(cItemName,'/',cItemId,'/',cItemNum,'/',cAttachNum,'/',cText)"
                         " ORDER BY cNo SEPARATOR '|') FROM House_TblOrderInfo WHERE cOrderId='SD-XL-1'"_s),
             u"平开窗框/GR-60A/12/2/白色|推拉扇/TL-88/24/0/两&层"_s);
}

void OrderSpreadsheetsTest::importMapsChineseHeadings()
{
    OrderPageFixture f(2, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    // Remembered column choices go to a file in a temporary directory, so each run starts with
    // none saved.
    QTemporaryDir settings;
    f.page->lines().setImportSettingsFile(settings.filePath(u"ImportColumns.json"_s));
    f.addOrder({.number = u"SD-XL-2"_s});
    newOrderGrid(f, u"SD-XL-2"_s, {{u"已有料"_s, u"OLD-1"_s, u""_s, u"6"_s, u"1"_s}});
    SetFileDialogResponder([](const FileDialogRequest &) { return fixture(u"schedule-libreoffice.xlsx"_s); });

    int opened = 0;
    // Checks the dialog every time it opens, counting the openings in opened.
    SetModalDialogResponder([&](QDialog &d) {
        auto &dialog = dynamic_cast<ImportDialog &>(d);
        ++opened;
        // On failure QCOMPARE returns from the enclosing function. The inner void lambda absorbs
        // that return, so the responder still accepts the dialog and returns an int.
        [&] {
            QCOMPARE(dialog.sheetChoice()->count(), 2);
            QCOMPARE(dialog.headingRowChoice()->value(), 2); // under the merged title
            // Column A is empty, B..H carry the heading: 名称 … 备注, I the delivery date.
            QCOMPARE(dialog.columnChoice(1)->currentText(), u"型材名称"_s);
            QCOMPARE(dialog.columnChoice(4)->currentText(), u"订货规格"_s);
            QCOMPARE(dialog.columnChoice(8)->currentText(), u"（不导入）"_s);
            QCOMPARE(dialog.rowCount(), 4);
            QCOMPARE(dialog.problemCount(), 1);
            // On the first import column 7 is unmapped. The second import expects that choice to
            // be remembered.
            if (opened == 1) {
                QCOMPARE(dialog.columnChoice(7)->currentText(), u"备注"_s);
                dialog.columnChoice(7)->setCurrentIndex(0); // 备注 not imported
            } else {
                // Remembered for this heading set.
                QCOMPARE(dialog.columnChoice(7)->currentText(), u"（不导入）"_s);
            }
        }();
        dialog.accept();
        return int(QDialog::Accepted);
    });
    MessageRecorder rec;
    f.page->lines().importLines();
    QCOMPARE(opened, 1);
    CellGrid *g = f.grid();
    // The existing line keeps row 1 and the imported lines follow it, ahead of the summary. The
    // summary ItemNum of 61 includes the existing line's count of 1.
    QCOMPARE(g->rowCount(), 6); // title, the line there was, three imported, summary
    QCOMPARE(g->text(1, OrderColumn::ItemName), u"已有料"_s);
    QCOMPARE(g->text(2, OrderColumn::ItemName), u"平开窗框"_s);
    QCOMPARE(g->text(2, OrderColumn::Thickness), u"1.4"_s);
    // The note stays empty because its column was not imported.
    QCOMPARE(g->text(2, OrderColumn::Note), QString());
    QCOMPARE(g->text(3, OrderColumn::ItemNum), u"24"_s);
    QCOMPARE(g->text(4, OrderColumn::ItemName), u"中梃"_s);
    QCOMPARE(g->text(4, OrderColumn::ItemId), u"GR-60A-Z"_s);
    QCOMPARE(g->text(5, 0), u"汇总"_s);
    QCOMPARE(g->text(5, OrderColumn::ItemNum), u"61"_s);
    // Nothing is stored until the lines are submitted; one undo takes the import back.
    QCOMPARE(f.lineCount(), 0);
    QTest::keyClick(g, Qt::Key_Z, Qt::ControlModifier);
    // After the undo the grid holds the title, the existing line and the summary again.
    QCOMPARE(g->rowCount(), 3);

    f.page->lines().importLines();
    QCOMPARE(opened, 2);
    // Neither import showed a message box.
    QVERIFY(rec.boxes().isEmpty());
}

void OrderSpreadsheetsTest::importRefusesWhatIsNoSpreadsheet()
{
    OrderPageFixture f(2);
    REQUIRE_TEST_DB(f.db);
    QTemporaryDir dir;
    // The file has an .xlsx name but PDF content, so the refusal has to come from the content, not
    // the name.
    const QString path = dir.filePath(u"订单.xlsx"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 not a workbook");
    file.close();
    newOrderGrid(f, u"SD-XL-3"_s, {});
    SetFileDialogResponder([&](const FileDialogRequest &) { return path; });
    // qFatal ends the run if the import dialog opens at all.
    SetModalDialogResponder([](QDialog &) -> int {
        qFatal("no dialog for a refused file");
    });
    MessageRecorder rec;
    rec.answer({MsgAnswer::Ok});
    f.page->lines().importLines();
    QCOMPARE(rec.texts(), QStringList{SpreadsheetRefusalText(SpreadsheetRefusal::NotSpreadsheet)});
    // The grid keeps the 2 rows it had.
    QCOMPARE(f.grid()->rowCount(), 2);
}

void OrderSpreadsheetsTest::exportReadsBack()
{
    OrderPageFixture f(2);
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-XL-4"_s, .kind = OrderKind::Hardware});
    // =ZS-1 and 007 look like a formula and a number. The read-back below shows they are written
    // as text.
    f.addLine({.number = u"SD-XL-4"_s, .name = u"执手"_s, .code = u"=ZS-1"_s, .itemNum = 10, .weight = 12.5});
    f.addLine({.number = u"SD-XL-4"_s, .name = u"合页"_s, .code = u"007"_s, .itemNum = 4, .weight = 3});
    f.page->header().setOrderNumberText(u"SD-XL-4"_s);
    QVERIFY(f.page->loadOrder());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"订单明细.xlsx"_s);
    SetSaveFileResponder([&](const QString &, const QString &) { return path; });
    MessageRecorder rec;
    rec.answer({MsgAnswer::Ok});
    f.page->lines().exportLines();
    // Three records: the two lines and the summary row.
    QCOMPARE(rec.lastText(), u"导出成功！共 3 条记录。"_s);
    // The exported file is read back from its first sheet with the spreadsheet reader.
    const SheetReading sheet = ReadSheet(OpenSpreadsheet(path), 0);
    QVERIFY(sheet.ok());
    // The hidden 壁厚 column of the hardware layout is left out; texts stay texts.
    QCOMPARE(sheet.rows.value(0).mid(0, 4), (QStringList{u"标识"_s, u"型材名称"_s, u"型材编号"_s, u"订货规格"_s}));
    QCOMPARE(sheet.rows.value(1).mid(1, 2), (QStringList{u"执手"_s, u"=ZS-1"_s}));
    QCOMPARE(sheet.rows.value(2).mid(1, 2), (QStringList{u"合页"_s, u"007"_s}));
    // The summary lands in sheet row 3, with 14 = 10 + 4.
    QCOMPARE(sheet.rows.value(3).value(0), u"汇总"_s);
    QCOMPARE(sheet.rows.value(3).value(4), u"14"_s); // 订货数量 of the summary row, a value
}

QTEST_MAIN(OrderSpreadsheetsTest)
#include "tst_orderspreadsheets.moc"
