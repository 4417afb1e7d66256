#pragma once

#include <QList>
#include <QTimer>
#include <QDialog>

#include "background/waitingorders.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;

/// "待办事项": the small window that rises in the bottom-right corner of the screen with the
/// orders waiting for review. Modeless, without owner; deletes itself once it has sunk. It is
/// raised when it rises but never kept above other windows: the program's own windows that the
/// user works in come in front of it.
class TodoPopup final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TodoPopup)

public:
    explicit TodoPopup(const QString &configDir);
    ~TodoPopup() override;

    /// Lists the orders (in the order given), `newCount` of them new to the user, places the
    /// window just below the screen, above the windows there are, and starts the rise.
    void showOrders(const QList<WaitingOrder> &orders, int newCount);
    /// Lists the orders where the window is, without rising; an empty list starts the sink.
    void refreshOrders(const QList<WaitingOrder> &orders, int newCount);
    /// Drops the entries of a reviewed order (numbers compared without the deletion mark and
    /// regardless of letter case); an emptied list starts the sink.
    void removeOrder(const QString &orderNumber);
    /// The label's count of new orders, over the entries listed now.
    void setNewCount(int newCount);
    /// Starts the sink.
    void sink();
    /// "我知道了(&K)", Esc and the close box: the user has seen the list; starts the sink.
    void acknowledge();

    /// Esc and the close box sink the window too.
    void reject() override;

    QStringList listedOrders() const;
    QString labelText() const;
    bool isRising() const { return m_rise.isActive(); }
    bool isSinking() const { return m_sink.isActive(); }

    /// One step of each timer (10 ms apart while they run).
    void riseStep();
    void sinkStep();

signals:
    /// An entry was double-clicked (or activated with Enter): open that order.
    void orderChosen(const QString &orderNumber);
    /// The user sent the window away while it listed these orders.
    void acknowledged(const QStringList &listedOrders);

private:
    void noMoreTipsToggled(bool checked);
    void fillList(const QList<WaitingOrder> &orders, int newCount);
    QRect screenArea() const;

    QString m_configDir; ///< where SysConfig.ini lives
    QLabel *m_label = nullptr;
    QTreeWidget *m_list = nullptr;
    QPushButton *m_known = nullptr;
    QCheckBox *m_noMoreTips = nullptr;
    QTimer m_rise;
    QTimer m_sink;
    bool m_tipsNoticeShown = false; ///< TrayTipsNoticeShown
};
