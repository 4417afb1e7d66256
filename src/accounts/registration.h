#pragma once

#include <QString>

/// What the registration window's fields hold, as typed.
struct RegistrationInput
{
    QString account;
    QString password;
    QString repeatedPassword;
    QString name;
    QString securityCode;
    QString repeatedCode;
};

/// The id as stored: every space removed.
QString AccountIdForStorage(const QString &typed);

/// The first rule the input breaks, as the message the window shows; empty when every length
/// and repetition is right. Lengths count GBK bytes after removing spaces.
QString RegistrationRefusal(const RegistrationInput &input);

/// The availability check's length rule (5 to 20 bytes without spaces).
bool AccountIdLengthOk(const QString &typed);
