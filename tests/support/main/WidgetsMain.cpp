#include "support/core/TestProcess.h"

#include <QApplication>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return RunTestProcess(argc, argv, [&] { return std::make_shared<QApplication>(argc, argv); });
}
