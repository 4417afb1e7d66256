/*
 * Converts typed text to its stored form and inserts one board row through the table's statement
 * builder.
 */
#include "messageboardstore.h"

#include "db/dbsession.h"
#include "background/boardtables.h"
#include "db/sql.h"

using namespace Qt::StringLiterals;

QString MessageTextForStorage(const QString &typed)
{
    QString text = typed;
    // Pairs are replaced first; otherwise each "\r\n" would become "\r<br />".
    text.replace(u"\r\n"_s, u"<br />"_s);
    // The edit box breaks lines with "\n" alone.
    text.replace(u'\n', u"<br />"_s);
    return text;
}

bool StoreBoardMessage(DbSession &db, const QString &name, const QString &timestamp, const QString &text,
                       QString *error)
{
    BoardMessageRow row;
    row.Name = name;
    row.DateReg = timestamp;
    row.MessageText = text;
    // cNo is left out, so the server fills it; the list is built once per run.
    static const QStringList columns = BoardMessageTable.columnsExcept({u"cNo"_s});
    const QString sql = BoardMessageTable.insert(db, row, columns);
    return db.Query(sql, nullptr, error);
}
