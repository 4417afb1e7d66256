#pragma once

#include <QObject>

struct AppContext;
class OrderPage;
class QWidget;

/// The three deletion commands of the menu "&O.订单操作", working on the order that the order
/// page shows: "&D.删除订单" (mark), "&F.恢复被删除的订单" (RestoreOrdersWindow) and
/// "&G.永久性删除订单" (delete for good with a history row).
class OrderDeletion final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderDeletion)

public:
    OrderDeletion(AppContext &context, OrderPage &page, QObject *parent = nullptr);
    ~OrderDeletion() override;

    void softDelete();
    void openRestoreWindow();
    void permanentDelete();

private:
    QWidget *owner() const;
    void showEntryPage();

    AppContext &m_context;
    OrderPage &m_page;
    /// The reason DeleteReasonDialog handed back; empty outside a permanent deletion.
    QString m_pendingReason;
};
