#pragma once

#include <QString>

#include "orders/orderlinesworker.h"

inline const QString SubmitStatusColumnTitle = QStringLiteral("录入状态");

/// The message that closes a submission.
QString SubmitSummaryText(const LineRunSummary &summary);
/// The lines of a run's summary about a lost connection (counts of lines not submitted and of
/// lines whose outcome is unknown, what to do, the error); empty when the run kept its connection.
/// `buttonText` is the button that stores the rest.
QString LostLinesText(const LineRunSummary &summary, const QString &buttonText);
