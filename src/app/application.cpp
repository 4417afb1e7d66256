/*
 * Sets the Chinese locale, a CJK font and Qt's Chinese translations, then builds the main window
 * and runs the event loop only when start-up and login succeeded.
 */
#include "application.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/mainwindow.h"

void InstallChineseTranslations(QApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Chinese text in a proper CJK face: without it the fallback may be a bitmap font.
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans"), font.family()});
    QApplication::setFont(font);
    auto *translator = new QTranslator(&app);
    // When the translation file does not load, the translator stays uninstalled; being parented to
    // the application, it is freed either way.
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

int RunFenestrix(QApplication &app)
{
    InstallChineseTranslations(app);
    MainWindow window(QApplication::applicationDirPath());
    // A start-up that failed or has already ended the program returns 0 without entering the event
    // loop.
    if (!window.startUp() || window.hasEnded())
        return 0;
    return app.exec();
}
