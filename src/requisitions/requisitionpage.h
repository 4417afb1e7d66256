#pragma once

#include <QWidget>

struct AppContext;

/// Page 5 of the main window, "新建领料单": the requisition header and its lines.
class RequisitionPage final : public QWidget
{
    Q_OBJECT

public:
    explicit RequisitionPage(AppContext &context, QWidget *parent = nullptr);
    ~RequisitionPage() override;

private:
    AppContext &m_context;
};
