#pragma once

/// How a column of a result list sorts when its header is clicked.
enum class SortKind { None, Integer, Text, DateTime };

/// The sort shared by every result list of the main window: the kind of the last sort and the
/// direction flag, inverted before every sort (true sorts descending, so the first sort after
/// start-up is descending).
struct ListSortState
{
    SortKind kind = SortKind::Text;
    bool descending = false;
};

#include <QStringList>

/// One row of a result list: the texts of its columns and the picture index of its first
/// column (-1: no picture).
struct ReportRow
{
    QStringList texts;
    int image = -1;
};
