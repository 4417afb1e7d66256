#include "orderoperations.h"

#include <QAction>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include "ui/appcontext.h"
#include "ui/modal.h"
#include "orders/neworderwindow.h"
#include "orders/orderlinerunner.h"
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
    OrderLinePageAccess access;
    access.grid = page.grid();
    access.numberText = [&page] { return page.field(OrderPage::Field::OrderId)->currentText(); };
    access.storedNo = [&page](int row) { return page.storedLineNo(row); };
    access.rememberStoredNo = [&page](int row, qint64 lineNo) { page.setStoredLineNo(row, lineNo); };
    access.setRunControlsEnabled = [&page, held = QList<QPointer<QPushButton>>()](bool enabled) mutable {
        // A run holds the buttons that could start another change; at its end exactly those it
        // disabled are enabled again, so that buttons barred by the account level stay barred.
        if (!enabled) {
            held.clear();
            QList<QPushButton *> buttons = {page.submitButton(), page.printButton()};
            if (page.isModifyMode())
                buttons << page.storeHeaderButton() << page.modifyLinesButton();
            for (QPushButton *button : buttons) {
                if (button->isEnabled()) {
                    button->setEnabled(false);
                    held << button;
                }
            }
            return;
        }
        for (const QPointer<QPushButton> &button : std::as_const(held)) {
            if (button)
                button->setEnabled(true);
        }
        held.clear();
    };
    access.isModifyMode = [&page] { return page.isModifyMode(); };
    access.setModifyMode = [&page](bool on) { page.setModifyMode(on); };
    m_runner = new OrderLineRunner(context, std::move(access), &page);

    connect(page.submitButton(), &QPushButton::clicked, m_runner, &OrderLineRunner::submit);
    connect(page.modifyLinesButton(), &QPushButton::clicked, m_runner, &OrderLineRunner::detailButtonClicked);
    connect(page.modifyHeaderButton(), &QPushButton::clicked, this, &OrderOperations::modifyHeader);
    connect(page.field(OrderPage::Field::Review), &QComboBox::activated, this, &OrderOperations::review);
    connect(page.field(OrderPage::Field::OrderStatus), &QComboBox::activated, this, &OrderOperations::changeStatus);
    connect(page.arrivedTotalsAction(), &QAction::triggered, this, &OrderOperations::showArrivedTotals);
}

OrderOperations::~OrderOperations() = default;

OrderRowData OrderOperations::rowData(int row) const
{
    const CellGridModel &cells = m_page.grid()->cells();
    OrderRowData data;
    data.row = row;
    for (int c = 0; c < cells.columns(); ++c)
        data.cells << cells.text(row, c);
    data.storedNo = m_page.storedLineNo(row);
    return data;
}

void OrderOperations::modifyHeader()
{
    ModifyOrderHeader(m_context, &m_page, m_page.field(OrderPage::Field::OrderId)->currentText(),
                      m_page.headerFromFields());
}

void OrderOperations::review(int state)
{
    ReviewOrder(m_context, &m_page, m_page.field(OrderPage::Field::OrderId)->currentText(), state,
                [this](const QString &number, int reviewed) {
                    m_page.setStamp(reviewed);
                    if (reviewed != ReviewState::New)
                        emit orderReviewed(number);
                });
}

void OrderOperations::changeStatus(int status)
{
    ChangeOrderStatus(m_context, &m_page, m_page.field(OrderPage::Field::OrderId)->currentText(), status);
}

void OrderOperations::showArrivedTotals()
{
    const int row = m_page.grid()->currentRow();
    if (row <= 0 || row >= m_page.grid()->rowCount() - 1)
        return;
    ShowArrivedTotals(m_context, &m_page, m_page.field(OrderPage::Field::OrderId)->currentText(), rowData(row));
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
    m_page.buildEmptyGrid(kind);
    CellGridModel &cells = m_page.grid()->cells();
    const int rows = qBound(2, t.LineNum, 10000);
    cells.setRowCount(rows);
    cells.setText(rows - 1, 0, u"汇总"_s);
    cells.mergeCells(CellRange(rows - 1, 1, rows - 1, 3));
    cells.setBackColor(CellRange(rows - 1, 1, rows - 1, cells.columns() - 1), cells.highlightColor());

    OrderHeader header;
    header.ProjectName = t.ProjectName;
    header.ProductName = t.ProductName;
    header.MakePeople = t.MakeOrderRole;
    header.Manufactor = t.Manufactor;
    header.DateReg = t.DateReg;
    header.Color = t.Color;
    header.Status = t.OrderStatus;
    header.Contacts = t.Contacts;
    header.Handle = t.Handle;
    header.Text = t.RecordText;
    header.Address = t.Address;
    header.OrderStatus = qBound(0, t.Status, int(OrderStatusNames.size()) - 1);
    header.Class = kind;
    m_page.showHeader(header);
    m_page.setOrderNumberText(plan.orderNumber);

    m_page.grid()->setEditable(true);
    m_page.setStamp(-1);
}
