// Reads every source file under src/ and fails on an #include that points up the layers:
// a folder may include only folders at or below its own.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "support/testdatabase.h"

using namespace Qt::StringLiterals;

class TestLayers final : public QObject
{
    Q_OBJECT

private slots:
    void noIncludePointsUp();
};

void TestLayers::noIncludePointsUp()
{
    const QStringList order = {u"base"_s,     u"db"_s,       u"ui"_s,     u"accounts"_s,
                               u"orders"_s,   u"requisitions"_s, u"deletion"_s, u"search"_s,
                               u"printing"_s, u"background"_s,   u"app"_s};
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
