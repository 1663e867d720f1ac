#include "reports/stock/FreeItemsReport.h"

#include "catalogue/stock/StorFunctions.h"
#include "reports/ReportRights.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lookups.h"
#include "reports/sales/BillSource.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"

namespace {

enum LinesTaken
{
    EveryLine = 0,
    WithQuantity = 1,
    WithGift = 2,
};

constexpr PeriodControls Dates;
constexpr CurrencyControl Currency;
constexpr BranchControl Branch{.Level = 20};
constexpr DocumentTypesControl BillTypes{.Name = "Frm_bill", .Level = FullDetail};
constexpr auto Materials = Lookups::Materials.AtLevel(20);
constexpr auto Client = Lookups::Client.Named("Frame_Acc1");
constexpr LookupControl Section{"F_Section", 256_tag, SearchTag::RestaurantSections};
constexpr TextControl Reference{"suiNumberEdit1", 107_tag};
constexpr IntegerControl BillNumber{.Name = "suiNumberEdit2", .Text = 176_tag, .Level = 20};
constexpr IntegerControl TableCode{"Edt_Tbid", 184_tag};
constexpr TextControl BillNote{"EAcc_Notes", 105_tag};
constexpr ChoiceControl Taken{.Name = "Cb_GiftMat", .Text = 2071_tag, .Missing = WithGift};

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    Dates.Add(form);
    form.OpenGroup("GroupBox1", GroupLayout::TwoEdits);
    Reference.Add(form);
    BillNumber.Add(form);
    form.CloseGroup();
    TableCode.Add(form);
    Branch.Add(form);
    BillNote.Add(form);
    form.Page("PageAdvanced", 502_tag);
    Materials.AddCompanion(form);
    form.Page("TabSheet5", 141_tag);
    BillTypes.Add(form);
    form.Page("PageOtherOpts", 143_tag);
    Client.Add(form);
    Currency.Add(form);
    Section.Add(form);
    Lookups::Waiter.Add(form);
    Taken.Add(form, form.Items({{4982_tag, EveryLine}, {502_tag, WithQuantity}, {4339_tag, WithGift}}, {WithGift}));
    form.Lacks({Materials.Name});
}

ReportColumns Columns(const ReportValues&)
{
    return {KeyColumn("bill_id"),
            KeyColumn("Record_Type"),
            TextColumn("Movement_Date", 24_tag).AtLevel(5),
            TextColumn("sec_name", 256_tag).Hidden(),
            TextColumn("tb_code", 1787_tag).AtLevel(5),
            TextColumn("Client_Name", 134_tag).Hidden(),
            TextColumn("garcon_Name", 192_tag).AtLevel(5),
            TextColumn("Material_Class_Name", 53_tag).Hidden(),
            TextColumn("Mat_NAme", 52_tag).AtLevel(5),
            TextColumn("Material_Code", 243_tag).Hidden(),
            AmountColumn("Amount", 128_tag).Hidden(),
            AmountColumn("Mat_Gift", 4339_tag).AtLevel(5),
            TextColumn("Mat_Unit", 501_tag),
            AmountColumn("total", 123_tag),
            AmountColumn("TotGift", 2781_tag).AtLevel(5)};
}

// One row for each line taken, with its bill's header and its price per base unit under the user's rights. A client
// that the user may not see is left out of the header, not the line.
Sql Lines(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    const ReportCurrency currency = Currency.Read(values);
    const BillTables tables = BillTables::OfPointOfSale(session);
    Sql sql = Sql(
        R"(select bill.Bill_ID, bill_detail.Bill_Detail_ID as bill_detail_id, bill.Bill_Type_ID,
                            bill.Movement_Date, bill.R_id, {} as total, bill.Bill_Bonds_ID,
                            {} as BType_Name, client.Client_ID, {} as Client_Name,
                            if(bill.Pay_Type = 'Y', {}, {}) as pT, bill_type.BType_iO,
                            round({} / units.Ut_Equal, {}) as MAtProPrice, bill_detail.Amount, bill_detail.Mat_Gift,
                            bill_detail.Process_Material_ID as process_material_id, bill.bill_tid, tb.tb_code,
                            section.sec_name, {} as garcon_Name, {} as Mat_NAme, material.Material_Code,
                            units.Ut_Id as Mat_UtId, units.ut_name as Mat_Unit, {} as Material_Class_Name
                     from {}
                     join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
                     join {} on bill_detail.Bill_ID = bill.Bill_ID
                     join material on material.Material_id = bill_detail.Process_Material_ID
                     join units on units.Ut_Id = bill_detail.Unit_ID
                     join material_class on material_class.Material_Class_ID = material.Material_Class_ID
                     left join tb on tb.tb_id = bill.TB_ID
                     left join section on section.sec_id = tb.TB_SecID
                     left join {} on add_tb.Bill_id = bill.Bill_ID
                     left join garcon on garcon.garcon_ID = add_tb.garcon_id
                     {} {})",
        TDc_Functions::RoundValSql(currency.OfBill(session.StorFunctions->CorrectBilltotalPrivilage()),
                                   session.Functions->GetRoundPriceDigits()),
        session.NameColumn("bill_type.BType_Name", "bill_type.BType_EName"),
        session.NameColumn("client.Client_Name", "client.Client_EName"), session.Text(351_tag), session.Text(2135_tag),
        currency.OfBill(session.user->CorrectPricePrivilage()), session.Functions->GetRoundPRiceExtraDigits(),
        session.NameColumn("garcon.garcon_Name", "garcon.garcon_EName"),
        session.NameColumn("material.Material_aname", "material.Material_ename"),
        session.NameColumn("material_class.Material_Class_Name", "material_class.Material_Class_EName"), tables.Bills,
        tables.Lines, tables.Tables, JoinBillClient(session), currency.Join("bill.Movement_Date"));
    sql += "where bill_type.BType_ID <> -5 and bill_detail.process_id = 0";
    // The lines keep to the user's stores and level, and to the classes of the point of sale, as the stock lines do.
    sql += RightsConditions(session, {RowsOf::Bills, RowsOf::BillLines, RowsOf::Materials, RowsOf::MaterialClasses}) +
           Branch.Read(values).Where("bill.bill_brid");
    sql += Materials.Read(values).Where("bill_detail.Process_Material_ID");
    sql += Client.Read(values).Where("bill.Client_ID");
    sql += Dates.Read(values).Where("bill.Movement_Date");
    const QString note = BillNote.Read(values);
    sql += SqlIf(!note.isEmpty(), Sql("and bill.Notes = {}", note));
    sql += Lookups::Waiter.Read(values).Where("add_tb.garcon_id");
    sql += BillTypes.Where(values, "bill.Bill_Type_ID");
    const int number = BillNumber.Read(values);
    sql += SqlIf(number != 0, Sql("and bill.bill_tid = {}", number));
    const QString reference = Reference.Read(values);
    sql += SqlIf(!reference.isEmpty(), Sql("and bill.R_ID = {}", reference));
    sql += Section.Read(values).Where("section.Sec_ID");
    const int table = TableCode.Read(values);
    sql += SqlIf(table != 0, Sql("and tb.tb_code = {}", QString::number(table)));
    switch (Taken.Read(values)) {
    case WithQuantity:
        sql += "and (bill_detail.Amount <> 0 or bill_detail.Statistics_Amount <> 0)";
        break;
    case WithGift:
        sql += "and bill_detail.Mat_Gift <> 0";
        break;
    default:
        break;
    }
    return sql;
}

ReportPlan Plan(const ReportValues& values)
{
    ReportPlan plan;
    plan.Table("gift_lines", Lines(values), "primary key (bill_detail_id)");
    // A header row for each bill, with the sums of its lines.
    plan.Table("gift_bills",
               R"(select Bill_ID as bill_id, 0 as bill_detail_id, Bill_Type_ID, 0 as Record_Type, Movement_Date,
                                       R_id, total, Bill_Bonds_ID, BType_Name, Client_ID, Client_Name, pT, BType_iO,
                                       0 as MAtProPrice, sum(Amount) as Amount, sum(Mat_Gift) as Mat_Gift,
                                       sum(Mat_Gift * MAtProPrice) as TotGift,
                                       sum(Mat_Gift * MAtProPrice) as BillTotGift, 0 as process_material_id,
                                       0 as bill_tid, tb_code, sec_name, garcon_Name, '' as Mat_NAme,
                                       '' as Material_Code, 0 as Mat_UtId, '' as Mat_Unit, '' as Material_Class_Name
                                from gift_lines group by Bill_ID)");
    plan.Table("gift_details", R"(select Bill_ID as bill_id, bill_detail_id, Bill_Type_ID, 1 as Record_Type,
                                         null as Movement_Date, '' as R_id, 0 as total, Bill_Bonds_ID,
                                         '' as BType_Name, Client_ID, '' as Client_Name, '' as pT, BType_iO,
                                         MAtProPrice, Amount, Mat_Gift, Mat_Gift * MAtProPrice as TotGift,
                                         0 as BillTotGift, process_material_id, null as bill_tid, '' as tb_code,
                                         '' as sec_name, '' as garcon_Name, Mat_NAme, Material_Code, Mat_UtId,
                                         Mat_Unit, Material_Class_Name
                                  from gift_lines)");
    plan.Select = "select * from gift_bills union all select * from gift_details order by bill_id, bill_detail_id";
    plan.Filling.columnsumtotal = {{"total", 197_tag}, {"BillTotGift", 2538_tag}};
    return plan;
}

}  // namespace

ReportUnit FreeItemsReport()
{
    return {.Id = 538, .Name = 9742_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
