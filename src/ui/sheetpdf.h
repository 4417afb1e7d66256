#pragma once

#include <QByteArray>
#include <QList>
#include <QPageLayout>
#include <QString>

#include "ui/cellgridrenderer.h"

// PDF files of sheets whose text reads back as printed.
//
// Qt's PDF writer maps each embedded glyph back to the lowest code point the font draws with it.
// A CJK face draws an ideograph and its Kangxi radical with one glyph, so "工" comes back as
// "⼯" (U+2F2F); a space comes back as a tab; characters beyond the BMP (emoji) and glyphs of no
// code point come back as nothing at all. WriteSheetPdf paints the sheet as PaintSheet does
// and then writes the PDF's ToUnicode maps anew from the texts the sheet holds.

/// Writes the sheet on pages of `layout` (its margins are ignored: the sheet's own settings
/// place it) with the pictures over their cells. False when nothing could be written.
bool WriteSheetPdf(const QString &path, const CellGridModel &model, const SheetPageSettings &settings,
                   const QPageLayout &layout, const QList<CellPicture> &pictures = {});

/// A text as a sheet paints it, with the font it is painted in.
struct ShownText
{
    QString text;
    QFont font;
};

/// The texts a sheet prints, in the order PaintSheet paints them (row by row, each merge once).
QList<ShownText> SheetShownTexts(const CellGridModel &model);

/// Rewrites the ToUnicode maps of a PDF made by Qt's writer so that every glyph used reads as
/// the character of `shown` it was drawn for (fonts are matched by their PostScript names). A
/// glyph drawn for none of them keeps its mapping; the box of a character no font has reads as
/// U+FFFD, so that it never disappears from the text. Returns the PDF unchanged when its
/// structure is not the one Qt writes.
QByteArray CorrectPdfTextMaps(const QByteArray &pdf, const QList<ShownText> &shown);
