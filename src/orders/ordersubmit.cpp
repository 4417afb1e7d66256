/*
 * Builds the texts shown when a line submission ends, appending the lost-connection part only when
 * the run left lines unsubmitted or unknown, or lost its connection.
 */
#include "ordersubmit.h"

#include <QRegularExpression>


using namespace Qt::StringLiterals;

QString SubmitSummaryText(const LineRunSummary &summary)
{
    return u"录入结束！\r\n成功："_s + QString::number(summary.succeeded) + u"\r\n失败："_s
           + QString::number(summary.failed) + u"\r\n已存在："_s + QString::number(summary.alreadyStored)
           + LostLinesText(summary, u"提交录入(&T)"_s);
}

QString LostLinesText(const LineRunSummary &summary, const QString &buttonText)
{
    // All three empty means the run kept its connection, and nothing is added to the summary.
    if (summary.notSubmitted == 0 && summary.unknown == 0 && summary.connectionError.isEmpty())
        return {};
    QString text;
    if (summary.notSubmitted > 0)
        text += u"\r\n未提交："_s + QString::number(summary.notSubmitted);
    if (summary.unknown > 0)
        text += u"\r\n结果未知："_s + QString::number(summary.unknown);
    QString button = buttonText;
    // Removes the accelerator part, e.g. "提交录入(&T)" becomes "提交录入", before the button is quoted.
    button.remove(QRegularExpression(u"\\(&.\\)"_s));
    text += u"\r\n\r\n与数据库服务器的连接中断，标为<未提交>的行没有保存"_s
            + (summary.unknown > 0 ? u"，标为<未知>的行可能已保存"_s : QString())
            + u"。连接恢复后再次点击“"_s + button + u"”即可：已保存的行不会重复保存。"_s;
    if (!summary.connectionError.isEmpty())
        text += u"\r\n"_s + summary.connectionError;
    return text;
}
