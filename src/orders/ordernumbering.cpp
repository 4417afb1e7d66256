/*
 * Decides whether the number field keeps its order's number and, when not, builds the proposed
 * number from the prefix, the project initials and the sequence after the newest stored order.
 */
#include "ordernumbering.h"

#include "db/dbsession.h"
#include "base/texthelpers.h"
#include "orders/orderstore.h"
#include "orders/ordertypes.h"

bool NumberIsListed(const QString &fieldText, const QStringList &listEntries)
{
    const QString number = RemoveDeletedMark(fieldText);
    for (const QString &entry : listEntries) {
        if (RemoveDeletedMark(entry) == number)
            return true;
    }
    return false;
}

QString ProposeOrderNumber(const QString &prefix, const QString &projectName, std::optional<qint64> newestNo)
{
    QString number = prefix + u'-' + MakeProjectInitials(projectName) + u'-';
    // Prefix "SD" with newest 41 gives "SD-<initials>-42"; an unread newest leaves
    // "SD-<initials>-".
    if (newestNo)
        number += QString::number(*newestNo + 1);
    return number;
}

std::optional<qint64> ReadNewestOrderNo(DbSession &db)
{
    const OrderStore::Newest newest = OrderStore::NewestOrder(db);
    if (!newest.queryOk)
        return std::nullopt;
    // An empty table gives 0, so the first proposal ends in 1.
    return newest.no.value_or(0);
}

std::optional<QString> SuggestOrderNumber(DbSession &db, const QString &prefix, const QString &projectName,
                                          const QString &numberText, const QStringList &listEntries)
{
    // Checked first, so a kept number costs no query.
    if (NumberIsListed(numberText, listEntries))
        return std::nullopt;
    return ProposeOrderNumber(prefix, projectName, ReadNewestOrderNo(db));
}
