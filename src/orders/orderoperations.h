#pragma once

#include <QObject>
#include <QString>

struct AppContext;
class OrderPage;

/// The order operations that act on a shown order from outside the page's pieces: review
/// ("审核为:"), order status ("订单状态:"), modifying the header ("修改订单主体信息(&M)"), arrived
/// totals ("&S.查看已到总数") and new orders from a template. Connects itself to the signals of
/// the page's header fields and line grid.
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

    void review(int state);
    void changeStatus(int status);
    /// "&S.查看已到总数" on a line row of the grid.
    void showArrivedTotals(int row);
    void modifyHeader();

signals:
    /// An order was reviewed to a state other than "新订单": the new-order reminder drops it.
    void orderReviewed(const QString &orderNumber);

private:
    AppContext &m_context;
    OrderPage &m_page;
};
