#include "edithistory.h"

#include "db/dbsession.h"

QString EditHistoryLines(ResultSet &lines)
{
    const QString separator = QStringLiteral(" | ");
    QString text;
    for (quint64 i = 0; i < lines.RowCount(); ++i, lines.NextRow()) {
        text += lines.text(QStringLiteral("cItemName")) + separator + lines.text(QStringLiteral("cItemId"))
                + separator + lines.text(QStringLiteral("cSize")) + separator
                + lines.text(QStringLiteral("cItemNum")) + separator + lines.text(QStringLiteral("cAttachNum"))
                + separator + lines.text(QStringLiteral("cToNum")) + QStringLiteral(" | \r\n");
    }
    return text;
}

QString MakeEditHistoryText(const QString &linesBefore, const QString &linesAfter)
{
    return EditHistoryTitle + linesBefore + QStringLiteral("修改为：\r\n") + EditHistoryTitle + linesAfter;
}
