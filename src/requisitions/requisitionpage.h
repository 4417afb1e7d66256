#pragma once

#include <array>

#include <QString>
#include <QWidget>

#include "requisitions/requisitionstore.h"
#include "requisitions/requisitiontypes.h"
#include "requisitions/requisitionlinegrid.h"
#include "ui/linerunner.h"

struct AppContext;
class CellGrid;
class QAction;
class HeaderFieldWatcher;
class QComboBox;
class QGroupBox;
class QMenu;
class QPushButton;

/// Page 5 of the main window, "新建领料单": the requisition header (group "领料单录入") and its
/// detail grid with the drawn quantities (group "单据明细").
///
/// Every statement runs in RequisitionStore; the page reads its fields and grid, calls the store
/// and shows the outcome. List entries chosen by the user arrive as QComboBox::activated while
/// the list is open; the mouse wheel and the arrow keys never change a choice of this page, so
/// the requisition shown is always the one the operations act on.
class RequisitionPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RequisitionPage)

public:
    /// The header fields, in the order of the group "领料单录入".
    enum class Field {
        ProjectName, ///< "工程名称："   组合框_领料单_工程名
        ClassName,   ///< "班组："       组合框_领料单_班组名
        OrderId,     ///< "领料单编号：" 组合框_领料单_单据编号
        MakeRole,    ///< "制单人："     组合框_领料单_制单人
        PersonRole,  ///< "班组负责人：" 组合框_领料单_班组负责人
        MakeDate,    ///< "制单日期："   组合框_领料单_制单日期
        Text,        ///< "备注："       组合框_领料单_备注
        Count
    };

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
    /// "录入新领料单(&S)".
    void createRequisition();
    /// "修改(&E)".
    void modifyHeader();
    /// "&D.删除领料单".
    void deleteRequisition();
    /// Shows the requisition selected in "领料单编号：". False when nothing was loaded.
    bool loadSelected();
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
    QComboBox *field(Field which) const { return m_fields[size_t(which)]; }
    /// The selected entry of "领料单编号：" (empty when none is selected).
    QString selectedNumber() const;
    /// The header fields and the grid rows as shown, for printing.
    RequisitionSheetData currentRequisition() const;
    /// The group "单据明细": the detail grid, its buttons and menu.
    RequisitionLineGrid *lines() const { return m_lines; }
    CellGrid *grid() const { return m_lines->grid(); }
    /// Clears the grid and builds its title row and thirteen columns.
    void layOutColumns() { m_lines->layOutColumns(); }

    QPushButton *createButton() const { return m_createButton; }            ///< "录入新领料单(&S)"
    QPushButton *modifyHeaderButton() const { return m_modifyHeaderButton; } ///< "修改(&E)"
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
    /// "打印(&P)" was clicked: print what currentRequisition() returns.
    void printRequested();
    /// A requisition was shown by loadSelected().
    void requisitionLoaded(const QString &number);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// listBy's work; notFound is shown for a value that lists nothing, and dropDown opens the
    /// number list after loading.
    bool listInto(RequisitionListColumn column, const QString &value, bool exact, const QString &notFound,
                  bool dropDown);
    void buildHeaderGroup(QGroupBox *group);
    RequisitionHeader headerFromFields() const;
    /// Disables the page's buttons and grid and starts `work` on the line runner; `finish`
    /// runs on this thread after the last outcome was painted, with the buttons enabled again.
    bool startRun(LineRunner::Work work, std::function<void()> finish);
    void setRunning(bool running);

    AppContext &m_context;
    std::array<QComboBox *, size_t(Field::Count)> m_fields{};
    std::array<HeaderFieldWatcher *, size_t(Field::Count)> m_watchers{};
    QPushButton *m_createButton = nullptr;
    QPushButton *m_modifyHeaderButton = nullptr;
    RequisitionLineGrid *m_lines = nullptr;
    LineRunner *m_runner = nullptr;
    bool m_running = false;
    bool m_opening = false;
    bool m_openingEntered = false;
};
