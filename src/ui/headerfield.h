#pragma once

#include <QObject>

class QComboBox;
class QWidget;

/// A drop-down of a page's header that is used by its list's index: the list's entries share
/// one height, and the field takes its share of the row's width.
QComboBox *MakeHeaderPicker(const QString &objectName, const QString &label, int minimumContentsLength,
                            QWidget *parent);
/// The same made editable: what is typed stays as typed (no inline completion from the list,
/// no length limit, nothing inserted into the list).
QComboBox *MakeHeaderField(const QString &objectName, const QString &label, int minimumContentsLength,
                           QWidget *parent);

/// Watches a header field for the two gestures every header treats alike: the wheel over the
/// field never changes it, and a choice from its open list is told apart from text typed to
/// match an entry (QComboBox reports both as activated; only the first is `chosen`).
class HeaderFieldWatcher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeaderFieldWatcher)

public:
    /// Owned by the field.
    explicit HeaderFieldWatcher(QComboBox *field);

    /// True while the field's list is open, and during the call that reports its choice.
    bool isListOpen() const { return m_listOpen; }

signals:
    /// An entry was chosen from the open list.
    void chosen(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *m_field;
    QObject *m_listWindow;
    bool m_listOpen = false;
};
