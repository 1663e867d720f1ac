// Customer orders, and the references that tie bill lines to them.
#include "catalogue/stock/StockSqlText.h"
#include "find/Lookup.h"
#include "session/writers/ClientWriters.h"

namespace {

Lookup FindOrders(const Search& search)
{
    const Sql client = search.Session.NameColumn("Client_Name", "Client_EName");
    const Sql description("cast(concat_ws(' ', {}, {}, {}, {}, cust_or.Order_id) as char(253)) as orname",
                          search.Session.NameColumn("Ortype_Name", "Ortype_EName"),
                          ClientAccountKindShown(search.Session, "client_accs.Client_acc_Type"), client,
                          search.Session.Text(249_tag));
    return {
        .Keys = {"Or_ID", "Ortype_Name"},
        .Columns = {Hidden("cust_or.Or_ID"), Shown(description, 1667_tag), Hidden("cust_or.Order_Type"),
                    Hidden("or_type.ortype_io")},
        .From = R"(cust_or
                   join or_type on or_type.Ortype_Id = cust_or.Order_Type
                   join client_accs on client_accs.Client_accId = cust_or.Client_accid
                   join client on client.Client_ID = client_accs.Client_Id)",
        .Match = search.Like({Sql("concat({}, ' ', cust_or.Order_id)", client)}),
        .Filter = search.WithinLevel("client.per_level") + search.Functions.AddBranshOrder(),
        .Order = "cust_or.Or_ID desc",
    };
}

// What came into the user's stores under each reference, less what left them.
Sql Movements(const Search& search, const Sql& filter)
{
    const auto& options = search.Options.OrderReferences;
    return Sql(R"(select bill_detail.RefId,
                         sum(if(storage.Storage_ID = Store_From_ID, -1, 1) * (round(Amount, 2) + Mat_Gift)) as moved
                  from bill_detail
                  join bill on bill.Bill_ID = bill_detail.Bill_ID
                  join storage on {}
                  where bill_detail.RefId <> '')",
               StoreJoinCondition()) +
           filter + ExceptId("bill.Bill_ID", options.ExceptBillId1) + ExceptId("bill.Bill_ID", options.ExceptBillId2) +
           search.Functions.AddGeneralStorCondtions() + search.Branch.addbranshConditionToSql("bill_brid") +
           "group by bill_detail.RefId";
}

Lookup ReferencesInStock(const Search& search)
{
    const auto& options = search.Options.OrderReferences;
    const Sql filter = OnlyId("Process_Material_ID", options.MatId) + OnlyId("storage.Storage_ID", options.StorId) +
                       Also(search.Like({"bill_detail.RefId"}));
    return {
        .Columns = {Shown("RefId", 354_tag), Shown("moved as mtot", 3772_tag)},
        .From = Sql("({}) as movements", Movements(search, filter)),
        .Filter = "and moved > 0",
    };
}

Lookup OpenReferences(const Search& search)
{
    const Sql ofMaterial("and Process_Material_ID = {}", search.Options.OrderReferences.MatId);
    const Sql open = "ordered - ifnull(moved, 0)";
    return {
        .Columns = {Shown("orders.RefId", 354_tag), Shown(Sql("{} as mtot", open), 3194_tag),
                    Shown("Client_Name", 134_tag), Shown("Order_EndDate", 218_tag)},
        .From = Sql(R"((select RefId, cust_or.Or_ID, sum(Amount) as ordered, {}, Order_EndDate
                        from cust_or
                        join or_detail on or_detail.Or_ID = cust_or.Or_ID
                        join client on client.Client_ID = cust_or.client_id
                        where RefId <> '' and or_detail.IS_Get = 'N' {} and {}
                        group by RefId, cust_or.Or_ID) as orders
                       left join ({}) as movements on movements.RefId = orders.RefId)",
                    search.Name("Client_Name", "Client_EName"), ofMaterial,
                    search.Like({"concat(RefId, Client_Name, Client_EName)"}), Movements(search, ofMaterial)),
        .Match = search.Like({"concat(orders.RefId, Client_Name)"}),
        .Filter = Sql("and {} > 0", open),
        .Order = "Order_EndDate, Or_ID, orders.RefId",
    };
}

Lookup FindOrderReferences(const Search& search)
{
    return search.Options.OrderReferences.OrderSource ? OpenReferences(search) : ReferencesInStock(search);
}

}  // namespace

TagTable OrderTags()
{
    return {
        {SearchTag::Orders, FindOrders},
        {SearchTag::OrderReferences, FindOrderReferences},
    };
}
