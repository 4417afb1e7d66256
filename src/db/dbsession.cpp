#include "dbsession.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include "base/texthelpers.h"
#include "db/dberrortext.h"

namespace {

/// Adds STRICT_ALL_TABLES to the session's mode and keeps the rest (an empty mode gives no
/// leading comma). Neither quotes of names nor || are used, so any mode of the server reads it.
constexpr const char *StrictModeStatement =
    "SET SESSION sql_mode=CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'STRICT_ALL_TABLES')";

void ensureLibraryInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

/// Reads a number from a cell's bytes with `read` (ReadLeadingInt or ReadLeadingNumber).
/// Those stop at the first character that is no blank, sign, digit, point or exponent, all
/// ASCII, so widening each byte gives the same result as decoding the UTF-8: a multi-byte
/// character stops the reading either way. Short cells are widened on the stack.
template<typename Read> auto readNumberBytes(QByteArrayView bytes, Read read)
{
    constexpr qsizetype StackSize = 64;
    if (bytes.size() > StackSize)
        return read(QString::fromLatin1(bytes));
    char16_t wide[StackSize];
    for (qsizetype i = 0; i < bytes.size(); ++i)
        wide[i] = static_cast<unsigned char>(bytes[i]);
    return read(QStringView(wide, bytes.size()));
}

auto orNull(const QByteArray &bytes)
{
    return bytes.isEmpty() ? nullptr : bytes.constData();
}

/// Errors after which the connection's server is gone (or no longer serves: a cluster node
/// that lost its quorum answers "unknown command").
bool isServerLost(unsigned int error)
{
    return error == ER_UNKNOWN_COM_ERROR || IsConnectionLostError(error);
}

/// Statements that may follow a transaction lost with its server: they end or replace it.
bool endsLostTransaction(const QString &sql)
{
    const QString head = sql.trimmed().left(17).toUpper();
    return head.startsWith(QStringLiteral("ROLLBACK")) || head.startsWith(QStringLiteral("BEGIN"))
           || head.startsWith(QStringLiteral("START TRANSACTION"));
}

/// Statements that may be sent again on a new connection after the first was lost: they read,
/// or start a transaction (the lost connection's transaction is gone either way). A reading of
/// what the lost connection itself did (its last id, its changed rows, its variables) is not.
bool isRepeatable(const QString &sql)
{
    const QString head = sql.trimmed().left(17).toUpper();
    if (head.startsWith(QStringLiteral("BEGIN")) || head.startsWith(QStringLiteral("START TRANSACTION")))
        return true;
    if (!head.startsWith(QStringLiteral("SELECT")) && !head.startsWith(QStringLiteral("SHOW")))
        return false;
    for (const char *own : {"LAST_INSERT_ID", "ROW_COUNT", "FOUND_ROWS", "@"}) {
        if (sql.contains(QLatin1StringView(own), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

/// The index of the first column of that name (exact, case-sensitive), -1 for none.
int indexOfColumn(const std::vector<QByteArray> &columns, const QString &column)
{
    const QByteArray name = column.toUtf8();
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] == name)
            return static_cast<int>(i);
    }
    return -1;
}

/// The names of a result's columns.
std::vector<QByteArray> columnsOf(MYSQL_RES *result)
{
    const unsigned int count = mysql_num_fields(result);
    MYSQL_FIELD *fields = mysql_fetch_fields(result);
    std::vector<QByteArray> columns;
    columns.reserve(count);
    for (unsigned int i = 0; i < count; ++i)
        columns.emplace_back(fields[i].name, static_cast<qsizetype>(fields[i].name_length));
    return columns;
}

} // namespace

ResultSet::ResultSet() = default;

ResultSet::ResultSet(st_mysql_res *result)
    : m_result(result)
{
    if (!m_result)
        return;
    m_columns = columnsOf(m_result);
    m_lengths.resize(m_columns.size());
    m_rowCount = mysql_num_rows(m_result);
    if (m_rowCount > 0)
        fetchRow();
}

void ResultSet::fetchRow()
{
    // Row pointers stay valid in the stored result until it is freed; the lengths array is
    // reused by the library for every row, so the lengths are copied.
    MYSQL_ROW row = mysql_fetch_row(m_result);
    const unsigned long *lengths = row ? mysql_fetch_lengths(m_result) : nullptr;
    if (!row || !lengths)
        return; // keeps the row before (the stored result has no more)
    m_row = row;
    std::copy(lengths, lengths + m_lengths.size(), m_lengths.begin());
}

ResultSet::ResultSet(ResultSet &&other) noexcept
{
    *this = std::move(other);
}

ResultSet &ResultSet::operator=(ResultSet &&other) noexcept
{
    if (this != &other) {
        Free();
        m_result = std::exchange(other.m_result, nullptr);
        m_columns = std::move(other.m_columns);
        m_rowCount = std::exchange(other.m_rowCount, 0);
        m_row = std::exchange(other.m_row, nullptr);
        m_lengths = std::move(other.m_lengths);
        m_cursor = std::exchange(other.m_cursor, 0);
    }
    return *this;
}

ResultSet::~ResultSet()
{
    Free();
}

quint64 ResultSet::RowCount() const
{
    return m_rowCount;
}

bool ResultSet::NextRow()
{
    if (m_cursor >= m_rowCount)
        return false;
    ++m_cursor;
    if (m_cursor < m_rowCount)
        fetchRow();
    return true;
}


int ResultSet::columnIndex(const QString &column) const
{
    return indexOfColumn(m_columns, column);
}

bool ResultSet::cell(const QString &column, const char *&data, unsigned long &length) const
{
    if (!m_row)
        return false;
    const int index = columnIndex(column);
    if (index < 0)
        return false;
    data = m_row[index];
    length = data ? m_lengths[static_cast<size_t>(index)] : 0;
    return true;
}

bool ResultSet::ReadText(const QString &column, QString &value) const
{
    const char *data = nullptr;
    unsigned long length = 0;
    if (!cell(column, data, length))
        return false;
    value = data ? QString::fromUtf8(data, static_cast<qsizetype>(length)) : QString();
    return true;
}

bool ResultSet::ReadInt(const QString &column, qint64 &value) const
{
    const char *data = nullptr;
    unsigned long length = 0;
    if (!cell(column, data, length))
        return false;
    value = data ? readNumberBytes(QByteArrayView(data, static_cast<qsizetype>(length)), ReadLeadingInt) : 0;
    return true;
}

bool ResultSet::ReadInt(const QString &column, int &value) const
{
    qint64 wide = value;
    if (!ReadInt(column, wide))
        return false;
    value = static_cast<int>(wide);
    return true;
}

bool ResultSet::ReadNumber(const QString &column, double &value) const
{
    const char *data = nullptr;
    unsigned long length = 0;
    if (!cell(column, data, length))
        return false;
    value = data ? readNumberBytes(QByteArrayView(data, static_cast<qsizetype>(length)), ReadLeadingNumber) : 0.0;
    return true;
}

void ResultSet::Free()
{
    if (m_result)
        mysql_free_result(m_result);
    m_result = nullptr;
    m_columns.clear();
    m_rowCount = 0;
    m_row = nullptr;
    m_lengths.clear();
    m_cursor = 0;
}

QStringList ResultSet::columnNames() const
{
    QStringList names;
    for (const QByteArray &name : m_columns)
        names << QString::fromUtf8(name);
    return names;
}

QString ResultSet::textAt(int index) const
{
    return QString::fromUtf8(bytesAt(index));
}

namespace {

qint64 readIntegerCell(QByteArrayView bytes)
{
    // Integer columns hold plain digits: short ones are read directly (the value
    // ReadLeadingInt gives, which cannot overflow in 18 digits), anything else through it.
    if (!bytes.isEmpty() && bytes.size() <= 18) {
        qint64 value = 0;
        for (const char c : bytes) {
            if (c < '0' || c > '9')
                return readNumberBytes(bytes, ReadLeadingInt);
            value = value * 10 + (c - '0');
        }
        return value;
    }
    return readNumberBytes(bytes, ReadLeadingInt);
}

} // namespace

qint64 ResultSet::integerAt(int index) const
{
    return readIntegerCell(bytesAt(index));
}

double ResultSet::numberAt(int index) const
{
    return readNumberBytes(bytesAt(index), ReadLeadingNumber);
}

RowStream::RowStream(st_mysql_res *result)
    : m_result(result)
    , m_columns(columnsOf(result))
    , m_columnCount(static_cast<unsigned int>(m_columns.size()))
{
}

int RowStream::columnIndexOf(const QString &column) const
{
    return indexOfColumn(m_columns, column);
}

bool RowStream::next()
{
    m_row = mysql_fetch_row(m_result);
    m_lengths = m_row ? mysql_fetch_lengths(m_result) : nullptr;
    if (!m_lengths)
        m_row = nullptr;
    return m_row != nullptr;
}

QString RowStream::textAt(int index) const
{
    return QString::fromUtf8(bytesAt(index));
}

qint64 RowStream::integerAt(int index) const
{
    return readIntegerCell(bytesAt(index));
}

double RowStream::numberAt(int index) const
{
    return readNumberBytes(bytesAt(index), ReadLeadingNumber);
}

QString ResultSet::text(const QString &column) const
{
    QString value;
    ReadText(column, value);
    return value;
}

qint64 ResultSet::integer(const QString &column) const
{
    qint64 value = 0;
    ReadInt(column, value);
    return value;
}

double ResultSet::number(const QString &column) const
{
    double value = 0.0;
    ReadNumber(column, value);
    return value;
}

DbSession::DbSession()
{
    ensureLibraryInitialised();
}

DbSession::~DbSession()
{
    Close();
}

bool DbSession::Connect(const QString &address, const QString &user, const QString &password,
                        const QString &database, int port)
{
    std::lock_guard guard(m_mutex);
    Close();
    m_servers.clear();
    m_failOverPending = false;
    m_transactionLost = false;
    m_user = user.toUtf8();
    m_password = password.toUtf8();
    m_database = database.toUtf8();
    // A single address is kept as written (a name, an address, an IPv6 literal with its colons);
    // it is the list's only entry, connected again after a loss as a node would be.
    const QStringList entries = address.contains(u',') ? address.split(u',', Qt::SkipEmptyParts) : QStringList();
    if (entries.isEmpty())
        m_servers.push_back({address.toUtf8(), static_cast<unsigned int>(port)});
    for (QString entry : entries) {
        entry = entry.trimmed();
        if (entry.isEmpty())
            continue;
        Server server{entry.toUtf8(), static_cast<unsigned int>(port)};
        const qsizetype colon = entry.lastIndexOf(u':');
        bool numeric = false;
        const uint ownPort = colon > 0 ? entry.mid(colon + 1).toUInt(&numeric) : 0;
        if (numeric && entry.count(u':') == 1 && ownPort > 0 && ownPort < 65536)
            server = {entry.left(colon).toUtf8(), ownPort};
        m_servers.push_back(server);
    }
    for (size_t i = 0; i < m_servers.size(); ++i) {
        if ((m_mysql = open(m_servers[i]))) {
            m_current = i;
            noteServerStatus();
            return true;
        }
    }
    return false;
}

void DbSession::setTls(int mode, const QString &caFile)
{
    std::lock_guard guard(m_mutex);
    m_tlsMode = std::clamp(mode, 0, 2);
    m_tlsCa = caFile.toUtf8();
}

st_mysql *DbSession::open(const Server &server)
{
    if (m_tlsMode == 2 && m_tlsCa.isEmpty()) {
        m_lastError = QStringLiteral("未设置验证服务器证书的CA证书文件（MySQLSSLCA）。");
        return nullptr;
    }
    MYSQL *mysql = mysql_init(nullptr);
    if (!mysql)
        return nullptr;
    if (m_tlsMode > 0) {
        const my_bool required = 1;
        const my_bool verify = m_tlsMode == 2;
        mysql_options(mysql, MYSQL_OPT_SSL_ENFORCE, &required);
        mysql_options(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
        if (m_tlsMode == 2)
            mysql_options(mysql, MYSQL_OPT_SSL_CA, m_tlsCa.constData());
    }
    // The character set is set before connecting so that escaping knows it.
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const unsigned int connectTimeout = 10;
    mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    // Every connection writes strictly, whatever the server's own mode: a value a column cannot
    // hold (a text too long, a number that is none) is refused instead of being cut or turned
    // into 0 with a mere warning. The server's other modes stay. It runs as part of every
    // connect, the ones after a lost connection included; a server that refuses it refuses the
    // connection.
    mysql_options(mysql, MYSQL_INIT_COMMAND, StrictModeStatement);
    if (!mysql_real_connect(mysql, orNull(server.host), orNull(m_user), orNull(m_password), orNull(m_database),
                            server.port, nullptr, 0)) {
        const QString error = QString::fromUtf8(mysql_error(mysql));
        m_lastErrorNumber = mysql_errno(mysql);
        mysql_close(mysql);
        if (!error.isEmpty())
            m_lastError = DescribeDbError(m_lastErrorNumber, error);
        if (m_lastErrorNumber == ER_ACCESS_DENIED_ERROR && m_tlsMode == 0 && acceptsEncrypted(server))
            m_lastError = TlsRequiredText() + QStringLiteral("\r\n") + error;
        return nullptr;
    }
    // Without verification the library falls back to a plain connection when the server offers
    // no TLS; a connection that must be encrypted is refused here instead.
    if (m_tlsMode > 0 && !mysql_get_ssl_cipher(mysql)) {
        m_lastError = QStringLiteral("数据库服务器不支持加密连接（MySQLSSL）。");
        mysql_close(mysql);
        return nullptr;
    }
    return mysql;
}

bool DbSession::acceptsEncrypted(const Server &server) const
{
    MYSQL *mysql = mysql_init(nullptr);
    if (!mysql)
        return false;
    const my_bool required = 1;
    const my_bool verify = 0;
    mysql_options(mysql, MYSQL_OPT_SSL_ENFORCE, &required);
    mysql_options(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const unsigned int connectTimeout = 10;
    mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    const bool accepted = mysql_real_connect(mysql, orNull(server.host), orNull(m_user), orNull(m_password),
                                             orNull(m_database), server.port, nullptr, 0)
                          && mysql_get_ssl_cipher(mysql);
    mysql_close(mysql);
    return accepted;
}

void DbSession::Close()
{
    std::lock_guard guard(m_mutex);
    if (m_mysql)
        mysql_close(m_mysql);
    m_mysql = nullptr;
    m_failOverPending = false;
    m_transactionLost = false;
}

bool DbSession::Execute(const QString &sql)
{
    std::lock_guard guard(m_mutex);
    if (m_transactionLost) {
        if (!endsLostTransaction(sql)) {
            m_lastError = LostTransactionText();
            m_lastErrorNumber = CR_SERVER_LOST;
            return false;
        }
        m_transactionLost = false;
        // The server dropped the lost transaction with its connection: rolling it back needs no
        // server, and must end it even while none answers.
        if (m_failOverPending && sql.trimmed().startsWith(QStringLiteral("ROLLBACK"), Qt::CaseInsensitive))
            return true;
    }
    if (m_failOverPending && !failOver())
        return false;
    if (!m_mysql) {
        m_lastErrorNumber = CR_SERVER_GONE_ERROR;
        m_lastError = DescribeDbError(m_lastErrorNumber, QStringLiteral("MySQL server has gone away"));
        return false;
    }
    const bool wasInTransaction = inTransaction();
    const QByteArray bytes = sql.toUtf8();
    if (mysql_real_query(m_mysql, bytes.constData(), static_cast<unsigned long>(bytes.size())) == 0) {
        noteServerStatus();
        return true;
    }
    rememberError();
    noteFailure(wasInTransaction);
    noteServerStatus();
    // A statement that changes nothing, outside a transaction, is simply sent again once the
    // session has connected again: after a restart of the server the first reading (the
    // keep-alive's above all) finds it back instead of failing. A change is never sent twice.
    if (!m_failOverPending || wasInTransaction || !isRepeatable(sql) || !failOver())
        return false;
    if (mysql_real_query(m_mysql, bytes.constData(), static_cast<unsigned long>(bytes.size())) == 0) {
        noteServerStatus();
        return true;
    }
    rememberError();
    noteFailure(false);
    return false;
}

void DbSession::noteServerStatus()
{
    unsigned int status = 0;
    if (!m_mysql || mariadb_get_infov(m_mysql, MARIADB_CONNECTION_SERVER_STATUS, &status) != 0)
        return;
    m_noBackslashEscapes.store((status & SERVER_STATUS_NO_BACKSLASH_ESCAPES) != 0, std::memory_order_relaxed);
}

bool DbSession::inTransaction() const
{
    if (m_servers.empty() || !m_mysql)
        return false;
    unsigned int status = 0;
    if (mariadb_get_infov(m_mysql, MARIADB_CONNECTION_SERVER_STATUS, &status) != 0)
        return false;
    return (status & SERVER_STATUS_IN_TRANS) != 0;
}

void DbSession::noteFailure(bool wasInTransaction)
{
    if (m_servers.empty() || !m_mysql || !isServerLost(mysql_errno(m_mysql)))
        return;
    m_failOverPending = true;
    m_transactionLost = m_transactionLost || wasInTransaction;
}

bool DbSession::failOver()
{
    // The lost handle stays until a new connection is made, so the session still counts as
    // open (the keep-alive goes on asking) while no server answers.
    const size_t count = m_servers.size();
    for (size_t step = 1; step <= count; ++step) {
        const size_t index = (m_current + step) % count;
        if (st_mysql *fresh = open(m_servers[index])) {
            if (m_mysql)
                mysql_close(m_mysql);
            m_mysql = fresh;
            m_current = index;
            m_failOverPending = false;
            noteServerStatus();
            if (m_reconnected)
                m_reconnected();
            return true;
        }
    }
    return false;
}

void DbSession::setReconnectedHook(std::function<void()> hook)
{
    std::lock_guard guard(m_mutex);
    m_reconnected = std::move(hook);
}

int DbSession::currentServerIndex() const
{
    std::lock_guard guard(m_mutex);
    return static_cast<int>(m_current);
}

QString DbSession::LostTransactionText()
{
    return QStringLiteral("与数据库服务器的连接在事务中断开，此事务未保存。\r\n"
                          "Lost connection to the server during a transaction; the transaction was not stored");
}

ResultSet DbSession::StoreResult()
{
    std::lock_guard guard(m_mutex);
    if (!m_mysql)
        return {};
    return ResultSet(mysql_store_result(m_mysql));
}

bool DbSession::ErrorText(QString &text) const
{
    std::lock_guard guard(m_mutex);
    const QString error = m_mysql ? QString::fromUtf8(mysql_error(m_mysql)) : QString();
    if (error.isEmpty())
        return false;
    text = error;
    return true;
}

bool DbSession::ServerVersion(QString &text) const
{
    std::lock_guard guard(m_mutex);
    if (!m_mysql)
        return false;
    text = QString::fromUtf8(mysql_get_server_info(m_mysql));
    return true;
}

bool DbSession::ClientVersion(QString &text)
{
    text = QString::fromUtf8(mysql_get_client_info());
    return true;
}

bool DbSession::Query(const QString &sql, ResultSet *result, QString *error)
{
    std::lock_guard guard(m_mutex);
    if (!Execute(sql)) {
        if (error)
            *error = m_lastError;
        return false;
    }
    if (m_failOverPending)
        return true; // the ROLLBACK of a lost transaction, answered without a server: no result
    ResultSet stored = StoreResult();
    if (!stored.isValid() && m_mysql && mysql_field_count(m_mysql) != 0) {
        // A SELECT whose rows could not be fetched (for example a lost connection).
        rememberError();
        noteFailure(inTransaction());
        if (error)
            *error = m_lastError;
        return false;
    }
    if (result)
        *result = std::move(stored);
    return true;
}

bool DbSession::QueryRows(const QString &sql, const std::function<void(RowStream &)> &read, QString *error)
{
    std::lock_guard guard(m_mutex);
    const auto failed = [&] {
        if (error)
            *error = m_lastError;
        return false;
    };
    if (!Execute(sql))
        return failed();
    if (m_failOverPending)
        return true; // the ROLLBACK of a lost transaction, answered without a server: no rows
    const bool wasInTransaction = inTransaction();
    MYSQL_RES *result = mysql_use_result(m_mysql);
    if (!result) {
        if (mysql_field_count(m_mysql) == 0)
            return true; // a statement without rows
        rememberError();
        noteFailure(wasInTransaction);
        return failed();
    }
    {
        RowStream rows(result);
        read(rows);
    }
    // The rows left unread still come from the server: they are read and dropped, and a
    // transfer that breaks off shows in the connection's error once the last row is asked for.
    while (mysql_fetch_row(result)) {
    }
    const bool complete = mysql_errno(m_mysql) == 0;
    mysql_free_result(result);
    if (complete) {
        noteServerStatus();
        return true;
    }
    rememberError();
    noteFailure(wasInTransaction);
    return failed();
}

QString DbSession::LastDbError() const
{
    std::lock_guard guard(m_mutex);
    return m_lastError;
}

qint64 DbSession::LastInsertId() const
{
    std::lock_guard guard(m_mutex);
    return m_mysql ? static_cast<qint64>(mysql_insert_id(m_mysql)) : 0;
}

unsigned int DbSession::LastErrorNumber() const
{
    std::lock_guard guard(m_mutex);
    return m_lastErrorNumber;
}

void DbSession::rememberError()
{
    m_lastErrorNumber = m_mysql ? mysql_errno(m_mysql) : 0;
    QString text;
    if (ErrorText(text))
        m_lastError = DescribeDbError(m_lastErrorNumber, text);
}

QString DbSession::Quote(const QString &value) const
{
    // The connection always speaks utf8mb4 (set before connecting), so escaping needs the
    // character set and the server's quoting mode alone: the live handle, which a worker may be
    // using or a fail-over replacing, is not touched.
    return u'\'' + EscapeSqlText(value, noBackslashEscapes()) + u'\'';
}

QString EscapeSqlText(const QString &value, bool noBackslashEscapes)
{
    QString out;
    out.reserve(value.size() + 8);
    if (noBackslashEscapes) {
        // A backslash is an ordinary character there; only the quote can end the literal.
        for (const QChar c : value) {
            if (c == u'\'')
                out += u'\'';
            out += c;
        }
        return out;
    }
    for (const QChar c : value) {
        switch (c.unicode()) {
        case 0: out += u"\\0"; break;
        case '\n': out += u"\\n"; break;
        case '\r': out += u"\\r"; break;
        case '\\': out += u"\\\\"; break;
        case '\'': out += u"\\'"; break;
        case '"': out += u"\\\""; break;
        case 0x1a: out += u"\\Z"; break;
        default: out += c;
        }
    }
    return out;
}
