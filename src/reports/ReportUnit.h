// What makes a report: its number, its form, its columns and its plan. See docs/reports.md.
#pragma once

#include "reports/ReportPlan.h"
#include "reports/controls/Controls.h"
#include "reports/form/ReportForm.h"
#include "reports/form/ReportValues.h"

struct ReportUnit
{
    int Id = 0;  // also the privilege that it takes
    Tag Name = {};
    std::function<void(ReportForm&)> Form = {};
    std::function<ReportColumns(const ReportValues&)> Columns = {};  // left out when they follow the query
    std::function<ReportPlan(const ReportValues&)> Plan = {};

    bool CallingThreadOnly = false;  // then its stages may use the session
    bool HaveQryAllData = true;      // the main query holds all that the result shows
    bool WritesEveryRow = false;     // also for a caller that asks for the totals alone
    // For a report that can be a tile: the name of the total that is its one value.
    QString OneValueTotal = {};
    QList<TileParameter> TileParameters = {};  // named by the controls: Dates.Tiles() + Store.Tile("Store")
    // For a report of the field screen: the controls and groups that it shows, named by the controls, as
    // Dates.Names() + QStringList{Store.Name}. The others stay hidden.
    QStringList ScreenControls = {};
    // Stands in for Name where the company chooses it.
    std::function<QString(const Tu_session&)> OwnName = {};
};

using ReportUnits = std::vector<ReportUnit>;
