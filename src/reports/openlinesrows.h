#pragma once

#include <vector>

#include <QSet>

#include "reports/reportstore.h"
#include "ui/reportdata.h"

/// The lists of lines still to arrive as the page shows them, made on the report's worker.
struct OpenLinesRows
{
    /// Each supplier's lines then its subtotal row ("小计"), the grand total ("合计") last.
    std::vector<ReportRow> open;
    std::vector<ReportRow> over;
    QSet<int> totalRows;  ///< the subtotal and total rows of `open`
    size_t suppliers = 0; ///< suppliers with something still to arrive
    OpenLinesTotals grandTotal;
};

/// The rows of both lists, each row's texts in one block.
OpenLinesRows MakeOpenLinesRows(const OpenLinesReport &report);
