#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "base/texthelpers.h"

/// One row of House_TblGetItemOrderId: a requisition of materials for one project and team.
struct RequisitionHeader
{
    qint64 No = 0;          ///< cNo, server-assigned
    QString OrderId;        ///< cOrderId, the requisition number ("SD-CKLLD-41")
    QString ProjectName;    ///< cProjectName "工程名称"
    QString ClassName;      ///< cClassName "班组"
    int Class = 0;          ///< cClass, written as 0
    QString PersonRole;     ///< cPersonRole "班组负责人"
    QString MakeRole;       ///< cMakeRole "制单人"
    QString DateReg;        ///< cDateReg, the document date typed or picked at creation
    QString MakeDate;       ///< cMakeDate, the moment of creation; shown as "制单日期" when loaded
    int Status = 0;         ///< cStatus, written as 0
    QString Text;           ///< cText "备注"
};

/// One row of House_TblGetItemOrderInfo: one part drawn, with up to five draws and a supplement.
struct RequisitionLine
{
    qint64 No = 0;          ///< cNo, server-assigned line identifier
    QString OrderId;        ///< cOrderId
    QString ItemName;       ///< cItemName "配件名称"
    QString ItemId;         ///< cItemId "配件编号"
    double Size = 0;        ///< cSize "规格"
    int WorkAddr = 0;       ///< cWorkAddr: 0 workshop, 1 site, 2 (or above) either
    qint64 ItemNum = 0;     ///< cItemNum "应领数量"
    qint64 Draws[6] = {};   ///< c1st .. c5th, c6th ("补领")
    QString DateReg;        ///< cDateReg, when the line was stored; lines load in its order
    QString Text;           ///< cText "备注"

    WideCount drawnTotal() const
    {
        return WideCount(Draws[0]) + Draws[1] + Draws[2] + Draws[3] + Draws[4] + Draws[5];
    }
};
