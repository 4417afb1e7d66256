#pragma once

#include <functional>
#include <optional>

#include <QGroupBox>
#include <QList>
#include <QPoint>

#include "orders/orderlinemodel.h"
#include "orders/ordertypes.h"

struct CellGridKeyPress;
struct CellRange;
struct CurrentUser;
struct OrderRowData;
class CellGrid;
class QAction;
class QMenu;
class QPushButton;

/// The order page's group "订单详细": the order grid, its buttons and its pop-up menu.
///
/// The lines themselves are an OrderLineModel (what each row is, its state, the stored line it
/// stands for, the computed cells); this group is its view: the grid displays and edits the
/// model's texts, the row colours follow the rows' states, and modify mode decides which cells
/// take typing. Its buttons and menu entries are reported by the signals below; storing and
/// deleting are done by others.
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
    OrderLineModel &model() const { return *m_model; }

    /// True when the kind chosen on the page is the hardware kind.
    bool isHardwareOrder() const;
    /// Clears the grid and builds its title row and columns for an order kind.
    void buildEmptyGrid(int orderKind);
    /// The grid of the first order kind, empty, out of modify mode (after a login).
    void resetGrid();
    /// Shows a loaded order's lines with their summary row, or the no-lines placeholder;
    /// leaves modify mode when lines were shown.
    void showLines(int orderKind, QList<OrderLine> lines);

    /// True when row 1 exists and does not hold the no-lines placeholder.
    bool hasLineRows() const { return m_model->hasLineRows(); }
    /// The cNo of a row loaded from the database; nothing for rows added on the page.
    std::optional<qint64> storedLineNo(int row) const { return m_model->storedNo(row); }
    /// Ties a row to a stored line (after storing it), or unties it with nothing.
    void setStoredLineNo(int row, std::optional<qint64> lineNo) { m_model->setStoredNo(row, lineNo); }
    /// A row's texts and stored line number as plain data.
    OrderRowData rowData(int row) const { return m_model->line(row).rowData(); }

    /// Marks a row edited and not stored, as beginning an edit in it does (the pink mark).
    void markEdited(int row);
    /// True when a row was edited and not stored since (it carries the pink mark).
    bool isRowChanged(int row) const { return m_model->state(row) == LineState::Edited; }
    /// True when some row was edited and not stored since.
    bool hasChangedRows() const { return m_model->hasEditedRows(); }
    /// True when the grid holds edits that a reload would drop: rows marked edited, or steps of
    /// the grid's history (typing, pasting, rows inserted or deleted) since the lines were loaded
    /// or stored, and not undone.
    bool hasUnsavedEdits() const;
    /// Recomputes the totals of the summary row (when the last row is one).
    void recomputeSummary();

    /// Modify mode: the detail button then reads "确定修改(&E)". Setting it does not change
    /// the grid's editable flag.
    bool isModifyMode() const { return m_modifyMode; }
    void setModifyMode(bool on);

    QPushButton *submitButton() const { return m_submitButton; }           ///< "提交录入(&T)"
    QPushButton *modifyLinesButton() const { return m_modifyLinesButton; } ///< "修改表单(&E)"
    QPushButton *printButton() const { return m_printButton; }             ///< "打印(&P)"
    QMenu *gridMenu() const { return m_gridMenu; }                         ///< "&E.编辑"
    QAction *cutListAction() const { return m_cutListAction; }             ///< "&Q.下料优化"
    QAction *arrivedTotalsAction() const { return m_arrivedTotalsAction; } ///< "&S.查看已到总数"
    QAction *deleteLinesAction() const { return m_deleteLinesAction; }     ///< "&D.删除选中"
    QAction *refreshAction() const { return m_refreshAction; }             ///< "&V.刷新"
    QAction *importAction() const { return m_importAction; }               ///< "&I.导入..."
    QAction *exportAction() const { return m_exportAction; }               ///< "&X.导出为Excel文件..."
    /// Where the import remembers its column mappings (the user's settings folder).
    void setImportSettingsFile(const QString &file) { m_importSettingsFile = file; }
    /// "&I.导入...": a sheet's lines into the grid below the lines there are (one undo step);
    /// nothing is stored until the lines are submitted.
    void importLines();
    /// "&X.导出为Excel文件...": the grid as shown, summary row included.
    void exportLines();
    QAction *undoAction() const;                                           ///< "撤销(&U)"
    QAction *redoAction() const;                                           ///< "重做(&R)"

    /// Adds rows typed by the program (cells from 型材名称 on, and 材料米重 apart) above the summary,
    /// as unsubmitted edits of the page; false when the grid takes no typing or holds a hardware order.
    bool addGeneratedLines(const QList<QStringList> &lines, const QStringList &weights);

signals:
    /// "&Q.下料优化" was chosen: the cut list of this order is wanted.
    void cutListWanted();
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
    /// The rows a paste or an import of `lines` lines at `row` needs.
    void makeRoomForLines(int row, int lines);
    void onCellsPasted(const CellRange &range);
    void applyPasteTargets();

    std::function<int()> m_orderKind;
    const CurrentUser &m_user;
    CellGrid *m_grid = nullptr;
    QPushButton *m_submitButton = nullptr;
    QPushButton *m_modifyLinesButton = nullptr;
    QPushButton *m_printButton = nullptr;
    QMenu *m_gridMenu = nullptr;
    QAction *m_cutListAction = nullptr;
    QAction *m_arrivedTotalsAction = nullptr;
    QAction *m_deleteLinesAction = nullptr;
    QAction *m_refreshAction = nullptr;
    QAction *m_importAction = nullptr;
    QAction *m_exportAction = nullptr;
    QString m_importSettingsFile;

    OrderLineModel *m_model = nullptr;
    QString m_editText;
    LineState m_editState = LineState::New;
    bool m_modifyMode = false;
};
