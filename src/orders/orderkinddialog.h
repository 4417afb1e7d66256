#pragma once

#include <optional>

#include <QDialog>

class QListWidget;
class QPushButton;

/// The keyword box an order kind goes into: that of the order search page (page 1, `编辑框1`)
/// or of the deleted-order search page (page 2, `编辑框2`); none on any other page.
enum class OrderKindTarget { None, OrderSearch, DeletedOrderSearch };
OrderKindTarget OrderKindTargetForPage(int currentPage);
/// The text written into the keyword box: the kind's index (0 to 3) in decimal.
QString OrderKindKeyword(int kind);

/// "选择订单类型": picks an order kind for the search pages' keyword boxes.
class OrderKindDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderKindDialog)

public:
    explicit OrderKindDialog(QWidget *owner = nullptr);
    ~OrderKindDialog() override;

    QListWidget *kindList() const { return m_list; }
    /// The kind chosen with "确定(&O)" or a double-click; empty until then.
    std::optional<int> chosenKind() const { return m_chosen; }

    /// "确定(&O)" or a double-click: refuses an empty choice with "请选择订单类型！" and stays open.
    void confirm();

    /// Opens the dialog modally; the chosen kind, or nothing when cancelled.
    static std::optional<int> ask(QWidget *owner);

private:
    QListWidget *m_list = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    std::optional<int> m_chosen;
};
