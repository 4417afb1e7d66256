#pragma once

#include <QWidget>

struct AppContext;

/// Page 1 of the main window, "订单查询": finds orders and lists them.
class OrderSearchPage final : public QWidget
{
    Q_OBJECT

public:
    explicit OrderSearchPage(AppContext &context, QWidget *parent = nullptr);
    ~OrderSearchPage() override;

private:
    AppContext &m_context;
};
