#include "reports/printing/CompanyDataProviders.h"

#include "catalogue/stock/StorFunctions.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"

namespace {

QString KeyOf(const QString& provider, const QString& element)
{
    return (provider + '.' + element).toLower();
}

bool IsGiven(const Sql& key)
{
    return !key.IsEmpty() && key != Sql("''");
}

Sql Matches(const Sql& column, const Sql& key)
{
    return Sql("{} = {}", column, Tconnection::AddCastToFields(key, "char"));
}

// The keys are the material's code, and perhaps a unit's name.
Sql UnitCondition(const QList<Sql>& keys, int position)
{
    const Sql unit =
        IsGiven(keys.value(1)) ? Matches("Ut_Name", keys[1]) : TDc_Functions::Get_SQl_SpecialUnitOrder(position);
    return Sql("{} and {}", unit, Matches("Material_code", keys[0]));
}

}  // namespace

CompanyDataProviders::CompanyDataProviders(Tu_session& session) : FSession(session)
{
    AddAccounts();
    AddMaterials();
    AddClients();
    AddDelegates();
}

void CompanyDataProviders::Begin(const char* table, Tag title, Tag keyTitle, const Sql& keyColumn)
{
    TQorvanDataProvider& provider = FOwned.emplace_back(table, FSession.Text(title), QString());
    AddDataProvider(provider);
    FKeyTitle = FSession.Text(keyTitle);
    FKeyColumn = keyColumn;

    // This text is only handed back: the engine puts its own expressions in as keys.
    provider.OnGetElementSQL = [this](const QString& name, const QString& element, const QStringList& values) {
        QList<Sql> keys;
        for (const QString& value : values)
            keys << Sql::Trusted(value.trimmed());
        return QVariant(SelectOf(name, element, keys).Text());
    };
    provider.OnGetElementData = [this](const QString& name, const QString& element, const QStringList& values) {
        QList<Sql> keys;
        for (const QString& value : values)
            keys << QuotedSqlStr(value);
        const Sql select = SelectOf(name, element, keys);
        return QVariant(select.IsEmpty() ? QString() : FSession.Connection->RunSelect(select, ""));
    };
}

Sql CompanyDataProviders::SelectOf(const QString& provider, const QString& element, const QList<Sql>& keys) const
{
    const Select select = FSelects.value(KeyOf(provider, element));
    const Sql sql = select && IsGiven(keys.value(0)) ? select(keys) : Sql();
    return SqlIf(!sql.IsEmpty(), Sql("{} limit 1", sql));
}

void CompanyDataProviders::Add(const QString& name, const QString& caption, const QStringList& keyTitles, Select select)
{
    FOwned.back().AddElement(name, caption, keyTitles);
    FSelects[KeyOf(FOwned.back().Name, name)] = std::move(select);
}

void CompanyDataProviders::AddColumn(const QString& name, const QString& caption, const Element& source)
{
    const QString table = FOwned.back().Name;
    const Sql value = source.Expression.IsEmpty() ? Sql("{}", Identifier(table, name)) : source.Expression;
    const Sql from("select {} from {} {}", value, Identifier(table), source.Join);
    Add(name, caption, {FKeyTitle},
        [this, from, keyColumn = FKeyColumn, isBalance = source.IsBalance](const QList<Sql>& keys) {
            return SqlIf(!isBalance || FSession.Options->Permission_ShowAccBalance,
                         Sql("{} where {}", from, Matches(keyColumn, keys[0])));
        });
}

void CompanyDataProviders::AddColumns(std::initializer_list<Element> elements)
{
    for (const Element& element : elements)
        AddColumn(element.Name, FSession.Text(element.Caption), element);
}

void CompanyDataProviders::AddCustomFields(int cardKind)
{
    TCustomField fields(FSession);
    fields.GetCustomFieldForCard(cardKind);
    for (const CustomFielsRec& field : fields.FieldsArr)
        AddColumn(field.FieldNAme, field.FieldCap, {});
}

void CompanyDataProviders::AddAccounts()
{
    const Sql otherName = FSession.NameColumn("acc1.Acc_Name", "acc1.Acc_ename");
    const Sql father = "join acc_account acc1 on acc1.acc_id = acc_account.Acc_FatherAcc";
    Begin("acc_account", 1338_tag, 66_tag, "acc_account.Acc_Code");
    AddColumns({{"Acc_Code", 66_tag},
                {"Acc_Name", 67_tag},
                {"Acc_ename", 69_tag},
                {"Acc_FatherAcc", 74_tag, otherName, father},
                {"Acc_FinalAcc", 75_tag, otherName, "join acc_account acc1 on acc1.acc_id = acc_account.Acc_FinalAcc"},
                {.Name = "acc_madeanBal", .Caption = 3563_tag, .IsBalance = true},
                {.Name = "acc_daenBal", .Caption = 3564_tag, .IsBalance = true},
                {.Name = "Acc_Balance", .Caption = 4703_tag, .IsBalance = true},
                {"acc_note", 105_tag}});
    AddColumn("Acc_FatherCode", FSession.Text(4274_tag, 74_tag), {.Expression = "acc1.acc_code", .Join = father});
}

void CompanyDataProviders::AddMaterials()
{
    Begin("material", 52_tag, 592_tag, "Material_code");
    AddColumns({{"Material_code", 592_tag},
                {"Material_aname", 126_tag},
                {"Material_ename", 69_tag},
                {"Material_Class_ID", 53_tag, FSession.NameColumn("Material_Class_Name", "Material_Class_EName"),
                 "join material_class on material.Material_Class_ID = material_class.Material_Class_ID"},
                {"Manufactured_BY", 561_tag},
                {"Material_BarCode", 555_tag},
                {"Material_Color", 556_tag},
                {"Material_Size", 557_tag},
                {"Material_Source", 253_tag},
                {"Material_Percent", 558_tag},
                {"Material_chemical", 559_tag},
                {"Material_Wieght", 560_tag},
                {"Material_Note", 494_tag},
                {"Material_Sup", 296_tag, FSession.NameColumn("Client_Name", "Client_EName"),
                 "join client on material.Material_SupId = client.Client_ID"},
                {"mat_usevat", 578_tag},
                {"mat_vatper", 2465_tag}});
    AddCustomFields(CustomCard::Material);
    for (const CodedChoice& unit : FSession.StorFunctions->GetUnitsList())
        AddUnit(unit.Code);
    AddUnitBalance();
}

void CompanyDataProviders::AddUnit(int position)
{
    const TBc_Functions& functions = *FSession.Functions;
    const auto rounded = [&](const Sql& value) {
        return TDc_Functions::RoundValSql(value, functions.GetRoundPriceDigits());
    };
    const auto price = [&](const char* name, Tag caption, int priceKind) {
        return Element{name, caption, rounded(functions.AddPricetoSql(priceKind, Sql("{}", Identifier(name))))};
    };
    const QString suffix = position == 1 ? QString() : QString::number(position);
    for (const Element& element :
         {Element{"Ut_Name", 501_tag, "Ut_Name"}, Element{"Ut_Equal", 276_tag, rounded("Ut_Equal")},
          price("Ut_Sell_Price", 3260_tag, PriceKind::Sell), price("Ut_BuyPrice", 3261_tag, PriceKind::Buy),
          price("Ut_HG_Price", 410_tag, PriceKind::HalfWholesale), price("Ut_G_Price", 409_tag, PriceKind::Wholesale),
          price("Ut_Exp_Price", 411_tag, PriceKind::Export), price("Ut_Dis_Price", 3262_tag, PriceKind::Distributor)}) {
        Add(element.Name + suffix, FSession.Text(element.Caption) + ' ' + suffix, {FKeyTitle, FSession.Text(501_tag)},
            [value = element.Expression, position](const QList<Sql>& keys) {
                return Sql("select {} from units join material on material.Material_id = units.Ut_Mat_ID where {}",
                           value, UnitCondition(keys, position));
            });
    }
}

void CompanyDataProviders::AddUnitBalance()
{
    Add("Ut_Balance", FSession.Text(82_tag), {FKeyTitle, FSession.Text(501_tag), FSession.Text(185_tag)},
        [this](const QList<Sql>& keys) {
            const TBc_Functions& functions = *FSession.Functions;
            return Sql(R"(select round(ifnull(sum(mat_balancing.mat_amount) / Ut_Equal, 0), {}) as mat_ammount
                      from material
                           join units on material.Material_id = units.Ut_Mat_ID
                           left join (mat_balancing join storage on mat_balancing.storage_id = storage.Storage_ID)
                                on mat_balancing.mat_id = material.Material_id {} {}
                      where {} {})",
                       functions.GetRoundCountDigits(), functions.AddGeneralStorCondtions(),
                       SqlIf(IsGiven(keys.value(2)), Clause("and", Matches("Storage_Name", keys.value(2)))),
                       UnitCondition(keys, 1), functions.AddGeneralMatCondtions());
        });
}

void CompanyDataProviders::AddClients()
{
    const Sql account = "join acc_account on client.Client_Acc_ID = acc_account.Acc_Id";
    Begin("client", 134_tag, 220_tag, "Client_Name");
    AddColumns({{"Client_ID", 3613_tag},
                {"Client_F_Name", 629_tag},
                {"Client_EName", 69_tag},
                {"ClientBarcode", 545_tag},
                {"Group_Name", 552_tag, "Group_Name", "join cust_group on client.ID_GROUP = cust_group.ID"},
                {"ClientTitle", 612_tag},
                {"Clientfollowup", 611_tag},
                {"Client_Notes", 494_tag},
                {"Client_TEL", 619_tag},
                {"Client_tel2", 620_tag},
                {"Client_Mobile", 536_tag},
                {"Client_fax", 621_tag},
                {"Client_website", 622_tag},
                {"Client_email", 623_tag},
                {"Client_region", 625_tag},
                {"Client_street", 627_tag},
                {"Client_city", 628_tag},
                {"Client_country", 626_tag},
                {"Client_Address", 624_tag},
                {"Client_AccName", 67_tag, "Acc_Name", account},
                {"Client_AccCode", 66_tag, "Acc_Code", account},
                {"Client_AccBalance", 4703_tag, "Acc_Balance", account, true}});
    AddCustomFields(CustomCard::Client);
}

void CompanyDataProviders::AddDelegates()
{
    Begin("delegate", 190_tag, 190_tag, "del_Name");
    AddColumns({{"del_ID", 3765_tag},
                {"del_Name", 535_tag},
                {"del_EName", 69_tag},
                {"del_TEL", 240_tag},
                {"del_Mobile", 536_tag},
                {"Group_Name", 552_tag, "Group_Name", "join del_group on delegate.del_group_id = del_group.ID"}});
}
