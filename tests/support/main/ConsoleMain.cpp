#include "support/core/TestProcess.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    return RunTestProcess(argc, argv, [&] { return std::make_shared<QCoreApplication>(argc, argv); });
}
