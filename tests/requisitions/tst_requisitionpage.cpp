/*
 * Drives a logged-in requisition page over a fresh test database the way a user would: listing,
 * choosing, creating, deleting and modifying requisitions and their lines, then checking the grid,
 * the message boxes and the stored rows. Each test builds a RequisitionFixture, seeds the sample
 * requisitions where it needs them, answers message boxes through a MessageRecorder and dialogs
 * through SetModalDialogResponder, and cleanup resets that responder so answers never leak into
 * the next test. Storing, modifying and deleting lines run on a worker thread, so a test waits
 * with WAIT_FOR_LINE_RUN before it reads any outcome.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "support/windows.h"
#include "orders/calendarpopup.h"
#include "orders/rowcountdialog.h"
#include "orders/textinputdialog.h"
#include "requisitionfixture.h"
#include "requisitions/requisitiongridrules.h"
#include "support/messagerecorder.h"
#include "ui/modal.h"

using namespace Qt::StringLiterals;
using Field = RequisitionPage::Field;
namespace Col = RequisitionColumn;

namespace {

// Colours here are packed one byte per channel with red lowest, so this sums to 16777215; the same
// packing gives 255 for red and 255 * 256 for green, as the checks below use.
constexpr int White = 255 + 255 * 256 + 255 * 65536;


/// Lists every requisition as the menu does and closes the number list it drops down.
bool listAll(RequisitionFixture &f)
{
    // An empty keyword lists every requisition; the listing also drops down the number list, which
    // is closed so that an open popup does not catch later clicks and keys.
    const bool listed = f.page->listBy(RequisitionListColumn::ProjectName, QString());
    f.field(Field::OrderId)->hidePopup();
    return listed;
}

/// Selects a listed number and shows it.
void select(RequisitionFixture &f, const QString &number)
{
    // Blocking the combo's signals stops the index change from loading the requisition by itself
    // (see the deleted-header case in the loading test), so the load happens only through
    // loadSelected and its result can be verified.
    QComboBox *numbers = f.field(Field::OrderId);
    {
        const QSignalBlocker blocker(numbers);
        numbers->setCurrentIndex(numbers->findText(number));
    }
    // QVERIFY in a void helper only returns from the helper, so the calling test carries on after
    // a failed load.
    QVERIFY(f.page->loadSelected());
}

/// Types a text into a cell and commits it with Enter, as a user would.
void type(RequisitionFixture &f, int row, int column, const QString &text)
{
    // F2 opens an editor only on a focused grid in an active window, so both are waited for before
    // the key is sent.
    QApplication::setActiveWindow(f.page.get());
    QVERIFY(QTest::qWaitForWindowActive(f.page.get()));
    f.grid()->setFocus();
    QTRY_VERIFY(f.grid()->hasFocus());
    f.grid()->setCurrentCell(row, column);
    QTest::keyClick(f.grid(), Qt::Key_F2);
    // The open editor becomes the focus widget; it has to be a QLineEdit other than the grid, or
    // no edit was started.
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != f.grid());
    auto *line = qobject_cast<QLineEdit *>(editor);
    QVERIFY(line);
    // Selecting everything first makes the inserted text replace the cell's old value instead of
    // being added to it.
    line->selectAll();
    line->insert(text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor is destroyed once Return commits it; waiting for that ensures the model has taken
    // the value and recomputed totals before the caller reads them.
    const QPointer<QWidget> closing(editor);
    QTRY_VERIFY(closing.isNull());
}

/// RowCountDialog answered with a typed number (or cancelled with an empty text).
void answerRowCount(const QString &typed)
{
    // Any dialog other than RowCountDialog is rejected; an empty text cancels, so insertRows adds
    // nothing.
    SetModalDialogResponder([typed](QDialog &dialog) {
        auto *rows = qobject_cast<RowCountDialog *>(&dialog);
        if (!rows)
            return int(QDialog::Rejected);
        if (typed.isEmpty()) {
            rows->cancel();
        } else {
            rows->numberEdit()->setText(typed);
            rows->confirm();
        }
        // The result is whatever confirm or cancel left on the dialog, so the page sees the same
        // outcome a click would give.
        return dialog.result();
    });
}

// The date is typed unpadded and the remark holds a CRLF, both of which creation reports and
// stores in a particular form (checked in the creation test).
void fillHeader(RequisitionFixture &f, const QString &project, const QString &team)
{
    f.field(Field::ProjectName)->setEditText(project);
    f.field(Field::ClassName)->setEditText(team);
    f.field(Field::MakeRole)->setEditText(u"李文员"_s);
    f.field(Field::PersonRole)->setEditText(u"周班长"_s);
    f.field(Field::MakeDate)->setEditText(u"2026-12-1 9:30:15"_s);
    f.field(Field::Text)->setEditText(u"先领框料\r\n后领五金"_s);
}

QStringList listOf(QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

// Each slot seeds its own fixture; a test whose database is not ready stops at REQUIRE_TEST_DB.
class TestRequisitionPage final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void controlsAreNamedAndWired();
    void levelsCreateAndDelete_data();
    void levelsCreateAndDelete();
    void creationNeedsEveryFieldAndOnePerTeam();
    void newRequisitionStartsClean();
    void loadingShowsDrawsTotalsAndCreationMoment();
    void editingADrawUpdatesRowAndSummary();
    void highlightNeverReachesTheSummaryRow();
    void insertingRows();
    void storingTwiceThenModifying();
    void pressesDuringARunStartNothing();
    void deletingRowsWithNoAndYes();
    void failuresKeepTheMarksOfRowsHandled();
    void unreadableQuantityIsReportedOnItsLine();
    void modifyingTheHeader();
    void listChoicesAndWheel();
    void fieldDoubleClicksOpenPickers();
};

// The modal responder is cleared here because a test that fails midway would otherwise leave its
// answers for the next test.
void TestRequisitionPage::cleanup()
{
    SetModalDialogResponder({});
    VERIFY_NO_WINDOW_LEFT_OPEN();
}

// Controls are found by object name, and each name's accessible name is compared by position in
// the two lists.
void TestRequisitionPage::controlsAreNamedAndWired()
{
    RequisitionFixture f;
    REQUIRE_TEST_DB(f.db);
    const QStringList names = {u"组合框_领料单_工程名"_s, u"组合框_领料单_班组名"_s,     u"组合框_领料单_单据编号"_s,
                               u"组合框_领料单_制单人"_s, u"组合框_领料单_班组负责人"_s, u"组合框_领料单_制单日期"_s,
                               u"组合框_领料单_备注"_s};
    const QStringList accessible = {u"工程名称"_s, u"班组"_s, u"领料单编号"_s, u"制单人"_s,
                                    u"班组负责人"_s, u"制单日期"_s, u"备注"_s};
    for (int i = 0; i < names.size(); ++i) {
        auto *combo = f.page->findChild<QComboBox *>(names[i]);
        QVERIFY2(combo && combo->isEditable(), qPrintable(names[i]));
        QCOMPARE(combo->accessibleName(), accessible[i]);
    }
    QVERIFY(f.page->findChild<CellGrid *>(u"高级表格2"_s));
    QStringList buttons;
    for (QPushButton *b : {f.page->newButton(), f.page->createButton(), f.page->modifyHeaderButton(),
                           f.page->storeLinesButton(), f.page->modifyLinesButton(), f.page->printButton()})
        buttons << b->text();
    QCOMPARE(buttons, (QStringList{u"新领料单(&N)"_s, u"录入新领料单(&L)"_s, u"修改(&E)"_s, u"录入明细(&T)"_s,
                                   u"修改明细(&R)"_s, u"打印(&P)"_s}));
    QStringList menu;
    for (QAction *a : f.page->gridMenu()->actions())
        menu << (a->isSeparator() ? u"-"_s : a->text());
    QCOMPARE(f.page->gridMenu()->title(), u"领料单菜单"_s);
    QCOMPARE(menu, (QStringList{u"撤销(&U)"_s, u"重做(&R)"_s, u"-"_s, u"&I.插入行..."_s, u"&D.删除行"_s, u"-"_s,
                                u"&V.刷新"_s, u"-"_s, u"&M.导入..."_s, u"&X.导出为Excel文件..."_s}));

    // The print button only emits printRequested; exactly one emission per click is expected.
    QSignalSpy print(f.page.get(), &RequisitionPage::printRequested);
    QVERIFY(print.isValid());
    f.page->printButton()->click();
    QCOMPARE(print.count(), 1);
}

// Level 1 may neither create nor delete, levels 2 and 8 may create only, and level 9 may do both.
void TestRequisitionPage::levelsCreateAndDelete_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("creates");
    QTest::addColumn<bool>("deletes");
    QTest::newRow("1") << 1 << false << false;
    QTest::newRow("2") << 2 << true << false;
    QTest::newRow("8") << 8 << true << false;
    QTest::newRow("9") << 9 << true << true;
}

void TestRequisitionPage::levelsCreateAndDelete()
{
    QFETCH(int, level);
    QFETCH(bool, creates);
    QFETCH(bool, deletes);
    RequisitionFixture f(level);
    REQUIRE_TEST_DB(f.db);
    f.addSampleRequisitions();
    MessageRecorder rec;
    // Listing everything shows SD-CKLLD-2 because its document date, 2026-11-22, is the newest of
    // the three samples.
    QVERIFY(listAll(f));
    QCOMPARE(f.page->selectedNumber(), u"SD-CKLLD-2"_s);

    // Deleting the shown requisition: asked first, then the level remembered at login and the
    // account read again.
    rec.answer({MsgAnswer::Yes, MsgAnswer::Ok});
    // Two boxes are expected either way: the warning question, then the success or refusal, so the
    // permission check comes after the question.
    f.page->deleteRequisition();
    QCOMPARE(rec.boxes().first().text,
             u"是否永久性删除领料单【SD-CKLLD-2】？\r\n*提示：次操作不可逆，删除后不可恢复。"_s);
    QCOMPARE(rec.boxes().first().style, int(MsgStyle::ExclamationYesNo));
    if (deletes) {
        QCOMPARE(rec.boxes().at(1).text, u"删除领料单成功！"_s);
        QCOMPARE(f.count(u"House_TblGetItemOrderId"_s), 2);
        // The next entry is shown.
        QCOMPARE(listOf(f.field(Field::OrderId)), (QStringList{u"SD-CKLLD-1"_s, u"SD-CKLLD-3"_s}));
        QCOMPARE(f.page->selectedNumber(), u"SD-CKLLD-1"_s);
        QCOMPARE(f.grid()->text(1, Col::ItemName), u"不锈钢合页"_s);
    } else {
        QCOMPARE(rec.boxes().at(1).text, u"权限不足！"_s);
        QCOMPARE(rec.boxes().at(1).style, int(MsgStyle::StopOk));
        QCOMPARE(f.count(u"House_TblGetItemOrderId"_s), 3);
    }
    QCOMPARE(rec.boxes().size(), 2);

    // Deleting a requisition with lines takes them along (level 9), or nothing (below).
    rec.clear();
    select(f, u"SD-CKLLD-1"_s);
    rec.answer({MsgAnswer::Yes, MsgAnswer::Ok});
    f.page->deleteRequisition();
    QCOMPARE(rec.boxes().size(), 2);
    // SD-CKLLD-1 owns all three sample lines, so level 9 leaves none and lower levels keep all
    // three.
    QCOMPARE(f.count(u"House_TblGetItemOrderInfo"_s), deletes ? 0 : 3);

    rec.clear();
    fillHeader(f, u"海悦城"_s, u"安装一班"_s);
    // Below level 2 no question is asked: a single refusal box is the whole exchange.
    if (creates)
        rec.answer({MsgAnswer::Yes, MsgAnswer::Ok});
    else
        rec.answer({MsgAnswer::Ok});
    f.page->createRequisition();
    QCOMPARE(rec.boxes().last().text, creates ? u"新增领料单成功。"_s : u"帐号权限不足！"_s);
    QCOMPARE(rec.boxes().last().style, creates ? int(MsgStyle::InformationOk) : int(MsgStyle::StopOk));
    QCOMPARE(rec.boxes().size(), creates ? 2 : 1);
    QCOMPARE(f.count(u"House_TblGetItemOrderId"_s, u"cProjectName='海悦城'"_s), creates ? 1 : 0);
}

void TestRequisitionPage::creationNeedsEveryFieldAndOnePerTeam()
{
    RequisitionFixture f(2);
    REQUIRE_TEST_DB(f.db);
    f.addSampleRequisitions();
    // Its number contains the next one; its document date is the newest.
    f.addRequisition(u"SD-CKLLD-40"_s, u"海悦城"_s, u"安装九班"_s, u"2026-12-31"_s);
    MessageRecorder rec;
    QVERIFY(listAll(f));

    // A team of spaces counts as empty, so creation stops with only the missing-team box.
    fillHeader(f, u"海悦城"_s, u"  "_s);
    rec.answer({MsgAnswer::Ok});
    f.page->createRequisition();
    QCOMPARE(rec.texts(), QStringList{u"请输入班组名！"_s});

    // The new requisition becomes the chosen one, shown without lines; the remark's line break
    // is stored as "<br />".
    rec.clear();
    // The number follows the greatest row number (4 on one server; a cluster steps row numbers).
    const QString number = u"SD-CKLLD-"_s + f.db.scalar(u"SELECT MAX(cNo) FROM House_TblGetItemOrderId;"_s);
    // The padded project name is trimmed both in the question and in the stored row.
    fillHeader(f, u" 海悦城 "_s, u"安装一班"_s);
    // Asked first, with what will be stored: texts trimmed, the remark's line break as stored.
    rec.answer({MsgAnswer::No});
    f.page->createRequisition();
    QCOMPARE(rec.texts(),
             QStringList{u"将新增以下领料单：\r\n工程名称：海悦城\r\n班组：安装一班\r\n制单人：李文员\r\n"
                         u"班组负责人：周班长\r\n制单日期：2026-12-1 9:30:15\r\n备注：先领框料<br />后领五金\r\n"
                         u"领料单编号保存时自动生成（SD-CKLLD-序号）。\r\n是否保存？"_s});
    QCOMPARE(rec.lastStyle(), int(MsgStyle::QuestionYesNo));
    QCOMPARE(f.count(u"House_TblGetItemOrderId"_s), 4);
    rec.clear();
    rec.answer({MsgAnswer::Yes, MsgAnswer::Ok});
    f.page->createRequisition();
    // mid(1) skips the question, which was already checked in full above.
    QCOMPARE(rec.texts().mid(1), QStringList{u"新增领料单成功。"_s});
    // cDateReg keeps the typed date text unchanged, while cMakeDate is the login clock with
    // milliseconds, 2026-12-01 09:30:15:250.
    QCOMPARE(f.db.scalar(u"SELECT CONCAT(cOrderId,'|',cProjectName,'|',cDateReg,'|',cMakeDate,'|',cText) FROM "
                         "House_TblGetItemOrderId WHERE cClassName='安装一班' AND cProjectName='海悦城';"_s),
             number + u"|海悦城|2026-12-1 9:30:15|2026-12-01 09:30:15:250|先领框料<br />后领五金"_s);
    QCOMPARE(f.page->selectedNumber(), number);
    QCOMPARE(listOf(f.field(Field::OrderId)), QStringList{number});
    // A new requisition shows the title row and one placeholder row: 390 high, red text, merged
    // over columns 1 to 13, and the grid refuses typing.
    QCOMPARE(f.grid()->rowCount(), 2);
    QCOMPARE(f.grid()->text(1, 1), u"<此领料单没有明细>"_s);
    QCOMPARE(f.grid()->cells().rowHeight(1), 390);
    QCOMPARE(f.grid()->cells().textColor(1, 1), 255);
    QCOMPARE(f.grid()->cells().mergedRange(1, 1), CellRange(1, 1, 1, 13));
    QVERIFY(!f.grid()->isEditable());

    // A second one for the same project and team, on another date.
    rec.clear();
    fillHeader(f, u"海悦城"_s, u"安装一班"_s);
    f.field(Field::MakeDate)->setEditText(u"2027-1-5 8:00:00"_s);
    rec.answer({MsgAnswer::Yes, MsgAnswer::Ok});
    f.page->createRequisition();
    // A different make date does not allow a second requisition for the same project and team; the
    // refusal leaves the count at five.
    QCOMPARE(rec.texts().mid(1), QStringList{u"该领料单已存在，请重新选择时间。"_s});
    QCOMPARE(f.count(u"House_TblGetItemOrderId"_s), 5);
}

void TestRequisitionPage::newRequisitionStartsClean()
{
    RequisitionFixture f(2);
    REQUIRE_TEST_DB(f.db);
    f.addSampleRequisitions();
    MessageRecorder rec;
    // The keyword matches 阳光花园, whose newest requisition, SD-CKLLD-1, is loaded.
    QVERIFY(f.page->listBy(RequisitionListColumn::ProjectName, u"阳光"_s));
    f.field(Field::OrderId)->hidePopup();
    const QString shown = f.page->selectedNumber();
    QCOMPARE(shown, u"SD-CKLLD-1"_s);
    QVERIFY(f.grid()->rowCount() > 2);
    // The requisition on screen shows its moment of creation, which is no date for a new one.
    QVERIFY(f.field(Field::MakeDate)->currentText().contains(u':'));

    // An unsaved edit is not dropped unasked; No keeps everything on screen.
    f.page->show();
    type(f, 1, Col::FirstDraw, u"7"_s);
    QVERIFY(f.page->lines()->hasUnsavedEdits());
    rec.answer({MsgAnswer::No});
    f.page->newButton()->click();
    QCOMPARE(rec.texts(), QStringList{u"表格中有尚未提交的修改，新建领料单将放弃这些修改，是否继续？"_s});
    // No keeps the loaded requisition and the typed draw.
    QCOMPARE(f.page->selectedNumber(), shown);

    // Yes: an empty header with today's date proposed, an empty grid.
    rec.clear();
    rec.answer({MsgAnswer::Yes});
    f.page->newButton()->click();
    // Every header field is emptied except the make date, which proposes the login day in padded
    // form, 2026-12-01.
    for (int i = 0; i < int(Field::Count); ++i) {
        const auto which = Field(i);
        QCOMPARE(f.field(which)->currentText(), which == Field::MakeDate ? u"2026-12-01"_s : QString());
    }
    QVERIFY(f.page->selectedNumber().isEmpty());
    // One row is the title row alone: a new requisition has neither lines nor the placeholder.
    QCOMPARE(f.grid()->rowCount(), 1);
    QVERIFY(!f.page->lines()->hasUnsavedEdits());
    // The lists stay to choose from.
    QVERIFY(f.field(Field::ProjectName)->count() > 0);

    // What the new requisition stores is what the question showed, the date as proposed.
    f.field(Field::ProjectName)->setEditText(u"海悦城"_s);
    f.field(Field::ClassName)->setEditText(u"安装五班"_s);
    f.field(Field::MakeRole)->setEditText(u"李文员"_s);
    f.field(Field::PersonRole)->setEditText(u"吴班长"_s);
    rec.clear();
    rec.answer({MsgAnswer::Yes, MsgAnswer::Ok});
    f.page->createRequisition();
    f.field(Field::OrderId)->hidePopup();
    // The proposed padded date appears in the question and is stored as cDateReg, while cMakeDate
    // still takes the full login moment.
    QVERIFY2(rec.texts().value(0).contains(u"\r\n制单日期：2026-12-01\r\n"_s), qPrintable(rec.texts().value(0)));
    QCOMPARE(rec.texts().value(1), u"新增领料单成功。"_s);
    QCOMPARE(f.db.scalar(u"SELECT CONCAT(cDateReg,'|',cMakeDate,'|',cPersonRole) FROM House_TblGetItemOrderId "
                         "WHERE cClassName='安装五班';"_s),
             u"2026-12-01|2026-12-01 09:30:15:250|吴班长"_s);
    QCOMPARE(f.page->selectedNumber(),
             f.db.scalar(u"SELECT cOrderId FROM House_TblGetItemOrderId WHERE cClassName='安装五班';"_s));
    f.page->hide();
}

void TestRequisitionPage::loadingShowsDrawsTotalsAndCreationMoment()
{
    RequisitionFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addSampleRequisitions();
    MessageRecorder rec;
    // The keyword lists both 阳光花园 requisitions, newest document date first, and shows SD-CKLLD-1.
    QVERIFY(f.page->listBy(RequisitionListColumn::ProjectName, u"阳光"_s));
    // Newest document date first; every choice lists its distinct values.
    QCOMPARE(listOf(f.field(Field::OrderId)), (QStringList{u"SD-CKLLD-1"_s, u"SD-CKLLD-3"_s}));
    QCOMPARE(listOf(f.field(Field::ProjectName)), QStringList{u"阳光花园"_s});
    // The make-date list holds the distinct document dates, while the field's current text is the
    // stored creation moment with milliseconds.
    QCOMPARE(listOf(f.field(Field::MakeDate)), (QStringList{u"2026-11-20"_s, u"2026-11-18"_s}));
    // "制单日期：" shows the moment of creation, the remark as stored.
    QCOMPARE(f.field(Field::MakeDate)->currentText(), u"2026-11-20 08:45:12:100"_s);
    QCOMPARE(f.field(Field::Text)->currentText(), u"3#楼<br />先领一半"_s);
    QCOMPARE(f.field(Field::ClassName)->currentText(), u"安装一班"_s);

    QCOMPARE(f.grid()->rowCount(), 5);
    const QStringList titles = f.rowTexts(0);
    QCOMPARE(titles, (QStringList{u"标识"_s, u"配件名称"_s, u"配件编号"_s, u"规格"_s, u"加工地点"_s, u"应领数量"_s,
                                  u"第一次"_s, u"第二次"_s, u"第三次"_s, u"第四次"_s, u"第五次"_s, u"补领"_s,
                                  u"实际领用"_s, u"备注"_s}));
    QCOMPARE(f.grid()->cells().columnWidth(Col::Text), 240);
    const QStringList first = f.rowTexts(1);
    // Drawn is the sum of all draws and the supplement: 5 + 3 + 2 = 10; work address 0 reads 车间完成
    // and 2 reads 工地/车间.
    QCOMPARE(first.mid(1), (QStringList{u"不锈钢合页"_s, u"ZJ-100"_s, u"4"_s, u"车间完成"_s, u"200"_s, u"5"_s, u"3"_s,
                                        u"0"_s, u"0"_s, u"0"_s, u"2"_s, u"10"_s, QString()}));
    QCOMPARE(f.rowTexts(3).mid(3, 2), (QStringList{u"2.5"_s, u"工地/车间"_s}));
    // Summary totals: quantity due 200 + 80 + 1500 = 1780, first draw 5 + 40 + 600 = 645, second 3
    // + 40 = 43, supplement 2 + 2 = 4, drawn 10 + 82 + 600 = 692; the remark column stays empty.
    QCOMPARE(f.rowTexts(4).mid(Col::ItemNum),
             (QStringList{u"1780"_s, u"645"_s, u"43"_s, u"0"_s, u"0"_s, u"0"_s, u"4"_s, u"692"_s, QString()}));
    QCOMPARE(f.grid()->text(4, 0), u"汇总"_s);
    const CellGridModel &cells = f.grid()->cells();
    // The summary row has its label merged over columns 1 to 4, the highlight ground, 20-point
    // bold text and the colour 255 * 65536.
    QCOMPARE(cells.mergedRange(4, 2), CellRange(4, 1, 4, 4));
    QCOMPARE(cells.backColor(4, 13), cells.highlightColor());
    QCOMPARE(cells.format(4, 6).fontSize, 20);
    QCOMPARE(cells.textColor(4, 6), 255 * 65536);
    QVERIFY(cells.format(4, 6).fontStyle & CellFontStyle::Bold);
    QVERIFY(f.grid()->isEditable());
    QCOMPARE(f.grid()->columnChoices(Col::WorkAddr), (QStringList{u"车间完成"_s, u"工地完成"_s, u"工地/车间"_s}));
    QVERIFY(rec.boxes().isEmpty());

    // A keyword matching nothing says so and keeps what is shown.
    rec.answer({MsgAnswer::Ok});
    // A failed listing returns false, shows one box and leaves the five grid rows as they were.
    QVERIFY(!f.page->listBy(RequisitionListColumn::PersonRole, u"无此人"_s));
    QCOMPARE(rec.texts(), QStringList{u"找不到对应记录！"_s});
    QCOMPARE(f.grid()->rowCount(), 5);

    // A number whose header went away meanwhile.
    rec.clear();
    // The header is removed behind the page's back; choosing its number, with signals left on,
    // triggers a load that finds nothing.
    f.db.exec(u"DELETE FROM House_TblGetItemOrderId WHERE cOrderId='SD-CKLLD-3';"_s);
    rec.answer({MsgAnswer::Ok});
    f.field(Field::OrderId)->setCurrentIndex(1);
    QCOMPARE(rec.texts(), QStringList{u"找不到相应单据号！"_s});
    QCOMPARE(f.grid()->rowCount(), 5);
}

void TestRequisitionPage::editingADrawUpdatesRowAndSummary()
{
    RequisitionFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addSampleRequisitions();
    MessageRecorder rec;
    f.page->show();
    QApplication::setActiveWindow(f.page.get());
    QVERIFY(QTest::qWaitForWindowActive(f.page.get()));
    QVERIFY(listAll(f));
    select(f, u"SD-CKLLD-1"_s);
    // A third draw of 7 raises row 1's drawn to 5 + 3 + 7 + 2 = 17 and the summary's drawn to 692
    // + 7 = 699.
    type(f, 1, Col::FirstDraw + 2, u"7"_s);
    QCOMPARE(f.grid()->text(1, Col::Drawn), u"17"_s);
    QCOMPARE(f.grid()->text(4, Col::FirstDraw + 2), u"7"_s);
    QCOMPARE(f.grid()->text(4, Col::Drawn), u"699"_s);
    // A non-number counts as 0.
    type(f, 2, Col::FirstDraw, u"四十"_s);
    QCOMPARE(f.grid()->text(2, Col::Drawn), u"42"_s);
    QCOMPARE(f.grid()->text(4, Col::FirstDraw), u"605"_s);
    // Nothing was written to the server.
    QCOMPARE(f.db.scalar(u"SELECT SUM(c3rd) FROM House_TblGetItemOrderInfo;"_s), u"0"_s);
    QVERIFY(rec.boxes().isEmpty());
}

void TestRequisitionPage::highlightNeverReachesTheSummaryRow()
{
    RequisitionFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addSampleRequisitions();
    MessageRecorder rec;
    QVERIFY(listAll(f));
    select(f, u"SD-CKLLD-1"_s);
    const CellGridModel &cells = f.grid()->cells();
    const int highlight = cells.highlightColor();
    // The current cell's row takes the highlight across columns 1 to 13.
    f.grid()->setCurrentCell(2, 3);
    QCOMPARE(cells.backColor(2, 1), highlight);
    QCOMPARE(cells.backColor(2, 13), highlight);
    // Moving onto the summary row takes the highlight off row 2; the summary already shows the
    // highlight colour as its own ground.
    f.grid()->setCurrentCell(4, 6);
    QCOMPARE(cells.backColor(2, 1), White);
    QCOMPARE(cells.backColor(4, 6), highlight);
    f.grid()->setCurrentCell(1, 1);
    f.grid()->setCurrentCell(4, 1);
    // The summary row keeps its own ground, the line row left goes white.
    QCOMPARE(cells.backColor(1, 5), White);
    QCOMPARE(cells.backColor(4, 13), highlight);
    QCOMPARE(cells.format(4, 13).fontSize, 20);
}

// SD-CKLLD-2 has no lines, so it is listed first with the placeholder and a grid that refuses
// typing.
void TestRequisitionPage::insertingRows()
{
    RequisitionFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addSampleRequisitions();
    MessageRecorder rec;
    QVERIFY(listAll(f));
    QCOMPARE(f.page->selectedNumber(), u"SD-CKLLD-2"_s);
    QVERIFY(!f.grid()->isEditable());

    // A cancelled row count leaves the placeholder in place.
    answerRowCount(QString());
    f.page->insertRows();
    QCOMPARE(f.grid()->text(1, 1), u"<此领料单没有明细>"_s);

    // Three rows into a requisition without lines: three blank rows and a summary row.
    answerRowCount(u"3"_s);
    f.page->insertRows();
    QCOMPARE(f.grid()->rowCount(), 5);
    QVERIFY(f.grid()->isEditable());
    for (int row = 1; row <= 3; ++row) {
        QCOMPARE(f.grid()->text(row, 0), QString());
        QCOMPARE(f.grid()->text(row, 1), QString());
        // New rows drop the placeholder's 390 height.
        QVERIFY(f.grid()->cells().rowHeight(row) != 390);
    }
    QCOMPARE(f.grid()->text(4, 0), u"汇总"_s);
    QCOMPARE(f.grid()->cells().mergedRange(4, 1), CellRange(4, 1, 4, 4));
    QCOMPARE(f.grid()->cells().backColor(4, 13), f.grid()->cells().highlightColor());

    // Into a requisition with lines: above the summary row.
    select(f, u"SD-CKLLD-1"_s);
    answerRowCount(u"2"_s);
    // Two rows into three lines land after 密封胶条 and before the summary, which moves from row 4 to
    // row 6.
    f.page->insertRows();
    QCOMPARE(f.grid()->rowCount(), 7);
    QCOMPARE(f.grid()->text(3, 1), u"密封胶条"_s);
    QCOMPARE(f.grid()->text(4, 1), QString());
    QCOMPARE(f.grid()->text(5, 1), QString());
    QCOMPARE(f.grid()->text(6, 0), u"汇总"_s);
    QVERIFY(rec.boxes().isEmpty());
}

void TestRequisitionPage::storingTwiceThenModifying()
{
    RequisitionFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addSampleRequisitions();
    MessageRecorder rec;
    QVERIFY(listAll(f));
    answerRowCount(u"3"_s);
    f.page->insertRows();
    CellGridModel &cells = f.grid()->cells();
    // Only rows that have a name are stored: row 3 has a part number but no name, so it is neither
    // stored nor counted as a failure.
    cells.setRowTexts(1, {QString(), u"滑轮"_s, u"HL-22"_s, u"2"_s, u"工地完成"_s, u"120"_s, u"5"_s});
    cells.setRowTexts(2, {QString(), u"锁点"_s, u"SD-08"_s, u"1"_s, u"车间完成"_s, u"240"_s});
    cells.setText(3, Col::ItemId, u"无名称的行"_s);

    rec.answer({MsgAnswer::Yes, MsgAnswer::Ok});
    f.page->storeLines();
    WAIT_FOR_LINE_RUN(f.page);
    QCOMPARE(rec.texts(), (QStringList{u"是否要录入领料单信息到订单号【SD-CKLLD-2】？"_s,
                                       u"录入领料单明细完成！\r\n成功：2  失败：0  存在：0"_s}));
    QCOMPARE(f.count(u"House_TblGetItemOrderInfo"_s, u"cOrderId='SD-CKLLD-2'"_s), 2);
    // The status column is gone, each stored row names its line.
    QCOMPARE(f.grid()->columnCount(), 14);
    const QString pulley = f.db.scalar(u"SELECT cNo FROM House_TblGetItemOrderInfo WHERE cItemName='滑轮';"_s);
    QCOMPARE(f.grid()->text(1, 0), pulley);
    QCOMPARE(f.grid()->text(3, 0), QString());
    QCOMPARE(cells.backColor(1, 1), White);

    rec.clear();
    rec.answer({MsgAnswer::Yes, MsgAnswer::Ok});
    // A second store finds both lines already stored and counts them under 存在; the total stays at
    // 3 sample lines plus 2.
    f.page->storeLines();
    WAIT_FOR_LINE_RUN(f.page);
    QCOMPARE(rec.lastText(), u"录入领料单明细完成！\r\n成功：0  失败：0  存在：2"_s);
    QCOMPARE(f.count(u"House_TblGetItemOrderInfo"_s), 5);

    // Draws recorded on a second occasion are written in place; answering No keeps the grid.
    rec.clear();
    cells.setText(1, Col::FirstDraw + 1, u"60"_s);
    cells.setText(2, Col::FirstDraw, u"100"_s);
    // The second answer declines reloading, so the grid and its row numbers stay as typed.
    rec.answer({MsgAnswer::Yes, MsgAnswer::No});
    f.page->modifyLines();
    WAIT_FOR_LINE_RUN(f.page);
    QCOMPARE(rec.texts(),
             (QStringList{u"确定要修改【SD-CKLLD-2】领料单明细吗？\r\n*提示：修改将会连同应领取数量和已领取数量一起修改。"_s,
                          u"修改完毕，其中修改成功：2  修改失败：0  新增成功：0  新增失败：0\r\n*提示：点击【是】将刷新明细，点击【否】不刷新。"_s}));
    QCOMPARE(rec.boxes().last().style, int(MsgStyle::InformationOk) | 4);
    // The stored row takes the new second draw of 60, keeps its first draw of 5, and work address
    // 1 for 工地完成.
    QCOMPARE(f.db.scalar(u"SELECT CONCAT(c1st,'|',c2nd,'|',cWorkAddr) FROM House_TblGetItemOrderInfo WHERE cItemName='滑轮';"_s),
             u"5|60|1"_s);
    QCOMPARE(f.count(u"House_TblGetItemOrderInfo"_s), 5);
    QCOMPARE(f.grid()->columnCount(), 14);

    // A row added now is stored once, however often the lines are written back.
    rec.clear();
    cells.setText(3, Col::ItemName, u"合页"_s);
    // Answers in order: confirm, decline reload, confirm, accept reload.
    rec.answer({MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Yes, MsgAnswer::Yes});
    f.page->modifyLines();
    WAIT_FOR_LINE_RUN(f.page);
    // Row 3 now has a name and no cNo, so the first modify run adds it; the second run updates it
    // with the other two instead of adding it again.
    QVERIFY(rec.boxes().at(1).text.startsWith(u"修改完毕，其中修改成功：2  修改失败：0  新增成功：1  新增失败：0"_s));
    f.page->modifyLines();
    WAIT_FOR_LINE_RUN(f.page);
    QVERIFY(rec.boxes().at(3).text.startsWith(u"修改完毕，其中修改成功：3  修改失败：0  新增成功：0"_s));
    QCOMPARE(f.count(u"House_TblGetItemOrderInfo"_s, u"cOrderId='SD-CKLLD-2'"_s), 3);
    // Yes loaded the requisition again, with its summary.
    QCOMPARE(f.grid()->rowCount(), 5);
    QCOMPARE(f.grid()->text(4, 0), u"汇总"_s);
    // After the reload the drawn total is 65 + 100 + 0 = 165.
    QCOMPARE(f.grid()->text(4, Col::Drawn), u"165"_s);
}

void TestRequisitionPage::pressesDuringARunStartNothing()
{
    RequisitionFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addSampleRequisitions();
    MessageRecorder rec;
    QVERIFY(listAll(f));
    answerRowCount(u"2"_s);
    f.page->insertRows();
    f.grid()->cells().setRowTexts(1, {QString(), u"滑轮"_s, u"HL-22"_s, u"2"_s, u"工地完成"_s, u"120"_s});
    f.grid()->cells().setRowTexts(2, {QString(), u"锁点"_s, u"SD-08"_s, u"1"_s, u"车间完成"_s, u"240"_s});
    f.grid()->setCurrentCell(1, 1);

    rec.answer({MsgAnswer::Yes, MsgAnswer::Ok});
    // storeLines returns right away while the run keeps going on the worker thread.
    f.page->storeLines();
    // The statements go on a worker: the page is back at once, its buttons and grid off until
    // the run's closing message. Another press of any line operation asks nothing and runs nothing.
    QVERIFY(f.page->isRunning());
    QVERIFY(!f.page->storeLinesButton()->isEnabled());
    QVERIFY(!f.grid()->isEnabled());
    // Only one confirmation and one closing message are answered; any question from these presses
    // would appear in the texts checked below.
    f.page->storeLines();
    f.page->modifyLines();
    f.page->deleteRows();
    WAIT_FOR_LINE_RUN(f.page);
    QCOMPARE(rec.texts(), (QStringList{u"是否要录入领料单信息到订单号【SD-CKLLD-2】？"_s,
                                       u"录入领料单明细完成！\r\n成功：2  失败：0  存在：0"_s}));
    QCOMPARE(f.count(u"House_TblGetItemOrderInfo"_s, u"cOrderId='SD-CKLLD-2'"_s), 2);
    QVERIFY(f.page->storeLinesButton()->isEnabled());
    QVERIFY(f.grid()->isEnabled());
}

void TestRequisitionPage::deletingRowsWithNoAndYes()
{
    RequisitionFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addSampleRequisitions();
    MessageRecorder rec;
    QVERIFY(listAll(f));
    select(f, u"SD-CKLLD-1"_s);

    // No: from the grid only; the next loading shows the line again. Cancel: nothing.
    f.grid()->setCurrentCell(2, 1);
    // Cancel leaves everything as it is; No then removes the row from the grid only.
    rec.answer({MsgAnswer::Cancel, MsgAnswer::No});
    f.page->deleteRows();
    WAIT_FOR_LINE_RUN(f.page);
    QCOMPARE(f.grid()->rowCount(), 5);
    f.page->deleteRows();
    WAIT_FOR_LINE_RUN(f.page);
    // Both questions name the line as name(part number) and offer the three choices.
    QCOMPARE(rec.texts(), (QStringList(2, u"是否删除条目【执手(SB-35)】记录？\r\n*点击[是]将同步删除服务器数据，"
                                         "点击[否]只删除表单数据，点击[取消]不做任何操作。"_s)));
    QCOMPARE(f.grid()->rowCount(), 4);
    QCOMPARE(f.grid()->text(2, 1), u"密封胶条"_s);
    // The totals follow at once.
    QCOMPARE(f.grid()->text(3, Col::Drawn), u"610"_s);
    QCOMPARE(f.count(u"House_TblGetItemOrderInfo"_s), 3);
    // Refreshing drops the deletion, once the user agrees.
    rec.clear();
    rec.answer({MsgAnswer::Yes});
    // The removed row counts as an unsaved edit, so refreshing asks first; Yes reloads all five
    // rows.
    f.page->refreshAction()->trigger();
    QCOMPARE(rec.texts(), QStringList{u"表格中有尚未提交的修改，刷新将放弃这些修改，是否继续？"_s});
    QCOMPARE(f.grid()->rowCount(), 5);

    // Yes over two lines, a row added on the page and the summary row: the summary stays, the
    // added row only leaves the grid.
    rec.clear();
    answerRowCount(u"1"_s);
    f.page->insertRows();
    f.grid()->cells().setRowTexts(4, {QString(), u"执手"_s, u"SB-35"_s});
    // The selection covers rows 2 to 5: two stored lines, the row just added and the summary row,
    // which is never deleted.
    f.grid()->setSelectedRange(CellRange(2, 1, 5, 3));
    rec.answer({MsgAnswer::Yes, MsgAnswer::Ok});
    f.page->deleteRows();
    WAIT_FOR_LINE_RUN(f.page);
    QCOMPARE(rec.texts(), (QStringList{u"是否删除条目【执手(SB-35)】等3条记录？\r\n*点击[是]将同步删除服务器数据，"
                                       "点击[否]只删除表单数据，点击[取消]不做任何操作。"_s,
                                       u"同步删除过程结束！\r\n成功：3\r\n失败：0"_s}));
    // The box counts three rows, but only the two stored lines leave the server, leaving one.
    QCOMPARE(f.count(u"House_TblGetItemOrderInfo"_s), 1);
    QCOMPARE(f.grid()->rowCount(), 3);
    QCOMPARE(f.grid()->text(1, 1), u"不锈钢合页"_s);
    QCOMPARE(f.grid()->text(2, 0), u"汇总"_s);
}

void TestRequisitionPage::failuresKeepTheMarksOfRowsHandled()
{
    RequisitionFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addSampleRequisitions();
    MessageRecorder rec;
    QVERIFY(listAll(f));
    answerRowCount(u"3"_s);
    f.page->insertRows();
    CellGridModel &cells = f.grid()->cells();
    cells.setRowTexts(1, {QString(), u"滑轮"_s, u"HL-22"_s, u"2"_s, u"工地完成"_s, u"120"_s});
    cells.setRowTexts(2, {QString(), u"锁点"_s, u"SD-08"_s, u"1"_s, u"车间完成"_s, u"240"_s});
    cells.setRowTexts(3, {QString(), u"合页"_s, u"ZJ-100"_s, u"4"_s, u"车间完成"_s, u"10"_s});
    // The lines table is gone, as on a lost server: the first lookup fails. (How rows handled
    // before such a failure keep their marks is checked on the run itself, in tst_requisitionstore.)
    f.db.adminExec(u"RENAME TABLE House_TblGetItemOrderInfo TO House_TblGetItemOrderInfo_gone;"_s);
    rec.answer({MsgAnswer::Yes, MsgAnswer::Ok});
    f.page->storeLines();
    WAIT_FOR_LINE_RUN(f.page);
    QCOMPARE(rec.boxes().size(), 2);
    // The failure box names the row where the run stopped and uses the stop style.
    QVERIFY2(rec.lastText().startsWith(u"录入领料单明细查询失败，错误位于：1行。\r\n"_s), qPrintable(rec.lastText()));
    QCOMPARE(rec.lastStyle(), int(MsgStyle::StopOk));
    // Every row is marked not submitted (counted in the box), so that storing again stores
    // exactly those; the status column stays.
    QVERIFY2(rec.lastText().contains(u"成功：0  存在：0  未提交：3"_s), qPrintable(rec.lastText()));
    // After a failed run the status column stays as column 14, with every row in red marked <未提交>.
    QCOMPARE(f.grid()->columnCount(), 15);
    QCOMPARE(f.grid()->text(0, 14), u"状态"_s);
    for (int row = 1; row <= 3; ++row) {
        QCOMPARE(f.grid()->text(row, 14), u"<未提交>"_s);
        QCOMPARE(cells.backColor(row, 1), 255);
    }
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM House_TblGetItemOrderInfo_gone WHERE cOrderId='SD-CKLLD-2';"_s),
             u"0"_s);
    // The store button is enabled again, so the unsubmitted rows can be stored once more.
    QVERIFY(f.page->storeLinesButton()->isEnabled());

    // Each modified row fails on its own and is marked so; the next run starts with one status column.
    rec.clear();
    // None of these rows has a cNo, so each counts as a failed addition.
    rec.answer({MsgAnswer::Yes, MsgAnswer::No});
    f.page->modifyLines();
    WAIT_FOR_LINE_RUN(f.page);
    QVERIFY2(rec.lastText().startsWith(u"修改完毕，其中修改成功：0  修改失败：0  新增成功：0  新增失败：3"_s),
             qPrintable(rec.lastText()));
    // This run ends at 14 columns, one fewer than the failed store left, so status columns do not
    // pile up between runs.
    QCOMPARE(f.grid()->columnCount(), 14);

    // A listing that cannot run says so, also when every requisition was asked for.
    rec.clear();
    f.db.adminExec(u"RENAME TABLE House_TblGetItemOrderId TO House_TblGetItemOrderId_gone;"_s);
    rec.answer({MsgAnswer::Ok});
    // A listing of every requisition also reports the failure, with one box.
    QVERIFY(!f.page->listBy(RequisitionListColumn::ProjectName, QString()));
    QCOMPARE(rec.boxes().size(), 1);
    QVERIFY(rec.lastText().startsWith(u"查询失败！\r\n"_s));
}

void TestRequisitionPage::unreadableQuantityIsReportedOnItsLine()
{
    RequisitionFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addSampleRequisitions();
    f.page->show();
    QApplication::setActiveWindow(f.page.get());
    QVERIFY(QTest::qWaitForWindowActive(f.page.get()));
    {
        // The recorder exists only while listing; the responders set below answer the later boxes.
        MessageRecorder rec;
        QVERIFY(listAll(f));
    }
    answerRowCount(u"3"_s);
    f.page->insertRows();
    CellGridModel &cells = f.grid()->cells();
    cells.setRowTexts(1, {QString(), u"滑轮"_s, u"HL-22"_s, u"2"_s, u"工地完成"_s});
    cells.setRowTexts(2, {QString(), u"锁点"_s, u"SD-08"_s, u"1"_s, u"车间完成"_s});
    cells.setRowTexts(3, {QString(), u"合页"_s, u"ZJ-100"_s, u"4"_s, u"车间完成"_s, u"10"_s});
    // Quantities are typed through the editor so that each row's unreadable cells are noted as a
    // user would enter them.
    type(f, 1, Col::ItemNum, u"120"_s);
    type(f, 2, Col::ItemNum, u"二百四"_s);
    type(f, 3, Col::FirstDraw, u"五"_s);

    // What the rows show while the closing message is up.
    QStringList texts;
    QStringList boxes;
    QList<int> colours;
    // The status texts and colours are read while the closing box is up, because that is the
    // moment the marks are shown; the question is only answered Yes.
    SetMessageBoxResponder([&](const MessageBoxRequest &request) {
        boxes << request.text;
        if (request.style == int(MsgStyle::ExclamationYesNo))
            return int(MsgAnswer::Yes);
        for (int row = 1; row <= 3; ++row) {
            // Col::Count is the index of the status column added at the end of the columns.
            texts << f.grid()->text(row, Col::Count);
            colours << cells.backColor(row, 1);
        }
        return int(MsgAnswer::Ok);
    });
    f.page->storeLines();
    WAIT_FOR_LINE_RUN(f.page);
    SetMessageBoxResponder({});
    // A run refuses unreadable quantities instead of storing them as 0: 二百四 and 五 make two
    // failures.
    QCOMPARE(boxes.last(), u"录入领料单明细完成！\r\n成功：1  失败：2  存在：0"_s);
    QCOMPARE(texts, (QStringList{u"<成功>"_s, u"<数量有误>"_s, u"<数量有误>"_s}));
    QCOMPARE(colours, (QList<int>{255 * 256, 255, 255}));
    // Stored nowhere: only the readable line reached the server.
    QCOMPARE(f.db.scalar(u"SELECT GROUP_CONCAT(cItemName) FROM House_TblGetItemOrderInfo WHERE "
                         "cOrderId='SD-CKLLD-2';"_s),
             u"滑轮"_s);
    // The refused row has no stored line, so column 0 stays empty.
    QCOMPARE(f.grid()->text(2, 0), QString());

    // Corrected, the line is stored by the next run; the stored one is found equal.
    type(f, 2, Col::ItemNum, u"240"_s);
    type(f, 3, Col::FirstDraw, u"5"_s);
    boxes.clear();
    texts.clear();
    colours.clear();
    SetMessageBoxResponder([&](const MessageBoxRequest &request) {
        boxes << request.text;
        return int(request.style == int(MsgStyle::ExclamationYesNo) ? MsgAnswer::Yes : MsgAnswer::Ok);
    });
    f.page->storeLines();
    WAIT_FOR_LINE_RUN(f.page);
    SetMessageBoxResponder({});
    // The corrected rows are stored, and the line stored earlier is found equal, giving 成功：2 and
    // 存在：1.
    QCOMPARE(boxes.last(), u"录入领料单明细完成！\r\n成功：2  失败：0  存在：1"_s);
    QCOMPARE(f.count(u"House_TblGetItemOrderInfo"_s, u"cOrderId='SD-CKLLD-2'"_s), 3);
}

void TestRequisitionPage::modifyingTheHeader()
{
    // Level 1 is used to show that editing a header needs no higher level.
    RequisitionFixture f(1);
    REQUIRE_TEST_DB(f.db);
    f.addSampleRequisitions();
    MessageRecorder rec;
    QVERIFY(listAll(f));
    select(f, u"SD-CKLLD-1"_s);
    f.field(Field::Text)->setEditText(u"3#楼\r\n全部领完"_s);
    f.field(Field::PersonRole)->setEditText(u"吴班长"_s);
    f.field(Field::MakeDate)->setEditText(u"2030-1-1"_s);
    // No leaves the stored header unchanged.
    rec.answer({MsgAnswer::No});
    f.page->modifyHeader();
    QCOMPARE(f.db.scalar(u"SELECT cPersonRole FROM House_TblGetItemOrderId WHERE cOrderId='SD-CKLLD-1';"_s),
             u"周班长"_s);
    // Level 1 may edit a header; the line break is kept, the date and number stay.
    rec.answer({MsgAnswer::Yes, MsgAnswer::Ok});
    f.page->modifyHeader();
    QCOMPARE(rec.texts(), (QStringList{u"是否修改【SD-CKLLD-1】的主体信息？"_s, u"是否修改【SD-CKLLD-1】的主体信息？"_s,
                                       u"修改领料单主体信息成功！"_s}));
    // Unlike creation, this keeps the remark's CRLF as typed, and the stored document date stays
    // 2026-11-20 although 2030-1-1 was typed.
    QCOMPARE(f.db.scalar(u"SELECT CONCAT(cPersonRole,'|',cText,'|',cDateReg) FROM House_TblGetItemOrderId WHERE "
                         "cOrderId='SD-CKLLD-1';"_s),
             u"吴班长|3#楼\r\n全部领完|2026-11-20"_s);

    rec.clear();
    // The header is deleted behind the page, so the next change finds no requisition to update.
    f.db.exec(u"DELETE FROM House_TblGetItemOrderId WHERE cOrderId='SD-CKLLD-1';"_s);
    rec.answer({MsgAnswer::Yes, MsgAnswer::Ok});
    f.page->modifyHeader();
    QCOMPARE(rec.lastText(), u"找不到领料单【SD-CKLLD-1】！"_s);
}

void TestRequisitionPage::listChoicesAndWheel()
{
    RequisitionFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addSampleRequisitions();
    MessageRecorder rec;
    f.page->show();
    QApplication::setActiveWindow(f.page.get());
    QVERIFY(QTest::qWaitForWindowActive(f.page.get()));
    QVERIFY(f.page->listBy(RequisitionListColumn::ProjectName, QString()));
    // The listing drops the number list down.
    QComboBox *numbers = f.field(Field::OrderId);
    QTRY_VERIFY(numbers->view()->isVisible());
    numbers->hidePopup();
    QTRY_VERIFY(!numbers->view()->isVisible());

    // The wheel over the number field never picks another requisition.
    QCOMPARE(f.page->selectedNumber(), u"SD-CKLLD-2"_s);
    // A wheel step and a Down key over the number field must leave both the choice and the shown
    // requisition unchanged.
    const QPoint centre = numbers->rect().center();
    QWheelEvent wheel(centre, numbers->mapToGlobal(centre), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(numbers, &wheel);
    QTest::keyClick(numbers, Qt::Key_Down);
    QCOMPARE(f.page->selectedNumber(), u"SD-CKLLD-2"_s);
    QCOMPARE(f.field(Field::ProjectName)->currentText(), u"滨江壹号"_s);

    // Choosing a project from its list lists its requisitions and shows the newest.
    QComboBox *project = f.field(Field::ProjectName);
    project->showPopup();
    QAbstractItemView *view = project->view();
    QTRY_VERIFY(view->isVisible());
    const int index = project->findText(u"阳光花园"_s);
    // The click goes to the item's visible rectangle in the popup, as a user would choose it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(index, 0)).center());
    QTRY_COMPARE(f.page->selectedNumber(), u"SD-CKLLD-1"_s);
    QCOMPARE(listOf(numbers), (QStringList{u"SD-CKLLD-1"_s, u"SD-CKLLD-3"_s}));
    QCOMPARE(f.grid()->text(1, 1), u"不锈钢合页"_s);
    numbers->hidePopup();

    // Enter in "班组：" lists by the trimmed team.
    QApplication::setActiveWindow(f.page.get());
    QComboBox *team = f.field(Field::ClassName);
    team->setFocus();
    // The spaces around the team are trimmed before listing, so the only requisition of 安装三班,
    // SD-CKLLD-3, is shown.
    team->setEditText(u" 安装三班 "_s);
    QTest::keyClick(team, Qt::Key_Return);
    QTRY_COMPARE(f.page->selectedNumber(), u"SD-CKLLD-3"_s);
    numbers->hidePopup();
    QCOMPARE(f.grid()->text(1, 1), u"<此领料单没有明细>"_s);

    // A listed number typed and confirmed with Enter is shown, never only selected.
    QVERIFY(f.page->listBy(RequisitionListColumn::ProjectName, u"阳光"_s));
    numbers->hidePopup();
    QApplication::setActiveWindow(f.page.get());
    numbers->setFocus();
    // A number typed and confirmed with Enter loads that requisition, which also brings in its
    // team.
    numbers->setEditText(u"SD-CKLLD-3"_s);
    QTest::keyClick(numbers, Qt::Key_Return);
    QTRY_COMPARE(f.page->selectedNumber(), u"SD-CKLLD-3"_s);
    QCOMPARE(f.grid()->text(1, 1), u"<此领料单没有明细>"_s);
    QCOMPARE(f.field(Field::ClassName)->currentText(), u"安装三班"_s);
    QVERIFY(rec.boxes().isEmpty());
    f.page->hide();
}

void TestRequisitionPage::fieldDoubleClicksOpenPickers()
{
    RequisitionFixture f;
    REQUIRE_TEST_DB(f.db);
    f.page->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.page.get()));
    // Any dialog other than a TextInputDialog is rejected; the text dialog gets a second line
    // added and is accepted.
    SetModalDialogResponder([](QDialog &dialog) {
        auto *text = qobject_cast<TextInputDialog *>(&dialog);
        if (!text)
            return int(QDialog::Rejected);
        text->setText(text->text() + u"\r\n第二行"_s);
        dialog.accept();
        return int(QDialog::Accepted);
    });
    // The project and remark fields both take the multi-line text the dialog returns.
    for (Field which : {Field::ProjectName, Field::Text}) {
        QComboBox *combo = f.field(which);
        combo->setEditText(u"第一行"_s);
        QTest::mouseDClick(combo->lineEdit(), Qt::LeftButton);
        QCOMPARE(combo->currentText(), u"第一行\r\n第二行"_s);
    }
    QComboBox *date = f.field(Field::MakeDate);
    QTest::mouseDClick(date->lineEdit(), Qt::LeftButton);
    CalendarPopup *popup = f.page->findChild<CalendarPopup *>();
    QVERIFY(popup && popup->isVisible());
    // The calendar starts from the login day, formatted without leading zeros.
    QVERIFY2(popup->resultText().startsWith(u"2026-12-1 "_s), qPrintable(popup->resultText()));
    popup->close();
    f.page->hide();
}

QTEST_MAIN(TestRequisitionPage)
#include "tst_requisitionpage.moc"
