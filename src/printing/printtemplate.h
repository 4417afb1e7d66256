#pragma once

#include <array>
#include <optional>

#include <QByteArray>
#include <QString>

#include "base/appconfig.h"

class SheetGrid;

// Print template files: the styling of a sheet (fonts, colours, row heights, column widths and
// the grid's lines), cell by cell, as GBK text encrypted with DES.
//
// Plain text: one line per row, each the concatenation of one record per column followed by "|";
// a record is "size,style,face,column width,row height,background,text colour"; after the rows
// an empty line and the trailer "line width,line colour"; every line ends with "\r\n".
// The record of the cell that prints the sheet's number as a QR code has an eighth field, "QR"
// and the code's version ("QR3"); readers that know only seven fields skip that one record, so a
// file without a code reads everywhere as before.
//
// Encrypted form: the plain bytes prefixed with their length (32-bit little-endian) and padded
// with zero bytes to a multiple of 8, then DES in ECB mode. The key is derived from a password
// text (the setting "TemplateKey"): XOR password byte k into key byte k mod 8, then reverse the
// bit order of each key byte (the key bits are read from the least significant bit).

/// Files larger than this are refused unread (a template of a huge sheet stays far below).
constexpr qint64 MaxTemplateFileSize = 64 * 1024 * 1024;

/// What a page can draw: sizes read from a template are brought into these ranges (font size 0
/// is the sheet's default font; widths, heights and lines in pixels).
namespace TemplateLimits {
constexpr int MinFontSize = 0;
constexpr int MaxFontSize = 200;
constexpr int MaxCellExtent = 2000;
constexpr int MaxLineWidth = 20;
} // namespace TemplateLimits

using DesKey = std::array<unsigned char, 8>;
/// The DES key of a password (its GBK bytes), ready for a standard DES implementation.
DesKey DeriveTemplateKey(const QString &password);

/// Frames and encrypts plain bytes.
QByteArray EncryptTemplateBytes(const QByteArray &plain, const QString &password);
/// Decrypts and unframes; empty when the length is not a positive multiple of 8 or the length
/// prefix does not fit the data.
QByteArray DecryptTemplateBytes(const QByteArray &encrypted, const QString &password);

/// The plain text of a sheet's styling.
QString TemplateText(const SheetGrid &sheet);
/// Applies a template text by position: cells, rows and columns the sheet does not have are
/// ignored; records that do not have seven fields, or eight with a code as the eighth, are
/// skipped; texts, merges and the sheet's shape are never touched. The sheet's code goes where
/// the text puts it (nowhere when it has no code record). False (and nothing changed) when the
/// text is empty or its last line is not a trailer of two fields.
bool ApplyTemplateText(SheetGrid &sheet, const QString &text);

/// Writes a sheet's styling as an encrypted file (replacing it). False when it cannot be written.
bool SaveTemplateFile(const QString &path, const SheetGrid &sheet, const QString &password);
/// The plain text of a template file; nothing when the file is missing, unreadable, too large,
/// empty, damaged or encrypted with another password.
std::optional<QString> ReadTemplateFile(const QString &path, const QString &password);
/// Reads a template file and applies it; false (the sheet unchanged) when it cannot be used.
bool LoadTemplateFile(const QString &path, SheetGrid &sheet, const QString &password);

/// The template folder and the default template of a program directory.
QString TemplateFolder(const QString &programDir);
QString DefaultTemplatePath(const QString &programDir);
