#pragma once

#include <QWidget>

struct AppContext;

/// Page 3 of the main window, "库存查询": finds order lines by a keyword.
class StockPage final : public QWidget
{
    Q_OBJECT

public:
    explicit StockPage(AppContext &context, QWidget *parent = nullptr);
    ~StockPage() override;

private:
    AppContext &m_context;
};
