#include "todopopup.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include "base/appconfig.h"
#include "orders/ordertypes.h"
#include "ui/messagebox.h"

using namespace Qt::StringLiterals;

TodoPopup::TodoPopup(const QString &configDir)
    : QDialog(nullptr, Qt::Window)
    , m_configDir(configDir)
{
    setObjectName(u"TodoPopup"_s);
    setWindowTitle(u"待办事项"_s);
    // It rises while the user may be typing elsewhere: keys stay where they were going.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(345, 250);

    m_label = new QLabel(this);
    m_label->setObjectName(u"todoLabel"_s);
    m_label->setWordWrap(true);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(u"todoList"_s);
    m_list->setAccessibleName(u"待办订单"_s);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({u"订单号"_s, u"工程名称"_s});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->header()->resizeSection(0, 140);
    m_known = new QPushButton(u"我知道了(&K)"_s, this);
    m_known->setObjectName(u"knownButton"_s);
    // Enter on a list entry opens that order; it must not also press the button.
    m_known->setAutoDefault(false);
    m_noMoreTips = new QCheckBox(u"不再提示(&N)"_s, this);
    m_noMoreTips->setObjectName(u"noMoreTipsBox"_s);

    // The window has one fixed size, so the places are fixed too: the label across the top,
    // the list below it, the button under the list at the right, the check box at the bottom left.
    const int w = width();
    const int h = height();
    m_label->setGeometry(5, 0, w - 10, 40);
    m_list->setGeometry(15, m_label->height(), w - 30, 140);
    m_known->resize(m_known->sizeHint().expandedTo(QSize(100, 25)));
    m_known->move(w - m_known->width() - 15, m_list->y() + m_list->height() + 10);
    m_noMoreTips->resize(m_noMoreTips->sizeHint());
    m_noMoreTips->move(10, h - m_noMoreTips->height() - 10);

    // Created below the visible screen; showOrders() starts the rise from there.
    const QRect area = screenArea();
    move(area.x() + area.width() - width() - 10, area.y() + area.height());

    m_rise.setInterval(10);
    m_sink.setInterval(10);
    connect(&m_rise, &QTimer::timeout, this, &TodoPopup::riseStep);
    connect(&m_sink, &QTimer::timeout, this, &TodoPopup::sinkStep);
    connect(m_known, &QPushButton::clicked, this, &TodoPopup::acknowledge);
    connect(m_noMoreTips, &QCheckBox::toggled, this, &TodoPopup::noMoreTipsToggled);
    connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        if (item && item->isSelected())
            emit orderChosen(item->text(0));
    });
}

TodoPopup::~TodoPopup() = default;

QRect TodoPopup::screenArea() const
{
    QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

void TodoPopup::fillList(const QList<WaitingOrder> &orders, int newCount)
{
    // The same entries stay as they are, with the one the user has selected.
    bool same = m_list->topLevelItemCount() == orders.size();
    for (int i = 0; same && i < orders.size(); ++i) {
        const QTreeWidgetItem *item = m_list->topLevelItem(i);
        same = item->text(0) == orders[i].orderId && item->text(1) == orders[i].projectName;
    }
    if (!same) {
        m_list->clear();
        for (const WaitingOrder &order : orders)
            new QTreeWidgetItem(m_list, {order.orderId, order.projectName});
    }
    setNewCount(newCount);
}

void TodoPopup::setNewCount(int newCount)
{
    m_label->setText(ReminderLabelText(newCount, m_list->topLevelItemCount()));
}

void TodoPopup::showOrders(const QList<WaitingOrder> &orders, int newCount)
{
    fillList(orders, newCount);
    m_sink.stop();
    const QRect area = screenArea();
    move(area.x() + area.width() - frameGeometry().width() - 10, area.y() + area.height());
    // In front once, as it rises; whatever window the user then works in comes in front of it.
    raise();
    m_rise.start();
}

void TodoPopup::refreshOrders(const QList<WaitingOrder> &orders, int newCount)
{
    fillList(orders, newCount);
    if (orders.isEmpty() && !m_sink.isActive())
        sink();
}

void TodoPopup::riseStep()
{
    move(x(), y() - 5);
    const QRect area = screenArea();
    if (y() < area.y() + area.height() - frameGeometry().height() - 40)
        m_rise.stop();
}

void TodoPopup::sink()
{
    m_rise.stop();
    m_sink.start();
}

void TodoPopup::acknowledge()
{
    if (m_sink.isActive())
        return;
    emit acknowledged(listedOrders());
    sink();
}

void TodoPopup::reject()
{
    acknowledge();
}

void TodoPopup::sinkStep()
{
    move(x(), y() + 5);
    const QRect area = screenArea();
    if (y() > area.y() + area.height()) {
        m_sink.stop();
        hide();
        deleteLater();
    }
}

void TodoPopup::removeOrder(const QString &orderNumber)
{
    const QString number = RemoveDeletedMark(orderNumber);
    for (int i = m_list->topLevelItemCount() - 1; i >= 0; --i) {
        if (RemoveDeletedMark(m_list->topLevelItem(i)->text(0)).compare(number, Qt::CaseInsensitive) == 0)
            delete m_list->takeTopLevelItem(i);
    }
    if (m_list->topLevelItemCount() == 0 && !m_sink.isActive())
        sink();
}

QStringList TodoPopup::listedOrders() const
{
    QStringList numbers;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        numbers << m_list->topLevelItem(i)->text(0);
    return numbers;
}

QString TodoPopup::labelText() const
{
    return m_label->text();
}

void TodoPopup::noMoreTipsToggled(bool checked)
{
    // Written for the next start; the reminders of this run go on.
    if (checked && !m_tipsNoticeShown) {
        ShowMessageBox(this, u"后续如果想展示托盘提示可在系统设置中恢复！"_s, MsgStyle::InformationOk);
        m_tipsNoticeShown = true;
    }
    WriteShowReminders(m_configDir, !checked);
}
