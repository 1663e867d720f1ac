// The small tables around the materials: classes, groups, formulas, price kinds and the like.
#include "catalogue/stock/StorFunctions.h"
#include "find/Lookup.h"

namespace {

Lookup FindClasses(const Search& search)
{
    const auto& options = search.Options.Classes;
    return {
        .Keys = {"Material_Class_ID", "Material_Class_Name", "Material_Class_Code"},
        .Columns = {{.Expression = "Material_Class_ID", .Caption = 3761_tag, .Visible = false},
                    Shown("Material_Class_Code", 1429_tag),
                    Shown(search.Name("Material_Class_Name", "Material_Class_EName"), 1430_tag),
                    Hidden("Class_Sons")},
        .From = "material_class",
        .Match = AnyOf({search.CodeAndName("Material_Class_Code", '-', "Material_Class_Name", "Material_Class_EName"),
                        search.Like({"Material_Class_Code", "Material_Class_Name", "Material_Class_EName"})}),
        .Filter = SqlIf(!options.WithGroupClasses, "and material_classtype = 0") +
                  SqlIf(options.JustSubClass, "and Class_Sons = 0") + search.Functions.AddGeneralClassCondtions(),
        .Order = "Material_Class_Code",
        .NarrowBy = {"Material_Class_Code", "Material_Class_Name"},
        .SelectionId = "Material_Class_ID",
    };
}

Lookup FindUnitNames(const Search& search)
{
    return {
        .Columns = {Shown(search.Captioned("Ut_Name", 462_tag), 462_tag)},
        .From = "units",
        .Match = search.Like({"Ut_Name"}),
        .Distinct = true,
    };
}

Lookup FindIndustryCards(const Search& search)
{
    return {
        .Columns = {Hidden("ID"), Shown("CARD_Code", search.Session.Text(1806_tag) + u' ', 50),
                    Shown(search.Name("CARD_Name", "CARD_eName"), search.Session.Text(47_tag) + u' ', 200)},
        .From = "industry_cards",
        .Match = search.CodeAndName("CARD_Code", ' ', "CARD_Name", "CARD_eName"),
        .Filter = search.WithinLevel() + search.Branch.addbranshConditionToSql("indc_brid"),
        .NarrowBy = {"CARD_Code", "CARD_Name"},
    };
}

Lookup FindBarcodePrintSets(const Search& search)
{
    return {
        .Columns = {Hidden(search.Captioned("BPS_Id", 3759_tag)),
                    Shown(search.Captioned("BPS_Name", 1261_tag), 1261_tag, 87)},
        .From = "barcodeprint_sets",
        .Match = search.Like({"BPS_Name"}),
    };
}

Lookup FindBarcodeGroups(const Search& search)
{
    Lookup lookup = Named(search, {.Table = "material_group",
                                   .Id = "mg_id",
                                   .Name = "mg_name",
                                   .Caption = 52_tag,
                                   .Width = 87,
                                   .Order = NameList::ById,
                                   .Narrows = true});
    lookup.Match = search.Like({"concat(mg_name, ' ', mg_barcode)"});
    return lookup;
}

Lookup FindMaterialGroups(const Search& search)
{
    return Named(search, {.Table = "mat_group",
                          .Id = "mg_ID",
                          .Name = "mg_Name",
                          .LatinName = "mg_eName",
                          .Caption = 552_tag,
                          .Width = 150,
                          .AlwaysContains = true,
                          .Narrows = true});
}

Lookup FindCalculationUnits(const Search& search)
{
    return Named(search,
                 {.Table = "calcut", .Id = "CalcUt_id", .Name = "CalcUt_Name", .Caption = 501_tag, .NameFirst = true});
}

Lookup FindModifierTemplates(const Search& search)
{
    return Named(search, {.Table = "modifiertemplate",
                          .Id = "modifiertemplate_id",
                          .Name = "modifiertemplate_name",
                          .Caption = 1261_tag,
                          .Width = 87});
}

Lookup FindSelectQuestions(const Search& search)
{
    return Named(search, {.Table = "select_question",
                          .Id = "sq_ID",
                          .Name = "sq_Name",
                          .LatinName = "sq_eName",
                          .Caption = 3781_tag,
                          .Width = 150,
                          .AlwaysContains = true});
}

Lookup FindRepricingLists(const Search& search)
{
    return NamedExactly(search, {.Table = "mat_reprice", .Id = "ID", .Name = "reprice_name", .Caption = 535_tag});
}

// The id of a kind is its price index less one.
Lookup FindPriceKinds(const Search& search)
{
    QList<std::pair<int, QString>> rows;
    for (const CodedChoice& kind : search.Session.StorFunctions->FillListWithPrice(search.Options.PriceKinds))
        rows.emplace_back(kind.Code - 1, kind.Text);
    return Named(search, {.Table = Sql("({}) as kinds", FixedRows(rows, "id", "prname")),
                          .Id = "id",
                          .Name = "prname",
                          .Caption = 393_tag,
                          .Width = 87,
                          .Narrows = true});
}

}  // namespace

TagTable CatalogueTags()
{
    return {
        {SearchTag::MaterialClasses, FindClasses},
        {SearchTag::MaterialClassesWithGroups, FindClasses},
        {SearchTag::UnitNames, FindUnitNames},
        {SearchTag::IndustryCards, FindIndustryCards},
        {SearchTag::IndustryCardsAlias, FindIndustryCards},
        {SearchTag::BarcodePrintSets, FindBarcodePrintSets},
        {SearchTag::BarcodeGroups, FindBarcodeGroups},
        {SearchTag::MaterialGroups, FindMaterialGroups},
        {SearchTag::CalculationUnits, FindCalculationUnits},
        {SearchTag::ModifierTemplates, FindModifierTemplates},
        {SearchTag::SelectQuestions, FindSelectQuestions},
        {SearchTag::RepricingLists, FindRepricingLists},
        {SearchTag::PriceKinds, FindPriceKinds},
    };
}
