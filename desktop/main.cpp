// The desktop executable.

#include "desktop/GameMain.h"

int main(int argc, char** argv)
{
    return runGame(argc, argv);
}
