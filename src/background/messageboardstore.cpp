#include "messageboardstore.h"

#include "db/dbsession.h"
#include "db/sql.h"

using namespace Qt::StringLiterals;

QString MessageTextForStorage(const QString &typed)
{
    QString text = typed;
    text.replace(u"\r\n"_s, u"<br />"_s);
    // The edit box breaks lines with "\n" alone.
    text.replace(u'\n', u"<br />"_s);
    return text;
}

bool StoreBoardMessage(DbSession &db, const QString &name, const QString &timestamp, const QString &text,
                       QString *error)
{
    const QString sql = Sql(db, u"INSERT INTO House_TblMessageBoard (cName,cDateReg,cMessageText) VALUES (%1,%2,%3);"_s,
                            {name, timestamp, text});
    return db.Query(sql, nullptr, error);
}
