#include "registration.h"

#include "base/texthelpers.h"

namespace {

int bytesWithoutSpaces(const QString &text)
{
    return GbkByteLength(QString(text).remove(u' '));
}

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

QString RegistrationRefusal(const RegistrationInput &in)
{
    if (!AccountIdLengthOk(in.account))
        return QStringLiteral("用户名长度错误！");
    if (!within(in.password, 5, 20))
        return QStringLiteral("密码长度错误！");
    if (in.repeatedPassword != in.password)
        return QStringLiteral("重复输入密码不一致！");
    if (!within(in.name, 4, 12))
        return QStringLiteral("姓名长度输入错误！");
    if (bytesWithoutSpaces(in.securityCode) != 6)
        return QStringLiteral("安全码长度错误！");
    if (in.repeatedCode != in.securityCode)
        return QStringLiteral("重复输入安全码不一致！");
    return {};
}
