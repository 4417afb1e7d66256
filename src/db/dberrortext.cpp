#include "dberrortext.h"

#include <errmsg.h>
#include <mysqld_error.h>

using namespace Qt::StringLiterals;

namespace {

/// ER_CLIENT_INTERACTION_TIMEOUT: the server ended a connection idle for too long.
constexpr unsigned int InteractionTimeout = 4031;
/// ER_SECURE_TRANSPORT_REQUIRED of MySQL: an unencrypted connection to a server that requires
/// encryption. (MariaDB answers such a login with ER_ACCESS_DENIED_ERROR; DbSession tells the two
/// apart by trying once more with encryption.)
constexpr unsigned int SecureTransportRequired = 3159;

bool mentionsTimeout(const QString &text)
{
    return text.contains(u"timeout"_s, Qt::CaseInsensitive) || text.contains(u"timed out"_s, Qt::CaseInsensitive);
}

/// A connection lost before the server greeted it: the server is starting, stopping or not
/// there ("… at 'handshake: reading initial communication packet' …").
bool duringHandshake(const QString &text)
{
    return text.contains(u"handshake"_s, Qt::CaseInsensitive)
           || text.contains(u"initial communication packet"_s, Qt::CaseInsensitive);
}

} // namespace

bool IsConnectionLostError(unsigned int number)
{
    switch (number) {
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case CR_UNKNOWN_HOST:
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED:
    case ER_CONNECTION_KILLED:
    case ER_SERVER_SHUTDOWN:
    case InteractionTimeout:
        return true;
    default:
        return false;
    }
}

QString TlsRequiredText()
{
    return u"数据库服务器要求加密连接：请在“系统参数设置”的“加密连接”中选择“加密”或“加密并验证服务器证书”"
           u"（SysConfig.ini 的 MySQLSSL），再重新登录。"_s;
}

QString DescribeDbError(unsigned int number, const QString &libraryText)
{
    QString own;
    switch (number) {
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case CR_UNKNOWN_HOST:
        own = mentionsTimeout(libraryText) || libraryText.contains(u"(110)"_s)
                  ? u"连接数据库服务器超时，请检查服务器地址、端口和网络。"_s
                  : u"无法连接到数据库服务器，请检查服务器是否运行、地址和端口是否正确。"_s;
        break;
    case CR_SERVER_GONE_ERROR:
        own = u"与数据库服务器的连接已断开，下一次操作时将重新连接。"_s;
        break;
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED:
        own = duringHandshake(libraryText)
                  ? u"无法连接到数据库服务器，请检查服务器是否运行、地址和端口是否正确。"_s
              : mentionsTimeout(libraryText) ? u"等待数据库服务器回答超时，连接已断开。"_s
                                             : u"执行中与数据库服务器失去连接，下一次操作时将重新连接。"_s;
        break;
    case ER_CONNECTION_KILLED:
        own = u"数据库服务器结束了此连接，下一次操作时将重新连接。"_s;
        break;
    case ER_SERVER_SHUTDOWN:
        own = u"数据库服务器正在关闭，下一次操作时将重新连接。"_s;
        break;
    case InteractionTimeout:
        own = u"连接空闲超时，已被数据库服务器断开，下一次操作时将重新连接。"_s;
        break;
    case ER_LOCK_WAIT_TIMEOUT:
        own = u"等待其他工作站释放数据超时，此操作未完成。"_s;
        break;
    case SecureTransportRequired:
        own = TlsRequiredText();
        break;
    case ER_ACCESS_DENIED_ERROR:
        own = u"数据库服务器拒绝登录：帐号或密码错误，或此帐号不允许从本机连接。"_s;
        break;
    default:
        return libraryText;
    }
    return libraryText.isEmpty() ? own : own + u"\r\n"_s + libraryText;
}
