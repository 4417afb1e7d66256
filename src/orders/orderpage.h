#pragma once

#include <functional>

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "base/workerthread.h"
#include "orders/orderheaderfields.h"
#include "orders/orderlinegrid.h"
#include "orders/orderstore.h"

struct AppContext;
class CellGrid;
class OrderLineRunner;
class LineRunner;
class QComboBox;
class QPushButton;

/// Page 0 of the main window, "加工订单录入/修改", made of three pieces with one job each: the
/// header fields (group "录入"), the line grid (group "订单详细") and the line runs that store
/// the grid's lines (submission and modification, on a worker). Review, order status, arrived
/// totals, the header modification and new orders from a template are OrderOperations, wired
/// to the pieces' signals.
///
/// The page itself runs what joins the header and the grid: storing a new header, loading
/// and finding orders, refreshing, opening an order chosen elsewhere and deleting grid lines.
class OrderPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderPage)

public:
    using Field = OrderHeaderFields::Field;

    explicit OrderPage(AppContext &context, QWidget *parent = nullptr);
    ~OrderPage() override;

    OrderHeaderFields &header() const { return *m_header; }
    OrderLineGrid &lines() const { return *m_lines; }
    OrderLineRunner &lineRunner() const { return *m_runner; }
    /// From "&D.删除选中" answered Yes until its closing message: the deletions go on a worker.
    bool isDeletingLines() const;

    /// The header field `which` (shorthand for header().field()).
    QComboBox *field(Field which) const { return m_header->field(which); }
    /// The order grid (shorthand for lines().grid()).
    CellGrid *grid() const { return m_lines->grid(); }

    /// After a successful login: shows the newest order at once, then lists all orders (read
    /// on a worker once the page has painted; a search of the user's in the meantime wins).
    void showAfterLogin();
    /// True from a login until its lists of all orders are read (and shown, or dropped for a
    /// search of the user's that came first).
    bool isListingAllOrders() const { return m_listingAllOrders; }
    /// The grid of the first order kind, empty, out of modify mode (an account switch).
    void resetGrid() { m_lines->resetGrid(); }

    /// Whether loadOrder and findOrders open the ProgressBox themselves; callers that already
    /// show it (or measure the work alone, as the benchmark does) skip it.
    enum class ProgressBoxUse { Show, Skip };

    /// LoadOrder: shows the order whose number stands in the number field (DeletedMark
    /// ignored). False when nothing was loaded (the failure was reported).
    bool loadOrder(ProgressBoxUse progress = ProgressBoxUse::Show);
    /// FindOrders: refills the drop-down lists from the orders whose number contains the
    /// text and loads the newest. False when nothing was found or the search failed.
    bool findOrders(const QString &text, ProgressBoxUse progress = ProgressBoxUse::Show);
    /// Enter in the number field (a number typed, or read by a workshop scanner that types it
    /// and Enter): FindOrders with the text, then shows the order whose number is the text
    /// itself when there is one (else the newest found), asking first before changed rows are
    /// dropped. The number just opened this way is not opened again within a double-click
    /// interval (Enter twice, a sheet scanned twice); a number found nowhere says
    /// "找不到相关订单数据！" and changes nothing. False when nothing was loaded.
    bool openEnteredNumber(const QString &text);
    /// "&V.刷新": asks before dropping changed rows, then FindOrders with the number field.
    void refresh();
    /// Opens an order chosen elsewhere (a search result, the reminder): asks before dropping
    /// changed rows, puts the number into the number field, lets `beforeLoad` show the page
    /// and then loads it. False when the user kept the edits or nothing was loaded.
    bool openOrder(const QString &number, const std::function<void()> &beforeLoad = {});
    /// The number field now names the order the grid shows (a load, a new order): the number
    /// put back when a number chosen from the list is not opened over unsaved edits.
    void rememberShownNumber();
    /// Leaving "工程名称:": proposes a number unless the field shows an order of its list.
    void suggestOrderNumber();
    /// "录入订单主体信息(&L)": checks the fields, asks, and stores a new header.
    void storeNewHeader();
    /// "&D.删除选中": deletes the selected grid lines, from the grid or also from the server.
    void deleteSelectedLines();

    /// Enables or disables the buttons that change an order: "提交录入(&T)", "打印(&P)",
    /// "录入订单主体信息(&L)", the detail button and, when asked, "修改订单主体信息(&M)".
    void setChangeButtonsEnabled(bool enabled, bool withHeaderModification);

signals:
    /// An order was shown by loadOrder.
    void orderLoaded(const QString &orderNumber);
    /// The drop-down lists were refilled (by a search, or after a login once the worker read them).
    void listsShown();
    /// "打印(&P)" was pressed.
    void printWanted();

private:
    bool loadOrderNow(ProgressBoxUse progress);
    /// A number chosen from the number list: loads it, asking first before unsaved edits are
    /// dropped (No keeps the order on screen and puts its number back).
    void openChosenNumber();
    /// The lists of all orders after a login, read on a worker; shown unless the user searched
    /// meanwhile. `firstEntry` is the number the page shows.
    void listAllOrdersAfterLogin(const QString &firstEntry);
    bool mayDeleteStoredLines(const QString &number);
    void holdRunControls(bool enabled);

    AppContext &m_context;
    OrderHeaderFields *m_header = nullptr;
    OrderLineGrid *m_lines = nullptr;
    OrderLineRunner *m_runner = nullptr;
    /// Deletes selected lines on the server ("&D.删除选中", Yes) on a worker.
    LineRunner *m_lineDeletion = nullptr;
    /// The buttons a line run disabled; exactly these are enabled again at its end.
    QList<QPointer<QPushButton>> m_heldButtons;
    bool m_busy = false; ///< a load, a search or a deletion of lines runs
    QString m_shownNumber;         ///< the number field's text when the order on screen was loaded
    QString m_enteredNumber;       ///< the number openEnteredNumber last opened
    QElapsedTimer m_enteredOpened; ///< since that opening ended
    /// Counts the list fills asked for: the login's fill is shown only if none came after it.
    int m_listFills = 0;
    /// From a login until its lists of all orders are read (or dropped).
    bool m_listingAllOrders = false;
    /// Reads the lists of all orders after a login.
    WorkerThread m_loginLists{QStringLiteral("loginLists")};
};
