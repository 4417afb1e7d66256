// fenestrix-hashpw as an administrator runs it: passwords come from standard input (never from the
// command line, where the process list shows them), one hash per line, and --help says so.

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include "accounts/passwordhash.h"

using namespace Qt::StringLiterals;

class HashPwTest : public QObject
{
    Q_OBJECT

private slots:
    void run_data();
    void run();
};

// Each row gives the tool's arguments, the bytes sent on standard input, the expected exit code,
// the passwords whose hashes standard output must hold in order, and where usage text must appear.
void HashPwTest::run_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("passwords"); // one hash expected per password, in order
    QTest::addColumn<QString>("usageOn");        // "stdout", "stderr" or empty

    QTest::newRow("--help") << QStringList{u"--help"_s} << QByteArray() << 0 << QStringList() << u"stdout"_s;
    // Input is sent here too, yet the expected passwords are empty: with -h the tool prints usage
    // and exits 0 without hashing what it was given.
    QTest::newRow("-h") << QStringList{u"-h"_s} << QByteArray("secret\n") << 0 << QStringList() << u"stdout"_s;
    QTest::newRow("password as argument is refused")
        << QStringList{u"admin888"_s} << QByteArray() << 2 << QStringList() << u"stderr"_s;
    QTest::newRow("one from stdin") << QStringList() << QByteArray("admin888\n") << 0 << QStringList{u"admin888"_s}
                                    << QString();
    QTest::newRow("last line without line break")
        << QStringList() << QByteArray("a b\nclerk888") << 0 << QStringList{u"a b"_s, u"clerk888"_s} << QString();
    QTest::newRow("CR LF and Chinese") << QStringList() << QByteArray("中文密码\r\n") << 0
                                       << QStringList{u"中文密码"_s} << QString();
    // A lone line break is one empty password and yields one hash, while no bytes at all (next
    // row) exit 1 with no hash.
    QTest::newRow("empty line is an empty password")
        << QStringList() << QByteArray("\n") << 0 << QStringList{QString()} << QString();
    QTest::newRow("nothing on stdin") << QStringList() << QByteArray() << 1 << QStringList() << QString();
}

void HashPwTest::run()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QStringList, passwords);
    QFETCH(QString, usageOn);

    // The tool is looked for beside the test program; when it is absent the row is skipped, not
    // failed.
    const QString tool = QCoreApplication::applicationDirPath() + u"/fenestrix-hashpw"_s;
    if (!QFile::exists(tool))
        QSKIP("fenestrix-hashpw is not built");
    QProcess process;
    process.start(tool, arguments);
    QVERIFY(process.waitForStarted());
    process.write(input);
    // Closing the write channel gives the tool the end of its input, which the last-line and
    // empty-input rows need.
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    if (usageOn == u"stdout"_s)
        QVERIFY2(out.startsWith(u"usage:"_s) && out.contains(u"standard input"_s), qPrintable(out));
    if (usageOn == u"stderr"_s)
        QVERIFY2(err.startsWith(u"usage:"_s), qPrintable(err));
    // Hash text may appear only in rows that expect passwords, so help and refusal rows must print
    // none.
    QVERIFY2(!out.contains(u"$argon2"_s) || !passwords.isEmpty(), qPrintable(out));
    // SkipEmptyParts drops the piece after the final line break: "h1\nh2\n" gives two hashes.
    const QStringList hashes = out.split(u'\n', Qt::SkipEmptyParts);
    if (usageOn.isEmpty())
        QCOMPARE(hashes.size(), passwords.size());
    for (int i = 0; i < passwords.size(); ++i) {
        QVERIFY2(hashes[i].startsWith(u"$argon2id$"_s), qPrintable(hashes[i]));
        QVERIFY(VerifyPassword(hashes[i], passwords[i]));
        // The same password with "x" appended must fail, so a hash that accepts anything is
        // caught.
        QVERIFY(!VerifyPassword(hashes[i], passwords[i] + u"x"_s));
    }
}

QTEST_GUILESS_MAIN(HashPwTest)
#include "tst_hashpw.moc"
