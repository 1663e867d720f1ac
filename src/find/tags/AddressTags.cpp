// Addresses, telephone numbers and other free texts that have been typed before.
#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "find/Lookup.h"
#include "session/records/CustomFields.h"

namespace {

// In the order of ca_type.
enum Level
{
    Country,
    City,
    Street,
    Region
};

struct AddressPart
{
    Sql Node;  // its alias in a path
    Sql ClientColumn;
    Tag Caption;
};

const AddressPart Parts[] = {{"Country", "Client_country", 626_tag},
                             {"City", "Client_city", 628_tag},
                             {"Street", "Client_street", 627_tag},
                             {"Region", "Client_region", 625_tag}};

Sql ValuesOf(const Search& search, const Sql& table, const Sql& column, const Sql& filter = {})
{
    return Sql("select {} as f from {} where {} <> '' and {}", column, table, column, search.Like({column})) + filter;
}

Lookup FindColumnValues(const Search& search)
{
    const auto& options = search.Options.ColumnValues;
    if (options.tbname.IsEmpty() || options.FieldName.IsEmpty())
        return NothingToSearch();
    return {
        .Keys = {.Value = "f"},
        .Columns = {Shown("f", options.FieldCap)},
        .From = Sql("({}) as x", ValuesOf(search, options.tbname, options.FieldName, options.SpecialCond)),
        .Distinct = true,
    };
}

Lookup PresetColumnValues(const Search& search, const Sql& table, const Sql& column, Tag caption,
                          const Sql& filter = {})
{
    search.Options.ColumnValues = {table, column, search.Session.Text(caption), filter};
    return FindColumnValues(search);
}

Lookup FindColumnValuesByKey(const Search& search)
{
    const auto& options = search.Options.ColumnValuesByKey;
    const Sql& column = options.Result_Field;
    if (options.Table_name.IsEmpty() || column.IsEmpty())
        return NothingToSearch();
    return {
        .Columns = {Shown(search.Captioned(column, 3769_tag), 3769_tag)},
        .From = options.Table_name,
        .Match = search.Like({column}),
        .Filter = Sql("and {} = {} and {} <> ''", options.Search_Field, options.Search_Value, column),
        .Distinct = true,
    };
}

Sql PathText(int last)
{
    QList<Sql> names;
    for (int level = Country; level <= last; ++level)
        names << Sql("ifnull({}.ca_name, '')", Parts[level].Node);
    return Sql("concat_ws(' ', {})", Sql::Join(names));
}

Sql PathNodes(int last, const Sql& join)
{
    Sql from = "client_address Country";
    for (int level = City; level <= last; ++level) {
        const Sql& node = Parts[level].Node;
        from += Sql("{} client_address {} on {}.ca_fatherid = {}.ca_id", join, node, node, Parts[level - 1].Node);
    }
    return from;
}

Lookup EveryPath(const Search& search)
{
    QList<Sql> selects;
    QList<Sql> types;
    for (int level = Country; level <= Region; ++level) {
        const Sql& node = Parts[level].Node;
        types << Sql("{}.ca_type = {}", node, level);
        selects << Sql("select trim({}) as ca_name, {}.ca_id from {} where {}", PathText(level), node,
                       PathNodes(level, "join"), AllOf(types));
    }
    return {
        .Keys = {"ca_id", "ca_name"},
        .Columns = {Shown("ca_name", 239_tag), Hidden("ca_id")},
        .From = Sql("({}) as x", Sql::Join(selects, " union all ")),
        .Match = search.Like({"ca_name"}),
    };
}

Lookup WholeAddresses(const Search& search)
{
    Lookup lookup{
        .Keys = {"ca_id", "ca_name"},
        .Columns = {Shown(Sql("trim({}) as ca_name", PathText(Region)), 239_tag)},
        .From = PathNodes(Region, "left join"),
        .Match = search.Like({PathText(Region)}),
        .Filter = Sql("and Country.ca_type = {}", Country),
    };
    for (const AddressPart& part : Parts)
        lookup.Columns << Hidden(Sql("{}.ca_id as {}Id", part.Node, part.Node));
    for (const AddressPart& part : Parts)
        lookup.Columns << Hidden(Sql("{}.ca_name as {}Name", part.Node, part.Node));
    return lookup;
}

Lookup AddressParts(const Search& search, Level level)
{
    const AddressPart& part = Parts[level];
    if (!search.Company.HaveClientAddress) {
        return PresetColumnValues(search, "client", part.ClientColumn, part.Caption,
                                  search.Functions.AddGeneralCLientCondtions());
    }
    if (search.Options.AddressTree.ShowAddressBranches)
        return EveryPath(search);
    if (search.Options.AddressTree.ShowAllAdress)
        return WholeAddresses(search);
    return Named(search, {.Table = "client_address",
                          .Id = "ca_id",
                          .Name = "ca_name",
                          .Caption = part.Caption,
                          .Filter = Sql("and ca_type = {}", level),
                          .NameFirst = true});
}

Sql Deliveries(const Search& search)
{
    return search.Session.StorFunctions->GetPosBillDeliveryTbName(true);
}

Sql DeliveriesWithBills(const Search& search)
{
    return Sql("{} join {} bill on bill.Bill_ID = bdel_Billid", Deliveries(search),
               search.Session.StorFunctions->GetPOsBilltblName(true));
}

Lookup DeliveryParts(const Search& search, Level level)
{
    // A delivery's address is written "city - street - region".
    const auto& options =
        search.Options.DeliveryAddressPart = {.FieldName = Parts[level].ClientColumn,
                                              .SpecialCond = search.Functions.AddGeneralCLientCondtions(),
                                              .FieldINdex = level - City,
                                              .FieldCap = search.Session.Text(Parts[level].Caption)};
    return {
        .Keys = {.Value = "f"},
        .Columns = {Shown("f", options.FieldCap)},
        .From = Sql("({} union {}) as x", ValuesOf(search, "client", options.FieldName, options.SpecialCond),
                    ValuesOf(search, Deliveries(search), GetDeliveryAddressPartSql(options.FieldINdex))),
    };
}

Lookup FindClientPhones(const Search& search)
{
    const Sql ofClient("and Client_ID = {}", search.Options.PhonesClientId);
    const QList<Sql> numbers{ValuesOf(search, "client", "Client_Mobile", ofClient),
                             ValuesOf(search, "client", "Client_TEL", ofClient),
                             ValuesOf(search, DeliveriesWithBills(search), "Bdel_clienttel", ofClient)};
    return {
        .Keys = {.Value = "ClientTel"},
        .Columns = {Shown("f as ClientTel", 2654_tag, 87)},
        .From = Sql("({}) as x", Sql::Join(numbers, " union ")),
        .Match = Sql("{} <> 0", search.Options.PhonesClientId),
        .NarrowBy = {"ClientTel"},
    };
}

Lookup FindClientAddresses(const Search& search)
{
    const auto address = [](const QList<Sql>& parts) {
        return Sql("trim(both ' - ' from concat_ws(' - ', {}))", Sql::Join(parts));
    };
    const QList<Sql> searched{"Client_city", "Client_street", "Client_region", "Client_Address"};
    QList<Sql> shown = searched;
    TCustomField custom(search.Session);
    custom.GetCustomFieldForCard(CustomCard::Client);
    for (const CustomFielsRec& field : custom.FieldsArr)
        shown << Sql("{}", Identifier(field.FieldNAme));

    const int client = search.Options.AddressesClientId;
    return {
        .Columns = {Shown("clientaddress", 239_tag, 87), Hidden("min(written_on) as b")},
        .From = Sql(R"((select {} as clientaddress, 0 as written_on
                        from client
                        where Client_ID = {} and concat(Client_street, Client_region, Client_Address) <> '' and {}
                        union all
                        select Bdel_clientaddress, bill.Bill_ID
                        from {}
                        where bill.Client_ID = {} and Bdel_clientaddress <> '' and {}) as x)",
                    address(shown), client, search.Like({address(searched)}), DeliveriesWithBills(search), client,
                    search.Like({"Bdel_clientaddress"})),
        .Match = Sql("{} <> 0", client),
        .Grouping = "group by clientaddress",
        .Order = "b",
        .NarrowBy = {"clientaddress"},
    };
}

}  // namespace

TagTable AddressTags()
{
    return {
        {SearchTag::ColumnValues, FindColumnValues},
        {SearchTag::ColumnValuesByKey, FindColumnValuesByKey},
        {SearchTag::Drawers,
         [](const Search& s) { return PresetColumnValues(s, "paper_note", "pn_drawer", 2596_tag); }},
        {SearchTag::Drawees,
         [](const Search& s) { return PresetColumnValues(s, "paper_note", "pn_drawee", 2597_tag); }},
        {SearchTag::Regions, [](const Search& s) { return AddressParts(s, Region); }},
        {SearchTag::Streets, [](const Search& s) { return AddressParts(s, Street); }},
        {SearchTag::Cities, [](const Search& s) { return AddressParts(s, City); }},
        {SearchTag::Countries, [](const Search& s) { return AddressParts(s, Country); }},
        {SearchTag::DeliveryRegions, [](const Search& s) { return DeliveryParts(s, Region); }},
        {SearchTag::DeliveryStreets, [](const Search& s) { return DeliveryParts(s, Street); }},
        {SearchTag::DeliveryCities, [](const Search& s) { return DeliveryParts(s, City); }},
        {SearchTag::ClientPhones, FindClientPhones},
        {SearchTag::ClientAddresses, FindClientAddresses},
    };
}
