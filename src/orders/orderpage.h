#pragma once

#include <QWidget>

struct AppContext;

/// Page 0 of the main window, "加工订单录入/修改": the order header and the order grid.
class OrderPage final : public QWidget
{
    Q_OBJECT

public:
    explicit OrderPage(AppContext &context, QWidget *parent = nullptr);
    ~OrderPage() override;

    /// After a successful login: lists all orders and shows the newest.
    void showAfterLogin();

private:
    AppContext &m_context;
};
