// What the measures of the delegate's screens share: the demo company logged in, a finger's taps, and the home screen
// at a laptop's size.
#pragma once

#include "app/DataModule.h"
#include "app/home/MainForm.h"

#include <QList>
#include <QSize>
#include <QWidget>

// What a delegate should wait at most.
inline constexpr double LongestWaitMs = 500;

// The laptops that a delegate uses; measures at the first size are named without it.
inline const QList<QSize> Laptops{{1366, 768}, {1280, 720}};
QString SizeName(QSize size);

// A finger that presses and lifts in the middle of the widget, or at a point of it.
void Tap(QWidget& widget);
void Tap(QWidget& widget, QPoint spot);

QWidget& FindWidget(const QObject& root, const char* name);
template <typename Widget = QWidget>
Widget& Find(const QObject& root, const char* name)
{
    auto* found = qobject_cast<Widget*>(&FindWidget(root, name));
    if (!found)
        throw Exception(QString("The widget %1 is of another kind").arg(name));
    return *found;
}

void Settle();

// The demo company on the benchmarks' server, made once; leaves the program logged in as its delegate, on his route.
void DemoLogIn(TDataModule1& app);

// The home screen of the logged-in delegate, at that size.
void ShowHome(TFrmMain& home, QSize size);

// Runs the benchmark in that many new processes one after another, each with the variable set, and answers what each
// printed. A process that fails ends the measure.
QStringList OutputsOfNewProcesses(const QString& benchmark, const char* variable, const QString& value, int processes);
// The figure that a process printed first.
double FirstFigure(const QString& said);
