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

#include <initializer_list>

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

/// The texts of a result-list row in one block of memory: every cell as its length (two UTF-16
/// units) followed by its characters, all in one QString, so that a row of any number of cells
/// costs one allocation. A cell is read back as a new QString (or a view while the row lives).
/// Built like a QStringList (`texts << a << b`, or from a list); the stores also append cells
/// straight from the server's UTF-8 bytes.
class ReportRowTexts
{
public:
    ReportRowTexts() = default;
    ReportRowTexts(const QStringList &texts);
    ReportRowTexts(std::initializer_list<QString> texts);

    ReportRowTexts &operator<<(QStringView text) { return append(text); }
    ReportRowTexts &append(QStringView text);
    /// Appends a cell given as UTF-8 (the bytes of a result's cell); malformed bytes read as
    /// QString::fromUtf8 reads them.
    ReportRowTexts &appendUtf8(QByteArrayView bytes);
    /// Room for `cells` cells of `characters` UTF-16 units (or UTF-8 bytes) in all, so that a row
    /// built cell by cell still takes one allocation; squeeze() gives back what was not used.
    void reserve(qsizetype cells, qsizetype characters = 0);
    void squeeze() { m_data.squeeze(); }

    qsizetype size() const { return m_count; }
    qsizetype count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    /// The cell's text; empty for a cell the row does not have.
    QString value(qsizetype cell) const { return view(cell).toString(); }
    QString at(qsizetype cell) const { return value(cell); }
    QString operator[](qsizetype cell) const { return value(cell); }
    QStringView view(qsizetype cell) const;
    QStringList toList() const;
    operator QStringList() const { return toList(); }

    bool operator==(const ReportRowTexts &other) const
    {
        return m_count == other.m_count && m_data == other.m_data;
    }

private:
    QString m_data;
    int m_count = 0;
};

/// One row of a result list: the texts of its columns and the picture index of its first
/// column (-1: no picture).
struct ReportRow
{
    ReportRowTexts texts;
    int image = -1;
};
