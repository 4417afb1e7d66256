#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

/// What RowCountDialog makes of a typed text: the number to hand back, or the message that
/// refuses the text (empty when the number is accepted).
struct RowCountCheck
{
    int number = 0;
    QString message;
};

constexpr int RowCountMaximum = 1000;

/// The leading integer of the text must lie in 1..1000.
RowCountCheck CheckRowCountText(const QString &text);

/// Asks for a number of rows or columns, or a size in pixels. The opener hands in a starting
/// value and reads `DialogNumber` back: 1..1000 after "确定(&O)", 0 after "取消(&C)" (nothing is
/// to be done), the starting value when the window is closed otherwise.
class RowCountDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RowCountDialog)

public:
    explicit RowCountDialog(int dialogNumber, QWidget *owner = nullptr);
    ~RowCountDialog() override;

    /// DialogNumber: the starting value until the dialog hands back another.
    int dialogNumber() const { return m_dialogNumber; }
    QLineEdit *numberEdit() const { return m_edit; }

    /// "确定(&O)" (or Enter in the box): accepts a number from 1 to 1000, otherwise tells the user
    /// why with a message box and stays open.
    void confirm();
    /// "取消(&C)": DialogNumber 0, closed.
    void cancel();

    /// Opens the dialog modally and returns DialogNumber.
    static int ask(QWidget *owner, int dialogNumber);

private:
    int m_dialogNumber = 0;
    QLineEdit *m_edit = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
