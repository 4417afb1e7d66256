// Writes the server settings of SysConfig.ini in a program directory, the password scrambled
// as the program reads it:  fenestrix-writeconfig DIR HOST PORT USER PASSWORD DATABASE
// A PASSWORD of "-" is read from the first line of standard input, so that it need not stand
// on a command line that other users can see.
#include <cstdio>

#include <QCoreApplication>
#include <QTextStream>

#include "base/appconfig.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7) {
        std::fprintf(stderr, "usage: %s DIR HOST PORT USER PASSWORD DATABASE\n", argv[0]);
        return 2;
    }
    QString password = args[5];
    if (password == QStringLiteral("-")) {
        QTextStream in(stdin);
        password = in.readLine();
    }
    SaveServerSettings(args[1], args[2], args[3], args[4], password, args[6], QStringLiteral("30"));
    return 0;
}
