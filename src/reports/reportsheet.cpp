/*
 * Lays out a report as a cell grid for printing. Row 0 holds the title, merged across all columns
 * and centred. Row 1 holds the filters and time, row 2 the grey bold headers, and data starts at
 * row 3. WriteReportPdf builds that grid and writes it as a landscape A4 PDF.
 */
#include "reportsheet.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>

#include "ui/cellgridmodel.h"
#include "ui/cellgridrenderer.h"
#include "ui/sheetpdf.h"

using namespace Qt::StringLiterals;

void BuildReportSheet(CellGridModel &cells, const ReportSheetInput &in)
{
    // At least one column, so last is never negative and the merges below stay valid with no
    // headers.
    const int columns = std::max<int>(1, int(in.headers.size()));
    constexpr int FirstRow = 3;
    cells.beginBulkUpdate();
    cells.reset(FirstRow + int(in.rows.size()), columns);
    for (int c = 0; c < columns; ++c)
        cells.setColumnWidth(c, c < in.widths.size() ? in.widths[c] : 100);
    const int last = columns - 1;

    const QString company = in.companyName.trimmed();
    // A blank company name leaves just the title, without the two separating spaces.
    cells.setText(0, 0, company.isEmpty() ? in.title : company + u"  "_s + in.title);
    cells.mergeCells({0, 0, 0, last});
    cells.setFontSize({0, 0, 0, last}, 16);
    cells.setFontStyle({0, 0, 0, last}, CellFontStyle::Bold);
    cells.setAlignment({0, 0, 0, last}, CellAlign::Center);
    cells.setRowHeight(0, 40);

    // The time is added only when madeAt is not empty.
    cells.setText(1, 0, u"条件："_s + in.filters + (in.madeAt.isEmpty() ? QString() : u"    制表时间："_s + in.madeAt));
    cells.mergeCells({1, 0, 1, last});
    cells.setFontSize({1, 0, 1, last}, 9);
    cells.setRowHeight(1, 26);

    cells.setRowTexts(2, in.headers);
    cells.setFontStyle({2, 0, 2, last}, CellFontStyle::Bold);
    cells.setBackColor({2, 0, 2, last}, RgbNumber(230, 230, 230));
    cells.setAlignment({2, 0, 2, last}, CellAlign::Center);
    cells.setRowHeight(2, 26);

    for (int r = 0; r < in.rows.size(); ++r) {
        cells.setRowTexts(FirstRow + r, in.rows[r]);
        cells.setRowHeight(FirstRow + r, 24);
        // boldRows counts from the first data row, so bold row 0 styles sheet row 3.
        if (in.boldRows.contains(r))
            cells.setFontStyle({FirstRow + r, 0, FirstRow + r, last}, CellFontStyle::Bold);
    }
    cells.endBulkUpdate();
}

bool WriteReportPdf(const QString &path, const ReportSheetInput &input)
{
    CellGridModel cells;
    // Success needs the writer to report success and the written file to be non-empty.
    BuildReportSheet(cells, input);
    // The sheet writer the printed sheets use: the PDF's text reads back as shown.
    return WriteSheetPdf(path, cells, SheetPageSettings{100, 100, 100, 100, 0, 0, 0},
                         QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()))
           && QFileInfo(path).size() > 0;
}
