// Prints the stored form (Argon2id hash) of each password given on the command line, one per
// line; used to make the demo accounts of sql/demo-data.sql.
#include <cstdio>

#include <QString>

#include "accounts/passwordhash.h"

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PASSWORD...\n", argv[0]);
        return 2;
    }
    for (int i = 1; i < argc; ++i)
        std::printf("%s\n", HashPassword(QString::fromLocal8Bit(argv[i])).toLatin1().constData());
    return 0;
}
