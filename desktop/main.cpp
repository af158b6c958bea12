#include "engine/Log.h"

int main()
{
    ENGINE_LOG_INFO("APP", "starting");
    return 0;
}
