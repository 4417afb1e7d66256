// The update check against a version file served by fenestrix-board's static folder: the
// question, the updater's four arguments (handed over without a shell), the program ending
// itself, and every version file that is not one.

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "support/windows.h"
#include "background/ownprocesses.h"
#include "background/updatecheck.h"
#include "boardserverfixture.h"
#include "support/messagerecorder.h"
#include "ui/appcontext.h"

using namespace Qt::StringLiterals;

namespace {

const QString Question = u"发现新版本：1.3.22.0，是否立即更新？\r\n*提示：立即更新会退出程序！"_s;
// The failure box's text; versionFile also uses it to tell OK-style failure boxes from the Yes/No
// question.
const QString Failed = u"检查更新失败！"_s;

/// An updater that writes its arguments, one a line, beside itself.
void writeUpdater(const QString &programDir)
{
    // The script is written as Update in the folder that versionFile hands to AppContext as
    // programDir, which is where the test then looks for the arguments file.
    QFile script(programDir + u"/Update"_s);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // Each argument is printed on its own line to a temporary file, which is then renamed, so a
    // reader polling for update-args.txt never sees a half-written list.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/update-args.tmp\"\n"
                 "mv \"$(dirname \"$0\")/update-args.tmp\" \"$(dirname \"$0\")/update-args.txt\"\n");
    script.close();
    // Without the owner's execute bit the script cannot be started as a program, no arguments file
    // would appear, and every row expecting one would time out.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Returns the arguments the updater recorded, or an empty list while the file is not there yet, so
// QTRY_COMPARE keeps polling until it appears.
QStringList updaterArguments(const QString &programDir)
{
    QFile file(programDir + u"/update-args.txt"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // printf ends every argument with a newline, so the split leaves one empty last element; for
    // "a\nb\n" the split gives a, b, "" and dropping the last leaves a, b.
    lines.removeLast();
    return lines;
}

} // namespace

// Runs UpdateCheck against version files published on a board server and against unreachable
// addresses, then checks FindProgramInstances with real child processes.
class UpdateCheckTest final : public QObject
{
    Q_OBJECT

private slots:
    // Each test function must leave no window open, so a message box left over from one row fails
    // that row.
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void versionFile_data();
    void versionFile();
    void unreachableFileFails_data();
    void unreachableFileFails();
    void findsOnlyThisProgramsInstances();
};

void UpdateCheckTest::versionFile_data()
{
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("ownVersion");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("arguments"); // empty: the updater is not started
    // Whether ctx.endProgram must be called, checked as exactly one call or none.
    QTest::addColumn<bool>("ends");

    // A version line followed by two lines, all separated by CR LF; the second and third lines
    // become the updater's first two arguments, and the third needs no trailing break.
    const QByteArray newer = "1.3.22.0\r\na\r\nb";
    const QStringList none;
    const int yes = MsgAnswer::Yes;
    const int no = MsgAnswer::No;
    // Automatic, newer and Yes: the updater gets the file's second and third lines, the running
    // version and the literal null, and the program is ended.
    QTest::newRow("automatic, newer, Yes") << false << newer << u"1.3.21.0"_s << yes << QStringList{Question}
                                           << QStringList{u"a"_s, u"b"_s, u"1.3.21.0"_s, u"null"_s} << true;
    QTest::newRow("automatic, newer, No") << false << newer << u"1.3.21.0"_s << no << QStringList{Question} << none
                                          << false;
    // Equal versions in automatic mode raise no box and start nothing.
    QTest::newRow("automatic, same version") << false << QByteArray("1.3.21.0\r\na\r\nb\r\n") << u"1.3.21.0"_s << yes
                                             << none << none << false;
    // Any version that differs from the running one is offered, even a lower one; lines past the
    // third are not passed on.
    QTest::newRow("automatic, older version is offered")
        << false << QByteArray("1.3.20.0\r\na\r\nb\r\nignored") << u"1.3.21.0"_s << yes
        << QStringList{u"发现新版本：1.3.20.0，是否立即更新？\r\n*提示：立即更新会退出程序！"_s}
        << QStringList{u"a"_s, u"b"_s, u"1.3.21.0"_s, u"null"_s} << true;
    QTest::newRow("automatic, fewer parts differ") << false << QByteArray("1.3.21\r\na\r\nb") << u"1.3.21.0"_s << no
                                                   << QStringList{u"发现新版本：1.3.21，是否立即更新？\r\n*提示：立即更新会退出程序！"_s}
                                                   << none << false;
    // A manual check starts the updater without asking even when the versions match, and passes
    // the version file's address as the fourth argument where the automatic check passes null; the
    // program is not ended.
    QTest::newRow("manual, same version starts the updater")
        << true << QByteArray("1.3.21.0\r\na\r\nb") << u"1.3.21.0"_s << yes << none
        << QStringList{u"a"_s, u"b"_s, u"1.3.21.0"_s, u"%ADDR%"_s} << false;
    // The second and third lines hold shell syntax that must reach the updater word for word;
    // %DIR% is replaced by the row's program folder both in the served content and in the expected
    // arguments.
    QTest::newRow("manual, arguments are never a command line")
        << true << QByteArray("1.3.22.0\r\n$(touch %DIR%/pwned); rm -rf %DIR%\r\n\"b c\" `touch %DIR%/pwned2` &&")
        << u"1.3.21.0"_s << yes << none
        << QStringList{u"$(touch %DIR%/pwned); rm -rf %DIR%"_s, u"\"b c\" `touch %DIR%/pwned2` &&"_s, u"1.3.21.0"_s,
                       u"%ADDR%"_s}
        << false;
    // Fewer than three lines fail in both modes, whether or not the last line ends with CR LF.
    QTest::newRow("manual, two lines") << true << QByteArray("1.3.22.0\r\na\r\n") << u"1.3.21.0"_s << yes
                                       << QStringList{Failed} << none << false;
    QTest::newRow("automatic, two lines") << false << QByteArray("1.3.22.0\r\na") << u"1.3.21.0"_s << yes
                                          << QStringList{Failed} << none << false;
    QTest::newRow("empty file") << false << QByteArray() << u"1.3.21.0"_s << yes << QStringList{Failed} << none << false;
    // LF alone does not separate lines here, so the content counts as one line and fails.
    QTest::newRow("lines not separated by CR LF") << true << QByteArray("1.3.22.0\na\nb\n") << u"1.3.21.0"_s << yes
                                                  << QStringList{Failed} << none << false;
    // The explicit size 16 keeps the NUL byte and everything after it; without it the constructor
    // would stop the array at the NUL.
    QTest::newRow("not text") << false << QByteArray("1.3.22.0\r\na\0b\r\nc", 16) << u"1.3.21.0"_s << yes
                              << QStringList{Failed} << none << false;
    // A correct head followed by 200 KiB of filler is refused as a whole rather than read in part.
    QTest::newRow("huge") << true << (QByteArray("1.3.22.0\r\na\r\nb\r\n") + QByteArray(200 * 1024, 'x'))
                          << u"1.3.21.0"_s << yes << QStringList{Failed} << none << false;
    // With an empty running version no box is shown and nothing is started, even though the served
    // version is newer.
    QTest::newRow("no version record") << false << newer << QString() << yes << none << none << false;
}

// Publishes the row's content, runs one check with a scripted answer, then compares the boxes
// shown, their styles, the number of endProgram calls and the updater's recorded arguments with
// the row.
void UpdateCheckTest::versionFile()
{
    QFETCH(bool, manual);
    QFETCH(QByteArray, content);
    QFETCH(QString, ownVersion);
    QFETCH(int, answer);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, arguments);
    QFETCH(bool, ends);

    TestDatabase db;
    REQUIRE_TEST_DB(db);
    BoardServer server;
    REQUIRE_BOARD_SERVER(server, db);
    QTemporaryDir programDir;
    writeUpdater(programDir.path());
    // The placeholder is replaced before publishing, so the served lines name this row's own
    // temporary folder.
    content.replace("%DIR%", programDir.path().toUtf8());
    // The returned address becomes UpdateAddr and also fills %ADDR% in the expected arguments.
    const QString address = server.publish(u"Version.txt"_s, content);

    AppContext ctx;
    ctx.programDir = programDir.path();
    ctx.config.UpdateAddr = address;
    int ended = 0;
    // endProgram only counts its calls, so the test process keeps running and the row can check
    // that the call happened once.
    ctx.endProgram = [&] { ++ended; };
    UpdateCheck check(ctx);
    // The record's first field is the running version that the rows compare with the file's first
    // line and expect as the updater's third argument.
    check.setVersionRecord({ownVersion, u"1.3"_s, u"Corvana"_s});
    // The spy is made before start so that no emission of finished can be missed.
    QSignalSpy finished(&check, &UpdateCheck::finished);
    MessageRecorder rec;
    // Only the update question takes an answer; failures are plain OK boxes.
    if (std::any_of(boxes.cbegin(), boxes.cend(), [](const QString &text) { return text != Failed; }))
        rec.answer({answer});

    check.start(manual ? UpdateCheck::Mode::Manual : UpdateCheck::Mode::Automatic);
    // start returns while the check is still in progress; finished follows later, so the test
    // waits for it for up to 30 s.
    QVERIFY(check.isRunning());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    QCOMPARE(rec.texts(), boxes);
    for (const MessageBoxRequest &box : rec.boxes())
        QCOMPARE(box.style, int(box.text == Failed ? MsgStyle::ExclamationOk : MsgStyle::QuestionYesNo));
    QCOMPARE(ended, ends ? 1 : 0);
    if (arguments.isEmpty()) {
        // Give a wrongly started updater the time to write.
        QTest::qWait(300);
        QVERIFY(!QFile::exists(programDir.path() + u"/update-args.txt"_s));
    } else {
        // The expected arguments get the same folder and address that the check itself used.
        for (QString &argument : arguments)
            argument.replace(u"%DIR%"_s, programDir.path()).replace(u"%ADDR%"_s, address);
        // The updater runs as a separate process, so its file is polled for up to 10 s.
        QTRY_COMPARE_WITH_TIMEOUT(updaterArguments(programDir.path()), arguments, 10000);
    }
    // In no row may the marker files appear, which shows that no served line was run by a shell.
    QVERIFY(!QFile::exists(programDir.path() + u"/pwned"_s));
    QVERIFY(!QFile::exists(programDir.path() + u"/pwned2"_s));
}

void UpdateCheckTest::unreachableFileFails_data()
{
    QTest::addColumn<QString>("address");
    // Nothing listens on port 1 of the loopback address, so the connection is refused.
    QTest::newRow("nobody listens") << u"http://127.0.0.1:1/Version.txt"_s;
    // No update server configured: the manual check says so the same way.
    QTest::newRow("empty address") << QString();
}

void UpdateCheckTest::unreachableFileFails()
{
    QFETCH(QString, address);
    QTemporaryDir programDir;
    AppContext ctx;
    ctx.programDir = programDir.path();
    ctx.config.UpdateAddr = address;
    UpdateCheck check(ctx);
    check.setVersionRecord({u"1.3.21.0"_s, u"1.3"_s, u"Corvana"_s});
    QSignalSpy finished(&check, &UpdateCheck::finished);
    MessageRecorder rec;
    // A second manual check while one runs is not started twice.
    check.start(UpdateCheck::Mode::Manual);
    // The second start comes while the first check is still running, and the checks that follow
    // require exactly one finished signal and one failure box.
    check.start(UpdateCheck::Mode::Manual);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    QCOMPARE(rec.texts(), QStringList({Failed}));
    // Once the check has finished, isRunning is false again.
    QVERIFY(!check.isRunning());
}

void UpdateCheckTest::findsOnlyThisProgramsInstances()
{
    // Two copies of one program in two folders: only the copy asked for is found.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(u"a"_s);
    QDir(dir.path()).mkpath(u"b"_s);
    const QString a = dir.path() + u"/a/fenestrix-probe"_s;
    const QString b = dir.path() + u"/b/fenestrix-probe"_s;
    // Copies of one executable under one file name in two folders, so the processes differ only by
    // their executable's path.
    QVERIFY(QFile::copy(u"/bin/sleep"_s, a));
    QVERIFY(QFile::copy(u"/bin/sleep"_s, b));
    QProcess first, second, third;
    // Two processes run a and one runs b, each sleeping for 60 s, which outlasts the checks below.
    for (auto [process, program] : {std::pair{&first, a}, std::pair{&second, b}, std::pair{&third, a}}) {
        process->start(program, {u"60"_s});
        QVERIFY(process->waitForStarted());
    }
    QList<qint64> found = FindProgramInstances(a);
    // Both lists are sorted because the order in which instances are found is not fixed.
    std::sort(found.begin(), found.end());
    QList<qint64> expected = {first.processId(), third.processId()};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(found, expected);
    QCOMPARE(FindProgramInstances(b), QList<qint64>({second.processId()}));
    // This process itself is never among them.
    QVERIFY(FindProgramInstances(QCoreApplication::applicationFilePath()).isEmpty());
    // Killing and then waiting reaps each child so that none outlives the test.
    for (QProcess *p : {&first, &second, &third}) {
        p->kill();
        p->waitForFinished();
    }
}

QTEST_MAIN(UpdateCheckTest)
#include "tst_updatecheck.moc"
