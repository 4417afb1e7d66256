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

/// The box after a registration: a new account logs in once an administrator has given it a level.
inline const QString RegisteredText =
    QStringLiteral("注册成功！帐号需要系统管理员设置权限后才能登录。\r\n请牢记注册信息。");

/// The id as stored: every space removed.
QString AccountIdForStorage(const QString &typed);

/// The first rule the input breaks, as the message the window shows; empty when every length
/// and repetition is right. Lengths count GBK bytes after removing spaces.
QString RegistrationRefusal(const RegistrationInput &input);

/// The hint under a password box, where an account's password is chosen.
inline const QString PasswordHintText = QStringLiteral("密码仅限5~20英数字，不能包含特殊符号。");

/// The password rules of registration, also kept when an administrator sets a new password:
/// 5 to 20 bytes without spaces, typed twice alike. The message, or empty when both hold.
QString PasswordRefusal(const QString &password, const QString &repeated);

/// The availability check's length rule (5 to 20 bytes without spaces).
bool AccountIdLengthOk(const QString &typed);
