// Materials by text and barcode, and the units and services of one material.
#include "accounts/AccFunctions.h"
#include "catalogue/stock/StorFunctions.h"
#include "find/Lookup.h"
#include "session/DC_user_Unit.h"

namespace {

Sql IsBarcode(const Search& search, const QString& barcode, const Sql& column)
{
    return search.Session.StorFunctions->GetMatBarocdeCondition(barcode, false, column);
}

// Read beforehand through the index, so that the search itself need not join the units.
Sql HasUnitWith(const Search& search, const QString& barcode)
{
    if (barcode.isEmpty())
        return {};
    IdList materials;
    const Sql select("select Ut_Mat_ID from units where {}", IsBarcode(search, barcode, "ut_barcode"));
    for (const Row& row : search.Session.Connection->Query(select))
        materials << row[0].AsInteger();
    return SqlIf(!materials.isEmpty(), Sql("material.Material_id in {}", materials));
}

// Not "exists": the server would then begin with the units.
Sql HasUnits()
{
    return "and (select 1 from units where Ut_Mat_ID = material.Material_id limit 1)";
}

Sql TextOrBarcode(const Search& search, const QString& barcode, const Sql& more = {})
{
    const Sql texts =
        R"(concat_ws(' ', Material_code, Material_aname, Material_BarCode, Material_ename, Manufactured_By,
                                   Material_Color, Material_Note, Material_Size, Material_Chemical, Material_Source))";
    return AnyOf({search.Like({texts, more}), HasUnitWith(search, barcode),
                  SqlIf(!barcode.isEmpty(), IsBarcode(search, barcode, "Material_BarCode"))});
}

Sql OfClassWhere(const Sql& conditions)
{
    return SqlIf(!conditions.IsEmpty(),
                 Sql("and material.Material_Class_ID in (select Material_Class_ID from material_class where true {})",
                     conditions));
}

Sql IsExact(const Search& search)
{
    return search.Equals({"Material_code", "material.Material_aname", "Material_BarCode", "Material_ename"});
}

// The column x tells an exact match.
Lookup RankedMaterials(const Search& search, const Sql& exact)
{
    return {
        .Keys = {"Material_id", "Material_aname", "Material_code"},
        .Columns = {Hidden("material.Material_id"), Shown("material.Material_code", 592_tag),
                    Shown(search.Name("Material_aname", "Material_ename"), 126_tag),
                    Hidden("if(is_pr = 'Y', 1, 0) as ISPRo"), Hidden(Sql("if({}, 1, 0) as x", exact))},
        .From = "material",
        .Filter = search.Functions.AddGeneralMatCondtions(),
        .NarrowBy = {"Material_code", "Material_aname"},
    };
}

Lookup FindMaterials(const Search& search)
{
    return {
        .Keys = {"Material_ID", "Material_aname", "Material_Code"},
        .Columns = {{.Expression = "Material_ID", .Caption = 3164_tag, .Visible = false},
                    Shown("Material_Code", 592_tag),
                    Shown(search.Name("Material_aname", "Material_ename"), 126_tag)},
        .From = "material",
        .Match = TextOrBarcode(search, search.Session.StorFunctions->GetMatBarcode(search.Text)),
        .Filter = search.Functions.AddGeneralMatCondtions() + HasUnits(),
        .Order = search.ExactFirst({"Material_code", "material.Material_aname", "Material_ename"}, "Material_code"),
        .NarrowBy = {"Material_Code", "Material_aname"},
        .SelectionId = "material.Material_id",
    };
}

Lookup FindProductionMaterials(const Search& search)
{
    Lookup lookup = RankedMaterials(search, IsExact(search));
    lookup.Keys = {"Material_ID", "Material_aname", "Material_Code"};
    lookup.Columns[0].Caption = 3164_tag;
    lookup.Match =
        AnyOf({search.Like({"concat_ws(' ', Material_code, Material_aname, Material_BarCode, Material_ename)"}),
               HasUnitWith(search, search.Text)});
    lookup.Filter += "and is_pr = 'Y'";
    lookup.Order = "x desc, Material_code";
    return lookup;
}

Lookup FindMaterialsAdvanced(const Search& search)
{
    constexpr int OnlyGoods = 1, OnlyProduced = 2;
    const auto& options = search.Options.Materials;
    const QString barcode =
        options.withoutSperatebarcode ? search.Text : search.Session.StorFunctions->GetMatBarcode(search.Text);

    Lookup lookup = RankedMaterials(search, AnyOf({IsExact(search), Sql("Material_BarCode = {}", barcode)}));
    // A search for a part of the name finds it among the other texts already.
    const bool isAnchored = search.Pattern() != SqlLikeStr(search.Text);
    lookup.Match = TextOrBarcode(search, barcode, SqlIf(isAnchored, "Material_aname"));
    lookup.Filter += OfClassWhere(OnlyId("Material_Class_DefStor", options.SpecialStorId) +
                                  SqlIf(options.JustSellClasses, "and Material_Class_SellT = 'Y'"));
    if (options.GetAlternatMat) {
        lookup.Filter += Sql("and material.Material_id <> {} and mat_alternatecode = {} and mat_alternatecode <> ''",
                             options.BasicAlernatMatId, QuotedSqlStr(options.AlternatCode));
    }
    if (options.MAtType == OnlyGoods || options.MAtType == OnlyProduced)
        lookup.Filter += Sql("and is_pr = {}", options.MAtType == OnlyProduced);
    lookup.Filter += HasUnits();
    lookup.Order = Sql::Join({SqlIf(!search.Text.isEmpty(), "x desc"), "Material_code"});
    lookup.SelectionId = "material.Material_id";
    return lookup;
}

void AddStockColumn(Lookup& lookup, const Search& search)
{
    const auto& options = search.Options.MaterialsByBarcode;
    const Sql stores = search.Functions.AddGeneralStorCondtions(
                           {.Tbname = "mat_balancing", .fieldname = "storage_id", .AddPerLevelCondition = false}) +
                       OnlyIds("storage_id", search.Session.user->Perm_StorCard) +
                       OnlyId("storage_id", options.BalanceForStorId);
    const Sql stock("(select ifnull(sum(mat_amount), 0) from mat_balancing where mat_id = material.Material_id {})",
                    stores);
    lookup.Columns << Shown(Sql("{} as allstrbal", stock), 82_tag);
    // One row for each material: that of the scanned unit, else of the first.
    lookup.Filter += Sql(R"(and units.Ut_Id = (select own.Ut_Id from units own
                                               where own.Ut_Mat_ID = material.Material_id
                                               order by {} desc, own.UT_Order limit 1))",
                         IsBarcode(search, search.Text, "own.ut_barcode"));
    lookup.Filter += SqlIf(options.HideNoBalItems, Sql("and (is_pr = 'Y' or {} > 0)", stock));
}

// Switches the price off for a kind that the units do not hold.
Sql PriceColumn(const Search& search)
{
    auto& options = search.Options.MaterialsByBarcode;
    options.ShowPrice = options.ShowPrice && !TBc_StorFunctions::GetPriceFieldByIndex(options.Prindex).IsEmpty();
    return options.ShowPrice ? search.Session.StorFunctions->GetPriceColNameByIndex(options.Prindex) : Sql();
}

Lookup FindMaterialsByBarcode(const Search& search)
{
    const auto& options = search.Options.MaterialsByBarcode;
    const Sql price = PriceColumn(search);
    const Sql ofMaterial = IsBarcode(search, search.Text, "Material_BarCode");
    const Sql ofUnit = IsBarcode(search, search.Text, "units.ut_barcode");

    Lookup lookup = RankedMaterials(
        search, search.Text.isEmpty() ? "false" : AnyOf({ofMaterial, search.Equals({"Material_code"}), ofUnit}));
    lookup.Columns << Hidden(Sql("if({}, units.Ut_Id, 0) as utid", ofUnit));
    if (options.MatchBarcode) {
        // An "or" over two tables would read them both whole; apart, each half has its index.
        lookup.From = Sql(R"((select Material_id as scanned from material where {}
                              union select Ut_Mat_ID from units where {}) as hits
                             join material on material.Material_id = scanned)",
                          ofMaterial, ofUnit);
        lookup.Match = AnyOf({ofMaterial, ofUnit});
    } else {
        const Sql texts(R"(concat(Material_aname, ' ', Material_BarCode, '  ', Material_Chemical, ' ', Material_Percent,
                                  Material_ename, ' ', Material_code {}))",
                        Clause(", ' ',", price));
        const Sql likeBarcode =
            search.Session.StorFunctions->GetMatBarocdeCondition(search.Text, true, "Material_BarCode");
        const Sql byText = AnyOf({likeBarcode, search.Like({texts})});
        // As above: the texts are read on their own, and only the materials that they or a barcode name are joined
        // to their units. A price among the texts is one of the first unit.
        const Sql textHits = price.IsEmpty() ? Sql("select Material_id from material where {}", byText)
                                             : Sql(R"(select Material_id from material
                                          join units on units.Ut_Mat_ID = material.Material_id and {}
                                          where {})",
                                                   TDc_Functions::Get_SQl_FirstUnitCondition(), byText);
        lookup.From = Sql(R"(({} union select Ut_Mat_ID from units where {}) as hits
                             join material on material.Material_id = hits.Material_id)",
                          textHits, ofUnit);
        lookup.Match = AnyOf({AllOf({TDc_Functions::Get_SQl_FirstUnitCondition(), byText}), ofUnit});
    }
    lookup.From += "join units on units.Ut_Mat_ID = material.Material_id";
    lookup.Filter += OfClassWhere(OnlyId("Material_Class_DefStor", options.SpecialStorId)) +
                     OnlyIds("material.Material_Class_ID", options.SpecialClasses) +
                     SqlIf(options.HidNotActiveItems, "and mat_isfrez = 'N'");
    if (options.ShwoBalance)
        AddStockColumn(lookup, search);
    if (options.ShowPrice)
        lookup.Columns << Shown(price, 127_tag);
    lookup.Order = "Material_code, x desc, utid desc, units.UT_Order";
    lookup.NarrowBy = {"x"};
    lookup.NarrowTo = "1";
    return lookup;
}

Lookup FindMaterialUnits(const Search& search)
{
    return {
        .Keys = {"Ut_Id", search.Session.Text(501_tag)},
        .Columns = {Hidden("Ut_Id"), Shown(search.Captioned("Ut_Name", 501_tag), 501_tag), Hidden("UT_Equal")},
        .From = "units",
        .Match = search.Like({"Ut_Name"}),
        .Filter = Sql("and Ut_Mat_ID = {}", search.Options.UnitsMatId),
        .Order = "UT_Order",
    };
}

Lookup FindMaterialServices(const Search& search)
{
    const auto& options = search.Options.MaterialServices;
    const auto price = [&](const Sql& column, const Sql& alias) {
        const Sql converted = TBc_AccFunctions::CorrectFieldCurrency(
            {column, "currency.cur_id", "currency.Cur_Equal"}, {options.Pr_id, options.Pr_equal}, WithoutBulletin);
        return Hidden(Sql("round({}, {}) as {}", converted, search.Functions.GetRoundPriceDigits(), alias));
    };
    return {
        .Keys = {"Matserv_id"},
        .Columns = {Hidden("Matserv_id"), Shown(search.Captioned("Matserv_name", 3767_tag), 3767_tag, 150),
                    price("Matserv_Buyprice", "Ut_BuyPrice"), price("Matserv_sellprcie", "Ut_Sell_Price"),
                    price("Matserv_hg_price", "Ut_HG_Price"), price("Matserv_g_price", "Ut_G_Price")},
        .From = R"(mat_service
                   join material on material.Material_id = mat_service.Mat_id
                   join currency on currency.Cur_id = material.Cur_Id)",
        .Match = search.Like({"Matserv_name"}),
        .Filter = Sql("and Matserv_Utid = {} and mat_service.Mat_id = {}", options.Utid, options.MatId),
    };
}

}  // namespace

TagTable MaterialTags()
{
    return {
        {SearchTag::Materials, FindMaterials},
        {SearchTag::ProductionMaterials, FindProductionMaterials},
        {SearchTag::MaterialsAdvanced, FindMaterialsAdvanced},
        {SearchTag::MaterialsByBarcode, FindMaterialsByBarcode},
        {SearchTag::MaterialUnits, FindMaterialUnits},
        {SearchTag::MaterialServices, FindMaterialServices},
    };
}
