#include "reports/pos/ItemDiscountsReport.h"

#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/sql/Flags.h"
#include "reports/ReportRights.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lookups.h"
#include "reports/controls/StockControls.h"
#include "reports/pos/PosControls.h"
#include "reports/pos/PosLog.h"
#include "reports/sales/BillSource.h"
#include "reports/stock/StockLines.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

constexpr PeriodControls Dates{.Start = PeriodStart::Today};
constexpr CurrencyControl Currency;
constexpr BranchControl Branch{.Level = 20};
constexpr DocumentTypesControl BillTypes{.Kind = DocumentTypes::SalesAndReturns};
using PosControls::Admin;
using PosControls::PointOfSale;

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    Dates.Add(form);
    PointOfSale.Add(form);
    Currency.Add(form);
    Lookups::User.Add(form);
    Admin.Add(form);
    Branch.Add(form);
    form.Page("PageSourcesOptions", 141_tag);
    BillTypes.Add(form);
    form.Page("TabOtherOptions", 143_tag);
    PosControls::AddBillNumbers(form);
}

// The specifications that the company keeps on its lines, by their sections.
QList<int> KeptSpecifications(const Tu_session& session)
{
    QList<int> kept;
    for (int section = 0; section < int(SpecificationColumns.size()); ++section)
        if ((*session.Options).*SpecificationColumns[section].Kept)
            kept << section;
    return kept;
}

ReportColumns Columns(const ReportValues& values)
{
    ReportColumns columns{KeyColumn("bill_id"),
                          TextColumn("btype_name", 178_tag).Hidden(),
                          TextColumn("bill_tid", 176_tag).Hidden(),
                          TextColumn("pos_name", 2154_tag).Hidden(),
                          TextColumn("Movement_Date", 24_tag).Hidden(),
                          TextColumn("Mat_NAme", 52_tag).AtLevel(5),
                          TextColumn("Material_Code", 243_tag).Hidden(),
                          AmountColumn("Amount", 128_tag).AtLevel(5),
                          AmountColumn("Mat_Gift", 3497_tag).Hidden(),
                          AmountColumn("Mprice", 2229_tag),
                          AmountColumn("MDiscount", 124_tag),
                          AmountColumn("MDiscountper", 2372_tag),
                          AmountColumn("RowDiscount", 3113_tag),
                          TextColumn("ut_name", 501_tag).Hidden()};
    for (const int section : KeptSpecifications(values.Session))
        columns << TextColumn(SpecificationColumns[section].Field, SpecificationColumns[section].Text).Hidden();
    return columns << TextColumn("Client_Name", 134_tag).Hidden()
                   << TextColumn("br_name", 61_tag).Hidden().ShowIf(values.Session.Branch->IsThereBranches())
                   << TextColumn("poffer_name", 2714_tag) << TextColumn("User", 60_tag).CheckedList()
                   << TextColumn("admin", 1295_tag).CheckedList();
}

// The bills whose item discounts an administrator approved, each once, with one of those administrators.
Sql Approvals(const DateRange& dates)
{
    Sql sql(R"(select pml_bill_uuid, max(pml_adminid) as pml_adminid from pos_activitylog
               where pml_recordtype = {} and pml_matid = {})",
            PosAction::OperationApproved, ItemDiscountPrivilege);
    return sql + dates.Where("pos_activitylog.pml_datetime") + "group by pml_bill_uuid";
}

// A line's discount for each piece sold: its price, as the bill's type states it, less what the line booked for each
// of its pieces, gifts too, with its VAT where the prices include it. So a gift counts as a discount, and the pieces
// of a line without one come to what it booked: the bill's share of the line is read as the save stored it, and
// nothing is shared out or rounded again.
Sql UnitDiscount(const Sql& price, const Sql& net, const Sql& vat)
{
    const Sql pieces("(bill_detail.Amount + bill_detail.Mat_Gift) / units.Ut_Equal");
    return Sql("greatest({} - ({} + if({}, {}, 0)) / nullif({}, 0), 0)", price, net,
               FlagIsSet("bill_type.btype_usettc"), vat, pieces);
}

ReportPlan Plan(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    const DateRange dates = Dates.Read(values);
    const BillTables tables = BillTables::OfPointOfSale(session);
    ReportCurrency currency = Currency.Read(values);
    currency.Lines = session.StorFunctions->GetPOsBillDettblName(tables.PointOfSale);
    const int extended = session.Functions->GetRoundPRiceExtraDigits();
    const Sql ownPrice = session.user->CorrectPricePrivilage({.excludeMatVat4ttc = true});
    const Sql unitPrice = currency.OfBill(ownPrice);
    const Sql discount = UnitDiscount(unitPrice, BookedNet(session, currency), BookedVat(session, currency));
    // The lines listed are those whose row discount, in their bill's currency, comes to a cent or more, as the figures
    // read what they booked: a line that its bill's rounding alone took a half cent or less off carries no discount,
    // nor one whose share of its bill's discount rounds away, nor a line of gifts alone, which sold no unit.
    const Sql listed("{} * bill_detail.Amount / units.Ut_Equal",
                     UnitDiscount(ownPrice, "bill_detail.bd_curnet", "bill_detail.bd_curvat"));
    const int digits = session.Functions->GetRoundPriceDigits();
    const Sql price("round({}, {})", unitPrice, extended);
    // Sales give a positive discount, other bills a negative one.
    const Sql sign("if(bill_type.BType_iO = -1, 1, -1)");
    const Sql signedDiscount("round({} * {}, {})", sign, discount, extended);
    const Sql quantity("bill_detail.Amount / units.Ut_Equal");
    Sql specifications, specificationJoins;
    for (const int section : KeptSpecifications(session)) {
        specifications += AddSpecDefColumnsSql(session, {.Section = section});
        specificationJoins += AddSpecDefJoinsSql(session, LineSpecColumns("bill_detail"), section);
    }

    ReportPlan plan;
    plan.Select = Sql(R"(
        select bill.Bill_ID, bill.Movement_Date, {} as btype_name, {} as Client_Name, {} as Mprice, {} as MDiscount,
               {} as Amount, bill_detail.Mat_Gift / units.Ut_Equal as Mat_Gift, {} * {} * {} as RowDiscount,
               round({} * {} * 100 / nullif({}, 0), {}) as MDiscountper, bill.bill_tid, {} as Mat_NAme,
               material.Material_Code, units.ut_name, {} as User, {} as admin,
               pos_offers.poffer_name, {} as br_name, {} as POS_Name {}
        from {}
        left join user_permissions on user_permissions.User_Permissions_ID = bill.User_ID
        join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
        join {} on bill_detail.Bill_ID = bill.Bill_ID
        join material on material.Material_id = bill_detail.Process_Material_ID
        join units on units.Ut_Id = bill_detail.Unit_ID {}
        {}
        left join comp_branchs on comp_branchs.br_id = bill.bill_brid
        left join pos on pos.id = bill.Pos_id
        left join pos_offers on pos_offers.poffer_id = bill_detail.bd_pofferid
        left join ({}) posact on posact.pml_bill_uuid = bill.bill_uuid
        left join user_permissions user_permissions2 on user_permissions2.User_Permissions_ID = posact.pml_adminid {}
        where {} > 0)",
                      session.NameColumn("bill_type.BType_Name", "bill_type.BType_EName"),
                      session.NameColumn("client.Client_Name", "client.Client_EName"), price, signedDiscount, quantity,
                      sign, discount, quantity, sign, discount, unitPrice, digits,
                      session.NameColumn("material.Material_aname", "material.Material_ename"),
                      TBC_user::ShownNameColumn(session), TBC_user::ShownNameColumn(session, "user_permissions2"),
                      BranchNameSql(values), session.NameColumn("pos.POS_Name", "pos.POS_EName"), specifications,
                      tables.Bills, tables.Lines, currency.Join("bill.Movement_Date"), JoinBillClient(session),
                      Approvals(dates), specificationJoins, TDc_Functions::RoundValSql(listed, digits));
    plan.Select += BillTypes.Where(values, "bill.Bill_Type_ID");
    plan.Select += RightsConditions(session, {RowsOf::Bills, RowsOf::Materials});
    plan.Select += Branch.Read(values).Where("bill.bill_brid");
    plan.Select += PosControls::WhereBillNumbers(values);
    plan.Select += PointOfSale.Read(values).Where("bill.Pos_id");
    plan.Select += dates.Where("bill.Movement_Date");
    plan.Select += Lookups::User.Read(values).Where("bill.User_ID");
    // Any administrator who approved the bill's discounts, not only the one shown.
    if (const int admin = Admin.Read(values).Id())
        plan.Select +=
            Sql(R"(and exists (select 1 from pos_activitylog approval
                                          where approval.pml_bill_uuid = bill.bill_uuid and approval.pml_recordtype = {}
                                                and approval.pml_matid = {} and approval.pml_adminid = {} {}))",
                PosAction::OperationApproved, ItemDiscountPrivilege, admin, dates.Where("approval.pml_datetime"));
    plan.Select += "order by bill.Bill_ID, bill_detail.Bill_Detail_ID";
    return plan;
}

}  // namespace

ReportUnit ItemDiscountsReport()
{
    return {.Id = 853, .Name = 9656_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
