#include "reports/stock/ItemsAgeingReport.h"

#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "documents/queries/ReadRights.h"
#include "reports/ReportUnit.h"
#include "reports/controls/Filters.h"
#include "reports/stock/CostKeys.h"
#include "reports/stock/LastPerMatReport.h"
#include "reports/stock/StockLines.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/options/Options.h"

namespace {

using namespace ValuationGrouping;

constexpr const char* ToDate = "DTo";
constexpr const char* PeriodKind = "Cb_PeriodType";
constexpr const char* PeriodLength = "Edt_PeriodLength";
constexpr const char* PeriodCount = "Edt_PeriodCount";
constexpr int Months = 0;
// The most buckets whose columns fit in one row of a work table.
constexpr int SideBySideBuckets = 50;
// Up to so many buckets the final select sets them side by side itself; each adds the receipts of the newer ones.
constexpr int PivotedBuckets = 13;
// The sell units are chosen first rather than the buy units, which a company need not name.
constexpr UnitControl ShownUnit{.Level = 20, .WithFirstUnit = false};
constexpr StockFilterControls Filters{.Materials = Lookups::Materials.WithCompanion("F_MultiSelMat").AtLevel(5),
                                      .Class =
                                          Lookups::MaterialClass.Multi().WithCompanion("F_MultiSelCalsses").AtLevel(30),
                                      .Store = Lookups::Store,
                                      .Branch = {.Level = FullDetail}};

bool By(const ReportValues& values, int grouping)
{
    return values.IsChecked("ch_GroupBy", grouping);
}

TControlItems GroupingItems(const ReportForm& form)
{
    const Tu_session& session = form.Session;
    QList<ReportChoice> choices{{52_tag, Material}, {53_tag, Class},     {185_tag, Store},
                                {556_tag, Color},   {557_tag, Size},     {253_tag, Source},
                                {558_tag, Percent}, {296_tag, Supplier}, {43_tag, CostCentre}};
    IdList ticked{Material};
    if (session.Options->SepeatecostByCC)
        ticked << CostCentre;
    if (session.Branch->IsThereBranches()) {
        choices.append({61_tag, Branch});
        if (session.Options->SepeatecostByBr)
            ticked << Branch;
    }
    return form.Items(choices, ticked);
}

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    Filters.Materials.Add(form);
    Filters.Class.Add(form);
    Filters.Store.Add(form);
    ShownUnit.Add(form);
    form.OpenGroup("GroupBox2", GroupLayout::Box, 24_tag);
    form.Date(ToDate, 26_tag, Now().Date(), {.Level = 1});
    form.CloseGroup();
    form.OpenGroup("GroupBox3", GroupLayout::Box, 130_tag);
    form.OpenGroup("GroupBox4", GroupLayout::ListAndEdit);
    form.List(PeriodKind, 1361_tag, form.Items({{1366_tag, Months}, {570_tag, 1}}, {Months}), {.Level = 1});
    form.Integer(PeriodLength, {}, 1, {.Level = 1});
    form.CloseGroup();
    form.Integer(PeriodCount, 1360_tag, 6, {.Level = 1});
    form.CloseGroup();
    form.OpenGroup("pnl_LastPeriodOPtions", GroupLayout::Box);
    form.CheckList("ch_GroupBy", 195_tag, GroupingItems(form), {.Level = 10});
    form.CloseGroup();

    form.Page("TabSheet2", 502_tag);
    Filters.Materials.AtLevel(20).AddCompanion(form);
    form.Page("TabSheet3", 1704_tag);
    Filters.Class.AddCompanion(form);

    form.Page("tab_addopt", 189_tag);
    Lookups::CostCentre.Add(form);
    Lookups::Delegate.Add(form);
    Filters.Branch.Add(form);
    Lookups::MaterialGroup.Add(form);

    AddStockOptionPages(form);
    form.Lacks({"F_Client", "Fram_ClientGroup", "frm_Sn", "frm_calcUt", "cb_lenoperation", "edt_Length",
                "cb_widthoperation", "edt_Width", "cb_Heighoperation", "edt_Height", "frm_sec1", "frm_sec2", "frm_sec3",
                "frm_sec4", "frm_sec5", "frm_sec6"});
}

struct Bucket
{
    DateTime From;  // zero for the open one
    DateTime To;
    QString Caption;
};

// The date of the balance; without one, nothing is left out and the periods count back from today.
DateTime BalanceDate(const ReportValues& values)
{
    return values.Date(ToDate, Now()).Date();
}

// The newest first, then the open bucket of everything older.
QList<Bucket> Buckets(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    const DateTime to = BalanceDate(values).IsZero() ? Today() : BalanceDate(values);
    const int length = values.Integer(PeriodLength, 1);
    const int count = std::max(0, values.Integer(PeriodCount, 6));
    const bool months = values.Integer(PeriodKind, Months) == Months;
    const QString unit = session.Text(months ? 1366_tag : 570_tag);
    const auto back = [&](int periods) {
        return months ? to.AddMonths(-length * periods) : to.AddDays(-qint64(length) * periods);
    };
    QList<Bucket> buckets;
    for (int j = 1; j <= count; ++j) {
        // Days end on the later bound, months the day before it; the first always holds the to-date.
        const DateTime last = j == 1 ? to : months ? back(j - 1).AddDays(-1) : back(j - 1);
        buckets.append(
            {months ? back(j) : back(j).AddDays(1), last, QStringLiteral("%1 %2").arg(length * j).arg(unit)});
    }
    const DateTime older = months ? back(count).AddDays(-1) : back(count);
    buckets.append({{}, older, QStringLiteral("%1 %2 %3").arg(session.Text(3434_tag)).arg(length * count).arg(unit)});
    return buckets;
}

QString BucketField(int index)
{
    return QStringLiteral("f%1").arg(index + 1);
}

ReportColumns Columns(const ReportValues& values)
{
    const auto by = [&](int grouping) { return By(values, grouping); };
    ReportColumns columns{KeyColumn("material_id"),
                          TextColumn("Mat_NAme", 52_tag).AtLevel(5).Pinned().ShowIf(by(Material)),
                          TextColumn("Material_Code", 243_tag).ShowIf(by(Material)),
                          TextColumn("Mcolor", 556_tag).AtLevel(5).ShowIf(by(Color)),
                          TextColumn("Msize", 557_tag).AtLevel(5).ShowIf(by(Size)),
                          TextColumn("MSource", 253_tag).AtLevel(5).ShowIf(by(Source)),
                          TextColumn("MPercent", 558_tag).AtLevel(5).ShowIf(by(Percent)),
                          TextColumn("MSupName", 296_tag).AtLevel(5).ShowIf(by(Supplier)),
                          TextColumn("Material_Class_Name", 53_tag)
                              .AtLevel(5)
                              .CheckedList()
                              .AtLeast(by(Class) ? 0 : -1)
                              .ShowIf(by(Material) || by(Class)),
                          TextColumn("storage_name", 185_tag).AtLevel(5).CheckedList().ShowIf(by(Store)),
                          TextColumn("cc_name", 43_tag).AtLevel(5).CheckedList().ShowIf(by(CostCentre)),
                          TextColumn("br_name", 61_tag).AtLevel(5).CheckedList().ShowIf(by(Branch)),
                          TextColumn("ut_name", 501_tag).AtLevel(30).Hidden().ShowIf(by(Material)),
                          AmountColumn("Ut_Equal", 276_tag).AtLevel(30).Hidden().ShowIf(by(Material)),
                          AmountColumn("Bal", 82_tag).AtLevel(5).Dynamic()};
    const QList<Bucket> buckets = Buckets(values);
    for (int index = 0; index < buckets.size(); ++index)
        columns << AmountColumn(BucketField(index), buckets[index].Caption).AtLevel(5).Dynamic();
    return columns;
}

// The keys that keep a material's receipts apart, as the lines give them and as the work table names them.
QList<CostKey> Keys(const ReportValues& values)
{
    QList<CostKey> keys;
    const auto add = [&](int grouping, const Sql& column, const Sql& name) {
        if (By(values, grouping))
            keys.append(CostKey{column, name});
    };
    add(CostCentre, "if(bill_detail.bd_ccid = 0, bill.cc_id, bill_detail.bd_ccid)", "cc_id");
    add(Store, "storage.Storage_ID", "Storage_ID");
    add(Color, "bill_detail.bd_colorid", "bd_colorid");
    add(Size, "bill_detail.bd_sizeid", "bd_sizeid");
    add(Source, "bill_detail.bd_Sourceid", "bd_Sourceid");
    add(Percent, "bill_detail.bd_percentid", "bd_percentid");
    add(Branch, "bill.bill_brid", "bill_brid");
    return keys;
}

// What to add to a Julian day to have the server's to_days(): 1 January of the year 1 is day 1721426 of the one and
// day 366 of the other.
constexpr qint64 ServerDaysOfJulianDay = 366 - 1721426;

// The bucket of a date, the newest 0. Buckets of a positive length follow from the distance to the balance date; the
// CASE serves the others.
Sql BucketOf(const ReportValues& values, const QList<Bucket>& buckets, const Sql& date)
{
    const int count = int(buckets.size()) - 1;
    // Without periods the open one takes every line.
    if (count == 0)
        return "0";
    const DateTime to = BalanceDate(values).IsZero() ? Today() : BalanceDate(values);
    const int length = values.Integer(PeriodLength, 1);
    const bool months = values.Integer(PeriodKind, Months) == Months;
    Sql bounds("case");
    for (int index = 0; index < count; ++index)
        bounds += Sql("when {} >= {} then {}", date, buckets[index].From, index);
    bounds += Sql("else {} end", count);
    // The server and the calendar here count days alike from the year 1 on.
    if (length > 0 && buckets[count - 1].From.Year() > 1) {
        Sql distance;
        if (!months) {
            // A bucket of days ends on its later bound: the date lies `distance` whole days before the balance date.
            distance = Sql("{} - to_days({})", qint64(to.ToQDate().toJulianDay()) + ServerDaysOfJulianDay, date);
        } else {
            // A bucket of months begins on the balance date's day of its month, or the month's last day where the
            // month is shorter: a date before that day of its month lies one month further back.
            const Sql reached = to.Day() <= 28
                                    ? Sql("dayofmonth({}) >= {}", date, to.Day())
                                    : Sql("(dayofmonth({}) >= {} or {} = last_day({}))", date, to.Day(), date, date);
            distance = Sql("{} - (year({}) * 12 + month({})) - ({})", to.Year() * 12 + to.Month(), date, date, reached);
        }
        // A date with zeros for its day, month or year, which the server keeps, has no distance: the bounds place it.
        return Sql("coalesce(least({}, greatest(0, ({}) div {})), {})", count, distance, length, bounds);
    }
    return bounds;
}

// What the lines received and their net movement, for each material, key and bucket, each line taken for each store
// it touches. A return of a bill that it names counts at that bill's date and on that bill's side: a sales return
// lowers the issues, a purchase return the purchase; it is no receipt or issue of its own. The lines keep to the
// form's materials where it chooses some; the rights alone leave the lines to the final select, which drops the
// materials that the user may not see.
Sql Lines(const ReportValues& values, const QList<Bucket>& buckets, const QList<CostKey>& keys, bool chosenMaterials,
          const Sql& bills = {})
{
    const Tu_session& session = values.Session;
    const DateTime to = BalanceDate(values);
    const Sql quantity("round(bill_detail.Amount + bill_detail.Mat_Gift, 3)");
    const Sql signed_(Sql("if(storage.Storage_ID = bill_detail.Store_From_ID, -{}, {})", quantity,
                          ReservationControls::Received(values, quantity)));
    // A receipt is a line that brings goods in, or a return that takes them out again.
    const Sql received("if(returned.Bill_ID is null, greatest({}, 0), least({}, 0))", signed_, signed_);

    QList<Sql> partition{"bill_detail.process_material_id"};
    Sql sql("select bill_detail.process_material_id as Process_Material_ID");
    for (const CostKey& key : keys) {
        sql += Sql(", {} as {}", key.Column, key.Name);
        partition << key.Column;
    }
    sql += Sql(", {} as bucket, sum({}) as received, sum({}) as net",
               BucketOf(values, buckets, "ifnull(returned.Movement_Date, bill.Movement_Date)"), received, signed_);
    const Sql joins = Sql(R"(left join (select billref_subbillid, min(billref_orginbillid) as origin
                                        from bill_references group by billref_subbillid) refs
                               on refs.billref_subbillid = bill.Bill_ID and bill_type.WorkasResturn = 'Y'
                             left join (select Bill_ID, Movement_Date from bill) returned on returned.Bill_ID = refs.origin {})",
                          SqlIf(!to.IsZero(), Sql("and returned.Movement_Date < {}", to.AddDays(1))));
    sql += FromStockLines(session, {.Materials = chosenMaterials ? Sql("ageing_materials") : Sql(), .Joins = joins});
    sql += WhereStockLines(values, Filters) + WhereNotProcessPart(session);
    sql += BillTypesControl.Where(values, "bill.Bill_Type_ID");
    sql += SqlIf(!to.IsZero(), Sql("and bill.Movement_Date < {}", to.AddDays(1))) + bills;
    return sql + "group by" + Sql::Join(partition) + ", bucket order by null";
}

ReportPlan Plan(const ReportValues& values)
{
    Tu_session& session = values.Session;
    const QList<Bucket> buckets = Buckets(values);
    const QList<CostKey> keys = Keys(values);
    QList<Sql> partition{"Process_Material_ID"};
    partition << KeyNames(keys);

    ReportPlan plan;
    // Each material's unit is found once.
    plan.TableInMemory("ageing_materials",
                       Sql("select candidates.material_id, ({}) as unit_id from ({}) candidates",
                           ChosenUnitOf(ShownUnit.Read(values), "candidates.material_id"),
                           CandidateMaterials(values, Filters)),
                       "primary key (material_id)");
    const bool chosenMaterials = !WhereMaterials(values, Filters).IsEmpty();
    // The buckets side by side, one row for each material and key: what each still holds is its receipts up to the
    // balance that the newer buckets' receipts leave. A few buckets are set side by side in the final select, more in
    // a work table; so many buckets that their columns would pass the server's limit of a row are kept one row each,
    // and spread by a window.
    const bool pivoted = buckets.size() <= PivotedBuckets;
    const bool sideBySide = buckets.size() <= SideBySideBuckets;
    // What each bucket received, and the net movement; the balance is the sum of the nets. Over all the materials the
    // lines are read in ranges of bills at once, and a material's bucket may then have a row from each range, which
    // the sums side by side add up; the window wants one row a bucket.
    const QList<Sql> ranges = !chosenMaterials && sideBySide ? BillRanges(*session.Connection) : QList<Sql>{Sql()};
    QList<Sql> parts;
    for (const Sql& bills : ranges)
        parts << Lines(values, buckets, keys, chosenMaterials, bills);
    plan.TableInParts("accbal_temp", parts);
    QList<Sql> held;
    Sql heldRows = "accbal_held";
    if (pivoted) {
        QList<Sql> columns{Sql::Join(partition), "sum(net) as balance"};
        Sql newer = "0";
        for (int index = 0; index < buckets.size(); ++index) {
            columns << Sql("ifnull(sum(if(bucket = {}, net, null)), 0) as net{}, "
                           "ifnull(sum(if(bucket = {}, received, null)), 0) as received{}",
                           index, index, index, index);
            held << Sql("greatest(0, least(accbal_held.received{}, greatest(0, accbal_held.balance - ({}))))", index,
                        newer);
            newer += Sql("+ greatest(accbal_held.received{}, 0)", index);
        }
        heldRows =
            Sql("(select {} from accbal_temp group by {}) accbal_held", Sql::Join(columns), Sql::Join(partition));
    } else if (sideBySide) {
        QList<Sql> sums{"sum(net) as balance"}, kept{Sql::Join(partition)};
        for (int index = 0; index < buckets.size(); ++index) {
            sums << Sql("sum(if(bucket = {}, net, 0)) as net{}, sum(if(bucket = {}, received, 0)) as received{}, "
                        "sum(if(bucket < {}, greatest(received, 0), 0)) as newer{}",
                        index, index, index, index, index, index);
            kept << Sql("net{}, greatest(0, least(received{}, greatest(0, balance - newer{}))) as held{}", index, index,
                        index, index);
        }
        // What a newer bucket received counts once the ranges' rows of that bucket are added up. The final select
        // finds each material's rows by its key.
        const Sql bucketRows =
            ranges.size() > 1 ? Sql("(select {}, bucket, sum(net) as net, sum(received) as received from accbal_temp "
                                    "group by {}, bucket) as accbal_temp",
                                    Sql::Join(partition), Sql::Join(partition))
                              : Sql("accbal_temp");
        plan.Table("accbal_held",
                   Sql("select {} from (select {}, {} from {} group by {}) buckets", Sql::Join(kept),
                       Sql::Join(partition), Sql::Join(sums), bucketRows, Sql::Join(partition)),
                   "key (Process_Material_ID)");
    } else {
        const NewestFirst newest("received", Sql("sum(net) over (partition by {})", Sql::Join(partition)), partition,
                                 "bucket");
        plan.Table("accbal_held",
                   Sql("select {}, bucket, net, {} as held from accbal_temp", Sql::Join(partition), newest.Kept()),
                   "key (Process_Material_ID)");
    }

    const TBC_Options& options = *session.Options;
    const int digits = options.COUNT_AFTER_COMMA_COUNT;
    const auto by = [&](int grouping) { return By(values, grouping); };
    Sql sql = by(Material) ? Sql(R"(select material.material_id, {} as Mat_NAme, material.Material_Code, units.ut_name,
                                           units.Ut_Equal)",
                                 session.NameColumn("Material_aname", "Material_ename"))
                           : Sql("select 0 as material_id");
    sql += SqlIf(by(Material) || by(Class),
                 Sql(", {} as Material_Class_Name", session.NameColumn("Material_Class_Name", "Material_Class_EName")));
    sql += SqlIf(by(Store), Sql(", {} as storage_name", session.NameColumn("Storage_Name", "Storage_EName")));
    const SpecColumns names{"Mcolor", "Msize", "MSource", "MPercent"};
    const SpecColumns card{"Material_Color", "Material_Size", "Material_Source", "Material_Percent"};
    const SpecColumns defs{"matcolor", "matSize", "matSource", "matPercent"};
    const bool onLine[] = {options.ThereISColor, options.ThereISSize, options.ThereISSource, options.ThereISPercent};
    const bool byGroup[] = {by(Color), by(Size), by(Source), by(Percent)};
    for (int section = SpecSection::Color; section <= SpecSection::Percent; ++section) {
        if (!byGroup[section])
            continue;
        sql += onLine[section]
                   ? Sql(", ifnull({}, material.{}) as {}",
                         session.NameColumn(Sql("{}.msd_name", defs[section]), Sql("{}.msd_ename", defs[section])),
                         card[section], names[section])
                   : Sql(", material.{} as {}", card[section], names[section]);
    }
    sql +=
        SqlIf(by(Supplier), Sql(", {} as MSupName", session.NameColumn("client.Client_Name", "client.Client_EName")));
    sql += SqlIf(by(CostCentre),
                 Sql(", {} as cc_name", session.NameColumn("acc_costcenter.CC_Name", "acc_costcenter.CC_eName")));
    sql += SqlIf(by(Branch), Sql(", ifnull({}, {}) as br_name", session.NameColumn("br_name", "br_latinname"),
                                 session.Text(2929_tag)));
    // Each bucket's net is divided by the unit on its own, as the sum of the buckets' rows was.
    QList<Sql> nets;
    for (int index = 0; index < buckets.size(); ++index)
        nets << Sql("accbal_held.net{} / units.Ut_Equal", index);
    // By material without keys, each material has one row of its own, which needs no sum.
    const bool onePerRow = by(Material) && keys.isEmpty() && sideBySide;
    const auto total = [&](const Sql& figure) { return onePerRow ? figure : Sql("sum({})", figure); };
    sql += Sql(", round({}, {}) as Bal",
               total(sideBySide ? Sql::Join(nets, " + ") : Sql("accbal_held.net / units.Ut_Equal")), digits);
    for (int index = 0; index < buckets.size(); ++index) {
        const Sql kept = pivoted      ? held[index]
                         : sideBySide ? Sql("accbal_held.held{}", index)
                                      : Sql("if(accbal_held.bucket = {}, accbal_held.held, 0)", index);
        sql += Sql(", round({}, {}) as {}", total(Sql("{} / units.Ut_Equal", kept)), digits,
                   Identifier(BucketField(index)));
    }

    sql += R"(from material join ageing_materials on ageing_materials.material_id = material.material_id
              join units on units.Ut_Id = ageing_materials.unit_id and units.Ut_Mat_ID = material.Material_id)";
    sql += Sql("join {} on accbal_held.Process_Material_ID = material.material_id", heldRows);
    sql += SqlIf(by(Material) || by(Class),
                 "left join material_class on material_class.Material_Class_ID = material.Material_Class_ID");
    sql += SqlIf(by(Store), "join storage on storage.Storage_ID = accbal_held.Storage_ID");
    sql += SqlIf(by(Branch), "left join comp_branchs on comp_branchs.br_id = accbal_held.bill_brid");
    const SpecColumns ids{"accbal_held.bd_colorid", "accbal_held.bd_sizeid", "accbal_held.bd_Sourceid",
                          "accbal_held.bd_percentid"};
    for (int section = SpecSection::Color; section <= SpecSection::Percent; ++section) {
        if (byGroup[section] && onLine[section])
            sql += AddSpecDefJoinsSql(session, ids, section);
    }
    sql += SqlIf(by(Supplier), JoinMaterialSupplier(session, "client"));
    sql += SqlIf(by(CostCentre), "left join acc_costcenter on acc_costcenter.cc_id = accbal_held.cc_id");
    sql += "where material.material_id > 0";

    QList<Sql> groups, order;
    const auto group = [&](bool on, const Sql& key, const Sql& sortKey = {}) {
        if (!on)
            return;
        groups << key;
        order << (sortKey.IsEmpty() ? key : sortKey);
    };
    group(by(Material), "material.material_id", "material.Material_Code, material.material_id");
    group(by(Class), "material.Material_Class_ID");
    group(by(Store), "accbal_held.Storage_ID");
    group(by(Color), "Mcolor");
    group(by(Size), "Msize");
    group(by(Source), "MSource");
    group(by(Percent), "MPercent");
    group(by(Branch), "accbal_held.bill_brid");
    group(by(CostCentre), "accbal_held.cc_id");
    group(by(Supplier), SeenClientId());
    if (!groups.isEmpty()) {
        const Sql chosen = ChosenOrder(Filters.Materials.Read(values), "material.material_id");
        sql += SqlIf(!onePerRow, "group by" + Sql::Join(groups)) + "order by" + Sql::Join({chosen, Sql::Join(order)});
    }
    plan.Select = sql;
    return plan;
}

}  // namespace

ReportUnit ItemsAgeingReport()
{
    return {.Id = 857, .Name = 9200_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
