#include "reports/stock/ExpireMaterialReport.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "reports/ReportRights.h"
#include "reports/ReportUnit.h"
#include "reports/controls/Lists.h"
#include "reports/stock/StockLines.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

constexpr PeriodControls ExpiryDates{.From = "DFrom", .To = "DTo", .List = nullptr, .Level = FullDetail};
constexpr auto MaterialFrame = Lookups::Material.Multi().AtLevel(1);
constexpr auto ClassFrame = Lookups::MaterialClass.AtLevel(1);
constexpr LookupControl Serial{"frm_Sn", 248_tag, SearchTag::Serials};
constexpr UnitControl ShownUnit{.Level = 1};
constexpr DocumentTypesControl BillTypes{.Name = "Frm_Bill"};

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    ExpiryDates.Add(form);
    for (const LookupControl& lookup : {MaterialFrame, ClassFrame, Lookups::Store, Lookups::Client})
        lookup.Add(form);
    BranchControl{}.Add(form);
    Serial.Add(form);
    form.List(ShownUnit.Name, 501_tag, FillUnitsList(form, UnitOrder::DefaultForSales, {.AddFirstUnit = false}),
              {.Level = ShownUnit.Level});
    form.Page("TabSheet5", 141_tag);
    BillTypes.Add(form);
    form.Page("TabSheet2", 481_tag);
    SpecificationControls::Add(form);
}

ReportColumns Columns(const ReportValues& values)
{
    const bool statistics = values.Session.Options->ISThereStatisticsUnit;
    return {KeyColumn("process_material_id"),
            KeyColumn("Bill_id"),
            KeyColumn("rowstyle"),
            TextColumn("Mat_NAme", 126_tag).AtLevel(5).AtLeast(80),
            TextColumn("Mat_Code", 243_tag).Hidden().ShowIf(false),
            TextColumn("Client_Name", 134_tag).AtLeast(80),
            TextColumn("Storage_Name", 238_tag).CheckedList().AtLeast(80),
            AmountColumn("St_Amount", 128_tag).AtLevel(5).AtLeast(80),
            AmountColumn("MP2", 529_tag).AtLeast(80).OnlyIf(MaySeeCosts(values.Session)),
            TextColumn("Expire_Date", 3179_tag).AtLevel(5).AtLeast(80),
            TextColumn("Expire_dayes", 907_tag).AtLevel(30).AtLeast(80),
            TextColumn("Mat_Unit", 3046_tag).AtLeast(80),
            TextColumn("Mat_Unit2", 566_tag).AtLeast(80).ShowIf(statistics),
            AmountColumn("St_Amount2", 3180_tag).AtLeast(80).ShowIf(statistics)};
}

Sql Items(Tu_session& session, const ExpiryRequest& request)
{
    const TBc_StorFunctions& stock = *session.StorFunctions;
    Sql sql = Sql(R"(select material.Material_id as material_id, {} as Mat_NAme, material.Material_Code as Mat_Code,
                            material.Material_unit2 as Mat_Unit2, material.Material_expired_Date as Mat_Exp,
                            units.ut_id as Mat_UtId, units.ut_name as Mat_Unit, units.ut_Equal as Mat_UnitEqual,
                            {} as Mat_BCode
                     from material)",
                  session.NameColumn("Material_aname", "Material_ename"), UnitOrCardBarcode(session));
    sql += JoinChosenUnit(request.Unit) + "where material.mat_isfrez = 'N' and material.Material_expired_Date = 'Y'";
    sql += SqlIf(request.Material > 0, Sql("and material.Material_id = {}", request.Material));
    if (request.Class > 0)
        sql += Sql("and material.Material_Class_ID in {}", stock.GetSubClassForClasslist(request.Class));
    sql += stock.AddMatSpecificationConditionByFram(false, request.Specifications);
    return sql + session.Functions->AddGeneralMatCondtions();
}

Sql Remainders(Tu_session& session, const ExpiryRequest& request)
{
    const TBc_StorFunctions& stock = *session.StorFunctions;
    const int digits = session.Functions->GetRoundPRiceExtraDigits();
    const Sql both = "(bill_detail.Amount + bill_detail.Mat_Gift)";
    const Sql signedBoth = Sql("(case storage.Storage_ID when bill_detail.Store_From_ID then -{} "
                               "when bill_detail.Store_To_ID then {} end)",
                               both, both);
    // Incoming lines are valued at their cost, all others at their cost-buy price; always in the basic currency.
    const Sql cost("if(not {}, {}, {})", GetInBillTypesCondition(), stock.GetcostbuypriceField(),
                   session.user->CorrectCostPricePrivilage());
    const Sql value = TBc_StorFunctions::CorrectBillValForCurrency(BasicCurrencyId, 1, cost);
    Sql sql = Sql(R"(select bill_detail.Process_Material_ID as process_material_id, storage.Storage_ID,
                            unit_temp.Mat_NAme, unit_temp.Mat_Code, unit_temp.Mat_Exp, unit_temp.Mat_Unit,
                            unit_temp.Mat_UtId, unit_temp.Mat_Unit2, {} as Storage_Name, bill.Bill_ID,
                            bill.Movement_Date, {} as BType_Name, bill_type.BType_IO,
                            sum(round(round({} / units1.Ut_Equal, {}) * {}, {})) as MP2,
                            round(sum({}) / unit_temp.Mat_UnitEqual, 3) as St_Amount,
                            bill_detail.Is_Process, bill_detail.Expire_Date,
                            datediff(date(bill_detail.Expire_Date), {}) as Expire_Dayes,
                            round(sum(case storage.Storage_ID
                                          when bill_detail.Store_From_ID then -bill_detail.Statistics_Amount
                                          when bill_detail.Store_To_ID then bill_detail.Statistics_Amount end), 3)
                                as St_Amount2,
                            {} as Client_Name)",
                  session.NameColumn("Storage_Name", "Storage_EName"), session.NameColumn("BType_Name", "BType_EName"),
                  value, digits, signedBoth, digits, signedBoth, DateToSql(Today()),
                  session.NameColumn("client.Client_Name", "client.Client_EName"));
    const Sql joins = TDc_AccFunctions::AddCurrBulletinjoin("bill.Movement_Date", BasicCurrencyId) +
                      "join units units1 on units1.Ut_Id = bill_detail.Unit_ID" + JoinBillClient(session) +
                      "and bill_type.BType_iO = 1";
    sql += FromStockLines(session, {.Materials = "unit_temp", .Joins = joins});
    sql += stock.AddMatSpecificationConditionByFram(true, request.Specifications) + WhereNotProcessPart(session);
    sql += request.Dates.Where("bill_detail.Expire_Date");
    sql += session.Branch->addbranshSonsoSql(request.Branch, "bill.bill_brid");
    if (request.BillTypes)
        sql += Sql("and bill.Bill_Type_ID in {}", *request.BillTypes);
    if (request.Store > 0)
        sql += Sql("and storage.Storage_ID in {}", stock.GetSubStorForStorlist({request.Store}));
    sql += SqlIf(request.Client > 0, Sql("and client.Client_ID = {}", request.Client));
    sql += SqlIf(!request.Serial.trimmed().isEmpty(), Sql("and bill_detail.m_sn = {}", request.Serial.trimmed()));
    return sql + R"(group by bill_detail.Expire_Date, storage.Storage_ID, bill_detail.Process_Material_ID
                    having St_Amount <> 0
                    order by bill_detail.Process_Material_ID, bill_detail.Is_Process, storage.Storage_ID,
                             bill.Movement_Date, bill.Bill_ID, bill_detail.Bill_Detail_ID)";
}

// The rows, each material closed by a row of its sums, and the two totals.
void Fill(ReportResult& result, const TQuery& rows)
{
    Tu_session& session = result.Session;
    const int decimals = session.Options->COUNT_AFTER_COMMA_COUNT;
    const bool statistics = session.Options->ISThereStatisticsUnit;
    const QString subtotal = session.Text(1130_tag);
    Extended allAmount = 0, allValue = 0;
    Extended amount = 0, value = 0, statisticsAmount = 0;
    for (int position = 0; position < rows.RecordCount(); ++position) {
        const Row row = rows.RowAt(position);
        QJsonObject& written = result.AddData();
        written["process_material_id"] = row["process_material_id"].AsInteger();
        written["Bill_id"] = row["Bill_ID"].AsInteger();
        written["rowstyle"] = QString();
        for (const char* field : {"Mat_NAme", "Mat_Code", "Client_Name", "Storage_Name", "Mat_Unit"})
            written[field] = row[field].AsString();
        written["St_Amount"] = result.Cell(row["St_Amount"].AsFloat());
        written["MP2"] = result.Cell(row["MP2"].AsFloat());
        written["Expire_Date"] = session.Functions->Date2Str(row["Expire_Date"].AsDateTime());
        written["Expire_dayes"] = row["Expire_Dayes"].AsString();
        if (statistics) {
            written["Mat_Unit2"] = row["Mat_Unit2"].AsString();
            written["St_Amount2"] = row["St_Amount2"].AsString();
        }
        const Extended rounded = session.Functions->RoundCount(row["St_Amount"].AsFloat());
        amount += rounded;
        allAmount += rounded;
        value += row["MP2"].AsFloat();
        allValue += row["MP2"].AsFloat();
        statisticsAmount += session.Functions->RoundCount(row["St_Amount2"].AsFloat());
        const bool last =
            position + 1 == rows.RecordCount() ||
            rows.RowAt(position + 1)["process_material_id"].AsInteger() != row["process_material_id"].AsInteger();
        if (!last)
            continue;
        QJsonObject& sums = result.AddData();
        sums["process_material_id"] = row["process_material_id"].AsInteger();
        sums["Bill_id"] = -1;
        sums["rowstyle"] = QStringLiteral("color:red");
        sums["Mat_NAme"] = subtotal;
        sums["Mat_Code"] = row["Mat_Code"].AsString();
        sums["St_Amount"] = result.Cell(amount);
        sums["MP2"] = result.Cell(value);
        if (statistics) {
            sums["Mat_Unit2"] = row["Mat_Unit2"].AsString();
            sums["St_Amount2"] = QString::number(double(statisticsAmount), 'f', decimals);
        }
        amount = value = statisticsAmount = 0;
    }
    result.AddTotal("AllAmount", 2072_tag, allAmount);
    if (MaySeeCosts(session))
        result.AddTotal("AllVal", 1832_tag, allValue);
}

ReportPlan Plan(const ReportValues& values)
{
    const ExpiryRequest request{.Material = values.Integer(MaterialFrame.Name),
                                .Dates = ExpiryDates.Read(values),
                                .Class = values.Integer(ClassFrame.Name),
                                .Store = values.Integer(Lookups::Store.Name),
                                .Client = values.Integer(Lookups::Client.Name),
                                .Serial = values.Text(Serial.Name),
                                .Branch = std::max(0, BranchControl{}.Read(values).Id()),
                                .Specifications = SpecificationControls::Read(values),
                                .BillTypes = BillTypes.Read(values),
                                .Unit = ShownUnit.Read(values)};
    ReportPlan plan = GetExpireMaterialReport(values.Session, request);
    plan.Fill = [](ReportResult& result, const ReportRows& rows) { Fill(result, rows.Main); };
    return plan;
}

}  // namespace

ReportPlan GetExpireMaterialReport(Tu_session& session, const ExpiryRequest& request)
{
    ReportPlan plan;
    plan.Table("unit_temp", Items(session, request), "primary key (material_id)");
    plan.Select = Remainders(session, request);
    return plan;
}

ReportUnit ExpireMaterialReport()
{
    return {.Id = 16, .Name = 8924_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
