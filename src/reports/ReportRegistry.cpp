#include "reports/ReportRegistry.h"

#include "reports/ReportUnit.h"

namespace {

ReportUnits& Registered()
{
    static ReportUnits all = [] {
        ReportUnits units;
        for (const auto folder : {AccountReports, PosReports, ReferenceReports, SalesReports, StockReports})
            std::ranges::move(folder(), std::back_inserter(units));
        return units;
    }();
    return all;
}

}  // namespace

const ReportUnits& AllReports()
{
    return Registered();
}

void RegisterReport(const ReportUnit& unit)
{
    Registered().push_back(unit);
}

const ReportUnit* FindReport(int id)
{
    const auto found = std::ranges::find(AllReports(), id, &ReportUnit::Id);
    return found == AllReports().end() ? nullptr : &*found;
}
