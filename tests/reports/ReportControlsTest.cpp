// The shared control groups and rights, by the bills that they keep of the stock ledger.
#include "catalogue/stock/prices/PriceTypes.h"
#include "documents/queries/ReadRights.h"
#include "reports/BC_Report.h"
#include "reports/ReportUnit.h"
#include "reports/controls/CustomFieldControls.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lists.h"
#include "reports/controls/Lookups.h"
#include "reports/controls/StockControls.h"
#include "session/records/Periods.h"
#include "support/ReportRun.h"
#include "support/SessionTest.h"
#include "support/StockLedger.h"

using namespace testing;

namespace {

constexpr PeriodControls Dates{.Start = PeriodStart::Month};
constexpr auto GroupMembers = Lookups::ClientGroup.Reaching(Reach::ClientsOfGroup);

class Controls : public SessionTest
{
protected:
    void BuildForm()
    {
        Json.clear();
        ReportForm form(session, Json);
        form.Page("Main", {});
        Dates.Add(form);
        for (const LookupControl& lookup : {Lookups::Materials, Lookups::MaterialClass, Lookups::MaterialGroup,
                                            Lookups::Store, Lookups::Client, GroupMembers})
            lookup.Add(form);
        Lookups::Materials.AddCompanion(form);
        BranchControl().Add(form);
        CurrencyControl().Add(form);
        BillTypesControl.Add(form);
        NoteControls{.OffersEquals = true}.Add(form);
        UnitControl().Add(form);
        SpecificationControls::Add(form);
        SectionControls::Add(form);
        ReservationControls::Add(form);
        MeasurementControls::Add(form);
        TransferControls::Add(form);
        form.List("cb_PayMethod", {}, FillPayMethodList(form));
        form.Lacks({"CH_StatisticsUT", "Cb_GiftMat"});
        form.Page("Own", {});
        AddCustomFieldFilters(form, CustomCard::Bill, "Bill");
        Json.parse();
    }

    // The days of the bills that pass.
    IdList Days(const ControlValues& changes = {})
    {
        BuildForm();
        SetControls(Json, changes);
        Sql sql = R"(select distinct day(Movement_Date)
                     from bill
                     join bill_type on BType_ID = Bill_Type_ID
                     join bill_detail on bill_detail.Bill_ID = bill.Bill_ID
                     join material on material.Material_ID = process_material_id)";
        sql += WhereVisible(session, {RowsOf::Bills, RowsOf::BillLines, RowsOf::Materials});
        sql += Dates.Read(Values).Where("Movement_Date") + BillTypesControl.Where(Values, "BType_ID");
        for (const LookupControl& lookup : {Lookups::Materials, Lookups::MaterialClass, Lookups::MaterialGroup})
            sql += lookup.Read(Values).Where("process_material_id");
        for (const LookupControl& lookup : {Lookups::Client, GroupMembers})
            sql += lookup.Read(Values).Where("bill.Client_ID");
        sql += Lookups::Store.Read(Values).WhereAny({"Store_From_ID", "Store_To_ID"});
        sql += BranchControl().Read(Values).Where("bill_brid");
        sql += NoteControls().Read(Values).Where({"bill.Notes", "bill_detail.Acc_Notes"});
        sql += SpecificationControls::WhereCard(Values) + SpecificationControls::WhereLine(Values);
        sql += SectionControls::Where(Values) + ReservationControls::Where(Values) + MeasurementControls::Where(Values);
        sql += TransferControls::WhereStore(Values) + TransferControls::WhereAccounts(Values);
        return Db.SelectIds(sql + GetCustomFieldsConditionByCat(Values, "Own") + "order by 1");
    }

    void ChangeBill(int id, const Sql& assignments)
    {
        Db.Execute(Sql("update bill join bill_detail using (Bill_ID) set {} where Bill_ID = {}", assignments, id));
    }

    FixedClock Clock{DateTime::FromDate(2024, 3, 7)};
    StockLedger Ledger{company};
    TJsonHelper Json;
    ReportValues Values{session, Json};
};

TEST_F(Controls, EachKeepsTheBillsThatItNames)
{
    const int father = company.AddBranch();
    ChangeBill(Ledger.FirstSale,
               Sql("bill_brid = {}, Notes = '5% off', m_length = 3", company.AddBranch({.Father = father})));
    ChangeBill(Ledger.Transfer, "Acc_Notes = '50 off', m_length = 2");
    ChangeBill(Ledger.LastPurchase, "Bill_Orgin = 11");
    const int emptyClass = company.AddClass();
    LoginAsAdmin();

    const IdList all{1, 2, 3, 4, 5, 6, 7};
    const std::pair<ControlValues, IdList> cases[] = {
        {{}, all},
        {{{"DTP_From", Day(2024, 3, 6)}, {"DTP_To", 0}}, {6, 7, 8}},
        {{{"frm_period", Period::Yesterday}}, {6}},
        {{{"Frm_Bills", "1,3"}}, {3, 5}},
        {{{"Frm_Bills", ""}}, {}},
        {{{"F_Material", 999}}, {}},
        {{{"F_Material", 999}, {"F_MultiSelect1", Ledger.Oil.Id}}, all},
        {{{"F_Class", Template::GeneralClass}}, all},
        {{{"F_Class", emptyClass}}, {}},
        {{{"frm_itemgroup", 999}}, {}},
        {{{"F_Storage", Ledger.Van}}, {4}},
        {{{"F_Client", Ledger.Client.Id}}, {3, 5}},
        {{{"Fram_ClientGroup", 1}}, {1, 2, 3, 5, 6, 7}},
        {{{"frm_bransh", father}}, {3}},
        {{{"ENote", "5%"}}, {3}},
        {{{"ENote", "OFF"}, {"cb_notestate", NoteFilter::Lacks}}, {1, 2, 5, 6, 7}},
        {{{"ENote", "50 off"}, {"cb_notestate", NoteFilter::Equals}}, {4}},
        {{{"edt_Length", 2}, {"cb_lenoperation", 2}}, {3}},
        {{{"frm_manuComp", "Acme"}}, {}},
        {{{"ch_IgnorBuyRes", true}}, {1, 2, 3, 4, 5, 7}},
        {{{"cb_StorTransferStat", 1}, {"cb_AccTransferStat", 1}}, all},
        {{{"cb_StorTransferStat", 2}}, {}},
    };
    for (const auto& [changes, days] : cases)
        EXPECT_EQ(Days(changes), days) << (changes.isEmpty() ? "" : changes.last().first.toStdString());
}

TEST_F(Controls, RightsLimitWithoutAnyChoice)
{
    const int branch = company.AddBranch();
    ChangeBill(Ledger.FirstSale, Sql("bill_brid = {}", branch));
    ChangeBill(Ledger.FirstPurchase, "bill.per_level = 2");
    ChangeBill(Ledger.DollarPurchase, "bill_detail.per_level = 2");

    LoginAs(company.AddUser({.Level = 1}));
    EXPECT_THAT(Days(), ElementsAre(3, 4, 5, 6, 7));
    LoginAs(company.AddUser({.Stores = {Ledger.Van}}));
    EXPECT_THAT(Days(), ElementsAre(4));
    LoginAs(company.AddUser({.Branch = branch}));
    EXPECT_THAT(Days({{"frm_bransh", 0}}), ElementsAre(3));
}

TEST_F(Controls, CurrencyAndUnitConvertALine)
{
    BuildForm();
    SetControls(Json, {{"Frm_Currency", Ledger.Dollar}, {"Cb_Ut", 2}});
    const ReportCurrency dollar = CurrencyControl().Read(Values);
    const TQuery line = Db.Query(Sql(R"(select {}, {} / Ut_Equal
                                        from bill join bill_detail using (Bill_ID)
                                        join units on ut_mat_id = process_material_id {}
                                        where Bill_ID = {} {})",
                                     dollar.OfBill("10"), LineQuantity(Values), dollar.Join("Movement_Date"),
                                     Ledger.FirstSale, UnitControl().Where(Values)));
    EXPECT_THAT(line[0].AsFloat(), IsAmount(5));
    EXPECT_THAT(line[1].AsFloat(), IsAmount(1.5));
}

TEST_F(Controls, CustomFieldsFilterAndAFormCannotNameAnotherColumn)
{
    for (const auto type : {CustomFieldType::Integer, CustomFieldType::Date, CustomFieldType::Choice}) {
        company.Insert("custom_fields",
                       Sql("CustomFields_CardID = {}, CustomFields_Type = {}, CustomFields_FieldName = {}, "
                           "CustomFields_ENumValues = 'red''blue'",
                           CustomCard::Bill, type, QString("own%1").arg(int(type))));
    }
    ASSERT_TRUE(SyncCustomFieldsColumns(session));
    ChangeBill(Ledger.FirstSale, "own0 = 5, own2 = '2024-01-01', own6 = 'blue'");
    ChangeBill(Ledger.Transfer, "own0 = 9, own6 = 'red'");

    EXPECT_THAT(Days(), SizeIs(7));
    EXPECT_THAT(Days({{"Billown0", 5}, {"Billown0combo", 2}}), ElementsAre(4));
    EXPECT_THAT(Days({{"Billown2", Day(2024, 1, 1)}}), ElementsAre(3));
    EXPECT_THAT(Days({{"Billown6", 2}}), ElementsAre(3));
    EXPECT_THAT(CustomFieldColumns(session, CustomCard::Bill), SizeIs(3));

    for (const char* column : {"bill.Total", "1 or 1"}) {
        Json.GetControl("Billown6")->TableName = column;
        EXPECT_TRUE(GetCustomFieldsConditionByCat(Values).IsEmpty());
    }
}

// Each list of price kinds offers the kind that its report values at unless the user chooses another, and starts at
// it: the stock at cost, the sales at the bills' own prices.
TEST_F(Controls, PriceKindListsStartAtTheKindOfTheirReports)
{
    using namespace PriceKind;
    const struct
    {
        int Report;
        const char* List;
        int Kind;
    } lists[] = {
        {31, "Frm_PrFirstPeriod", Cost},  {31, "Frm_PrType1", Cost},    {293, "Frm_PrType2", Cost},
        {359, "Frm_PrFirstPeriod", Cost}, {359, "Frm_PrType1", Cost},   {359, "Frm_PrType2", Cost},
        {760, "Frm_PrType1", Cost},       {483, "Frm_PrType1", Cost},   {10, "Frm_PrType1", Cost},
        {685, "CB_PriceType", Cost},      {685, "CB_BillPrType", None}, {509, "Frm_BillPrType", None},
    };
    for (const auto& expected : lists) {
        SCOPED_TRACE(QString("%1 %2").arg(expected.Report).arg(expected.List).toStdString());
        TBC_Report report(session, expected.Report);
        report.get_param_search();
        const TJsonControl* list = report.json.GetControl(expected.List);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->itembyval(expected.Kind), nullptr);
        EXPECT_TRUE(list->IsItemChecked(expected.Kind));
    }
}

}  // namespace
