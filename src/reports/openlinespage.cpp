/*
 * Reports order lines still to arrive, grouped with subtotal and total rows; a second list below
 * shows lines where more arrived than was ordered. startReport reads the filter and today's date
 * on the window's thread. The runner's work callback then queries and builds the rows with
 * MakeOpenLinesRows. The completion callback records the filter text and calls showReport, which
 * stores the total-row indices in m_totalRows before filling both lists. TotalRowDelegate holds a
 * reference to m_totalRows, and the PDF export and openLineOrder read the same set.
 */
#include "openlinespage.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "base/texthelpers.h"
#include "reports/openlinesrows.h"
#include "reports/reportcontrols.h"
#include "reports/reportrunner.h"
#include "ui/appcontext.h"
#include "ui/messagebox.h"
#include "ui/progressbox.h"
#include "ui/reportlist.h"

using namespace Qt::StringLiterals;

namespace {

// Column indices shared by both lists: the supplier is column 0 and the order number column 1 in
// openColumns and overColumns alike, which openLineOrder relies on.
enum OpenColumn { SupplierColumn, NumberColumn };

const QString Title = u"未到货明细"_s;

QList<ReportColumn> openColumns()
{
    // The grouped list keeps its order: its headers do not sort.
    return {{u"型材厂家"_s, 120}, {u"订单号"_s, 130},  {u"工程名称"_s, 120}, {u"型材名称"_s, 120},
            {u"型材编号"_s, 110}, {u"订货数量"_s, 70}, {u"加订数量"_s, 70},  {u"已到数量"_s, 70},
            {u"未到数量"_s, 70},  {u"未到重量"_s, 80}, {u"订货日期"_s, 90},  {u"已过天数"_s, 70}};
}

// The over list is not grouped, so its columns carry sort kinds: quantities sort as integers and
// the order date as a date.
QList<ReportColumn> overColumns()
{
    return {{u"型材厂家"_s, 120, SortKind::Text},    {u"订单号"_s, 130, SortKind::Text},
            {u"工程名称"_s, 120, SortKind::Text},    {u"型材名称"_s, 120, SortKind::Text},
            {u"型材编号"_s, 110, SortKind::Text},    {u"订货数量"_s, 70, SortKind::Integer},
            {u"加订数量"_s, 70, SortKind::Integer},  {u"已到数量"_s, 70, SortKind::Integer},
            {u"多到数量"_s, 70, SortKind::Integer},  {u"订货日期"_s, 90, SortKind::DateTime},
            {u"订单状态"_s, 70, SortKind::Text}};
}

// Converts each 0..1 channel to linear light (a straight division up to 0.03928, a power curve
// above it) and weights green most. Black gives 0 and white 1.
double relativeLuminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Ratio of the lighter luminance to the darker, each plus 0.05. It runs from 1 for equal colours
// to 21 for black on white (1.05 / 0.05).
double contrast(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/// Paints the subtotal and total rows bold on a band of the list's own ground tinted with the
/// selection colour, so that it suits light and dark skins alike; their text is the list's, or
/// black or white where that would not stand out 4.5 : 1 on the band.
class TotalRowDelegate final : public QStyledItemDelegate
{
public:
    // Keeps a reference to the set, not a copy. The set must outlive the delegate, and any change
    // to it shows at the next repaint.
    TotalRowDelegate(const QSet<int> &rows, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_rows(rows)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Rows outside the set keep the default style.
        if (!m_rows.contains(index.row()))
            return;
        option->font.setBold(true);
        const QColor ground = option->palette.color(QPalette::Base);
        const QColor tint = option->palette.color(QPalette::Highlight);
        const double share = 0.15;
        // Mixes 85 % of the base colour with 15 % of the highlight, channel by channel. For
        // example, a white base channel of 1.0 with a highlight channel of 0 gives 0.85.
        const QColor band = QColor::fromRgbF(float(ground.redF() * (1 - share) + tint.redF() * share),
                                             float(ground.greenF() * (1 - share) + tint.greenF() * share),
                                             float(ground.blueF() * (1 - share) + tint.blueF() * share));
        QColor text = option->palette.color(QPalette::Text);
        if (contrast(text, band) < 4.5)
            text = contrast(Qt::black, band) >= contrast(Qt::white, band) ? QColor(Qt::black) : QColor(Qt::white);
        // Only the style option is changed, so the base delegate draws the cell with this brush
        // and text colour.
        option->backgroundBrush = band;
        option->palette.setColor(QPalette::Text, text);
    }

private:
    const QSet<int> &m_rows;
};

} // namespace

OpenLinesPage::OpenLinesPage(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_runner(new ReportRunner(this))
{
    setObjectName(u"openLinesPage"_s);
    auto *layout = new QVBoxLayout(this);

    auto *panel = new QGroupBox(u"统计条件"_s, this);
    panel->setObjectName(u"未到货统计条件"_s);
    auto *grid = new QGridLayout(panel);
    auto labelled = [&](const QString &text, QWidget *field, int row, int column) {
        auto *label = new QLabel(text, panel);
        label->setBuddy(field);
        field->setAccessibleName(QString(text).remove(u':'));
        grid->addWidget(label, row, column);
        grid->addWidget(field, row, column + 1);
    };
    m_supplier = new QLineEdit(panel);
    m_supplier->setObjectName(u"编辑框_未到货_型材厂家"_s);
    m_supplier->setPlaceholderText(u"全部厂家"_s);
    labelled(u"型材厂家:"_s, m_supplier, 0, 0);
    m_project = new QLineEdit(panel);
    m_project->setObjectName(u"编辑框_未到货_工程名称"_s);
    m_project->setPlaceholderText(u"全部工程"_s);
    labelled(u"工程名称:"_s, m_project, 0, 2);
    m_kind = new QComboBox(panel);
    m_kind->setObjectName(u"组合框_未到货_订单种类"_s);
    m_kind->addItem(u"全部种类"_s);
    // Item 0 is the all-kinds entry, so item i stands for OrderKindTexts[i - 1].
    m_kind->addItems(OrderKindTexts);
    KeepWheelAway(m_kind);
    labelled(u"订单种类:"_s, m_kind, 0, 4);

    const DateRangeControls dates = MakeDateRange(u"订货日期:"_s, u"选择框_未到货_订货日期"_s, panel);
    m_dateCheck = dates.enabled;
    m_from = dates.from;
    m_to = dates.to;
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(m_from, 1);
    dateRow->addWidget(new QLabel(u"至"_s, panel));
    dateRow->addWidget(m_to, 1);
    grid->addWidget(m_dateCheck, 1, 0);
    grid->addLayout(dateRow, 1, 1, 1, 3);

    m_olderCheck = new QCheckBox(u"只看订货超过"_s, panel);
    m_olderCheck->setObjectName(u"选择框_未到货_超过天数"_s);
    m_olderDays = new QSpinBox(panel);
    m_olderDays->setObjectName(u"数值框_未到货_天数"_s);
    m_olderDays->setAccessibleName(u"订货超过天数"_s);
    // Accepts 1 to 3650 days, starting at 30. The box stays disabled until the check box is
    // ticked, through the toggled connection below.
    m_olderDays->setRange(1, 3650);
    m_olderDays->setValue(30);
    m_olderDays->setSuffix(u" 天的订单"_s);
    m_olderDays->setEnabled(false);
    KeepWheelAway(m_olderDays);
    connect(m_olderCheck, &QCheckBox::toggled, m_olderDays, &QWidget::setEnabled);
    auto *olderRow = new QHBoxLayout;
    olderRow->addWidget(m_olderCheck);
    olderRow->addWidget(m_olderDays, 1);
    grid->addLayout(olderRow, 1, 4, 1, 2);
    // The field columns 1, 3 and 5 take the extra width; the label columns keep their natural
    // size.
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 2);
    grid->setColumnStretch(5, 2);
    layout->addWidget(panel);

    auto *buttons = new QHBoxLayout;
    m_state = new QLabel(this);
    m_state->setObjectName(u"标签_未到货_结果"_s);
    m_state->setWordWrap(true);
    m_run = MakeReportButton(u"统计"_s, u"按钮_未到货_统计"_s, this);
    auto *csv = MakeReportButton(u"导出CSV..."_s, u"按钮_未到货_导出CSV"_s, this);
    auto *xlsx = MakeReportButton(u"导出Excel..."_s, u"按钮_未到货_导出Excel"_s, this);
    auto *pdf = MakeReportButton(u"导出PDF..."_s, u"按钮_未到货_导出PDF"_s, this);
    buttons->addWidget(m_state, 1);
    buttons->addWidget(m_run);
    buttons->addWidget(csv);
    buttons->addWidget(xlsx);
    buttons->addWidget(pdf);
    layout->addLayout(buttons);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    m_open = new ReportList(splitter);
    m_open->setObjectName(u"超级列表框_未到货明细"_s);
    m_open->setAccessibleName(Title);
    m_open->setColumns(openColumns());
    // The delegate is parented to the list and is deleted with it.
    m_open->setItemDelegate(new TotalRowDelegate(m_totalRows, m_open));
    auto *overBox = new QWidget(splitter);
    auto *overLayout = new QVBoxLayout(overBox);
    overLayout->setContentsMargins(0, 0, 0, 0);
    m_overTitle = new QLabel(u"多到货明细（已到数量超过订货数量与加订数量之和，请核对登记）"_s, overBox);
    m_overTitle->setObjectName(u"标签_多到货"_s);
    m_over = new ReportList(overBox);
    m_over->setObjectName(u"超级列表框_多到货明细"_s);
    m_over->setAccessibleName(u"多到货明细"_s);
    m_over->setColumns(overColumns());
    overLayout->addWidget(m_overTitle);
    overLayout->addWidget(m_over, 1);
    splitter->addWidget(m_open);
    splitter->addWidget(overBox);
    // Extra height is split 3 : 1 between the open list and the over list.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    connect(m_run, &QPushButton::clicked, this, &OpenLinesPage::startReport);
    for (QLineEdit *field : {m_supplier, m_project})
        connect(field, &QLineEdit::returnPressed, this, &OpenLinesPage::startReport);
    // CSV and Excel export only the open list; these buttons do not export the over list.
    connect(csv, &QPushButton::clicked, m_open, &ReportList::exportCsv);
    connect(xlsx, &QPushButton::clicked, m_open, &ReportList::exportXlsx);
    connect(pdf, &QPushButton::clicked, this, [this] {
        ExportListPdf(m_context, window(), m_open, Title, m_shownFilters, m_totalRows);
    });
    // Both lists go through openLineOrder, which is told which list the row came from.
    connect(m_open, &QTreeView::activated, this, [this](const QModelIndex &index) { openLineOrder(m_open, index.row()); });
    connect(m_over, &QTreeView::activated, this, [this](const QModelIndex &index) { openLineOrder(m_over, index.row()); });
    connect(m_runner, &ReportRunner::progress, this, [](const QString &text) { SetProgressBoxText(text); });
}

OpenLinesPage::~OpenLinesPage()
{
    delete m_runner;
}

bool OpenLinesPage::isRunning() const
{
    return m_runner->isRunning();
}

OpenLinesFilter OpenLinesPage::filter() const
{
    OpenLinesFilter f;
    f.supplier = m_supplier->text().trimmed();
    f.project = m_project->text().trimmed();
    // Combo index 0 becomes -1, the all-kinds choice; index 1 becomes 0, the first kind.
    f.kind = m_kind->currentIndex() - 1;
    if (m_dateCheck->isChecked()) {
        f.from = m_from->date();
        f.to = m_to->date();
    }
    // olderThanDays is set only while its box is ticked, always within the spin box's 1..3650.
    if (m_olderCheck->isChecked())
        f.olderThanDays = m_olderDays->value();
    return f;
}

void OpenLinesPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first look at the page shows every line still to arrive.
    if (!m_shownOnce && m_context.user.isLoggedIn()) {
        m_shownOnce = true;
        // Queued, so the query starts after this show event has been handled.
        QMetaObject::invokeMethod(this, &OpenLinesPage::startReport, Qt::QueuedConnection);
    }
}

void OpenLinesPage::startReport()
{
    // The button stays disabled from here until the report is shown: an Enter pressed while the
    // progress box opens does not start a second one.
    if (m_runner->isRunning() || !m_run->isEnabled())
        return;
    if (!m_context.user.isLoggedIn() || !m_context.db) {
        m_state->setText(u"请先登录，再查看报表。"_s);
        return;
    }
    const OpenLinesFilter f = filter();
    // Today's date is read here and copied into the work callback, so the report uses the date on
    // which the query started.
    const QDate today = m_context.clock().date();
    auto status = std::make_shared<ReportStatus>();
    auto rows = std::make_shared<OpenLinesRows>();
    DbSession *db = m_context.db;
    m_run->setEnabled(false);
    ShowProgressBox(m_context.mainWindow, u"正在统计未到货明细..."_s);
    m_runner->run(
        [=](const auto &progress) {
            // The rows are made and the lines freed here, off the window's thread.
            OpenLinesReport report = RunOpenLinesReport(*db, f, today, progress);
            // Rows are built only on success; on failure rows stays empty and status carries the
            // error.
            if (report.status.ok)
                *rows = MakeOpenLinesRows(report);
            *status = std::move(report.status);
        },
        [this, status, rows, f] {
            // The filter text is recorded before showReport runs, whether the query failed or
            // succeeded.
            m_shownFilters = f.describe();
            showReport(*status, std::move(*rows));
        });
}

void OpenLinesPage::showReport(const ReportStatus &status, OpenLinesRows &&rows)
{
    m_run->setEnabled(true);
    HideProgressBox(m_context.mainWindow);
    if (!status.ok) {
        ShowMessageBox(m_context.mainWindow, u"统计失败！\r\n"_s + status.error, MsgStyle::ExclamationOk);
        emit reportShown();
        return;
    }
    // m_totalRows is replaced before setRows, so the delegate and openLineOrder see indices that
    // match the new rows.
    m_totalRows = std::move(rows.totalRows);
    m_open->setRows(std::move(rows.open));
    // The count is taken before the move empties rows.over.
    const size_t overCount = rows.over.size();
    m_over->setRows(std::move(rows.over));
    m_overTitle->setText(u"多到货明细（已到数量超过订货数量与加订数量之和，请核对登记）：%1 行"_s.arg(overCount));

    // Three texts: an empty database, no supplier matching the filter, or a summary with supplier
    // count, line count, quantity still to arrive and weight.
    if (status.databaseEmpty)
        m_state->setText(u"数据库中还没有任何订单明细，暂时没有可统计的内容。"_s);
    else if (rows.suppliers == 0)
        m_state->setText(u"没有符合条件的未到货明细。条件："_s + m_shownFilters);
    else
        m_state->setText(u"%1 家厂家，%2 行未到货，未到数量合计 %3，未到重量合计 %4。条件：%5"_s
                             .arg(rows.suppliers)
                             .arg(rows.grandTotal.lines)
                             .arg(rows.grandTotal.toArrive)
                             .arg(FormatNumber(rows.grandTotal.weight), m_shownFilters));
    emit reportShown();
}

bool OpenLinesPage::savePdf(const QString &path) const
{
    return SaveListPdf(m_open, path, m_context.config.LtdName, Title, m_shownFilters,
                       m_context.clock().toString(u"yyyy-MM-dd hh:mm"_s), m_totalRows);
}

void OpenLinesPage::openLineOrder(const ReportList *list, int row)
{
    // Does nothing for a negative row, for a subtotal or total row of the open list, or when the
    // context has no openOrder. Rows of the over list are never checked against m_totalRows.
    if (row < 0 || (list == m_open && m_totalRows.contains(row)) || !m_context.openOrder)
        return;
    // Column 1 holds the order number in both lists; an empty number opens nothing.
    const QString number = list->text(row, NumberColumn);
    if (!number.isEmpty())
        m_context.openOrder(number);
}
