#pragma once

#include <QString>
#include <QWidget>

#include "requisitions/requisitionheaderfields.h"
#include "requisitions/requisitionlinegrid.h"
#include "requisitions/requisitionstore.h"
#include "requisitions/requisitiontypes.h"
#include "ui/linerunner.h"

struct AppContext;
class CellGrid;
class QAction;
class QComboBox;
class QMenu;
class QPushButton;

/// Page 5 of the main window, "新建领料单": joins the header fields (group "领料单录入"), the line
/// grid over the requisition's line model (group "单据明细") and the runs of lines on a
/// LineRunner.
///
/// Every statement runs in RequisitionStore; the page reads the header fields and the model's
/// typed lines, calls the store (the runs on a worker) and shows the outcome.
class RequisitionPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RequisitionPage)

public:
    using Field = RequisitionHeaderFields::Field;

    explicit RequisitionPage(AppContext &context, QWidget *parent = nullptr);
    ~RequisitionPage() override;

    // --- header -----------------------------------------------------------------------------
    /// "&N.领料单录入和修改" (and the page's tab chosen): shows the page; when no requisition is
    /// chosen yet, lists them all and loads the newest.
    void openFromMenu();
    /// "&S.领料单查询": as the menu entry above, then puts the cursor into "工程名称：", whose list
    /// finds the requisitions of a project.
    void openForSearch();
    /// Lists the requisitions whose column contains the value (exact: equals it) into the header
    /// choices and loads the newest. False when nothing was listed.
    bool listBy(RequisitionListColumn column, const QString &value, bool exact = false);
    /// "新领料单(&N)": a clean start for a new requisition, asking first before unsaved edits of
    /// the grid are dropped: the header empty with today's date proposed, the grid without lines.
    /// False when the user kept the requisition on screen.
    bool startNewRequisition();
    /// "录入新领料单(&L)": after the checks, shows what will be stored and stores it on Yes.
    void createRequisition();
    /// "修改(&E)".
    void modifyHeader();
    /// "&D.删除领料单".
    void deleteRequisition();
    /// Shows the requisition selected in "领料单编号：". False when nothing was loaded.
    bool loadSelected();
    /// "&V.刷新": loads the selected requisition again, asking first before unsaved edits of the
    /// grid are dropped. False when nothing was loaded.
    bool refresh();
    /// Enter in "领料单编号：" (a number typed, or read by a workshop scanner that types it and
    /// Enter): lists the requisition of exactly that number into the header choices and shows
    /// it, as choosing it from the list does. The requisition already chosen is not loaded again;
    /// an unknown number says "找不到相关订单数据！" and changes nothing. False when nothing was
    /// loaded.
    bool openEnteredNumber(const QString &text);

    // --- lines --------------------------------------------------------------------------------
    /// "&I.插入行...".
    void insertRows() { m_lines->insertRows(); }
    /// "录入明细(&T)".
    void storeLines();
    /// "修改明细(&R)".
    void modifyLines();
    /// "&D.删除行".
    void deleteRows();
    /// From the moment a run of lines (storing, modifying, deleting) is confirmed until its
    /// closing message was answered. The run's statements go on a worker thread.
    bool isRunning() const { return m_running; }

    // --- what the page shows ------------------------------------------------------------------
    /// The group "领料单录入": the header fields and their buttons.
    RequisitionHeaderFields *header() const { return m_header; }
    QComboBox *field(Field which) const { return m_header->field(which); }
    /// The selected entry of "领料单编号：" (empty when none is selected).
    QString selectedNumber() const { return m_header->selectedNumber(); }
    /// The group "单据明细": the detail grid, its buttons and menu.
    RequisitionLineGrid *lines() const { return m_lines; }
    CellGrid *grid() const { return m_lines->grid(); }
    /// Clears the grid and builds its title row and thirteen columns.
    void layOutColumns() { m_lines->layOutColumns(); }

    QPushButton *newButton() const { return m_header->newButton(); }
    QPushButton *createButton() const { return m_header->createButton(); }
    QPushButton *modifyHeaderButton() const { return m_header->modifyHeaderButton(); }
    QPushButton *storeLinesButton() const { return m_lines->storeLinesButton(); }
    QPushButton *modifyLinesButton() const { return m_lines->modifyLinesButton(); }
    QPushButton *printButton() const { return m_lines->printButton(); }
    QMenu *gridMenu() const { return m_lines->gridMenu(); }
    QAction *insertRowsAction() const { return m_lines->insertRowsAction(); }
    QAction *deleteRowsAction() const { return m_lines->deleteRowsAction(); }
    QAction *refreshAction() const { return m_lines->refreshAction(); }

signals:
    /// The page wants to be the main window's current page (menu entries, deletion).
    void pageWanted();
    /// "打印(&P)" was clicked: print what the page shows.
    void printRequested();
    /// A requisition was shown by loadSelected().
    void requisitionLoaded(const QString &number);

private:
    /// listBy's work; notFound is shown for a value that lists nothing, and dropDown opens the
    /// number list after loading.
    bool listInto(RequisitionListColumn column, const QString &value, bool exact, const QString &notFound,
                  bool dropDown);
    /// Disables the page's buttons and grid and starts `work` on the line runner; `finish`
    /// runs on this thread after the last outcome was painted, with the buttons enabled again.
    bool startRun(LineRunner::Work work, std::function<void()> finish);
    /// True when the grid holds no unsaved edits, or the user answered Yes to `question`.
    bool mayDropEdits(const QString &question);
    /// A number chosen from "领料单编号：": shows it, asking first before unsaved edits are
    /// dropped (No chooses the requisition on screen again).
    void openChosenNumber();
    void setRunning(bool running);

    AppContext &m_context;
    RequisitionHeaderFields *m_header = nullptr;
    RequisitionLineGrid *m_lines = nullptr;
    LineRunner *m_runner = nullptr;
    bool m_running = false;
    QString m_shownNumber; ///< the requisition whose lines the grid shows
    RequisitionHeader m_shownHeader; ///< and its header
    bool m_opening = false;
    bool m_openingEntered = false;
};
