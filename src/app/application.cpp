#include "application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/appconfig.h"
#include "db/dbsession.h"
#include "ui/messagebox.h"

void InstallChineseTranslations(QApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

int RunFenestrix(QApplication &app)
{
    InstallChineseTranslations(app);
    const QString programDir = QApplication::applicationDirPath();
    const AppConfig config = LoadAppConfig(programDir);
    DbSession db;
    if (!db.Connect(config.MySQLAddr, config.MySQLUser, config.MySQLPwd, config.MySQLDBName, config.MySQLPort)) {
        ShowMessageBox(nullptr, QStringLiteral("无法连接数据库服务器。\r\n") + db.LastDbError(), MsgStyle::StopOk);
        return 1;
    }
    QString server, client;
    db.ServerVersion(server);
    DbSession::ClientVersion(client);
    ShowMessageBox(nullptr, QStringLiteral("数据库服务器版本:") + server + QStringLiteral("  客户端版本:") + client,
                   MsgStyle::InformationOk);
    return 0;
}
