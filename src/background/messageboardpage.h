#pragma once

#include <QUrl>
#include <QWidget>

struct AppContext;
class QNetworkAccessManager;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;

/// Page 4 of the main window, "留言板": posting a message (group "发布留言") and the
/// message-board web page (group "留言列表"), fetched over HTTP and shown in a QTextBrowser.
class MessageBoardPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessageBoardPage)

public:
    explicit MessageBoardPage(AppContext &context, QWidget *parent = nullptr);
    ~MessageBoardPage() override;

    /// Loads the page at `AppConfig.MessageBoardAddr`.
    void showBoard();
    /// Loads an address into the view; an address that cannot be reached shows a page that
    /// says so.
    void navigate(const QUrl &url);
    /// "发布(&P)": checks the text, stores it and reloads the board.
    void post();

    QPlainTextEdit *messageEdit() const { return m_edit; }
    QPushButton *postButton() const { return m_post; }
    QTextBrowser *view() const { return m_view; }
    QUrl currentAddress() const { return m_address; }

signals:
    /// A page (or the page saying it could not be reached) is shown.
    void pageShown(const QUrl &url, bool reached);

private:
    void linkClicked(const QUrl &link);

    AppContext &m_context;
    QPlainTextEdit *m_edit = nullptr;
    QPushButton *m_post = nullptr;
    QTextBrowser *m_view = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    QUrl m_address;
    quint64 m_request = 0; ///< the newest request; answers to older ones are dropped
};
