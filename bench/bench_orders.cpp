// Order page benchmark: FindOrders("") + LoadOrder over 100 000 orders, and LoadOrder of one
// order of 5 000 lines, each beside the bare C-API fetch of the same statements: stored first
// (mysql_store_result), and read as they arrive (mysql_use_result, as the program reads them).
//
// Connection: FENESTRIX_BENCH_DB_HOST/_PORT/_USER/_PASSWORD, else the FENESTRIX_TEST_DB_* of
// the development server. The data lives in the database fx_bench_orders, made (and seeded by
// the generator below) on the first run and reused afterwards; pass --reseed to make it anew.
//
// A figure and its bare C-API figure are timed in turns, run by run, so that both meet the same
// load on a busy machine.
//
// The login part starts the whole main window against the same data, logs in through the login
// window (a clerk of level 2, so the reminder runs) and times the click on "登录" until the
// order page has painted the newest order, in phases, with what follows the paint.
//
// Options: --runs=N (timed runs per figure, default 5), --only=find|load|login (one part only,
// for a profiler). Instruction counts, repeatable on a noisy machine, come from callgrind:
//   valgrind --tool=callgrind --toggle-collect='OrderPage::findOrders*' bench_orders --only=find --runs=1
//   valgrind --tool=callgrind --toggle-collect='OrderPage::loadOrder*' bench_orders --only=load --runs=1
// (each collected figure covers the warm-up call and the timed runs: divide by runs + 1).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <QAbstractButton>
#include <QDialog>
#include <QTableView>

#include "accounts/passwordhash.h"
#include "app/mainwindow.h"
#include "base/appconfig.h"
#include "benchsupport.h"
#include "ui/messagebox.h"
#include "ui/modal.h"
#include "ui/appcontext.h"
#include "db/dbsession.h"
#include "db/sql.h"
#include "base/texthelpers.h"
#include "orders/orderpage.h"
#include "orders/orderqueries.h"
#include "ui/cellgrid.h"

using namespace Qt::StringLiterals;

namespace {

const QString BenchDatabase = u"fx_bench_orders"_s;
constexpr int OrderCount = 100000;
constexpr int BigOrderLines = 5000;
constexpr int BigOrderPosition = 50000;
const QString BigOrderNumber = u"SD-BIG-5000"_s;

// --- data generator -------------------------------------------------------------------------

/// Realistic spreads: a few hundred projects and addresses, tens of makers, suppliers,
/// colours; dates over two years; one order in a hundred soft-deleted; two lines per order,
/// twelve for the newest and 5 000 for one order in the middle.
bool seed(DbSession &db)
{
    if (!LoadSchema(db))
        return false;

    const QStringList places = {u"阳光"_s, u"金色"_s, u"翠湖"_s, u"东方"_s, u"滨江"_s, u"绿地"_s, u"锦绣"_s, u"天河"_s,
                                u"碧桂"_s, u"紫荆"_s, u"龙湖"_s, u"万科"_s, u"星河"_s, u"海岸"_s, u"南山"_s};
    const QStringList kinds = {u"花园"_s, u"小区"_s, u"大厦"_s, u"广场"_s, u"公寓"_s, u"别墅"_s, u"中心"_s,
                               u"学校"_s, u"医院"_s, u"酒店"_s, u"工业园"_s, u"新城"_s, u"名苑"_s, u"华府"_s,
                               u"嘉园"_s, u"雅居"_s, u"商城"_s, u"苑"_s, u"府"_s, u"城"_s};
    const QStringList products = {u"门窗"_s, u"幕墙"_s, u"阳台封装"_s, u"推拉门"_s, u"平开窗"_s, u"隔断"_s,
                                  u"栏杆"_s, u"雨棚"_s};
    const QStringList makers = {u"李工"_s, u"王芳"_s, u"张伟"_s, u"刘洋"_s, u"陈静"_s, u"杨帆"_s, u"赵磊"_s, u"黄敏"_s};
    const QStringList suppliers = {u"坚美"_s, u"凤铝"_s, u"伟昌"_s, u"兴发"_s, u"亚铝"_s, u"华昌"_s, u"海螺"_s, u"实德"_s};
    const QStringList handles = {u"氟碳喷涂"_s, u"粉末喷涂"_s, u"阳极氧化"_s, u"电泳涂漆"_s, u"木纹转印"_s};
    const QStringList colours = {u"RAL9016"_s, u"RAL7016"_s, u"RAL9005"_s, u"香槟"_s, u"古铜"_s, u"银白"_s, u"深灰"_s};
    const QStringList statuses = {u"已下单"_s, u"待下单"_s, u"部分到货"_s, u"已到齐"_s};
    QRandomGenerator random(20260513);
    const auto pick = [&random](const QStringList &list) { return list[int(random.bounded(list.size()))]; };

    std::fprintf(stderr, "seeding %d orders...\n", OrderCount);
    constexpr int Batch = 2000;
    for (int start = 1; start <= OrderCount; start += Batch) {
        QStringList rows;
        for (int n = start; n < start + Batch && n <= OrderCount; ++n) {
            const QString project = pick(places) + pick(kinds) + (n % 7 == 0 ? u"二期"_s : QString());
            const QString number = n == BigOrderPosition ? BigOrderNumber
                                                         : u"SD-"_s + MakeProjectInitials(project) + u"-"_s
                                                               + QString::number(n);
            const QDate date = QDate(2024, 1, 1).addDays(n * 730 / OrderCount);
            rows << Sql(db, u"(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,%13,%14,%15,%16,%17)"_s,
                        {number, project, pick(products), pick(suppliers), date.toString(u"yyyy-MM-dd"_s),
                         pick(statuses), int(random.bounded(4)), int(random.bounded(4)),
                         pick(makers) + u" 13"_s + QString::number(800000000 + random.bounded(99999999)),
                         u"某市某区"_s + project + u"<br/>"_s + QString::number(random.bounded(200)) + u" 号"_s,
                         pick(colours), pick(handles), pick(makers), int(random.bounded(6)),
                         MakeTimestampText(QDateTime(date, QTime(9, 0))),
                         n % 5 == 0 ? u"先送框料<br/>五金随后"_s : QString(), n % 100 == 0 ? 1 : 0});
        }
        if (!RunStatement(db, u"INSERT INTO House_TblOrderId (cOrderId,cProjectName,cProductName,cManufactor,cDateReg,cStatus,"
                     "cOrderStatus,cClass,cContacts,cAddress,cColor,cHandle,cMakePeople,cNew,cDateStrat,cText,"
                     "cDeleteStatus) VALUES "_s
                         + rows.join(u',') + u";"_s))
            return false;
    }

    std::fprintf(stderr, "seeding lines...\n");
    const QStringList items = {u"平开窗框"_s, u"中梃"_s, u"压线"_s, u"推拉扇料"_s, u"转角料"_s, u"执手"_s, u"合页"_s};
    QStringList rows;
    const auto flush = [&] {
        if (rows.isEmpty())
            return true;
        const bool ok = RunStatement(db, u"INSERT INTO House_TblOrderInfo (cOrderId,cItemName,cItemId,cThickness,cSize,cItemNum,"
                                "cAttachNum,cWeight,cToNum,cText) VALUES "_s
                                    + rows.join(u',') + u";"_s);
        rows.clear();
        return ok;
    };
    const auto addLines = [&](const QString &number, int count) {
        for (int i = 0; i < count; ++i) {
            rows << Sql(db, u"(%1,%2,%3,1.4,%4,%5,%6,%7,%8,%9)"_s,
                        {number, pick(items), u"KC-"_s + QString::number(random.bounded(900) + 100),
                         6.0 - random.bounded(5) * 0.1, qint64(random.bounded(60) + 1), qint64(random.bounded(3)),
                         0.5 + random.bounded(200) / 100.0, qint64(random.bounded(60)),
                         i % 4 == 0 ? u"白色"_s : QString()});
            if (rows.size() >= 2000 && !flush())
                return false;
        }
        return flush();
    };
    ResultSet numbers;
    if (!db.Query(u"SELECT cOrderId FROM House_TblOrderId ORDER BY cNo;"_s, &numbers))
        return false;
    const quint64 orderRows = numbers.RowCount();
    for (quint64 i = 0; i < orderRows; ++i) {
        const QString number = numbers.text(u"cOrderId"_s);
        const int count = number == BigOrderNumber ? BigOrderLines : i + 1 == orderRows ? 12 : 2;
        if (!addLines(number, count))
            return false;
        numbers.NextRow();
    }
    return flush();
}

/// Opens the benchmark's database, seeding it unless it already holds the orders.
bool ensureData(DbSession &admin, const BenchServer &server, DbSession &db, bool reseed)
{
    if (!OpenBenchDatabase(admin, server, BenchDatabase, reseed, db))
        return false;
    ResultSet count;
    const bool seeded = db.Query(u"SELECT COUNT(*) AS n FROM House_TblOrderId;"_s, &count)
                        && count.integer(u"n"_s) == OrderCount;
    if (seeded)
        return true;
    RunStatement(db, u"DROP TABLE IF EXISTS House_TblAccount, House_TblOrderId, House_TblOrderInfo, "
                     "House_TblOrderInfoSearch, House_TblEditOrderHistory, House_TblDeleteHistory, "
                     "House_TblGetItemOrderId, House_TblGetItemOrderInfo, House_TblMessageBoard;"_s);
    return seed(db);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const bool reseed = arguments.contains(u"--reseed"_s);
    int runs = 5;
    QString only;
    for (const QString &argument : arguments) {
        if (argument.startsWith(u"--runs="_s))
            runs = std::max(1, argument.mid(7).toInt());
        else if (argument.startsWith(u"--only="_s))
            only = argument.mid(7);
    }
    const bool doFind = only.isEmpty() || only == u"find"_s;
    const bool doLoad = only.isEmpty() || only == u"load"_s;
    const bool doLogin = only.isEmpty() || only == u"login"_s;

    const BenchServer server = BenchServer::FromEnvironment();
    if (!server.isSet()) {
        std::fprintf(stderr, "set FENESTRIX_BENCH_DB_* or FENESTRIX_TEST_DB_* (source /tmp/fxdb/env.sh)\n");
        return 2;
    }
    DbSession admin;
    DbSession db;
    if (!ensureData(admin, server, db, reseed))
        return 1;
    BareClient bare;
    if (!bare.connect(server, BenchDatabase))
        return 1;

    AppContext context;
    context.db = &db;
    OrderPage page(context);
    page.resize(1400, 800);
    page.show();
    page.activateWindow();
    QCoreApplication::processEvents();

    ResultSet newest;
    db.Query(OrderSql::NewestOrder(), &newest);
    const QString newestNumber = newest.text(u"cOrderId"_s);

    std::printf("median of %d runs\n", runs);
    if (doFind) {
        // FindOrders("") + LoadOrder of the newest order, as after a login; beside it the bare
        // fetch of the same statements, and the data part alone: the statement through
        // DbSession (result stored and read into a ResultSet), then with the lists built.
        const QString findSql = OrderSql::FindOrders(db, QString());
        const std::vector<std::vector<double>> findTimes = TimesInTurns(runs, {
                [&] { page.findOrders(QString(), OrderPage::ProgressBoxUse::Skip); },
                [&] {
                    bare.fetch(findSql);
                    bare.fetch(OrderSql::OrderByNumber(db, newestNumber));
                    bare.fetch(OrderSql::LinesForLoad(db, newestNumber));
                },
                [&] {
                    db.QueryRows(findSql, [](RowStream &rows) {
                        while (rows.next()) {
                        }
                    });
                },
                [&] {
                    OrderLists lists;
                    db.QueryRows(findSql, [&lists](RowStream &rows) { lists = BuildOrderLists(rows); });
                },
                [&] {
                    bare.stream(findSql);
                    bare.stream(OrderSql::OrderByNumber(db, newestNumber));
                    bare.stream(OrderSql::LinesForLoad(db, newestNumber));
                },
            });
        // What the user waits for after it: the pending layout and paint of the page, and the
        // drop-down lists opened over all orders.
        const double settle = MedianMsOfSelfTimed(runs, [&] {
            page.findOrders(QString(), OrderPage::ProgressBoxUse::Skip);
            QElapsedTimer timer;
            timer.start();
            QCoreApplication::processEvents();
            return timer.nsecsElapsed();
        });
        const auto popupTime = [&](OrderPage::Field which) {
            QComboBox *combo = page.field(which);
            return MedianMs(runs, [combo] {
                combo->showPopup();
                QCoreApplication::processEvents();
                combo->hidePopup();
                QCoreApplication::processEvents();
            });
        };
        // A letter typed into a field, matched against its list by the inline completion (a
        // letter no entry starts with: the whole list is searched), then taken back.
        const auto typingTime = [&](OrderPage::Field which) {
            QLineEdit *edit = page.field(which)->lineEdit();
            edit->setFocus();
            return MedianMs(runs, [edit] {
                for (const auto &[key, text] : {std::pair{int(Qt::Key_Q), u"Q"_s}, std::pair{int(Qt::Key_Backspace), QString()}}) {
                    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
                    QCoreApplication::sendEvent(edit, &press);
                    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
                    QCoreApplication::sendEvent(edit, &release);
                }
                QCoreApplication::processEvents();
            });
        };
        // The contacts list is made when its field first takes the focus: what that costs once.
        const double contactsFirstFocus = MedianMsOfSelfTimed(runs, [&] {
            page.field(OrderPage::Field::OrderId)->setFocus();
            page.findOrders(QString(), OrderPage::ProgressBoxUse::Skip);
            QCoreApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            page.field(OrderPage::Field::Contacts)->setFocus();
            QCoreApplication::processEvents();
            return timer.nsecsElapsed();
        });
        const double numberTyping = typingTime(OrderPage::Field::OrderId);
        const double contactsTyping = typingTime(OrderPage::Field::Contacts);
        const double numberPopup = popupTime(OrderPage::Field::OrderId);
        const double contactsPopup = popupTime(OrderPage::Field::Contacts);
        const int listed = page.field(OrderPage::Field::OrderId)->count();
        const int contacts = page.field(OrderPage::Field::Contacts)->count();

        std::printf("orders listed: %d (contacts list: %d entries)\n", listed, contacts);
        ReportRuns("FindOrders(\"\") + LoadOrder (page, lists, grid)", findTimes[0], findTimes[1]);
        ReportRuns("  of which statement + lists (no widgets)", findTimes[3], findTimes[1]);
        ReportRuns("  of which the statement alone", findTimes[2], findTimes[1]);
        // The program reads rows as they arrive; the same reading without any work per row:
        ReportRuns("FindOrders(\"\") + LoadOrder beside rows read as they arrive", findTimes[0], findTimes[4],
                   "bare streamed");
        std::printf("%-44s %9.1f ms\n", "first focus on the contacts field", contactsFirstFocus);
        std::printf("%-44s %9.1f ms\n", "  then the page's pending events", settle);
        std::printf("%-44s %9.1f ms\n", "open + close the number list", numberPopup);
        std::printf("%-44s %9.1f ms\n", "open + close the contacts list", contactsPopup);
        std::printf("%-44s %9.1f ms\n", "type + erase a letter in the number field", numberTyping);
        std::printf("%-44s %9.1f ms\n", "type + erase a letter in the contacts field", contactsTyping);
    }

    if (doLoad) {
        // LoadOrder of the 5 000-line order.
        page.header().setOrderNumberText(BigOrderNumber);
        const std::vector<std::vector<double>> loadTimes = TimesInTurns(runs, {
            [&] { page.loadOrder(OrderPage::ProgressBoxUse::Skip); },
            [&] {
                bare.fetch(OrderSql::OrderByNumber(db, BigOrderNumber));
                bare.fetch(OrderSql::LinesForLoad(db, BigOrderNumber));
            },
            [&] {
                bare.stream(OrderSql::OrderByNumber(db, BigOrderNumber));
                bare.stream(OrderSql::LinesForLoad(db, BigOrderNumber));
            },
        });
        const double settle = MedianMsOfSelfTimed(runs, [&] {
            page.loadOrder(OrderPage::ProgressBoxUse::Skip);
            QElapsedTimer timer;
            timer.start();
            QCoreApplication::processEvents();
            return timer.nsecsElapsed();
        });
        // The processor time of the client's thread alone: the wall time above also holds the
        // server's work and how the scheduler places the two on the cores, which on a small
        // virtual machine changes from run to run.
        const auto cpuOf = [](const std::function<void()> &work) {
            return [work] {
                const qint64 start = ThreadCpuNs();
                work();
                return ThreadCpuNs() - start;
            };
        };
        const double programCpu = MedianMsOfSelfTimed(runs, cpuOf([&] { page.loadOrder(OrderPage::ProgressBoxUse::Skip); }));
        const double bareCpu = MedianMsOfSelfTimed(runs, cpuOf([&] {
            bare.stream(OrderSql::OrderByNumber(db, BigOrderNumber));
            bare.stream(OrderSql::LinesForLoad(db, BigOrderNumber));
        }));
        std::printf("big order grid: %d rows (title and summary included)\n", page.grid()->rowCount());
        ReportRuns("LoadOrder of 5 000 lines (page, grid)", loadTimes[0], loadTimes[1]);
        ReportRuns("LoadOrder of 5 000 lines beside rows read as they arrive", loadTimes[0], loadTimes[2],
                   "bare streamed");
        std::printf("%-44s %9.1f ms\n", "  then the page's pending events", settle);
        std::printf("client processor time of one load: program %.1f ms, bare streamed %.1f ms\n", programCpu, bareCpu);
    }
    if (doLogin) {
        // A clerk of level 2 and a program directory pointing at the data.
        const QString password = u"bench-pw"_s;
        db.Query(u"DELETE FROM House_TblAccount WHERE cAccId='bench';"_s);
        db.Query(Sql(db, u"INSERT INTO House_TblAccount (cAccId,cPwd,cName,cLev,cStatus) VALUES ('bench',%1,'基准',2,1);"_s,
                     {HashPassword(password)}));
        QTemporaryDir dir;
        SaveServerSettings(dir.path(), server.host, QString::number(server.port), server.user, server.password,
                           BenchDatabase, u"0"_s);
        // Questions (the exit question when the window goes) are answered Yes; the reminder's
        // pop-up is a window of its own, closed with the main window.
        SetMessageBoxResponder([](const MessageBoxRequest &) { return MsgAnswer::Yes; });
        std::vector<double> verified, loggedIn, painted;
        for (int run = 0; run <= runs; ++run) {
            MainWindow window(dir.path());
            window.setProgramEnder([] {});
            QElapsedTimer timer;
            qint64 accepted = -1, firstPaint = -1;
            // The first paint of the order grid holding the newest order's lines.
            struct PaintWatch : QObject
            {
                std::function<void()> onPaint;
                bool eventFilter(QObject *, QEvent *event) override
                {
                    if (event->type() == QEvent::Paint && onPaint)
                        onPaint();
                    return false;
                }
            } watch;
            CellGrid *grid = window.orderPage()->grid();
            watch.onPaint = [&] {
                if (firstPaint < 0 && accepted >= 0 && grid->rowCount() > 3)
                    firstPaint = timer.nsecsElapsed();
            };
            grid->viewport()->installEventFilter(&watch);
            SetModalDialogResponder([&](QDialog &d) {
                if (d.objectName() != u"LoginWindow"_s)
                    return int(QDialog::Rejected);
                d.findChild<QComboBox *>(u"accountBox"_s)->setEditText(u"bench"_s);
                d.findChild<QLineEdit *>(u"passwordBox"_s)->setText(password);
                timer.start();
                d.findChild<QAbstractButton *>(u"loginButton"_s)->click();
                accepted = timer.nsecsElapsed();
                return d.result();
            });
            if (!window.startUp() || accepted < 0) {
                std::fprintf(stderr, "the login did not pass\n");
                return 1;
            }
            const qint64 afterLogin = timer.nsecsElapsed();
            QElapsedTimer wait;
            wait.start();
            while (firstPaint < 0 && wait.elapsed() < 10000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // What follows the paint (the reminder's query and pop-up): events until quiet.
            while (wait.elapsed() < 1500)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            grid->viewport()->removeEventFilter(&watch);
            SetModalDialogResponder({});
            if (run == 0)
                continue; // warm-up
            verified.push_back(double(accepted) / 1e6);
            loggedIn.push_back(double(afterLogin) / 1e6);
            painted.push_back(double(firstPaint) / 1e6);
        }
        SetMessageBoxResponder({});
        std::printf("login pressed until the newest order is painted (100 000 orders, %d runs)\n", runs);
        std::vector<double> afterCheck;
        for (size_t i = 0; i < painted.size(); ++i) {
            afterCheck.push_back(painted[i] - verified[i]);
            std::printf("  run %2zu: password checked %7.1f ms   order loaded %7.1f ms   painted %7.1f ms   "
                        "(painted %6.1f ms after the check)\n",
                        i + 1, verified[i], loggedIn[i], painted[i], afterCheck.back());
        }
        std::printf("  median: password checked %7.1f ms   order loaded %7.1f ms   painted %7.1f ms   "
                    "(painted %6.1f ms after the check)\n",
                    MedianOf(verified), MedianOf(loggedIn), MedianOf(painted), MedianOf(afterCheck));
        std::printf("  (the password check is the account's Argon2id hash, slow on purpose)\n");
    }

    std::printf("The ProgressBox pause (10-200 ms, random) is left out of the page figures.\n");
    return 0;
}
