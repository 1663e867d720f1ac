#include "reports/stock/MatCompareReport.h"

#include "catalogue/stock/StockSqlText.h"
#include "documents/queries/ReadRights.h"
#include "reports/DateBuckets.h"
#include "reports/ReportUnit.h"
#include "reports/controls/CustomFieldControls.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lists.h"
#include "reports/stock/StockLines.h"
#include "session/BC_Usersession.h"
#include "session/options/Options.h"

namespace {

// The items of Cb_CompareBy: what each period's columns measure.
enum Measure
{
    WithGifts = 0,
    WithoutGifts = 1,
    GiftsOnly = 2,
    Lines = 3,
    InLines = 4,
    OutLines = 5,
};

enum Side
{
    Balance = 0,
    In = 1,
    Out = 2,
};

constexpr int MostColumns = 400;
constexpr int TooManyColumns = 1731;

constexpr PeriodControls Dates{.Group = nullptr, .WithCheck = false};
constexpr PeriodLengthControls PeriodLength{
    .Group = "RzPanel_grouprep_accbal5", .KindWhenMissing = RDTMonthly, .Lead = 514_tag};
constexpr UnitControl ShownUnit{.Level = 20};
constexpr StockFilterControls Filters{.Materials =
                                          Lookups::Materials.Named("Fram_Mat").WithCompanion("F_muti").AtLevel(10),
                                      .Class = Lookups::MaterialClass.Multi().AtLevel(10),
                                      .Store = Lookups::Store.Named("Fram_Store"),
                                      .Client = Lookups::Client.AtLevel(1),
                                      .MaterialFieldsPage = "TabCustomFields",
                                      .CostCentreColumn = [] { return Sql("bill.cc_id"); }};

bool SeparatesReservations(const ReportValues& values)
{
    return values.Flag("Ch_SeparateRes");
}

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    form.OpenGroup("GroupBox1", GroupLayout::Box, 24_tag);
    Dates.Add(form);
    PeriodLength.Add(form);
    form.CloseGroup();
    Filters.Materials.Add(form);
    Filters.Class.Add(form);
    Filters.Store.Add(form);
    Filters.Client.Add(form);
    Filters.Branch.Add(form);
    form.List("Cb_CompareBy", 2085_tag,
              form.Items({{5050_tag, WithGifts},
                          {128_tag, WithoutGifts},
                          {3010_tag, GiftsOnly},
                          {1458_tag, Lines},
                          {3900_tag, InLines},
                          {4951_tag, OutLines}},
                         {WithGifts}));
    ShownUnit.Add(form);
    form.Page("TabSheet2", 502_tag);
    Filters.Materials.AtLevel(20).AddCompanion(form);
    form.Page("PageSourcesOptions", 141_tag);
    BillTypesControl.Add(form);
    form.Page("Tab_MatSction", 603_tag);
    SectionControls::Add(form);
    AddBillPartyPage(form);
    AddSpecificationAndReservationPages(form);
    form.CheckBox("Ch_SeparateRes", 2076_tag, false, {.Visible = form.Session.Options->UseResSotck});
    form.Page(Filters.MaterialFieldsPage, 194_tag);
    AddCustomFieldFilters(form, CustomCard::Material);
    form.OpenGroup("Pnl_ColSortType", GroupLayout::Box);
    form.List("cb_ColSortType", 202_tag, FillColSortTypeList(form));
    form.CloseGroup();
    form.Lacks(WithoutMeasurements());
}

// One column of figures.
struct Sample
{
    QString Caption;
    QString Caption2;
    DateRange Days;  // an open end sets no bound
    QString Field;
    Side Counted = Balance;
    bool OnlyReservations = false;
    bool WithoutReservations = false;
};

// The columns, from the dates as the chosen accounting period sets them, so that the header and the figures agree.
QList<Sample> Samples(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    const int measure = values.Integer("Cb_CompareBy");
    const bool apart = SeparatesReservations(values);
    PeriodSplit split = PeriodLength.Read(values);
    split.SortByYear = values.Integer("cb_ColSortType") == 1;
    const DateRange range = Dates.Read(values);
    const TPeriodsArr periods =
        DateBuckets(session, range, split, "bill" + WhereVisible(session, {RowsOf::Bills}), "bill.Movement_Date")
            .Periods;
    if (periods.size() > MostColumns)
        session.Refuse(TooManyColumns, 8941_tag);

    QList<Sample> samples;
    if (measure < WithGifts || measure > OutLines)
        return samples;
    if (measure > GiftsOnly) {
        for (int i = 0; i < periods.size(); ++i)
            samples << Sample{
                periods[i].Cap, {}, {periods[i].FrmDate, periods[i].ToDate}, QString("AccPeriod%1").arg(i)};
        return samples << Sample{session.Text(1130_tag), {}, range, "AllSum"};
    }
    if (!periods.isEmpty())
        samples << Sample{session.Text(1689_tag), {}, {{}, periods.first().FrmDate.AddDays(-1)}, "OldBal"};
    for (int i = 0; i < periods.size(); ++i) {
        const TPeriods& period = periods[i];
        const DateRange days{period.FrmDate, period.ToDate};
        const QString name = QString("AccPeriod%1").arg(i);
        if (apart)
            samples << Sample{period.Cap, session.Text(3903_tag), days, name + "inres", In, true};
        samples << Sample{period.Cap, session.Text(1468_tag), days, name + "in", In, false, apart};
        if (apart)
            samples << Sample{period.Cap, session.Text(1522_tag), days, name + "outres", Out, true};
        samples << Sample{period.Cap, session.Text(1467_tag), days, name + "out", Out, false, apart};
        samples << Sample{period.Cap, session.Text(82_tag), {{}, period.ToDate}, name + "All", Balance};
    }
    return samples;
}

ReportColumns Columns(const ReportValues& values)
{
    ReportColumns columns{KeyColumn("Material_id"), TextColumn("Mat_NAme", 52_tag).AtLevel(5),
                          TextColumn("Material_code", 243_tag)};
    for (const SpecificationColumn& column : SpecificationColumns)
        columns << TextColumn(column.Field, column.Text).AtLeast(-1);
    columns << TextColumn("Ut_Name", 501_tag).Hidden();
    for (const Sample& sample : Samples(values)) {
        const QString caption = sample.Caption2.isEmpty() ? sample.Caption : sample.Caption + " " + sample.Caption2;
        columns << AmountColumn(sample.Field, caption).AtLevel(5).Dynamic();
    }
    return columns;
}

// A sample's figure of a material, on the stock lines joined to each of their stores.
Sql Figure(const ReportValues& values, const Sample& sample, int measure)
{
    Sql within("true {} {}", sample.Days.WhereFrom("bill.Movement_Date"), sample.Days.WhereUpTo("bill.Movement_Date"));
    within += SqlIf(sample.OnlyReservations, Sql("and bill.Bill_Orgin = {}", StockOrigin::Reservation));
    within += SqlIf(sample.WithoutReservations, Sql("and bill.Bill_Orgin != {}", StockOrigin::Reservation));
    switch (measure) {
    case Lines:
        return Sql("sum({})", within);
    case InLines:
        return Sql("sum({} and bill_type.BType_IO = 1)", within);
    case OutLines:
        return Sql("sum({} and bill_type.BType_IO = -1)", within);
    default:
        break;
    }
    // The side comes from the store of the row: a transfer leaves the one and enters the other. A return counts
    // against the movement that it takes back.
    const Sql leaving = LineQuantity(measure);  // the first three measures are those of the gift choice
    const Sql entering = ReservationControls::Received(values, leaving);
    const Sql arrives("{} = 1", StockLineDirection());
    const Sql returns = "bill_type.WorkasResturn = 'Y'";
    Sql moved;
    switch (sample.Counted) {
    case In:
        moved = Sql("if({}, if({}, 0, {}), if({}, -{}, 0))", arrives, returns, entering, returns, leaving);
        break;
    case Out:
        moved = Sql("if({}, if({}, -{}, 0), if({}, 0, {}))", arrives, returns, entering, returns, leaving);
        break;
    case Balance:
        moved = Sql("if({}, {}, -{})", arrives, entering, leaving);
        break;
    }
    return Sql("round(sum(if({}, {}, 0)) / Mat_temp.Ut_Equal, {})", within, moved,
               values.Session.Options->COUNT_AFTER_COMMA_COUNT);
}

ReportPlan Plan(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    const int measure = values.Integer("Cb_CompareBy");
    Sql materials(R"(select material.Material_id as material_id, {} as Mat_NAme, material.Material_code,
                            units.Ut_Name, units.Ut_Equal, {} as Mat_Class)",
                  session.NameColumn("material.Material_aname", "material.Material_ename"),
                  session.NameColumn("material_class.Material_Class_Name", "material_class.Material_Class_EName"));
    materials += AddMatSpecTextColumns(session, false);
    materials += "from material" + JoinChosenUnit(values, ShownUnit);
    materials += "left join material_class on material_class.Material_Class_ID = material.Material_Class_ID";
    materials += WhereVisible(session, {RowsOf::Materials}) + WhereMaterials(values, Filters);

    ReportPlan plan;
    plan.Table("Mat_temp", materials, "primary key (material_id)");
    Sql sql("select Mat_temp.material_id as Material_id, Mat_temp.Mat_NAme, Mat_temp.Material_code,"
            " Mat_temp.Ut_Name, Mat_temp.Mat_Class");
    sql += AddMatSpecTextColumns(session, true, "Mat_temp");
    for (const Sample& sample : Samples(values))
        sql += Sql(", {} as {}", Figure(values, sample, measure), Identifier(sample.Field));
    // The balances count every line up to their dates, so the start of the period bounds only the figures.
    sql += FromStockLines(session, "Mat_temp") + WhereMovements(values, Filters, {{}, Dates.Read(values).To});
    sql += "group by Mat_temp.material_id";
    plan.Select =
        sql + Sql("order by {}", Sql::Join({ChosenOrder(Filters.Materials.Read(values), "Mat_temp.material_id"),
                                            "Mat_temp.Material_code, Mat_temp.material_id"}));
    plan.Filling.addtotalssumtojson = false;
    return plan;
}

}  // namespace

ReportUnit MatCompareReport()
{
    return {.Id = 709, .Name = 9723_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
