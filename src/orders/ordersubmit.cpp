#include "ordersubmit.h"


using namespace Qt::StringLiterals;

QString SubmitSummaryText(const LineRunSummary &summary)
{
    return u"录入结束！\r\n成功："_s + QString::number(summary.succeeded) + u"\r\n失败："_s
           + QString::number(summary.failed) + u"\r\n已存在："_s + QString::number(summary.alreadyStored);
}
