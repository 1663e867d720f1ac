// Prices, VAT and discounts that depend on the branch, the client or the hour.
#include "catalogue/stock/StorFunctions.h"
#include "catalogue/stock/prices/PriceSql.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

// The values of mat_discount_det.mat_type, and of clientdiscount.MatType.
constexpr int CampaignForMaterial = 0;
constexpr int CampaignForClass = 2;
constexpr int DiscountOnMaterial = 1;
constexpr int DiscountOnClass = 2;

IdList BranchAndFathers(const TBC_branch& login, int branchId)
{
    return branchId == login.br_id ? login.br_Fatherbr : login.GetBranshFatherList(branchId);
}

// Ends a select, so that it gives the branch's own row, else that of the father with the highest id.
Sql NearestBranchRow(const Sql& column, int branchId, const IdList& branches)
{
    return Sql("and {} in {} order by {} <> {}, {} desc limit 1", column, branches, column, branchId, column);
}

Sql Converted(const Sql& amount, PriceCurrency from, PriceCurrency to)
{
    return Sql("round({} * {} / {}, 4)", amount, from.Rate, from.Id == to.Id ? from.Rate : to.Rate);
}

Sql SpecialPricesOf(const IdList& clients)
{
    return Sql(R"((cps_clientid in {}
                   or cps_groupid in (select ID_GROUP from client where Client_ID in {} and ID_GROUP <> 0)))",
               clients, clients);
}

// The clients on which a bill's figures depend when it passes from one to the other.
IdList ChangingClients(const IdList& materials, int oldClientId, int newClientId)
{
    if (oldClientId == newClientId || materials.isEmpty())
        return {};
    IdList clients{oldClientId, newClientId};
    clients.removeAll(0);
    return clients;
}

}  // namespace

bool TBc_StorFunctions::HaveBranchSpecialPrice() const
{
    return Connection().CheckIfQueryHaveResult("select brp_ID from branch_matprice limit 1");
}

Sql TBc_StorFunctions::AddBranchPriceJoin(int branchId) const
{
    if (branchId == 0)
        branchId = FSession.Branch->br_id;
    if (branchId == 0)
        return {};
    return Sql(R"(left join branch_matprice on branch_matprice.brp_ID =
                      (select brp_ID from branch_matprice where brp_utid = units.Ut_Id {}))",
               NearestBranchRow("brp_brid", branchId, BranchAndFathers(*FSession.Branch, branchId)));
}

Extended TBc_StorFunctions::GetBranshSpecialPrice(int branchId, int kind, const PriceBasis& basis,
                                                  Extended fallback) const
{
    if (branchId == 0)
        branchId = FSession.Branch->br_id;
    const StandardPrice* price = FindStandardPrice(kind);
    if (branchId == 0 || !price)
        return fallback;
    return Connection().RunSelect(
        Sql("select {} from branch_matprice join currency on currency.Cur_id = brp_curid where brp_utid = {} {}",
            CardPriceIn({basis.Currency, basis.Rate}, Functions().AddPricetoSql(kind, price->BranchColumn),
                        Functions().GetRoundPRiceExtraDigits()),
            basis.Unit, NearestBranchRow("brp_brid", branchId, BranchAndFathers(*FSession.Branch, branchId))),
        fallback);
}

std::optional<MaterialVat> TBc_StorFunctions::GetBranshSpecialVat(int branchId, int materialId, PriceCurrency material,
                                                                  PriceCurrency bill) const
{
    const TBC_branch& login = *FSession.Branch;
    if (branchId == 0)
        branchId = login.br_id;
    if (!Options().EnableVat || branchId == 0)
        return {};
    const IdList branches = BranchAndFathers(login, branchId);
    if (!(branchId == login.br_id ? login.Br_HaveSpecialItemVat : login.CheckIfZBranchUseSpecailMatVat(branches)))
        return {};

    const TQuery row = Connection().Query(
        Sql("select brv_vatper, brv_vatval, {} as VatVal from branch_matvat where brv_matid = {} {}",
            Converted("brv_vatval", material, bill), materialId, NearestBranchRow("brv_brid", branchId, branches)));
    if (row.IsEmpty())
        return MaterialVat{};
    const bool isPercent = Functions().RoundVal(row["brv_vatper"].AsFloat()) != 0;
    return MaterialVat{isPercent, row[isPercent ? "brv_vatper" : "brv_vatval"].AsFloat(), row["VatVal"].AsFloat()};
}

Extended TBc_StorFunctions::CheckclientspecialPr(const ClientPriceRequest& request, const PriceBasis& basis) const
{
    const Extended price = GetBranshSpecialPrice(request.Brid, request.Pr_type, basis, request.DefVal);
    if (request.ClinetId == 0)
        return price;
    return Connection().RunSelect(Sql(R"(select {} from clientspecialpr
                                         where cps_matid = {} and cps_utid = {} and {}
                                         order by cps_clientid <> {}, cps_id
                                         limit 1)",
                                      Converted("cps_price", request.MaterialCurrency, {basis.Currency, basis.Rate}),
                                      request.Mid, basis.Unit, SpecialPricesOf({request.ClinetId}), request.ClinetId),
                                  price);
}

MaterialDiscount TBc_StorFunctions::GetMatDiscount(int materialId, const DiscountRequest& request) const
{
    // Equal times mean all day, and a start after the end runs across midnight.
    const TQuery campaign = Connection().Query(Sql(
        R"(select mat_discount.discount_id, mat_discount_per, mat_discount_val
           from mat_discount
           join mat_discount_det on mat_discount_det.discount_id = mat_discount.discount_id
           where curdate() between discount_start_date and discount_end_date
             and if(discount_start_time < discount_end_time,
                    curtime() between discount_start_time and discount_end_time,
                    curtime() >= discount_start_time or curtime() <= discount_end_time)
             and (mat_type = {} and mat_id = {}
                  or mat_type = {} and mat_id in (select class_id from material_class_relations where material_id = {}))
             and discount_posid in ({}, 0) and discount_prtype in ({}, {}) {}
           order by mat_type <> {}, discount_posid <> {}, discount_prtype <> {}, mat_discount.discount_id desc
           limit 1)",
        CampaignForMaterial, materialId, CampaignForClass, materialId, request.posid, request.prtpe, PriceKind::All,
        FSession.Branch->adbranshConditionForCardToSql(request.ABrId, "discount_brid"), CampaignForMaterial,
        request.posid, request.prtpe));

    const int id = campaign["discount_id"].AsInteger();
    const Extended fixed = campaign["mat_discount_val"].AsFloat();
    if (fixed == 0)
        return {campaign["mat_discount_per"].AsFloat(), id, false};
    const Extended rate = request.BillCurEqual != 0 ? request.BillCurEqual : 1;
    return {Functions().RoundVal(request.ItemUtEQual * fixed / rate), id, true};
}

bool TBc_StorFunctions::CheckIfBillMustRePriceForNewClient(const IdList& materials, int oldClientId,
                                                           int newClientId) const
{
    const IdList clients = ChangingClients(materials, oldClientId, newClientId);
    return !clients.isEmpty() &&
           Connection().CheckIfQueryHaveResult(Sql(R"(select 1 from client where Client_ID in {} and pr_type > {}
                                                      union
                                                      select 1 from clientspecialpr where cps_matid in {} and {})",
                                                   clients, PriceKind::None, materials, SpecialPricesOf(clients)));
}

bool TBc_StorFunctions::CheckIfBillMustReDiscountForNewClient(const IdList& materials, const IdList& classes,
                                                              int oldClientId, int newClientId) const
{
    const IdList clients = ChangingClients(materials, oldClientId, newClientId);
    return !clients.isEmpty() && Connection().CheckIfQueryHaveResult(
                                     Sql(R"(select 1 from client where Client_ID in {} and Client_DisAcc_Acc > 0
                      union
                      select 1 from clientdiscount
                      where ClientId in {} and (MatType = {} and MatId in {} or MatType = {} and MatId in {}))",
                                         clients, clients, DiscountOnMaterial, materials, DiscountOnClass, classes));
}
