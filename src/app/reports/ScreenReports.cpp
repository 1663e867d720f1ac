#include "app/reports/ScreenReports.h"

#include "app/home/HomeReports.h"
#include "app/shared/Figures.h"
#include "reports/ReportRegistry.h"
#include "reports/ReportUnit.h"

ScreenReport ScreenReport::Of(int reportId)
{
    using enum FirstRun;
    using namespace HomeReport;
    static const ScreenReport reports[] = {
        {Inventory, 4149_tag, Always},
        {DailyJournal, 1686_tag, Always},
        {BillSearch,
         173_tag,
         Always,
         {},
         // A restaurant's tables, kinds of operation and deliveries.
         QString("TB_Code,optype,Bill_CheckTime,Bdel_requestdatetime,Bdel_Deliverdatetime,Bdel_Delivereddatetime")
             .split(u',')},
        {AccountStatement, 84_tag, WithClient},
        {ClientBalances, 4794_tag, WithClient},
        {PaperNoteSearch, 1928_tag, Always},
        {MaterialList, 2553_tag, Always},
        {DelegateTargetsReport, 551_tag, Always},
        {ClientTargetsReport, 8359_tag, Always},
    };
    const auto found = std::ranges::find(reports, reportId, &ScreenReport::Id);
    if (found == std::end(reports))
        return {reportId, 1423_tag, Never, {}};
    ScreenReport report = *found;
    report.KeepsRowOrder = reportId == AccountStatement || reportId == DailyJournal;
    // The report names the controls that the screen shows.
    if (const ReportUnit* unit = FindReport(reportId))
        report.Controls = unit->ScreenControls;
    return report;
}
