/*
 * Looks up each profile code's most recent order line, skipping orders whose class is 1, and
 * collects its name, thickness and metre weight in a hash keyed by code. It sends one query per
 * code.
 */
#include "cutting/cuttingstore.h"

#include "db/dbsession.h"
#include "db/sql.h"

using namespace Qt::StringLiterals;

namespace CuttingStore {

QHash<QString, LatestProfileLine> LatestLines(DbSession &db, const QStringList &codes, QString *error)
{
    QHash<QString, LatestProfileLine> lines;
    for (const QString &code : codes) {
        ResultSet result;
        const QString sql = Sql(db,
                                u"SELECT i.cItemName, i.cThickness, i.cWeight FROM House_TblOrderInfo i "
                                u"JOIN House_TblOrderId o ON o.cOrderId=i.cOrderId "
                                u"WHERE i.cItemId=%1 AND o.cClass<>1 ORDER BY i.cNo DESC LIMIT 1;"_s,
                                {code});
        // If any query fails, lines already read are dropped, so the caller gets all codes or
        // none.
        if (!db.Query(sql, &result, error))
            return {};
        // A code with no matching line is left out of the hash rather than given zeros.
        if (result.NextRow()) {
            LatestProfileLine line;
            result.ReadText(u"cItemName"_s, line.name);
            result.ReadNumber(u"cThickness"_s, line.thickness);
            result.ReadNumber(u"cWeight"_s, line.meterWeight);
            lines.insert(code, line);
        }
    }
    return lines;
}

} // namespace CuttingStore
