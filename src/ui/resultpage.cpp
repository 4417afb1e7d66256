/*
 * Holds the search plumbing that result pages share. An event filter on the keyword box clears and
 * restores prompts, and keywordToSearch decides whether a new search may start. Factories build
 * the result list and the page choice, and settle and closeSearch end each search. The page calls
 * showProgress and runs its own search, then calls settle; only when settle returns true does the
 * page show its rows and call closeSearch itself.
 */
#include "resultpage.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include "ui/messagebox.h"
#include "ui/progressbox.h"

using namespace Qt::StringLiterals;

ResultPage::ResultPage(QWidget *page, Closing closing)
    : QObject(page)
    , m_closing(std::move(closing))
{
}

void ResultPage::watchKeyword(QLineEdit *box, QStringList prompts, QString kept, std::function<void()> restorePrompt)
{
    m_keyword = box;
    m_prompts = std::move(prompts);
    m_kept = std::move(kept);
    m_restorePrompt = std::move(restorePrompt);
    box->installEventFilter(this);
}

bool ResultPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_keyword) {
        if (event->type() == QEvent::FocusIn) {
            // On focus, a prompt is cleared unless it is the kept one. A zero timer defers the
            // selection until the focus change has been handled.
            if (m_prompts.contains(m_keyword->text()) && m_keyword->text() != m_kept)
                m_keyword->clear();
            QTimer::singleShot(0, m_keyword, &QLineEdit::selectAll);
        } else if (event->type() == QEvent::FocusOut && m_keyword->text().isEmpty() && m_restorePrompt) {
            m_restorePrompt();
        }
    }
    // Never consumes the event, so the line edit still does its own focus handling.
    return QObject::eventFilter(watched, event);
}

std::optional<QString> ResultPage::keywordToSearch() const
{
    const QString keyword = m_keyword->text();
    // A blank or whitespace-only box takes the focus back, with no message.
    if (keyword.trimmed().isEmpty()) {
        m_keyword->setFocus();
        return std::nullopt;
    }
    if (m_prompts.contains(keyword)) {
        ShowMessageBox(m_closing.boxOwner, EnterKeywordText, MsgStyle::ExclamationOk);
        return std::nullopt;
    }
    // Checked last, so a prompt is still answered while a search runs.
    if (isRunning())
        return std::nullopt;
    return keyword;
}

ReportList *ResultPage::makeList(QWidget *parent, const QString &objectName, const QString &accessibleName,
                                 const QList<ReportColumn> &columns, ListSortState *sharedSort)
{
    auto *list = new ReportList(parent);
    list->setObjectName(objectName);
    list->setAccessibleName(accessibleName);
    if (!columns.isEmpty())
        list->setColumns(columns);
    if (sharedSort)
        list->setSharedSort(sharedSort);
    return list;
}

QComboBox *ResultPage::makePageChoice(QWidget *parent, const QString &objectName)
{
    m_pages = new QComboBox(parent);
    m_pages->setObjectName(objectName);
    m_pages->setAccessibleName(u"显示页数"_s);
    m_pages->setMinimumWidth(100);
    return m_pages;
}

void ResultPage::setPageEntries(const QStringList &entries)
{
    // The blocker stops clear, addItems and setCurrentIndex from emitting signals, so refilling
    // never looks like a user choice.
    const QSignalBlocker blocker(m_pages);
    m_pages->clear();
    m_pages->addItems(entries);
    m_pages->setCurrentIndex(0);
}

void ResultPage::showProgress() const
{
    if (m_closing.progressWindow)
        ShowProgressBox(m_closing.progressWindow);
}

void ResultPage::closeSearch(bool progressShown) const
{
    // Without a progress window nothing is hidden or activated, whatever progressShown says.
    if (!m_closing.progressWindow)
        return;
    if (progressShown)
        HideProgressBox(m_closing.progressWindow);
    if (m_closing.activateWindow)
        m_closing.progressWindow->activateWindow();
}

bool ResultPage::settle(bool superseded, bool ok, const QString &error, qint64 total, bool progressShown) const
{
    // Each early exit closes the search first, so the progress box is gone before a message box
    // opens.
    if (superseded) {
        closeSearch(progressShown);
        return false;
    }
    if (!ok) {
        closeSearch(progressShown);
        ShowMessageBox(m_closing.boxOwner, m_closing.failed + error, MsgStyle::ExclamationOk);
        return false;
    }
    if (total == 0) {
        closeSearch(progressShown);
        ShowMessageBox(m_closing.boxOwner, m_closing.nothingFound, m_closing.nothingFoundStyle);
        return false;
    }
    return true;
}
