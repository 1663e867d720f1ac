#include "reports/stock/RepriceLogReport.h"

#include "catalogue/stock/StorFunctions.h"
#include "catalogue/stock/prices/PriceTypes.h"
#include "documents/queries/ReadRights.h"
#include "reports/controls/CustomFieldControls.h"
#include "reports/controls/Filters.h"
#include "reports/stock/StockLines.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"

namespace {

constexpr PeriodControls Dates{.Start = PeriodStart::Today};
constexpr StockFilterControls Filters{.Materials =
                                          Lookups::Materials.Named("Fram_Mat").WithCompanion("F_MSMats").AtLevel(10),
                                      .Class = Lookups::MaterialClass.Multi().AtLevel(30),
                                      .MaterialFieldsPage = "TabCustomFields"};
constexpr ChoiceControl PriceKindList{.Name = "Frm_PrType1", .Text = 393_tag, .Missing = PriceKind::None, .Level = 30};

// A standard price, the right that shows it, and its two columns in the log.
struct LoggedPrice
{
    int Kind;
    Tag Choice;  // in the list of price kinds
    Tag Text;    // of the columns
    int Right;
    const char* Old;
    const char* New;
    int Level = FullDetail;
    bool Hidden = true;
};

constexpr LoggedPrice Prices[] = {
    {PriceKind::Sell, 395_tag, 394_tag, 436, "mat_oldsellprice", "mat_sellprice", 5, false},
    {PriceKind::Buy, 402_tag, 401_tag, 435, "mat_oldbuyprice", "mat_buyprice", FullDetail, false},
    {PriceKind::HalfWholesale, 410_tag, 410_tag, 437, "mat_oldhgprice", "mat_hgprice"},
    {PriceKind::Wholesale, 2648_tag, 409_tag, 438, "mat_oldgprice", "mat_gprice"},
    {PriceKind::Export, 2102_tag, 411_tag, 589, "mat_oldexpprice", "mat_expprice"},
    {PriceKind::Distributor, 2103_tag, 412_tag, 590, "mat_olddisprice", "mat_disprice"},
};

// In the order of the list.
constexpr int ListOrder[] = {1, 0, 2, 3, 4, 5};

bool MaySee(const Tu_session& session, const LoggedPrice& price)
{
    return session.user->Check_privileges(price.Right);
}

Sql OldColumn(const LoggedPrice& price)
{
    return Sql("{}", Identifier(price.Old));
}

Sql NewColumn(const LoggedPrice& price)
{
    return Sql("{}", Identifier(price.New));
}

void Form(ReportForm& form)
{
    const Tu_session& session = form.Session;
    form.Page("TabSheet1", 133_tag);
    Dates.Add(form);
    Filters.Materials.Add(form);
    Filters.Class.Add(form);
    Lookups::MaterialGroup.Add(form);
    QList<ReportChoice> kinds{{1709_tag, PriceKind::None}};
    for (const int at : ListOrder) {
        if (MaySee(session, Prices[at]))
            kinds.append({Prices[at].Choice, Prices[at].Kind});
    }
    // It starts at the item for every change, which a list without a choice would read as the buy price.
    PriceKindList.Add(form, form.Items(kinds, {PriceKind::None}));
    form.Page("TabSheet2", 502_tag);
    Filters.Materials.AtLevel(1).AddCompanion(form);
    form.Page("TabSheet4", 481_tag);
    SpecificationControls::Add(form);
    form.Page(Filters.MaterialFieldsPage, 194_tag);
    AddCustomFieldFilters(form, CustomCard::Material, "Mats");
}

ReportColumns Columns(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    ReportColumns columns{KeyColumn("Material_id"),
                          TextColumn("mrd_OrginName", 253_tag),
                          TextColumn("Mat_NAme", 52_tag).AtLevel(5),
                          TextColumn("Material_code", 243_tag).Hidden(),
                          TextColumn("Material_Class_Name", 53_tag).Hidden(),
                          TextColumn("ut_name", 501_tag),
                          TextColumn("Material_BarCode", 275_tag).Hidden(),
                          TextColumn("Manufactured_BY", 561_tag).Hidden(),
                          TextColumn("Material_Color", 556_tag).Hidden(),
                          TextColumn("Material_Size", 557_tag).Hidden(),
                          TextColumn("Material_Percent", 558_tag).Hidden(),
                          TextColumn("Material_chemical", 559_tag).Hidden(),
                          TextColumn("Material_Note", 105_tag).Hidden()};
    const QString before = session.Text(2355_tag);
    for (const LoggedPrice& price : Prices) {
        const bool shown = MaySee(session, price);
        columns << AmountColumn(price.Old, QString(before + " " + session.Text(price.Text)))
                       .AtLevel(price.Level)
                       .Hidden(price.Hidden)
                       .ShowIf(shown)
                << AmountColumn(price.New, price.Text).AtLevel(price.Level).Hidden(price.Hidden).ShowIf(shown);
    }
    return columns << TextColumn("User", 60_tag) << TextColumn("Create_Date", 531_tag).AtLevel(20);
}

ReportPlan Plan(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    Sql sql = Sql(R"(select material.Material_id, {} as Mat_NAme, units.ut_name, material.Material_code,
                            {} as Material_BarCode, material.Manufactured_BY, material.Material_Color,
                            material.Material_Size, material.Material_chemical, material.Material_Source,
                            material.Material_Percent, material.Material_Note, {} as Material_Class_Name)",
                  session.NameColumn("material.Material_aname", "material.Material_ename"),
                  session.StorFunctions->GetBarcodeField("material.Material_BarCode"),
                  session.NameColumn("material_class.Material_Class_Name", "material_class.Material_Class_EName"));
    // A price that the user may not see is 0 in the rows too.
    for (const LoggedPrice& price : Prices) {
        for (const Sql& column : {OldColumn(price), NewColumn(price)})
            sql += "," + session.Functions->AddPricetoSql(price.Kind, column, {.addas = true});
    }
    sql += Sql(R"(, {} as User, mat_reprice_det.Create_Date,
                  case mat_reprice_det.mrd_Orgin when 1 then {} when 2 then {} when 3 then {} when 4 then {}
                  end as mrd_OrginName
                  from mat_reprice_det
                  join material on material.Material_id = mat_reprice_det.mat_id
                  join units on units.Ut_Id = mat_reprice_det.unit_id
                  join material_class on material_class.Material_Class_ID = material.Material_Class_ID
                  left join user_permissions on user_permissions.User_Permissions_ID = mat_reprice_det.User_ID)",
               TBC_user::ShownNameColumn(session), session.Text(2200_tag), session.Text(2656_tag), session.Text(55_tag),
               session.Text(436_tag));
    sql += WhereVisible(session, {RowsOf::Materials}) + "and mat_reprice_det.reprice_id >= 0";
    sql += WhereMaterials(values, Filters);
    sql += Dates.Read(values).Where("date(mat_reprice_det.Create_Date)");
    // Only the changes of a price that the user may see can be asked for.
    const int kind = PriceKindList.Read(values);
    for (const LoggedPrice& price : Prices) {
        if (price.Kind == kind)
            sql += MaySee(session, price) ? Sql("and {} != {}", OldColumn(price), NewColumn(price)) : Sql("and false");
    }
    sql += "order by mat_reprice_det.Create_Date, mat_reprice_det.reprice_id, mat_reprice_det.id";
    ReportPlan plan;
    plan.Select = sql;
    return plan;
}

}  // namespace

ReportUnit RepriceLogReport()
{
    return {.Id = 789, .Name = 9741_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
