#include "support/core/TestProcess.h"

#include <QApplication>

#include <cstdio>

namespace {

// The offscreen platform remarks on every window that opens, which buries the warnings that matter.
void LogUnlessPlatformNoise(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (!text.startsWith("This plugin does not support"))
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

}  // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(LogUnlessPlatformNoise);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return RunTestProcess(argc, argv, [&] { return std::make_shared<QApplication>(argc, argv); });
}
