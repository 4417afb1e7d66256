#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QByteArrayView>
#include <QString>
#include <QStringList>

struct st_mysql;
struct st_mysql_res;

/// The complete result of one SELECT, held in client memory, read by column name.
/// Reads follow fixed rules: names match exactly (case-sensitive, first match wins); the row
/// read is the one under the cursor, or the last row once the cursor has run past it; NULL
/// reads as empty text or 0; a failed read leaves the caller's variable unchanged.
class ResultSet final
{
public:
    ResultSet();
    explicit ResultSet(st_mysql_res *result);
    ResultSet(ResultSet &&other) noexcept;
    ResultSet &operator=(ResultSet &&other) noexcept;
    ~ResultSet();
    ResultSet(const ResultSet &) = delete;
    ResultSet &operator=(const ResultSet &) = delete;

    bool isValid() const { return m_result != nullptr; }
    quint64 RowCount() const;
    /// Moves the cursor one row on; false when it was already past the last row.
    bool NextRow();
    bool ReadText(const QString &column, QString &value) const;
    bool ReadInt(const QString &column, qint64 &value) const;
    bool ReadInt(const QString &column, int &value) const;
    bool ReadNumber(const QString &column, double &value) const;
    void Free();

    QStringList columnNames() const;
    /// For loops over many rows: the index of a column (-1 when there is none), then the
    /// current row's cell by index, as text or as its raw UTF-8 bytes (empty for NULL or a
    /// bad index; the bytes live as long as the result).
    int columnIndexOf(const QString &column) const { return columnIndex(column); }
    QString textAt(int index) const;
    QByteArrayView bytesAt(int index) const
    {
        if (!m_row || index < 0 || static_cast<size_t>(index) >= m_columns.size())
            return {};
        return cellBytes(static_cast<size_t>(index));
    }
    /// The current row's cell by index read as ReadInt / ReadNumber read it by name (0 for
    /// NULL or a bad index), without allocating: for columns read on every row.
    qint64 integerAt(int index) const;
    double numberAt(int index) const;
    /// Shorthands for handlers that start from empty text or 0.
    QString text(const QString &column) const;
    qint64 integer(const QString &column) const;
    double number(const QString &column) const;

private:
    int columnIndex(const QString &column) const;
    QByteArrayView cellBytes(size_t index) const
    {
        const char *data = m_row[index];
        return data ? QByteArrayView(data, static_cast<qsizetype>(m_lengths[index])) : QByteArrayView();
    }
    /// Makes the library's next row the current one (with its cell lengths).
    void fetchRow();
    /// The raw bytes of a cell of the current row; nullptr for NULL. False when the read fails.
    bool cell(const QString &column, const char *&data, unsigned long &length) const;

    // The rows stay in the library's stored result; the cursor's row is fetched from it when
    // the cursor moves (as a bare mysql_fetch_row loop would), so that reading a large result
    // copies nothing per row but the row's cell lengths.
    st_mysql_res *m_result = nullptr;
    std::vector<QByteArray> m_columns;
    quint64 m_rowCount = 0;
    char **m_row = nullptr; ///< the cursor's row (the last one once past it); null without rows
    std::vector<unsigned long> m_lengths; ///< the cell lengths of m_row
    quint64 m_cursor = 0;
};

/// The rows of one SELECT read while the server sends them (DbSession::QueryRows): one row at a
/// time, each row's bytes gone once the next is read, nothing kept. Cells read as in ResultSet.
class RowStream final
{
public:
    RowStream(const RowStream &) = delete;
    RowStream &operator=(const RowStream &) = delete;

    int columnIndexOf(const QString &column) const;
    /// Makes the next row the current one; false after the last row, or when the transfer
    /// failed (the query then reports the failure).
    bool next();
    /// The current row's cell by index: raw UTF-8 bytes (empty for NULL or a bad index, valid
    /// until next()), as text, or read as ResultSet::integerAt / numberAt read it.
    QByteArrayView bytesAt(int index) const
    {
        if (!m_row || index < 0 || static_cast<unsigned int>(index) >= m_columnCount || !m_row[index])
            return {};
        return QByteArrayView(m_row[index], static_cast<qsizetype>(m_lengths[index]));
    }
    QString textAt(int index) const;
    qint64 integerAt(int index) const;
    double numberAt(int index) const;

private:
    friend class DbSession;
    explicit RowStream(st_mysql_res *result);

    st_mysql_res *m_result = nullptr;
    std::vector<QByteArray> m_columns;
    unsigned int m_columnCount = 0;
    char **m_row = nullptr;
    const unsigned long *m_lengths = nullptr;
};

/// The one connection to the MySQL server. Every statement and the storing of its result run
/// under one lock so that the user-interface thread and a worker can share the session.
///
/// Several servers (the nodes of a cluster) may be named in one address, separated by commas,
/// each "host" or "host:port" (a bare host uses the port given to Connect). The session connects
/// to the first that answers. When that server goes away during work, the failing statement
/// reports it as any failure (a reading or the start of a transaction outside a transaction is
/// sent again at once on a new connection instead); the next statement first connects again: to
/// the next server of the list (round the list, the lost one last), or to the same server when
/// only one is named. While
/// no server answers, every statement fails with the connecting error and the next one tries
/// again. A connection lost inside a transaction leaves that transaction unstored: until the
/// caller sends ROLLBACK or starts a new transaction, every statement of it is refused, so a
/// COMMIT can never succeed on a server that never saw it.
/// The common client errors (lost, cannot connect, refused account, timeouts) are reported in
/// the program's words with the library's text on the line below (DescribeDbError).
class DbSession final
{
public:
    DbSession();
    ~DbSession();
    DbSession(const DbSession &) = delete;
    DbSession &operator=(const DbSession &) = delete;

    /// Opens the connection in utf8mb4. Empty texts are handed to the client library as absent;
    /// port 0 means the library's default port.
    bool Connect(const QString &address, const QString &user, const QString &password,
                 const QString &database, int port);
    /// TLS for the connections opened from now on: 0 none (the server's default), 1 required
    /// (encrypted, any certificate), 2 required with the server's certificate verified against
    /// the CA file `caFile`, its name included. A connection that cannot meet it is refused.
    void setTls(int mode, const QString &caFile);
    void Close();
    bool isOpen() const { return m_mysql != nullptr; }

    /// Runs one statement. Callers that also store a result hold lock() across both.
    bool Execute(const QString &sql);
    ResultSet StoreResult();
    /// Copies the last error message; leaves the variable unchanged when there is none.
    bool ErrorText(QString &text) const;
    bool ServerVersion(QString &text) const;
    static bool ClientVersion(QString &text);

    /// The query procedure: runs the statement and, when asked, stores its whole result, all
    /// under the lock. On failure the server's text goes to LastDbError() and to *error.
    bool Query(const QString &sql, ResultSet *result = nullptr, QString *error = nullptr);

    /// Runs a SELECT and hands its rows to `read` while they arrive, without storing the
    /// result first: reading a large result overlaps with the server sending it. `read` runs
    /// under the lock and must not use the session; the rows it leaves unread are skipped. False
    /// when the statement or the transfer of its rows failed (the server's text as with Query);
    /// `read` may then have seen part of the rows, and its caller discards them.
    bool QueryRows(const QString &sql, const std::function<void(RowStream &)> &read, QString *error = nullptr);

    /// The server's text of the last failed statement (kept when the library reports none).
    QString LastDbError() const;
    /// The server's error number of the last failed statement (1213: deadlock, the transaction
    /// was rolled back), 0 when none is known.
    unsigned int LastErrorNumber() const;
    /// The AUTO_INCREMENT value the last INSERT generated; read while still holding lock().
    qint64 LastInsertId() const;

    /// For a list of servers: the position in the list of the one connected (or last connected).
    int currentServerIndex() const;
    /// The text "lost … during a transaction" of a statement refused after such a loss.
    static QString LostTransactionText();
    /// Called after the session has connected again by itself (to the same server or the
    /// next one), on the thread of the statement that did it, under the lock: it must only post.
    void setReconnectedHook(std::function<void()> hook);

    /// A text value as an SQL literal: escaped for the open connection and wrapped in quotes.
    /// A connection whose server runs with NO_BACKSLASH_ESCAPES gets its quotes doubled instead
    /// of backslashed (the server names its mode in the status of every reply).
    QString Quote(const QString &value) const;
    /// True while the server reports NO_BACKSLASH_ESCAPES for this connection.
    bool noBackslashEscapes() const { return m_noBackslashEscapes.load(std::memory_order_relaxed); }

    std::recursive_mutex &mutex() { return m_mutex; }
    std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(m_mutex); }
    /// For callers that must never wait (the keep-alive): owns the lock only when it was free.
    std::unique_lock<std::recursive_mutex> tryLock() { return std::unique_lock(m_mutex, std::try_to_lock); }

private:
    struct Server
    {
        QByteArray host;
        unsigned int port = 0;
    };

    void rememberError();
    /// A new connection to one server, or nullptr with the library's text in m_lastError.
    st_mysql *open(const Server &server);
    bool inTransaction() const;
    /// After an unencrypted login was refused: whether the same login over an encrypted
    /// connection is accepted, i.e. the server refuses only unencrypted ones (MariaDB's
    /// require_secure_transport answers them as a wrong password). The trial connection is closed.
    bool acceptsEncrypted(const Server &server) const;
    /// Mirrors the connection's NO_BACKSLASH_ESCAPES status after a reply (under the lock).
    void noteServerStatus();
    /// After a failed statement: a lost server makes the next statement connect again.
    void noteFailure(bool wasInTransaction);
    /// Connects to the next server that answers (the same one for a single address); false when
    /// none does, the lost connection's handle then kept until one does.
    bool failOver();

    st_mysql *m_mysql = nullptr;
    mutable std::recursive_mutex m_mutex;
    QString m_lastError;
    std::vector<Server> m_servers; ///< one entry for a single address
    std::function<void()> m_reconnected;
    size_t m_current = 0;
    QByteArray m_user, m_password, m_database;
    int m_tlsMode = 0;
    QByteArray m_tlsCa;
    bool m_failOverPending = false;
    bool m_transactionLost = false;
    unsigned int m_lastErrorNumber = 0;
    // Quote() may run on any thread while a worker holds the connection, so it reads the mode
    // from this mirror instead of the live handle.
    std::atomic<bool> m_noBackslashEscapes = false;
};

/// Escapes a text for a MySQL string literal without a connection (the utf8mb4 rules), as
/// mysql_real_escape_string does: with backslashes, or, for a server in NO_BACKSLASH_ESCAPES
/// mode (where a backslash is an ordinary character), by doubling the single quote.
QString EscapeSqlText(const QString &value, bool noBackslashEscapes = false);
