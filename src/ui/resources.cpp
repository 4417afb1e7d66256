/*
 * Registers the built-in resources exactly once through std::call_once, then builds the program
 * icon from its seven PNG sizes.
 */
#include "resources.h"

#include <mutex>

#include <QIcon>
#include <QtGlobal>

static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

void InitFenestrixResources()
{
    static std::once_flag once;
    std::call_once(once, initResources);
}

QIcon FenestrixIcon()
{
    InitFenestrixResources();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/fenestrix-%1.png").arg(size), QSize(size, size));
    return icon;
}
