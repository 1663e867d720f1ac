// How the report screen presents each of the reports that the program offers.
#pragma once

#include "core/Tag.h"

#include <QStringList>

enum class FirstRun
{
    Never,
    WithClient,
    Always
};

struct ScreenReport
{
    // Any other report has the general title, shows no parameters and waits to be run.
    static ScreenReport Of(int reportId);

    bool Shows(const QString& controlName) const { return Controls.contains(controlName, Qt::CaseInsensitive); }

    int Id;
    Tag Title;
    FirstRun RunsAtOnce;
    QStringList Controls = {};  // those of the report's own list, ReportUnit::ScreenControls
    // Result columns that this program never fills: hidden at first, and still offered by the column chooser.
    QStringList HiddenColumns = {};
    // Its rows carry a running balance, or belong to the row above them: the grid keeps their order.
    bool KeepsRowOrder = false;
};
