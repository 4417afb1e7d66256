#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "orders/orderlinemodel.h"

class SheetGrid;

/// What the order page shows when its print button is pressed.
struct OrderSheetInput
{
    QString companyName;        ///< "LtdName" of SysConfig.ini
    int kindIndex = -1;         ///< "订单类型:" item: 0 profile, 1 hardware, 2 PVC, 3 other; -1 none
    QString kindText;           ///< the selected item's text
    QString project;            ///< "工程名称:"
    QString itemName;           ///< "项目名称:"
    QString orderNumber;        ///< "订单编号:"
    QString supplier;           ///< "型材厂家:"
    QString orderDate;          ///< "订货日期:"
    QString orderingState;      ///< "订货状态:"
    QString arrivalContact;     ///< "到货联系:"
    QString surface;            ///< "型材表面处理:"
    QString colorCode;          ///< "颜色编号:"
    QString address;            ///< "联系地址:"
    QString remarks;            ///< "订单备注:"
    /// The order's lines as the page shows them (OrderLineModel::lines()), top down, edits not
    /// yet stored included; each prints under its row number on the page.
    QList<OrderLineItem> lines;
};

/// What the requisition page shows when its print button is pressed.
struct RequisitionSheetInput
{
    QString companyName;
    QString number;             ///< the entry chosen in "领料单编号：" (printed as the QR code)
    QString project;            ///< "工程名称："
    QString team;               ///< "班组："
    QString teamLeader;         ///< "班组负责人："
    QString printedAt;          ///< the time of printing, "yyyy-MM-dd hh:mm:ss"
    /// The requisition's lines as the grid shows them, top down (not its summary row): each
    /// line's texts of columns 1 to 13, name to remarks.
    QList<QStringList> lines;
    /// The summary row's total of "应领数量" as shown; empty when the grid has no summary row.
    QString itemNumTotal;
};

/// The column layouts: one line per column, title and width separated by a blank.
extern const QString ProfileSheetColumns;
extern const QString HardwareSheetColumns;
extern const QString RequisitionSheetColumns;

/// Lays out the profile order sheet (aluminium, PVC and other orders) or the hardware order sheet
/// (kind 1) from the order page's header texts and lines; nothing when no kind is selected. Each sheet keeps its
/// number for the QR code the template may place.
void BuildOrderSheet(SheetGrid &sheet, const OrderSheetInput &input);
/// Lays out the requisition sheet.
void BuildRequisitionSheet(SheetGrid &sheet, const RequisitionSheetInput &input);
