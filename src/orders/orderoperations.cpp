#include "orderoperations.h"

#include <QTabWidget>

#include "ui/appcontext.h"
#include "ui/modal.h"
#include "orders/neworderwindow.h"
#include "orders/orderlinerun.h"
#include "orders/ordermodify.h"
#include "orders/orderpage.h"
#include "orders/orderreview.h"
#include "orders/ordertypes.h"
#include "ui/cellgrid.h"

using namespace Qt::StringLiterals;

OrderOperations::OrderOperations(AppContext &context, OrderPage &page)
    : QObject(&page)
    , m_context(context)
    , m_page(page)
{
    OrderHeaderFields &header = page.header();
    connect(&header, &OrderHeaderFields::modifyHeaderClicked, this, &OrderOperations::modifyHeader);
    connect(&header, &OrderHeaderFields::reviewChosen, this, &OrderOperations::review);
    connect(&header, &OrderHeaderFields::statusChosen, this, &OrderOperations::changeStatus);
    connect(&page.lines(), &OrderLineGrid::arrivedTotalsWanted, this, &OrderOperations::showArrivedTotals);
}

OrderOperations::~OrderOperations() = default;

void OrderOperations::modifyHeader()
{
    const OrderHeaderFields &header = m_page.header();
    ModifyOrderHeader(m_context, &m_page, header.numberText(), header.headerFromFields());
}

void OrderOperations::review(int state)
{
    ReviewOrder(m_context, &m_page, m_page.header().numberText(), state, [this](const QString &number, int reviewed) {
        m_page.header().setStamp(reviewed);
        if (reviewed != ReviewState::New)
            emit orderReviewed(number);
    });
}

void OrderOperations::changeStatus(int status)
{
    ChangeOrderStatus(m_context, &m_page, m_page.header().numberText(), status);
}

void OrderOperations::showArrivedTotals(int row)
{
    ShowArrivedTotals(m_context, &m_page, m_page.header().numberText(), m_page.lines().rowData(row));
}

void OrderOperations::openNewOrderWindow()
{
    NewOrderWindow window(m_context.programDir, m_context.mainWindow);
    // The chosen entry may carry the empty name (a template file without one).
    if (RunModalDialog(window) == QDialog::Accepted)
        startNewOrder(window.chosenTemplate());
}

void OrderOperations::startNewOrder(const QString &templateName)
{
    const NewOrderPlan plan = PrepareNewOrder(m_context, &m_page, templateName);
    const OrderTemplate &t = plan.tpl;

    for (QWidget *w = m_page.parentWidget(); w; w = w->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            tabs->setCurrentIndex(0);
            break;
        }
    }

    // The new grid: LineNum rows in all, the title and summary rows included (never fewer than
    // those two), with the summary row's cells 1 to 3 merged.
    // A kind outside the list selects no kind (and builds the profile layout, as every kind but
    // hardware does); it is never turned into another kind.
    const int kind = t.Class;
    OrderLineGrid &lines = m_page.lines();
    lines.buildEmptyGrid(kind);
    lines.model().openNewOrderRows(qBound(2, t.LineNum, 10000));

    OrderHeader header;
    header.ProjectName = t.ProjectName;
    header.ProductName = t.ProductName;
    header.MakePeople = t.MakeOrderRole;
    header.Manufactor = t.Manufactor;
    // A template names a date only when every order of it has that date: otherwise the order
    // is dated today, and the date can be changed before the header is stored.
    header.DateReg = t.DateReg.trimmed().isEmpty() ? m_context.clock().date().toString(u"yyyy-MM-dd"_s) : t.DateReg;
    header.Color = t.Color;
    header.Status = t.OrderStatus;
    header.Contacts = t.Contacts;
    header.Handle = t.Handle;
    header.Text = t.RecordText;
    header.Address = t.Address;
    header.OrderStatus = qBound(0, t.Status, int(OrderStatusNames.size()) - 1);
    header.Class = kind;
    m_page.header().showHeader(header);
    m_page.header().setOrderNumberText(plan.orderNumber);
    m_page.rememberShownNumber();

    lines.grid()->setEditable(true);
    m_page.header().setStamp(-1);
}
