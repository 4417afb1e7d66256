#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "ui/appcontext.h"
#include "orders/orderlinerun.h"
#include "orders/ordersubmit.h"

struct OrderHeader;
class QWidget;

inline const QString ModifyStatusColumnTitle = QStringLiteral("修改状态");

/// The message that closes a modification.
QString ModifySummaryText(const QString &orderNumber, const LineRunSummary &summary);

/// The box shown before a modification by an account below level 4.
QString ArrivedColumnNoticeText(int level);

/// "修改订单主体信息(&M)": checks the header texts, asks, verifies the account, checks the order
/// and stores the header. `numberText` is the number field as shown (it may carry the deleted
/// mark). Shows every message itself; true when the header was stored.
bool ModifyOrderHeader(AppContext &context, QWidget *owner, const QString &numberText, const OrderHeader &header);
