/*
 * Fills a SheetGrid with a printable order sheet (profile or hardware) or a requisition sheet from
 * prepared input. Both builders reset the grid to a column layout parsed from a "title width"
 * list, then add rows in order: title, header rows, column headings, one row per detail line, a
 * totals row and, for orders, a remarks row. Row indexes are fixed up to the headings and come
 * from appendRow after that. Every change sits inside one bulk update of the cell model.
 */
#include "sheetbuilders.h"

#include "base/texthelpers.h"
#include "orders/ordergridrules.h"
#include "orders/ordertypes.h"
#include "printing/sheetgrid.h"

using namespace Qt::StringLiterals;

const QString ProfileSheetColumns =
    u"序号 40\r\n型材名称 130\r\n型材编号 120\r\n壁厚要求(mm) 90\r\n订货规格 70\r\n实际数量 70\r\n加订数量 70\r\n"
    u"合计数量 70\r\n材料米重 70\r\n合计重量 70\r\n备注 250"_s;
const QString HardwareSheetColumns =
    u"序号 40\r\n配件名称 150\r\n配件编号 130\r\n订货规格 70\r\n实际数量 70\r\n加订数量 70\r\n合计数量 70\r\n"
    u"配件单价 70\r\n合计总价 70\r\n备注 80\r\n备注 260"_s;
const QString RequisitionSheetColumns =
    u"序号 55\r\n名称 150\r\n编号 120\r\n规格 60\r\n加工地点 90\r\n应领数量 90\r\n第一次 60\r\n第二次 60\r\n"
    u"第三次 60\r\n第四次 60\r\n第五次 60\r\n补领 60\r\n实际领用 70\r\n备注 220"_s;

namespace {

const QString TitleFace = u"楷体"_s;
const QString TotalsHeading = u"汇总"_s;
const QString Hidden = u"假"_s;

struct LayoutColumn
{
    QString title;
    int width = 0;
};

// Each line of the layout is "title width" split at a single space; lines without exactly two
// parts are dropped, and a width that does not start with digits comes from ReadLeadingInt.
QList<LayoutColumn> ParseLayout(const QString &layout)
{
    QList<LayoutColumn> columns;
    for (const QString &line : SplitTextList(layout, u"\r\n"_s)) {
        const QStringList parts = SplitTextList(line, u" "_s);
        if (parts.size() != 2)
            continue;
        columns.append({parts[0], int(ReadLeadingInt(parts[1]))});
    }
    return columns;
}

/// One row, the layout's columns in front of the leftover column, the leftover deleted.
QList<LayoutColumn> ResetToLayout(SheetGrid &sheet, const QString &layout)
{
    // Shrinks the sheet to one cell so earlier rows and columns from a previous build do not
    // remain.
    sheet.setRowCount(1);
    sheet.setColumnCount(1);
    const QList<LayoutColumn> columns = ParseLayout(layout);
    // Inserting before the leftover column and then deleting it leaves exactly the layout's count:
    // 11 profile columns make 12, then 11.
    for (int i = 0; i < columns.size(); ++i)
        sheet.insertColumn(sheet.columnCount() - 1);
    sheet.deleteColumn(sheet.columnCount() - 1);
    for (int i = 0; i < columns.size(); ++i)
        sheet.setColumnWidth(i, columns[i].width);
    return columns;
}

QString ZeroAsEmpty(const QString &text)
{
    return text == u"0"_s ? QString() : text;
}

} // namespace

void BuildOrderSheet(SheetGrid &sheet, const OrderSheetInput &in)
{
    // A negative kind leaves the sheet untouched, not even reset. Kind 1 is hardware; any other
    // kind builds the profile sheet.
    if (in.kindIndex < 0)
        return;
    const bool hardware = in.kindIndex == 1;
    CellGridModel &cells = sheet.cells();
    cells.beginBulkUpdate();

    const QList<LayoutColumn> columns = ResetToLayout(sheet, hardware ? HardwareSheetColumns : ProfileSheetColumns);
    const int last = sheet.columnCount() - 1;
    const auto row = [last](int r) { return CellRange(r, 0, r, last); };

    // Rows 1 to 5 start at height 45 and font 20. Rows 0 and 4 get their own heights below, and
    // row 5 gets font 18.
    for (int r = 1; r <= 5; ++r) {
        sheet.appendRow();
        sheet.setRowHeight(r, 45);
        sheet.setFontSize(row(r), 20);
    }
    sheet.merge(row(0));
    sheet.setRowHeight(0, 70);
    // Pairs each header label with its value: label at 0-1, value at 2-3, label at 4-5, value at
    // 6-8, and columns 9 and 10 left single for the third pair.
    for (int r = 1; r <= 3; ++r) {
        sheet.merge(CellRange(r, 0, r, 1));
        sheet.merge(CellRange(r, 2, r, 3));
        sheet.merge(CellRange(r, 4, r, 5));
        sheet.merge(CellRange(r, 6, r, 8));
    }
    sheet.merge(row(4));
    sheet.setWordWrap(CellRange(4, 0), true);
    sheet.setRowHeight(4, 55);

    // The hardware layout's last two columns share one heading cell here, as in each detail row.
    if (hardware)
        sheet.merge(CellRange(5, 9, 5, 10));
    for (int c = 0; c < columns.size(); ++c)
        sheet.setText(5, c, columns[c].title);
    sheet.setFontSize(row(5), 18);
    sheet.setAlignment(row(5), CellAlign::Center);

    const CellRange title(0, 0);
    sheet.setText(0, 0, in.companyName + u"\r\n"_s + in.kindText);
    sheet.setWordWrap(title, true);
    sheet.setFontFace(title, TitleFace);
    sheet.setFontStyle(title, CellFontStyle::Bold);
    sheet.setFontSize(title, 24);
    sheet.setAlignment(title, CellAlign::Center);

    const QString headerCells[3][6] = {
        {u"工程名称"_s, in.project, u"项目名称"_s, in.itemName, u"订单编号"_s, in.orderNumber},
        {hardware ? u"配件厂家"_s : u"型材厂家"_s, in.supplier, u"订货日期"_s, in.orderDate, u"订货状态"_s,
         in.orderingState},
        {u"到货联系"_s, in.arrivalContact, hardware ? u"配件表面处理"_s : u"型材表面处理"_s, in.surface,
         u"颜色编号"_s, in.colorCode},
    };
    // Starting columns of the merged header cells, taken in label, value order from each row of
    // headerCells.
    const int headerColumns[6] = {0, 2, 4, 6, 9, 10};
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 6; ++k) {
            sheet.setText(r + 1, headerColumns[k], headerCells[r][k]);
            sheet.setAlignment(CellRange(r + 1, headerColumns[k]), CellAlign::Center);
        }
    }
    sheet.setText(4, 0, in.address);
    sheet.setAlignment(CellRange(4, 0), CellAlign::Left);
    // The QR code carries the order number with the deleted mark removed and spaces trimmed.
    sheet.setCodeText(RemoveDeletedMark(in.orderNumber).trimmed());

    // Detail rows: the number column keeps the line's row number on the page, so a skipped
    // line leaves a gap in the numbering. Texts print as shown; the formulas read them as numbers.
    WideCount orderedTotal = 0;
    WideCount extraTotal = 0;
    double weightOrPrice = 0;
    for (const OrderLineItem &line : in.lines) {
        const QString name = line.cell(OrderColumn::ItemName);
        if (name.isEmpty() || name == Hidden)
            continue;
        const auto text = [&](int c) { return line.cell(c); };
        const auto n = [&](int c) { return ReadLeadingNumber(line.cell(c)); };
        const auto i = [&](int c) { return ReadLeadingInt(line.cell(c)); };
        const int d = sheet.appendRow();
        sheet.setText(d, 0, QString::number(line.row));
        sheet.setWordWrap(CellRange(d, 1, d, 10), true);
        sheet.setRowHeight(d, 45);
        double computed = 0;
        if (hardware) {
            sheet.merge(CellRange(d, 9, d, 10));
            // In the hardware sheet the weight column is read as a unit price: 1.5 × (3 + 2) gives
            // 7.5 in column 8.
            computed = n(OrderColumn::Weight) * (n(OrderColumn::ItemNum) + n(OrderColumn::AttachNum));
            sheet.setText(d, 1, text(OrderColumn::ItemName));
            sheet.setText(d, 2, text(OrderColumn::ItemId));
            sheet.setText(d, 3, text(OrderColumn::Size));
            sheet.setText(d, 4, text(OrderColumn::ItemNum));
            sheet.setText(d, 5, text(OrderColumn::AttachNum));
            // The integer parts are summed as WideCount, so "3" and "2" give "5" in the
            // total-count column.
            sheet.setText(d, 6, FormatCount(WideCount(i(OrderColumn::ItemNum)) + i(OrderColumn::AttachNum)));
            sheet.setText(d, 7, text(OrderColumn::Weight));
            sheet.setNumber(d, 8, computed);
            sheet.setText(d, 9, text(OrderColumn::Note));
        } else {
            // Size × weight × (ordered + extra): 6 × 1.2 × (3 + 1) gives 28.8 in column 9.
            computed = n(OrderColumn::Size) * n(OrderColumn::Weight)
                       * (n(OrderColumn::ItemNum) + n(OrderColumn::AttachNum));
            // Sheet columns 1 to 8 are the page's columns 1 to 8.
            for (int c = OrderColumn::ItemName; c <= OrderColumn::Weight; ++c)
                sheet.setText(d, c, text(c));
            sheet.setNumber(d, 9, computed);
            sheet.setText(d, 10, text(OrderColumn::Note));
        }
        // Column 10, the note, keeps its default alignment.
        sheet.setAlignment(CellRange(d, 0, d, 9), CellAlign::Center);
        sheet.setFontSize(row(d), 20);
        orderedTotal += i(OrderColumn::ItemNum);
        extraTotal += i(OrderColumn::AttachNum);
        weightOrPrice += computed;
    }

    // Count totals start one column earlier on hardware (4, 5, 6) than on profile (5, 6, 7),
    // matching each layout's count columns.
    const int totals = sheet.appendRow(TotalsHeading);
    sheet.setFontSize(CellRange(totals, 0, totals, 9), 20);
    const int firstTotal = hardware ? 4 : 5;
    sheet.setText(totals, firstTotal, FormatCount(orderedTotal));
    sheet.setText(totals, firstTotal + 1, FormatCount(extraTotal));
    sheet.setText(totals, firstTotal + 2, FormatCount(orderedTotal + extraTotal));
    sheet.setNumber(totals, hardware ? 8 : 9, weightOrPrice);
    if (hardware) {
        // The merged span stops just before the first count column of each layout.
        sheet.merge(CellRange(totals, 1, totals, 3));
        sheet.merge(CellRange(totals, 9, totals, 10));
    } else {
        sheet.merge(CellRange(totals, 1, totals, 4));
    }

    const int remarks = sheet.appendRow();
    sheet.setRowHeight(remarks, 115);
    // The font size covers columns 0 to 9 only; the merge across the whole row follows.
    sheet.setFontSize(CellRange(remarks, 0, remarks, 9), 20);
    sheet.merge(row(remarks));
    sheet.setWordWrap(CellRange(remarks, 0), true);
    sheet.setAlignment(CellRange(remarks, 0), CellAlign::Left);
    sheet.setText(remarks, 0, in.remarks);

    cells.endBulkUpdate();
}

void BuildRequisitionSheet(SheetGrid &sheet, const RequisitionSheetInput &in)
{
    CellGridModel &cells = sheet.cells();
    cells.beginBulkUpdate();

    const QList<LayoutColumn> columns = ResetToLayout(sheet, RequisitionSheetColumns);
    const int last = sheet.columnCount() - 1;
    const auto row = [last](int r) { return CellRange(r, 0, r, last); };

    sheet.setRowHeight(0, 95);
    sheet.merge(row(0));
    sheet.setWordWrap(CellRange(0, 0), true);
    sheet.setAlignment(CellRange(0, 0), CellAlign::Center);
    sheet.setFontSize(row(0), 24);
    sheet.setFontFace(CellRange(0, 0), TitleFace);
    // The title's font size was set across the row before the merge; only the face is set on the
    // merged cell.
    sheet.setText(0, 0, in.companyName + u"\r\n物料领用明细表"_s);

    for (int r = 1; r <= 2; ++r) {
        sheet.appendRow();
        sheet.setRowHeight(r, 30);
        sheet.setFontSize(row(r), 20);
    }
    // Twenty-five spaces separate the four header items in merged row 1.
    const QString gap(25, u' ');
    sheet.merge(row(1));
    sheet.setAlignment(row(1), CellAlign::Left);
    sheet.setText(1, 0,
                  u"工程名称："_s + in.project + gap + u"班组："_s + in.team + gap + u"班组负责人："_s + in.teamLeader
                      + gap + u"制单日期:"_s + in.printedAt);
    for (int c = 0; c < columns.size(); ++c)
        sheet.setText(2, c, columns[c].title);
    sheet.setAlignment(row(2), CellAlign::Center);
    sheet.setCodeText(in.number.trimmed());

    // Serial numbers run without gaps here, unlike the order sheet.
    int serial = 0;
    for (const QStringList &line : in.lines) {
        const int d = sheet.appendRow(QString::number(++serial));
        sheet.setRowHeight(d, 30);
        sheet.setFontSize(row(d), 20);
        sheet.setWordWrap(row(d), true);
        // Fields 0 to 12 of each line fill columns 1 to 13; missing fields print empty, and so
        // does "0".
        for (int c = 1; c <= 13; ++c)
            sheet.setText(d, c, ZeroAsEmpty(c - 1 < line.size() ? line.at(c - 1) : QString()));
    }

    const int totals = sheet.appendRow(TotalsHeading);
    sheet.setRowHeight(totals, 30);
    sheet.merge(CellRange(totals, 1, totals, 4));
    // Column 5 is the layout's sixth column, and its total also prints empty when it is "0".
    sheet.setText(totals, 5, ZeroAsEmpty(in.itemNumTotal));

    cells.endBulkUpdate();
}
