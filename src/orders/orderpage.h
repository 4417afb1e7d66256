#pragma once

#include <array>
#include <optional>

#include <QList>
#include <QPoint>
#include <QStringList>
#include <QWidget>

#include "orders/ordertypes.h"

struct AppContext;
struct CellGridKeyPress;
class CellGrid;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QStringListModel;

/// Page 0 of the main window, "加工订单录入/修改": the order header (group "录入") and the
/// order grid (group "订单详细").
///
/// The page owns entering a new header, the grid's editing rules, loading and finding
/// orders and the deletion of grid lines. The other order operations (submission,
/// modification, review, status, arrived totals, templates) work on the page through the
/// accessors below and connect to its buttons, lists and menu entries themselves: list
/// entries chosen by the user arrive as QComboBox::activated, never from loading.
class OrderPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderPage)

public:
    /// The header fields, in the order of the group "录入".
    enum class Field {
        ProjectName,  ///< "工程名称:"      组合框_工程名称
        ProductName,  ///< "项目名称:"      组合框_项目名称
        OrderId,      ///< "订单编号:"      组合框_订单编号
        MakePeople,   ///< "制单人:"        组合框_制单人
        Manufactor,   ///< "型材厂家:"      组合框_型材厂家
        DateReg,      ///< "订货日期:"      组合框_订货日期
        OrderStatus,  ///< "订单状态:"      组合框_订单状态 (fixed list, by index)
        Status,       ///< "订货状态:"      组合框_订货状态
        Contacts,     ///< "到货联系:"      组合框_到货联系
        Handle,       ///< "型材表面处理:"  组合框_型材表面处理工艺
        Color,        ///< "颜色编号:"      组合框_订单颜色编号
        Class,        ///< "订单类型:"      组合框_订单类型 (fixed list, by index)
        Address,      ///< "联系地址:"      组合框_联系地址
        Text,         ///< "订单备注:"      组合框_订单备注
        Review,       ///< "审核为:"        组合框_订单类型1 (fixed list, by index)
        Count
    };

    explicit OrderPage(AppContext &context, QWidget *parent = nullptr);
    ~OrderPage() override;

    /// After a successful login: lists all orders and shows the newest.
    void showAfterLogin();

    /// Whether loadOrder and findOrders open the ProgressBox themselves; callers that already
    /// show it (or measure the work alone, as the benchmark does) skip it.
    enum class ProgressBoxUse { Show, Skip };

    // --- the order page's own operations ------------------------------------------------
    /// LoadOrder: shows the order whose number stands in the number field (DeletedMark
    /// ignored). False when nothing was loaded (the failure was reported).
    bool loadOrder(ProgressBoxUse progress = ProgressBoxUse::Show);
    /// FindOrders: refills the drop-down lists from the orders whose number contains the
    /// text and loads the newest. False when nothing was found or the search failed.
    bool findOrders(const QString &text, ProgressBoxUse progress = ProgressBoxUse::Show);
    /// "&V.刷新": asks before dropping changed rows, then FindOrders with the number field.
    void refresh();
    /// Leaving "工程名称:": proposes a number unless the field shows an order of its list.
    void suggestOrderNumber();
    /// "录入订单主体信息(&S)": checks the fields, asks, and stores a new header.
    void storeNewHeader();
    /// "&D.删除选中": deletes the selected grid lines, from the grid or also from the server.
    void deleteSelectedLines();

    // --- header ---------------------------------------------------------------------------
    QComboBox *field(Field which) const { return m_fields[size_t(which)]; }
    /// The header as typed: texts as the fields show them (the number with any DeletedMark,
    /// address and note with their line breaks), the three indexes from the fixed lists.
    OrderHeader headerFromFields() const;
    /// Shows a header in the fields (texts as they are to be shown; the number field and
    /// the review list are left alone). Runs none of the fields' operations.
    void showHeader(const OrderHeader &header);
    /// The number field's text with DeletedMark removed.
    QString orderNumber() const;
    void setOrderNumberText(const QString &text);
    /// The entries of the number field's list (numbers found by the last FindOrders).
    QStringList orderNumberEntries() const;
    /// Selects a review state in "审核为:" without running the review.
    void setReviewState(int state);
    /// The stamp picture of a review state; -1 (or any other number) empties it.
    void setStamp(int reviewState);
    int stamp() const { return m_stampState; }

    // --- grid -----------------------------------------------------------------------------
    CellGrid *grid() const { return m_grid; }
    /// True when "订单类型:" selects the hardware layout (index 1).
    bool isHardwareOrder() const;
    /// Clears the grid and builds its title row and columns for an order kind.
    void buildEmptyGrid(int orderKind);
    /// The grid of the first order kind, empty, out of modify mode (after a login).
    void resetGrid();
    /// True when row 1 exists and does not hold the no-lines placeholder.
    bool hasLineRows() const;
    /// The cNo of a row loaded from the database; nothing for rows added on the page.
    std::optional<qint64> storedLineNo(int row) const;
    /// Ties a row to a stored line (after storing it), or unties it with nothing.
    void setStoredLineNo(int row, std::optional<qint64> lineNo);
    /// Paints columns 1 to last of a row; `color` is a Windows colour number.
    void paintRow(int row, int color);
    /// Paints every row from 1 to the last white (a run's start).
    void paintAllRowsPlain();
    /// True when a row carries the changed (pink) mark.
    bool isRowChanged(int row) const;
    /// Recomputes the totals of the summary row (when the last row is one).
    void recomputeSummary();

    // --- modify mode (the detail button then reads "确定修改(&O)") -------------------------
    bool isModifyMode() const;
    /// Sets the mode and the detail button's caption; does not change the grid's editable flag.
    void setModifyMode(bool on);

    // --- buttons and the grid's menu ------------------------------------------------------
    QPushButton *storeHeaderButton() const { return m_storeHeaderButton; }   ///< "录入订单主体信息(&S)"
    QPushButton *modifyHeaderButton() const { return m_modifyHeaderButton; } ///< "修改订单主体信息(&O)"
    QPushButton *submitButton() const { return m_submitButton; }             ///< "提交录入(&S)"
    QPushButton *modifyLinesButton() const { return m_modifyLinesButton; }   ///< "修改表单(&E)"
    QPushButton *printButton() const { return m_printButton; }               ///< "打印(&P)"
    QMenu *gridMenu() const { return m_gridMenu; }                           ///< "&E.编辑"
    QAction *arrivedTotalsAction() const { return m_arrivedTotalsAction; }   ///< "&S.查看已到总数"
    QAction *deleteLinesAction() const { return m_deleteLinesAction; }       ///< "&D.删除选中"
    QAction *refreshAction() const { return m_refreshAction; }               ///< "&V.刷新"

signals:
    /// An order was shown by loadOrder.
    void orderLoaded(const QString &orderNumber);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeaderGroup(QGroupBox *group);
    void buildDetailGroup(QGroupBox *group);
    QComboBox *makeField(Field which, const QString &objectName, const QString &label);
    void fillList(Field which, const QStringList &entries);
    void openTextInput(Field which);
    void openCalendar(Field which);

    bool loadOrderNow(ProgressBoxUse progress);
    void fillGrid(const OrderHeader &header, const QList<OrderLine> &lines);
    void onEditBegun(int row, int column);
    void onEditEnded(int row, int column, const QString &oldText, const QString &newText);
    void onCurrentCellMoved(int row, int column);
    void onGridKey(CellGridKeyPress *press);
    void onGridFocus();
    void onGridRightClick(const QPoint &globalPos);
    void applyModifyLock(int row, int column);
    void resetStoredLines();
    bool mayDeleteStoredLines(const QString &number);

    AppContext &m_context;
    std::array<QComboBox *, size_t(Field::Count)> m_fields{};
    std::array<QStringListModel *, size_t(Field::Count)> m_listModels{};
    QLabel *m_stampLabel = nullptr;
    int m_stampState = -1;
    QPushButton *m_storeHeaderButton = nullptr;
    QPushButton *m_modifyHeaderButton = nullptr;
    QPushButton *m_submitButton = nullptr;
    QPushButton *m_modifyLinesButton = nullptr;
    QPushButton *m_printButton = nullptr;
    CellGrid *m_grid = nullptr;
    QMenu *m_gridMenu = nullptr;
    QAction *m_arrivedTotalsAction = nullptr;
    QAction *m_deleteLinesAction = nullptr;
    QAction *m_refreshAction = nullptr;

    /// Per grid row: the cNo of a line loaded from the database, 0 for rows added on the
    /// page (cNo counts from 1). Kept in step with the grid's row insertions and removals.
    QList<qint64> m_storedLines;
    bool m_filling = false;
    QString m_editText;
    int m_editBackColor = 0;
    int m_highlightedRow = -1;
    bool m_numberListOpen = false;
    bool m_busy = false; ///< a load or search runs
    bool m_modifyMode = false;
};
