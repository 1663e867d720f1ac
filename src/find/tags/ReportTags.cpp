// Reports and their mailings, and the lookups that belong to no table of their own.
#include "find/Lookup.h"
#include "session/DC_user_Unit.h"

namespace {

Lookup FindReportEmails(const Search& search)
{
    return {
        .Columns = {Shown("auto_mail", 879_tag, 107), Hidden("min(auto_id) as auto_id")},
        .From = "auto_reporting",
        .Match = search.Like({"auto_mail"}),
        .Grouping = "group by auto_mail",
        .Order = "auto_mail",
    };
}

Lookup FindReportsOfEmail(const Search& search)
{
    Lookup lookup = Named(search, {.Table = "auto_reporting",
                                   .Id = "auto_id",
                                   .Name = "auto_name",
                                   .Caption = 3780_tag,
                                   .Width = 150,
                                   .Filter = Sql("and auto_mail = {}", QuotedSqlStr(search.Options.Email)),
                                   .AlwaysContains = true});
    lookup.Keys = {};
    return lookup;
}

Lookup FindCustomReports(const Search& search)
{
    return Named(search, {.Table = "cust_reports",
                          .Id = "rep_id",
                          .Name = "rep_name",
                          .LatinName = "rep_ename",
                          .Caption = 3780_tag,
                          .Width = 150,
                          .AlwaysContains = true});
}

Lookup FindReportTiles(const Search& search)
{
    Lookup lookup = Named(search, {.Table = "tbl_rtd",
                                   .Id = "rtd_id",
                                   .Name = "rtd_name",
                                   .Width = 87,
                                   .Filter = Sql("and rtd_user_id = {}", search.Session.user->UserID),
                                   .Narrows = true});
    lookup.Columns[1].Caption = QString("RTD");
    return lookup;
}

Lookup FindInCustomTable(const Search& search)
{
    const auto& options = search.Options.CustomTable;
    if (options.Tbname.IsEmpty() || options.keyfield.IsEmpty())
        return NothingToSearch();

    QList<Sql> searched = options.SearchFieldsArr;
    if (searched.size() > 1)
        searched = {Sql("concat_ws(' ', {}, '')", Sql::Join(searched))};
    Lookup lookup{
        .Columns = {Hidden(options.keyfield)},
        .From = options.Tbname,
        .Match = search.Like(searched),
        .Filter = Also(options.PrivateCondition),
    };
    for (qsizetype index = 0; index < options.fieldsarr.size(); ++index) {
        const Sql& field = options.fieldsarr[index];
        lookup.Columns << (index < options.fieldsCapArr.size() ? Shown(field, options.fieldsCapArr[index])
                                                               : LookupColumn{field});
    }
    return lookup;
}

// What a section of a scale's barcode can hold.
Lookup FindBarcodePartKinds(const Search& search)
{
    QList<std::pair<int, QString>> rows;
    const auto add = [&](bool offered, std::initializer_list<std::pair<int, Tag>> kinds) {
        for (const auto& [number, caption] : kinds) {
            if (offered)
                rows.emplace_back(number, search.Session.Text(caption));
        }
    };
    const TBC_Options& company = search.Company;
    add(true, {{1, 275_tag},
               {2, 560_tag},
               {15, 3773_tag},
               {3, 127_tag},
               {16, 3774_tag},
               {21, 3037_tag},
               {22, 3775_tag},
               {5, 248_tag}});
    add(company.MatBalInOrders, {{6, 354_tag}});
    add(true, {{8, 3776_tag}, {9, 3777_tag}, {10, 3778_tag}});
    add(company.EnabelMultiItemSpecification, {{11, 556_tag}, {12, 557_tag}, {13, 253_tag}, {14, 558_tag}});
    add(company.ISThereStatisticsUnit, {{17, 566_tag}});
    add(company.ISThereMeasurementUnit, {{18, 506_tag}, {19, 508_tag}, {20, 509_tag}});
    return {
        .Columns = {Hidden("`1`"), Shown("f", 3779_tag, 107)},
        .From = Sql("({}) as x", FixedRows(rows, "`1`", "f")),
        .Match = search.Like({"f"}),
    };
}

}  // namespace

TagTable ReportTags()
{
    return {
        {SearchTag::ReportEmails, FindReportEmails},   {SearchTag::ReportsOfEmail, FindReportsOfEmail},
        {SearchTag::CustomReports, FindCustomReports}, {SearchTag::ReportTiles, FindReportTiles},
        {SearchTag::CustomTable, FindInCustomTable},   {SearchTag::BarcodePartKinds, FindBarcodePartKinds},
    };
}
