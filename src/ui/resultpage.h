#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QStringList>

#include "ui/reportlist.h"

class QComboBox;
class QLineEdit;
class QWidget;

/// The answer to a keyword box that still holds its prompt.
inline const QString EnterKeywordText = QStringLiteral("请输入关键字进行搜索！");

/// What every result page shares (the order search, the deleted-order search, the stock query,
/// RestoreOrdersWindow): the keyword box with its prompts, the start of a search (one at a
/// time), the result list, the page choice, and the closing steps of a search (the progress
/// box, the failure and "nothing found" boxes). The page owns it and keeps its own statements,
/// texts and layout; it runs the search itself and hands the outcome to settle().
class ResultPage final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultPage)

public:
    /// How a page closes a search.
    struct Closing
    {
        QWidget *boxOwner = nullptr;       ///< the owner of the boxes
        QWidget *progressWindow = nullptr; ///< the window of the progress box; none without it
        bool activateWindow = false;       ///< `progressWindow` is made active again after a search
        QString failed;                    ///< the failure box's text, the server's text below it
        QString nothingFound;              ///< the box when the search found nothing
        int nothingFoundStyle = 0;
    };

    ResultPage(QWidget *page, Closing closing);

    // --- the keyword box ------------------------------------------------------------------------
    /// Shows `prompts` in the keyword box while it holds no keyword: taking the focus clears a
    /// prompt (except `kept`, which is chosen by a double click) and selects the text; leaving
    /// the box empty runs `restorePrompt` (which writes the page's prompt back).
    void watchKeyword(QLineEdit *box, QStringList prompts, QString kept, std::function<void()> restorePrompt);
    /// Tells whether a search runs (the page's runner).
    void setRunning(std::function<bool()> running) { m_running = std::move(running); }
    bool isRunning() const { return m_running && m_running(); }
    /// The keyword to search for, or nothing when no search starts: an empty box takes the focus,
    /// a prompt is answered with EnterKeywordText, and while a search runs (Enter pressed again
    /// while its box opens) nothing happens.
    std::optional<QString> keywordToSearch() const;

    // --- the list and the page choice ---------------------------------------------------------
    /// The result list with its control name, accessible name and columns; `sharedSort` (may be
    /// null) is the sort that all the pages' lists keep.
    static ReportList *makeList(QWidget *parent, const QString &objectName, const QString &accessibleName,
                                const QList<ReportColumn> &columns, ListSortState *sharedSort);
    /// The page choice ("显示页数") under its control name.
    QComboBox *makePageChoice(QWidget *parent, const QString &objectName);
    /// Fills the page choice with `entries` and chooses the first, without telling.
    void setPageEntries(const QStringList &entries);

    // --- the closing steps ------------------------------------------------------------------
    /// Opens the progress box (when the page has one).
    void showProgress() const;
    /// Closes the progress box (when `progressShown`) and activates the window again.
    void closeSearch(bool progressShown = true) const;
    /// The first closing steps of an outcome: a superseded search only closes, a failed one
    /// closes and shows the failure, one that found nothing closes and says so. True when there
    /// are rows to show: the page shows them and then calls closeSearch().
    bool settle(bool superseded, bool ok, const QString &error, qint64 total, bool progressShown = true) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Closing m_closing;
    QLineEdit *m_keyword = nullptr;
    QStringList m_prompts;
    QString m_kept;
    std::function<void()> m_restorePrompt;
    std::function<bool()> m_running;
    QComboBox *m_pages = nullptr;
};
