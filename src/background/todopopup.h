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
/// orders waiting for review. Modeless, without owner; deletes itself once it has sunk.
class TodoPopup final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TodoPopup)

public:
    explicit TodoPopup(const QString &configDir);
    ~TodoPopup() override;

    /// Lists the orders (in the order given), places the window just below the screen and
    /// starts the rise.
    void showOrders(const QList<WaitingOrder> &orders);
    /// Drops the entries of a reviewed order (numbers compared without the deletion mark and
    /// regardless of letter case); an emptied list starts the sink.
    void removeOrder(const QString &orderNumber);
    /// "我知道了(&K)": starts the sink.
    void sink();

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

private:
    void noMoreTipsToggled(bool checked);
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
