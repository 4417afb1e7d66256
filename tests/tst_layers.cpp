// Reads every source file under src/ and fails on an #include that points up the layers (a
// folder may include only folders at or below its own), on a file that includes Qt Widgets
// headers and also spells or runs a statement, and on a statement built or run anywhere but in
// the db layer and the stores.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "support/windows.h"
#include "support/testdatabase.h"

using namespace Qt::StringLiterals;

class TestLayers final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void noIncludePointsUp();
    void widgetRule_data();
    void widgetRule();
    void noWidgetFileHoldsStatements();
    void pendingEventsRule_data();
    void pendingEventsRule();
    void eventsRunOnlyInTheProgressBoxPause();
    void statementCall_data();
    void statementCall();
    void statementsOnlyInStores();
};

namespace {

/// Every source file under src/: its path relative to src/ and its text.
QList<std::pair<QString, QString>> SourceFiles()
{
    QList<std::pair<QString, QString>> files;
    const QString src = SourcePath(u"src"_s);
    QDirIterator it(src, {u"*.h"_s, u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.append({path.mid(src.size() + 1), QString::fromUtf8(file.readAll())});
    }
    return files;
}

/// A call that runs pending events (and so lets a click re-enter the handler that made it). Text
/// after `//` on a line is not code.
bool RunsPendingEvents(const QString &text)
{
    static const QRegularExpression comment(uR"re(//[^\n]*)re"_s);
    static const QRegularExpression call(uR"re(\bprocessEvents\s*\()re"_s);
    return call.match(QString(text).remove(comment)).hasMatch();
}

/// A file that includes a Qt Widgets header and holds statement text or runs a statement.
bool MixesWidgetsAndStatements(const QString &text)
{
    static const QRegularExpression widget(
        uR"re(#\s*include\s+<(QtWidgets/)?(QWidget|QDialog|QMainWindow|QComboBox|QPushButton|QLabel|QLineEdit|)re"
        uR"re(QTableView|QTreeView|QMessageBox|QApplication|QMenu|QAction|QGroupBox|QTextEdit|QCheckBox|QRadioButton|)re"
        uR"re(QTabWidget|QListWidget|QTreeWidget|QtWidgets)>)re"_s);
    static const QRegularExpression runs(uR"re((\.|->)(Query|Execute)\s*\(|\bRunQuery\s*\()re"_s);
    static const QRegularExpression spells(uR"re("\s*(SELECT|INSERT\s+INTO|UPDATE\s+\w|DELETE\s+FROM|ALTER\s+TABLE)\b)re"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    return widget.match(text).hasMatch() && (runs.match(text).hasMatch() || spells.match(text).hasMatch());
}

/// The files that build and run statements, besides the db layer.
const QStringList StatementFiles = {
    u"accounts/accountstore.cpp"_s,
    u"accounts/accountadmin.cpp"_s, // the administrator's changes of accounts
    u"orders/orderstore.cpp"_s,
    u"orders/orderqueries.cpp"_s, // the order page's statement texts
    u"orders/orderlinerun.cpp"_s, // the line store: one line's statements under the order's lock
    u"orders/linebatch.cpp"_s,    // the line store: lines sent in batches
    u"requisitions/requisitionstore.cpp"_s,
    u"deletion/deletionstore.cpp"_s,
    u"search/searchstore.cpp"_s,
    u"reports/reportstore.cpp"_s,
    u"cutting/cuttingstore.cpp"_s, // the latest stored line of a profile code
    u"background/waitingorders.cpp"_s,
    u"background/messageboardstore.cpp"_s,
    u"app/startupconnection.cpp"_s,
    u"ui/query.h"_s, // RunQuery: a statement and its failure box
    u"ui/query.cpp"_s,
};

/// True when the text builds a statement (`Sql(`) or runs one (`.Query(`, `->Execute(`,
/// `RunQuery(`), comments left out.
bool CallsStatements(QString text)
{
    static const QRegularExpression comment(uR"re(//[^\n]*)re"_s);
    static const QRegularExpression call(uR"re(\bSql\s*\(|(\.|->)(Query|Execute)\s*\(|\bRunQuery\s*\()re"_s);
    return call.match(text.remove(comment)).hasMatch();
}

} // namespace

void TestLayers::statementCall_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("calls");
    QTest::newRow("Sql()") << u"auto s = Sql(db, u\"SELECT 1\"_s, {});"_s << true;
    QTest::newRow("member Query") << u"db.Query(sql, &r);"_s << true;
    QTest::newRow("pointer Query") << u"m_db->Query(sql);"_s << true;
    QTest::newRow("Execute") << u"db.Execute(u\"set names\"_s);"_s << true;
    QTest::newRow("RunQuery") << u"RunQuery(db, this, sql, text);"_s << true;
    QTest::newRow("in a comment") << u"// runs db.Query(sql) on the worker\nint x;"_s << false;
    QTest::newRow("a store call") << u"OrderStore::ReadHeader(db, number);"_s << false;
    QTest::newRow("a longer name") << u"FindSqlText(x); ReadQuery(y);"_s << false;
}

void TestLayers::statementCall()
{
    QFETCH(QString, text);
    QFETCH(bool, calls);
    QCOMPARE(CallsStatements(text), calls);
}

void TestLayers::statementsOnlyInStores()
{
    QStringList outside;
    const auto files = SourceFiles();
    QVERIFY2(files.size() > 50, "the source tree was not found");
    for (const auto &[relative, text] : files) {
        if (relative.startsWith(u"db/"_s) || StatementFiles.contains(relative))
            continue;
        if (CallsStatements(text))
            outside << relative;
    }
    QVERIFY2(outside.isEmpty(),
             qPrintable(u"statements built or run outside the stores: "_s + outside.join(u", "_s)));
}

void TestLayers::widgetRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("mixed");
    QTest::newRow("widgets and a SELECT") << u"#include <QWidget>\nauto s = u\"SELECT * FROM t\"_s;"_s << true;
    QTest::newRow("widgets and a run") << u"#include <QtWidgets/QDialog>\ndb.Query(sql);"_s << true;
    QTest::newRow("widgets and RunQuery") << u"#include <QPushButton>\nRunQuery(db, this, s, t);"_s << true;
    QTest::newRow("widgets and an ALTER") << u"#include <QLabel>\nx(\"alter table t\");"_s << true;
    QTest::newRow("store without widgets") << u"#include <QString>\ndb.Query(u\"DELETE FROM t\"_s);"_s << false;
    QTest::newRow("widgets, statement word in a text") << u"#include <QLabel>\nx(\"请选择 SELECTED\");"_s << false;
}

void TestLayers::widgetRule()
{
    QFETCH(QString, text);
    QFETCH(bool, mixed);
    QCOMPARE(MixesWidgetsAndStatements(text), mixed);
}

void TestLayers::noWidgetFileHoldsStatements()
{
    QStringList mixed;
    const auto files = SourceFiles();
    QVERIFY2(files.size() > 50, "the source tree was not found");
    for (const auto &[relative, text] : files) {
        if (MixesWidgetsAndStatements(text))
            mixed << relative;
    }
    QVERIFY2(mixed.isEmpty(), qPrintable(u"files that include widgets and spell or run statements: "_s + mixed.join(u", ")));
}

void TestLayers::pendingEventsRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("runs");
    QTest::newRow("application call") << u"QApplication::processEvents();"_s << true;
    QTest::newRow("core call with flags") << u"QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);"_s
                                          << true;
    QTest::newRow("spaced call") << u"qApp->processEvents ();"_s << true;
    QTest::newRow("named in a comment") << u"x(); // never processEvents() here"_s << false;
    QTest::newRow("other name") << u"processEventsLater();"_s << false;
}

void TestLayers::pendingEventsRule()
{
    QFETCH(QString, text);
    QFETCH(bool, runs);
    QCOMPARE(RunsPendingEvents(text), runs);
}

void TestLayers::eventsRunOnlyInTheProgressBoxPause()
{
    // The progress box's short pause is the one place that lets events run in the middle of a
    // handler (it swallows input while it does).
    QStringList callers;
    const auto files = SourceFiles();
    QVERIFY2(files.size() > 50, "the source tree was not found");
    for (const auto &[relative, fileText] : files) {
        if (relative != u"ui/progressbox.cpp"_s && RunsPendingEvents(fileText))
            callers << relative;
    }
    QVERIFY2(callers.isEmpty(), qPrintable(u"files that run pending events: "_s + callers.join(u", ")));
}

void TestLayers::noIncludePointsUp()
{
    const QStringList order = {u"base"_s,     u"db"_s,       u"ui"_s,     u"accounts"_s,
                               u"orders"_s,   u"requisitions"_s, u"deletion"_s, u"search"_s,
                               u"reports"_s,  u"printing"_s, u"cutting"_s, u"background"_s,   u"app"_s};
    const QString src = SourcePath(u"src"_s);
    static const QRegularExpression include(uR"re(^\s*#\s*include\s+"([^"]+)")re"_s,
                                            QRegularExpression::MultilineOption);

    QStringList upward;
    QStringList outside;
    int files = 0;
    QDirIterator it(src, {u"*.h"_s, u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(src.size() + 1);
        const QString folder = relative.section(u'/', 0, 0);
        const int rank = order.indexOf(folder);
        if (rank < 0) {
            outside << relative;
            continue;
        }
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        ++files;
        const QString text = QString::fromUtf8(file.readAll());
        auto matches = include.globalMatch(text);
        while (matches.hasNext()) {
            const QString target = matches.next().captured(1);
            if (!target.contains(u'/'))
                continue;
            const int targetRank = order.indexOf(target.section(u'/', 0, 0));
            if (targetRank > rank)
                upward << relative + u" -> "_s + target;
        }
    }
    QVERIFY2(files > 50, "the source tree was not found");
    QVERIFY2(outside.isEmpty(), qPrintable(u"files outside the layer folders: "_s + outside.join(u", ")));
    QVERIFY2(upward.isEmpty(), qPrintable(u"includes that point up: "_s + upward.join(u", ")));
}

QTEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
