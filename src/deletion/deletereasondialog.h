#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

/// "删除原因...": asks for the reason of a permanent deletion. reason() is the reason box's full
/// text after "确认删除(&O)", and empty after "取消(&Q)" or the close box.
class DeleteReasonDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeleteReasonDialog)

public:
    explicit DeleteReasonDialog(QWidget *owner = nullptr);
    ~DeleteReasonDialog() override;

    QString reason() const { return m_reason; }
    QPlainTextEdit *reasonBox() const { return m_edit; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

    /// "确认删除(&O)": refuses a reason of blanks with "请输入删除原因！" and stays open.
    void confirm();

private:
    QPlainTextEdit *m_edit = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
    QString m_reason;
};
