#include "app/lookup/LookupList.h"

#include "app/DataModule.h"
#include "find/Find.h"
#include "session/Dc_Functions.h"

#include <variant>

namespace {

// A field of the engine's rows, by its name or its place.
using Source = std::variant<QString, int>;

struct Shown
{
    Source Field;
    std::optional<Tag> Title;
    int Width = 100;
    TColDataType DataType = dtString;
    bool Money = false;  // shown as the program rounds a figure, at the company's decimals
};

struct Listing
{
    std::optional<Source> Id = {};
    Source Name;
    QList<Shown> Columns;
    int FixedId = 0;  // of records that have none
};

Listing Named(std::optional<Source> id, const Source& name, std::optional<Tag> title)
{
    return {id, name, {{name, title}}};
}

Listing Coded(const QString& id, const QString& code, Tag codeTitle, const QString& name, Tag nameTitle)
{
    return {id, name, {{code, codeTitle, 40}, {name, nameTitle, 60}}};
}

std::optional<Tag> SpecificationTitle(int type)
{
    static const QList<std::optional<Tag>> titles{556_tag, 557_tag, 253_tag, 558_tag};
    return titles.value(type);
}

// Nothing for a tag that is listed as the engine suggests.
std::optional<Listing> ListingOf(int searchTag, const TFindParams& params)
{
    switch (searchTag) {
        using namespace SearchTag;
    case PostingAccounts:
        return Listing{
            "Acc_ID",
            "Acc_Name",
            {{"Acc_Code", 66_tag, 40}, {"Acc_Name", 67_tag, 50}, {"acc_balance", 11_tag, 25, dtFloat, true}}};
    case AccountsAndGroups:
        return Coded("Acc_ID", "Acc_Code", 66_tag, "Acc_Name", 67_tag);
    case CostCentres:
        return Coded("CC_ID", "CC_CODE", 243_tag, "CC_name", 43_tag);
    case Stores:
        return Coded("Storage_ID", "storage_code", 243_tag, "Storage_Name", 238_tag);
    case Clients:
        return Listing{"client_ID", "Client_Name", {{"Client_Name", 220_tag, 60}, {"client_acc_type", 607_tag, 40}}};
    case Materials:
    case MaterialsAdvanced:
        return Coded("Material_ID", "Material_Code", 592_tag, "Material_aname", 126_tag);
    case MaterialClasses:
    case MaterialClassesWithGroups:
        return Coded("Material_Class_ID", "Material_Class_Code", 1429_tag, "Material_Class_Name", 1430_tag);
    case Currencies:
        return Listing{"Cur_id",
                       "Cur_Name",
                       {{"Cur_Name", 3763_tag, 60}, {"Cur_Code", 1640_tag, 40}, {"Cur_Equal", 276_tag, 25, dtFloat}}};
    case ClientGroups:
        return Named("ID", "grpname", 20_tag);
    case Delegates:
        return Named("Del_ID", "del_Name", 358_tag);
    case SerialsOfMaterial:
        return Listing{{}, "m_sn", {{"m_sn", 248_tag, 60}, {"s", 128_tag, 40, dtFloat}}};
    case Specifications:
        return Named(2, 1, SpecificationTitle(params.STag_MatSpecification_Params.SpecificType));
    case Branches:
        return Coded("br_id", "br_code", 243_tag, "br_name", 2307_tag);
    case Banks:
        return Named(0, 1, 2641_tag);
    case MaterialGroups:
        return Named("mg_ID", "mg_Name", 1833_tag);
    case Bills:
        return Listing{"Bill_ID", "BType_Name", {{"BType_Name", 203_tag, 30}, {"movement_date", 2948_tag, 30, dtDate}}};
    case CustomPayments:
        return Named("cp_id", "cp_Name", 1535_tag);
    case Regions:
        return Named({}, 0, 625_tag);
    case Streets:
        return Named({}, 0, 627_tag);
    case Cities:
        return Named({}, 0, 628_tag);
    case Countries:
        return Named({}, 0, 626_tag);
    case Drawers:
        return Listing{{}, 0, {{0, 2596_tag}}, -1};
    case Drawees:
        return Listing{{}, 0, {{0, 2597_tag}}, -1};
    default:
        return std::nullopt;
    }
}

DbValue ValueOf(const Row& row, const Source& source)
{
    return std::visit([&](const auto& field) { return row[field]; }, source);
}

void SetOptions(TBC_Find& finder, const TDataModule1& app, const TFindParams& params)
{
    const QString groupList = app.Pocket.client_groups.trimmed();
    const IdList groups = groupList == u"all" ? IdList() : IdList::Parse(groupList);
    FindParams::Bills bills = params.STagAllBill_Params;
    bills.UsePOsBills = true;

    finder.TryToMath = true;
    finder.Set_STag_Clients(groups);
    finder.Set_STag_Groups_Params({.GruopList = groups});
    finder.Set_STag_AllBills_Params(bills);
    finder.Set_Stag_MatSpecification_Params(params.STag_MatSpecification_Params);
    finder.Set_Stag_MaterialSn_Params(params.STag_MatSn_Params);
}

Listing SuggestedListing(const TBC_Find& finder, LookupList& list)
{
    Listing listing{.Name = 0, .Columns = {}};
    if (finder.QFind.FieldIndex(finder.IDFieldname) >= 0)
        listing.Id = finder.IDFieldname;
    listing.Name = std::max(0, finder.QFind.FieldIndex(finder.Valuefieldname));
    for (const TField& field : finder.QFind.Fields) {
        if (field.Visible) {
            // The balance that the engine's lookups show of an account or a client.
            const bool balance = field.FieldName.compare(u"acc_balance", Qt::CaseInsensitive) == 0;
            listing.Columns.append({.Field = field.FieldName, .Title = {}, .Money = balance});
            list.Columns.append({field.DisplayLabel, std::max(field.DisplayWidth, 20)});
        }
    }
    return listing;
}

QString BillNote(const Row& bill, const FindParams::Bills& params)
{
    const QString client = params.ShowClientName ? bill["Client_name"].AsString() : QString();
    return params.ShowBillNote ? client + u' ' + bill["Notes"].AsString() : client;
}

LookupList::Record ReadRecord(const Tu_session& session, const Row& row, const Listing& listing, int searchTag,
                              const TFindParams& params)
{
    LookupList::Record record;
    record.Results.Id = listing.Id ? ValueOf(row, *listing.Id).AsInteger() : listing.FixedId;
    record.Results.StrVal = ValueOf(row, listing.Name).AsString();
    for (const Shown& column : listing.Columns) {
        const DbValue value = ValueOf(row, column.Field);
        if (column.DataType == dtDate)
            record.Cells << session.Functions->Date2Str(value.AsDateTime());
        else if (column.Money && !value.IsNull())
            record.Cells << FloatToStr(session.Functions->RoundVal(value.AsFloat()));
        else
            record.Cells << value.AsString();
    }

    if (searchTag == SearchTag::Clients) {
        record.Results.IntVal1 = row["client_accid"].AsInteger();
        record.Results.IntVal2 = row["Acc_ID"].AsInteger();
    } else if (searchTag == SearchTag::Currencies) {
        record.Results.floVal = row["Cur_Equal"].AsFloat();
    } else if (searchTag == SearchTag::Bills) {
        record.Cells << BillNote(row, params.STagAllBill_Params);
    }
    return record;
}

struct Naming
{
    int SearchTag;
    std::optional<Tag> Caption;
    Tag Title;
};

constexpr Naming Namings[] = {
    {0, 1338_tag, 1338_tag},   {1, 43_tag, 43_tag},       {8, 185_tag, 185_tag},     {9, 134_tag, 4877_tag},
    {11, 52_tag, 502_tag},     {14, 1704_tag, 1704_tag},  {16, 52_tag, 502_tag},     {21, 135_tag, 135_tag},
    {23, {}, 1338_tag},        {25, 1959_tag, 1959_tag},  {26, 165_tag, 41_tag},     {32, 53_tag, 3692_tag},
    {33, 20_tag, 20_tag},      {37, 190_tag, 190_tag},    {42, 273_tag, 142_tag},    {63, 563_tag, 563_tag},
    {88, 378_tag, 378_tag},    {98, {}, 2482_tag},        {102, 1833_tag, 1833_tag}, {105, 354_tag, 354_tag},
    {119, 1929_tag, 1929_tag}, {133, 1878_tag, 1878_tag}, {137, 625_tag, 625_tag},   {138, 627_tag, 627_tag},
    {139, 628_tag, 628_tag},   {140, 626_tag, 626_tag},   {148, {}, 2596_tag},       {149, {}, 2597_tag},
    {156, {}, 239_tag},        {159, 1632_tag, 1632_tag},
};

const Naming* NamingOf(int searchTag)
{
    const Naming* found = std::ranges::find(Namings, searchTag, &Naming::SearchTag);
    return found == std::end(Namings) ? nullptr : found;
}

}  // namespace

LookupList SearchRecords(TDataModule1& app, int searchTag, const QString& text, const TFindParams& params)
{
    TBC_Find finder(app.Session, searchTag);
    SetOptions(finder, app, params);
    finder.find(text.trimmed());

    LookupList list;
    if (!finder.QFind.Active())
        return list;
    std::optional<Listing> listing = ListingOf(searchTag, params);
    if (listing) {
        for (const Shown& column : listing->Columns)
            list.Columns.append(
                {column.Title ? app.Session.Text(*column.Title) : QString(), column.Width, column.DataType});
    } else {
        listing = SuggestedListing(finder, list);
    }
    if (searchTag == SearchTag::Bills)
        list.Columns.append({app.Session.Text(350_tag), 40});
    for (const Row& row : finder.QFind)
        list.Records << ReadRecord(app.Session, row, *listing, searchTag, params);
    return list;
}

QString LookupCaption(const Tu_session& session, int searchTag)
{
    const Naming* naming = NamingOf(searchTag);
    return naming && naming->Caption ? session.Text(*naming->Caption) : QString();
}

QString LookupTitle(const Tu_session& session, int searchTag)
{
    const Naming* naming = NamingOf(searchTag);
    return naming ? session.Text(naming->Title) : QString();
}
