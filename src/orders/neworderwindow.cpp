/*
 * A modal dialog lists the order templates found under the program directory, each with a painted
 * icon, beneath a painted banner. A double-click or the New button runs choose(), which keeps the
 * current item's text as m_chosen and accepts; Cancel rejects. The banner is repainted on every
 * show and resize, so it follows the label's current width and the screen's pixel ratio.
 * PrepareNewOrder then looks up a template by name and derives the new order number from the
 * newest stored order.
 */
#include "neworderwindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/appcontext.h"
#include "db/dbsession.h"
#include "ui/query.h"
#include "orders/orderstore.h"
#include "ui/messagebox.h"

using namespace Qt::StringLiterals;

namespace {

// Shared by the painted band and the label's fixed height, so the pixmap always fills the label
// exactly.
constexpr int BannerHeight = 64;

/// The band across the top: a steel-blue ground with a window frame drawn at its right.
QPixmap bannerPixmap(int width, qreal ratio)
{
    // The pixmap is sized in device pixels and then told its ratio, so the drawing below uses
    // logical coordinates: width 480 at ratio 2 gives a 960×128 pixmap painted as 480×64.
    QPixmap pixmap(QSize(width, BannerHeight) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A diagonal gradient, from the top-left corner to the bottom-right one.
    QLinearGradient ground(0, 0, width, BannerHeight);
    ground.setColorAt(0, QColor(28, 74, 128));
    ground.setColorAt(1, QColor(70, 140, 200));
    p.fillRect(QRectF(0, 0, width, BannerHeight), ground);

    // A double-sash window, the shop's trade, faint on the right.
    const QRectF frame(width - 120, 8, 84, 48);
    p.setPen(QPen(QColor(255, 255, 255, 150), 3));
    p.setBrush(QColor(255, 255, 255, 30));
    p.drawRect(frame);
    p.drawLine(QPointF(frame.center().x(), frame.top()), QPointF(frame.center().x(), frame.bottom()));
    p.setPen(QPen(QColor(255, 255, 255, 90), 1.5));
    // Two short diagonal strokes, one near the top-left of each sash.
    p.drawLine(QPointF(frame.left() + 8, frame.top() + 8), QPointF(frame.left() + 20, frame.top() + 20));
    p.drawLine(QPointF(frame.center().x() + 8, frame.top() + 8), QPointF(frame.center().x() + 20, frame.top() + 20));

    QFont title(u"Noto Sans CJK SC"_s);
    title.setPixelSize(22);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    // The text boxes stop 160 px short of the right edge, clear of the frame, which starts 120 px
    // from it.
    p.drawText(QRectF(20, 6, width - 160, 32), Qt::AlignLeft | Qt::AlignVCenter, u"新建订单"_s);
    QFont sub(u"Noto Sans CJK SC"_s);
    sub.setPixelSize(12);
    p.setFont(sub);
    p.setPen(QColor(220, 234, 248));
    p.drawText(QRectF(20, 36, width - 160, 20), Qt::AlignLeft | Qt::AlignVCenter,
               u"选择一个订单模板，预先填好订单主体信息和表单行数"_s);
    return pixmap;
}

} // namespace

QIcon TemplateIcon(int index)
{
    // Folds any index, negative ones too, into 0..3: -1 gives (-1 + 4) % 4 = 3, the box; 5 gives
    // 1, the hinge.
    const int kind = ((index % 4) + 4) % 4;
    // A fixed 64×64 pixmap with no device pixel ratio; the list shows it at 32×32.
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor grounds[] = {QColor(52, 120, 190), QColor(196, 132, 32), QColor(80, 160, 96), QColor(120, 120, 132)};
    p.setPen(Qt::NoPen);
    p.setBrush(grounds[kind]);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Kinds 0, 1 and 2 have their own pictures; kind 3 falls to the default.
    switch (kind) {
    case 0: // an aluminium profile in section: a hollow rectangle with a web
        p.drawRect(QRectF(14, 18, 36, 28));
        p.drawLine(QPointF(32, 18), QPointF(32, 46));
        break;
    case 1: { // hardware: a hinge knuckle and two leaves
        p.drawRect(QRectF(12, 20, 16, 24));
        p.drawRect(QRectF(36, 20, 16, 24));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(32, 32), 5, 5);
        break;
    }
    case 2: { // PVC: a multi-chamber profile
        p.drawRect(QRectF(12, 18, 40, 28));
        p.setPen(QPen(Qt::white, 2.5));
        p.drawLine(QPointF(25, 18), QPointF(25, 46));
        p.drawLine(QPointF(39, 18), QPointF(39, 46));
        p.drawLine(QPointF(12, 32), QPointF(52, 32));
        break;
    }
    default: // other goods: a box
        p.drawRect(QRectF(16, 22, 32, 24));
        p.drawLine(QPointF(16, 22), QPointF(24, 14));
        p.drawLine(QPointF(48, 22), QPointF(56, 14));
        p.drawLine(QPointF(24, 14), QPointF(56, 14));
        break;
    }
    return QIcon(pixmap);
}

NewOrderWindow::NewOrderWindow(const QString &programDir, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"NewOrderWindow"_s);
    setWindowTitle(u"新建..."_s);
    setModal(true);
    resize(480, 400);

    // The label can shrink to a width of 1 so the layout never holds it wider; its pixmap is set
    // only by updateBanner.
    m_banner = new QLabel(this);
    m_banner->setObjectName(u"banner"_s);
    m_banner->setFixedHeight(BannerHeight);
    m_banner->setMinimumWidth(1);
    m_banner->setAccessibleName(u"新建订单"_s);

    auto *group = new QGroupBox(u"选择模板"_s, this);
    group->setObjectName(u"templateGroup"_s);
    m_list = new QListWidget(group);
    m_list->setObjectName(u"templateList"_s);
    m_list->setAccessibleName(u"选择模板"_s);
    m_list->setIconSize(QSize(32, 32));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    m_list->setSpacing(2);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_list);

    auto *link = new QLabel(u"<a href=\"#\">新建订单模板</a>"_s, this);
    link->setObjectName(u"newTemplateLink"_s);
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    link->setToolTip(u"订单模板是程序目录 Template 文件夹中的 .ordtpl 文件"_s);
    m_newButton = new QPushButton(u"新建(&N)"_s, this);
    m_newButton->setObjectName(u"newButton"_s);
    // As the default button, Enter in the list runs choose().
    m_newButton->setDefault(true);
    m_cancelButton = new QPushButton(u"取消(&Q)"_s, this);
    m_cancelButton->setObjectName(u"cancelButton"_s);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(link);
    buttons->addStretch(1);
    buttons->addWidget(m_newButton);
    buttons->addWidget(m_cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(m_banner);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(10, 4, 10, 0);
    body->addWidget(group, 1);
    body->addLayout(buttons);
    layout->addLayout(body, 1);

    // One item per template, in the order ListOrderTemplates returns them; the item's text is what
    // choose() later keeps.
    for (const OrderTemplateEntry &entry : ListOrderTemplates(programDir)) {
        auto *item = new QListWidgetItem(TemplateIcon(entry.icon), entry.name, m_list);
        // A width of 0 leaves the width to the list; only the row height of 40 is fixed.
        item->setSizeHint(QSize(0, 40));
    }

    // The first entry is chosen and the list holds the focus when the window opens: Enter takes
    // it, the arrow keys choose another, no click needed.
    if (m_list->count() > 0) {
        m_list->setCurrentRow(0);
        m_list->setFocus(Qt::OtherFocusReason);
    }

    connect(m_newButton, &QPushButton::clicked, this, &NewOrderWindow::choose);
    // A double-click first makes the item current, so choose() takes the clicked one.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &NewOrderWindow::choose);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void NewOrderWindow::choose()
{
    const QListWidgetItem *item = m_list->currentItem();
    // No current item, or a current one that is not selected, leaves the dialog open with m_chosen
    // unchanged.
    if (!item || !item->isSelected())
        return;
    m_chosen = item->text();
    accept();
}

void NewOrderWindow::updateBanner()
{
    // qMax keeps the width at least 1, since the label can be 0 wide before the first layout.
    m_banner->setPixmap(bannerPixmap(qMax(1, m_banner->width()), devicePixelRatioF()));
}

void NewOrderWindow::showEvent(QShowEvent *event)
{
    // The base handler runs first, then the banner is painted for the width the dialog shows with.
    QDialog::showEvent(event);
    updateBanner();
}

void NewOrderWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    updateBanner();
}

// The plan always carries the found template and an order number, even when the lookup of the
// newest order fails.
NewOrderPlan PrepareNewOrder(AppContext &context, QWidget *owner, const QString &templateName)
{
    NewOrderPlan plan;
    plan.tpl = FindOrderTemplate(context.programDir, templateName);
    const OrderStore::Newest newest = OrderStore::NewestOrder(*context.db);
    if (!newest.queryOk) {
        // The error is reported to the user, and the number is derived with no newest order
        // (std::nullopt) rather than from 0.
        ReportDbError(owner, u"新建订单时发生异常，可能导致后续无法顺利自动生成创建新订单号序号。\r\n"_s, newest.error);
        plan.orderNumber = TemplateOrderNumber(plan.tpl.OrderId, std::nullopt);
        return plan;
    }
    // An empty order table is the first day of a shop: its first order is number 1.
    plan.orderNumber = TemplateOrderNumber(plan.tpl.OrderId, newest.no.value_or(0));
    return plan;
}
