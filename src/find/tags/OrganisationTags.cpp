// Users, branches, devices, assets and the tables of administration.
#include "find/Lookup.h"
#include "session/DC_user_Unit.h"
#include "session/Trees.h"

namespace {

Lookup Users(const Search& search, Tag caption, int width)
{
    Lookup lookup = Named(search, {.Table = "user_permissions",
                                   .Id = "User_Permissions_ID",
                                   .Name = "Name",
                                   .Caption = caption,
                                   .Width = width,
                                   .Filter = search.Functions.AddGeneralUserCondtions()});
    lookup.AllFieldsOf = "user_permissions";
    return lookup;
}

Lookup FindUsers(const Search& search)
{
    Lookup lookup = Users(search, 535_tag, 150);
    lookup.Columns[0] = Shown("User_Permissions_ID", 3768_tag, 55);
    return lookup;
}

Lookup FindBranchUsers(const Search& search)
{
    Lookup lookup = Users(search, 60_tag, 87);
    if (const int branch = search.Options.UserBrid)
        lookup.Filter += Sql("and user_brid in (0, {})", branch) + ExceptId("User_Permissions_ID", AdministratorId);
    return lookup;
}

Lookup FindPermissionTemplates(const Search& search)
{
    return Named(search, {.Table = "user_pertemplate",
                          .Id = "template_ID",
                          .Name = "templateName",
                          .LatinName = "templateeName",
                          .Caption = 1261_tag,
                          .Width = 87});
}

Lookup FindBranches(const Search& search)
{
    const auto& options = search.Options.Branches;
    const Sql allowed =
        search.Functions.AddGeneralBranchCondtions({.FilterBranches = options.SpecialPrList.isEmpty()}) +
        OnlyIds("br_id", options.SpecialPrList);
    return {
        .Keys = {"br_id", "br_name", "br_code"},
        .Columns = {Shown("br_code", 2308_tag, 20), Shown(search.Name("br_name", "br_latinname"), 2307_tag, 87),
                    Hidden("br_id")},
        .From = "comp_branchs",
        .Match = search.CodeAndName("br_code", '-', "br_name", "br_latinname"),
        .Filter = SqlIf(!options.GetAllBranch, allowed),
        .Order = search.ExactFirst({"br_code", "comp_branchs.br_name", "br_latinname"}, "br_code"),
        .NarrowBy = {"br_code", "br_name"},
    };
}

Lookup FindDevices(const Search& search)
{
    return Named(search, {.Table = "tbl_pockets", .Id = "id", .Name = "pocket_name", .Caption = 2418_tag});
}

Lookup FindAssetClasses(const Search& search)
{
    return Named(search, {.Table = "assets_class",
                          .Id = "AC_Id",
                          .Name = "AC_Name",
                          .LatinName = "AC_EName",
                          .Caption = 1430_tag,
                          .Filter = search.WithinLevel() + SqlIf(search.Options.JustSubAssetClass, "and ac_Sons = 0"),
                          .AlwaysContains = true});
}

Lookup FindAssets(const Search& search)
{
    const Sql filter = search.WithinLevel() + search.Branch.addbranshConditionToSql("ass_brid") +
                       SqlIf(search.Options.withoutSaledAssets, "and ass_is_active = 'Y' and ass_is_sold = 'N'");
    return Named(search, {.Table = "assets",
                          .Id = "Ass_Id",
                          .Name = "Ass_Name",
                          .LatinName = "Ass_Name2",
                          .Caption = 279_tag,
                          .Filter = filter,
                          .AlwaysContains = true});
}

Lookup FindAssetLocations(const Search& search)
{
    const auto& options = search.Options.AssetLocations;
    return {
        .Keys = {"ID", "loation_Name", "loation_Code"},
        .Columns = {Hidden("ID"), Shown("loation_Code", 243_tag, 25), Shown("loation_Name", 2281_tag, 65),
                    Hidden("loation_brid")},
        .From = "assets_location",
        .Match = search.Like({"concat(loation_Code, '-', loation_Name)"}),
        .Filter = search.Branch.addbranshConditionToSql("loation_brid") +
                  Sql("and loation_brid in {}", search.Functions.GetBranch(options.brid, Tree::Branches)) +
                  search.OutsideSubtree(options.ExceptLocationId, {"assets_location", "ID", "ID_PARENT"}),
        .NarrowBy = {"loation_Code", "loation_Name"},
    };
}

Lookup FindCustomFieldGroups(const Search& search)
{
    constexpr TreeTable Groups{"custom_fields_groups", "CustomFieldsGroups_ID", "CustomFieldsGroups_FatherGroupId"};
    const auto& options = search.Options.CustomFieldGroups;
    return Named(search, {.Table = "custom_fields_groups",
                          .Id = "CustomFieldsGroups_ID",
                          .Name = "CustomFieldsGroups_Name",
                          .LatinName = "CustomFieldsGroups_EName",
                          .Caption = 552_tag,
                          .Filter = Sql("and CustomFieldsGroups_CardID = {}", options.CardId) +
                                    search.OutsideSubtree(options.ExceptGroupId, Groups),
                          .AlwaysContains = true});
}

}  // namespace

TagTable OrganisationTags()
{
    return {
        {SearchTag::Users, FindUsers},
        {SearchTag::BranchUsers, FindBranchUsers},
        {SearchTag::PermissionTemplates, FindPermissionTemplates},
        {SearchTag::Branches, FindBranches},
        {SearchTag::Devices, FindDevices},
        {SearchTag::AssetClasses, FindAssetClasses},
        {SearchTag::Assets, FindAssets},
        {SearchTag::AssetLocations, FindAssetLocations},
        {SearchTag::CustomFieldGroups, FindCustomFieldGroups},
        {SearchTag::SyncConfigurations,
         [](const Search& s) {
             return NamedExactly(s, {.Table = "sync", .Id = "sync_id", .Name = "sync_name", .Caption = 7711_tag});
         }},
        {SearchTag::ScheduledTasks,
         [](const Search& s) {
             return NamedExactly(
                 s, {.Table = "scheduletask_tbl", .Id = "sch_id", .Name = "sch_Name", .Caption = 3939_tag});
         }},
        {SearchTag::ReplicationServers,
         [](const Search& s) {
             return NamedExactly(
                 s, {.Table = "replication_servers", .Id = "repserv_id", .Name = "repserv_name", .Caption = 1235_tag});
         }},
    };
}
