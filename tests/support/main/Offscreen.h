// The main routine of tests that show widgets.
#pragma once

#include "support/core/TestProcess.h"

#include <QApplication>

#include <cstdio>

// The offscreen platform remarks on every window that opens, which buries the warnings that matter.
inline void LogUnlessPlatformNoise(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (!text.startsWith("This plugin does not support"))
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

template <class Application>
int RunOffscreen(int argc, char** argv)
{
    qInstallMessageHandler(LogUnlessPlatformNoise);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return RunTestProcess(argc, argv, [&] { return std::make_shared<Application>(argc, argv); });
}
