#pragma once

#include <QDialog>
#include <QString>

#include "orders/ordertemplates.h"

struct AppContext;
class QLabel;
class QListWidget;
class QPushButton;

/// "新建...": lists the order templates of the program directory; "新建(&N)" (or a double click
/// on an entry) accepts the dialog with the chosen template's name, which the opener reads with
/// chosenTemplate().
class NewOrderWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewOrderWindow)

public:
    explicit NewOrderWindow(const QString &programDir, QWidget *parent = nullptr);

    /// The name of the entry chosen; empty until the dialog was accepted.
    QString chosenTemplate() const { return m_chosen; }

    QListWidget *templateList() const { return m_list; }
    QPushButton *newButton() const { return m_newButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void choose();
    void updateBanner();

    QLabel *m_banner;
    QListWidget *m_list;
    QPushButton *m_newButton;
    QPushButton *m_cancelButton;
    QString m_chosen;
};

/// The picture of image-list entry `index` (0 profile, 1 hardware, 2 PVC, 3 other; other
/// indexes repeat them).
QIcon TemplateIcon(int index);

/// What a new order from a template starts with.
struct NewOrderPlan
{
    OrderTemplate tpl;
    QString orderNumber; ///< the template's prefix, followed by the next sequence number when known
};

/// Reads the chosen template again and proposes the number: the prefix followed by the newest
/// stored cNo + 1. An empty order table or a failed query shows its message and gives the
/// prefix alone.
NewOrderPlan PrepareNewOrder(AppContext &context, QWidget *owner, const QString &templateName);
