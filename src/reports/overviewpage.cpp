/*
 * Runs the glance report on a worker and shows its three bar charts, a summary line and a list of
 * the orders behind any clicked bar. startReport disables the button, opens the progress box and
 * hands the database work to the runner. showReport then runs on the page's thread, stores the
 * report and rebuilds all three charts. Each bar set's click calls listBar with the chart, set and
 * bar index, which looks up the matching orders in m_report. The first show after login starts a
 * run by itself, and each chart can be saved as a PNG grabbed from its view.
 */
#include "overviewpage.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include "reports/reportcontrols.h"
#include "reports/reportrunner.h"
#include "ui/appcontext.h"
#include "ui/filedialog.h"
#include "ui/messagebox.h"
#include "ui/progressbox.h"
#include "ui/reportlist.h"

using namespace Qt::StringLiterals;

namespace {

// Indexed by the Chart enum, so the order must stay MonthChart, StateChart, SupplierChart.
const QStringList ChartTitles = {u"近12个月订单数（按订单种类）"_s, u"未完成订单（按审核状态）"_s,
                                 u"未到数量最多的十家厂家"_s};
constexpr int MinimumChartHeight = 180;

const QStringList ChartFiles = {u"近12个月订单数.png"_s, u"未完成订单.png"_s, u"未到货厂家.png"_s};

// The column order matches the cells listBar builds for each order, and column 0 is the order
// number that a double click opens.
QList<ReportColumn> orderColumns()
{
    return {{u"订单号"_s, 140, SortKind::Text},   {u"工程名称"_s, 130, SortKind::Text},
            {u"型材厂家"_s, 110, SortKind::Text}, {u"订单种类"_s, 100, SortKind::Text},
            {u"订货日期"_s, 100, SortKind::DateTime}, {u"订单状态"_s, 70, SortKind::Text},
            {u"审核状态"_s, 70, SortKind::Text},  {u"未到数量"_s, 70, SortKind::Integer}};
}

QChart *newChart(const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    return chart;
}

/// A value axis for counts: from 0 to a whole number of at least `max` (1 when everything is 0),
/// a label at every step of 1, 2 or 5 times a power of ten, so that every label is a whole
/// number and no more than six of them show, however small the counts.
QValueAxis *countAxis(qint64 max)
{
    // Worked trace: for max 37, scale 1 fails all three tests, and scale 10 gives step 10 and
    // range 0 to 40 (five labels above zero). For max 7, step is 2 and range is 0 to 8. For max 0,
    // top becomes 1, so range is 0 to 1 with step 1.
    const qint64 top = std::max<qint64>(max, 1);
    qint64 step = 1;
    for (qint64 scale = 1;; scale *= 10) {
        if (top <= 5 * scale) {
            step = scale;
            break;
        }
        if (top <= 10 * scale) {
            step = 2 * scale;
            break;
        }
        if (top <= 25 * scale) {
            step = 5 * scale;
            break;
        }
    }
    auto *axis = new QValueAxis;
    axis->setLabelFormat(u"%d"_s);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(double(step));
    axis->setMinorTickCount(0);
    // Rounds top up to a whole number of steps, so the last label is a multiple of the step, as
    // with 37 rounding up to 40.
    axis->setRange(0, double((top + step - 1) / step * step));
    return axis;
}

} // namespace

OverviewPage::OverviewPage(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_runner(new ReportRunner(this))
{
    setObjectName(u"overviewPage"_s);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_state = new QLabel(this);
    m_state->setObjectName(u"标签_概览_结果"_s);
    m_state->setWordWrap(true);
    m_run = MakeReportButton(u"刷新"_s, u"按钮_概览_刷新"_s, this);
    top->addWidget(m_state, 1);
    top->addWidget(m_run);
    layout->addLayout(top);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    auto *scroller = new QScrollArea(splitter);
    scroller->setObjectName(u"概览图表"_s);
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    auto *charts = new QWidget(scroller);
    auto *grid = new QGridLayout(charts);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int c = 0; c < ChartCount; ++c) {
        auto *box = new QWidget(charts);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        // Each view starts with an empty chart that has its title. buildCharts swaps in a filled
        // chart after each successful run.
        auto *view = new QChartView(newChart(ChartTitles[c]), box);
        view->setObjectName(u"图表_"_s + ChartTitles[c]);
        view->setAccessibleName(ChartTitles[c]);
        view->setRenderHint(QPainter::Antialiasing);
        // The months' chart carries a legend under its bars.
        view->setMinimumHeight(c == MonthChart ? MinimumChartHeight + 40 : MinimumChartHeight);
        m_views[size_t(c)] = view;
        auto *save = MakeReportButton(u"导出图片..."_s, u"按钮_概览_导出图片%1"_s.arg(c + 1), box);
        save->setAccessibleName(u"导出图片："_s + ChartTitles[c]);
        auto *saveRow = new QHBoxLayout;
        saveRow->addStretch(1);
        saveRow->addWidget(save);
        boxLayout->addWidget(view, 1);
        boxLayout->addLayout(saveRow);
        // c is captured by value, so each button exports its own chart.
        connect(save, &QPushButton::clicked, this, [this, c] { exportPng(Chart(c)); });
        // The month chart spans both columns of the first grid row. StateChart and SupplierChart
        // take columns 0 and 1 of the second row.
        if (c == MonthChart)
            grid->addWidget(box, 0, 0, 1, 2);
        else
            grid->addWidget(box, 1, c - 1);
    }
    grid->setRowStretch(0, 1);
    grid->setRowStretch(1, 1);

    auto *listBox = new QWidget(splitter);
    auto *listLayout = new QVBoxLayout(listBox);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_listTitle = new QLabel(u"点击图中的柱子，这里列出它的订单；双击订单可打开。"_s, listBox);
    m_listTitle->setObjectName(u"标签_概览_订单"_s);
    m_orders = new ReportList(listBox);
    m_orders->setObjectName(u"超级列表框_概览订单"_s);
    m_orders->setAccessibleName(u"柱子所含订单"_s);
    m_orders->setColumns(orderColumns());
    listLayout->addWidget(m_listTitle);
    listLayout->addWidget(m_orders, 1);
    scroller->setWidget(charts);
    splitter->addWidget(scroller);
    splitter->addWidget(listBox);
    // The charts get three parts of the height and the order list one.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    connect(m_run, &QPushButton::clicked, this, &OverviewPage::startReport);
    // Activation passes the row's order number, from column 0, to the opener. Nothing happens if
    // the context has no opener.
    connect(m_orders, &QTreeView::activated, this, [this](const QModelIndex &index) {
        if (m_context.openOrder && index.row() >= 0)
            m_context.openOrder(m_orders->text(index.row(), 0));
    });
    // Progress texts arrive through the runner on this thread and go straight to the progress box.
    connect(m_runner, &ReportRunner::progress, this, [](const QString &text) { SetProgressBoxText(text); });
}

OverviewPage::~OverviewPage()
{
    // Deleting the runner here, before the members are destroyed, waits for a running worker and
    // drops its closing step. That step would otherwise call showReport on a page that is half
    // destroyed.
    delete m_runner;
}

bool OverviewPage::isRunning() const
{
    return m_runner->isRunning();
}

void OverviewPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The flag is set only when a user is logged in, so a show before login still lets a later
    // show start the first run.
    if (!m_shownOnce && m_context.user.isLoggedIn()) {
        m_shownOnce = true;
        // Queued, so the run starts after the show event has been handled, not inside it.
        QMetaObject::invokeMethod(this, &OverviewPage::startReport, Qt::QueuedConnection);
    }
}

void OverviewPage::startReport()
{
    // The button stays disabled from here until the report is shown: an Enter pressed while the
    // progress box opens does not start a second one.
    if (m_runner->isRunning() || !m_run->isEnabled())
        return;
    if (!m_context.user.isLoggedIn() || !m_context.db) {
        m_state->setText(u"请先登录，再查看报表。"_s);
        return;
    }
    // The date and the database pointer are read here on the page's thread. The worker only gets
    // copies of them and the shared result.
    const QDate today = m_context.clock().date();
    auto report = std::make_shared<GlanceReport>();
    DbSession *db = m_context.db;
    m_run->setEnabled(false);
    ShowProgressBox(m_context.mainWindow, u"正在统计概览..."_s);
    // The worker fills the shared report, and the closing step moves it into showReport. The
    // shared pointer keeps the result alive between the two closures.
    m_runner->run([=](const auto &progress) { *report = RunGlanceReport(*db, today, progress); },
                  [this, report] { showReport(std::move(*report)); });
}

void OverviewPage::showReport(GlanceReport &&report)
{
    m_run->setEnabled(true);
    HideProgressBox(m_context.mainWindow);
    // On failure m_report and the charts keep the previous run's contents. reportShown is still
    // emitted so anyone waiting learns the run ended.
    if (!report.status.ok) {
        ShowMessageBox(m_context.mainWindow, u"统计失败！\r\n"_s + report.status.error, MsgStyle::ExclamationOk);
        emit reportShown();
        return;
    }
    m_report = std::move(report);
    buildCharts();
    // The listed orders belonged to bars of the old charts, so the list is emptied.
    m_orders->clearRows();
    if (m_report.status.databaseEmpty) {
        m_state->setText(u"数据库中还没有任何订单，暂时没有可统计的内容。"_s);
    } else {
        // The summary counts open orders as the sum over review states, and sums toArrive over
        // every order in the report.
        int open = 0;
        for (int n : m_report.openByReview)
            open += n;
        qint64 toArrive = 0;
        for (const GlanceOrder &o : m_report.orders)
            toArrive += o.toArrive;
        m_state->setText(u"共 %1 张订单（不含已删除），其中未完成 %2 张；未到数量合计 %3。统计到 %4。"_s.arg(
            QString::number(m_report.orders.size()), QString::number(open), QString::number(toArrive),
            m_context.clock().toString(u"yyyy-MM-dd hh:mm"_s)));
    }
    emit reportShown();
}

void OverviewPage::buildCharts()
{
    // setChart hands the old chart back instead of deleting it, so it is deleted here after the
    // swap, taking its bar sets and their click connections with it.
    auto replace = [this](Chart c, QChart *chart) {
        QChart *old = m_views[c]->chart();
        m_views[c]->setChart(chart);
        delete old;
    };

    // Orders per month, stacked by kind.
    {
        QChart *chart = newChart(ChartTitles[MonthChart]);
        auto *series = new QStackedBarSeries;
        QStringList months;
        for (const QDate &m : m_report.months)
            months << m.toString(u"yyyy-MM"_s);
        // The axis is scaled to the tallest stack, the largest monthly sum over all kinds, not to
        // the largest single kind.
        int most = 0;
        for (const auto &month : m_report.ordersPerMonth) {
            int sum = 0;
            for (int n : month)
                sum += n;
            most = std::max(most, sum);
        }
        for (int kind = 0; kind < 4; ++kind) {
            auto *set = new QBarSet(OrderKindTexts[kind]);
            for (const auto &month : m_report.ordersPerMonth)
                set->append(month[size_t(kind)]);
            // A click reports the bar's index, which is the month index. The kind is captured, so
            // listBar gets both.
            connect(set, &QBarSet::clicked, this, [this, kind](int index) { listBar(MonthChart, kind, index); });
            series->append(set);
        }
        chart->addSeries(series);
        auto *x = new QBarCategoryAxis;
        x->append(months);
        chart->addAxis(x, Qt::AlignBottom);
        series->attachAxis(x);
        auto *y = countAxis(most);
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(y);
        replace(MonthChart, chart);
    }
    // Open orders by review state.
    {
        QChart *chart = newChart(ChartTitles[StateChart]);
        auto *series = new QBarSeries;
        auto *set = new QBarSet(u"未完成订单"_s);
        int most = 0;
        for (int n : m_report.openByReview) {
            set->append(n);
            most = std::max(most, n);
        }
        connect(set, &QBarSet::clicked, this, [this](int index) { listBar(StateChart, 0, index); });
        series->append(set);
        chart->addSeries(series);
        auto *x = new QBarCategoryAxis;
        x->append(ReviewStateTexts);
        chart->addAxis(x, Qt::AlignBottom);
        series->attachAxis(x);
        auto *y = countAxis(most);
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(y);
        chart->legend()->hide();
        replace(StateChart, chart);
    }
    // Suppliers with the most still to arrive, the most on top.
    {
        QChart *chart = newChart(ChartTitles[SupplierChart]);
        auto *series = new QHorizontalBarSeries;
        auto *set = new QBarSet(u"未到数量"_s);
        QStringList names;
        qint64 most = 0;
        // The list is walked from its end because a horizontal bar series draws its first category
        // at the bottom. Reversing it puts topSuppliers[0] on top.
        for (auto it = m_report.topSuppliers.crbegin(); it != m_report.topSuppliers.crend(); ++it) {
            names << (it->first.isEmpty() ? u"（未填厂家）"_s : it->first);
            set->append(double(it->second));
            most = std::max(most, it->second);
        }
        const int count = int(m_report.topSuppliers.size());
        // Undoes the reversal: with 10 suppliers, the top bar has index 9 and maps to 10 - 1 - 9 =
        // 0, the first entry of topSuppliers.
        connect(set, &QBarSet::clicked, this, [this, count](int index) {
            listBar(SupplierChart, 0, count - 1 - index);
        });
        series->append(set);
        chart->addSeries(series);
        auto *y = new QBarCategoryAxis;
        y->append(names);
        y->setTruncateLabels(false); // the whole name, however long
        // A name that would overlap its neighbour is left out by the chart: the chart grows
        // until every bar has room for its name (the charts scroll when the page is too low).
        const int line = QFontMetrics(y->labelsFont()).height() + 6;
        m_views[SupplierChart]->setMinimumHeight(std::max(MinimumChartHeight, int(names.size()) * line + 110));
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(y);
        auto *x = countAxis(most);
        chart->addAxis(x, Qt::AlignBottom);
        series->attachAxis(x);
        chart->legend()->hide();
        replace(SupplierChart, chart);
    }
}

QBarSet *OverviewPage::barSet(Chart chart, int set) const
{
    // Only the first series is looked at. Null is returned for a chart with no series or a set
    // index outside the series.
    const QList<QAbstractSeries *> series = m_views[chart]->chart()->series();
    auto *bars = series.isEmpty() ? nullptr : qobject_cast<QAbstractBarSeries *>(series.first());
    return bars && set >= 0 && set < bars->count() ? bars->barSets().at(set) : nullptr;
}

void OverviewPage::listBar(Chart chart, int set, int index)
{
    std::vector<const GlanceOrder *> orders;
    QString title;
    // Each branch checks the index against its own data, so an index from an outdated chart or a
    // bad caller lists nothing and leaves the list as it was.
    if (chart == MonthChart && index >= 0 && index < GlanceMonths && set >= 0 && set < 4) {
        orders = m_report.ordersOfMonth(index, set);
        title = m_report.months[size_t(index)].toString(u"yyyy-MM"_s) + u" "_s + OrderKindTexts[set];
    } else if (chart == StateChart && index >= 0 && index < ReviewStateTexts.size()) {
        orders = m_report.openOrdersInReview(index);
        title = u"未完成、"_s + ReviewStateTexts[index];
    } else if (chart == SupplierChart && index >= 0 && index < int(m_report.topSuppliers.size())) {
        const QString supplier = m_report.topSuppliers[size_t(index)].first;
        orders = m_report.ordersOfSupplier(supplier);
        title = (supplier.isEmpty() ? u"（未填厂家）"_s : supplier) + u" 未到货"_s;
    } else {
        return;
    }
    std::vector<ReportRow> rows;
    rows.reserve(orders.size());
    for (const GlanceOrder *o : orders)
        rows.push_back({{o->orderNumber, o->project, o->supplier, CodeText(OrderKindTexts, o->kind), o->orderDate,
                         CodeText(OrderStatusTexts, o->status), CodeText(ReviewStateTexts, o->review),
                         QString::number(o->toArrive)},
                        -1});
    m_orders->setRows(std::move(rows));
    m_listTitle->setText(u"%1：%2 张订单（双击打开）"_s.arg(title).arg(orders.size()));
}

bool OverviewPage::savePng(Chart chart, const QString &path) const
{
    // grab() renders the view widget, so the picture has the chart's size on screen.
    return m_views[chart]->grab().save(path, "PNG");
}

void OverviewPage::exportPng(Chart chart)
{
    const QString path = AskSaveFileName(window(), u"导出图片"_s, ChartFiles[chart], u"PNG 图片 (*.png)"_s);
    // An empty path means the dialog was cancelled. No file is written and no message is shown.
    if (path.isEmpty())
        return;
    if (savePng(chart, path))
        ShowMessageBox(window(), u"导出成功！"_s, MsgStyle::InformationOk);
    else
        ShowMessageBox(window(), u"导出失败，无法写入文件：\r\n"_s + path, MsgStyle::ExclamationOk);
}
