#include "support/main/Offscreen.h"

int main(int argc, char** argv)
{
    return RunOffscreen<QApplication>(argc, argv);
}
