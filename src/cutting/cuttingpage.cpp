/*
 * The cutting-optimisation page holds a cut-list table, a stock table with the saw settings for
 * each profile, a result tree and a bar picture. A run reads the rows, marks each row's fault,
 * saves the settings and runs PlanCutList on the page's WorkerThread. Progress comes back through
 * queued calls. runEnd stores the plan, marks the rows too long for their stock, and fills the
 * tree and the summary. The stored plan then drives the picture of the selected profile and
 * generateOrderLines. A shared stop flag, replaced at each run, lets the stop button and the
 * destructor ask the planner to end early.
 */
#include "cutting/cuttingpage.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include "base/texthelpers.h"
#include "base/workerthread.h"
#include "cutting/cutbarsview.h"
#include "cutting/cuttingstore.h"
#include "orders/orderpage.h"
#include "ui/appcontext.h"
#include "ui/filedialog.h"
#include "ui/messagebox.h"

using namespace Qt::StringLiterals;

namespace {

// The background given to every cell of a row that has a fault.
const QColor FaultColor(255, 166, 166);

/// How the saw is counted, shown on the page as the optimiser counts it.
const QString SawRuleText = u"锯缝计法：两端各切除设定长度（含其锯缝）；相邻两件之间一道锯缝；最后一件与余料之间"
                            u"再一道锯缝，恰好用完时不计；余料不短于“余料最短”才保留。"_s;

QString Mm(double value)
{
    return FormatNumber(value);
}

} // namespace

CuttingPage::CuttingPage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_stop(std::make_shared<std::atomic<bool>>(false)),
      m_worker(std::make_unique<WorkerThread>(u"cutting"_s))
{
    setObjectName(u"下料优化"_s);
    buildLayout();
    // The settings come from the config directory, and startRun writes them back there.
    applySettings(ReadCuttingSettings(m_context.configDir()));
    // Enables the run and order buttons and hides the progress bar until a run starts.
    setRunning(false);
}

CuttingPage::~CuttingPage()
{
    // Asks a running plan to stop before the members are destroyed. The job holds its own copy of
    // the flag, and destroying the worker waits for the job and drops its done, so runEnd is not
    // called.
    m_stop->store(true);
}

void CuttingPage::buildLayout()
{
    auto *outer = new QVBoxLayout(this);
    m_orderLabel = new QLabel(this);
    m_orderLabel->setObjectName(u"标签_订单号"_s);
    outer->addWidget(m_orderLabel);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    outer->addWidget(splitter, 1);

    // The cut list and its buttons, the stock and the saw beside it.
    auto *top = new QWidget(splitter);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    auto *listBox = new QGroupBox(u"下料清单"_s, top);
    auto *listLayout = new QVBoxLayout(listBox);
    // Six headings: the five list fields and a status column that shows a row's fault.
    m_rows = new QStandardItemModel(0, ColumnCount, this);
    m_rows->setHorizontalHeaderLabels({u"型材编号"_s, u"型材名称"_s, u"长度(mm)"_s, u"数量"_s, u"窗号/备注"_s, u"状态"_s});
    m_rowsView = new QTableView(listBox);
    m_rowsView->setObjectName(u"表格_下料清单"_s);
    m_rowsView->setAccessibleName(u"下料清单"_s);
    m_rowsView->setModel(m_rows);
    m_rowsView->horizontalHeader()->setStretchLastSection(true);
    listLayout->addWidget(m_rowsView, 1);
    auto *listButtons = new QHBoxLayout;
    auto *addRow = new QPushButton(u"增加行(&A)"_s, listBox);
    auto *deleteRow = new QPushButton(u"删除行(&D)"_s, listBox);
    auto *paste = new QPushButton(u"粘贴(&V)"_s, listBox);
    auto *readCsvButton = new QPushButton(u"读入CSV(&K)..."_s, listBox);
    auto *clear = new QPushButton(u"清空(&C)"_s, listBox);
    for (QPushButton *button : {addRow, deleteRow, paste, readCsvButton, clear})
        listButtons->addWidget(button);
    listButtons->addStretch(1);
    listLayout->addLayout(listButtons);
    topLayout->addWidget(listBox, 3);

    auto *stockBox = new QGroupBox(u"料长和锯"_s, top);
    auto *stockLayout = new QVBoxLayout(stockBox);
    auto *form = new QFormLayout;
    // Builds one labelled line edit; its accessible name is the label without the full-width
    // colon.
    auto field = [&](QLineEdit *&edit, const QString &label, const QString &name) {
        edit = new QLineEdit(stockBox);
        edit->setObjectName(name);
        auto *caption = new QLabel(label, stockBox);
        caption->setBuddy(edit);
        edit->setAccessibleName(QString(label).remove(u'：'));
        form->addRow(caption, edit);
    };
    field(m_barLengths, u"默认料长(mm)："_s, u"编辑框_默认料长"_s);
    field(m_kerf, u"锯缝(mm)："_s, u"编辑框_锯缝"_s);
    field(m_endTrim, u"两端切除(mm)："_s, u"编辑框_两端切除"_s);
    field(m_keepLength, u"余料最短(mm)："_s, u"编辑框_余料最短"_s);
    m_timeLimit = new QSpinBox(stockBox);
    m_timeLimit->setObjectName(u"编辑框_时间限制"_s);
    // The time limit runs from 1 to 600 seconds.
    m_timeLimit->setRange(1, 600);
    m_timeLimit->setAccessibleName(u"时间限制(秒)"_s);
    auto *timeCaption = new QLabel(u"时间限制(秒)："_s, stockBox);
    timeCaption->setBuddy(m_timeLimit);
    form->addRow(timeCaption, m_timeLimit);
    stockLayout->addLayout(form);
    auto *rule = new QLabel(SawRuleText, stockBox);
    rule->setObjectName(u"标签_锯缝计法"_s);
    rule->setWordWrap(true);
    stockLayout->addWidget(rule);
    m_stock = new QStandardItemModel(0, StockColumnCount, this);
    m_stock->setHorizontalHeaderLabels({u"型材编号"_s, u"料长(mm)"_s, u"库存余料(mm)"_s});
    m_stockView = new QTableView(stockBox);
    m_stockView->setObjectName(u"表格_料长"_s);
    m_stockView->setAccessibleName(u"各型材料长"_s);
    m_stockView->setModel(m_stock);
    m_stockView->horizontalHeader()->setStretchLastSection(true);
    m_stockView->setToolTip(u"料长如 5800/6000/6500，6000*20 表示只有 20 支；库存余料如 2100*2/1500，优先使用"_s);
    stockLayout->addWidget(m_stockView, 1);
    topLayout->addWidget(stockBox, 2);

    // The run.
    auto *middle = new QWidget(splitter);
    auto *middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    auto *runRow = new QHBoxLayout;
    m_runButton = new QPushButton(u"开始优化(&R)"_s, middle);
    m_stopButton = new QPushButton(u"停止"_s, middle);
    m_stopButton->setObjectName(u"按钮_停止"_s);
    m_progress = new QProgressBar(middle);
    m_progressLabel = new QLabel(middle);
    m_progressLabel->setObjectName(u"标签_进度"_s);
    runRow->addWidget(m_runButton);
    runRow->addWidget(m_stopButton);
    m_orderLinesButton = new QPushButton(u"生成订单明细(&M)"_s, middle);
    runRow->addWidget(m_progress, 1);
    runRow->addWidget(m_progressLabel, 2);
    runRow->addWidget(m_orderLinesButton);
    middleLayout->addLayout(runRow);
    m_summary = new QLabel(middle);
    m_summary->setObjectName(u"标签_合计"_s);
    middleLayout->addWidget(m_summary);
    m_result = new QStandardItemModel(0, ResultColumnCount, this);
    m_result->setHorizontalHeaderLabels({u"型材编号"_s, u"型材名称"_s, u"用料"_s, u"下界"_s, u"差距"_s, u"状态"_s,
                                         u"利用率"_s, u"重量(kg)"_s});
    m_resultView = new QTreeView(middle);
    m_resultView->setObjectName(u"列表_下料方案"_s);
    m_resultView->setAccessibleName(u"下料方案"_s);
    m_resultView->setModel(m_result);
    middleLayout->addWidget(m_resultView, 1);

    auto *scroll = new QScrollArea(splitter);
    m_bars = new CutBarsView(scroll);
    scroll->setWidget(m_bars);
    scroll->setWidgetResizable(true);
    // Three panes, stretched 3:3:2: the list and stock, then the run and results, then the bar
    // picture.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 3);
    splitter->setStretchFactor(2, 2);

    connect(addRow, &QPushButton::clicked, this, [this] {
        // Six empty cells, one per column including the status column; the new row becomes the
        // current one.
        m_rows->appendRow(QList<QStandardItem *>{new QStandardItem, new QStandardItem, new QStandardItem,
                                                  new QStandardItem, new QStandardItem, new QStandardItem});
        m_rowsView->setCurrentIndex(m_rows->index(m_rows->rowCount() - 1, 0));
    });
    connect(deleteRow, &QPushButton::clicked, this, [this] {
        const QModelIndex current = m_rowsView->currentIndex();
        if (current.isValid())
            m_rows->removeRow(current.row());
        // refreshStockRows only adds rows, so the deleted row's code keeps its stock row.
        refreshStockRows();
    });
    connect(paste, &QPushButton::clicked, this, [this] { pasteText(QApplication::clipboard()->text()); });
    connect(readCsvButton, &QPushButton::clicked, this, [this] {
        const QString path = AskOpenFileName(this, u"读入下料清单"_s, u"CSV 文件 (*.csv);;所有文件 (*)"_s);
        if (!path.isEmpty())
            readCsv(path);
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        // As with deletion, clearing the list leaves the stock table's rows in place.
        m_rows->removeRows(0, m_rows->rowCount());
        refreshStockRows();
    });
    // Editing a code adds a stock row for it; edits in other columns leave the stock table alone.
    connect(m_rows, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        if (item->column() == CodeColumn)
            refreshStockRows();
    });
    connect(m_runButton, &QPushButton::clicked, this, [this] { startRun(); });
    connect(m_orderLinesButton, &QPushButton::clicked, this, [this] { generateOrderLines(); });
    connect(m_stopButton, &QPushButton::clicked, this, [this] {
        // This only sets the flag; the buttons stay in their running state until the worker's done
        // calls runEnd.
        m_stop->store(true);
        m_progressLabel->setText(u"正在停止……"_s);
    });
    connect(m_resultView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // A bar's child row leads up to its profile's top-level row, so the picture
                // follows whichever row is current.
                QModelIndex top = current;
                while (top.parent().isValid())
                    top = top.parent();
                if (top.isValid())
                    showProfile(top.row());
            });
}

void CuttingPage::applySettings(const CuttingSettings &settings)
{
    m_barLengths->setText(settings.barLengths);
    m_kerf->setText(settings.kerf);
    m_endTrim->setText(settings.endTrim);
    m_keepLength->setText(settings.keepLength);
    m_timeLimit->setValue(settings.timeLimitSeconds);
    // The stock table is rebuilt from scratch: first the codes with bar lengths, then the codes
    // that have only off-cuts.
    m_stock->removeRows(0, m_stock->rowCount());
    QStringList codes = settings.profileBars.keys();
    for (const QString &code : settings.profileOffcuts.keys()) {
        if (!codes.contains(code))
            codes << code;
    }
    for (const QString &code : codes) {
        auto *codeItem = new QStandardItem(code);
        // Codes are fixed in the stock table; only their lengths can be edited.
        codeItem->setEditable(false);
        m_stock->appendRow({codeItem, new QStandardItem(settings.profileBars.value(code)),
                            new QStandardItem(settings.profileOffcuts.value(code))});
    }
}

CuttingSettings CuttingPage::settings() const
{
    CuttingSettings settings;
    settings.barLengths = m_barLengths->text().trimmed();
    settings.kerf = m_kerf->text().trimmed();
    settings.endTrim = m_endTrim->text().trimmed();
    settings.keepLength = m_keepLength->text().trimmed();
    settings.timeLimitSeconds = m_timeLimit->value();
    // Every stock row holds three items, because applySettings and refreshStockRows build them
    // that way. Only cells with text are kept, so a row with both cells blank is not saved.
    for (int r = 0; r < m_stock->rowCount(); ++r) {
        const QString code = m_stock->item(r, StockCodeColumn)->text();
        const QString bars = m_stock->item(r, StockBarsColumn)->text().trimmed();
        const QString offcuts = m_stock->item(r, StockOffcutsColumn)->text().trimmed();
        if (!bars.isEmpty())
            settings.profileBars.insert(code, bars);
        if (!offcuts.isEmpty())
            settings.profileOffcuts.insert(code, offcuts);
    }
    return settings;
}

// Every code of the list gets a row of its own in the stock table; rows of codes no longer listed
// stay while they hold something (they are remembered in the settings).
void CuttingPage::refreshStockRows()
{
    QStringList listed;
    for (int r = 0; r < m_stock->rowCount(); ++r)
        listed << m_stock->item(r, StockCodeColumn)->text();
    for (int r = 0; r < m_rows->rowCount(); ++r) {
        const QStandardItem *item = m_rows->item(r, CodeColumn);
        // A missing item reads as no code.
        const QString code = item ? item->text().trimmed() : QString();
        // Codes are trimmed. Blank codes and codes already listed are skipped; a new code is added
        // at the end with empty lengths.
        if (code.isEmpty() || listed.contains(code))
            continue;
        listed << code;
        auto *codeItem = new QStandardItem(code);
        codeItem->setEditable(false);
        m_stock->appendRow({codeItem, new QStandardItem, new QStandardItem});
    }
}

void CuttingPage::pasteText(const QString &text)
{
    // Pasted rows are added after the existing ones, each with an empty status cell.
    const QList<CutListRow> rows = RowsFromClipboardText(text);
    for (const CutListRow &row : rows) {
        QList<QStandardItem *> items;
        for (const QString &cell : {row.code, row.name, row.length, row.count, row.remark, QString()})
            items << new QStandardItem(cell);
        m_rows->appendRow(items);
    }
    refreshStockRows();
}

bool CuttingPage::readCsv(const QString &path)
{
    QFile file(path);
    // A file over 16 MiB is refused with the same message as a file that cannot be opened.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 16 * 1024 * 1024) {
        ShowMessageBox(this, u"无法读取文件：\r\n"_s + path, MsgStyle::ExclamationOk);
        return false;
    }
    const QList<CutListRow> rows = RowsFromCsv(file.readAll());
    for (const CutListRow &row : rows) {
        QList<QStandardItem *> items;
        for (const QString &cell : {row.code, row.name, row.length, row.count, row.remark, QString()})
            items << new QStandardItem(cell);
        m_rows->appendRow(items);
    }
    refreshStockRows();
    return true;
}

void CuttingPage::setOrderNumber(const QString &number)
{
    m_orderNumber = number;
    m_orderLabel->setText(number.isEmpty() ? QString() : u"订单号：%1"_s.arg(number));
}

void CuttingPage::setRowFault(int row, const QString &fault)
{
    // Items are created where missing so that their text and background can be set; an empty fault
    // clears the mark with the default brush.
    if (!m_rows->item(row, FaultColumn))
        m_rows->setItem(row, FaultColumn, new QStandardItem);
    m_rows->item(row, FaultColumn)->setText(fault);
    for (int c = 0; c < ColumnCount; ++c) {
        if (!m_rows->item(row, c))
            m_rows->setItem(row, c, new QStandardItem);
        m_rows->item(row, c)->setBackground(fault.isEmpty() ? QBrush() : QBrush(FaultColor));
    }
}

QList<CutListEntry> CuttingPage::readRows()
{
    QList<CutListEntry> entries;
    // Blocks itemChanged while faults are written, so status edits do not run refreshStockRows;
    // because of the block, the view needs the repaint below.
    const QSignalBlocker blocker(m_rows);
    for (int r = 0; r < m_rows->rowCount(); ++r) {
        auto text = [&](int column) {
            const QStandardItem *item = m_rows->item(r, column);
            return item ? item->text() : QString();
        };
        const CutListRow row{text(CodeColumn), text(NameColumn), text(LengthColumn), text(CountColumn),
                             text(RemarkColumn)};
        // A blank row loses any old fault and is skipped without complaint.
        if (row.isEmpty()) {
            setRowFault(r, QString());
            continue;
        }
        const CutRowReading reading = ReadCutRow(row);
        setRowFault(r, reading.fault);
        if (reading.piece)
            entries << CutListEntry{r, *reading.piece};
    }
    m_rowsView->viewport()->update();
    return entries;
}

bool CuttingPage::isRunning() const
{
    return m_worker->isRunning();
}

void CuttingPage::setRunning(bool running)
{
    m_runButton->setEnabled(!running);
    m_stopButton->setEnabled(running);
    m_orderLinesButton->setEnabled(!running);
    // The progress bar is shown only during a run.
    m_progress->setVisible(running);
}

bool CuttingPage::startRun()
{
    if (isRunning())
        return false;
    // Every listed code gets a stock row before settings() reads the stock table.
    refreshStockRows();
    const QList<CutListEntry> entries = readRows();
    if (entries.isEmpty()) {
        ShowMessageBox(this, u"下料清单中没有可以优化的行！"_s, MsgStyle::ExclamationOk);
        return false;
    }
    const CuttingSettings settings = this->settings();
    // The settings are saved before the run, even if the run is stopped later.
    WriteCuttingSettings(m_context.configDir(), settings);

    // A fresh flag for each run, so a stop pressed during an earlier run does not end this one;
    // the job keeps its own copy of the pointer.
    m_stop = std::make_shared<std::atomic<bool>>(false);
    const QStringList codes = CodesOf(entries);
    // The bar counts codes. It is set to the index of the code being planned, and it is hidden
    // when the run ends.
    m_progress->setRange(0, int(codes.size()));
    m_progress->setValue(0);
    m_progressLabel->setText(u"正在优化……"_s);
    setRunning(true);
    DbSession *db = m_context.db;
    auto stop = m_stop;
    const bool started = m_worker->run<CutListPlan>(
        [this, db, entries, settings, stop, codes] {
            QHash<QString, LatestProfileLine> latest;
            // The latest stored lines are read on the worker thread; without a database session
            // the hash stays empty and no profile gets a weight.
            if (db)
                latest = CuttingStore::LatestLines(*db, codes);
            return PlanCutList(entries, settings, latest, stop.get(), [this](const CutRunProgress &progress) {
                // The callback runs on the worker thread; the queued call moves the widget updates
                // onto the page's thread.
                QMetaObject::invokeMethod(
                    this,
                    [this, progress] {
                        m_progress->setValue(progress.profile);
                        // Once stop has been pressed, the label keeps its stopping text.
                        if (!m_stop->load())
                            m_progressLabel->setText(u"正在优化 %1（%2/%3）……"_s.arg(progress.code)
                                                         .arg(progress.profile + 1)
                                                         .arg(progress.profiles));
                    },
                    Qt::QueuedConnection);
            });
        },
        [this](CutListPlan plan) { runEnd(std::move(plan)); });
    // If the worker refuses the job, the buttons go back to their idle state.
    if (!started)
        setRunning(false);
    return started;
}

void CuttingPage::runEnd(CutListPlan plan)
{
    // The new plan replaces the last one, even when it holds only a settings fault and no
    // profiles.
    m_plan = std::move(plan);
    setRunning(false);
    {
        // Marks the too-long rows without firing itemChanged; the faults written by readRows stay.
        const QSignalBlocker blocker(m_rows);
        for (const CutRowFault &fault : m_plan.faults)
            setRowFault(fault.row, fault.fault);
    }
    m_rowsView->viewport()->update();
    showPlan();
    // The settings message comes after showPlan, so the tree has already been emptied when it
    // appears.
    if (!m_plan.settingsFault.isEmpty())
        ShowMessageBox(this, m_plan.settingsFault + u"！"_s, MsgStyle::ExclamationOk);
    emit runEnded();
}

void CuttingPage::showPlan()
{
    m_result->removeRows(0, m_result->rowCount());
    int bars = 0, optimal = 0;
    double weight = 0, used = 0, length = 0;
    for (const ProfileCutPlan &profile : std::as_const(m_plan.profiles)) {
        QStringList perLength;
        // The usage cell lists new bars per length, shortest first, such as 6000×3, followed by
        // the number of off-cut bars.
        for (const auto &[barLength, count] : profile.barsPerLength())
            perLength << u"%1×%2"_s.arg(Mm(barLength)).arg(count);
        const int offcutBars = int(profile.bars.size()) - profile.newBars();
        if (offcutBars > 0)
            perLength << u"余料×%1"_s.arg(offcutBars);
        // Precedence: proven optimal, then stopped, then timed out, else not proven; the count of
        // unplaced pieces is appended.
        QString state = profile.optimal ? u"最优"_s : profile.stopped ? u"已停止"_s : profile.timedOut ? u"已到时限"_s : u"未证最优"_s;
        if (profile.unplaced > 0)
            state += u"，%1 件未排"_s.arg(profile.unplaced);
        // Bound and gap are both shown in bars when a bar bound exists (boundBars ≥ 0), and in mm
        // otherwise.
        const QString bound = profile.boundBars >= 0 ? u"%1 支"_s.arg(profile.boundBars)
                                                     : u"%1 mm"_s.arg(Mm(profile.boundLength));
        const QString gap = profile.boundBars >= 0 ? u"%1 支"_s.arg(Mm(profile.gap())) : u"%1 mm"_s.arg(Mm(profile.gap()));
        QList<QStandardItem *> row;
        // The weight is rounded to two decimals and left blank when no stored line is known.
        for (const QString &text : {profile.code, profile.name, perLength.join(u"，"_s), bound, gap, state,
                                    u"%1%"_s.arg(profile.utilisation() * 100, 0, 'f', 1),
                                    profile.latestKnown ? Mm(std::round(profile.weight() * 100) / 100) : QString()})
            row << new QStandardItem(text);
        for (QStandardItem *item : row)
            item->setEditable(false);
        for (qsizetype b = 0; b < profile.bars.size(); ++b) {
            const CutBar &bar = profile.bars[b];
            QStringList pieces;
            for (qsizetype p = 0; p < bar.pieces.size(); ++p) {
                pieces << (bar.labels.value(p).isEmpty() ? Mm(bar.pieces[p])
                                                         : u"%1(%2)"_s.arg(Mm(bar.pieces[p]), bar.labels[p]));
            }
            // Per-bar utilisation is the piece length over the bar length: pieces of 2500 + 2500
            // on a 6000 bar give 83.3%.
            double barUsed = 0;
            for (double piece : bar.pieces)
                barUsed += piece;
            QList<QStandardItem *> child;
            // Eight cells per child to match the result columns; the bound, gap and weight cells
            // stay empty.
            child << new QStandardItem(u"第%1支"_s.arg(b + 1))
                  << new QStandardItem(bar.offcutStock ? u"库存余料 %1"_s.arg(Mm(bar.length)) : Mm(bar.length))
                  << new QStandardItem(pieces.join(u" + "_s))
                  << new QStandardItem(u"余 %1%2"_s.arg(Mm(bar.offcut), bar.offcutKept ? u" 保留"_s : QString()))
                  << new QStandardItem << new QStandardItem
                  << new QStandardItem(u"%1%"_s.arg(barUsed / bar.length * 100, 0, 'f', 1)) << new QStandardItem;
            for (QStandardItem *item : child)
                item->setEditable(false);
            row.front()->appendRow(child);
        }
        m_result->appendRow(row);
        // Summary totals: new bars, proven profiles, weight, and an overall utilisation of pieces
        // over all bars used, off-cut bars included.
        bars += profile.newBars();
        optimal += profile.optimal ? 1 : 0;
        weight += profile.weight();
        used += profile.usedLength;
        length += profile.barsLength;
    }
    m_summary->setText(u"共 %1 种型材，新料 %2 支，%3 种已证最优，利用率 %4%，重量 %5 kg"_s.arg(m_plan.profiles.size())
                           .arg(bars)
                           .arg(optimal)
                           .arg(length > 0 ? used / length * 100 : 0, 0, 'f', 1)
                           .arg(Mm(std::round(weight * 100) / 100)));
    m_progressLabel->setText(m_plan.stopped ? u"已停止，显示目前最好的方案"_s : u"优化完成"_s);
    if (!m_plan.profiles.isEmpty()) {
        // The first profile becomes current and is drawn.
        m_resultView->setCurrentIndex(m_result->index(0, 0));
        showProfile(0);
    }
}

bool CuttingPage::generateOrderLines()
{
    // Empty before any run, and also when no profile has a new bar.
    const QList<OrderLine> lines = OrderLinesOf(m_plan);
    if (lines.isEmpty()) {
        ShowMessageBox(this, u"请先优化下料清单！"_s, MsgStyle::ExclamationOk);
        return false;
    }
    QList<QStringList> rows;
    QStringList weights;
    for (const OrderLine &line : lines) {
        // Cell order is name, code, thickness, length in metres, count; thickness and weight are
        // left blank when not above 0.
        rows << QStringList{line.ItemName, line.ItemId, line.Thickness > 0 ? FormatNumber(line.Thickness) : QString(),
                            FormatNumber(line.Size), FormatNumber(line.ItemNum)};
        weights << (line.Weight > 0 ? FormatNumber(line.Weight) : QString());
    }
    // Fails when no order page is set or when addGeneratedLines returns false; both cases show the
    // same message.
    if (!m_orderPage || !m_orderPage->lines().addGeneratedLines(rows, weights)) {
        ShowMessageBox(this, u"请先在订单页打开一张可以录入明细的型材订单！"_s, MsgStyle::ExclamationOk);
        return false;
    }
    // After the lines have been added, the context is asked to show page 0.
    if (m_context.showPage)
        m_context.showPage(0);
    return true;
}

void CuttingPage::showProfile(int index)
{
    if (index < 0 || index >= m_plan.profiles.size())
        return;
    // The picture takes the kerf and trim from the edit boxes when it is drawn, not from the run's
    // settings; unreadable text draws as 0, and tenths become mm by dividing by 10.
    const auto kerf = ReadSawTenths(m_kerf->text());
    const auto trim = ReadSawTenths(m_endTrim->text());
    m_bars->setProfile(m_plan.profiles[index], kerf.value_or(0) / 10.0, trim.value_or(0) / 10.0);
}
