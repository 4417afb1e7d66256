#pragma once

#include <QGroupBox>
#include <QList>

#include "requisitions/requisitionlinemodel.h"
#include "requisitions/requisitiontypes.h"

class CellGrid;
class QAction;
class QMenu;
class QPoint;
class QPushButton;

/// The requisition page's group "单据明细": the detail grid over the requisition's
/// RequisitionLineModel, its buttons and its pop-up menu "领料单菜单". The grid only displays and
/// edits: what a row is, its state, the computed 实际领用 and totals, colours and read-only cells
/// come from the model. What the buttons and menu entries ask for is reported by the signals
/// below; storing and deleting are done by the page with the model's typed lines.
class RequisitionLineGrid final : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RequisitionLineGrid)

public:
    explicit RequisitionLineGrid(QWidget *parent = nullptr);

    CellGrid *grid() const { return m_grid; }
    RequisitionLineModel &model() const { return *m_model; }
    QPushButton *storeLinesButton() const { return m_storeLinesButton; }   ///< "录入明细(&T)"
    QPushButton *modifyLinesButton() const { return m_modifyLinesButton; } ///< "修改明细(&R)"
    QPushButton *printButton() const { return m_printButton; }             ///< "打印(&P)"
    QMenu *gridMenu() const { return m_gridMenu; }                         ///< "领料单菜单"
    QAction *insertRowsAction() const { return m_insertRowsAction; }       ///< "&I.插入行..."
    QAction *deleteRowsAction() const { return m_deleteRowsAction; }       ///< "&D.删除行"
    QAction *refreshAction() const { return m_refreshAction; }             ///< "&V.刷新"
    QAction *importAction() const { return m_importAction; }               ///< "&M.导入..."
    QAction *exportAction() const { return m_exportAction; }               ///< "&X.导出为Excel文件..."
    /// Where the import remembers its column mappings (the user's settings folder).
    void setImportSettingsFile(const QString &file) { m_importSettingsFile = file; }
    /// "&M.导入...": a sheet's lines into the grid below the lines there are (one undo step);
    /// nothing is stored until the lines are stored.
    void importLines();
    /// "&X.导出为Excel文件...": the grid as shown, summary row included.
    void exportLines();
    QAction *undoAction() const;                                           ///< "撤销(&U)"
    QAction *redoAction() const;                                           ///< "重做(&R)"
    /// True when the grid holds edits that a reload would drop: steps of its history (typing,
    /// pasting, rows inserted or deleted) since the lines were loaded or stored, not undone.
    bool hasUnsavedEdits() const;
    /// The lines are as stored (a run stored every one of them): the history goes.
    void markStored();
    /// A change that cannot be undone on the page begins (a run, deleting on the server): the
    /// history goes, the edits made so far still count as unsaved.
    void endHistory();

    /// Clears the grid and builds its title row and thirteen columns.
    void layOutColumns();
    /// A loaded requisition's lines with their summary row.
    void fillGrid(const QList<RequisitionLine> &lines);
    /// The message of a requisition without lines.
    void showNoLines();
    /// "&I.插入行...": asks how many, then inserts them above the summary row (or replaces the
    /// no-lines message by them and a summary row).
    void insertRows();
    bool hasLineRows() const { return m_model->hasLineRows(); }
    /// Recomputes 实际领用 of every row and the summary's totals.
    void recompute() { m_model->recompute(); }

    /// A run holds the grid and the buttons below it.
    void setRunning(bool running);
    /// The status column of a run appears.
    void showStatusColumn() { m_model->showStatusColumn(); }
    /// A run's lines are handled next: the status column appears, the rows turn white.
    void beginRunMarks() { m_model->beginRunMarks(); }
    /// A run's outcome of a row (`mark` a RowMark): its colour, status text and state.
    void markRow(int row, int mark, qint64 lineNo) { m_model->settle(row, RowMark(mark), lineNo); }
    /// The run is over: the status column goes, the rows turn white.
    void endRunMarks() { m_model->endRunMarks(); }
    void removeRow(int row) { removeRows(row, 1); }
    void removeRows(int firstRow, int count);

signals:
    void storeClicked();
    void modifyClicked();
    void printClicked();
    void deleteRowsWanted();
    void refreshWanted();

private:
    void onGridRightClick(const QPoint &globalPos);
    /// The drop-down of "加工地点" while lines are shown.
    void offerWorkAddrChoices();
    /// The rows a paste or an import of `lines` lines at `row` needs.
    void makeRoomForLines(int row, int lines);

    CellGrid *m_grid = nullptr;
    RequisitionLineModel *m_model = nullptr;
    QPushButton *m_storeLinesButton = nullptr;
    QPushButton *m_modifyLinesButton = nullptr;
    QPushButton *m_printButton = nullptr;
    QMenu *m_gridMenu = nullptr;
    QAction *m_insertRowsAction = nullptr;
    QAction *m_deleteRowsAction = nullptr;
    QAction *m_refreshAction = nullptr;
    QAction *m_importAction = nullptr;
    QAction *m_exportAction = nullptr;
    QString m_importSettingsFile;
    bool m_running = false;
};
