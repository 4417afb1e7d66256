/*
 * Lets the user pick one order kind from a single-selection list and returns its row index as the
 * kind. The page helper maps a search page number to the keyword box that receives the kind, and
 * the keyword is that index in decimal. ask builds the dialog, runs it modally and reads
 * chosenKind only when it was accepted. confirm, reached from the OK button or a double-click,
 * records the selected row just before accepting.
 */
#include "orderkinddialog.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/modal.h"
#include "orders/ordertypes.h"
#include "ui/messagebox.h"

using namespace Qt::StringLiterals;

OrderKindTarget OrderKindTargetForPage(int currentPage)
{
    // Any page other than 1 or 2, including 0 or a negative number, maps to None.
    switch (currentPage) {
    case 1:
        return OrderKindTarget::OrderSearch;
    case 2:
        return OrderKindTarget::DeletedOrderSearch;
    default:
        return OrderKindTarget::None;
    }
}

QString OrderKindKeyword(int kind)
{
    // No range check is made here: kind 3 becomes "3", and so would 12.
    return QString::number(kind);
}

OrderKindDialog::OrderKindDialog(QWidget *owner)
    : QDialog(owner)
    , m_list(new QListWidget(this))
    , m_ok(new QPushButton(u"确定(&O)"_s, this))
    , m_cancel(new QPushButton(u"取消(&E)"_s, this))
{
    setObjectName(u"OrderKindDialog"_s);
    setWindowTitle(u"选择订单类型"_s);
    m_list->setObjectName(u"列表框"_s);
    m_list->setAccessibleName(u"订单类型"_s);
    // The rows follow the order of OrderKindNames, so a row index is the kind number that confirm
    // stores.
    m_list->addItems(OrderKindNames);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ok->setObjectName(u"确定"_s);
    m_cancel->setObjectName(u"取消"_s);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(255, 226);

    connect(m_ok, &QPushButton::clicked, this, &OrderKindDialog::confirm);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &OrderKindDialog::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

OrderKindDialog::~OrderKindDialog() = default;

void OrderKindDialog::confirm()
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        ShowMessageBox(this, u"请选择订单类型！"_s, MsgStyle::ExclamationOk);
        return;
    }
    // With SingleSelection there is at most one selected item, and its row is the kind.
    m_chosen = m_list->row(selected.first());
    accept();
}

std::optional<int> OrderKindDialog::ask(QWidget *owner)
{
    OrderKindDialog dialog(owner);
    // Any other result yields nothing, because only confirm sets the chosen kind, just before it
    // accepts.
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosenKind();
}
