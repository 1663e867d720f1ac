#include "app/start/Application.h"
#include "support/main/Offscreen.h"

int main(int argc, char** argv)
{
    return RunOffscreen<TarvoApplication>(argc, argv);
}
