// Writes the server settings of SysConfig.ini in a folder, the password scrambled as the program
// reads it; the file is readable by its owner only.
//
//     fenestrix-writeconfig [--ssl 0|1|2] [--ssl-ca FILE] [--board URL] [--update URL]
//                           DIR HOST PORT USER PASSWORD|- DATABASE
//
// A PASSWORD of "-" is read from the first line of standard input: a password on a command line
// can be read by every user of the machine while the command runs.
#include <cstdio>

#include <QCoreApplication>
#include <QTextStream>

#include "base/appconfig.h"

namespace {

const char *const Usage =
    "usage: fenestrix-writeconfig [--ssl 0|1|2] [--ssl-ca FILE] [--board URL] [--update URL]\n"
    "                             DIR HOST PORT USER PASSWORD|- DATABASE\n"
    "Writes DIR/SysConfig.ini (readable by its owner only) with the database server the program\n"
    "connects to. Give \"-\" as PASSWORD to type it or pipe it in on the first line of standard\n"
    "input: a password on the command line can be seen by every user of the machine.\n"
    "  --ssl 0|1|2    MySQLSSL: 0 no encryption, 1 encrypted, 2 encrypted and the server's\n"
    "                 certificate verified against --ssl-ca (its name or address included)\n"
    "  --ssl-ca FILE  MySQLSSLCA: the CA certificate of the database server\n"
    "  --board URL    MessageBoardAddr: the message board, http://HOST:PORT/\n"
    "  --update URL   UpdateAddr: the version file of the update check\n";

int usage(int status)
{
    std::fputs(Usage, status == 0 ? stdout : stderr);
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString tlsMode, tlsCa, board, update;
    bool tlsGiven = false, addressesGiven = false;
    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        const QString option = args.takeFirst();
        if (option == QStringLiteral("--help"))
            return usage(0);
        if (args.isEmpty())
            return usage(2);
        const QString value = args.takeFirst();
        if (option == QStringLiteral("--ssl")) {
            if (value != QStringLiteral("0") && value != QStringLiteral("1") && value != QStringLiteral("2"))
                return usage(2);
            tlsMode = value;
            tlsGiven = true;
        } else if (option == QStringLiteral("--ssl-ca")) {
            tlsCa = value;
            tlsGiven = true;
        } else if (option == QStringLiteral("--board")) {
            board = value;
            addressesGiven = true;
        } else if (option == QStringLiteral("--update")) {
            update = value;
            addressesGiven = true;
        } else {
            return usage(2);
        }
    }
    if (args.size() != 6)
        return usage(2);
    if (tlsMode == QStringLiteral("2") && tlsCa.isEmpty()) {
        std::fputs("fenestrix-writeconfig: --ssl 2 needs the CA file (--ssl-ca)\n", stderr);
        return 2;
    }
    QString password = args[4];
    if (password == QStringLiteral("-")) {
        QTextStream in(stdin);
        password = in.readLine();
    }
    if (CheckServerSettingsFit({args[1], args[2], args[3], args[5], tlsCa, board, update}, password)
        != ServerSettingsFit::Fits) {
        std::fputs("fenestrix-writeconfig: SysConfig.ini is GBK text; a value has a character GBK cannot hold\n",
                   stderr);
        return 2;
    }
    const QString dir = args[0];
    SaveServerSettings(dir, args[1], args[2], args[3], password, args[5], QStringLiteral("30"));
    if (tlsGiven)
        SaveTlsSettings(dir, tlsMode.isEmpty() ? 0 : tlsMode.toInt(), tlsCa);
    if (addressesGiven)
        SaveAddresses(dir, board.isEmpty() ? QStringLiteral("127.0.0.1") : board, update, QString());
    return 0;
}
