#pragma once

#include <QString>

/// Account passwords and security codes are stored as Argon2id hashes, never as typed.
QString HashPassword(const QString &plain);
/// True when the plain text matches the stored hash; false for anything that is not a hash.
bool VerifyPassword(const QString &storedHash, const QString &plain);
