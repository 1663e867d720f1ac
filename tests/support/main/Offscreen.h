// The main routine of tests that show widgets.
#pragma once

#include "support/core/TestProcess.h"

#include <QApplication>
#include <QDir>
#include <QSaveFile>

#include <cstdio>

// The offscreen platform remarks on every window that opens, which buries the warnings that matter.
inline void LogUnlessPlatformNoise(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (!text.startsWith("This plugin does not support"))
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

// A screen on which a tablet's window fits in either orientation, also at the scale of a dense display. Windows have no
// frame, as on a tablet. The file lives in the test's own folder: the platform of a starting process fails when the
// file is missing for a moment, as it was while another test program replaced a file that all of them shared. Child
// processes find it written by their parent and leave it alone.
inline QByteArray OffscreenPlatform()
{
    const double scale =
        qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1;
    const int side = qRound(1280 * std::max(scale, 1.0));
    const QString screen = QString(R"({"name": "Tablet", "x": 0, "y": 0, "width": %1, "height": %1})").arg(side);
    const QString path = QDir(ScratchFolder()).filePath(QString("screen-%1.json").arg(side));
    QSaveFile config(path);
    if (!QFile::exists(path) && config.open(QIODevice::WriteOnly)) {
        config.write(QString(R"({"windowFrameMargins": false, "screens": [%1]})").arg(screen).toUtf8());
        config.commit();
    }
    return "offscreen:configfile=" + path.toUtf8();
}

// TARVO_TEST_PLATFORM names another platform to run on, such as xcb under Xvfb.
template <class Application>
int RunOffscreen(int argc, char** argv)
{
    qInstallMessageHandler(LogUnlessPlatformNoise);
    return RunTestProcess(argc, argv, [&] {
        const QByteArray chosen = qgetenv("TARVO_TEST_PLATFORM");
        qputenv("QT_QPA_PLATFORM", chosen.isEmpty() ? OffscreenPlatform() : chosen);
        return std::make_shared<Application>(argc, argv);
    });
}
