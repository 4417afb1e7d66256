#pragma once

#include <QString>

#include "orders/orderlinesworker.h"

inline const QString SubmitStatusColumnTitle = QStringLiteral("录入状态");

/// The message that closes a submission.
QString SubmitSummaryText(const LineRunSummary &summary);
