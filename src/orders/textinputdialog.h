#pragma once

#include <optional>

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

/// Edits a long text of a field in a larger, multi-line box. Line breaks come in and go out as
/// CR LF, the form the program keeps in its fields.
class TextInputDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextInputDialog)

public:
    explicit TextInputDialog(const QString &text, QWidget *owner = nullptr);
    ~TextInputDialog() override;

    /// The text in the box, line breaks as CR LF.
    QString text() const;
    void setText(const QString &text);

    /// Opens the dialog modally over owner; the edited text on "确定(&O)", nothing on "取消(&Q)".
    static std::optional<QString> ask(QWidget *owner, const QString &initial);
    /// Opens the dialog for a field (combo box, line edit): starts from the field's text, sits at
    /// the field and writes the result back on "确定(&O)". True when the field was written.
    static bool editField(QWidget *field);

private:
    QPlainTextEdit *m_edit = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
