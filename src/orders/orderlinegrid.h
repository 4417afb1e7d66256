#pragma once

#include <functional>
#include <optional>

#include <QGroupBox>
#include <QList>
#include <QPoint>

#include "orders/ordertypes.h"

struct CellGridKeyPress;
struct CurrentUser;
struct OrderRowData;
class CellGrid;
class QAction;
class QMenu;
class QPushButton;

/// The order page's group "订单详细": the order grid, its buttons and its pop-up menu.
///
/// It owns how lines are shown and edited: the grid layouts of the order kinds, the
/// computed cells and the summary row, the row colours, which rows stand for stored lines,
/// and modify mode. Its buttons and menu entries are reported by the signals below; storing
/// and deleting are done by others.
class OrderLineGrid final : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderLineGrid)

public:
    /// `orderKind` tells the kind chosen on the page ("订单类型:"), which decides the computed
    /// cells; `user` is the account logged in (its level locks "已到数量" in modify mode).
    OrderLineGrid(std::function<int()> orderKind, const CurrentUser &user, QWidget *parent = nullptr);
    ~OrderLineGrid() override;

    CellGrid *grid() const { return m_grid; }

    /// True when the kind chosen on the page is the hardware kind.
    bool isHardwareOrder() const;
    /// Clears the grid and builds its title row and columns for an order kind.
    void buildEmptyGrid(int orderKind);
    /// The grid of the first order kind, empty, out of modify mode (after a login).
    void resetGrid();
    /// Shows a loaded order's lines with their summary row, or the no-lines placeholder;
    /// leaves modify mode when lines were shown.
    void showLines(int orderKind, const QList<OrderLine> &lines);

    /// True when row 1 exists and does not hold the no-lines placeholder.
    bool hasLineRows() const;
    /// The cNo of a row loaded from the database; nothing for rows added on the page.
    std::optional<qint64> storedLineNo(int row) const;
    /// Ties a row to a stored line (after storing it), or unties it with nothing.
    void setStoredLineNo(int row, std::optional<qint64> lineNo);
    /// A row's texts and stored line number as plain data.
    OrderRowData rowData(int row) const;

    /// Paints columns 1 to last of a row; `color` is a Windows colour number.
    void paintRow(int row, int color);
    /// Paints every row from 1 to the last white (a run's start).
    void paintAllRowsPlain();
    /// True when a row carries the changed (pink) mark.
    bool isRowChanged(int row) const;
    /// True when some row carries the changed mark: edits not stored yet.
    bool hasChangedRows() const;
    /// Recomputes the totals of the summary row (when the last row is one).
    void recomputeSummary();

    /// Modify mode: the detail button then reads "确定修改(&O)". Setting it does not change
    /// the grid's editable flag.
    bool isModifyMode() const { return m_modifyMode; }
    void setModifyMode(bool on);

    QPushButton *submitButton() const { return m_submitButton; }           ///< "提交录入(&S)"
    QPushButton *modifyLinesButton() const { return m_modifyLinesButton; } ///< "修改表单(&E)"
    QPushButton *printButton() const { return m_printButton; }             ///< "打印(&P)"
    QMenu *gridMenu() const { return m_gridMenu; }                         ///< "&E.编辑"
    QAction *arrivedTotalsAction() const { return m_arrivedTotalsAction; } ///< "&S.查看已到总数"
    QAction *deleteLinesAction() const { return m_deleteLinesAction; }     ///< "&D.删除选中"
    QAction *refreshAction() const { return m_refreshAction; }             ///< "&V.刷新"

signals:
    void submitClicked();
    void detailClicked();
    void printClicked();
    /// "&S.查看已到总数" for a line row (never the title or the summary row).
    void arrivedTotalsWanted(int row);
    void deleteLinesWanted();
    void refreshWanted();

private:
    void onEditBegun(int row, int column);
    void onEditEnded(int row, int column, const QString &oldText, const QString &newText);
    void onCurrentCellMoved(int row, int column);
    void onGridKey(CellGridKeyPress *press);
    void onGridFocus();
    void onGridRightClick(const QPoint &globalPos);
    void applyModifyLock(int row, int column);

    std::function<int()> m_orderKind;
    const CurrentUser &m_user;
    CellGrid *m_grid = nullptr;
    QPushButton *m_submitButton = nullptr;
    QPushButton *m_modifyLinesButton = nullptr;
    QPushButton *m_printButton = nullptr;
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
    bool m_modifyMode = false;
};
