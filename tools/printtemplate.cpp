// Writes the default print template shipped beside the program: a styled sheet of 60 rows and
// 14 columns whose look suits the order sheets and the requisition sheet alike (a Kai title,
// 12-point cells, thin dark grey lines, column widths that serve all three layouts), with the
// sheet's number as a QR code at the right end of the title row.
//   fenestrix-printtemplate OUT.prnttp
#include <cstdio>

#include <QGuiApplication>

#include "base/appconfig.h"
#include "printing/printtemplate.h"
#include "printing/sheetgrid.h"

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: %s OUT.prnttp\n", argv[0]);
        return 2;
    }

    constexpr int Rows = 60;
    // Widths by position: profile and hardware columns 0-10, requisition columns 0-13.
    const int widths[] = {50, 130, 120, 110, 75, 75, 70, 70, 70, 75, 130, 65, 75, 220};
    constexpr int Columns = int(std::size(widths));
    SheetGrid sheet;
    sheet.setRowCount(Rows);
    sheet.setColumnCount(Columns);
    for (int c = 0; c < Columns; ++c)
        sheet.setColumnWidth(c, widths[c]);
    const CellRange title(0, 0, 0, Columns - 1);
    sheet.setFontFace(title, u"楷体"_s);
    sheet.setFontSize(title, 22);
    sheet.setFontStyle(title, CellFontStyle::Bold);
    sheet.setRowHeight(0, 80);
    const CellRange body(1, 0, Rows - 1, Columns - 1);
    sheet.setFontSize(body, 12);
    for (int r = 1; r < Rows; ++r)
        sheet.setRowHeight(r, 40);
    sheet.setBackColor(CellRange(0, 0, Rows - 1, Columns - 1), RgbNumber(255, 255, 255));
    sheet.setTextColor(CellRange(0, 0, Rows - 1, Columns - 1), RgbNumber(0, 0, 0));
    sheet.setLineWidth(1);
    sheet.setLineColor(RgbNumber(64, 64, 64));
    // Version 2 (25 modules) holds 38 capitals and digits, or 26 other bytes: every number the
    // program makes, at a module size scanners read from paper.
    sheet.setCodeCell(0, 0, 2);

    if (!SaveTemplateFile(args[1], sheet, DefaultTemplateKey)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
