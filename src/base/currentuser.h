#pragma once

#include <QString>

/// The account logged in; replaced by every successful login.
struct CurrentUser
{
    QString AccountId;
    QString Password;     ///< as typed at login, kept to re-verify the account before guarded changes
    QString PasswordHash; ///< the stored hash verified at login
    QString Name;
    int Level = 0;        ///< AccountLevel
    bool isLoggedIn() const { return !AccountId.isEmpty(); }
};
