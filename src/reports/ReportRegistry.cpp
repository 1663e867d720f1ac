#include "reports/ReportRegistry.h"

#include "reports/ReportUnit.h"

const ReportUnits& AllReports()
{
    static const ReportUnits all = [] {
        ReportUnits units;
        for (const auto folder : {AccountReports, ReferenceReports, SalesReports, StockReports})
            std::ranges::move(folder(), std::back_inserter(units));
        return units;
    }();
    return all;
}

const ReportUnit* FindReport(int id)
{
    const auto found = std::ranges::find(AllReports(), id, &ReportUnit::Id);
    return found == AllReports().end() ? nullptr : &*found;
}
