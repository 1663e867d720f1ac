#include "reports/sales/SalesReport.h"

#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanConnection.h"
#include "core/sql/Flags.h"
#include "documents/queries/ReadRights.h"
#include "reports/DateBuckets.h"
#include "reports/controls/CustomFieldControls.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lists.h"
#include "reports/controls/Lookups.h"
#include "reports/controls/StockControls.h"
#include "reports/sales/BillSource.h"
#include "reports/stock/StockLines.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/writers/ClientWriters.h"

namespace {

using namespace SalesGrouping;

constexpr PeriodControls Dates{.Start = PeriodStart::Month};
constexpr CurrencyControl Currency;
constexpr GroupingControl SalesGrouping{.Text = 195_tag, .Group = nullptr};
constexpr BranchControl Branch;
constexpr UnitControl Unit{.Name = "CB_Ut", .Level = 30};
constexpr PeriodLengthControls PeriodLength;
constexpr NoteControls Note{.Group = "Panel3"};
constexpr auto Material = Lookups::Material.AtLevel(20).Multi().WithCompanion("F_MultiSelMat");
constexpr auto Class = Lookups::MaterialClass.AtLevel(20).Multi();
constexpr auto Client = Lookups::Client.AtLevel(20);

constexpr int BillPrices = -1;
constexpr int WithoutGifts = 1;
constexpr int GiftsOnly = 2;

// In the order of the list.
const QList<ReportChoice> GroupingChoices{
    {52_tag, Key::Material},   {165_tag, Key::Bill},           {127_tag, Key::Price},        {501_tag, Key::Unit},
    {53_tag, Key::Class},      {556_tag, Key::Colour},         {557_tag, Key::Size},         {253_tag, Key::Source},
    {558_tag, Key::Percent},   {296_tag, Key::Supplier},       {203_tag, Key::BillType},     {61_tag, Key::Branch},
    {134_tag, Key::Client},    {607_tag, Key::AccountType},    {625_tag, Key::Region},       {627_tag, Key::Street},
    {628_tag, Key::City},      {626_tag, Key::Country},        {136_tag, Key::ClientGroup},  {190_tag, Key::Delegate},
    {43_tag, Key::CostCentre}, {1706_tag, Key::DelegateGroup}, {191_tag, Key::Driver},       {192_tag, Key::Waiter},
    {185_tag, Key::Store},     {193_tag, Key::OperationKind},  {2154_tag, Key::PointOfSale}, {60_tag, Key::User},
};

void Form(ReportForm& form)
{
    Tu_session& session = form.Session;
    const bool hide = form.OneValue;

    form.Page("TabSheet1", 133_tag);
    Material.Add(form);
    Class.Add(form);
    Lookups::MaterialGroup.Add(form);
    Lookups::Store.Add(form);
    Lookups::CostCentre.Captioned(1327_tag).Add(form);
    Currency.Add(form);
    Branch.Add(form);
    form.Page("Tab_MultiMat", 502_tag);
    Material.AddCompanion(form);
    form.Page("Tab_MatSction", 503_tag);
    SectionControls::Add(form);

    form.Page("PageSourcesOptions", 141_tag);
    BillTypesControl.AddTickingSales(form);
    BillSourceControl::Add(form);

    form.Page("TabSheet4", 481_tag);
    SpecificationControls::Add(form);

    form.Page("TabSheet5", 143_tag);
    Lookups::Delegate.Add(form);
    Lookups::DelegateGroup.Add(form);
    Lookups::PointOfSale.Add(form);
    Lookups::User.Add(form);
    form.OpenGroup("Pnl_BillOptions", GroupLayout::TwoEdits);
    AddPayKindList(form);
    form.List("Cb_GiftMat", 5550_tag, Selecting(FillGiftList(form), {0}));
    form.CloseGroup();
    form.List("Frm_BillPrType", 385_tag,
              FillPriceTypeList(
                  form, BillPrices,
                  {.PrType = PriceKindSet::UnitCard, .AddNoPrice = true, .NoPriceCap = form.Session.Text(4276_tag)}));
    Note.Add(form);
    form.CheckBox("Ch_MatCostPR", 518_tag, true, {.Visible = !hide});
    form.CheckBox("ch_showpayments", 1025_tag, false, {.Visible = !hide});
    form.CheckBox("ch_ShowNonStorMoves", 517_tag, false, {.Visible = !hide});
    AddOperationKindList(form);
    TransferControls::Add(form);
    Unit.Add(form);
    form.Time("Dtp_FrmTme", 5253_tag, Now(), {.Level = 20, .Enabled = false});
    form.Time("Dtp_Totime", 812_tag, Now(), {.Level = 20, .Enabled = false});
    form.Page("PageCustomFieldsSearch", 194_tag);
    AddCustomFieldFilters(form, CustomCard::Material);

    form.Page("TabSheet2", 134_tag);
    Client.Add(form);
    Lookups::ClientGroup.Captioned(136_tag).Add(form);
    AddAddressFrames(form);
    form.CheckBox("Ch_withoutClientAccs", 139_tag);
    form.Page("PageCustomFieldsBill", QString(session.Text(41_tag) + " - " + session.Text(194_tag)));
    AddCustomFieldFilters(form, CustomCard::Bill, "Bill");
    form.Page("PageCustomFieldsClient", QString(session.Text(1421_tag) + " - " + session.Text(194_tag)));
    AddCustomFieldFilters(form, CustomCard::Client, "Client");

    form.Page("PageOther", 3526_tag);
    Dates.Add(form, !hide);
    form.OpenGroup("GroupBox2", GroupLayout::Box, 552_tag);
    SalesGrouping.Add(form, form.Items(GroupingChoices, hide ? IdList() : IdList{Key::Class}), !hide);
    form.CheckBox("ch_GroupByPeriod", 2549_tag, false, {.Visible = !hide});
    PeriodLength.Add(form, !hide);
    form.OpenGroup("GroupBox4", GroupLayout::Box);
    form.OpenGroup("GroupBox5", GroupLayout::CheckAndEdit);
    form.CheckBox("ch_Classlevel", 2493_tag, false, {.Visible = !hide});
    form.Integer("Edit_Level", {}, 1, {.Visible = !hide});
    form.CloseGroup();
    form.CloseGroup();
    form.CloseGroup();
}

// Colour, size, source and percent: texts of the card, or specifications of each line.
struct SpecificationKey
{
    int Key;
    const char* CardColumn;
    const char* LineColumn;
    const char* Alias;
    const char* Join;
};
constexpr std::array<SpecificationKey, 4> Specifications{
    {{Key::Colour, "Material_Color", "bd_colorid", "Mcolor", "spec_colour"},
     {Key::Size, "Material_Size", "bd_sizeid", "Msize", "spec_size"},
     {Key::Source, "Material_Source", "bd_Sourceid", "MSource", "spec_source"},
     {Key::Percent, "Material_Percent", "bd_percentid", "MPercent", "spec_percent"}}};

// What the form asks for, read once.
struct SalesChoice
{
    explicit SalesChoice(const ReportValues& values) : Tables(values)
    {
        for (const ReportChoice& choice : GroupingChoices) {
            if (SalesGrouping.By(values, choice.Value))
                Keys.insert(choice.Value);
        }
        if (Keys.contains(Key::Price))
            Keys.insert(Key::Material);
        const Tu_session& session = values.Session;
        Delivery = session.Options->IsThereDelivary;
        ByPeriod = values.Flag("ch_GroupByPeriod");
        PriceType = values.Integer("Frm_BillPrType", BillPrices);
        CostPrices = values.Flag("Ch_MatCostPR", true);
        GiftKind = std::clamp(values.Integer("Cb_GiftMat"), 0, GiftsOnly);
        NonStoreMoves = values.Flag("ch_ShowNonStorMoves");
        for (int section = 0; section < int(Specifications.size()); ++section)
            SpecOnLines[section] = session.StorFunctions->checkMAtSpecificationUse(section);
        if (values.Flag("ch_Classlevel"))
            ClassLevel = std::max(1, values.Integer("Edit_Level", 1));
    }

    bool By(int key) const { return Keys.contains(key); }
    // Quantities in the unit of each line, else in the chosen unit.
    bool PerLineUnit() const { return By(Key::Unit) || By(Key::Price); }
    bool ByAddress(int key) const { return By(key) && !Delivery; }
    bool ByDeliveryAddress(int key) const { return By(key) && Delivery; }

    BillTables Tables;
    QSet<int> Keys;
    bool Delivery = false;
    bool ByPeriod = false;
    int PriceType = BillPrices;
    bool CostPrices = true;
    int GiftKind = 0;
    bool NonStoreMoves = false;
    std::array<bool, 4> SpecOnLines{};
    int ClassLevel = 0;  // the classes are those of this level of the tree; 0 for each material's own
};

// A material's class, or its ancestor at the chosen level of the tree.
Sql ClassOfMaterial(const ReportValues& values, const SalesChoice& choice)
{
    return ClassAtLevel(values.Session, choice.ClassLevel, "material.Material_Class_ID");
}

// A grouping's columns in the statement over the lines, and their names in the final one.
struct KeyColumns
{
    void Add(const Sql& expression, const QString& alias, bool isGroupKey = true)
    {
        Inner << Sql("{} as {}", expression, Identifier(alias));
        Outer << Sql("{}", Identifier("sales_lines", alias));
        if (isGroupKey) {
            InnerGroup << expression;
            Group << Sql("{}", Identifier("sales_lines", alias));
            Aliases << alias;
        } else {
            Names << alias;
        }
    }

    QList<Sql> Inner;
    QList<Sql> InnerGroup;
    QList<Sql> Outer;
    QList<Sql> Group;  // of the final statement
    QStringList Aliases;
    QStringList Names;  // of the other columns, which name the keys
};

Sql AddressPart(const SalesChoice& choice, int key, const char* clientColumn, int deliveryPart)
{
    if (choice.Delivery)
        return Sql("ifnull({}, '')", GetDeliveryAddressPartSql(deliveryPart));
    return Sql("ifnull({}, '')", Identifier("client", clientColumn));
    Q_UNUSED(key);
}

KeyColumns GroupingColumns(const ReportValues& values, const SalesChoice& choice, const DateBuckets* buckets)
{
    const Tu_session& session = values.Session;
    KeyColumns keys;
    if (buckets) {
        keys.Add(buckets->Index(), "datindex");
        keys.Add(buckets->FirstDay(), "frmdate", false);
        keys.Add(buckets->LastDay(), "Todate", false);
    }
    if (choice.By(Key::Bill)) {
        const Sql unseen = UnseenBillClient();
        keys.Add(Sql("if({}, 0, bill.Bill_ID)", unseen), "bill_id");
        keys.Add(Sql("if({}, '', bill.bill_tid)", unseen), "bill_tid", false);
        keys.Add(Sql("if({}, null, bill.Movement_Date)", unseen), "Movement_Date", false);
    }
    if (choice.By(Key::BillType) || choice.By(Key::Bill)) {
        keys.Add("bill_type.BType_ID", "BType_ID");
        keys.Add(session.NameColumn("bill_type.BType_Name", "bill_type.BType_EName"), "BType_Name", false);
        keys.Add("bill_type.BType_iO", "BType_IO", false);
    }
    if (choice.By(Key::Branch)) {
        keys.Add("bill.bill_brid", "bill_brid");
        keys.Add(BranchNameSql(values), "br_name", false);
    }
    if (choice.By(Key::PointOfSale)) {
        keys.Add("bill.Pos_id", "pos_id");
        keys.Add(Sql("ifnull({}, '')", session.NameColumn("pos.POS_Name", "pos.POS_EName")), "pos_name", false);
    }
    if (choice.By(Key::Client)) {
        keys.Add(SeenClientId(), "client_id");
        keys.Add(Sql("ifnull({}, '')", session.NameColumn("client.Client_Name", "client.Client_EName")), "Client_Name",
                 false);
    }
    if (choice.By(Key::AccountType))
        keys.Add(Sql("ifnull({}, '')", ClientAccountKindShown(session, "client_accs.Client_acc_Type")),
                 "Client_acc_Type");
    if (choice.By(Key::Region))
        keys.Add(AddressPart(choice, Key::Region, "Client_region", 2), "Client_region");
    if (choice.By(Key::City))
        keys.Add(AddressPart(choice, Key::City, "Client_city", 0), "Client_city");
    if (choice.By(Key::Country))
        keys.Add("ifnull(client.Client_country, '')", "Client_country");
    if (choice.By(Key::Street))
        keys.Add(AddressPart(choice, Key::Street, "Client_street", 1), "Client_street");
    if (choice.By(Key::ClientGroup)) {
        keys.Add("ifnull(client.ID_GROUP, 0)", "ID_GROUP");
        keys.Add("ifnull(cust_group.Group_Name, '')", "Group_Name", false);
    }
    if (choice.By(Key::Delegate)) {
        keys.Add("ifnull(delegate.del_ID, 0)", "del_ID");
        keys.Add(Sql("ifnull({}, '')", session.NameColumn("delegate.del_Name", "delegate.del_EName")), "del_Name",
                 false);
    }
    if (choice.By(Key::CostCentre)) {
        keys.Add("if(bill_detail.bd_ccid = 0, bill.cc_id, bill_detail.bd_ccid)", "cc_id");
        keys.Add("ifnull(acc_costcenter.CC_Name, '')", "cc_Name", false);
    }
    if (choice.By(Key::DelegateGroup)) {
        keys.Add("ifnull(delegate.del_group_id, 0)", "del_group_id");
        keys.Add("ifnull(del_group.Group_Name, '')", "del_Group_Name", false);
    }
    if (choice.By(Key::User)) {
        keys.Add("ifnull(user_permissions.User_Permissions_ID, 0)", "User_Permissions_ID");
        keys.Add(Sql("ifnull({}, '')", TBC_user::ShownNameColumn(session)), "User", false);
    }
    if (choice.By(Key::Driver)) {
        keys.Add("ifnull(driver.driver_id, 0)", "driver_id");
        keys.Add(Sql("ifnull({}, '')", session.NameColumn("driver.driver_name", "driver.driver_ename")), "driver_name",
                 false);
    }
    if (choice.By(Key::Waiter)) {
        keys.Add("ifnull(garcon.garcon_ID, 0)", "garcon_ID");
        keys.Add(Sql("ifnull({}, '')", session.NameColumn("garcon.garcon_Name", "garcon.garcon_EName")), "garcon_Name",
                 false);
    }
    if (choice.By(Key::Store)) {
        keys.Add("ifnull(storage.Storage_ID, 0)", "Storage_ID");
        keys.Add(Sql("ifnull({}, '')", session.NameColumn("storage.Storage_Name", "storage.Storage_EName")),
                 "Storage_Name", false);
    }
    if (choice.By(Key::OperationKind)) {
        keys.Add("bill.Operation_Kind", "Operation_Kind");
        keys.Add(session.StorFunctions->Get_Sql_OperationKindName(), "optype", false);
    }
    for (int section = 0; section < int(Specifications.size()); ++section) {
        const SpecificationKey& spec = Specifications[section];
        if (!choice.By(spec.Key))
            continue;
        if (choice.SpecOnLines[section]) {
            keys.Add(Sql("{}", Identifier("bill_detail", spec.LineColumn)), QString(spec.Alias) + "id");
            keys.Add(Sql("ifnull({}, '')", session.NameColumn(Sql("{}", Identifier(spec.Join, "msd_name")),
                                                              Sql("{}", Identifier(spec.Join, "msd_ename")))),
                     spec.Alias, false);
        } else {
            keys.Add(Sql("{}", Identifier("material", spec.CardColumn)), spec.Alias);
        }
    }
    if (choice.By(Key::Supplier)) {
        keys.Add(SeenClientId("supplier"), "Material_SupId");
        keys.Add(Sql("ifnull({}, '')", session.NameColumn("supplier.Client_Name", "supplier.Client_EName")), "MSupName",
                 false);
    }
    return keys;
}

// The joins that the chosen groupings and filters need beyond the lines, their bills and stores.
Sql GroupingJoins(const Tu_session& session, const SalesChoice& choice, bool withClient, bool withDelegate,
                  bool withDelivery)
{
    Sql sql;
    sql += SqlIf(withClient, JoinBillClient(session));
    // The account of a client that the user may not see is left out with him.
    sql += SqlIf(choice.By(Key::AccountType), R"(left join client_accs on client_accs.Client_accId = bill.Client_AccId
                                                                     and client_accs.Client_Id = client.Client_ID)");
    sql += SqlIf(choice.By(Key::ClientGroup), "left join cust_group on cust_group.ID = client.ID_GROUP");
    sql += SqlIf(withDelegate, "left join delegate on delegate.del_id = bill.del_id");
    sql += SqlIf(choice.By(Key::DelegateGroup), "left join del_group on del_group.ID = delegate.del_group_id");
    sql += SqlIf(choice.By(Key::CostCentre), "left join acc_costcenter on acc_costcenter.CC_Id = "
                                             "if(bill_detail.bd_ccid = 0, bill.cc_id, bill_detail.bd_ccid)");
    if (withDelivery || choice.By(Key::Driver))
        sql += Sql("left join {} on bill_delivery.bdel_Billid = bill.Bill_ID", choice.Tables.Deliveries);
    sql += SqlIf(choice.By(Key::Driver), "left join driver on driver.driver_id = bill_delivery.Bdel_DriverId");
    if (choice.By(Key::Waiter))
        sql +=
            Sql("left join {} on add_tb.Bill_id = bill.Bill_ID left join garcon on garcon.garcon_ID = add_tb.garcon_id",
                choice.Tables.Tables);
    sql += SqlIf(choice.By(Key::User),
                 "left join user_permissions on user_permissions.User_Permissions_ID = bill.User_ID");
    sql += SqlIf(choice.By(Key::PointOfSale), "left join pos on pos.id = bill.Pos_id");
    sql += SqlIf(choice.By(Key::Branch), "left join comp_branchs on comp_branchs.br_id = bill.bill_brid");
    sql += SqlIf(choice.By(Key::Supplier), JoinMaterialSupplier(session));
    for (int section = 0; section < int(Specifications.size()); ++section) {
        const SpecificationKey& spec = Specifications[section];
        if (choice.By(spec.Key) && choice.SpecOnLines[section])
            sql += Sql("left join mat_specdef {} on {} = {}", Identifier(spec.Join), Identifier(spec.Join, "msd_id"),
                       Identifier("bill_detail", spec.LineColumn));
    }
    return sql;
}

// "and" conditions on the lines: every filter of the form, and the user's limits.
struct LineFilters
{
    Sql Client;
    Sql DelegateGroup;
    Sql Delivery;
    Sql Rest;
};

// The rights on the materials of the lines, and the general conditions on them: of the material's row, or of the
// column given.
Sql MaterialConditions(const Tu_session& session, const Sql& materialColumn)
{
    return RightsConditions(session, {RowsOf::Materials}) +
           session.Functions->AddGeneralMatCondtions({.sqlfieldname = materialColumn});
}

// Without the material's row, the conditions on the materials are left to the table that the lines are joined to.
// The filters on `bill` alone: branch, point of sale, user, client and delegate.
Sql WhereBills(const ReportValues& values)
{
    Sql sql = Branch.Read(values).Where("bill.bill_brid");
    if (const int pos = values.Integer(Lookups::PointOfSale.Name))
        sql += Sql("and bill.Pos_id = {}", pos);
    if (const int user = values.Integer(Lookups::User.Name))
        sql += Sql("and bill.User_ID = {}", user);
    if (const int client = values.Integer(Client.Name)) {
        sql += Sql("and bill.Client_ID = {}", client);
        const int account = values.Extra(Client.Name);
        sql += SqlIf(!values.Flag("Ch_withoutClientAccs", true) && account != 0,
                     Sql("and bill.Client_AccId = {}", account));
    }
    // One delegate, or the several that a caller such as the dashboard chose.
    return sql + Lookups::Delegate.Read(values).Where("bill.del_id");
}

LineFilters Filters(const ReportValues& values, const SalesChoice& choice, bool materialRow)
{
    const Tu_session& session = values.Session;
    LineFilters filters;

    // Client and address.
    const auto text = [&](const char* name) { return values.Text(name); };
    const std::array<std::tuple<const char*, const char*, int>, 3> parts{
        {{"frm_street", "Client_street", 1}, {"frm_region", "Client_region", 2}, {"frm_city", "Client_city", 0}}};
    for (const auto& [frame, column, part] : parts) {
        const QString value = text(frame);
        if (value.isEmpty())
            continue;
        if (choice.Delivery)
            filters.Delivery += Sql("and {} = {}", GetDeliveryAddressPartSql(part), value);
        else
            filters.Client += Sql("and {} = {}", Identifier("client", column), value);
    }
    if (const QString country = text("frm_country"); !country.isEmpty())
        filters.Client += Sql("and client.Client_country = {}", country);
    filters.Client += Lookups::ClientGroup.Read(values).Where("client.ID_GROUP");
    filters.Client += GetCustomFieldsConditionByCat(values, "PageCustomFieldsClient");
    filters.DelegateGroup = Lookups::DelegateGroup.Read(values).Where("delegate.del_group_id");

    Sql& sql = filters.Rest;
    sql += WhereVisible(session, {RowsOf::Bills, RowsOf::BillLines});
    sql += SqlIf(materialRow, MaterialConditions(session, "bill_detail.Process_Material_ID"));
    sql += "and bill.Bill_ID != 0 and bill_detail.Process_Id = 0";
    sql += SqlIf(choice.GiftKind == WithoutGifts, "and bill_detail.Amount != 0");
    sql += SqlIf(choice.GiftKind == GiftsOnly, "and bill_detail.Mat_Gift != 0");
    sql += WhereBills(values);
    sql += TransferControls::WhereStore(values) + TransferControls::WhereAccounts(values);
    sql += Lookups::MaterialGroup.Read(values).Where("bill_detail.Process_Material_ID");
    sql += Lookups::Store.Read(values).Where("storage.Storage_ID");
    sql += Class.Read(values).Where("bill_detail.Process_Material_ID");
    sql += Lookups::CostCentre.Read(values).Where("bill_detail.bd_ccid");
    sql += WhereOperationKind(values) + WherePayKind(values);
    sql += Material.Read(values).Where("bill_detail.Process_Material_ID");
    sql += GetCustomFieldsConditionByCat(values, "PageCustomFieldsBill");
    sql += GetCustomFieldsConditionByCat(values, "PageCustomFieldsSearch");
    sql += Dates.Read(values).Where("bill.Movement_Date");
    if (const DateTime from = values.Time("Dtp_FrmTme"); !from.IsZero())
        sql += Sql("and time(bill.bill_cdatetime) >= {}", TimeToSql(from));
    if (const DateTime to = values.Time("Dtp_Totime"); !to.IsZero())
        sql += Sql("and time(bill.bill_cdatetime) <= {}", TimeToSql(to));
    sql += SectionControls::Where(values);
    sql += SpecificationControls::WhereLine(values);
    sql += BillTypesControl.Where(values, "bill.Bill_Type_ID");
    sql += Note.Read(values).Where({"bill_detail.Acc_Notes"});
    return filters;
}

// The line's direction in the joined store: out of its source, into its target, else that of its bill type.
constexpr SqlConstant StoreSign =
    R"(if(bill_detail.Store_From_ID = 0 and bill_detail.Store_TO_ID = 0, bill_type.BType_iO,
                                        if(storage.Storage_ID = bill_detail.Store_From_ID, -1, 1)))";

Sql StoreJoin(const ReportValues& values, const SalesChoice& choice)
{
    const Sql rights = RightsConditions(values.Session, {{RowsOf::Stores, "storage"}});
    if (!choice.NonStoreMoves)
        return Sql("join storage on (storage.Storage_ID = bill_detail.Store_From_ID "
                   "or storage.Storage_ID = bill_detail.Store_TO_ID) {}",
                   rights);
    // A line without stores takes those of its delivery.
    return Sql(R"(left join storage on (storage.Storage_ID = if(bill_detail.Store_From_ID = 0, bill_detail.bd_delvstor,
                                                                 bill_detail.Store_From_ID)
                                        or storage.Storage_ID = if(bill_detail.Store_TO_ID = 0,
                                                                   if(bill_type.BType_exchange = 'Y', 0,
                                                                      bill_detail.bd_delvtostor),
                                                                   bill_detail.Store_TO_ID)) {})",
               rights);
}

// Joins of the lines beyond those of their bills, materials and stores.
struct SourceJoins
{
    bool ChosenUnit = true;  // the unit chosen for each material, unless quantities are in the unit of each line
    bool Currency = true;    // the rate of the report's currency on the bill's day
    // Only what the filters need: the lines are then those of the report, with the joins that only name or value
    // them left out.
    bool FiltersOnly = false;
    // Without it, the conditions on the lines' materials are those of a table in More.
    bool MaterialRow = true;
    bool LineUnit = true;  // the unit of each line, as `units`
    Sql More;
};

Sql LineSource(const ReportValues& values, const SalesChoice& choice, const ReportCurrency& currency,
               const SourceJoins& joins = {});

// A figure of a line in a unit of the given factor. Most lines are in the material's first unit, of factor 1, and
// keep their figure as it is: the same value as the division gives, which is exact, without its cost.
Sql PerUnit(const Sql& figure, const Sql& factor)
{
    return Sql("if({} = 1, {}, {} / {})", factor, figure, figure, factor);
}

// A line's quantity, its gifts too, signed by its direction; in the unit of the line, or else in the unit chosen for
// its material, whose factor the line's direction and material bring along. The quantity is divided before it is
// signed: the same figure, at a fraction of the cost of dividing the wider product.
struct LineQuantities
{
    // The chosen units are those of the table named.
    explicit LineQuantities(const SalesChoice& choice, const char* chosen = "sales_units")
        : Amount(choice.GiftKind == GiftsOnly ? Sql("0") : Sql("bill_detail.Amount")),
          Gift(choice.GiftKind == WithoutGifts ? Sql("0") : Sql("bill_detail.Mat_Gift")),
          Divisor(choice.PerLineUnit() ? Sql("units.Ut_Equal") : Sql("{}", Identifier(chosen, "factor")))
    {
    }

    Sql Signed(const Sql& quantity) const { return Sql("({} * {})", PerUnit(quantity, Divisor), Sql(StoreSign)); }
    Sql Signed() const { return Signed(Sql("({} + {})", Amount, Gift)); }

    Sql Amount;
    Sql Gift;
    Sql Divisor;
};

// Whether lines all come in (1), all go out (-1), or may do either (0): for each bill type in sales_types, and for
// each material of the types of the third kind in sales_pairs. What came in and what went out are told apart by
// the sign of each bill type and material's sum; where all the lines go one way, that sign is theirs in any sum of
// them, so that only the materials and types of the third kind need sums of their own. Most types go one way, and
// finding that needs one sum for each type instead of one for each type and material.
//
// The lines looked at may be more than those of the report, so long as each has the sign it has there: a type or
// material found to go both ways is then only summed apart when it need not be. Unless lines without stores take
// those of their deliveries, the sign is read off the line's stores, and a line between two stores goes both ways;
// only the bill types and the dates of the form then limit the lines, so that nothing else needs joining.
Sql LineDirections(const ReportValues& values, const SalesChoice& choice, const ReportCurrency& currency,
                   bool perMaterial)
{
    const Sql only = perMaterial ? Sql("join sales_types on sales_types.type_id = bill_type.BType_ID "
                                       "and sales_types.direction = 0")
                                 : Sql();
    const LineQuantities quantities(choice);
    const Sql quantity("({} + {})", quantities.Amount, quantities.Gift);
    // The sign of the unit's factor, or null where it is 0; the chosen unit's factor is that of every line of the
    // material, and is taken in with it.
    const Sql unitSign = choice.PerLineUnit() ? Sql("nullif(sign(units.Ut_Equal), 0) *") : Sql();
    Sql source;
    Sql bit;  // 1 for a line that goes out, 2 for one of no quantity, 4 for one that comes in, 8 for one of no sign
    if (choice.NonStoreMoves) {
        source = LineSource(values, choice, currency,
                            {.ChosenUnit = false, .Currency = false, .FiltersOnly = true, .More = only});
        bit = Sql("ifnull(1 << (sign({}) * {} {} + 1), 8)", quantity, unitSign, Sql(StoreSign));
    } else {
        source =
            Sql(R"(from {} join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
                        join {} on bill_detail.Bill_ID = bill.Bill_ID {} {}
                        where bill.Bill_ID != 0 and bill_detail.Process_Id = 0 {} {})",
                choice.Tables.Bills, choice.Tables.Lines,
                SqlIf(choice.PerLineUnit(), "join units on units.Ut_Id = bill_detail.Unit_ID"), only,
                Dates.Read(values).Where("bill.Movement_Date"), BillTypesControl.Where(values, "bill.Bill_Type_ID"));
        bit = Sql(R"(if(bill_detail.Store_From_ID <> 0 and bill_detail.Store_TO_ID <> 0, 5,
                       ifnull(1 << (sign({}) * {} if(bill_detail.Store_From_ID = 0 and bill_detail.Store_TO_ID = 0,
                                                      bill_type.BType_iO, if(bill_detail.Store_TO_ID = 0, -1, 1)) + 1),
                              8)))",
                  quantity, unitSign);
    }
    const Sql key = perMaterial ? Sql("bill_type.BType_ID as type_id, bill_detail.Process_Material_ID as material_id")
                                : Sql("bill_type.BType_ID as type_id");
    const Sql sums =
        Sql("select {}, bit_or({}) as bits", key, bit) + source +
        Sql("group by {} order by null",
            perMaterial ? Sql("bill_type.BType_ID, bill_detail.Process_Material_ID") : Sql("bill_type.BType_ID"));
    return Sql(R"(select sums.*, case when bits & 8 or bits & 5 = 5 then 0 when bits & 1 then -1 else 1 end as direction
                  from ({}) as sums)",
               sums);
}

// The units chosen for each material, with their names and barcodes, and the direction that their factor gives a
// line: its sign, or 0 where a material has several chosen units. A line counts once for each unit chosen for its
// material, and where there are several its quantity in each is summed apart.
Sql ChosenUnits(const ReportValues& values)
{
    return Sql(R"(select chosen.Ut_Mat_ID as material_id, chosen.Ut_Id as unit_id, chosen.Ut_Equal as factor,
                         chosen.Ut_Name as unit_name, {} as unit_barcode,
                         if(count(*) over (partition by chosen.Ut_Mat_ID) > 1, 0, sign(chosen.Ut_Equal)) as direction
                  from units chosen join material on material.Material_id = chosen.Ut_Mat_ID
                  where true {})",
               UnitBarcodeSql(values, "chosen"), Unit.Where(values, "chosen"));
}

// The direction of a line's bill type and material, and in its chosen unit, whose factor below 0 turns it.
Sql LineDirection(const SalesChoice& choice)
{
    const Sql direction = "ifnull(sales_pairs.direction, sales_types.direction)";
    if (choice.PerLineUnit())
        return direction;
    return Sql("{} * sales_units.direction", direction);
}

// The statements over the lines: one row for each grouping, with its signed sums, apart for each material and bill
// type whose lines may come in or go out. What came in and what went out are told apart by the sign of each row's
// sum, so rows may be summed together where their lines all go one way.
//
// OnePass reads the lines once, with no direction worked out before: it sums each bill type apart, and tells in `bits`
// whether its lines went out (1), had no quantity (2), came in (4) or had no sign (8). Where no row has lines that go
// both ways (5) or of no sign, each row goes one way and the rows are those of the report; otherwise the directions are
// worked out first (sales_types, sales_pairs), and BothWays keeps apart what goes both ways, while OneWay, where no
// bill type or material goes both ways, groups by the direction alone: the same rows, without the wide text key that
// keeps the others apart. OnePass reads the chosen units from sales_factors, and needs none of a factor of 0. A line
// counts once for each unit chosen for its material, and the sums of each unit go together where they go one way.
// The lines' values at their cost prices are what their bills booked for them; without the gifts or of the gifts
// alone, the part of that which the pieces chosen take.
bool ReadsBookedValues(const SalesChoice& choice)
{
    return choice.PriceType == BillPrices && choice.CostPrices;
}

struct LineStatements
{
    // OnePass is OnePassLines and OnePassGroup; a range of bills may come between them, and the rows of such parts
    // are summed by Merge, from sales_parts, into the rows that OnePass gives.
    Sql OnePassLines;
    Sql OnePassGroup;
    Sql Merge;
    Sql BothWays;
    Sql OneWay;

    Sql OnePass() const { return OnePassLines + OnePassGroup; }
};

// Whether the statement over the lines reads more of a material's row than the rights on it, which the chosen
// factors then hold: its class, supplier, texts, custom fields or prices.
bool ReadsMaterialRow(const ReportValues& values, const SalesChoice& choice)
{
    if (choice.PerLineUnit() || choice.By(Key::Material) || choice.By(Key::Class) || choice.By(Key::Supplier) ||
        choice.PriceType != BillPrices)
        return true;
    for (int section = 0; section < int(Specifications.size()); ++section) {
        if (choice.By(Specifications[section].Key) && !choice.SpecOnLines[section])
            return true;
    }
    return !GetCustomFieldsConditionByCat(values, "PageCustomFieldsSearch").IsEmpty() ||
           !SpecificationControls::WhereLine(values).IsEmpty();
}

LineStatements LineSums(const ReportValues& values, const SalesChoice& choice, const ReportCurrency& currency,
                        const KeyColumns& keys)
{
    const Tu_session& session = values.Session;
    const TBc_StorFunctions& stock = *session.StorFunctions;
    const int priceDigits = session.Options->COUNT_AFTER_COMMA_PRICE;
    const LineQuantities quantities(choice);
    const Sql& amount = quantities.Amount;
    const Sql& gift = quantities.Gift;

    // A row's value: the pieces that left, gifts too, at the line's cost or at its net unit price.
    const Sql standardPrice =
        choice.PriceType == BillPrices
            ? Sql()
            : stock.GetStandardPrField(choice.PriceType, {.Currency = {.Id = currency.Id, .Rate = currency.Rate}});
    // A bill in the report's currency keeps its values as they are, without the two divisions of the conversion.
    const auto ofBill = [&](const Sql& billValue) {
        return Sql("if(bill.Cur_Id = {}, {}, {})", currency.Id, billValue, currency.OfBill(billValue));
    };
    Sql value;
    if (choice.PriceType != BillPrices) {
        value = Sql("{} * {}", PerUnit(Sql("({} + {})", amount, gift), "units.Ut_Equal"), standardPrice);
    } else if (ReadsBookedValues(choice)) {
        value = BookedNet(session, currency);
        // Of a line with gifts, the pieces sold take their part of what it booked at the cent, and the gifts the rest,
        // so that the two parts add up to the line, and each row of them to its cells.
        if (choice.GiftKind != 0) {
            const Sql sold = TDc_Functions::RoundValSql(
                Sql("ifnull({} * bill_detail.Amount / nullif(bill_detail.Amount + bill_detail.Mat_Gift, 0), 0)", value),
                currency.Decimals);
            value = choice.GiftKind == WithoutGifts ? sold : Sql("({} - {})", value, sold);
        }
    } else {
        const Sql price = choice.CostPrices ? session.user->CorrectCostPricePrivilage()
                                            : session.user->CorrectPricePrivilage({.GetNetPrice = true});
        value = LineSaleValue(ofBill(price), Sql("({} + {})", amount, gift));
    }
    const Sql sign = Sql(StoreSign);

    // The sums, with the quantities in the chosen units of the table named. What the lines moved in all is the sum
    // of the two (RowQuantity).
    const auto sums = [&](const char* chosen) {
        const LineQuantities quantities(choice, chosen);
        return QList<Sql>{Sql("sum({}) as St_justAmount", quantities.Signed(quantities.Amount)),
                          Sql("sum({}) as St_justgift", quantities.Signed(quantities.Gift))};
    };
    QList<Sql> columns{Sql("sum({} * {}) as St_Value", value, sign),
                       Sql("sum(-bill_type.BType_iO * {}) as RowVat", BookedVat(session, currency))};
    // How the rows of parts of the lines come together: summed, the least of each, or as keys.
    QStringList summed{"St_justAmount", "St_justgift", "St_Value", "RowVat"};
    QStringList least;
    QStringList mergeKeys{"line_type"};
    if (choice.By(Key::BillType)) {
        columns << Sql("sum(if(bill.Pay_Type = 'Y', {} * {}, 0)) as CashVal", value, sign)
                << Sql("sum(if(bill.Pay_Type = 'N', {} * {}, 0)) as LaterVal", value, sign);
        summed << "CashVal"
               << "LaterVal";
    }
    if (session.Options->ISThereMeasurementUnit) {
        columns << Sql("sum(bill_detail.m_count * -1 * {}) as m_count", sign);
        summed << "m_count";
    }
    const Sql direction = LineDirection(choice);
    QList<Sql> group;
    if (choice.By(Key::Material))
        group << "bill_detail.Process_Material_ID";
    if (choice.By(Key::Material)) {
        columns << "bill_detail.Process_Material_ID as material_id";
        mergeKeys << "material_id";
        const bool sections = stock.CheckMatSection();
        for (int section = 1; section <= 6; ++section) {
            const QString field = QStringLiteral("Mat_Col%1").arg(section);
            columns << Sql("min({}) as {}", sections ? TBc_StorFunctions::Get_Sql_MatSecAmt(section, "''") : Sql("''"),
                           Identifier(field));
            least << field;
        }
    }
    if (choice.By(Key::Material) || choice.By(Key::Class)) {
        const Sql classId = ClassOfMaterial(values, choice);
        columns << Sql("{} as Material_Class_ID", classId);
        group << classId;
        mergeKeys << "Material_Class_ID";
    }
    if (choice.PerLineUnit()) {
        columns << "units.Ut_Id as ut_id"
                << "min(units.Ut_Name) as Mat_Unit" << Sql("min({}) as barcode", UnitBarcodeSql(values, "units"));
        group << "units.Ut_Id";
        mergeKeys << "ut_id";
        least << "Mat_Unit"
              << "barcode";
    }
    // The line's prices, as the price grouping shows them: the bill's to the extended digits, and its VAT to the
    // price decimals; with a kind of price, the unit's price of that kind, with neither discount nor addition.
    QList<Sql> prices;
    QList<Sql> priceColumns;
    QStringList priceAliases;
    const auto add = [&](const Sql& rounded, const char* alias) {
        priceColumns << Sql("{} as {}", rounded, Identifier(alias));
        priceAliases << alias;
        prices << rounded;
    };
    const int extendedDigits = session.Functions->GetRoundPRiceExtraDigits();
    const auto addOfBill = [&](const Sql& expression, const char* alias, int digits) {
        add(TDc_Functions::RoundValSql(currency.OfBill(expression), digits), alias);
    };
    if (choice.PriceType != BillPrices) {
        const Sql rounded = TDc_Functions::RoundValSql(standardPrice, priceDigits);
        add(rounded, "MAtProPrice");
        priceColumns << Sql("{} as Mprice", rounded) << "0 as MDiscount"
                     << "0 as MAdd";
        priceAliases << "Mprice"
                     << "MDiscount"
                     << "MAdd";
    } else {
        addOfBill(choice.CostPrices ? Sql("{} ", session.user->CorrectCostPricePrivilage())
                                    : session.user->CorrectPricePrivilage({.GetNetPrice = true}),
                  "MAtProPrice", extendedDigits);
        addOfBill(session.user->CorrectPricePrivilage({.excludeMatVat4ttc = true}), "Mprice", extendedDigits);
        addOfBill(stock.GetBillItemDiscount(), "MDiscount", extendedDigits);
        addOfBill(stock.GetBillItemAdd(), "MAdd", extendedDigits);
    }
    addOfBill(stock.GetBillItemVat(), "Mvat", priceDigits);
    add("bill_type.btype_usettc", "btype_usettc");
    // Lines of a bill type and material that go both ways are summed apart for each branch, unit and set of prices
    // too, whatever the grouping, so that each such sum comes in or goes out; the others by their direction alone.
    // One item of the grouping, so that the direction is worked out once for each line.
    QList<Sql> apart{"bill_type.BType_ID", "bill_detail.Process_Material_ID", "bill.bill_brid"};
    if (choice.By(Key::Price)) {
        columns << priceColumns;
        group << prices;
        mergeKeys << priceAliases;
    } else {
        apart << "units.Ut_Id" << prices;
    }
    if (!choice.PerLineUnit())
        apart << "sales_units.unit_id";
    columns << keys.Inner;
    Sql directions = R"(join sales_types on sales_types.type_id = bill_type.BType_ID
                        left join sales_pairs on sales_pairs.type_id = bill_type.BType_ID
                                             and sales_pairs.material_id = bill_detail.Process_Material_ID)";
    directions +=
        SqlIf(!choice.PerLineUnit(), "join sales_units on sales_units.material_id = bill_detail.Process_Material_ID");
    const Sql select = Sql("select {}", Sql::Join(sums("sales_units") + columns)) +
                       LineSource(values, choice, currency, {.ChosenUnit = false, .More = directions});
    const auto grouped = [&](const Sql& byDirection) {
        return select + Sql("group by {} order by null", Sql::Join(group + QList{byDirection} + keys.InnerGroup));
    };

    // In one pass the lines are read before their chosen units, bill by bill: the units are in memory, and found
    // first they would lead to the lines material by material, each line a lookup of its own.
    const Sql unitSign = choice.PerLineUnit() ? Sql("nullif(sign(units.Ut_Equal), 0)") : Sql("sales_factors.direction");
    const Sql bits("bit_or(ifnull(1 << (sign({} + {}) * {} * {} + 1), 8)) as bits", amount, gift, unitSign, sign);
    // The rows of parts come together by their keys; the other columns of the grouping name them.
    for (const QString& alias : keys.Aliases)
        mergeKeys << alias;
    QList<Sql> merged;
    for (const QString& alias : summed)
        merged << Sql("sum({}) as {}", Identifier(alias), Identifier(alias));
    for (const QString& alias : least)
        merged << Sql("min({}) as {}", Identifier(alias), Identifier(alias));
    for (const QString& alias : keys.Names)
        merged << Sql("min({}) as {}", Identifier(alias), Identifier(alias));
    QList<Sql> mergeGroup;
    for (const QString& alias : mergeKeys) {
        merged << Sql("{}", Identifier(alias));
        mergeGroup << Sql("{}", Identifier(alias));
    }
    merged << "bit_or(bits) as bits";
    const Sql onePassLines =
        Sql("select {}",
            Sql::Join(sums("sales_factors") + columns + QList<Sql>{"bill_type.BType_ID as line_type", bits})) +
        LineSource(values, choice, currency,
                   {.ChosenUnit = false,
                    .MaterialRow = ReadsMaterialRow(values, choice),
                    // What a line booked needs no unit of its own, and every line would look one up.
                    .LineUnit = choice.PerLineUnit() || !ReadsBookedValues(choice),
                    .More = SqlIf(!choice.PerLineUnit(), "straight_join sales_factors on "
                                                         "sales_factors.material_id = "
                                                         "bill_detail.Process_Material_ID")});
    return {.OnePassLines = onePassLines,
            .OnePassGroup =
                Sql("group by {} order by null", Sql::Join(group + QList<Sql>{"bill_type.BType_ID"} + keys.InnerGroup)),
            .Merge =
                Sql("select {} from sales_parts group by {} order by null", Sql::Join(merged), Sql::Join(mergeGroup)),
            .BothWays = grouped(Sql("if({} = 0, concat_ws('/', {}), {})", direction, Sql::Join(apart), direction)),
            .OneWay = grouped(direction)};
}

// Where the lines come from: FROM to the end of WHERE, with every filter of the form.
Sql LineSource(const ReportValues& values, const SalesChoice& choice, const ReportCurrency& currency,
               const SourceJoins& joins)
{
    const LineFilters filters = Filters(values, choice, joins.MaterialRow);
    const bool withDelegate =
        choice.By(Key::Delegate) || choice.By(Key::DelegateGroup) || !filters.DelegateGroup.IsEmpty();
    const bool withClient = !filters.Client.IsEmpty() || choice.By(Key::Client) || choice.By(Key::Bill) ||
                            choice.By(Key::AccountType) || choice.By(Key::ClientGroup) ||
                            choice.ByAddress(Key::Region) || choice.By(Key::Country) || choice.ByAddress(Key::Street) ||
                            choice.ByAddress(Key::City);
    const bool withDelivery = !filters.Delivery.IsEmpty() || choice.ByDeliveryAddress(Key::Region) ||
                              choice.ByDeliveryAddress(Key::Street) || choice.ByDeliveryAddress(Key::City);

    Sql sql = choice.Tables.LinesWithBills(joins.LineUnit);
    sql += SqlIf(joins.MaterialRow, "join material on material.Material_id = bill_detail.Process_Material_ID");
    // The material's currency, in which its card prices are.
    sql += SqlIf(!joins.FiltersOnly && choice.PriceType != BillPrices,
                 "join currency on currency.Cur_id = material.Cur_Id");
    sql += SqlIf(joins.ChosenUnit && !choice.PerLineUnit(),
                 Sql("join units chosen on chosen.Ut_Mat_ID = bill_detail.Process_Material_ID {}",
                     Unit.Where(values, "chosen")));
    if (joins.Currency)
        sql += currency.JoinForLines(*values.Session.Connection, "bill.Movement_Date");
    sql += StoreJoin(values, choice);
    if (joins.FiltersOnly) {
        sql += SqlIf(!filters.Client.IsEmpty(), JoinBillClient(values.Session));
        sql += SqlIf(!filters.DelegateGroup.IsEmpty(), "left join delegate on delegate.del_id = bill.del_id");
        sql += SqlIf(!filters.Delivery.IsEmpty(),
                     Sql("left join {} on bill_delivery.bdel_Billid = bill.Bill_ID", choice.Tables.Deliveries));
    } else {
        sql += GroupingJoins(values.Session, choice, withClient, withDelegate, withDelivery);
    }
    sql += joins.More;
    return sql + filters.Rest + filters.Client + filters.Delivery + filters.DelegateGroup;
}

ReportColumns Columns(const ReportValues& values)
{
    const SalesChoice choice(values);
    const Tu_session& session = values.Session;
    const bool vat = session.Options->EnableVat;
    const auto by = [&](int key) { return choice.By(key); };
    ReportColumns columns{KeyColumn("material_id"),
                          KeyColumn("BType_IO"),
                          KeyColumn("bill_id"),
                          KeyColumn("client_id"),
                          TextColumn("br_name", 61_tag).AtLevel(5).ShowIf(by(Key::Branch)),
                          TextColumn("pos_name", 2154_tag).AtLevel(5).ShowIf(by(Key::PointOfSale)),
                          TextColumn("BType_Name", 203_tag).AtLevel(5).ShowIf(by(Key::BillType) || by(Key::Bill)),
                          TextColumn("bill_tid", 176_tag).AtLevel(5).ShowIf(by(Key::Bill)),
                          DateColumn("Movement_Date", 24_tag).AtLevel(5).ShowIf(by(Key::Bill)),
                          DateColumn("frmdate", 25_tag).AtLevel(5).ShowIf(choice.ByPeriod),
                          DateColumn("Todate", 26_tag).AtLevel(5).ShowIf(choice.ByPeriod),
                          TextColumn("Material_Class_Name", 53_tag).ShowIf(by(Key::Class) || by(Key::Material)),
                          TextColumn("Mat_Code", 243_tag).ShowIf(by(Key::Material)),
                          TextColumn("barcode", 275_tag).Hidden().ShowIf(by(Key::Material)),
                          TextColumn("Mat_NAme", 126_tag).AtLevel(5).ShowIf(by(Key::Material))};
    int index = 1;
    for (const Row& section : session.StorFunctions->GetMatSection())
        columns << TextColumn(QStringLiteral("Mat_Col%1").arg(index++), section["Sec_Name"].AsString())
                       .Hidden()
                       .ShowIf(by(Key::Material));
    const auto text = [&](const char* field, Tag caption, int key) {
        return TextColumn(field, caption).AtLevel(5).ShowIf(by(key));
    };
    columns << text("Client_Name", 134_tag, Key::Client)
            << TextColumn("Client_acc_Type", 607_tag).ShowIf(by(Key::AccountType))
            << text("Client_region", 625_tag, Key::Region) << text("Client_street", 627_tag, Key::Street)
            << text("Client_city", 628_tag, Key::City).CheckedList()
            << text("Client_country", 626_tag, Key::Country).CheckedList()
            << text("Group_Name", 136_tag, Key::ClientGroup) << text("del_Name", 190_tag, Key::Delegate)
            << text("del_Group_Name", 1706_tag, Key::DelegateGroup).CheckedList()
            << text("cc_Name", 43_tag, Key::CostCentre) << text("driver_name", 191_tag, Key::Driver).CheckedList()
            << text("garcon_Name", 192_tag, Key::Waiter).CheckedList() << text("User", 60_tag, Key::User)
            << text("Storage_Name", 238_tag, Key::Store) << text("optype", 193_tag, Key::OperationKind)
            << text("Mcolor", 556_tag, Key::Colour) << text("Msize", 557_tag, Key::Size)
            << text("MSource", 253_tag, Key::Source) << text("MPercent", 558_tag, Key::Percent)
            << text("MSupName", 296_tag, Key::Supplier)
            << AmountColumn("m_count", 278_tag).Hidden().ShowIf(session.Options->ISThereMeasurementUnit)
            << AmountColumn("Amount", 128_tag).Hidden() << AmountColumn("Gift", 3010_tag).Hidden()
            << AmountColumn("inAmount", 3220_tag) << AmountColumn("outAmount", 525_tag)
            << AmountColumn("netAmount", 6242_tag).AtLevel(5) << AmountColumn("Mprice", 127_tag).ShowIf(by(Key::Price))
            << AmountColumn("MDiscount", 124_tag).ShowIf(by(Key::Price))
            << AmountColumn("MAdd", 375_tag).ShowIf(by(Key::Price))
            << AmountColumn("MAtProPrice", 4390_tag).AtLevel(5).ShowIf(by(Key::Price));
    if (vat)
        columns << AmountColumn("Mvat", 578_tag).Hidden().ShowIf(by(Key::Price));
    columns << AmountColumn("inPrice", 4391_tag) << AmountColumn("OutPrice", 2551_tag)
            << AmountColumn("netPrice", 6241_tag).AtLevel(5) << AmountColumn("Rowvat", 294_tag).Hidden().ShowIf(vat)
            << TextColumn("Mat_Unit", 501_tag).ShowIf(by(Key::Price) || by(Key::Unit) || by(Key::Material));
    return columns;
}

// For the caller, beside the result: the payments of the same bills by payment type, and the cash bills without
// payment lines by currency.
void AddPayments(ReportPlan& plan, const ReportValues& values, const SalesChoice& choice,
                 const ReportCurrency& currency)
{
    const Tu_session& session = values.Session;
    plan.Table("sales_bills", Sql("select distinct bill.Bill_ID as bill_id") + LineSource(values, choice, currency),
               "primary key (bill_id)");
    const Sql withVoucher =
        Sql("where bill_type.BType_Has_Bond = 1") + SqlIf(!choice.Tables.PointOfSale, "and bill.Bill_Bonds_ID <> 0");
    plan.Second =
        Sql(R"(select sum({} * bill_type.BType_iO) as t, currency.Cur_Name,
                                sum(bill_paymentsdet.bp_val) as bp_val, paytype.pt_id, paytype.pt_name,
                                paytype.pt_type, paytype.pt_accid, paytype.pt_chargeaccid, paytype.pt_chargeval,
                                paytype.pt_chargeper, paytype.pt_chargelimit, bill_paymentsdet.bp_curid,
                                bill_paymentsdet.bp_cur_equal
                         from {} join sales_bills on sales_bills.bill_id = bill.Bill_ID
                         join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
                         join {} on bill_paymentsdet.bp_bill_id = bill.Bill_ID
                         join paytype on paytype.pt_id = bill_paymentsdet.bp_type
                         join currency on currency.Cur_id = bill_paymentsdet.bp_curid {}
                         {}
                         group by paytype.pt_id, bill_paymentsdet.bp_curid
                         order by paytype.pt_id)",
            currency.Of({"bill_paymentsdet.bp_val", "bill_paymentsdet.bp_curid", "bill_paymentsdet.bp_cur_equal"}),
            choice.Tables.Bills, choice.Tables.Payments, currency.Join("bill.Movement_Date"), withVoucher);
    plan.Third = Sql(R"(select sum({} * -bill_type.BType_iO) as t2, bill.Cur_Id, currency.Cur_Name, currency.Cur_Equal
                        from {} join sales_bills on sales_bills.bill_id = bill.Bill_ID
                        join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
                        join currency on currency.Cur_id = bill.Cur_Id
                        {} and bill.Payment_Val = 0 and bill.Pay_Type = 'Y'
                        group by bill.Cur_Id)",
                     session.StorFunctions->CorrectBilltotalPrivilage(), choice.Tables.Bills, withVoucher);
}

// The periods of the grouping by period. An open end of the range is the first or last bill of the chosen source that
// the user may see: the others tell nothing, not even their days.
std::optional<DateBuckets> Periods(const ReportValues& values, const SalesChoice& choice)
{
    if (!choice.ByPeriod)
        return std::nullopt;
    const Tu_session& session = values.Session;
    return DateBuckets(session, Dates.Read(values), PeriodLength.Read(values),
                       choice.Tables.Bills + WhereVisible(session, {RowsOf::Bills}), "bill.Movement_Date");
}

// The work tables: the directions of the bill types and materials, the chosen units, and the sums over the lines.
void AddLineTables(ReportPlan& plan, const ReportValues& values, const SalesChoice& choice,
                   const ReportCurrency& currency, const KeyColumns& keys)
{
    const bool chosenUnits = !choice.PerLineUnit();
    if (chosenUnits)
        plan.Table("sales_units", ChosenUnits(values), "primary key (material_id, unit_id)");
    // A bill type that goes both ways, or a material with several chosen units.
    const Sql bothWays = chosenUnits ? Sql("select 1 from sales_types where direction = 0 union all "
                                           "select 1 from sales_units where direction = 0 limit 1")
                                     : Sql("select 1 from sales_types where direction = 0 limit 1");
    // The factors of the chosen units, each with the direction of its sign, of the materials that the user may see.
    const Sql factors = Sql(R"(select sales_units.material_id, sales_units.unit_id, sales_units.factor,
                                      sign(sales_units.factor) as direction
                               from sales_units join material on material.Material_id = sales_units.material_id
                               where true {})",
                            MaterialConditions(values.Session, "sales_units.material_id"));
    // Over a large company the lines are read in ranges of bills at once, each on a connection of its own with its
    // own copy of those factors, read straight from the units.
    const Sql ownFactors = Sql(R"(select chosen.Ut_Mat_ID as material_id, chosen.Ut_Id as unit_id,
                                         chosen.Ut_Equal as factor, sign(chosen.Ut_Equal) as direction
                                  from units chosen join material on material.Material_id = chosen.Ut_Mat_ID
                                  where true {} {})",
                               Unit.Where(values, "chosen"), MaterialConditions(values.Session, "chosen.Ut_Mat_ID"));
    plan.Stage([chosenUnits, bothWays, factors, ownFactors, ranges = BillRanges(*values.Session.Connection),
                types = LineDirections(values, choice, currency, false),
                pairs = LineDirections(values, choice, currency, true),
                statements = LineSums(values, choice, currency, keys)](WorkTables& tables) {
        Tconnection& connection = tables.Connection();
        // A unit of a factor of 0 gives its lines no quantity and no sign.
        if (!chosenUnits || !connection.CheckIfQueryHaveResult("select 1 from sales_units where factor = 0 limit 1")) {
            QList<WorkTables::Made> reads;
            // Most materials have one chosen unit, which each line then finds by a unique key.
            if (chosenUnits) {
                const bool several =
                    connection.CheckIfQueryHaveResult("select 1 from sales_units where direction = 0 limit 1");
                const Sql key = several ? Sql("primary key (material_id, unit_id), key (material_id)")
                                        : Sql("primary key (material_id)");
                tables.CreateInMemory("sales_factors", factors, key);
                reads << WorkTables::Made{"sales_factors", ownFactors, key, true};
            }
            if (ranges.size() > 1) {
                QList<Sql> parts;
                for (const Sql& bills : ranges)
                    parts << statements.OnePassLines + bills + statements.OnePassGroup;
                tables.CreateAtOnce({{"sales_parts", parts, {}, reads}});
                tables.Create("sales_lines", statements.Merge);
                tables.Drop("sales_parts");
            } else {
                tables.Create("sales_lines", statements.OnePass());
            }
            if (!connection.CheckIfQueryHaveResult("select 1 from sales_lines where bits & 8 or bits & 5 = 5 limit 1"))
                return;
            tables.Drop("sales_lines");
        }
        tables.Create("sales_types", types, "primary key (type_id)");
        tables.Create("sales_pairs", pairs, "primary key (type_id, material_id)");
        tables.Create("sales_lines",
                      connection.CheckIfQueryHaveResult(bothWays) ? statements.BothWays : statements.OneWay);
    });
}

// What a row of sales_lines moved, gifts too.
constexpr SqlConstant RowQuantity = "(St_justAmount + St_justgift)";

// The sums of the final statement, to the company's digits: what came in, what went out, and their net.
QList<Sql> TotalColumns(const Tu_session& session, const SalesChoice& choice)
{
    const int quantityDigits = session.Options->COUNT_AFTER_COMMA_COUNT;
    const int priceDigits = session.Options->COUNT_AFTER_COMMA_PRICE;
    const auto quantity = [&](SqlConstant condition, const char* alias) {
        return Sql(
            "{} as {}",
            TDc_Functions::RoundValSql(Sql("sum(if({} {}, {}, 0))", Sql(RowQuantity), Sql(condition), Sql(RowQuantity)),
                                       quantityDigits),
            Identifier(alias));
    };
    const auto money = [&](SqlConstant condition, const char* alias) {
        return Sql("{} as {}",
                   SummedSaleValue(session, Sql("if({} {}, St_Value, 0)", Sql(RowQuantity), Sql(condition))),
                   Identifier(alias));
    };
    QList<Sql> columns{
        quantity("> 0", "inAmount"),
        quantity("< 0", "outAmount"),
        Sql("{} as Amount", TDc_Functions::RoundValSql("sum(St_justAmount)", quantityDigits)),
        Sql("{} as Gift", TDc_Functions::RoundValSql("sum(St_justgift)", quantityDigits)),
        Sql("-{} as netAmount", TDc_Functions::RoundValSql(Sql("sum({})", Sql(RowQuantity)), quantityDigits)),
        Sql("{} as Rowvat", TDc_Functions::RoundValSql("sum(RowVat)", priceDigits)),
        money("> 0", "inPrice"),
        money("< 0", "OutPrice"),
        Sql("-{} as netPrice", SummedSaleValue(session, "St_Value"))};
    if (choice.By(Key::BillType))
        columns << Sql("{} as CashVal", SummedSaleValue(session, "CashVal"))
                << Sql("{} as LaterVal", SummedSaleValue(session, "LaterVal"));
    if (session.Options->ISThereMeasurementUnit)
        columns << "round(sum(m_count), 3) as m_count";
    return columns;
}

// What the final statement shows beside its sums, and what it groups by.
struct FinalKeys
{
    QList<Sql> Columns;
    QList<Sql> Group;
};

void AddMaterialKeys(FinalKeys& final, const Tu_session& session, const SalesChoice& choice)
{
    final.Columns << "material.Material_id as material_id"
                  << Sql("{} as Mat_NAme", session.NameColumn("material.Material_aname", "material.Material_ename"))
                  << "material.Material_Code as Mat_Code"
                  << (choice.PerLineUnit() ? Sql("min(sales_lines.barcode) as barcode")
                                           : Sql("min(chosen_names.unit_barcode) as barcode"));
    for (int section = 1; section <= 6; ++section) {
        const QString field = QStringLiteral("Mat_Col%1").arg(section);
        final.Columns << Sql("min({}) as {}", Identifier("sales_lines", field), Identifier(field));
    }
    final.Group << "sales_lines.material_id";
}

void AddPriceKeys(FinalKeys& final, const SalesChoice& choice)
{
    for (const char* price : {"MAtProPrice", "Mprice", "MDiscount", "MAdd", "Mvat", "btype_usettc"})
        final.Group << Sql("{}", Identifier("sales_lines", price));
    final.Columns << "sales_lines.MAtProPrice"
                  << "sales_lines.Mprice"
                  << "sales_lines.Mvat"
                  << "sales_lines.btype_usettc";
    if (!choice.CostPrices) {
        final.Columns << "sales_lines.MDiscount"
                      << "sales_lines.MAdd";
        return;
    }
    // The gap between the net price and the cost shows as an addition or a discount, so that the price less the
    // discount plus the addition is the cost.
    const Sql net("(if({}, sales_lines.Mprice - sales_lines.Mvat, sales_lines.Mprice) - sales_lines.MDiscount + "
                  "sales_lines.MAdd)",
                  FlagIsSet("sales_lines.btype_usettc"));
    final.Columns << Sql("if({} < sales_lines.MAtProPrice, sales_lines.MAdd + sales_lines.MAtProPrice - {}, "
                         "sales_lines.MAdd) as MAdd",
                         net, net)
                  << Sql("if({} >= sales_lines.MAtProPrice, sales_lines.MDiscount + {} - sales_lines.MAtProPrice, "
                         "sales_lines.MDiscount) as MDiscount",
                         net, net);
}

bool WithClass(const SalesChoice& choice)
{
    return choice.By(Key::Class) || choice.By(Key::Material);
}

FinalKeys FinalGrouping(const Tu_session& session, const SalesChoice& choice, const KeyColumns& keys)
{
    FinalKeys final;
    if (choice.By(Key::Material))
        AddMaterialKeys(final, session, choice);
    if (choice.By(Key::Price))
        AddPriceKeys(final, choice);
    if (choice.By(Key::Unit))
        final.Group << "sales_lines.ut_id";
    if (choice.By(Key::Material) && !choice.PerLineUnit())
        final.Columns << "min(chosen_names.unit_name) as Mat_Unit";
    else if (choice.PerLineUnit())
        final.Columns << "min(sales_lines.Mat_Unit) as Mat_Unit";
    if (WithClass(choice)) {
        final.Columns << "sales_lines.Material_Class_ID"
                      << Sql("{} as Material_Class_Name", session.NameColumn("material_class.Material_Class_Name",
                                                                             "material_class.Material_Class_EName"));
        final.Group << "sales_lines.Material_Class_ID";
    }
    final.Columns << keys.Outer;
    final.Group << keys.Group;
    return final;
}

// The names that the final statement joins to its groupings. A material's unit is the first of its chosen units by
// name, and its barcode the first of theirs, as the lines joined to all of them would give.
Sql FinalJoins(const SalesChoice& choice)
{
    return SqlIf(choice.By(Key::Material), "join material on material.Material_id = sales_lines.material_id") +
           SqlIf(choice.By(Key::Material) && !choice.PerLineUnit(),
                 R"(join (select material_id, min(unit_name) as unit_name, min(unit_barcode) as unit_barcode
                          from sales_units group by material_id) as chosen_names
                       on chosen_names.material_id = sales_lines.material_id)") +
           SqlIf(WithClass(choice),
                 "join material_class on material_class.Material_Class_ID = sales_lines.Material_Class_ID");
}

// Bills, periods, branches, points of sale and bill types first; then the classes, and the chosen materials in the
// order of their choice.
Sql FinalOrder(const ReportValues& values, const SalesChoice& choice, const KeyColumns& keys, const QList<Sql>& group)
{
    QList<Sql> order;
    for (const char* first : {"bill_id", "datindex", "bill_brid", "pos_id", "BType_ID"}) {
        if (keys.Aliases.contains(first))
            order << Sql("{}", Identifier("sales_lines", first));
    }
    if (WithClass(choice))
        order << "sales_lines.Material_Class_ID";
    if (choice.By(Key::Material)) {
        if (const IdFilter materials = Material.Read(values)) {
            QList<Sql> ids;
            for (const int id : materials.Ids)
                ids << Sql("{}", id);
            order << Sql("field(sales_lines.material_id, {})", Sql::Join(ids));
        }
        order << "material.Material_Code";
    }
    order << group;
    return SqlIf(!order.isEmpty(), Sql("order by {}", Sql::Join(order)));
}

// The rows as they are, the totals of what went out and came in, and with the grouping by bill type the cash and
// later values of each type.
void FillSales(ReportResult& result, const ReportRows& rows, bool byBillType)
{
    result.QryRepToJsonByCol(rows.Main);
    // Each total adds up its rows as they are shown.
    const auto shown = [&](const Row& row, const char* field) {
        return result.Session.Functions->RoundVal(row[field].AsFloat());
    };
    Extended out = 0, in = 0, outValue = 0, inValue = 0, vat = 0;
    for (const Row& row : rows.Main) {
        out += std::abs(row["outAmount"].AsFloat());
        in += row["inAmount"].AsFloat();
        outValue += std::abs(shown(row, "OutPrice"));
        inValue += shown(row, "inPrice");
        vat += shown(row, "Rowvat");
        if (byBillType) {
            QJsonObject& second = result.AddsecData();
            second["BType_Name"] = row["BType_Name"].AsString();
            second["CashVal"] = result.Cell(row["CashVal"].AsFloat());
            second["LaterVal"] = result.Cell(row["LaterVal"].AsFloat());
        }
    }
    result.AddTotal("OutQaunt", 525_tag, out);
    result.AddTotal("EnterQaunt", 524_tag, in);
    result.AddTotal("OutVal", 2551_tag, outValue);
    result.AddTotal("EnterVal", 2550_tag, inValue);
    result.AddTotal("total", 82_tag, outValue - inValue);
    result.AddTotal("vat", 578_tag, vat);
}

ReportPlan Plan(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    const SalesChoice choice(values);
    ReportCurrency currency = Currency.Read(values);
    currency.Lines = session.StorFunctions->GetPOsBillDettblName(choice.Tables.PointOfSale);
    const std::optional<DateBuckets> periods = Periods(values, choice);
    const KeyColumns keys = GroupingColumns(values, choice, periods ? &*periods : nullptr);

    ReportPlan plan;
    AddLineTables(plan, values, choice, currency, keys);
    if (values.Flag("ch_showpayments"))
        AddPayments(plan, values, choice, currency);

    const FinalKeys final = FinalGrouping(session, choice, keys);
    plan.Select = Sql("select {} from sales_lines", Sql::Join(TotalColumns(session, choice) + final.Columns)) +
                  FinalJoins(choice) + SqlIf(!final.Group.isEmpty(), Sql("group by {}", Sql::Join(final.Group))) +
                  FinalOrder(values, choice, keys, final.Group);
    plan.Fill = [byBillType = choice.By(Key::BillType)](ReportResult& result, const ReportRows& rows) {
        FillSales(result, rows, byBillType);
    };
    return plan;
}

QList<TileParameter> TileParameters()
{
    return QList{Material.Tile("Item"), Class.Tile("Class"), Lookups::Store.Tile("Store"),
                 Lookups::CostCentre.Tile("CostCenter")} +
           Dates.Tiles();
}

}  // namespace

ReportUnit SalesReport()
{
    return {.Id = 509,
            .Name = 1895_tag,
            .Form = Form,
            .Columns = Columns,
            .Plan = Plan,
            .OneValueTotal = "total",
            .TileParameters = TileParameters()};
}
