/*
 * Builds the message-board page: a post box above a QTextBrowser that shows the board's HTML,
 * fetched with a QNetworkAccessManager owned by the page. navigate() numbers each request so only
 * the newest reply is shown, puts either the fetched body or a generated error page in the view,
 * and emits pageShown(). Clicked links are resolved against the current address and then either
 * loaded in the view or handed to the browser. post() checks the text, verifies the account,
 * stores the message through the database session and reloads the board.
 */
#include "messageboardpage.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "accounts/accountcheck.h"
#include "background/messageboardstore.h"
#include "base/texthelpers.h"
#include "ui/appcontext.h"
#include "ui/desktop.h"
#include "ui/query.h"

using namespace Qt::StringLiterals;

namespace {

/// The board page is a few kilobytes; a runaway answer is cut off here.
constexpr qint64 MaxPageBytes = 4 * 1024 * 1024;

// Builds the HTML shown when a page cannot be fetched; the address and the reason are HTML-escaped
// so they show as plain text.
QString unreachablePage(const QUrl &url, const QString &reason)
{
    return u"<html><body><h3>无法打开留言板页面</h3><p>地址：%1</p><p>%2</p>"
           u"<p>请检查系统设置中的留言板地址，或稍后切换到本页重试。</p></body></html>"_s
        .arg(url.toDisplayString().toHtmlEscaped(), reason.toHtmlEscaped());
}

} // namespace

MessageBoardPage::MessageBoardPage(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(u"messageBoardPage"_s);
    auto *layout = new QVBoxLayout(this);

    auto *postGroup = new QGroupBox(u"发布留言"_s, this);
    m_edit = new QPlainTextEdit(postGroup);
    m_edit->setObjectName(u"messageEdit"_s);
    m_edit->setAccessibleName(u"留言内容"_s);
    m_post = new QPushButton(u"发布(&P)"_s, postGroup);
    m_post->setObjectName(u"postButton"_s);
    auto *postLayout = new QHBoxLayout(postGroup);
    postLayout->addWidget(m_edit, 1);
    postLayout->addWidget(m_post, 0, Qt::AlignBottom);
    layout->addWidget(postGroup, 1);

    auto *listGroup = new QGroupBox(u"留言列表"_s, this);
    m_view = new QTextBrowser(listGroup);
    m_view->setObjectName(u"boardView"_s);
    m_view->setAccessibleName(u"留言列表"_s);
    // The view does not follow links itself; anchorClicked goes to linkClicked(), which decides
    // where each one opens.
    m_view->setOpenLinks(false);
    auto *listLayout = new QVBoxLayout(listGroup);
    listLayout->addWidget(m_view);
    layout->addWidget(listGroup, 4);

    m_network = new QNetworkAccessManager(this);
    connect(m_post, &QPushButton::clicked, this, &MessageBoardPage::post);
    connect(m_view, &QTextBrowser::anchorClicked, this, &MessageBoardPage::linkClicked);
}

MessageBoardPage::~MessageBoardPage() = default;

void MessageBoardPage::showBoard()
{
    navigate(QUrl::fromUserInput(m_context.config.MessageBoardAddr));
}

void MessageBoardPage::navigate(const QUrl &url)
{
    m_address = url;
    // The counter is raised even for an address refused below, so a reply still pending for an
    // earlier address is dropped.
    const quint64 request = ++m_request;
    // Only http and https are fetched; any other address gets the error page at once, with no
    // request sent.
    if (!url.isValid() || (url.scheme() != u"http"_s && url.scheme() != u"https"_s)) {
        m_view->setHtml(unreachablePage(url, u"这不是一个网页地址。"_s));
        emit pageShown(url, false);
        return;
    }
    QNetworkRequest networkRequest(url);
    // A transfer that stays idle this long is aborted by Qt and finishes with an error, like any
    // other failure.
    networkRequest.setTransferTimeout(15000);
    QNetworkReply *reply = m_network->get(networkRequest);
    // An answer larger than MaxPageBytes is aborted as it arrives; the reply is the context, so
    // this connection ends with it.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > MaxPageBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, request, url] {
        // deleteLater comes first so the reply is freed also on the early return for a stale
        // request.
        reply->deleteLater();
        // Example: navigate to A (request 1), then to B (request 2); when A's reply finishes, 1
        // differs from 2 and it is discarded.
        if (request != m_request)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        // A page that answers with an error status still says what went wrong itself.
        if (reply->error() != QNetworkReply::NoError && body.isEmpty()) {
            m_view->setHtml(unreachablePage(url, reply->errorString()));
            emit pageShown(url, false);
            return;
        }
        // Whatever body arrived is shown, decoded as UTF-8; reached is true only for HTTP status
        // 200, so an error page sent by the server is shown but reported as not reached.
        m_view->setHtml(QString::fromUtf8(body));
        emit pageShown(url, status == 200);
    });
}

void MessageBoardPage::linkClicked(const QUrl &link)
{
    // Relative links resolve against the address of the page shown, so links within the board keep
    // its scheme, host and port.
    const QUrl target = m_address.resolved(link);
    // Pages of the board stay in the view; any other address goes to the browser.
    if (target.scheme() == m_address.scheme() && target.host() == m_address.host()
        && target.port() == m_address.port())
        navigate(target);
    else if (target.scheme() == u"http"_s || target.scheme() == u"https"_s)
        OpenUrlInBrowser(target);
}

void MessageBoardPage::post()
{
    QWidget *owner = m_context.mainWindow;
    const QString typed = m_edit->toPlainText();
    // Text of blanks only is refused, but an accepted text keeps its blanks as typed.
    if (typed.trimmed().isEmpty()) {
        ShowMessageBox(owner, u"请输入留言内容！"_s, MsgStyle::ExclamationOk);
        return;
    }
    if (ContainsSensitiveWords(typed)) {
        ShowMessageBox(owner, u"请不要输入敏感字符！"_s, MsgStyle::ExclamationOk);
        return;
    }
    // Without a database session, or when the account check fails, nothing is stored.
    if (!m_context.db || !VerifyCurrentAccount(m_context, owner, Operation::PostMessage))
        return;
    QString error;
    // Line breaks become "<br />" before storing, and the user's name and the context's timestamp
    // fill the writer and date columns.
    if (!StoreBoardMessage(*m_context.db, m_context.user.Name, m_context.timestamp(), MessageTextForStorage(typed),
                           &error)) {
        ReportDbError(owner, u"留言失败！\r\n"_s, error);
        return;
    }
    // The box is cleared only after a successful insert, so a failed post keeps the text for
    // another try.
    m_edit->clear();
    ShowMessageBox(owner, u"留言成功!"_s, MsgStyle::InformationOk);
    // Reloads the board so the new message can appear in the list.
    showBoard();
}
