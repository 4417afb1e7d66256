#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "base/textblock.h"

/// What a column of a grid takes.
enum class ValueKind {
    Text,     ///< anything
    Quantity, ///< a count: blank, or a text that begins with a whole number ("12", "12根")
    Number,   ///< a measure or price: blank, or a text that begins with a number ("6.5", "6米")
};

/// A column of a grid that pasted or imported cells can go to.
struct TargetColumn
{
    int column = 0;     ///< the grid column
    QString title;      ///< as the grid's title row shows it
    QStringList names;  ///< other headings that mean this column ("名称", "编号", "数量" …)
    ValueKind kind = ValueKind::Text;
};

/// A heading text as it is compared: blanks, brackets with what they hold ("(mm)", "（根）"),
/// colons and letter case do not count.
QString NormalisedHeading(const QString &heading);

/// For each cell of a heading row, the index into `targets` of the column it names, or -1. A
/// target is named by its title or one of its names (compared as NormalisedHeading); each target
/// is taken by the first cell naming it.
QList<int> MatchHeading(const QStringList &heading, const QList<TargetColumn> &targets);

/// True when the row names columns: at least one cell names a target, and at least half of its
/// non-empty cells do.
bool IsHeadingRow(const QStringList &row, const QList<TargetColumn> &targets);

/// The heading row among the first rows of a block (the one naming the most targets), or -1 when
/// none of the first `scan` rows is a heading.
int FindHeadingRow(const TextBlock &block, const QList<TargetColumn> &targets, int scan = 10);

/// Why a value cannot go into a column of this kind; empty when it can ("数量不是数字：abc").
QString ValueProblem(const QString &text, ValueKind kind, const QString &title);
