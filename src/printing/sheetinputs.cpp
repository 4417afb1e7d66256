/*
 * Copies the order page and the requisition page into the plain input structs the sheet builders
 * take. Order header texts come from combo boxes found by objectName, so a missing box gives an
 * empty text rather than an error. Requisition values come from the page's own accessors and its
 * line model. Each call takes the page as it shows at that moment, including edits not yet stored.
 */
#include "sheetinputs.h"

#include <QComboBox>

#include "orders/orderpage.h"
#include "requisitions/requisitiongridrules.h"
#include "requisitions/requisitionpage.h"
#include "ui/appcontext.h"
#include "ui/cellgrid.h"

using namespace Qt::StringLiterals;

namespace {

QString BoxText(const QWidget &page, const QString &objectName)
{
    // findChild searches all descendants, so the box may sit anywhere below the page.
    const auto *box = page.findChild<QComboBox *>(objectName);
    return box ? box->currentText() : QString();
}

} // namespace

QList<QStringList> ReadGridRows(const CellGrid &grid, int lastColumn)
{
    QList<QStringList> rows;
    rows.reserve(grid.rowCount());
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList texts;
        // Columns run 0 to lastColumn inclusive; a negative lastColumn gives one empty list per
        // row.
        for (int c = 0; c <= lastColumn; ++c)
            texts.append(grid.text(r, c));
        rows.append(texts);
    }
    return rows;
}

int OrderGridRowCount(const OrderPage &page)
{
    const auto *grid = page.findChild<CellGrid *>(u"高级表格1"_s);
    return grid ? grid->rowCount() : 0;
}

OrderSheetInput ReadOrderSheetInput(const OrderPage &page, const AppContext &context)
{
    OrderSheetInput in;
    in.companyName = context.config.LtdName;
    // Without this box kindIndex stays -1, the value the input struct documents as no kind;
    // currentIndex() is also -1 when nothing is selected.
    if (const auto *kind = page.findChild<QComboBox *>(u"组合框_订单类型"_s)) {
        in.kindIndex = kind->currentIndex();
        in.kindText = kind->currentText();
    }
    in.project = BoxText(page, u"组合框_工程名称"_s);
    in.itemName = BoxText(page, u"组合框_项目名称"_s);
    in.orderNumber = BoxText(page, u"组合框_订单编号"_s);
    in.supplier = BoxText(page, u"组合框_型材厂家"_s);
    in.orderDate = BoxText(page, u"组合框_订货日期"_s);
    in.orderingState = BoxText(page, u"组合框_订货状态"_s);
    in.arrivalContact = BoxText(page, u"组合框_到货联系"_s);
    in.surface = BoxText(page, u"组合框_型材表面处理工艺"_s);
    in.colorCode = BoxText(page, u"组合框_订单颜色编号"_s);
    in.address = BoxText(page, u"组合框_联系地址"_s);
    in.remarks = BoxText(page, u"组合框_订单备注"_s);
    in.lines = page.lines().model().lines();
    return in;
}

RequisitionSheetInput ReadRequisitionSheetInput(const RequisitionPage &page, const AppContext &context)
{
    using Field = RequisitionPage::Field;
    RequisitionSheetInput in;
    in.companyName = context.config.LtdName;
    // The number of the requisition shown is the entry chosen, not text typed over it.
    in.number = page.selectedNumber();
    // These three reads rely on field() returning a box for each field.
    in.project = page.field(Field::ProjectName)->currentText();
    in.team = page.field(Field::ClassName)->currentText();
    in.teamLeader = page.field(Field::PersonRole)->currentText();
    // The time printed is read by people: to the second, without the stored milliseconds.
    in.printedAt = context.clock().toString(u"yyyy-MM-dd hh:mm:ss"_s);
    const RequisitionLineModel &model = page.lines()->model();
    for (const RequisitionLineItem &line : model.lines())
        in.lines << line.cells.mid(RequisitionColumn::ItemName);
    // Only a summary row index above 0 is read; otherwise itemNumTotal stays empty. The total
    // comes from the model's cells at that row, not from the lines list.
    if (const int summary = model.summaryRow(); summary > 0)
        in.itemNumTotal = model.cells().text(summary, RequisitionColumn::ItemNum);
    return in;
}
