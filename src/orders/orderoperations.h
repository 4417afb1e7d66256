#pragma once

#include <QObject>
#include <QString>

struct AppContext;
struct OrderRowData;
class OrderLineRunner;
class OrderPage;

/// The order operations that act on the order page from outside its own editing rules:
/// submitting lines ("提交录入(&S)"), modifying the header ("修改订单主体信息(&O)") and the lines
/// (the detail button), review ("审核为:"), order status ("订单状态:"), arrived totals
/// ("&S.查看已到总数") and new orders from a template. Connects itself to the page's controls.
class OrderOperations final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderOperations)

public:
    OrderOperations(AppContext &context, OrderPage &page);
    ~OrderOperations() override;

    /// "&N.新订单...": opens NewOrderWindow modally and starts the order chosen in it.
    void openNewOrderWindow();
    /// Prepares the page for a new order from the named template (the window's choice).
    void startNewOrder(const QString &templateName);

    OrderLineRunner &lineRunner() const { return *m_runner; }

    void review(int state);
    void changeStatus(int status);
    void showArrivedTotals();
    void modifyHeader();

signals:
    /// An order was reviewed to a state other than "新订单": the new-order reminder drops it.
    void orderReviewed(const QString &orderNumber);

private:
    OrderRowData rowData(int row) const;

    AppContext &m_context;
    OrderPage &m_page;
    OrderLineRunner *m_runner;
};
