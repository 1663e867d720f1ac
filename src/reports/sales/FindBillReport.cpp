#include "reports/sales/FindBillReport.h"

#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanConnection.h"
#include "documents/queries/ReadRights.h"
#include "reports/controls/Controls.h"
#include "reports/controls/CustomFieldControls.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lists.h"
#include "reports/controls/Lookups.h"
#include "reports/controls/StockControls.h"
#include "reports/sales/BillSource.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/VoucherOrigin.h"

namespace {

constexpr PeriodControls Dates{
    .From = "DatetimeFrom", .To = "DateTimeTo", .Start = PeriodStart::Today, .Group = "GroupBox2"};
constexpr CurrencyControl Currency;
constexpr BranchControl Branch{.Level = 20};
constexpr DocumentTypesControl BillTypes{.Name = "Frm_bill"};
constexpr auto Client = Lookups::Client.Named("Frame_Acc1").AtLevel(10);
constexpr auto Store = Lookups::Store.Named("Frm_Stor").Reaching(Reach::Itself);
constexpr auto FromStore = Lookups::Store.Named("Frm_FmStor").Captioned(187_tag).Reaching(Reach::Itself);
constexpr auto ToStore = Lookups::Store.Named("frm_toStor").Captioned(188_tag).Reaching(Reach::Itself);
constexpr auto Account = Lookups::Account.Reaching(Reach::Itself);
constexpr auto ClientGroup = Lookups::ClientGroup.Named("Frm_CustGrp");
constexpr auto Delegate = Lookups::Delegate.Named("frm_del").AtLevel(30);
// The box of the bill's reference and number, which both searches open with.
constexpr const char* ReferenceGroup = "GroupBox1";
constexpr const char* ReferenceEdit = "suiNumberEdit1";
constexpr const char* NumberEdit = "suiNumberEdit2";

// The values of ch_GroupBy.
enum Grouping
{
    EachBill = 1,
    BillType,
    ByClient,
    ByDay,
    PayKind,
    ByBranch,
    ByUser,
    // Of deliveries only.
    ByDriver,
    ByCity,
    ByStreet,
    ByRegion,
};

// The values of ch_OrderBy.
enum Order
{
    TypeAndNumber = 1,
    TypeOnly,
    DayAndBill,
    ClientName,
    TypeAndReference,
};

constexpr int AnyVatState = -1;
constexpr RangeControls Total = BillTotalRange.AtLevel(30);
constexpr int Undelivered = 1;
constexpr int Delivered = 2;
constexpr int DeliveryOrder = 2;  // the operation kind of bills that go out for delivery

constexpr auto DeliveryClient = Lookups::Client.Searching(SearchTag::ClientsAdvanced).AtLevel(20);
constexpr auto DeliveryClientGroup = Lookups::ClientGroup.Captioned(136_tag);

// A part of the delivery address.
struct AddressPart
{
    int Grouping;
    const char* Frame;
    const char* Alias;
    int Index;
};
constexpr std::array<AddressPart, 3> AddressParts{{{ByCity, "frm_city", "Client_city", 0},
                                                   {ByStreet, "frm_street", "Client_street", 1},
                                                   {ByRegion, "frm_region", "Client_region", 2}}};

void AddGroupingAndOrder(ReportForm& form, QList<ReportChoice> groupings)
{
    if (form.Session.Branch->IsThereBranches())
        groupings.append({61_tag, ByBranch});
    GroupByList.Add(form, form.Items(groupings, {EachBill}));
    form.OpenGroup("GroupBox30", GroupLayout::Box);
    form.List("ch_OrderBy", 1364_tag,
              form.Items({{165_tag, TypeAndNumber},
                          {178_tag, TypeOnly},
                          {24_tag, DayAndBill},
                          {134_tag, ClientName},
                          {107_tag, TypeAndReference}},
                         {TypeAndNumber}));
    form.CloseGroup();
}

const QList<ReportChoice> BillGroupings{{165_tag, EachBill}, {178_tag, BillType}, {134_tag, ByClient},
                                        {24_tag, ByDay},     {177_tag, PayKind},  {60_tag, ByUser}};

void AddReferenceAndNumber(ReportForm& form)
{
    form.OpenGroup(ReferenceGroup, GroupLayout::TwoEdits);
    form.Text(ReferenceEdit, 107_tag);
    form.Integer(NumberEdit, 176_tag, 0, {.Level = 5});
    form.CloseGroup();
}

void Form(ReportForm& form)
{
    Tu_session& session = form.Session;
    form.Page("TabSheet1", 133_tag);
    form.Json.AddBooleanVariable("JustPosBills", false);
    form.Json.AddIntegerVariable("BTIO", 0);
    Dates.Add(form);
    AddReferenceAndNumber(form);
    Client.Add(form);
    Store.Add(form);
    AddPayKindList(form);
    AddPayMethodList(form);
    form.Text("EAcc_Notes", 105_tag);
    AddGroupingAndOrder(form, BillGroupings);

    form.Page("TabSheet5", 141_tag);
    BillTypes.Add(form);
    BillSourceControl::Add(form);

    form.Page("TabSheet2", 143_tag);
    form.OpenGroup("GroupBox10", GroupLayout::Stacked, 186_tag);
    ReceiptDateControls.Add(form);
    form.CloseGroup();
    Total.Add(form);
    BillNumberRange.Add(form);
    form.CheckBox("CHNo_Bond", 183_tag);
    form.CheckBox("Ch_NoStorEffect", 182_tag);
    TransferControls::Add(form);
    form.List(
        "cb_billvatstat", "VAT",
        form.Items({{7937_tag, AnyVatState}, {3754_tag, 0}, {3755_tag, 1}, {3756_tag, 2}, {431_tag, 3}}, {AnyVatState}),
        {.Visible = session.Options->EnableVat});
    form.Integer("Edt_Tbid", 184_tag);
    AddOperationKindList(form);

    form.Page("TabSheet3", 189_tag);
    FromStore.Add(form);
    ToStore.Add(form);
    Lookups::User.Add(form);
    Lookups::Waiter.Add(form);
    Account.Add(form);
    Lookups::Driver.Add(form);
    Lookups::CostCentre.Add(form);
    ClientGroup.Add(form);
    Lookups::PointOfSale.Add(form);
    Delegate.Add(form);
    Currency.Add(form);
    Branch.Add(form);
    TargetBranchControl.Add(form);

    form.Page("TabCustomFields", 194_tag);
    AddCustomFieldFilters(form, CustomCard::Bill);
}

// The bills that went out for delivery, with their drivers and delivery addresses.
void DeliveryForm(ReportForm& form)
{
    Tu_session& session = form.Session;
    form.Page("TabSheet1", 133_tag);
    form.Json.AddBooleanVariable("JustPosBills", false);
    form.Json.AddIntegerVariable("BTIO", 0);
    Dates.Add(form);
    AddReferenceAndNumber(form);
    Lookups::Driver.Add(form);
    Lookups::User.Add(form);
    form.List("Cb_OrderStat", 4772_tag, form.Items({{7937_tag, 0}, {8349_tag, Undelivered}, {6471_tag, Delivered}}));
    AddPayKindList(form);
    AddPayMethodList(form);
    form.Text("EAcc_Notes", 105_tag);
    AddGroupingAndOrder(
        form, BillGroupings + QList<ReportChoice>{
                                  {191_tag, ByDriver}, {628_tag, ByCity}, {627_tag, ByStreet}, {625_tag, ByRegion}});

    form.Page("TabSheet_Client", 134_tag);
    DeliveryClient.Add(form);
    DeliveryClientGroup.Add(form);
    AddAddressFrames(form);

    form.Page("TabSheet5", 141_tag);
    BillTypes.Add(form);
    const bool posted = session.Options->AutoPostPosBills;
    form.List("cb_BillSource", 2504_tag, Selecting(FillBillSourceList(form), {posted ? 0 : 1}), {.Visible = !posted});

    form.Page("TabSheet3", 189_tag);
    FromStore.Add(form);
    ToStore.Add(form);
    Lookups::Waiter.Add(form);
    Account.Add(form);
    Store.Add(form);
    Lookups::CostCentre.Add(form);
    Lookups::PointOfSale.Add(form);
    Delegate.Add(form);
    Currency.Add(form);
    Branch.Add(form);
    TargetBranchControl.Add(form);

    form.Page("TabCustomFields", 194_tag);
    AddCustomFieldFilters(form, CustomCard::Bill);
    // Of the bill search, whose plan this one shares.
    form.Lacks({"CHNo_Bond", "DRFrom", "to_RDate", "Edt_Tbid", "cb_AccTransferStat", "cb_StorTransferStat",
                "edt_FrmBillTid", "edt_ToBillTid", "edt_frmVal", "edt_toval"});
}

struct BillChoice
{
    BillChoice(const ReportValues& values, bool delivery) : Tables(values), Delivery(delivery)
    {
        for (int grouping = EachBill; grouping <= ByRegion; ++grouping)
            Groupings[grouping] = GroupByList.By(values, grouping);
        OrderBy = values.Integer("ch_OrderBy", TypeAndNumber);
        // The delivery form has neither the tick box nor the VAT state.
        NoStoreEffect = !delivery && values.Flag("Ch_NoStorEffect");
        VatState = delivery ? AnyVatState : values.Integer("cb_billvatstat", AnyVatState);
        StoreFilter = Store.Read(values) || FromStore.Read(values) || ToStore.Read(values) || NoStoreEffect ||
                      values.Integer("cb_StorTransferStat") != 0;
    }

    bool By(int grouping) const { return Groupings[grouping]; }

    BillTables Tables;
    bool Delivery;
    std::array<bool, ByRegion + 1> Groupings{};
    int OrderBy = TypeAndNumber;
    bool StoreFilter = false;
    bool NoStoreEffect = false;
    int VatState = AnyVatState;
};

// The payment types, each with its column.
struct PaymentColumn
{
    int Id;
    QString Name;
    QString Field;
};

QList<PaymentColumn> PaymentColumns(const Tu_session& session)
{
    QList<PaymentColumn> columns;
    for (const Row& row : session.Connection->Query(GetPayTypesSql(session, false, 0)))
        columns.append({row["pt_id"].AsInteger(), row["pt_name"].AsString(),
                        QStringLiteral("Cnst_Pt_%1").arg(columns.size() + 1)});
    return columns;
}

// The conditions on a bill that the store lines and the list share.
Sql BillConditions(const ReportValues& values, const BillChoice& choice)
{
    const Tu_session& session = values.Session;
    Sql sql = GetCustomFieldsConditionByCat(values);
    if (choice.VatState != AnyVatState)
        sql += Sql("and bill.bill_vatstat = {}", choice.VatState);
    if (const int direction = values.Integer("BTIO"))
        sql += Sql("and bill_type.BType_iO = {}", direction);
    const DateRange received = ReceiptDateControls.Read(values);
    if (!received.From.IsZero())
        sql += Sql("and date(bill.Bill_CheckTime) >= {} and bill_type.btype_showRdate = 'Y'", DateToSql(received.From));
    if (!received.To.IsZero())
        sql += Sql("and date(bill.Bill_CheckTime) <= {} and bill_type.btype_showRdate = 'Y'", DateToSql(received.To));
    sql += Dates.Read(values).Where("bill.Movement_Date");
    if (const QString notes = values.Text("EAcc_Notes"); !notes.isEmpty())
        sql += Sql("and bill.Notes like {}", SqlLikeStr(notes));
    sql += SqlIf(values.Flag("CHNo_Bond"), "and bill.Bill_Bonds_ID = 0");
    sql += Lookups::CostCentre.Read(values).Where("bill.cc_id");
    if (const QString reference = values.Text(ReferenceEdit); !reference.isEmpty())
        sql += Sql("and bill.R_ID = {}", reference);
    sql += WherePayKind(values) + WherePayMethod(values);
    sql += BillTypes.Where(values, "bill_type.BType_ID");
    if (const int pos = values.Integer(Lookups::PointOfSale.Name))
        sql += Sql("and bill.Pos_id = {}", pos);
    sql += SqlIf(values.Flag("JustPosBills"), "and bill.Pos_id != 0");
    if (const int number = values.Integer(NumberEdit))
        sql += Sql("and bill.bill_tid = {}", number);
    sql += BillNumberRange.Where(values, "bill.bill_tid");
    if (const int user = values.Integer(Lookups::User.Name))
        sql += Sql("and bill.User_ID = {}", user);
    sql += choice.Delivery ? Sql("and bill.Operation_Kind = {}", DeliveryOrder) : WhereOperationKind(values);
    if (const int account = values.Integer(Account.Name))
        sql += Sql(R"(and bill.Bill_ID in (select acc_bonds.Bn_OrginId
                                           from acc_moneymoves join acc_bonds on acc_bonds.Bn_Id = acc_moneymoves.MM_Bn_Id
                                           where acc_bonds.Bn_Orgin2 = {} and acc_moneymoves.MM_Acc_Id = {}))",
                   VoucherOrigin::Bill, account);
    if (const int delegate = values.Integer(Delegate.Name))
        sql += Sql("and bill.Del_id = {}", delegate);
    sql += (choice.Delivery ? DeliveryClientGroup : ClientGroup).Read(values).Where("client.ID_GROUP");
    sql += Branch.Read(values).Where("bill.bill_brid");
    sql += TargetBranchControl.Read(values).Where("bill.bill_tobrid");
    return sql + RightsConditions(session, {RowsOf::Bills}) + WholeBillConditions(session, "bill", choice.Tables.Lines);
}

// Makes the table of the bills that have a line of the chosen stores.
Sql StoreLines(const ReportValues& values, const BillChoice& choice)
{
    Sql sql(R"(select bill.Bill_ID, max(bill_type.BType_autoeffectstor <> 'Y' and bill_type.BType_Has_Store = 1
                                        and bill_detail.Store_From_ID + bill_detail.Store_To_ID = 0) as SotrNotranfers
               from {} join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
               join {} on bill_detail.Bill_ID = bill.Bill_ID
               left join client on client.Client_ID = bill.Client_ID
               where bill.Bill_ID > 0)",
            choice.Tables.Bills, choice.Tables.Lines);
    sql += BillConditions(values, choice);
    if (const IdFilter store = Store.Read(values))
        sql += store.WhereAny({"bill_detail.Store_From_ID", "bill_detail.Store_To_ID"});
    sql += FromStore.Read(values).Where("bill_detail.Store_From_ID");
    sql += ToStore.Read(values).WhereAny({"bill_detail.Store_To_ID", "bill_detail.bd_delvtostor"});
    sql += SqlIf(choice.NoStoreEffect, "and bill_detail.Store_From_ID + bill_detail.Store_To_ID = 0");
    return sql + "group by bill.Bill_ID";
}

// A payment's value in the currency of its bill.
constexpr SqlConstant PaymentInBillCurrency =
    "if(bill_paymentsdet.bp_curid = bill.Cur_Id, bill_paymentsdet.bp_val, "
    "bill_paymentsdet.bp_val * bill_paymentsdet.bp_cur_equal / bill.Cur_Equal)";

Sql BillList(const ReportValues& values, const BillChoice& choice, const ReportCurrency& currency,
             const QList<PaymentColumn>& payments)
{
    const Tu_session& session = values.Session;
    const int digits = session.Options->COUNT_AFTER_COMMA_PRICE;
    const bool insurance = session.Options->EnableInsurance;
    const Sql total = session.StorFunctions->CorrectBilltotalPrivilage();
    const Sql insured = insurance ? Sql("bill.bill_insval") : Sql("0");
    const Sql paid = PaymentInBillCurrency;

    QList<Sql> columns{
        "bill.Bill_ID",
        "bill.Bill_Type_ID",
        "bill.Movement_Date",
        "bill.Bill_No",
        "if(acc_bonds.bond_type_id = 0, ifnull(acc_bonds.bn_series, 0), acc_bonds.Bn_Origin) as Bill_Bonds_ID",
        Sql("{} as BType_Name", session.NameColumn("bill_type.BType_Name", "bill_type.BType_EName")),
        "client.Client_ID",
        Sql("{} as Client_Name", session.NameColumn("client.Client_Name", "client.Client_EName")),
        "client.Client_F_Name",
        "client.Client_Acc_ID",
        "bill_type.BType_iO",
        "bill.bill_tid",
        "bill.bill_cdatetime",
        Sql("{} as total", total),
        Sql("{} as converted", currency.OfBill(total)),
        "currency.cur_code",
        Sql("if(bill.Pay_Type = 'Y', {}, {}) as pT", session.Text(351_tag), session.Text(2135_tag)),
        Sql("{} as User", TBC_user::ShownNameColumn(session)),
        "bill.r_id",
        "bill.Cur_Id",
        "bill.Cur_Equal",
        "cb_CurEqaul",
        Sql("{} as optype", session.StorFunctions->Get_Sql_OperationKindName()),
        "if(bill_type.btype_showRdate = 'Y', date(bill.Bill_CheckTime), null) as Bill_CheckTime",
        Sql("{} as CC_Name", session.NameColumn("acc_costcenter.CC_Name", "acc_costcenter.CC_eName")),
        "bill.Notes",
        Sql("{} as br_name", BranchNameSql(values)),
        "bill.Pay_Type",
        "bill.User_ID",
        "bill.bill_brid",
        "(bill_type.BType_autogeneratebn <> 'Y' and bill_type.BType_Has_Bond = 1 and bill.Bill_Bonds_ID = 0) "
        "as BondNotranfers",
    };
    if (choice.Delivery) {
        columns << Sql("{} as driver_name", session.NameColumn("driver.driver_name", "driver.driver_ename"))
                << "driver.driver_id as Driver_ID"
                << "client.Client_Mobile" << Sql("{} as Client_Addressdetails", GetDeliveryAddressPartSql(3))
                << "bill_delivery.Bdel_requestdatetime"
                << "bill_delivery.Bdel_Deliverdatetime"
                << "bill_delivery.Bdel_Delivereddatetime";
        for (const AddressPart& part : AddressParts)
            columns << Sql("{} as {}", GetDeliveryAddressPartSql(part.Index), Identifier(part.Alias));
    } else {
        columns << "tb.TB_Code";
    }
    // A cash bill without payment lines was paid at once, in the first kind.
    for (const PaymentColumn& payment : payments) {
        Sql value("if(bill_paymentsdet.bp_type = {}, {}, 0)", payment.Id, TDc_Functions::RoundValSql(paid, digits));
        if (&payment == &payments.first())
            value = Sql("if(bill_paymentsdet.bp_type is null, if(bill.Pay_Type = 'Y', {} - {}, 0), {})", total, insured,
                        value);
        columns << Sql("sum({}) as {}", value, Identifier(payment.Field));
    }
    columns << Sql(
        R"(if(bill.Pay_Type = 'N',
                         {}, 0) as bill_laterval)",
        TDc_Functions::RoundValSql(
            Sql("{} - {} - sum(if(bill_paymentsdet.bp_type is null, bill.Payment_Val, {}))", total, insured, paid),
            digits));
    if (insurance && !choice.Delivery)
        columns << "bill.bill_insval";
    if (choice.StoreFilter)
        columns << "bill_stores.SotrNotranfers";

    Sql sql(R"(select {} from {}
               join bill_type on bill_type.BType_ID = bill.Bill_Type_ID {}
               left join acc_costcenter on acc_costcenter.CC_Id = bill.cc_id
               join currency on currency.Cur_id = bill.Cur_Id)",
            Sql::Join(columns), choice.Tables.Bills, currency.Join("bill.Movement_Date"));
    if (values.Integer(Lookups::Waiter.Name))
        sql += Sql("join {} on add_tb.Bill_id = bill.Bill_ID", choice.Tables.Tables);
    if (choice.Delivery)
        sql += Sql(R"(left join {} on bill_delivery.bdel_Billid = bill.Bill_ID
                      left join driver on driver.driver_id = bill_delivery.Bdel_DriverId)",
                   choice.Tables.Deliveries);
    else if (values.Integer(Lookups::Driver.Name))
        sql += Sql("join {} on bill_delivery.bdel_Billid = bill.Bill_ID", choice.Tables.Deliveries);
    sql += SqlIf(choice.StoreFilter, "join bill_stores on bill_stores.Bill_ID = bill.Bill_ID");
    sql += Sql(R"(left join {} on bill_paymentsdet.bp_bill_id = bill.Bill_ID
                  left join client on client.Client_ID = bill.Client_ID
                  left join acc_bonds on acc_bonds.Bn_Id = bill.Bill_Bonds_ID
                  left join tb on tb.TB_ID = bill.TB_ID
                  left join user_permissions on user_permissions.User_Permissions_ID = bill.User_ID
                  left join comp_branchs on comp_branchs.br_id = bill.bill_brid
                  where bill_type.BType_ID <> -5)",
               choice.Tables.Payments);
    if (const int waiter = values.Integer(Lookups::Waiter.Name))
        sql += Sql("and add_tb.garcon_id = {}", waiter);
    if (const int client = values.Integer((choice.Delivery ? DeliveryClient : Client).Name))
        sql += Sql("and client.Client_ID = {}", client);
    if (choice.Delivery) {
        if (const QString country = values.Text("frm_country"); !country.isEmpty())
            sql += Sql("and client.Client_country = {}", country);
        for (const AddressPart& part : AddressParts) {
            if (const QString text = values.Text(part.Frame); !text.isEmpty())
                sql += Sql("and {} = {}", GetDeliveryAddressPartSql(part.Index), text);
        }
        const int state = values.Integer("Cb_OrderStat");
        sql += SqlIf(state == Undelivered, "and bill_delivery.Bdel_Delivereddatetime is null");
        sql += SqlIf(state == Delivered, "and bill_delivery.Bdel_Delivereddatetime is not null");
    }
    if (const int driver = values.Integer(Lookups::Driver.Name))
        sql += Sql("and bill_delivery.Bdel_DriverId = {}", driver);
    if (const int table = values.Integer("Edt_Tbid"))
        sql += Sql("and tb.TB_Code = {}", QString::number(table));
    sql += BillConditions(values, choice);
    sql += "group by bill.Bill_ID";

    QList<Sql> having;
    if (const Extended from = Total.ReadFrom(values); from > 0)
        having << Sql("total >= {}", from);
    if (const Extended to = Total.ReadTo(values); to > 0)
        having << Sql("total <= {}", to);
    if (const int state = values.Integer("cb_StorTransferStat"))
        having << (state == 1 ? Sql("SotrNotranfers != 1") : Sql("SotrNotranfers = 1"));
    if (const int state = values.Integer("cb_AccTransferStat"))
        having << (state == 1 ? Sql("BondNotranfers != 1") : Sql("BondNotranfers = 1"));
    return sql + Clause("having", AllOf(having));
}

// The bill's own value converted, as the list keeps it.
Sql Converted(const ReportCurrency& currency, const char* field)
{
    return TBc_StorFunctions::CorrectBillValForCurrency(currency.Id, currency.Rate, Sql("{}", Identifier(field)),
                                                        {.BillCurId = "Cur_Id", .BillCurEqaul = "Cur_Equal"});
}

Sql Rows(const BillChoice& choice, const ReportCurrency& currency, const QList<PaymentColumn>& payments, bool insurance)
{
    Sql sql;
    if (choice.By(EachBill)) {
        sql = "select * from bill_list";
    } else {
        // Summed by anything but the type, what went out adds and what came in takes away.
        const Sql sign = SqlIf(!choice.By(BillType), " * -BType_iO");
        QList<Sql> columns{"0 as Bill_ID",   "Bill_Type_ID",
                           "Movement_Date",  "Bill_No",
                           "Bill_Bonds_ID",  "BType_Name",
                           "Client_ID",      "Client_Name",
                           "Client_F_Name",  "Client_Acc_ID",
                           "BType_iO",       "bill_tid",
                           "bill_cdatetime", Sql("sum(converted{}) as total", sign)};
        if (insurance && !choice.Delivery)
            columns << Sql("sum({}{}) as bill_insval", Converted(currency, "bill_insval"), sign);
        if (choice.Delivery)
            columns << "Client_Mobile"
                    << "driver_name"
                    << "Client_city"
                    << "Client_street"
                    << "Client_region"
                    << "Client_Addressdetails";
        else
            columns << "TB_Code";
        columns << "cur_code"
                << "pT"
                << "User"
                << "r_id"
                << "Cur_Id"
                << "Cur_Equal"
                << "optype"
                << "Bill_CheckTime"
                << "CC_Name"
                << "Notes";
        for (const PaymentColumn& payment : payments)
            columns << Sql("sum({}{}) as {}", Converted(currency, qPrintable(payment.Field)), sign,
                           Identifier(payment.Field));
        columns << Sql("sum({}{}) as bill_laterval", Converted(currency, "bill_laterval"), sign) << "br_name";
        const GroupKey keys[] = {{BillType, "Bill_Type_ID"}, {ByClient, "Client_ID"}, {ByDriver, "Driver_ID"},
                                 {ByDay, "Movement_Date"},   {PayKind, "Pay_Type"},   {ByBranch, "bill_brid"},
                                 {ByUser, "User_ID"},        {ByCity, "Client_city"}, {ByStreet, "Client_street"},
                                 {ByRegion, "Client_region"}};
        sql = Sql("select {} from bill_list", Sql::Join(columns)) +
              Clause("group by",
                     Sql::Join(GroupingControl::Keys(keys, [&](int grouping) { return choice.By(grouping); })));
    }
    switch (choice.OrderBy) {
    case TypeAndNumber:
        return sql + "order by Bill_Type_ID, bill_tid";
    case TypeOnly:
        return sql + "order by Bill_Type_ID";
    case DayAndBill:
        return sql + "order by Movement_Date, Bill_ID";
    case ClientName:
        return sql + "order by Client_Name";
    case TypeAndReference:
        return sql + "order by Bill_Type_ID, r_id";
    }
    return sql;
}

ReportColumns Columns(const ReportValues& values, bool delivery)
{
    const Tu_session& session = values.Session;
    const BillChoice choice(values, delivery);
    const auto by = [&](int grouping) { return choice.By(EachBill) || choice.By(grouping); };
    const bool eachBill = choice.By(EachBill);
    const bool anyRDate =
        eachBill &&
        session.Connection->Query("select 1 from bill_type where btype_showRdate = 'Y' limit 1").RecordCount() > 0;
    ReportColumns columns;
    if (delivery) {
        columns = {
            KeyColumn("Bill_ID"),
            KeyColumn("SotrNotranfers"),
            TextColumn("bill_tid", 176_tag).AtLevel(5).ShowIf(eachBill),
            TextColumn("r_id", 107_tag).AtLevel(5).Hidden().ShowIf(eachBill),
            TextColumn("BType_Name", 178_tag).AtLevel(5).Hidden().CheckedList().ShowIf(by(BillType)),
            TextColumn("br_name", 61_tag)
                .AtLevel(30)
                .Hidden()
                .CheckedList()
                .ShowIf(session.Branch->IsThereBranches() && by(ByBranch)),
            TextColumn("bill_cdatetime", 531_tag).AtLevel(5).Hidden().ShowIf(eachBill),
            TextColumn("Bdel_requestdatetime", 217_tag).ShowIf(eachBill),
            TextColumn("Bdel_Deliverdatetime", QString(session.Text(219_tag) + " (" + session.Text(191_tag) + ")"))
                .ShowIf(eachBill),
            TextColumn("Bdel_Delivereddatetime", 218_tag).ShowIf(eachBill),
            DateColumn("Movement_Date", 352_tag).AtLevel(5).Hidden().ShowIf(by(ByDay)),
            TextColumn("Client_Name", 220_tag).ShowIf(by(ByClient)),
            TextColumn("Client_Mobile", 2655_tag).Hidden().ShowIf(by(ByClient)),
            TextColumn("Client_city", 628_tag).ShowIf(by(ByCity)),
            TextColumn("Client_street", 627_tag).ShowIf(by(ByStreet)),
            TextColumn("Client_region", 625_tag).ShowIf(by(ByRegion)),
            TextColumn("Client_Addressdetails", 624_tag).ShowIf(eachBill),
            TextColumn("driver_name", 191_tag).ShowIf(by(ByDriver)),
            AmountColumn("total", 3037_tag).AtLevel(5),
            TextColumn("cur_code", 135_tag).AtLevel(20).Hidden().CheckedList().ShowIf(eachBill),
            TextColumn("pT", 177_tag).AtLevel(20).CheckedList().ShowIf(by(PayKind)),
            TextColumn("User", 60_tag).CheckedList().ShowIf(by(ByUser)),
            TextColumn("optype", 193_tag).Hidden().CheckedList().ShowIf(eachBill),
            TextColumn("Bill_CheckTime", 186_tag).ShowIf(anyRDate),
            TextColumn("CC_Name", 43_tag).Hidden().CheckedList().ShowIf(eachBill),
            TextColumn("Notes", 105_tag).AtLevel(5).ShowIf(eachBill),
        };
    } else
        columns = {
            KeyColumn("Bill_ID"),
            KeyColumn("SotrNotranfers"),
            TextColumn("bill_tid", 176_tag).AtLevel(5).ShowIf(eachBill),
            TextColumn("r_id", 107_tag).ShowIf(eachBill),
            TextColumn("BType_Name", 178_tag).AtLevel(5).CheckedList().ShowIf(by(BillType)),
            TextColumn("br_name", 61_tag)
                .AtLevel(30)
                .CheckedList()
                .ShowIf(session.Branch->IsThereBranches() && by(ByBranch)),
            TextColumn("bill_cdatetime", 531_tag).ShowIf(eachBill),
            DateColumn("Movement_Date", 352_tag).AtLeast(5).ShowIf(by(ByDay)),
            TextColumn("Client_Name", 220_tag).ShowIf(by(ByClient)),
            TextColumn("Bill_Bonds_ID", 151_tag).ShowIf(eachBill),
            AmountColumn("total", 3037_tag).AtLevel(5),
            TextColumn("cur_code", 135_tag).AtLevel(20).CheckedList().ShowIf(eachBill),
            TextColumn("pT", 177_tag).AtLevel(20).CheckedList().ShowIf(by(PayKind)),
            TextColumn("User", 60_tag).CheckedList().ShowIf(by(ByUser)),
            TextColumn("TB_Code", 1787_tag).ShowIf(eachBill),
            TextColumn("optype", 193_tag).CheckedList().ShowIf(eachBill),
            TextColumn("Bill_CheckTime", 186_tag).ShowIf(anyRDate),
            TextColumn("CC_Name", 43_tag).CheckedList().ShowIf(eachBill),
            TextColumn("Notes", 105_tag).ShowIf(eachBill),
            AmountColumn("bill_insval", 380_tag).ShowIf(session.Options->EnableInsurance),
        };
    const QList<PaymentColumn> payments = PaymentColumns(session);
    for (const PaymentColumn& payment : payments)
        columns << AmountColumn(payment.Field, &payment == &payments.first() ? Caption(351_tag) : payment.Name);
    columns << AmountColumn("bill_laterval", 4943_tag);
    return columns;
}

ReportPlan Plan(const ReportValues& values, bool delivery)
{
    const Tu_session& session = values.Session;
    const BillChoice choice(values, delivery);
    const ReportCurrency currency = Currency.Read(values);
    const QList<PaymentColumn> payments = PaymentColumns(session);

    ReportPlan plan;
    if (choice.StoreFilter)
        plan.Table("bill_stores", StoreLines(values, choice));
    plan.Table("bill_list", BillList(values, choice, currency, payments));
    plan.Select = Rows(choice, currency, payments, session.Options->EnableInsurance);
    const auto signedBy = [&](SqlConstant direction) {
        return Sql("sum(converted * -BType_iO * (BType_iO = {}))", Sql(direction));
    };
    plan.Second = Sql(R"(select sum(converted * -BType_iO) as totalBill, {} as totalinBill, {} as totalOutBill,
                                sum(converted * (BType_iO = 0)) as totalExBill, count(*) as CountBill,
                                sum(BType_iO = 1) as CountinBill, sum(BType_iO = -1) as CountoutBill,
                                sum(BType_iO = 0) as CountexBill
                         from bill_list)",
                      signedBy("1"), signedBy("-1"));
    plan.Fill = [](ReportResult& result, const ReportRows& rows) {
        // The time of writing is a text, in the company's date and time pictures as the report's other days are.
        const auto written = [&](const Row& row, QJsonObject& cells) {
            if (cells.contains("bill_cdatetime"))
                cells["bill_cdatetime"] = result.Session.Functions->DateTime2Str(row["bill_cdatetime"].AsDateTime());
        };
        result.QryRepToJsonByCol(rows.Main, {.addtotalssumtojson = false, .generalpro = written});
        const Row totals = rows.Second.RowAt(0);
        const std::array<std::pair<const char*, Tag>, 4> sums{
            {{"totalBill", 7267_tag}, {"totalinBill", 200_tag}, {"totalOutBill", 201_tag}, {"totalExBill", 199_tag}}};
        for (const auto& [name, caption] : sums)
            result.AddTotal(name, caption, totals[name].AsFloat());
        // Each count names the bills that it counts: all, those in, those out and those of neither direction.
        const std::array<std::pair<const char*, Tag>, 4> counts{
            {{"CountBill", 198_tag}, {"CountinBill", 3557_tag}, {"CountoutBill", 9240_tag}, {"CountexBill", 9241_tag}}};
        for (const auto& [name, caption] : counts)
            result.AddCount(name, caption, totals[name].AsInteger());
    };
    return plan;
}

}  // namespace

ReportUnit FindBillReport()
{
    return {.Id = 42,
            .Name = 173_tag,
            .Form = Form,
            .Columns = [](const ReportValues& values) { return Columns(values, false); },
            .Plan = [](const ReportValues& values) { return Plan(values, false); },
            .ScreenControls = Dates.Names() +
                              QStringList{ReferenceGroup, ReferenceEdit, NumberEdit, Total.Group, Total.From, Total.To,
                                          BillNumberRange.From, BillNumberRange.To, BillTypes.Name, Client.Name,
                                          Delegate.Name, Currency.Name, Branch.Name, Lookups::CostCentre.Name}};
}

ReportUnit FindBillDeliveryReport()
{
    return {.Id = 870,
            .Name = 4771_tag,
            .Form = DeliveryForm,
            .Columns = [](const ReportValues& values) { return Columns(values, true); },
            .Plan = [](const ReportValues& values) { return Plan(values, true); }};
}
