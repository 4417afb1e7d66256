#pragma once

#include <QWidget>

struct AppContext;

/// Page 2 of the main window, "查询被删除的订单": searches the history of orders deleted for good.
class DeletedSearchPage final : public QWidget
{
    Q_OBJECT

public:
    explicit DeletedSearchPage(AppContext &context, QWidget *parent = nullptr);
    ~DeletedSearchPage() override;

private:
    AppContext &m_context;
};
