/*
 * Field rules for registration and for new passwords. Every length counts GBK bytes after removing
 * spaces, so a GBK Chinese character counts as two bytes: a two-character name measures 4 and
 * meets the 4 to 12 rule.
 */
#include "registration.h"

#include "base/texthelpers.h"

namespace {

int bytesWithoutSpaces(const QString &text)
{
    return GbkByteLength(QString(text).remove(u' '));
}

// Inclusive on both ends: within(text, 5, 20) accepts 5 and 20 bytes.
bool within(const QString &text, int low, int high)
{
    const int n = bytesWithoutSpaces(text);
    return n >= low && n <= high;
}

} // namespace

QString AccountIdForStorage(const QString &typed)
{
    return QString(typed).remove(u' ');
}

bool AccountIdLengthOk(const QString &typed)
{
    return within(typed, 5, 20);
}

QString PasswordRefusal(const QString &password, const QString &repeated)
{
    if (!within(password, 5, 20))
        return QStringLiteral("密码长度错误！");
    if (repeated != password)
        return QStringLiteral("重复输入密码不一致！");
    return {};
}

QString RegistrationRefusal(const RegistrationInput &in)
{
    if (!AccountIdLengthOk(in.account))
        return QStringLiteral("用户名长度错误！");
    if (const QString password = PasswordRefusal(in.password, in.repeatedPassword); !password.isEmpty())
        return password;
    if (!within(in.name, 4, 12))
        return QStringLiteral("姓名长度输入错误！");
    // Spaces are not counted here, so "12 34 56" passes, but the repetition is compared as typed
    // and must then hold the same spaces.
    if (bytesWithoutSpaces(in.securityCode) != 6)
        return QStringLiteral("安全码长度错误！");
    if (in.repeatedCode != in.securityCode)
        return QStringLiteral("重复输入安全码不一致！");
    return {};
}
