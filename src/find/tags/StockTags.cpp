// Stores, and what tells the stock of one material apart: serial numbers, specifications and sections.
#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "find/Lookup.h"
#include "session/DC_user_Unit.h"

namespace {

constexpr int ShowBuyPricePrivilege = 435;
constexpr int ShowSellPricePrivilege = 436;
// Colour, size, source and percent can have a table of values; the other specifications are only texts on the card.
constexpr int TabledSpecifications = 4;
constexpr int SectionCount = 6;

Lookup FindStores(const Search& search)
{
    const auto& options = search.Options.Stores;
    return {
        .Keys = {"Storage_ID", "Storage_Name", "storage_code"},
        .Columns = {Hidden("storage.Storage_ID"), Shown("storage.storage_code", 243_tag, 35),
                    Shown(search.Name("Storage_Name", "Storage_EName"), 238_tag), Hidden("Storage_Keeper")},
        .From = "storage",
        .Match = search.CodeAndName("storage_code", ' ', "Storage_Name", "Storage_EName"),
        .Filter = search.Functions.AddGeneralStorCondtions({.Brid = options.StorForBrId}) +
                  SqlIf(options.JustSubStor, "and storage_Sons = 0") + options.SpecialCondition,
        .Order = search.ExactFirst({"storage_code", "storage.Storage_Name", "Storage_EName"}, "storage_code"),
        .NarrowBy = {"storage_code"},
    };
}

// From the latest receipt of the serial number that names a selling price.
Sql LatestPrice(const Search& search, const Sql& column, const Sql& alias)
{
    const int digits = search.Functions.GetRoundPRiceExtraDigits();
    return Sql(R"(round(cast(substring_index(
                      group_concat(if(bill_detail.Store_TO_ID <> 0 and bd_sellprice <> 0, {} / units.Ut_Equal, null)
                                   order by Movement_Date desc, bill.Bill_ID desc, Bill_Detail_ID desc),
                      ',', 1) as decimal(40, {})) * {}, {}) as {})",
               column, digits, search.Options.Serials.Ut_equal, digits, alias);
}

Lookup FindSerialsOfMaterial(const Search& search)
{
    const auto& options = search.Options.Serials;
    const int store = options.SpecialStor;
    const Sql sign = store != 0 ? Sql("if(Store_From_ID = {}, -1, 1)", store) : "bill_type.BType_iO";
    LookupColumn balance =
        Shown(Sql("round(sum((bill_detail.Amount + bill_detail.Mat_Gift) * {}) / {}, 4) as s", sign, options.Ut_equal),
              128_tag);
    balance.Visible = !search.Company.UniqSn;

    Lookup lookup{
        .Keys = {.Value = "m_sn"},
        .Columns = {Shown("bill_detail.m_sn", 248_tag), balance},
        .From = R"(bill_detail
                   join bill on bill.Bill_ID = bill_detail.Bill_ID
                   join bill_type on bill_type.BType_ID = bill.Bill_Type_ID)",
        .Match = search.Like({"m_sn"}),
        .Filter = Sql("and m_sn <> '' and Process_Material_ID = {} and BType_Has_Store = 1", options.Mat_ID) +
                  ExceptId("bill.Bill_ID", options.exceptbillid) + ExceptTexts("m_sn", options.ExEcptSnLint) +
                  SqlIf(store != 0, Sql("and {} in (Store_From_ID, Store_To_ID)", store)) + VisibleBills(search),
        .Grouping = Sql("group by m_sn having s {} 0", options.getremain != 0 ? Sql("<=") : Sql(">")),
        .NarrowBy = {"m_sn"},
    };
    if (search.Company.SetSnPriceFromBuyBills) {
        const TBC_user& user = *search.Session.user;
        lookup.From += "join units on units.Ut_Id = bill_detail.unit_id";
        lookup.Columns << Guarded(Shown(LatestPrice(search, "bill_detail.Price", "buyprice"), 402_tag),
                                  user.Check_privileges(ShowBuyPricePrivilege))
                       << Guarded(Shown(LatestPrice(search, "bd_sellprice", "sellprice"), 395_tag),
                                  user.Check_privileges(ShowSellPricePrivilege));
    }
    return lookup;
}

Lookup FindSerials(const Search& search)
{
    return {
        .Keys = {.Value = "m_sn"},
        .Columns = {Shown("m_sn", 248_tag)},
        .From = "bill_detail",
        .Match = search.Like({"m_sn"}),
        .Filter = "and m_sn <> ''",
        .Grouping = "group by m_sn",
        .NarrowBy = {"m_sn"},
    };
}

Lookup TabledValues(const Search& search, const SpecType& type)
{
    const auto& options = search.Options.Specifications;
    Lookup lookup{
        .Columns = {Shown("msd_code", 243_tag), Shown(search.Name("msd_name", "msd_ename"), type.Fieldcaption),
                    Hidden("msd_id")},
        .From = "mat_specdef",
        .Match = options.MatchSearch ? search.Equals({"msd_name", "msd_ename", "msd_code"})
                                     : search.Like({"concat(msd_name, msd_ename, ' ', msd_code)"}),
        .Filter =
            Sql("and msd_sectionid = {}", options.SpecificType) + ExceptTexts("msd_name", options.ExceptMatSpecName),
        .NarrowBy = {"msd_code", "msd_name"},
    };
    if (options.ShowAmount) {
        lookup.Columns << Shown("ifnull(sum(mat_amount), 0) as StrBal", 82_tag);
        lookup.From += Sql("left join mat_balancing on {} = msd_id",
                           TBc_StorFunctions::GetMat_balancingSpecificationFieldByType(options.SpecificType));
        lookup.Filter += OnlyId("mat_balancing.storage_id", std::max(options.StorId, 0)) +
                         OnlyId("mat_balancing.mat_id", std::max(options.MatId, 0));
        lookup.Grouping = "group by msd_id";
    }
    return lookup;
}

Lookup CardValues(const Search& search, const SpecType& type)
{
    return {
        .Columns = {Hidden("1 as msd_code"), Shown(Sql("{} as msd_name", type.FieldName), type.Fieldcaption),
                    Hidden("-1 as msd_id")},
        .From = "material",
        .Match = search.Like({type.FieldName}),
        .Filter = Sql("and {} <> ''", type.FieldName),
        .Distinct = true,
    };
}

Lookup FindSpecifications(const Search& search)
{
    auto& options = search.Options.Specifications;
    options.ShowAmount = options.ShowAmount && search.Company.SepeatecostBySpecifications;

    const TBc_StorFunctions& stock = *search.Session.StorFunctions;
    const int section = options.SpecificType;
    const SpecType type = stock.GetSpecType(section).value_or(SpecType{{}, "''"});
    const bool isTabled = section >= 0 && section < TabledSpecifications && !options.OnlyMAtCardSpecification &&
                          (options.JustUseItemSpecification || stock.checkMAtSpecificationUse(section));
    Lookup lookup = isTabled ? TabledValues(search, type) : CardValues(search, type);
    lookup.Keys = {"msd_id", "msd_name", "msd_code", "StrBal"};
    return lookup;
}

Lookup FindSectionTexts(const Search& search)
{
    const auto& options = search.Options.SectionTexts;
    const bool exists = options.SecINdex >= 0 && options.SecINdex < SectionCount;
    const Sql part = exists ? SectionValueSql(options.SecINdex + 1, "bill_detail.mat_col") : "''";
    return {
        .Keys = {.Value = "Mat_Col"},
        .Columns = {Shown(Sql("{} as Mat_Col", part), options.SecName)},
        .From = "bill_detail",
        .Match = search.Like({part}),
        .Filter = Sql("and {} <> ''", part),
        .Distinct = true,
    };
}

Lookup FindSectionTypes(const Search& search)
{
    return {
        .Keys = {.Value = "Sec_TypeName"},
        .Columns = {Shown("Sec_TypeName", 552_tag)},
        .From = "sec_typedet",
        .Match = search.Like({"Sec_TypeName"}),
        .Filter = Sql("and Mat_SecID = {}", search.Options.MatSecId),
    };
}

Lookup FindMaterialSections(const Search& search)
{
    return Named(search, {.Table = "mat_sections",
                          .Id = "Mat_SecId",
                          .Name = "Sec_Name",
                          .LatinName = "Sec_EName",
                          .Caption = 2872_tag,
                          .AlwaysContains = true,
                          .Narrows = true});
}

}  // namespace

TagTable StockTags()
{
    return {
        {SearchTag::Stores, FindStores},
        {SearchTag::SerialsOfMaterial, FindSerialsOfMaterial},
        {SearchTag::Serials, FindSerials},
        {SearchTag::Specifications, FindSpecifications},
        {SearchTag::SectionTexts, FindSectionTexts},
        {SearchTag::SectionTypes, FindSectionTypes},
        {SearchTag::MaterialSections, FindMaterialSections},
    };
}
