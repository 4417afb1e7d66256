#pragma once

#include "printing/sheetbuilders.h"

class CellGrid;
class OrderPage;
class RequisitionPage;
struct AppContext;

// The only places where printing reads the pages (the order page by its stable objectNames, the
// requisition page through its header fields and line model), so that changes inside the pages
// stay out of the sheet builders.

/// The order page's header boxes and order kind as they show now, and its lines.
OrderSheetInput ReadOrderSheetInput(const OrderPage &page, const AppContext &context);
/// The rows of the order grid "高级表格1" (0 when the page has none).
int OrderGridRowCount(const OrderPage &page);
/// The requisition page's chosen number, its boxes "工程名称：", "班组：", "班组负责人：" and the
/// lines of its line model as the grid shows them; the time of printing from the context's clock.
RequisitionSheetInput ReadRequisitionSheetInput(const RequisitionPage &page, const AppContext &context);

/// Every row of a grid, columns 0 to lastColumn.
QList<QStringList> ReadGridRows(const CellGrid &grid, int lastColumn);
