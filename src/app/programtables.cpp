/*
 * Gathers each feature's table declaration into one list and derives the name list from it, so the
 * login's table check and the declared tables come from one source.
 */
#include "programtables.h"

#include "accounts/accounttables.h"
#include "background/boardtables.h"
#include "deletion/deletiontables.h"
#include "orders/ordertables.h"
#include "reports/reporttables.h"
#include "requisitions/requisitiontables.h"
#include "search/searchtables.h"

std::vector<TableDeclaration> ProgramTables()
{
    return {AccountTable.declaration(),          OrderTable.declaration(),          OrderLineTable.declaration(),
            EditHistoryTable.declaration(),      DeleteHistoryTable.declaration(),  RequisitionTable.declaration(),
            RequisitionLineTable.declaration(), BoardMessageTable.declaration(),   LineSearchTable.declaration(),
            OrderOpenTable.declaration()};
}

QStringList ProgramTableNames()
{
    QStringList names;
    // The declarations are rebuilt on each call; names keep their ProgramTables() order,
    // duplicates included.
    for (const TableDeclaration &table : ProgramTables())
        names << table.name;
    return names;
}
