#pragma once

#include <QString>

/// The 62 characters of the stored-password format; their order is part of the format.
extern const char ScrambleAlphabet[63];

/// Reversible scrambling of the passwords kept in SysConfig.ini and Config.Login.cfg: two
/// alphabet characters per GBK byte, with a random 0..5 mixed in so the same password is
/// stored differently each time. Keeps passwords out of plain sight; it is not encryption.
QString ScramblePassword(const QString &plain);
/// Decodes any text without failing: odd lengths and foreign characters give some text.
QString UnscramblePassword(const QString &stored);
