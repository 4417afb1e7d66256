// Prints the stored form (Argon2id hash) of a password, as the accounts table keeps it; used to
// make the demo accounts of sql/demo-data.sql and to re-hash passwords stored as typed.
//
//     fenestrix-hashpw              asks for the password without showing it (or reads one
//                                   password per line when standard input is not a terminal)
//     fenestrix-hashpw --help
//
// A password is never taken from the command line: other users of the machine can read it there.
#include <cstdio>
#include <cstring>
#include <string>

#include <termios.h>
#include <unistd.h>

#include <QString>

#include "accounts/passwordhash.h"

namespace {

void printUsage(std::FILE *to, const char *program)
{
    std::fprintf(to,
                 "usage: %s [--help]\n"
                 "Prints the Argon2id hash of a password as the accounts table stores it (cPwd, c2ndPwd).\n"
                 "On a terminal it asks for the password without showing it; otherwise it reads one\n"
                 "password per line from standard input and prints one hash per line.\n"
                 "Passwords are not accepted as arguments: the process list would show them.\n",
                 program);
}

bool readLine(std::FILE *in, std::string &line)
{
    line.clear();
    int c;
    while ((c = std::fgetc(in)) != EOF && c != '\n')
        line.push_back(char(c));
    if (c == EOF && line.empty())
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

/// Asks on the terminal with echo switched off; false when nothing was typed before end of input.
bool askPassword(std::string &password)
{
    std::fputs("密码: ", stderr);
    std::fflush(stderr);
    termios saved{};
    const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= tcflag_t(~ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const bool read = readLine(stdin, password);
    if (terminal)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fputc('\n', stderr);
    return read;
}

void printHash(const std::string &password)
{
    std::printf("%s\n", HashPassword(QString::fromLocal8Bit(password.data(), qsizetype(password.size())))
                            .toLatin1()
                            .constData());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        printUsage(stdout, argv[0]);
        return 0;
    }
    if (argc != 1) {
        printUsage(stderr, argv[0]);
        return 2;
    }
    std::string password;
    if (isatty(STDIN_FILENO)) {
        if (!askPassword(password))
            return 1;
        printHash(password);
        return 0;
    }
    bool any = false;
    while (readLine(stdin, password)) {
        printHash(password);
        any = true;
    }
    return any ? 0 : 1;
}
