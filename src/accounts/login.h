#pragma once

#include <QString>

class DbSession;

enum class LoginOutcome { QueryFailed, NoMatch, Disabled, LevelZero, Success };

/// What the account table says about a typed id and password.
struct LoginCheck
{
    LoginOutcome outcome = LoginOutcome::QueryFailed;
    QString accountId;    ///< cAccId as stored, which may differ from the typed text
    int level = 0;        ///< cLev
    int status = 0;       ///< cStatus
    QString name;         ///< cName
    QString passwordHash; ///< cPwd, kept so that later re-verifications need not hash again
};

/// Reads the row by cAccId and verifies the typed password against its cPwd hash. A disabled
/// account is refused before a level of 0.
LoginCheck CheckLogin(DbSession &db, const QString &account, const QString &password);

/// The login window's texts, one place each.
namespace LoginTexts {
inline const QString EnterAccount = QStringLiteral("请输入登录名。");
inline const QString EnterPassword = QStringLiteral("请输入登录口令。");
inline const QString NoMatch = QStringLiteral("账号不存在或密码错误！");
inline const QString Disabled = QStringLiteral("帐号处于停用状态！");
/// A level of 0: the account was registered and waits for an administrator to give it a level.
inline const QString LevelZero =
    QStringLiteral("帐号尚未设置权限，需要等待系统管理员设置权限后才能登录。\r\n点击确定结束程序！");
}
