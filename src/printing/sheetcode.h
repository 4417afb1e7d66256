#pragma once

#include <optional>

#include <QImage>
#include <QString>

/// QR code versions: 1 (21 × 21 modules) to 40 (177 × 177); each holds more than the one before.
constexpr int MinCodeVersion = 1;
constexpr int MaxCodeVersion = 40;

/// The QR code of a text (its UTF-8 bytes, letters and digits packed as the standard allows) at
/// error correction level M and exactly the given version: one pixel per module, black on white,
/// with the four-module quiet zone around it. Nothing when the text is empty, holds a NUL, does
/// not fit that version, or the version is out of range.
std::optional<QImage> MakeQrCode(const QString &text, int version);
