// What is left to deliver of a customer order.
#include "catalogue/stock/StorFunctions.h"

#include "catalogue/stock/StockSqlText.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/writers/ClientWriters.h"

namespace {

// A delivery counts against an order's lines only when all of these are equal.
struct MatchedColumn
{
    Sql Name;
    Sql Ordered;
    Sql Delivered;
};

QList<MatchedColumn> MatchedColumns(const Tu_session& session)
{
    QList<MatchedColumn> columns{
        {"mid1", "or_detail.Process_Material_ID", "bill_detail.Process_Material_ID"},
        {"ispr1", "or_detail.Is_Process", "bill_detail.Is_Process"},
        {"or_colorid", "or_detail.or_colorid", "bd_colorid"},
        {"or_sizeid", "or_detail.or_sizeid", "bd_sizeid"},
        {"or_Sourceid", "or_detail.or_Sourceid", "bd_Sourceid"},
        {"or_percentid", "or_detail.or_percentid", "bd_percentid"},
    };
    for (const Sql& name : QList<Sql>{"m_length", "m_width", "m_height", "RefId", "Matserv_id"})
        columns.append({name, Sql("or_detail.{}", name), Sql("bill_detail.{}", name)});

    const TBc_StorFunctions& stock = *session.StorFunctions;
    for (int section = 1; section <= 6; ++section)
        columns.append({Sql("Mat_Col{}", section),
                        session.Options->MatSecAsVariableut ? "''" : Sql("or_detail.Mat_Col{}", section),
                        stock.CheckMatSection() ? stock.Get_Sql_MatSecAmt(section, "''") : "''"});
    return columns;
}

Sql OrderedSql(const Tu_session& session, int orderId, const Sql& keyColumns, const Sql& key)
{
    return Sql(R"(select {}, sum(or_detail.Amount) as ReqAmt, min(Or_Detail_ID) as Or_Detail_ID, cust_or.Or_ID as orid,
                         cust_or.order_id as orderid, {} as Ortype, {} as Client_Name, {} as Client_acc_Type, Ortype_IO,
                         cust_or.Movement_Date, or_detail.m_count, or_detail.MatDiscount, or_detail.MatAdd,
                         or_detail.CalcUt_id, client.Client_ID, cust_or.Client_accid, or_detail.Price,
                         or_detail.Unit_ID, cust_or.or_storageid
                  from cust_or
                       join or_detail on or_detail.Or_ID = cust_or.Or_ID
                       join or_type on or_type.Ortype_Id = cust_or.Order_Type
                       join client_accs on client_accs.Client_accId = cust_or.Client_accid
                       join client on client.Client_ID = client_accs.Client_Id
                  where cust_or.Or_ID = {} and or_detail.Process_Id = 0
                  group by {})",
               keyColumns, session.NameColumn("Ortype_Name", "Ortype_EName"),
               session.NameColumn("Client_Name", "Client_EName"),
               ClientAccountKindShown(session, "client_accs.Client_acc_Type"), orderId, key);
}

Sql DeliveredSql(int orderId, const Sql& keyColumns, const Sql& key)
{
    return Sql(R"(select {}, round(sum({}), 3) as St_Amount
                  from storage, bill_detail join bill on bill.Bill_ID = bill_detail.Bill_ID
                  where {} and Bill_Orgin = {} and Bill_OrginId = {} and bill_detail.Process_Id = 0
                  group by {})",
               keyColumns, StoreQuantitySql(), StoreJoinCondition(), StockOrigin::CustomerOrder, orderId, key);
}

}  // namespace

Sql BuildOrderRemainderSql(const Tu_session& session, int orderId, bool justpostive)
{
    const QList<MatchedColumn> matched = MatchedColumns(session);
    const auto list = [&](auto item, const Sql& separator = ", ") {
        QList<Sql> items;
        for (const MatchedColumn& column : matched)
            items << item(column);
        return Sql::Join(items, separator);
    };
    const Sql ordered = OrderedSql(session, orderId, list([](auto& c) { return Sql("{} as {}", c.Ordered, c.Name); }),
                                   list([](auto& c) { return c.Ordered; }));
    const Sql delivered = DeliveredSql(orderId, list([](auto& c) { return Sql("{} as {}", c.Delivered, c.Name); }),
                                       list([](auto& c) { return c.Delivered; }));
    // A delivery in the order's direction counts positive.
    const Sql submitted = "ifnull(-x.St_Amount * Ortype_IO, 0)";

    return Sql(R"(select y.ReqAmt - {} as subMat, y.ReqAmt, {} as submittedAmt, {}, y.orid, y.orderid,
                         (select {} from material where Material_id = y.mid1) as matname,
                         (select Ut_Name from units where Ut_Mat_ID = y.mid1 and {} limit 1) as utname,
                         y.Ortype, y.Client_Name, y.Client_acc_Type, y.Movement_Date,
                         round(if(y.CalcUt_id = 0, y.m_count, y.m_count - y.m_count * {} / y.ReqAmt), 3) as m_count,
                         y.MatDiscount, y.MatAdd, y.CalcUt_id, y.Client_ID, y.Client_accid, y.Price, y.Unit_ID,
                         y.or_storageid, 0 as prid, y.Or_Detail_ID
                  from ({}) y left join ({}) x on {} {}
                  order by y.Or_Detail_ID)",
               submitted, submitted, list([](auto& c) { return Sql("y.{}", c.Name); }),
               session.NameColumn("Material_aname", "Material_ename"), TDc_Functions::Get_SQl_FirstUnitCondition(),
               submitted, ordered, delivered, list([](auto& c) { return Sql("x.{} = y.{}", c.Name, c.Name); }, " and "),
               SqlIf(justpostive, Sql("where round(y.ReqAmt - {}, 6) != 0", submitted)));
}

bool TBc_StorFunctions::CheckIsOrderISClosed(int orderId, TQuery* remainder, bool justpostive) const
{
    const TQuery lines = Connection().Query(BuildOrderRemainderSql(FSession, orderId, justpostive));
    if (remainder)
        *remainder = lines;
    return lines.IsEmpty();
}

bool TBc_StorFunctions::CheckOrderStatus(int orderId, TQuery* remainder) const
{
    const bool closed = CheckIsOrderISClosed(orderId, remainder);
    Connection().Execute(Sql("update cust_or set IS_Get = {} where Or_ID = {}", closed, orderId));
    return closed;
}
