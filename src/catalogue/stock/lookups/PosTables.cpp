// The tables that hold a point-of-sale bill.
#include "catalogue/stock/StorFunctions.h"
#include "session/options/Options.h"

namespace {

Sql TableOrTwin(const TBC_Options& options, bool usePosBill, const Sql& table)
{
    return usePosBill && !options.AutoPostPosBills ? Sql("pos_{}", table) : table;
}

}  // namespace

Sql TBc_StorFunctions::GetPOsBilltblName(bool usePosBill) const
{
    return TableOrTwin(Options(), usePosBill, "bill");
}

Sql TBc_StorFunctions::GetPOsBillDettblName(bool usePosBill) const
{
    return TableOrTwin(Options(), usePosBill, "bill_detail");
}

Sql TBc_StorFunctions::GetPOsAddTbName(bool usePosBill) const
{
    return TableOrTwin(Options(), usePosBill, "add_tb");
}

Sql TBc_StorFunctions::GetPosBillDeliveryTbName(bool usePosBill) const
{
    return TableOrTwin(Options(), usePosBill, "bill_Delivery");
}

Sql TBc_StorFunctions::GetPosBillMMdetailsTbName(bool usePosBill) const
{
    return TableOrTwin(Options(), usePosBill, "bill_addmmdetails");
}

Sql TBc_StorFunctions::GetPOsPaymentDettblName(bool usePosBill) const
{
    return TableOrTwin(Options(), usePosBill, "bill_paymentsdet");
}

Sql TBc_StorFunctions::GetPOsReferenceDettblName(bool usePosBill) const
{
    return TableOrTwin(Options(), usePosBill, "bill_references");
}
