/*
 * Shows who changed or deleted which order, read from the database with the filters in the panel
 * at the top. startReport reads the filter, disables the query button, shows a progress box and
 * hands both queries to the ReportRunner. The runner's completion callback passes the results to
 * showReport, which keeps the edit records in m_rows, fills both lists and re-enables the button.
 * m_rows is shared by two readers: the edit list's derived change column, and showChange, which
 * the list's current-row signal calls to fill the before and after tables or the raw text. The
 * export buttons act on whichever tab is current.
 */
#include "historypage.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "accounts/accountadmin.h"
#include "reports/reportcontrols.h"
#include "reports/reportrunner.h"
#include "ui/appcontext.h"
#include "ui/messagebox.h"
#include "ui/progressbox.h"
#include "ui/reportlist.h"

using namespace Qt::StringLiterals;

namespace {

// Column indices of the edit list. EditSummary is the derived change column: its text is computed
// from m_rows rather than stored in the row.
enum EditColumn { EditNumber, EditTime, EditBy, EditSummary };

const QString EditTitle = u"修改记录"_s;
const QString DeleteTitle = u"删除记录"_s;
// The six column captions of both line tables; fillLineTable drops any value past the sixth in a
// line.
const QStringList LineHeaders = {u"型材名称"_s, u"型材编号"_s, u"型材规格"_s,
                                 u"订货数量"_s, u"加订数量"_s, u"已到数量"_s};
/// The order grid's colours: a changed value as a changed row, a new line as a stored one.
const QColor ChangedColor(255, 166, 166);
const QColor AddedColor(128, 224, 0);

// Listed in EditColumn order, so the EditColumn indices address these captions.
QList<ReportColumn> editColumns()
{
    return {{u"订单号"_s, 150, SortKind::Text},
            {u"修改时间"_s, 170, SortKind::DateTime},
            {u"修改人"_s, 90, SortKind::Text},
            {u"改动"_s, 260, SortKind::Text}};
}

// Listed in the order showReport fills each DeleteHistoryRow: order, project and product names,
// maker, author, order date, kind and status as text, delete time, deleter and reason.
QList<ReportColumn> deleteColumns()
{
    return {{u"订单号"_s, 140, SortKind::Text},     {u"工程名称"_s, 130, SortKind::Text},
            {u"项目名称"_s, 130, SortKind::Text},   {u"型材厂家"_s, 100, SortKind::Text},
            {u"制单人"_s, 70, SortKind::Text},      {u"订货日期"_s, 90, SortKind::DateTime},
            {u"订单种类"_s, 100, SortKind::Text},   {u"订单状态"_s, 70, SortKind::Text},
            {u"删除时间"_s, 170, SortKind::DateTime}, {u"删除人"_s, 70, SortKind::Text},
            {u"删除原因"_s, 220, SortKind::Text}};
}

// Builds a read-only comparison table whose columns stretch to share the width. The name is set
// both as object name and accessible name.
QTableWidget *makeLineTable(const QString &name, QWidget *parent)
{
    auto *table = new QTableWidget(0, int(LineHeaders.size()), parent);
    table->setObjectName(name);
    table->setAccessibleName(name);
    table->setHorizontalHeaderLabels(LineHeaders);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->verticalHeader()->setDefaultSectionSize(22);
    return table;
}

// Fills one side of the comparison. lines are this side's rows, changed flags the cells that
// differ, and other is the opposite side. A row past the other side's count has no partner: it is
// tinted AddedColor on the after side (markAdded true) and ChangedColor on the before side.
// Example: with 3 lines before and 4 after, after row 3 is tinted AddedColor and no before row is
// unmatched. Missing flags count as false, because QList::value returns a default past the end.
void fillLineTable(QTableWidget *table, const QList<QStringList> &lines, const QList<QList<bool>> &changed,
                   const QList<QStringList> &other, bool markAdded)
{
    // clearContents deletes the old items but keeps the row count, so setRowCount follows to match
    // the new line count. A side with zero lines leaves an empty table.
    table->clearContents();
    table->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const bool unmatched = r >= other.size();
        // Values past the table's six columns are skipped rather than added.
        for (int c = 0; c < lines[r].size() && c < table->columnCount(); ++c) {
            auto *item = new QTableWidgetItem(lines[r][c]);
            if (unmatched) {
                item->setBackground(markAdded ? AddedColor : ChangedColor);
            } else if (changed.value(r).value(c)) {
                item->setBackground(ChangedColor);
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
                // The value it was, or became, for the mouse pointer.
                item->setToolTip((markAdded ? u"原为："_s : u"改为："_s) + other[r].value(c));
            }
            // setItem hands ownership of the item to the table.
            table->setItem(r, c, item);
        }
    }
}

} // namespace

HistoryPage::HistoryPage(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_runner(new ReportRunner(this))
{
    setObjectName(u"historyPage"_s);
    auto *layout = new QVBoxLayout(this);

    auto *panel = new QGroupBox(u"查询条件"_s, this);
    panel->setObjectName(u"修改记录查询条件"_s);
    auto *row = new QHBoxLayout(panel);
    // Puts a label before each field and makes it the field's buddy, so the label's shortcut
    // focuses the field. The field is named after the label without its colon, e.g. "订单号:" gives
    // "订单号".
    auto labelled = [&](const QString &text, QWidget *field) {
        auto *label = new QLabel(text, panel);
        label->setBuddy(field);
        field->setAccessibleName(QString(text).remove(u':'));
        row->addWidget(label);
        row->addWidget(field, 2);
    };
    m_order = new QLineEdit(panel);
    m_order->setObjectName(u"编辑框_记录_订单号"_s);
    m_order->setPlaceholderText(u"全部订单"_s);
    labelled(u"订单号:"_s, m_order);
    m_account = new QLineEdit(panel);
    m_account->setObjectName(u"编辑框_记录_操作人"_s);
    m_account->setPlaceholderText(u"全部人员"_s);
    labelled(u"操作人:"_s, m_account);
    // filter reads the two dates only while this range's check box is ticked.
    const DateRangeControls dates = MakeDateRange(u"日期:"_s, u"选择框_记录_日期"_s, panel);
    m_dateCheck = dates.enabled;
    m_from = dates.from;
    m_to = dates.to;
    row->addWidget(m_dateCheck);
    row->addWidget(m_from, 1);
    row->addWidget(new QLabel(u"至"_s, panel));
    row->addWidget(m_to, 1);
    layout->addWidget(panel);

    auto *buttons = new QHBoxLayout;
    m_state = new QLabel(this);
    m_state->setObjectName(u"标签_记录_结果"_s);
    m_state->setWordWrap(true);
    m_run = MakeReportButton(u"查询"_s, u"按钮_记录_查询"_s, this);
    auto *csv = MakeReportButton(u"导出CSV..."_s, u"按钮_记录_导出CSV"_s, this);
    auto *xlsx = MakeReportButton(u"导出Excel..."_s, u"按钮_记录_导出Excel"_s, this);
    auto *pdf = MakeReportButton(u"导出PDF..."_s, u"按钮_记录_导出PDF"_s, this);
    buttons->addWidget(m_state, 1);
    buttons->addWidget(m_run);
    buttons->addWidget(csv);
    buttons->addWidget(xlsx);
    buttons->addWidget(pdf);
    layout->addLayout(buttons);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"记录种类"_s);
    // The edit tab is a vertical splitter: the edit list on top, and below it the change line
    // above a stack. Page 0 of the stack holds the side-by-side tables and page 1 the raw text.
    // showChange picks these pages by index, so the order of the addWidget calls below matters.
    auto *editTab = new QSplitter(Qt::Vertical, m_tabs);
    m_edits = new ReportList(editTab);
    m_edits->setObjectName(u"超级列表框_修改记录"_s);
    m_edits->setAccessibleName(EditTitle);
    m_edits->setColumns(editColumns());
    auto *detailBox = new QWidget(editTab);
    auto *detailLayout = new QVBoxLayout(detailBox);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    m_changeLine = new QLabel(u"选中一条修改记录，这里并排显示修改前后的明细，改动处标红。"_s, detailBox);
    m_changeLine->setObjectName(u"标签_修改对照"_s);
    detailLayout->addWidget(m_changeLine);
    m_detail = new QStackedWidget(detailBox);
    auto *sides = new QWidget(m_detail);
    auto *sidesLayout = new QHBoxLayout(sides);
    sidesLayout->setContentsMargins(0, 0, 0, 0);
    auto side = [&](const QString &caption, QTableWidget *&table, const QString &name) {
        auto *box = new QGroupBox(caption, sides);
        auto *l = new QVBoxLayout(box);
        table = makeLineTable(name, box);
        l->addWidget(table);
        sidesLayout->addWidget(box, 1);
    };
    side(u"修改前"_s, m_before, u"修改前明细"_s);
    side(u"修改后"_s, m_after, u"修改后明细"_s);
    m_raw = new QPlainTextEdit(m_detail);
    m_raw->setObjectName(u"修改记录原文"_s);
    m_raw->setAccessibleName(u"修改记录原文"_s);
    m_raw->setReadOnly(true);
    m_detail->addWidget(sides);
    m_detail->addWidget(m_raw);
    detailLayout->addWidget(m_detail, 1);
    editTab->addWidget(m_edits);
    editTab->addWidget(detailBox);
    // Equal stretch factors give the list and the detail equal shares of any extra height.
    editTab->setStretchFactor(0, 1);
    editTab->setStretchFactor(1, 1);
    m_tabs->addTab(editTab, EditTitle);

    m_deletes = new ReportList(m_tabs);
    m_deletes->setObjectName(u"超级列表框_删除记录"_s);
    m_deletes->setAccessibleName(DeleteTitle);
    m_deletes->setColumns(deleteColumns());
    m_tabs->addTab(m_deletes, DeleteTitle);
    layout->addWidget(m_tabs, 1);

    connect(m_run, &QPushButton::clicked, this, &HistoryPage::startReport);
    // Enter in either text field runs the query like the button does; startReport's guard ignores
    // it while a query is still running.
    for (QLineEdit *field : {m_order, m_account})
        connect(field, &QLineEdit::returnPressed, this, &HistoryPage::startReport);
    // The export buttons call currentList when clicked, so they export whichever tab is showing at
    // that moment.
    connect(csv, &QPushButton::clicked, this, [this] { currentList()->exportCsv(); });
    connect(xlsx, &QPushButton::clicked, this, [this] { currentList()->exportXlsx(); });
    connect(pdf, &QPushButton::clicked, this, [this] {
        ExportListPdf(m_context, window(), currentList(), currentTitle(), m_shownFilters);
    });
    // Only the edit list drives the detail area. Moving the current row, by key or mouse,
    // refreshes it.
    connect(m_edits->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { showChange(current.row()); });
    // Activating a row opens its order through the context's openOrder, when one is set. Account
    // records, whose number starts with the account history key, are skipped.
    connect(m_edits, &QTreeView::activated, this, [this](const QModelIndex &index) {
        // An account's change has no order to open.
        const QString number = index.row() >= 0 ? m_edits->text(index.row(), EditNumber) : QString();
        if (m_context.openOrder && !number.isEmpty() && !number.startsWith(AccountAdmin::HistoryKey(QString())))
            m_context.openOrder(number);
    });
    connect(m_runner, &ReportRunner::progress, this, [](const QString &text) { SetProgressBoxText(text); });
    // The derived column receives a record index and reads m_rows at that index. This depends on
    // m_rows holding the records in the order editRows was built, and on showReport assigning
    // m_rows before it calls setRows.
    m_edits->setDerivedColumn(EditSummary, [this](int record) { return changeSummary(m_rows[size_t(record)]); });
}

QString HistoryPage::changeSummary(const EditRecordRow &record)
{
    // An account's change is one sentence: it is its own summary.
    static const QByteArray accountKey = AccountAdmin::HistoryKey(QString()).toUtf8();
    // An order record is parsed with CompareEditHistory only to build its summary. This happens as
    // the list asks for the column, not once for the whole result.
    return record.cell(0).startsWith(accountKey) ? record.text() : CompareEditHistory(record.text()).summary();
}

HistoryPage::~HistoryPage()
{
    // The runner is a child of the page, so it is deleted here before QWidget's destructor deletes
    // the remaining children. Qt removes a deleted child from its parent's list, so it is not
    // deleted twice.
    delete m_runner;
}

bool HistoryPage::isRunning() const
{
    return m_runner->isRunning();
}

HistoryFilter HistoryPage::filter() const
{
    HistoryFilter f;
    f.orderNumber = m_order->text().trimmed();
    f.account = m_account->text().trimmed();
    // Without the tick, from and to keep HistoryFilter's default values.
    if (m_dateCheck->isChecked()) {
        f.from = m_from->date();
        f.to = m_to->date();
    }
    return f;
}

void HistoryPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first showing while a user is logged in starts a query. The call is queued, so it
    // runs after this show event has been handled.
    if (!m_shownOnce && m_context.user.isLoggedIn()) {
        m_shownOnce = true;
        QMetaObject::invokeMethod(this, &HistoryPage::startReport, Qt::QueuedConnection);
    }
}

void HistoryPage::startReport()
{
    // The button stays disabled from here until the report is shown: an Enter pressed while the
    // progress box opens does not start a second one.
    if (m_runner->isRunning() || !m_run->isEnabled())
        return;
    // Without a logged-in user or a database session the page shows a hint instead of querying,
    // and the button stays enabled.
    if (!m_context.user.isLoggedIn() || !m_context.db) {
        m_state->setText(u"请先登录，再查看报表。"_s);
        return;
    }
    const HistoryFilter f = filter();
    // The results travel in shared pointers copied into both callbacks: the work callback fills
    // them and the completion callback moves them out, so neither callback depends on this
    // function's stack.
    auto edits = std::make_shared<EditHistoryReport>();
    auto deletes = std::make_shared<DeleteHistoryReport>();
    auto editRows = std::make_shared<std::vector<ReportRow>>();
    // The session pointer is copied by value into the work callback, which dereferences it off the
    // window's thread.
    DbSession *db = m_context.db;
    m_run->setEnabled(false);
    ShowProgressBox(m_context.mainWindow, u"正在查询修改记录..."_s);
    m_runner->run(
        [=](const auto &progress) {
            *edits = RunEditHistoryReport(*db, f);
            progress(u"已读取 %1 条修改记录，正在查询删除记录..."_s.arg(edits->rows.size()));
            // The delete query runs only when the edit query succeeded. Otherwise deletes keeps
            // its default status, and showReport reports the edit query's error.
            if (edits->status.ok)
                *deletes = RunDeleteHistoryReport(*db, f);
            // The rows are made here, off the window's thread; the change column is worked out by
            // the list for the rows it shows, so the list shows as soon as it is read.
            editRows->reserve(edits->rows.size());
            for (const EditRecordRow &r : edits->rows) {
                ReportRowTexts texts;
                // Reserves room for four texts and the combined size of the three stored cells.
                // The fourth text stays empty because the change column is derived later.
                texts.reserve(4, r.cell(0).size() + r.cell(1).size() + r.cell(2).size());
                texts.appendUtf8(r.cell(0)).appendUtf8(r.cell(1)).appendUtf8(r.cell(2)).append(QString());
                // Rows are pushed in the order of edits->rows, so until a header is clicked, row i
                // of the list is record i of m_rows.
                editRows->push_back({std::move(texts), -1});
            }
        },
        [this, edits, deletes, editRows, f] {
            showReport(std::move(*edits), std::move(*deletes), std::move(*editRows), f);
        });
}

void HistoryPage::showReport(EditHistoryReport &&edits, DeleteHistoryReport &&deletes, std::vector<ReportRow> &&editRows,
                             const HistoryFilter &f)
{
    // The button is re-enabled and the progress box closed first, on the failure path as well as
    // the success path.
    m_run->setEnabled(true);
    HideProgressBox(m_context.mainWindow);
    // The edit status is chosen when it failed; otherwise the delete status decides. reportShown
    // is emitted on failure too.
    const ReportStatus &failed = !edits.status.ok ? edits.status : deletes.status;
    if (!failed.ok) {
        ShowMessageBox(m_context.mainWindow, u"查询失败！\r\n"_s + failed.error, MsgStyle::ExclamationOk);
        emit reportShown();
        return;
    }
    // The filter text and the rows change only on success. After a failure, the lists, m_rows and
    // m_shownFilters keep the previous result.
    m_shownFilters = f.describe();
    m_rows = std::move(edits.rows);
    // The list keeps the rows' order until a header is clicked: the row index is the record's.
    m_edits->setRows(std::move(editRows));
    std::vector<ReportRow> deleted;
    // Kind and status arrive as codes and are shown as text through the OrderKindTexts and
    // OrderStatusTexts tables.
    for (const DeleteHistoryRow &d : deletes.rows)
        deleted.push_back({{d.OrderId, d.ProjectName, d.ProductName, d.Manufactor, d.MakePeople, d.DateMake,
                            CodeText(OrderKindTexts, d.Class), CodeText(OrderStatusTexts, d.OrderStatus),
                            d.DeleteDate, d.DelRole, d.DelText},
                           -1});
    m_deletes->setRows(std::move(deleted));
    // The old current row referred to the replaced rows, so the detail area is cleared.
    showChange(-1);

    QStringList parts;
    // databaseEmpty tells a store with no records at all apart from a filter that matched none; a
    // filter that matched none still shows a count, e.g. "修改记录 0 条".
    if (edits.status.databaseEmpty)
        parts << u"还没有任何修改记录"_s;
    else
        parts << u"修改记录 %1 条"_s.arg(m_rows.size());
    if (deletes.status.databaseEmpty)
        parts << u"还没有任何删除记录"_s;
    else
        parts << u"删除记录 %1 条"_s.arg(m_deletes->rowCount());
    m_state->setText(parts.join(u"，"_s) + u"。条件："_s + m_shownFilters);
    emit reportShown();
}

// Maps the visible row back to the record it was filled from. Account records, and records
// CompareEditHistory cannot parse, are shown as raw text on stack page 1. Other records go to the
// two line tables on page 0. A row with no record, such as -1 or an index past m_rows, clears the
// tables and the text and returns to page 0.
void HistoryPage::showChange(int row)
{
    // The list remembers where each row came from, however it was sorted since.
    const int filled = m_edits->listModel()->filledRowOf(row);
    const EditRecordRow *record = filled >= 0 && size_t(filled) < m_rows.size() ? &m_rows[size_t(filled)] : nullptr;
    if (!record) {
        m_before->setRowCount(0);
        m_after->setRowCount(0);
        m_raw->clear();
        m_detail->setCurrentIndex(0);
        return;
    }
    const QString text = record->text();
    // Account records are recognised by the account history key prefix, the same test used by the
    // activation handler and changeSummary.
    if (record->orderNumber().startsWith(AccountAdmin::HistoryKey(QString()))) {
        m_raw->setPlainText(text);
        m_detail->setCurrentIndex(1);
        m_changeLine->setText(u"帐号记录，于 %1 由 %2 修改：%3"_s.arg(record->editedAt(), record->editedBy(), text));
        return;
    }
    const EditHistoryComparison comparison = CompareEditHistory(text);
    // A text that does not parse into lines is shown verbatim, with a note, rather than as empty
    // tables.
    if (!comparison.parsed) {
        m_raw->setPlainText(text);
        m_detail->setCurrentIndex(1);
        m_changeLine->setText(u"订单 %1 于 %2 由 %3 修改：这条记录不是按行记下的，下面按原文显示。"_s.arg(
            record->orderNumber(), record->editedAt(), record->editedBy()));
        return;
    }
    // Each side gets the opposite side as other. Before rows without a partner are marked as
    // changed, and after rows without one as added.
    fillLineTable(m_before, comparison.before, comparison.changedBefore, comparison.after, false);
    fillLineTable(m_after, comparison.after, comparison.changedAfter, comparison.before, true);
    m_detail->setCurrentIndex(0);
    m_changeLine->setText(u"订单 %1 于 %2 由 %3 修改：%4（改动处标红，新增的行标绿）"_s.arg(
        record->orderNumber(), record->editedAt(), record->editedBy(), comparison.summary()));
}

ReportList *HistoryPage::currentList() const
{
    // Tab index 1 is the deleted list. Any other index gives the edit list.
    return m_tabs->currentIndex() == 1 ? m_deletes : m_edits;
}

QString HistoryPage::currentTitle() const
{
    return m_tabs->currentIndex() == 1 ? DeleteTitle : EditTitle;
}

bool HistoryPage::savePdf(const QString &path) const
{
    // Writes the current tab's list with the company name, the tab title, the filter text of the
    // last successful query and the current time as yyyy-MM-dd hh:mm. Returns SaveListPdf's
    // result.
    return SaveListPdf(currentList(), path, m_context.config.LtdName, currentTitle(), m_shownFilters,
                       m_context.clock().toString(u"yyyy-MM-dd hh:mm"_s));
}
