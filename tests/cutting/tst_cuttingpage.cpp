// The "下料优化" page against a real database: rows typed, pasted and read from a file, faults
// marked on their rows, the run on its worker with "停止", the plan with its bound, "最优" and the
// weight from the latest stored line, and the settings remembered for the next time.

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include "base/texthelpers.h"
#include "cutting/cutbarsview.h"
#include "cutting/cuttingpage.h"
#include "orders/orderlinegrid.h"
#include "orders/orderpage.h"
#include "ui/cellgrid.h"
#include "support/messagerecorder.h"
#include "support/seed.h"
#include "support/testdatabase.h"
#include "support/windows.h"
#include "ui/appcontext.h"
#include "ui/filedialog.h"

using namespace Qt::StringLiterals;

namespace {

// Test harness around one CuttingPage on a seeded, logged-in test database. The page is built only
// when the database is reachable, so `page` stays null otherwise. Each test therefore checks
// `db.isReady()` and skips before it touches `page`.
struct Fixture {
    TestDatabase db;
    QTemporaryDir dir;
    AppContext ctx;
    std::unique_ptr<CuttingPage> page;

    Fixture()
    {
        if (!db.isReady())
            return;
        // Seeds a logged-in context. The returned AppContext is copied into `ctx`, and the page
        // keeps working from that copy.
        ctx = Seed::LoggedIn(db, 2);
        // Both directories point at the temporary dir, so settings the page writes land there and
        // vanish with the fixture; settingsRemembered reads them back from `dir.path()`.
        ctx.programDir = dir.path();
        ctx.settingsDir = dir.path();
        page = std::make_unique<CuttingPage>(ctx);
    }

    // Fills the saw fields through the page's own widgets, found by object name: the default bar
    // length, the kerf, the trim at each end, the shortest off-cut worth keeping, and the time
    // limit in seconds. The lengths go in as text, so the page's own parsing of them is exercised.
    void setSaw(const QString &bars, const QString &kerf, const QString &trim, const QString &keep, int seconds)
    {
        page->findChild<QLineEdit *>(u"编辑框_默认料长"_s)->setText(bars);
        page->findChild<QLineEdit *>(u"编辑框_锯缝"_s)->setText(kerf);
        page->findChild<QLineEdit *>(u"编辑框_两端切除"_s)->setText(trim);
        page->findChild<QLineEdit *>(u"编辑框_余料最短"_s)->setText(keep);
        page->findChild<QSpinBox *>(u"编辑框_时间限制"_s)->setValue(seconds);
    }

    QString cell(int row, int column) const
    {
        // A cell the model has no item for reads as an empty string, so a row without a fault
        // compares equal to an expected empty fault.
        const QStandardItem *item = page->rowsModel()->item(row, column);
        return item ? item->text() : QString();
    }

    // Dereferences the item without a check, so it is used only for result columns a finished run
    // fills.
    QString result(int row, int column) const { return page->resultModel()->item(row, column)->text(); }

    bool run()
    {
        // The spy is attached before the click, so a runEnded emitted while the click is still
        // being handled is caught. Otherwise it waits up to 60 s; a timeout returns false.
        QSignalSpy ended(page.get(), &CuttingPage::runEnded);
        page->runButton()->click();
        return !ended.isEmpty() || ended.wait(60000);
    }
};

// Falkenauer's t60_00 in millimetres: 60 pieces that fill 20 bars of 1000 exactly, three to a bar.
QString TripletBlock()
{
    const int sizes[] = {366, 268, 366, 430, 263, 307, 414, 287, 299, 495, 251, 254, 474, 252, 274,
                         370, 269, 361, 473, 252, 275, 472, 259, 269, 444, 258, 298, 439, 273, 288,
                         445, 272, 283, 419, 261, 320, 363, 271, 366, 355, 273, 372, 466, 262, 272,
                         357, 292, 351, 395, 255, 350, 350, 303, 347, 450, 252, 298, 410, 275, 315};
    QString block;
    // Every size becomes its own row of count 1 under a single code, so the page sees 60 rows of
    // one profile. The columns are code, name, length and count, in the order the paste reader
    // takes them.
    for (int size : sizes)
        block += u"T-1\t三角\t%1\t1\n"_s.arg(size);
    return block;
}

} // namespace

class TestCuttingPage : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void faultsMarkedRestPlanned();
    void stoppedRunShowsBestSoFar();
    void csvFileRead();
    void settingsRemembered();
    void orderLinesGenerated();
};

void TestCuttingPage::cleanup()
{
    // Clears the canned file-dialog answer csvFileRead installs, so no later test gets that path
    // instead of a dialog.
    SetOpenFileResponder({});
    VERIFY_NO_WINDOW_LEFT_OPEN();
}

// A 6000 bar, 10 off each end, kerf 4: two 2988 pieces fill it to the millimetre, 2988 + 2989
// needs two bars; 7000 is longer than every bar; the others cannot be read.
void TestCuttingPage::faultsMarkedRestPlanned()
{
    Fixture f;
    if (!f.db.isReady())
        QSKIP(qPrintable(f.db.errorText()));
    const QString order = u"SD20260501001"_s;
    QVERIFY(Seed::AddOrder(f.db, {.number = order, .kind = 0}));
    // Two stored lines share the code KF-60. The second, with 1.5 kg/m, is the latest one the
    // weight column uses, so 6 m gives 9 rather than 7.5.
    QVERIFY(Seed::AddLine(f.db, {.number = order, .name = u"旧框"_s, .code = u"KF-60"_s, .size = 6, .itemNum = 3,
                                 .weight = 1.25, .thickness = 1.4}));
    QVERIFY(Seed::AddLine(f.db, {.number = order, .name = u"框"_s, .code = u"KF-60"_s, .size = 6, .itemNum = 3,
                                 .weight = 1.5, .thickness = 1.4}));
    f.setSaw(u"6000"_s, u"4"_s, u"10"_s, u"500"_s, 5);
    // The first line is a header and makes no row, which leaves six data rows. The faulty rows
    // stay in the model, marked rather than dropped.
    f.page->pasteText(u"型材编号\t型材名称\t长度(mm)\t数量\t窗号/备注\n"
                      u"KF-60\t框\t2988\t2\tC1\n"
                      u"KF-60\t框\tabc\t1\tC2\n"
                      u"SF-50\t扇\t2988\t1\tC3\n"
                      u"SF-50\t扇\t2989\t1\tC4\n"
                      u"SF-50\t扇\t7000\t1\tC5\n"
                      u"SF-50\t扇\t800\t2.5\tC6\n"_s);
    QCOMPARE(f.page->rowsModel()->rowCount(), 6);
    // Faults on rows must not raise a message box; the run still plans the rows that are readable.
    MessageRecorder boxes;
    QVERIFY(f.run());
    QVERIFY(boxes.boxes().isEmpty());

    // Row by row: "abc" is no length, 7000 exceeds the 5980 left after the trims, and 2.5 is no
    // whole count. The rows of 2988 and 2989 are fine.
    const QStringList faults = {QString(), CutLengthFault, QString(), QString(), CutTooLongFault, CutCountFault};
    for (int row = 0; row < faults.size(); ++row) {
        QCOMPARE(f.cell(row, CuttingPage::FaultColumn), faults[row]);
        // A faulty row gets a coloured code cell, and a good row keeps the default brush, so the
        // two sides must agree for every row.
        QCOMPARE(f.page->rowsModel()->item(row, CuttingPage::CodeColumn)->background() != QBrush(),
                 !faults[row].isEmpty());
    }

    const CutListPlan &plan = f.page->plan();
    QCOMPARE(plan.profiles.size(), 2);
    const ProfileCutPlan &frame = plan.profiles[0];
    QCOMPARE(frame.code, u"KF-60"_s);
    QCOMPARE(frame.bars.size(), 1);
    // 2988 + 4 + 2988 = 5980 = 6000 − 2 × 10, which leaves nothing. Each piece carries its row's
    // remark as its label.
    QCOMPARE(frame.bars[0].pieces, (QList<double>{2988, 2988}));
    QCOMPARE(frame.bars[0].labels, (QStringList{u"C1"_s, u"C1"_s}));
    QCOMPARE(frame.bars[0].offcut, 0.0);
    QVERIFY(frame.optimal);
    QCOMPARE(f.result(0, CuttingPage::ResultBarsColumn), u"6000×1"_s);
    QCOMPARE(f.result(0, CuttingPage::ResultBoundColumn), u"1 支"_s);
    QCOMPARE(f.result(0, CuttingPage::ResultStateColumn), u"最优"_s);
    // 6 m at the latest line's 1.5 kg/m.
    QCOMPARE(f.result(0, CuttingPage::ResultWeightColumn), u"9"_s);

    const ProfileCutPlan &sash = plan.profiles[1];
    // 2988 + 4 + 2989 = 5981 is one over the usable 5980, so the two SF-50 pieces need a bar each.
    QCOMPARE(sash.bars.size(), 2);
    QVERIFY(sash.optimal);
    QCOMPARE(f.result(1, CuttingPage::ResultBarsColumn), u"6000×2"_s);
    QCOMPARE(f.result(1, CuttingPage::ResultStateColumn), u"最优"_s);
    QCOMPARE(f.result(1, CuttingPage::ResultWeightColumn), QString()); // no stored line of SF-50
    // Each bar keeps what is left after its parting cut: 5980 - 2989 - 4 and 5980 - 2988 - 4.
    QList<double> offcuts;
    for (const CutBar &bar : sash.bars)
        offcuts << bar.offcut;
    // The test does not fix the order of the bars, so the off-cuts are sorted before they are
    // compared.
    std::sort(offcuts.begin(), offcuts.end());
    QCOMPARE(offcuts, (QList<double>{2987, 2988}));
    // After a run the bars view shows the first profile of the plan.
    QCOMPARE(f.page->barsView()->profile().code, u"KF-60"_s);
}

void TestCuttingPage::stoppedRunShowsBestSoFar()
{
    Fixture f;
    if (!f.db.isReady())
        QSKIP(qPrintable(f.db.errorText()));
    // A 600 s limit keeps the run from ending on time before "停止" is clicked. No kerf, trim or
    // keep leaves the bars at exactly 1000.
    f.setSaw(u"1000"_s, u"0"_s, u"0"_s, u"0"_s, 600);
    f.page->pasteText(TripletBlock());
    QSignalSpy ended(f.page.get(), &CuttingPage::runEnded);
    // startRun returns while the worker is still busy. From then until runEnded, the run button is
    // disabled and the stop button enabled.
    QVERIFY(f.page->startRun());
    QVERIFY(f.page->isRunning());
    QVERIFY(!f.page->runButton()->isEnabled());
    QVERIFY(f.page->stopButton()->isEnabled());
    f.page->stopButton()->click();
    QVERIFY(ended.wait(60000));
    // `value(0)` yields a default plan when there is none, so a missing profile fails the
    // comparisons instead of crashing.
    const ProfileCutPlan &plan = f.page->plan().profiles.value(0);
    QVERIFY(!plan.optimal);
    QVERIFY(plan.stopped);
    // The stopped plan keeps more than 20 bars, while the bound stays 20, the total length of 20
    // 000 divided by 1000. The gap column then shows their difference.
    QVERIFY(plan.bars.size() > 20);
    QCOMPARE(plan.boundBars, 20);
    QCOMPARE(f.result(0, CuttingPage::ResultStateColumn), u"已停止"_s);
    QCOMPARE(f.result(0, CuttingPage::ResultGapColumn), u"%1 支"_s.arg(plan.bars.size() - 20));
    QCOMPARE(f.page->progressLabel()->text(), u"已停止，显示目前最好的方案"_s);
    QVERIFY(f.page->runButton()->isEnabled());
    QVERIFY(!f.page->stopButton()->isEnabled());

    // Run again to its end: the triplets are found and proven.
    QVERIFY(f.run());
    QVERIFY(f.page->plan().profiles.value(0).optimal);
    QCOMPARE(f.page->plan().profiles.value(0).bars.size(), 20);
    QCOMPARE(f.result(0, CuttingPage::ResultStateColumn), u"最优"_s);
}

void TestCuttingPage::csvFileRead()
{
    Fixture f;
    if (!f.db.isReady())
        QSKIP(qPrintable(f.db.errorText()));
    const QString path = f.dir.filePath(u"清单.csv"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is written in GBK with CRLF line ends and has no header, so its first line counts
    // as data. The empty length of the second row must come out as CutLengthFault.
    file.write(ToGbk(u"KF-60,框,1450,4,C1\r\nKF-60,框,,2,C2\r\n"_s));
    file.close();
    // Stands in for the open-file dialog and returns the prepared path.
    SetOpenFileResponder([&](const QString &) { return path; });
    const auto buttons = f.page->findChildren<QPushButton *>();
    // The button is found by its visible text, mnemonic included.
    const auto read = std::find_if(buttons.begin(), buttons.end(),
                                   [](QPushButton *b) { return b->text() == u"读入CSV(&K)..."_s; });
    QVERIFY(read != buttons.end());
    (*read)->click();
    QCOMPARE(f.page->rowsModel()->rowCount(), 2);
    QCOMPARE(f.cell(0, CuttingPage::NameColumn), u"框"_s);
    QCOMPARE(f.cell(1, CuttingPage::RemarkColumn), u"C2"_s);
    QVERIFY(f.run());
    QCOMPARE(f.cell(1, CuttingPage::FaultColumn), CutLengthFault);
    // Only the four pieces of the first row reach the plan, because the second row has no length.
    QCOMPARE(f.page->plan().profiles.value(0).pieces, 4);
}

void TestCuttingPage::settingsRemembered()
{
    Fixture f;
    if (!f.db.isReady())
        QSKIP(qPrintable(f.db.errorText()));
    // A kerf of 3.5 checks that decimal saw settings survive the run and the reload.
    f.setSaw(u"6000"_s, u"3.5"_s, u"8"_s, u"600"_s, 7);
    f.page->pasteText(u"KF-60\t框\t1450\t4\tC1\nSF-50\t扇\t700\t2\n"_s);
    // Pasting makes one stock row per profile code: two here.
    QCOMPARE(f.page->stockModel()->rowCount(), 2);
    // A 5800 bar cannot hold the four pieces, since 5810.5 + 16 = 5826.5 > 5800, so the 6500 is
    // the only length that fits.
    f.page->stockModel()->item(0, CuttingPage::StockBarsColumn)->setText(u"5800/6500*3"_s);
    // 700 + 3.5 + 700 + 16 = 1419.5 fits the 2100 off-cut, so SF-50 needs no new bar.
    f.page->stockModel()->item(1, CuttingPage::StockOffcutsColumn)->setText(u"2100*2"_s);
    QVERIFY(f.run());
    // Four 1450 pieces with kerf 3.5 take 5810.5 + 16 of trims: one 6500 bar of the three there are.
    QCOMPARE(f.page->plan().profiles.value(0).barsPerLength(), (QList<std::pair<double, int>>{{6500, 1}}));
    // The two 700 pieces come from the shop's off-cut.
    QCOMPARE(f.page->plan().profiles.value(1).newBars(), 0);

    const CuttingSettings expected = f.page->settings();
    // The run leaves the settings in the settings dir. A new page on the same context loads them
    // back, kerf text and per-code stock rows included.
    QCOMPARE(ReadCuttingSettings(f.dir.path()), expected);
    CuttingPage again(f.ctx);
    QCOMPARE(again.settings(), expected);
    QCOMPARE(again.findChild<QLineEdit *>(u"编辑框_锯缝"_s)->text(), u"3.5"_s);
    QCOMPARE(again.stockModel()->rowCount(), 2);
}

// One line per profile and bar length goes into the open order's grid, below its stored line, with
// 壁厚 and 材料米重 of the latest stored line of the code; nothing is stored before a submission.
void TestCuttingPage::orderLinesGenerated()
{
    Fixture f;
    if (!f.db.isReady())
        QSKIP(qPrintable(f.db.errorText()));
    const QString order = u"SD-A"_s;
    QVERIFY(Seed::AddOrder(f.db, {.number = order, .kind = 0}));
    QVERIFY(Seed::AddLine(f.db, {.number = order, .name = u"框"_s, .code = u"KF-60"_s, .size = 6, .itemNum = 3,
                                 .weight = 1.5, .thickness = 1.4}));
    MessageRecorder boxes;
    // Before any run there is no plan to turn into lines, so the call is refused with a message.
    QVERIFY(!f.page->generateOrderLines());
    QCOMPARE(boxes.lastText(), u"请先优化下料清单！"_s);

    f.setSaw(u"6000"_s, u"4"_s, u"10"_s, u"500"_s, 5);
    f.page->pasteText(u"KF-60\t框\t2988\t2\tC1\nSF-50\t扇\t2888\t2\tC2\nSF-50\t扇\t5900\t1\tC3\n"_s);
    // Gives SF-50 two bar lengths: 2 × 2888 + 4 = 5780 is exactly a 5800 bar less its 20 mm of
    // trims.
    f.page->stockModel()->item(1, CuttingPage::StockBarsColumn)->setText(u"5800/6000"_s);
    QVERIFY(f.run());
    // 2 × 2888 + one kerf fill a 5800 bar after its trims; 5900 needs a 6000 one.
    QCOMPARE(f.page->plan().profiles.value(1).barsPerLength(), (QList<std::pair<double, int>>{{5800, 1}, {6000, 1}}));

    QVERIFY(!f.page->generateOrderLines()); // no order page yet
    QCOMPARE(boxes.lastText(), u"请先在订单页打开一张可以录入明细的型材订单！"_s);

    OrderPage orderPage(f.ctx);
    QVERIFY(orderPage.findOrders(order));
    // Lines can only go into a grid that is open for editing.
    orderPage.grid()->setEditable(true);
    f.page->setOrderPage(&orderPage);
    f.page->orderLinesButton()->click();
    CellGrid *grid = orderPage.grid();
    auto row = [&](int r) {
        QStringList texts;
        // Columns 1 to 5 and 8 hold name, code, wall thickness, length in metres, count and weight
        // per metre, as the stored line's values in row 1 show.
        for (int c : {1, 2, 3, 4, 5, 8})
            texts << grid->text(r, c);
        return texts;
    };
    QCOMPARE(grid->rowCount(), 6); // title, the stored line, three new lines, the summary
    QCOMPARE(row(1), (QStringList{u"框"_s, u"KF-60"_s, u"1.4"_s, u"6"_s, u"3"_s, u"1.5"_s}));
    // The new KF-60 line copies 1.4 and 1.5 from the stored line and gives the bar length in
    // metres.
    QCOMPARE(row(2), (QStringList{u"框"_s, u"KF-60"_s, u"1.4"_s, u"6"_s, u"1"_s, u"1.5"_s}));
    // No SF-50 line is stored, so thickness and weight stay empty. The 5800 and 6000 bars become
    // 5.8 and 6.
    QCOMPARE(row(3), (QStringList{u"扇"_s, u"SF-50"_s, QString(), u"5.8"_s, u"1"_s, QString()}));
    QCOMPARE(row(4), (QStringList{u"扇"_s, u"SF-50"_s, QString(), u"6"_s, u"1"_s, QString()}));
    // Only the generated rows are marked changed; the stored row is not.
    for (int r = 2; r <= 4; ++r)
        QVERIFY(orderPage.lines().isRowChanged(r));
    QVERIFY(!orderPage.lines().isRowChanged(1));
    // The table still holds only the seeded line, because generating lines writes nothing to the
    // database.
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM House_TblOrderInfo"_s), u"1"_s);

    // The order page's "&Q.下料优化" asks the shell for the cut list of its order.
    QString opened;
    // The order page reaches the cut list only through this callback on the shared context,
    // passing its open order number.
    f.ctx.openCutList = [&](const QString &number) { opened = number; };
    orderPage.lines().cutListAction()->trigger();
    QCOMPARE(opened, order);
}

QTEST_MAIN(TestCuttingPage)
#include "tst_cuttingpage.moc"
