#include "reports/sales/targets/TargetReports.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StorFunctions.h"
#include "documents/queries/ReadRights.h"
#include "reports/ReportUnit.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lists.h"
#include "reports/sales/targets/TargetHolders.h"
#include "reports/sales/targets/TargetRows.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

constexpr PeriodControls Dates{
    .From = "DFrom", .To = "DTo", .Start = PeriodStart::Month, .List = nullptr, .WithCheck = false};
constexpr BranchControl Branch{.Level = 20};
constexpr auto Materials = Lookups::Materials.WithCompanion("F_MultiSelect2");
constexpr auto Groups = LookupControl{"Frame_Groups", 552_tag, SearchTag::DelegateGroups}.Multi();

// The voucher's type and account are for a program that writes the reward voucher from the result.
void AddVoucherControls(ReportForm& form)
{
    TControlItems types;
    for (const NamedId& type : form.Session.AccFunctions->GetGeneratBondtype())
        types.append({type.Name, type.Id});
    form.OpenGroup("GroupBox_Bond", GroupLayout::Box);
    form.List("cb_bondtype", 2378_tag, Selecting(types, {0}));
    form.CheckBox("chkMakeBond", 474_tag);
    form.CloseGroup();
}

// The goal displays take the third control of the first page for the holder.
void Form(const TargetHolderKind& kind, ReportForm& form)
{
    form.Page("PageSearchOts", 133_tag);
    Dates.Add(form);
    AddVoucherControls(form);
    kind.Holders.Add(form);
    if (kind.GroupSearch)
        Groups.Searching(*kind.GroupSearch).Add(form);
    const int account = StrToIntDef(form.Session.Options->GetOption(kind.RewardAccountOption, "0"), 0);
    form.Frame("frm_compacc", kind.RewardAccountText, SearchTag::PostingAccounts, {.Id = account, .MultiSelect = true});
    Branch.Add(form);

    form.Page("PageOtherOpts", 143_tag);
    Materials.Add(form);
    Lookups::MaterialClass.Multi().Add(form);
    Lookups::Store.Add(form);
    Lookups::Client.Add(form);

    form.Page("TabSheet2", kind.HoldersPage);
    kind.Holders.AtLevel(FullDetail).AddCompanion(form);
    form.Page("TabSheet3", 502_tag);
    Materials.AddCompanion(form);
}

TargetChoice ReadChoice(const TargetHolderKind& kind, const ReportValues& values)
{
    // Periods need both ends.
    const DateRange dates = Dates.Read(values);
    return {.Dates = {dates.From.IsZero() ? values.Session.Options->AccFileStartDate.Date() : dates.From,
                      dates.To.IsZero() ? Today() : dates.To},
            .Holders = kind.Holders.Read(values),
            .Groups = kind.GroupSearch ? Groups.Read(values) : IdFilter(),
            .BranchId = values.Integer(Branch.Name),
            .ForVoucher = values.Flag("chkMakeBond")};
}

Sql WhereChosen(const TargetHolderKind& kind, const ReportValues& values)
{
    Sql sql = Branch.Read(values).Where("bill.bill_brid");
    for (const LookupControl& materials : {Materials, Lookups::MaterialClass})
        sql += materials.Read(values).Where("bill_detail.Process_Material_ID");
    sql += Lookups::Store.Read(values).WhereAny({"bill_detail.Store_From_ID", "bill_detail.Store_To_ID"});
    return sql + SqlIf(kind.FiltersByClient, Lookups::Client.Read(values).Where("bill.Client_ID"));
}

Sql SoldLines(const Tu_session& session, const TargetHolderKind& kind, const QList<TargetHolder>& holders)
{
    IdList owners;
    for (const TargetHolder& holder : holders)
        owners << holder.Team;

    // Distinct, because a bill may have been out for delivery more than once. A line is worth what its bill booked for
    // it, after its share of the bill's discount, addition and rounding, in the bill's currency; that is shared with
    // its free units, which the quantity leaves out, so the paid units carry the whole value of the line.
    Sql sql(R"(select distinct {} as owner, bill.Bill_ID, bill_detail.Bill_Detail_ID, bill.Movement_Date,
                      bill_detail.Process_Material_ID, bill.Cur_Id, bill.Cur_Equal,
                      -bill_type.BType_iO * round(round(bill_detail.Amount, 3), {}) as quantity,
                      {} / nullif(bill_detail.Amount, 0) as unit_price,
                      -bill_type.BType_iO * {} as bill_total
               from bill {}
               join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
               join bill_detail on bill_detail.Bill_ID = bill.Bill_ID
               join units on units.Ut_Id = bill_detail.Unit_ID
               join material on material.Material_id = bill_detail.Process_Material_ID)",
            kind.BillOwner, session.Options->COUNT_AFTER_COMMA_COUNT,
            session.user->CorrectCostPricePrivilage({.sql_costprice_field = "bill_detail.bd_curnet"}),
            session.StorFunctions->CorrectBilltotalPrivilage(), kind.BillJoin);
    sql += WhereVisible(session, {RowsOf::Bills, RowsOf::BillLines});
    sql += session.Functions->AddGeneralMatCondtions({.sqlfieldname = "bill_detail.Process_Material_ID"});
    sql += SqlIf(session.Options->TargetFrmVoucheredBills, "and bill_type.BType_Has_Bond = 1");
    return sql + Sql("and {} in {}", kind.BillOwner, owners);
}

QHash<int, QList<SoldLine>> SalesByOwner(const TQuery& lines)
{
    QHash<int, QList<SoldLine>> sales;
    for (const Row& row : lines) {
        sales[row["owner"].AsInteger()].append({.BillId = row["Bill_ID"].AsInteger(),
                                                .LineId = row["Bill_Detail_ID"].AsInteger(),
                                                .Day = row["Movement_Date"].AsDateTime().Date(),
                                                .MaterialId = row["Process_Material_ID"].AsInteger(),
                                                .Quantity = row["quantity"].AsFloat(),
                                                .UnitPrice = row["unit_price"].AsFloat(),
                                                .BillTotal = row["bill_total"].AsFloat(),
                                                .CurrencyId = row["Cur_Id"].AsInteger(),
                                                .Rate = row["Cur_Equal"].AsFloat()});
    }
    return sales;
}

QList<SoldLine> SalesOfTeam(const IdList& team, const QHash<int, QList<SoldLine>>& byOwner)
{
    QList<SoldLine> sales;
    for (const int member : team)
        sales << byOwner.value(member);
    std::ranges::sort(sales, {}, [](const SoldLine& sold) { return std::pair(sold.BillId, sold.LineId); });
    return sales;
}

ReportPlan Plan(const TargetHolderKind& kind, const ReportValues& values)
{
    const TargetChoice choice = ReadChoice(kind, values);
    const QList<TargetHolder> holders = LoadTargetHolders(values.Session, kind, choice);

    ReportPlan plan;
    plan.Select = SoldLines(values.Session, kind, holders) + choice.Dates.Where("bill.Movement_Date");
    // A reward is paid on all sales, whatever the form is narrowed to.
    plan.Select += SqlIf(!choice.ForVoucher, WhereChosen(kind, values));
    plan.Fill = [&kind, holders, forVoucher = choice.ForVoucher](ReportResult& result, const ReportRows& rows) {
        const QHash<int, QList<SoldLine>> sales = SalesByOwner(rows.Main);
        for (const TargetHolder& holder : holders)
            AddTargetRows(result, kind, holder, SalesOfTeam(holder.Team, sales), forVoucher);
    };
    return plan;
}

ReportUnit TargetReport(int id, Tag name, const TargetHolderKind& kind)
{
    return {.Id = id,
            .Name = name,
            .Form = [&kind](ReportForm& form) { Form(kind, form); },
            .Columns = [&kind](const ReportValues&) { return TargetColumns(kind); },
            .Plan = [&kind](const ReportValues& values) { return Plan(kind, values); },
            .HaveQryAllData = false};
}

// The field screen offers the delegates' and the clients' targets.
ReportUnit OnTheFieldScreen(ReportUnit unit)
{
    unit.ScreenControls = Dates.Names() + QStringList{Branch.Name, Materials.Name, Lookups::MaterialClass.Name,
                                                      Lookups::Store.Name, Lookups::Client.Name};
    return unit;
}

}  // namespace

ReportUnit DelTargetReport()
{
    return OnTheFieldScreen(TargetReport(597, 1979_tag, DelegateTargets));
}

ReportUnit ClientTargetReport()
{
    return OnTheFieldScreen(TargetReport(740, 8356_tag, ClientTargets));
}

ReportUnit DriverTargetReport()
{
    return TargetReport(878, 9177_tag, DriverTargets);
}
