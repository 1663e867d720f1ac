// Points of sale, restaurants, hotels and delivery.
#include "catalogue/stock/StorFunctions.h"
#include "find/Lookup.h"

namespace {

Lookup FindPointsOfSale(const Search& search)
{
    return Named(search, {.Table = "pos",
                          .Id = "id",
                          .Name = "POS_Name",
                          .LatinName = "POS_EName",
                          .Caption = 2154_tag,
                          .Width = 150,
                          .Filter = search.Functions.AddBranshPos(!search.Options.IgnorPosSpecified),
                          .AlwaysContains = true});
}

Lookup FindPosOffers(const Search& search)
{
    const Sql running = R"(and (poffer_sdate is null or poffer_sdate <= curdate())
                           and (poffer_edate is null or poffer_edate >= curdate())
                           and (poffer_stime is null or poffer_stime <= curtime())
                           and (poffer_etime is null or poffer_etime >= curtime()))";
    return NamedExactly(search, {.Table = "pos_offers",
                                 .Id = "poffer_id",
                                 .Name = "poffer_name",
                                 .Caption = 124_tag,
                                 .Filter = search.Branch.adbranshConditionForCardToSql("poffer_brid") +
                                           SqlIf(search.Options.JustActiveOffers, running)});
}

Lookup FindUnassignedToPrinter(const Search& search)
{
    const auto& options = search.Options.Printer;
    Lookup lookup{.From = "material_class",
                  .Filter = "and material_classtype = 0" + search.Functions.AddGeneralClassCondtions()};
    const auto list = [&](const Sql& id, const Sql& name, const Sql& latinName, Tag caption) {
        lookup.Columns = {Hidden(Sql("{} as Material_Class_ID", id)),
                          Shown(search.Name(name, latinName, "Material_Class_Name"), caption, 250)};
        lookup.Match = search.Contains(name, latinName);
        // The names of printers are stored with their backslashes doubled.
        lookup.Filter +=
            Sql(R"(and {} not in (select MatClass_Id from res_printer
                                               where tbSec_Id = {} and Isclass = {} and Printer_id = {}))",
                id, options.TbSecId, !options.ShowMats, QuotedSqlStr(EscapeBackslashes(options.PrinterName)));
    };
    if (options.ShowMats) {
        list("material.Material_id", "Material_aname", "Material_ename", 52_tag);
        lookup.From += "join material on material.Material_Class_ID = material_class.Material_Class_ID";
        lookup.Filter += "and Material_Class_SellT = 'Y'" + search.WithinLevel("material.per_level");
    } else {
        list("material_class.Material_Class_ID", "Material_Class_Name", "Material_Class_EName", 53_tag);
    }
    return lookup;
}

Lookup FindWaiters(const Search& search)
{
    return {
        .Keys = {"garcon_ID", "garcon_Name"},
        .Columns = {Shown("garcon_ID", 3766_tag, 50), Shown(search.Name("garcon_Name", "garcon_EName"), 541_tag, 150)},
        .From = "garcon",
        .Match = search.Like({"concat(garcon_Name, ' ', garcon_ID)"}),
        .Filter = search.Branch.adbranshConditionForCardToSql("garcon_brid"),
    };
}

Lookup FindSections(const Search& search)
{
    return {
        .Columns = {Hidden(search.Captioned("Sec_ID", 537_tag)),
                    Shown(search.Captioned("Sec_Name", 256_tag), 256_tag, 87)},
        .From = "section",
        .Match = search.Like({"Sec_Name"}),
    };
}

Lookup Tables(const Search& search)
{
    return {
        .Columns = {Shown("tb.TB_Code", 1787_tag, 20), Shown("section.Sec_Name", 256_tag, 87)},
        .From = "tb join section on section.Sec_ID = tb.TB_SecID",
        .Match = search.Like({"concat(TB_Code, ' ', Sec_Name)"}),
        .Order = "Sec_Name, TB_Code",
    };
}

Lookup FindOpenTables(const Search& search)
{
    const TBc_StorFunctions& stock = *search.Session.StorFunctions;
    Lookup lookup = Tables(search);
    lookup.Keys = {"TB_ID", "TB_Code", "Sec_Name"};
    lookup.Columns << Hidden("seating.Bill_ID") << Hidden("tb.Tb_ismangment") << Hidden("tb.TB_ID");
    lookup.From += Sql("join {} bill on bill.TB_ID = tb.TB_ID join {} seating on seating.Bill_ID = bill.Bill_ID",
                       stock.GetPOsBilltblName(true), stock.GetPOsAddTbName(true));
    // The closing time is that of the seating, not of the table.
    lookup.Filter = "and seating.tb_Closedt is null" + ExceptId("bill.Bill_ID", search.Options.OpenTableExceptBill);
    return lookup;
}

Sql OwnSections(const Search& search)
{
    if (!search.Company.UsesPosSettings())
        return {};
    IdList& sections = search.Session.Options->Cur_TbSections;
    if (sections.isEmpty())
        sections = {-1};
    return OnlyIds("Sec_ID", sections);
}

// Where some tables have exactly that code, only they are listed.
Lookup FindTables(const Search& search)
{
    const Sql matched = search.Equals({"tb.TB_Code"});
    Lookup lookup = Tables(search);
    lookup.Columns << Hidden("havetax") << Hidden("tb.TB_ID") << Hidden("section.Sec_ID") << Hidden("tb.per_level")
                   << Hidden(Sql("{} as matched", matched)) << Hidden("Tb_ismangment");
    lookup.Filter = "and tb.TB_IsActive = 'Y'" + OnlyId("tb.TB_ID", search.Options.TableId) +
                    search.Branch.addbranshConditionToSql("sec_brid") + OwnSections(search) +
                    search.WithinLevel("tb.per_level");
    const Sql exact("select count(*) from {} where {} and {} {}", lookup.From, lookup.Match, matched, lookup.Filter);
    if (search.Session.Connection->RunSelect(exact, 0) > 0)
        lookup.Match = matched;
    return lookup;
}

Lookup FindHotelRooms(const Search& search)
{
    const Sql title = "concat(client_name, '-', room_code)";
    return {
        .Columns = {Shown(Sql("{} as code", title), 3770_tag, 60), Hidden("resdet_id")},
        .From = R"(hot_resdet
                   join hot_client on hot_client_id = resdet_clientid
                   join hot_room on room_id = resdet_room_id)",
        .Match = search.Like({title}),
        .Filter = "and checkout_date is null and resdet_FoId <> 0" + OnlyId("resdet_FoId", search.Options.HotelFolioId),
        .Order = search.ExactFirst({title}, title),
    };
}

Lookup FindDrivers(const Search& search)
{
    return Named(search, {.Table = "driver",
                          .Id = "driver_id",
                          .Name = "driver_name",
                          .LatinName = "driver_ename",
                          .Caption = 191_tag,
                          .Filter = search.Functions.AddGeneralDriverCondtions(),
                          .AlwaysContains = true});
}

Lookup FindDeliveryWays(const Search& search)
{
    return NamedExactly(search, {.Table = "tbl_delways",
                                 .Id = "id",
                                 .Name = "delway_name",
                                 .Caption = 2866_tag,
                                 .Filter = OnlyId("dev_id", search.Options.DeliveryDeviceId)});
}

}  // namespace

TagTable PointOfSaleTags()
{
    return {
        {SearchTag::PointsOfSale, FindPointsOfSale},
        {SearchTag::PosOffers, FindPosOffers},
        {SearchTag::UnassignedToPrinter, FindUnassignedToPrinter},
        {SearchTag::Waiters, FindWaiters},
        {SearchTag::RestaurantSections, FindSections},
        {SearchTag::OpenTables, FindOpenTables},
        {SearchTag::RestaurantTables, FindTables},
        {SearchTag::HotelRooms, FindHotelRooms},
        {SearchTag::Drivers, FindDrivers},
        {SearchTag::DeliveryWays, FindDeliveryWays},
    };
}
