#include "reports/sales/BillDetailsReport.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanConnection.h"
#include "documents/queries/ReadRights.h"
#include "reports/controls/CustomFieldControls.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lists.h"
#include "reports/controls/Lookups.h"
#include "reports/controls/StockControls.h"
#include "reports/sales/BillSource.h"
#include "reports/stock/StockLines.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/VoucherOrigin.h"

#include <algorithm>

namespace {

constexpr PeriodControls Dates{
    .From = "DatetimeFrom", .To = "DateTimeTo", .Start = PeriodStart::Today, .Group = "GroupBox1"};
constexpr CurrencyControl Currency;
constexpr BranchControl Branch{.Level = 20};
constexpr DocumentTypesControl BillTypes{.Name = "Frm_bill"};
constexpr auto Account = Lookups::Account.Reaching(Reach::Itself).AtLevel(30);
constexpr auto Client = Lookups::Client.Named("Frame_Acc1").AtLevel(10);
constexpr auto Delegate = Lookups::Delegate.Named("Frm_delgate").AtLevel(1);
constexpr auto Materials = LookupControl{"F_MultiSelect1", 52_tag, SearchTag::MaterialsAdvanced}.AtLevel(20);
constexpr auto Store = Lookups::Store.Named("Frm_Stor").Reaching(Reach::Itself);
constexpr auto FromStore = Lookups::Store.Named("Frm_FmStor").Captioned(187_tag).Reaching(Reach::Itself);
constexpr auto ToStore = Lookups::Store.Named("frm_toStor").Captioned(188_tag).Reaching(Reach::Itself);
constexpr auto User = Lookups::User.Named("frm_user");
constexpr auto ClientGroup = Lookups::ClientGroup.Named("Frm_CustGrp").Captioned(136_tag);

constexpr int WithVoucher = 1;
constexpr int WithoutVoucher = 2;

void Form(ReportForm& form)
{
    Tu_session& session = form.Session;
    form.Page("TabSheet1", 133_tag);
    Dates.Add(form);
    Account.Add(form);
    Client.Add(form);
    Currency.Add(form);
    Lookups::CostCentre.Add(form);
    Delegate.Add(form);
    Branch.Add(form);
    TargetBranchControl.Add(form);

    form.Page("TabSheet3", 502_tag);
    form.MultiFrame(Materials.Name, Materials.Text, Materials.Search, {.Level = Materials.Level});

    form.Page("TabSheet2", 141_tag);
    BillTypes.Add(form);
    BillSourceControl::Add(form);

    form.Page("TabSheet4", 143_tag);
    form.Text("EAcc_Notes", 70_tag);
    form.OpenGroup("GroupBox20", GroupLayout::TwoEdits);
    form.Text("suiNumberEdit1", 107_tag);
    form.Integer("suiNumberEdit2", 176_tag);
    form.CloseGroup();
    AddPayKindList(form);
    AddPayMethodList(form);
    AddOperationKindList(form);
    form.List("cb_billgeneratebondtype", 203_tag,
              form.Items({{181_tag, 0}, {1455_tag, WithVoucher}, {1456_tag, WithoutVoucher}}, {0}));
    TransferControls::Add(form);
    form.CheckBox("CHNo_Bond", 183_tag);
    form.CheckBox("Ch_NoStorEffect", 182_tag);
    form.CheckBox("Ch_GroupSn", 140_tag);
    form.CheckBox("ch_ShowBuyAsNeg", 1454_tag);
    form.CheckBox("ch_GroupByBills", 1453_tag, true);
    form.CheckBox("ch_ShowDetails", 1452_tag, true);

    form.Page("TabSheet5", 189_tag);
    Store.Add(form);
    FromStore.Add(form);
    ToStore.Add(form);
    Lookups::MaterialClass.Add(form);
    User.Add(form);
    Lookups::Waiter.Add(form);
    Lookups::Driver.Add(form);
    ClientGroup.Add(form);

    form.Page("TabCustomFields", 194_tag);
    AddCustomFieldFilters(form, CustomCard::Bill, "Bill");
    form.Page("TabCustomFieldsBillDet", QString(session.Text(449_tag) + " - " + session.Text(194_tag)));
    AddCustomFieldFilters(form, CustomCard::BillLine, "BillDetails");
}

QStringList FieldsOf(const ReportColumns& columns)
{
    QStringList fields;
    for (const ReportColumn& column : columns)
        fields << column.Field;
    return fields;
}

// The bills whose header passes the filters.
Sql ChosenBills(const ReportValues& values, const BillTables& tables)
{
    const Tu_session& session = values.Session;
    Sql sql(
        "select bill.Bill_ID from {} join bill_type on bill_type.BType_ID = bill.Bill_Type_ID where bill.Bill_ID > 0",
        tables.Bills);
    sql += WherePayMethod(values);
    sql += GetCustomFieldsConditionByCat(values, "TabCustomFields");
    sql += SqlIf(values.Flag("CHNo_Bond"), "and bill.Bill_Bonds_ID = 0");
    if (const int account = values.Integer(Account.Name))
        sql += Sql(R"(and bill.Bill_ID in (select acc_bonds.Bn_OrginId
                                           from acc_moneymoves join acc_bonds on acc_bonds.Bn_Id = acc_moneymoves.MM_Bn_Id
                                           where acc_bonds.Bn_Orgin2 = {} and acc_moneymoves.MM_Acc_Id = {}))",
                   VoucherOrigin::Bill, account);
    sql += Dates.Read(values).Where("bill.Movement_Date");
    if (const QString notes = values.Text("EAcc_Notes"); !notes.isEmpty())
        sql += Sql("and bill.Notes = {}", notes);
    sql += WhereOperationKind(values);
    if (const int user = values.Integer(User.Name))
        sql += Sql("and bill.User_ID = {}", user);
    const int voucher = values.Integer("cb_billgeneratebondtype");
    sql += SqlIf(voucher == WithVoucher, "and bill.Bill_Bonds_ID != 0");
    sql += SqlIf(voucher == WithoutVoucher, "and bill.Bill_Bonds_ID = 0");
    sql += BillTypes.Where(values, "bill_type.BType_ID");
    sql += Branch.Read(values).Where("bill.bill_brid");
    sql += TargetBranchControl.Read(values).Where("bill.bill_tobrid");
    sql += WherePayKind(values);
    sql += Lookups::CostCentre.Read(values).Where("bill.cc_id");
    if (const int number = values.Integer("suiNumberEdit2"))
        sql += Sql("and bill.bill_tid = {}", number);
    if (const QString reference = values.Text("suiNumberEdit1"); !reference.isEmpty())
        sql += Sql("and bill.R_ID = {}", reference);
    if (const int delegate = values.Integer(Delegate.Name))
        sql += Sql("and bill.Del_id = {}", delegate);
    return sql + RightsConditions(session, {RowsOf::Bills});
}

// What the bill comes to in the report currency. In the basic currency a bill in another one counts at what its voucher
// charged the party there, which its lines book of their net and VAT as the voucher posts them: at the cent, or at the
// fractions that a bill stored before with them keeps. Hidden as its total is.
Sql BillTotal(const ReportValues& values, const ReportCurrency& currency, const Sql& lines)
{
    const Sql total = values.Session.StorFunctions->CorrectBilltotalPrivilage();
    if (currency.Id != BasicCurrencyId)
        return currency.OfBill(total);
    const Sql booked(R"((select sum(booked.bd_booknet + booked.bd_bookvat) from {} booked
                         where booked.Bill_ID = bill.Bill_ID and booked.Process_Id = 0))",
                     lines);
    return Sql("if(bill.Cur_Id = {} or {} <> bill.total, {}, coalesce(nullif({}, 0), {}))", BasicCurrencyId, total,
               currency.OfBill(total), booked, currency.OfBill(total));
}

// The columns of a line, with its bill's, in the report currency.
QList<Sql> LineColumns(const ReportValues& values, const ReportCurrency& currency, const Sql& lines)
{
    Tu_session& session = values.Session;
    const TBc_StorFunctions& stock = *session.StorFunctions;
    const int extended = session.Functions->GetRoundPRiceExtraDigits();
    const bool bySerial = values.Flag("Ch_GroupSn");
    const auto money = [&](const Sql& value, const char* alias, int digits) {
        return Sql("{} as {}", TDc_Functions::RoundValSql(currency.OfBill(value), digits), Identifier(alias));
    };
    const Sql unitPrice = session.user->CorrectPricePrivilage();
    const Sql quantity =
        bySerial ? Sql("sum(bill_detail.Amount / units.Ut_Equal)") : Sql("bill_detail.Amount / units.Ut_Equal");
    const Sql gift =
        bySerial ? Sql("sum(bill_detail.Mat_Gift / units.Ut_Equal)") : Sql("bill_detail.Mat_Gift / units.Ut_Equal");
    // A row's VAT is what its bill booked for the line, after its share of the bill's discount and addition, as the
    // VAT account and every other report hold it; the VAT of a unit stays the line's own, of its own price.
    const Sql rowVat = BookedVat(session, currency);
    // And what the line booked of its net, by which its total is what it charged: hidden where its price is, as a
    // purchase's from a user who may not see costs.
    const Sql rowNet = BookedNet(session, currency);

    QList<Sql> columns{
        "bill.Bill_ID",
        "bill_detail.Bill_Detail_ID as bill_detail_id",
        "bill.Bill_Type_ID",
        "bill.Movement_Date",
        "bill.Bill_No",
        "bill.R_id",
        Sql("{} as total", TDc_Functions::RoundValSql(BillTotal(values, currency, lines), extended)),
        money(GuardedByBillType(values, "if(bill.Pay_Type = 'Y', bill.Total, bill.Payment_Val)"), "Payment_Val",
              extended),
        "bill.Bill_Bonds_ID",
        Sql("{} as BType_Name", session.NameColumn("bill_type.BType_Name", "bill_type.BType_EName")),
        "client.Client_ID",
        Sql("{} as client_unseen", UnseenBillClient()),
        Sql("{} as Client_Name", session.NameColumn("client.Client_Name", "client.Client_EName")),
        Sql("{} as del_Name", session.NameColumn("delegate.del_Name", "delegate.del_EName")),
        "client.Client_F_Name",
        Sql("if(bill.Pay_Type = 'Y', {}, {}) as pT", session.Text(351_tag), session.Text(2135_tag)),
        "client.Client_Acc_ID",
        "bill_type.BType_iO",
        money(unitPrice, "Mprice", extended),
        money(stock.GetBillItemDiscount(), "MDiscount", extended),
        money(stock.GetBillItemAdd(), "MAdd", extended),
        money(stock.GetBillItemVat(), "Mvat", extended),
        // Lines of equal serials are one row, and their VAT is the sum of theirs.
        Sql("{} as RowVat", TDc_Functions::RoundValSql(bySerial ? Sql("sum({})", rowVat) : rowVat, extended)),
        Sql("{} as RowNet", TDc_Functions::RoundValSql(bySerial ? Sql("sum({})", rowNet) : rowNet, extended)),
        money(Sql("if(bill_detail.bd_sellprice = 0 and bill_type.BType_iO != 1, {}, bill_detail.bd_sellprice)",
                  unitPrice),
              "sellprice", extended),
        Sql("{} as Amount", quantity),
        Sql("{} as Mat_Gift", gift),
        "bill_detail.process_material_id",
        "bill_detail.Is_process",
        "bill_detail.process_id",
        "bill.bill_tid",
        "material_conformity.Mc_id",
        "bill_detail.m_length",
        "bill_detail.m_width",
        "bill_detail.m_height",
        "bill_detail.m_count",
        "bill_detail.bd_ccid",
        "line_cc.CC_Name as line_cc_name",
        "bill_type.btype_usettc",
        "bill_detail.bd_vatper",
        "bill.bill_vatstat",
        "material.material_id",
        Sql("{} as Mat_NAme", session.NameColumn("material.Material_aname", "material.Material_ename")),
        "material.Material_Code",
        "units.ut_id as Mat_UtId",
        "units.ut_name as Mat_Unit",
        Sql("{} as Material_Class_Name",
            session.NameColumn("material_class.Material_Class_Name", "material_class.Material_Class_EName")),
        Sql("{} as barcode", UnitBarcodeSql(values)),
        "bill_detail.Expire_Date",
        "material.Material_expired_Date",
        "bill_detail.m_sn",
        "bill.Notes",
        "bill_detail.Acc_Notes",
        "bill.Pay_Type",
        Sql("{} as Storage_Name", session.NameColumn("storage.Storage_Name", "storage.Storage_EName")),
        Sql("{} as User", TBC_user::ShownNameColumn(session)),
        Sql("{} as br_name", BranchNameSql(values)),
    };
    return columns;
}

// The point-of-sale tables stand under the names of their twins, and so do their fields: the columns of the
// ordinary card come out under the same names whichever source is read.
Sql TwinFields(Tu_session& session, int cardKind, const QString& alias)
{
    TCustomField fields(session);
    fields.GetCustomFieldForCard(cardKind, {.TbAliasName = alias});
    return fields.HasCustomFields ? Sql(", {}", fields.QueryFieldsOf(Sql("{}", Identifier(alias)))) : Sql();
}

// The custom fields and the specification columns that follow the fixed ones.
Sql ExtraLineColumns(Tu_session& session, const BillTables& tables)
{
    Sql sql;
    sql += TCustomField::AddCustomFieldsToQuery(session, CustomCard::Material);
    if (tables.PointOfSale) {
        sql += TwinFields(session, CustomCard::PosBill, "bill");
        sql += TwinFields(session, CustomCard::PosBillLine, "bill_detail");
    } else {
        sql += TCustomField::AddCustomFieldsToQuery(session, CustomCard::Bill);
        sql += TCustomField::AddCustomFieldsToQuery(session, CustomCard::BillLine);
    }
    for (int section = 0; section < int(SpecificationColumns.size()); ++section) {
        if ((*session.Options).*SpecificationColumns[section].Kept)
            sql += AddSpecDefColumnsSql(session, {.Section = section});
    }
    return sql;
}

Sql LineJoins(const ReportValues& values, const BillTables& tables, const ReportCurrency& currency)
{
    const Tu_session& session = values.Session;
    Sql sql;
    // A line has one reconciliation at most (its key is unique), so that a join finds it without a statement of its
    // own for every line.
    sql += Sql(R"(from {}
                  left join user_permissions on user_permissions.User_Permissions_ID = bill.User_ID
                  join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
                  join {} on bill_detail.Bill_ID = bill.Bill_ID
                  join chosen_bills on chosen_bills.Bill_ID = bill.Bill_ID
                  join material on material.Material_id = bill_detail.Process_Material_ID
                  join material_class on material_class.Material_Class_ID = material.Material_Class_ID
                  join units on units.Ut_Id = bill_detail.Unit_ID
                  left join material_conformity on material_conformity.bill_details_id = bill_detail.Bill_Detail_ID)",
               tables.Bills, tables.Lines);
    if (values.Integer(Lookups::Waiter.Name))
        sql += Sql("join {} on add_tb.Bill_id = bill.Bill_ID", tables.Tables);
    if (values.Integer(Lookups::Driver.Name))
        sql += Sql("join {} on bill_delivery.bdel_Billid = bill.Bill_ID", tables.Deliveries);
    sql += currency.Join("bill.Movement_Date");
    sql += JoinBillClient(session);
    sql += R"(left join delegate on delegate.del_ID = bill.Del_id
              left join comp_branchs on comp_branchs.br_id = bill.bill_brid
              left join acc_costcenter line_cc on line_cc.CC_Id = bill_detail.bd_ccid
              left join storage on storage.Storage_ID = bill_detail.Store_From_ID
                                or (storage.Storage_ID = bill_detail.Store_TO_ID and bill_type.BType_iO != 0))";
    for (int section = 0; section < int(SpecificationColumns.size()); ++section) {
        if ((*session.Options).*SpecificationColumns[section].Kept)
            sql += AddSpecDefJoinsSql(session, LineSpecColumns("bill_detail"), section);
    }
    return sql;
}

Sql LineConditions(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    Sql sql;
    sql += GetCustomFieldsConditionByCat(values, "TabCustomFieldsBillDet");
    sql += SqlIf(values.Flag("Ch_NoStorEffect"), "and bill_detail.Store_From_ID + bill_detail.Store_To_ID = 0");
    sql += TransferControls::WhereStore(values) + TransferControls::WhereAccounts(values);
    if (const IdList materials = values.Ids(Materials.Name); !materials.isEmpty())
        sql += Sql("and bill_detail.process_material_id in {}", materials);
    sql += Lookups::MaterialClass.Read(values).Where("bill_detail.process_material_id");
    if (const int client = values.Integer(Client.Name))
        sql += Sql("and bill.Client_ID = {}", client);
    if (const IdFilter store = Store.Read(values))
        sql += store.WhereAny({"bill_detail.Store_From_ID", "bill_detail.Store_To_ID"});
    sql += FromStore.Read(values).Where("bill_detail.Store_From_ID");
    sql += ToStore.Read(values).WhereAny({"bill_detail.Store_To_ID", "bill_detail.bd_delvtostor"});
    if (const int waiter = values.Integer(Lookups::Waiter.Name))
        sql += Sql("and add_tb.garcon_id = {}", waiter);
    if (const int driver = values.Integer(Lookups::Driver.Name))
        sql += Sql("and bill_delivery.Bdel_DriverId = {}", driver);
    sql += RightsConditions(session, {RowsOf::BillLines, RowsOf::Materials, RowsOf::MaterialClasses});
    sql += ClientGroup.Read(values).Where("client.ID_GROUP");
    return sql;
}

Sql Lines(const ReportValues& values, const BillTables& tables, const ReportCurrency& currency)
{
    const TBc_StorFunctions& stock = *values.Session.StorFunctions;
    const bool bySerial = values.Flag("Ch_GroupSn");
    Sql sql("select {} {}",
            Sql::Join(LineColumns(values, currency, tables.PointOfSale ? Sql("pos_bill_detail") : Sql("bill_detail"))),
            stock.addmatcolres({.justgetcol = true}));
    sql += ExtraLineColumns(values.Session, tables);
    sql += LineJoins(values, tables, currency);
    sql += "where bill_type.BType_ID <> -5 and bill_detail.process_id = 0";
    sql += LineConditions(values);
    if (bySerial) {
        sql += R"(group by bill.Bill_ID, bill_detail.process_material_id, units.Ut_Id, bill_detail.mat_col,
                           bill_detail.Price, MDiscount, MAdd, Mvat, Mprice)";
    }
    return sql + "order by bill.Bill_ID, bill_detail_id";
}

ReportColumns Columns(const ReportValues& values)
{
    Tu_session& session = values.Session;
    const bool measures = session.Options->ISThereMeasurementUnit;
    const bool vat = session.Options->EnableVat;
    ReportColumns columns{KeyColumn("Col_TBID"),
                          KeyColumn("Col_Hasconfirm"),
                          KeyColumn("Col_BtIO"),
                          KeyColumn("Col_CT"),
                          TextColumn("Col_Id", 537_tag),
                          TextColumn("Col_Btype", 251_tag).AtLevel(5),
                          TextColumn("Col_Rid", 107_tag).AtLevel(5),
                          TextColumn("Col_Bdate", 24_tag).AtLevel(5),
                          TextColumn("Col_CName", 134_tag),
                          TextColumn("Col_DelName", 190_tag).Hidden(),
                          TextColumn("br_name", 61_tag).Hidden().ShowIf(session.Branch->IsThereBranches())};
    columns << CustomFieldColumns(session, CustomCard::Bill);
    columns << ReportColumns{TextColumn("Col_pay_type", 177_tag),
                             TextColumn("Col_MatClass", 53_tag),
                             TextColumn("Col_MatName", 52_tag).AtLevel(5),
                             TextColumn("Col_MatCode", 243_tag).Hidden(),
                             TextColumn("Col_MatbarCode", 275_tag).Hidden(),
                             DateColumn("Col_MatExpDate", 3179_tag).Hidden(),
                             TextColumn("Col_MatSn", 248_tag).Hidden(),
                             TextColumn("Col_matLength", 506_tag).Hidden().ShowIf(measures),
                             TextColumn("Col_matWidth", 508_tag).Hidden().ShowIf(measures),
                             TextColumn("Col_matHeight", 509_tag).Hidden().ShowIf(measures),
                             IntegerColumn("Col_matCount", 278_tag).Hidden().ShowIf(measures),
                             TextColumn("Col_matCC", 43_tag).Hidden(),
                             AmountColumn("Col_Amount", 128_tag).AtLevel(5),
                             AmountColumn("Col_Gift", 3497_tag).Hidden(),
                             TextColumn("Col_Ut", 501_tag)};
    columns << CustomFieldColumns(session, CustomCard::BillLine);
    int index = 1;
    for (const Row& section : session.StorFunctions->GetMatSection())
        columns << TextColumn(QStringLiteral("Mat_Col%1").arg(index++), section["Sec_Name"].AsString());
    columns << CustomFieldColumns(session, CustomCard::Material);
    for (const SpecificationColumn& spec : SpecificationColumns)
        columns << TextColumn(spec.Column, spec.Text).Hidden().ShowIf((*session.Options).*spec.Kept);
    columns
        << AmountColumn("Col_SellPr", 127_tag) << AmountColumn("Col_DisA", 124_tag).Hidden()
        << AmountColumn("Col_Madd", 375_tag).Hidden() << TextColumn("Col_VatStat", 3748_tag).Hidden().ShowIf(vat)
        << AmountColumn("Col_VatPer", 2465_tag).Hidden().ShowIf(vat)
        << AmountColumn("Col_Mtax", 578_tag).Hidden().ShowIf(vat) << AmountColumn("Col_Tot", 123_tag).AtLevel(5)
        << AmountColumn("Col_Paymentval", 2147_tag) << TextColumn("Col_Stor", 185_tag).Hidden()
        << TextColumn("Col_User", 60_tag).Hidden() << TextColumn("Col_Note", 105_tag).Hidden()
        << AmountColumn("sellprice", 395_tag).ShowIf(session.Options->GetOption("SetSnPriceFromBuyBills", "0") == "1");
    return columns;
}

struct Shown
{
    bool BuyAsNegative;
    bool ByBills;
    bool Details;
    bool BySerial;
    bool Measures;
    std::array<bool, 4> Specifications;
    QStringList BillFields;
    QStringList LineFields;  // of the material, then of the line
};

void WriteBill(ReportResult& result, const Row& row, QJsonObject& written, const QStringList& fields)
{
    const Tu_session& session = result.Session;
    written["Col_Id"] = row["bill_tid"].AsString();
    written["Col_TBID"] = row["Bill_ID"].AsString();
    written["Col_Btype"] = row["BType_Name"].AsString();
    written["Col_Rid"] = row["R_id"].AsString();
    written["Col_Bdate"] = result.Cell(row["Movement_Date"], ColumnType::Date);
    written["Col_CName"] = row["Client_Name"].AsString();
    written["Col_DelName"] = row["del_Name"].AsString();
    written["br_name"] = row["br_name"].AsString();
    written["Col_BtIO"] = row["BType_iO"].AsString();
    written["Col_pay_type"] = row["pT"].AsString();
    written["Col_VatStat"] = session.StorFunctions->GetVatStatCap(row["bill_vatstat"].AsInteger());
    written["Col_User"] = row["User"].AsString();
    if (written["Col_Note"].toString().isEmpty())
        written["Col_Note"] = row["Notes"].AsString();
    for (const QString& field : fields)
        written[field] = row[field].AsString();
}

// A line's figures: its discount and its addition over the whole line, each with what its net before the bill's
// discount and addition came to beyond, or short of, the net that its bill booked for it.
struct LineFigures
{
    Extended Amount = 0;
    Extended Gift = 0;
    Extended Add = 0;
    Extended Discount = 0;
    Extended RowVat = 0;
    Extended RowNet = 0;  // what its bill booked of it, as RowVat
};

LineFigures FiguresOf(const Row& row)
{
    const Extended amount = row["Amount"].AsFloat();
    const Extended vatPerUnit = row["Mvat"].AsFloat();
    const Extended ownDiscount = row["MDiscount"].AsFloat();
    const Extended ownAdd = row["MAdd"].AsFloat();
    // The flag read as the bill reads it, so that a line's net is the one that its bill shared out.
    const Extended price = row["Mprice"].AsFloat() - (row["btype_usettc"].AsBoolean() ? vatPerUnit : 0);
    const Extended booked = row["RowNet"].AsFloat();
    // The bill's discount and addition at the line, at its rate, as the save shared them out: nothing of them is
    // worked out again. A line whose price and net are hidden shows its own alone.
    const bool hidden = row["Mprice"].AsFloat() == 0 && booked == 0;
    const Extended gap = hidden ? 0 : amount * (price - ownDiscount + ownAdd) - booked;
    return {.Amount = amount,
            .Gift = row["Mat_Gift"].AsFloat(),
            .Add = amount * ownAdd + std::max<Extended>(-gap, 0),
            .Discount = amount * ownDiscount + std::max<Extended>(gap, 0),
            .RowVat = row["RowVat"].AsFloat(),
            .RowNet = booked};
}

// What the line charged: its net and the VAT that its bill booked for it, after its share of the bill's discount and
// addition. To the cent at most, a half cent to the even one, as every figure of the report.
Extended LineTotal(const TDc_Functions& functions, Extended sign, const LineFigures& line)
{
    return functions.RoundVal(sign * (line.RowNet + line.RowVat), {.MaxRoundDigits = 2});
}

// A row of the line itself, below its bill's or with the bill's fields.
void WriteLine(ReportResult& result, const Row& row, const Shown& shown, int sections, Extended sign,
               const LineFigures& line)
{
    QJsonObject& written = result.AddData();
    written["Col_MatName"] = row["Mat_NAme"].AsString();
    written["Col_MatClass"] = row["Material_Class_Name"].AsString();
    written["Col_MatCode"] = row["Material_Code"].AsString();
    written["Col_MatbarCode"] = row["barcode"].AsString();
    written["Col_Hasconfirm"] = row["Mc_id"].AsString();
    written["Col_Ut"] = row["Mat_Unit"].AsString();
    written["Col_Amount"] = result.Cell(sign * line.Amount);
    written["Col_Gift"] = result.Cell(sign * line.Gift);
    written["Col_Note"] = row["Acc_Notes"].AsString();
    written["Col_Stor"] = row["Storage_Name"].AsString();
    written["sellprice"] = result.Cell(row["sellprice"].AsFloat());
    written["Col_SellPr"] = result.Cell(row["Mprice"].AsFloat());
    written["Col_DisA"] = result.Cell(line.Discount);
    written["Col_Madd"] = result.Cell(line.Add);
    written["Col_Mtax"] = result.Cell(sign * line.RowVat);
    written["Col_VatPer"] = result.Cell(row["bd_vatper"].AsFloat());
    written["Col_Tot"] = result.Cell(LineTotal(*result.Session.Functions, sign, line));
    written["Col_Paymentval"] = result.Cell(row["Payment_Val"].AsFloat());
    written["Col_MatExpDate"] = row["Material_expired_Date"].AsString() == "Y"
                                    ? result.Cell(row["Expire_Date"], ColumnType::Date)
                                    : QJsonValue(QString());
    if (!shown.BySerial)
        written["Col_MatSn"] = row["m_sn"].AsString();
    if (shown.Measures) {
        const std::array<std::pair<const char*, const char*>, 4> measures{{{"m_length", "Col_matLength"},
                                                                           {"m_width", "Col_matWidth"},
                                                                           {"m_height", "Col_matHeight"},
                                                                           {"m_count", "Col_matCount"}}};
        for (const auto& [field, column] : measures)
            written[column] = row[field].AsString();
    }
    if (row["bd_ccid"].AsInteger() != 0)
        written["Col_matCC"] = row["line_cc_name"].AsString();
    for (int section = 1; section <= sections; ++section) {
        const QString field = QStringLiteral("Mat_Col%1").arg(section);
        written[field] = row[field].AsString();
    }
    written["Col_CT,CRo"] = "1";
    for (int section = 0; section < int(SpecificationColumns.size()); ++section) {
        if (shown.Specifications[section])
            written[SpecificationColumns[section].Column] = row[SpecificationColumns[section].Field].AsString();
    }
    for (const QString& field : shown.LineFields)
        written[field] = row[field].AsString();
    if (!shown.ByBills)
        WriteBill(result, row, written, shown.BillFields);
}

void Fill(ReportResult& result, const TQuery& lines, const Shown& shown, int sections)
{
    const TDc_Functions& functions = *result.Session.Functions;
    const auto extended = [&](Extended value) { return functions.RoundValExt(value); };
    int billId = 0;
    std::optional<size_t> billRow;
    Extended discounts = 0, additions = 0, vats = 0, sold = 0, billTotal = 0, total = 0, vat = 0;
    // The bills of clients whom the user may not see have no rows of their own: what their rows would show is summed
    // into one row without a bill, so that the rows still add up to the totals.
    bool unseen = false;
    struct Sums
    {
        Extended Discounts = 0, Additions = 0, Vats = 0, Sold = 0, Total = 0;
    };
    std::optional<Sums> unseenRow;
    const auto closeBill = [&] {
        vat = functions.RoundVal(vat);
        if (!billRow)
            return;
        QJsonObject& written = result.Data[*billRow];
        written["Col_DisA"] = result.Cell(extended(discounts));
        written["Col_Madd"] = result.Cell(extended(additions));
        written["Col_Mtax"] = result.Cell(extended(vats));
        written["Col_SellPr"] = result.Cell(extended(sold));
        written["Col_Tot"] = result.Cell(extended(billTotal));
    };
    for (const Row& row : lines) {
        const Extended direction = row["BType_iO"].AsFloat();
        const Extended sign = shown.BuyAsNegative ? -direction : 1;
        if (row["Bill_ID"].AsInteger() != billId) {
            if (shown.ByBills && billId != 0)
                closeBill();
            billId = row["Bill_ID"].AsInteger();
            discounts = additions = vats = sold = 0;
            const Extended billValue = row["total"].AsFloat();
            billTotal = sign * billValue;
            unseen = row["client_unseen"].AsInteger() != 0;
            if (unseen && !unseenRow)
                unseenRow.emplace();
            if (unseen && shown.ByBills)
                unseenRow->Total += billTotal;
            const bool cash = row["Pay_Type"].AsString() == "Y";
            QJsonObject& second = result.AddsecData();
            second["BType_Name"] = row["BType_Name"].AsString();
            second["BCacheVal"] = result.Cell(cash ? billValue * direction : 0);
            second["BLaterVal"] = result.Cell(cash ? 0 : billValue * direction);
            total += -direction * billValue;
            billRow.reset();
            if (shown.ByBills && !unseen) {
                QJsonObject& written = result.AddData();
                billRow = result.Data.size() - 1;
                WriteBill(result, row, written, shown.BillFields);
                written["Col_CT"] = "0";
            }
        }

        const LineFigures line = FiguresOf(row);
        discounts += line.Discount;
        additions += line.Add;
        vats += sign * line.RowVat;
        vat += -direction * line.RowVat;
        sold += line.Amount * row["Mprice"].AsFloat();
        if (unseen) {
            unseenRow->Discounts += line.Discount;
            unseenRow->Additions += line.Add;
            unseenRow->Vats += sign * line.RowVat;
            unseenRow->Sold += line.Amount * row["Mprice"].AsFloat();
            if (!shown.ByBills)
                unseenRow->Total += LineTotal(functions, sign, line);
        } else if (shown.Details) {
            WriteLine(result, row, shown, sections, sign, line);
        }
    }
    if (shown.ByBills)
        closeBill();
    if (unseenRow && (shown.ByBills || shown.Details)) {
        QJsonObject& written = result.AddData();
        written["Col_Id"] = QString();
        written["Col_CName"] = QString();
        // A row of the kind of the others: a bill's, or a line's.
        written[shown.ByBills ? "Col_CT" : "Col_CT,CRo"] = shown.ByBills ? "0" : "1";
        written["Col_DisA"] = result.Cell(extended(unseenRow->Discounts));
        written["Col_Madd"] = result.Cell(extended(unseenRow->Additions));
        written["Col_Mtax"] = result.Cell(extended(unseenRow->Vats));
        if (shown.ByBills)
            written["Col_SellPr"] = result.Cell(extended(unseenRow->Sold));
        written["Col_Tot"] = result.Cell(extended(unseenRow->Total));
    }
    result.AddTotal("total", 123_tag, total);
    result.AddTotal("vat", 578_tag, vat);
}

ReportPlan Plan(const ReportValues& values)
{
    Tu_session& session = values.Session;
    const BillTables tables(values);
    ReportCurrency currency = Currency.Read(values);
    currency.Lines = session.StorFunctions->GetPOsBillDettblName(tables.PointOfSale);

    ReportPlan plan;
    plan.Table("chosen_bills", ChosenBills(values, tables));
    plan.Select = Lines(values, tables, currency);
    Shown shown{.BuyAsNegative = values.Flag("ch_ShowBuyAsNeg"),
                .ByBills = values.Flag("ch_GroupByBills", true),
                .Details = values.Flag("ch_ShowDetails", true),
                .BySerial = values.Flag("Ch_GroupSn"),
                .Measures = session.Options->ISThereMeasurementUnit,
                .BillFields = FieldsOf(CustomFieldColumns(session, CustomCard::Bill)),
                .LineFields = FieldsOf(CustomFieldColumns(session, CustomCard::Material) +
                                       CustomFieldColumns(session, CustomCard::BillLine))};
    for (int section = 0; section < int(SpecificationColumns.size()); ++section)
        shown.Specifications[section] = (*session.Options).*SpecificationColumns[section].Kept;
    const int sections = session.StorFunctions->GetMatSection().RecordCount();
    plan.Fill = [shown, sections](ReportResult& result, const ReportRows& rows) {
        Fill(result, rows.Main, shown, sections);
    };
    return plan;
}

}  // namespace

ReportUnit BillDetailsReport()
{
    return {.Id = 201, .Name = 138_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
