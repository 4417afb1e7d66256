/*
 * A dialog that searches orders carrying the deletion mark and lifts the mark from a chosen one.
 * search passes the field index, the exact-match flag and the keyword to FindMarkedOrders.
 * ResultPage::settle then decides whether to go on, and the rows fill the list under the columns
 * of ColumnLayout. restoreSelected reads the order number from the first column of the selected
 * row, confirms, verifies the account, calls RestoreOrder and drops the row from the list.
 */
#include "restoreorderswindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "accounts/accountcheck.h"
#include "deletion/deletionstore.h"
#include "ui/appcontext.h"
#include "ui/messagebox.h"
#include "ui/query.h"
#include "ui/modal.h"
#include "ui/reportlist.h"
#include "ui/resultpage.h"

using namespace Qt::StringLiterals;

// Five columns with the order number first, which is why restoreSelected reads column 0 and
// requires five columns.
const QString RestoreOrdersWindow::ColumnLayout =
    u"订单号 120\r\n工程名称 160\r\n项目名称 180\r\n删除者 80\r\n删除时间 160"_s;

RestoreOrdersWindow::RestoreOrdersWindow(AppContext &context, QWidget *owner)
    : QDialog(owner)
    , m_context(context)
    , m_results(new ResultPage(this, {this, nullptr, false, u"查找失败！CODE:10002\r\n"_s,
                                      u"没有查询到相关记录，请更换搜索条件。"_s, MsgStyle::ExclamationOk}))
{
    setObjectName(u"RestoreOrdersWindow"_s);
    setWindowTitle(u"恢复被删除订单"_s);
    resize(550, 380);
    auto *layout = new QVBoxLayout(this);

    auto *row = new QHBoxLayout;
    m_field = new QComboBox(this);
    m_field->setObjectName(u"搜索字段"_s);
    m_field->setAccessibleName(u"搜索字段"_s);
    // The index is passed straight to FindMarkedOrders, so the order of these items matters. Index
    // 0 lists every marked order without a keyword, and indexes 1 to 3 pick the field the keyword
    // is matched against.
    m_field->addItems({u"所有被删除订单"_s, u"订单号"_s, u"工程名称"_s, u"项目名称"_s});
    m_keyword = new QLineEdit(this);
    m_keyword->setObjectName(u"关键词"_s);
    m_keyword->setAccessibleName(u"关键词"_s);
    // Starts disabled because index 0 is selected; the handler at the field's index change enables
    // it for any index above 0.
    m_keyword->setEnabled(false);
    m_exact = new QRadioButton(u"精确匹配"_s, this);
    m_exact->setObjectName(u"精确匹配"_s);
    m_fuzzy = new QRadioButton(u"模糊匹配"_s, this);
    m_fuzzy->setObjectName(u"模糊匹配"_s);
    m_fuzzy->setChecked(true);
    m_searchButton = new QPushButton(u"搜索一下(&S)"_s, this);
    m_searchButton->setObjectName(u"搜索一下"_s);
    // With autoDefault off, no button becomes the dialog's default, so Enter in the keyword box
    // runs search through returnPressed rather than pressing a button.
    m_searchButton->setAutoDefault(false);
    row->addWidget(m_field);
    row->addWidget(m_keyword, 1);
    row->addWidget(m_exact);
    row->addWidget(m_fuzzy);
    row->addWidget(m_searchButton);
    layout->addLayout(row);

    auto *group = new QGroupBox(u"被删除的订单"_s, this);
    auto *groupLayout = new QVBoxLayout(group);
    // The list starts with no columns; search sets them from ColumnLayout.
    m_list = ResultPage::makeList(group, u"结果列表"_s, u"被删除的订单"_s, {}, nullptr);
    groupLayout->addWidget(m_list);
    layout->addWidget(group, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_restoreButton = new QPushButton(u"恢复订单"_s, this);
    m_restoreButton->setObjectName(u"恢复订单"_s);
    m_restoreButton->setAutoDefault(false);
    m_cancelButton = new QPushButton(u"取消"_s, this);
    m_cancelButton->setObjectName(u"取消"_s);
    m_cancelButton->setAutoDefault(false);
    buttons->addWidget(m_restoreButton);
    buttons->addWidget(m_cancelButton);
    layout->addLayout(buttons);

    connect(m_field, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_keyword->setEnabled(index > 0); });
    connect(m_searchButton, &QPushButton::clicked, this, &RestoreOrdersWindow::search);
    connect(m_keyword, &QLineEdit::returnPressed, this, &RestoreOrdersWindow::search);
    connect(m_restoreButton, &QPushButton::clicked, this, &RestoreOrdersWindow::restoreSelected);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    ClickFocusedButtonOnEnter(*this);
}

RestoreOrdersWindow::~RestoreOrdersWindow() = default;

void RestoreOrdersWindow::showSearching()
{
    // Replaces the columns with a single placeholder almost as wide as the list and never narrower
    // than 20 pixels; a list 400 pixels wide gets 398. Until a search succeeds, the list keeps
    // this one column, which makes restoreSelected refuse.
    m_list->setColumns({{u"搜索中..."_s, qMax(20, m_list->width() - 2)}});
}

void RestoreOrdersWindow::search()
{
    showSearching();
    // Without a database the placeholder column is left in place.
    if (!m_context.db)
        return;
    const MarkedOrdersOutcome found =
        FindMarkedOrders(*m_context.db, m_field->currentIndex(), m_exact->isChecked(), m_keyword->text());
    // When settle returns false, the search stops and the placeholder column stays.
    if (!m_results->settle(false, found.ok, found.error, qint64(found.rows.size())))
        return;
    QList<ReportColumn> columns = ParseReportColumnLayout(ColumnLayout);
    // Every column, the deletion time included, sorts as plain text.
    for (ReportColumn &c : columns)
        c.sort = SortKind::Text;
    m_list->setColumns(columns);
    m_list->setRows(found.rows);
}

void RestoreOrdersWindow::restoreSelected()
{
    const int row = m_list->selectedRow();
    // Fewer than five columns means only the placeholder is shown, so a leftover selection from
    // before a failed search cannot be restored.
    if (row < 0 || m_list->listModel()->columns().size() < 5) {
        ShowMessageBox(this, u"请选择需要恢复的订单！"_s, MsgStyle::ExclamationOk);
        return;
    }
    // The number is upper-cased before it is shown in the question and passed to RestoreOrder.
    const QString number = m_list->text(row, 0).toUpper();
    if (ShowMessageBox(this, u"确定要恢复订单["_s + number + u"]吗？"_s, MsgStyle::ExclamationOkCancel)
        != MsgAnswer::Ok)
        return;
    if (!VerifyCurrentAccount(m_context, this, Operation::RestoreOrder))
        return;
    // The button is disabled for the duration of the call and re-enabled whether the restore
    // succeeded or not.
    m_restoreButton->setEnabled(false);
    QString error;
    const bool restored = RestoreOrder(*m_context.db, number, &error);
    m_restoreButton->setEnabled(true);
    if (!restored) {
        ReportDbError(this, u"恢复失败！\r\n"_s, error);
        return;
    }
    // Only the local row is removed on success; the list is not searched again.
    m_list->listModel()->removeRowAt(row);
    ShowMessageBox(this, u"恢复成功！"_s, MsgStyle::InformationOk);
}
