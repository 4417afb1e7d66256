#pragma once

#include <QList>
#include <QSet>
#include <QString>

class QCheckBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;
class ReportList;
struct AppContext;

// Pieces the three report pages share: filter controls the wheel cannot change, the two export
// buttons and their files, and the line that says what a report found.

/// The wheel over the control never changes its value (a clerk scrolling the page past it).
void KeepWheelAway(QWidget *control);

/// A date filter: a check box naming it and two date fields (from, to) enabled while it is checked.
struct DateRangeControls
{
    QCheckBox *enabled = nullptr;
    QDateEdit *from = nullptr;
    QDateEdit *to = nullptr;
};
DateRangeControls MakeDateRange(const QString &label, const QString &objectName, QWidget *parent);

/// A push button that never becomes the default button.
QPushButton *MakeReportButton(const QString &text, const QString &objectName, QWidget *parent);

/// The list as a printable sheet with "LtdName", the report's name and its filters in the title;
/// rows in `boldRows` (totals) bold. False when the file cannot be written.
bool SaveListPdf(const ReportList *list, const QString &path, const QString &companyName, const QString &title,
                 const QString &filters, const QString &madeAt, const QSet<int> &boldRows = {});
/// Asks for a file name, writes the PDF and says how it went.
void ExportListPdf(AppContext &context, QWidget *owner, const ReportList *list, const QString &title,
                   const QString &filters, const QSet<int> &boldRows = {});
