#include "resources.h"

#include <mutex>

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
