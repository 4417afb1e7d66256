#pragma once

#include <QString>
#include <QStringList>

/// One row of House_TblOrderId.
struct OrderHeader
{
    qint64 No = 0;           ///< cNo, server-assigned
    QString OrderId;         ///< cOrderId
    QString ProjectName;     ///< cProjectName "工程名称"
    QString ProductName;     ///< cProductName "项目名称"
    QString Manufactor;      ///< cManufactor "型材厂家"
    QString DateReg;         ///< cDateReg "订货日期"
    QString Status;          ///< cStatus "订货状态" (free text)
    int OrderStatus = 0;     ///< cOrderStatus, see OrderStatusNames
    int Class = 0;           ///< cClass, see OrderKindNames
    QString Contacts;        ///< cContacts
    QString Address;         ///< cAddress
    QString Color;           ///< cColor
    QString Handle;          ///< cHandle
    QString MakePeople;      ///< cMakePeople
    int New = 0;             ///< cNew, see ReviewStateNames
    QString NewRole;         ///< cNewRole
    QString NewDate;         ///< cNewDate
    QString InputPeople;     ///< cInputPeople
    QString DateStrat;       ///< cDateStrat
    QString Text;            ///< cText
    int DeleteStatus = 0;    ///< cDeleteStatus; above 0 means deleted
    QString DelRole;         ///< cDelRole
    QString DelDate;         ///< cDelDate
};

/// One row of House_TblOrderInfo.
struct OrderLine
{
    qint64 No = 0;           ///< cNo, server-assigned line identifier
    QString OrderId;         ///< cOrderId
    QString ItemId;          ///< cItemId "型材编号"
    QString ItemName;        ///< cItemName "型材名称"
    double Thickness = 0;    ///< cThickness "壁厚要求(mm)"
    double Size = 0;         ///< cSize "订货规格"
    qint64 ItemNum = 0;      ///< cItemNum "订货数量"
    qint64 AttachNum = 0;    ///< cAttachNum "加订数量"
    double Weight = 0;       ///< cWeight "材料米重"; the unit price for hardware orders
    qint64 ToNum = 0;        ///< cToNum "已到数量"
    QString Text;            ///< cText "备注"
};
// Texts and numbers only: a list of thousands of lines grows by moving its block, not each line.
Q_DECLARE_TYPEINFO(OrderLine, Q_RELOCATABLE_TYPE);

/// cClass: kind 1 selects the hardware layout of the order grid.
namespace OrderKind {
enum : int { Aluminium = 0, Hardware = 1, Pvc = 2, Other = 3 };
}
inline const QStringList OrderKindNames = {QStringLiteral("铝合金型材订单"), QStringLiteral("五金配件订单"),
                                           QStringLiteral("塑钢型材订单"), QStringLiteral("其他订单")};

/// cOrderStatus, as the order page lists it and as result lists show it.
inline const QStringList OrderStatusNames = {QStringLiteral("未完成"), QStringLiteral("已完成"),
                                             QStringLiteral("已终止"), QStringLiteral("已作废")};
inline const QStringList OrderStatusListNames = {QStringLiteral("未完成"), QStringLiteral("完成"),
                                                 QStringLiteral("终止"), QStringLiteral("作废")};

/// cNew: state 5 ("已完成") freezes the order.
namespace ReviewState {
enum : int { New = 0, Reviewed = 1, Urgent = 2, Expired = 3, VeryUrgent = 4, Completed = 5 };
}
inline const QStringList ReviewStateNames = {QStringLiteral("新订单"), QStringLiteral("已审核"),
                                             QStringLiteral("加急"),   QStringLiteral("已失效"),
                                             QStringLiteral("加特急"), QStringLiteral("已完成")};

/// Appended to the number of a soft-deleted order in number lists; removed before a number is used.
inline const QString DeletedMark = QStringLiteral(" (已删除)");

/// The number in a number field or list entry with DeletedMark removed.
inline QString RemoveDeletedMark(QString number)
{
    return number.remove(DeletedMark);
}

/// True when a number field's text shows a soft-deleted order (it holds "(已删除)").
inline bool ShowsDeletedOrder(const QString &number)
{
    return number.contains(QStringLiteral("(已删除)"));
}
