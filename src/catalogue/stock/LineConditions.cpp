#include "catalogue/stock/LineConditions.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

Sql SeparatedLineConditions(const Tu_session& session, const StockKey& key)
{
    const TBC_Options& options = *session.Options;
    return SqlIf(options.SepeateCostBySn, Sql("and bill_detail.m_sn = {}", QuotedSqlStr(key.Serial))) +
           SqlIf(options.SepeatecostByCC, Sql("and {} = {}", LineCostCentreSql(), key.CostCentre)) +
           SeparatedSpecCondition(session, key);
}

Sql SeparatedBalanceConditions(const Tu_session& session, const StockKey& key)
{
    return SqlIf(session.Options->SepeateCostBySn, Sql("and matbal_sn = {}", QuotedSqlStr(key.Serial))) +
           SqlIf(session.Options->SepeatecostByCC, Sql("and mat_cc = {}", key.CostCentre)) +
           SeparatedSpecCondition(session, key, BalanceSpecColumns());
}

Sql SeparatedSpecCondition(const Tu_session& session, const StockKey& key, const SpecColumns& columns)
{
    return SqlIf(session.Options->SepeatecostBySpecifications,
                 session.StorFunctions->AddMatSpecificationConditionSql(key.Spec, columns));
}

Sql TouchesStoreCondition(int storeId)
{
    return SqlIf(storeId != 0, Sql("and {} in (bill_detail.Store_From_ID, bill_detail.Store_To_ID)", storeId));
}

Sql BeforeBillCondition(BillPosition position)
{
    const Sql day = DateToSql(position.Date);
    return Sql("and (bill.Bill_ID < {} or bill.Movement_Date < {}) and bill.Movement_Date <= {}", position.Bill, day,
               day);
}

Sql VisibleBillsCondition(const Tu_session& session, int branchId)
{
    return BranchBillsCondition(session, branchId) + session.Functions->AddBranshBill();
}

Sql BranchBillsCondition(const Tu_session& session, int branchId)
{
    return session.Branch->addbranshConditionToSql("bill_brid") +
           session.Branch->addbranshSonsoSql(branchId, "bill_brid");
}

Sql LinesWithTypeAndRate(int currencyId)
{
    return Sql(R"(bill_detail
                  join bill on bill.Bill_ID = bill_detail.Bill_ID
                  join bill_type on bill_type.BType_ID = bill.Bill_Type_ID)") +
           TDc_AccFunctions::AddCurrBulletinjoin("bill.Movement_Date", currencyId);
}
