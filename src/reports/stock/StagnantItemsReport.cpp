#include "reports/stock/StagnantItemsReport.h"

#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "documents/queries/ReadRights.h"
#include "reports/ReportUnit.h"
#include "reports/controls/CustomFieldControls.h"
#include "reports/controls/Filters.h"
#include "reports/stock/StockLines.h"
#include "session/BC_Usersession.h"
#include "session/options/Options.h"

namespace {

constexpr PeriodControls Dates;
constexpr StockFilterControls Filters{.Materials =
                                          Lookups::Materials.Named("Fram_Mat").WithCompanion("F_MSMats").AtLevel(5),
                                      .Class = Lookups::MaterialClass.AtLevel(5),
                                      .Store = Lookups::Store.Named("Fram_Store").AtLevel(5),
                                      .MaterialFieldsPage = "TabCustomFields",
                                      .CostCentreColumn = [] { return Sql("bill.cc_id"); }};

// The sections of the specification by which the company keeps apart the stock of one item.
QList<int> OfferedSections(const Tu_session& session)
{
    QList<int> sections;
    if (!session.Options->EnabelMultiItemSpecification)
        return sections;
    for (int section = SpecSection::Color; section <= SpecSection::Percent; ++section) {
        if (session.Options.get()->*SpecificationColumns[section].Kept)
            sections << section;
    }
    return sections;
}

QList<int> GroupedSections(const ReportValues& values)
{
    QList<int> sections;
    for (const int section : OfferedSections(values.Session)) {
        if (values.IsChecked("ch_GroupBy", section))
            sections << section;
    }
    return sections;
}

void Form(ReportForm& form)
{
    const Tu_session& session = form.Session;
    form.Page("TabSheet1", 133_tag);
    Filters.Materials.Add(form);
    Filters.Class.Add(form);
    Filters.Store.Add(form);
    Filters.Client.Add(form);
    Filters.Branch.Add(form);
    form.CheckBox("ch_ShowZeroItem", 2078_tag, true);
    QList<ReportChoice> sections;
    for (const int section : OfferedSections(session))
        sections.append({SpecificationColumns[section].Text, section});
    form.CheckList("ch_GroupBy", 195_tag, form.Items(sections), {.Level = 10, .Visible = !sections.isEmpty()});
    form.Page("TabSheet2", 502_tag);
    Filters.Materials.AtLevel(20).AddCompanion(form);
    form.Page("Tab_MatSction", 503_tag);
    SectionControls::Add(form);
    form.Page("PageSourcesOptions", 141_tag);
    BillTypesControl.AddTickingSales(form);
    AddBillPartyPage(form, Lookups::ClientGroup.Captioned(136_tag));
    AddSpecificationAndReservationPages(form);
    form.Page(Filters.MaterialFieldsPage, 194_tag);
    AddCustomFieldFilters(form, CustomCard::Material);
    form.Page("PageOther", 3526_tag);
    Dates.Add(form);
    form.Lacks(WithoutMeasurements());
}

ReportColumns Columns(const ReportValues& values)
{
    const QList<int> grouped = GroupedSections(values);
    ReportColumns columns{KeyColumn("Material_id"), TextColumn("Mat_NAme", 52_tag).AtLevel(5),
                          TextColumn("Material_code", 243_tag)};
    for (int section = SpecSection::Color; section <= SpecSection::Percent; ++section) {
        const SpecificationColumn& column = SpecificationColumns[section];
        columns << TextColumn(column.Field, column.Text).AtLevel(5).ShowIf(grouped.contains(section));
    }
    // The value is at the last cost, which the user may not be allowed to see.
    return columns << AmountColumn("Amount", 128_tag).AtLevel(5)
                   << AmountColumn("Total", 123_tag).AtLevel(5).OnlyIf(MaySeeCosts(values.Session));
}

ReportPlan Plan(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    const QList<int> grouped = GroupedSections(values);
    const SpecColumns onLine = LineSpecColumns("bill_detail");
    const SpecColumns onBalance = BalanceSpecColumns("mat_balancing");
    const SpecColumns moved = LineSpecColumns("moved");

    // The items, and the specifications of them, that lines of the period moved.
    QList<Sql> keys{"bill_detail.Process_Material_ID"};
    for (const int section : grouped)
        keys << onLine[section];
    Sql movedSql("select bill_detail.Process_Material_ID as mid");
    for (const int section : grouped)
        movedSql += Sql(", {}", onLine[section]);
    movedSql += FromStockLines(session) + WhereMovements(values, Filters, Dates.Read(values));
    movedSql += Sql("group by {}", Sql::Join(keys));
    QList<Sql> movedKey{"mid"};
    for (const int section : grouped)
        movedKey << LineSpecColumns()[section];

    ReportPlan plan;
    plan.Table("Matbal_TEMP", movedSql, Sql("primary key ({})", Sql::Join(movedKey)));

    // The balance of today, of the stores of the branch that the user may see and, where one is chosen, of that store.
    const Sql cost = MaySeeCosts(session) ? Sql("ifnull(mat_balancing.mat_lastcost, 0)") : Sql("0");
    Sql sql(R"(select material.Material_id, {} as Mat_NAme, material.Material_code,
                      ifnull(sum(mat_balancing.mat_amount), 0) as Amount, 0 as mid,
                      sum({} * ifnull(mat_balancing.mat_amount, 0)) as Total)",
            session.NameColumn("material.Material_aname", "material.Material_ename"), cost);
    for (const int section : grouped)
        sql += AddSpecDefColumnsSql(session, {.Section = section});
    sql += R"(from material
              left join (mat_balancing join storage on storage.Storage_ID = mat_balancing.storage_id)
                     on mat_balancing.mat_id = material.Material_id)";
    sql += WhereStoredBalanceStores(values, Filters);
    for (const int section : grouped)
        sql += AddSpecDefJoinsSql(session, onBalance, section);
    sql += WhereVisible(session, {RowsOf::Materials}) + WhereMaterials(values, Filters);
    Sql match("moved.mid = material.Material_id");
    for (const int section : grouped)
        match += Sql("and {} = {}", moved[section], onBalance[section]);
    sql += Sql("and not exists (select 1 from Matbal_TEMP moved where {})", match);

    QList<Sql> groups{"material.Material_id"};
    for (const int section : grouped)
        groups << onBalance[section];
    sql += Sql("group by {}", Sql::Join(groups));
    sql += SqlIf(!values.Flag("ch_ShowZeroItem"), "having Amount != 0");
    QList<Sql> order{ChosenOrder(Filters.Materials.Read(values), "material.Material_id"), "material.Material_code"};
    order << groups;
    plan.Select = sql + Sql("order by {}", Sql::Join(order));
    plan.Filling.addtotalssumtojson = false;
    return plan;
}

}  // namespace

ReportUnit StagnantItemsReport()
{
    return {.Id = 707, .Name = 9722_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
