#pragma once

#include "printing/sheetbuilders.h"

class CellGrid;
class OrderPage;
class QWidget;
struct AppContext;

// The only places where printing reads the pages: by the pages' stable objectNames, so that
// changes inside the pages stay out of the sheet builders.

/// The order page's header boxes and order kind as they show now, and its lines.
OrderSheetInput ReadOrderSheetInput(const OrderPage &page, const AppContext &context);
/// The rows of the order grid "高级表格1" (0 when the page has none).
int OrderGridRowCount(const OrderPage &page);
/// The requisition page's number "组合框_领料单_单据编号" (its chosen entry), its boxes
/// "组合框_领料单_工程名", "组合框_领料单_班组名",
/// "组合框_领料单_班组负责人" and grid "高级表格2"; the time of printing from the context's clock.
RequisitionSheetInput ReadRequisitionSheetInput(const QWidget &page, const AppContext &context);

/// Every row of a grid, columns 0 to lastColumn.
QList<QStringList> ReadGridRows(const CellGrid &grid, int lastColumn);
