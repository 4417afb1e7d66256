// Writes the server settings of SysConfig.ini in a program directory, the password scrambled
// as the program reads it:  fenestrix-writeconfig DIR HOST PORT USER PASSWORD DATABASE
#include <cstdio>

#include <QCoreApplication>

#include "base/appconfig.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7) {
        std::fprintf(stderr, "usage: %s DIR HOST PORT USER PASSWORD DATABASE\n", argv[0]);
        return 2;
    }
    SaveServerSettings(args[1], args[2], args[3], args[4], args[5], args[6], QStringLiteral("30"));
    return 0;
}
