// Lists of document types, and small questions about single documents.
#include "catalogue/stock/StorFunctions.h"

#include "catalogue/stock/StockSqlText.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

Sql AmongIfGiven(const Sql& column, const IdList& ids)
{
    return SqlIf(!ids.isEmpty(), Sql("and {} in {}", column, ids));
}

Sql BillSide(const Sql& side, const Sql& noExchange, BillSideOptions options)
{
    return SqlIf(options.AddAnd, "and") + side + noExchange + SqlIf(options.CheckHaveBond, "and BType_Has_Bond = 1");
}

Sql NextPosNumberSql(const Tu_session& session, const Sql& last, int typeId, int branchId, const Sql& variable)
{
    return Sql("select {} ifnull({}, 0) + 1 from pos_bill where Bill_Type_ID = {}",
               SqlIf(!variable.IsEmpty(), Sql("{} :=", variable)), last, typeId) +
           session.Branch->addbranshSonsoSql(branchId, "bill_brid");
}

}  // namespace

TQuery TBc_StorFunctions::GetBilltypesList(const BillTypeFilter& filter) const
{
    Sql sql("select BType_ID, {} as BType_Name from bill_type where BType_ID <> -1",
            FSession.NameColumn("BType_Name", "BType_EName"));
    sql += Functions().AddBranshBill({.GetRefBillType = filter.GetRefBillType});
    sql += AmongIfGiven("BType_ID", filter.SpecialIds);
    sql += SqlIf(filter.BType_iO != AnyDirection, Sql("and BType_iO = {}", filter.BType_iO));
    sql += SqlIf(filter.WorkasResturn.has_value(), Sql("and WorkasResturn = {}", filter.WorkasResturn));
    sql += SqlIf(filter.OutBillOutRetrun, Clause("and", GetOutBillTypesCondition()));
    sql += filter.SpecialOrderBy.IsEmpty() ? "order by BType_order, BType_ID" : filter.SpecialOrderBy;
    return Connection().Query(sql);
}

TQuery TBc_StorFunctions::GetOrdertypesList(const IdList& specialIds, int direction) const
{
    Sql sql("select Ortype_Id, {} as Ortype_Name from or_type where Ortype_Id > -1",
            FSession.NameColumn("Ortype_Name", "Ortype_EName"));
    sql += Functions().AddBranshOrder() + AmongIfGiven("Ortype_Id", specialIds);
    return Connection().Query(sql + SqlIf(direction != AnyDirection, Sql("and Ortype_IO = {}", direction)));
}

TQuery TBc_StorFunctions::GetAssetsList(const IdList& specialIds) const
{
    return Connection().Query(Sql("select Ass_Id, {} as Ass_Name from assets where Ass_Id != -1 and per_level <= {}",
                                  FSession.NameColumn("Ass_Name", "Ass_Name2"), FSession.user->per_level) +
                              FSession.Branch->addbranshConditionToSql("ass_brid") +
                              AmongIfGiven("Ass_Id", specialIds));
}

TQuery TBc_StorFunctions::GetPaymentTypes() const
{
    return Connection().Query(
        Sql("select paytype.*, pt_pic is not null as haspic from paytype where pt_type != 0 {} order by pt_id",
            Functions().AddGeneralPayTypeCondtions()));
}

TQuery TBc_StorFunctions::GetSalesBill() const
{
    return Connection().Query("select BType_ID from bill_type where BType_ID <> -1" +
                              AddSellBillTypesConditions({.CheckHaveBond = true}));
}

TQuery TBc_StorFunctions::GetSubBillList(int billId, const Sql& bills, const Sql& references) const
{
    return Connection().Query(Sql(R"(select Bill_ID, bill_tid, {} as BType_Name
                                     from {} join bill_type on bill_type.BType_ID = Bill_Type_ID
                                          join {} on billref_subbillid = Bill_ID
                                     where billref_orginbillid = {} order by Bill_ID)",
                                  FSession.NameColumn("BType_Name", "BType_EName"), bills, references, billId));
}

TQuery TBc_StorFunctions::GetCustomReport(int reportId) const
{
    return Connection().Query(Sql("select auto_params, rep_type, {} as rep_name from cust_reports where rep_id = {}",
                                  FSession.NameColumn("rep_name", "rep_ename"), reportId));
}

Sql TBc_StorFunctions::AddSellBillTypesConditions(BillSideOptions options)
{
    return BillSide(GetOutBillTypesCondition(), "and BType_exchange = 'N'", options);
}

Sql TBc_StorFunctions::AddBuyBillTypesConditions(BillSideOptions options) const
{
    const IdList madeByExchange = Connection().SelectIds(
        "select BType_inbillid from bill_type where BType_inbillid != 0 and BType_exchange = 'Y'");
    return BillSide(GetInBillTypesCondition(), Clause("and", NotIn("BType_ID", madeByExchange)), options);
}

QString TBc_StorFunctions::GetVatStatCap(int vatState) const
{
    constexpr Tag Captions[] = {3754_tag, 3755_tag, 3756_tag, 431_tag};
    return vatState >= 0 && vatState < std::ssize(Captions) ? FSession.Text(Captions[vatState]) : QString();
}

Sql TBc_StorFunctions::Get_Sql_OperationKindName() const
{
    const auto name = [this](Tag tag) { return QuotedSqlStr(FSession.Text(tag)); };
    return Sql("(case Operation_Kind when 0 then {} when 1 then {} when 2 then {} when 3 then {} end)", name(3038_tag),
               name(3039_tag), name(2138_tag), name(2134_tag));
}

int TBc_StorFunctions::GetLastPosPOstedBill() const
{
    return Connection().RunSelect("select max(pbp_endbillid) from pos_bill_post", 0);
}

QString TBc_StorFunctions::GetBillUUid(int billId, const Sql& bills) const
{
    return Connection().RunSelect(Sql("select bill_uuid from {} where Bill_ID = {}", bills, billId), "");
}

int TBc_StorFunctions::GetBillBillTypeId(int billId) const
{
    return Connection().RunSelect(Sql("select Bill_Type_ID from bill where Bill_ID = {}", billId), 0);
}

int TBc_StorFunctions::GetMatUnitId(int materialId) const
{
    if (materialId <= 0)
        return 0;
    return Connection().RunSelect(Sql("select Ut_Id from units where Ut_Mat_ID = {} order by UT_Order", materialId), 0);
}

qint64 TBc_StorFunctions::GetNewOrderId(int orderTypeId) const
{
    return Connection().maxindex("cust_or", "Or_tID", "Order_Type", orderTypeId) + 1;
}

Sql TBc_StorFunctions::GetNewPOsBillTIdSql(int typeId, int branchId, const Sql& variable) const
{
    return NextPosNumberSql(FSession, "max(bill_tid)", typeId, branchId, variable);
}

Sql TBc_StorFunctions::GetNewPOsBillRIdSql(int typeId, int branchId, const Sql& variable) const
{
    return NextPosNumberSql(FSession, "cast(R_ID as unsigned)", typeId, branchId, variable) +
           "and Bill_ID > (select ifnull(max(end_billid), 0) from tb_close) order by Bill_ID desc limit 1";
}

qint64 TBc_StorFunctions::GetNewPOsBillTId(int typeId, int branchId) const
{
    return Connection().RunSelect(GetNewPOsBillTIdSql(typeId, branchId), qint64(0));
}

bool TBc_StorFunctions::CheckIfCcIsLocked(int costCentreId) const
{
    return Options().LockMainCC && costCentreId != 0 &&
           Connection().RunSelect(Sql("select cc_Sons from acc_costcenter where CC_Id = {}", costCentreId), 0) != 0;
}

bool TBc_StorFunctions::CheckIFBillMatsConfermity(int billId) const
{
    return Connection().CheckIfQueryHaveResult(
        Sql("select 1 from material_conformity where bill_id = {} limit 1", billId));
}

void TBc_StorFunctions::DeleteBillMatsConfirmity(int billId) const
{
    Connection().Execute(Sql("delete from material_conformity where bill_id = {}", billId));
}

bool TBc_StorFunctions::CheckIfThereExpireDate() const
{
    return Connection().CheckIfQueryHaveResult("select 1 from material where Material_expired_Date = 'Y' limit 1");
}

bool TBc_StorFunctions::CheckIFThereIsPaperForOrgin(int origin, int originId) const
{
    return Connection().CheckIfQueryHaveResult(
        Sql("select 1 from paper_note where pn_orgin = {} and pn_orginid = {} limit 1", origin, originId));
}

bool TBc_StorFunctions::CheckGarsonBranchAccess(int waiterId, int branchId) const
{
    return Connection().CheckIfQueryHaveResult(Sql("select 1 from garcon where garcon_ID = {} and (garcon_brid = 0 {})",
                                                   waiterId,
                                                   FSession.Branch->addbranshSonsoSql(branchId, "garcon_brid", "or")));
}
