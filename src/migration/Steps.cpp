#include "migration/Steps.h"

namespace {

#include "migration/Steps.inc"

}  // namespace

MigrationPlan CompanyPlan()
{
    return {"update_database", {std::begin(CompanySteps), std::end(CompanySteps)}};
}

MigrationPlan MasterPlan()
{
    return {"update_company", {std::begin(MasterSteps), std::end(MasterSteps)}};
}

int ProgramVersionNumber()
{
    return ProgramVersion;
}
