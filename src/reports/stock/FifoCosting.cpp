#include "reports/stock/FifoCosting.h"

#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanConnection.h"
#include "reports/stock/CostKeys.h"
#include "reports/stock/StockLines.h"
#include "session/BC_Usersession.h"
#include "session/options/Options.h"

#include <QHash>

namespace {

// Quantities that differ by less than this are the same.
constexpr Extended Tolerance = 1e-9L;

// What the lines tell of their movement.
enum LineKind
{
    Ordinary = 0,
    ClientReturn = 1,  // goods that a client brings back
    Transfer = 2,
};

// Rows of the costs go to the database in batches of this many.
constexpr int Batch = 2000;

}  // namespace

void FifoLayers::Receive(Extended quantity, Extended cost)
{
    if (quantity <= Tolerance)
        return;
    FLastCost = cost;
    const Extended madeUp = std::min(quantity, FShort);
    FShort -= madeUp;
    if (quantity - madeUp > Tolerance)
        FLayers.push_back({quantity - madeUp, cost});
}

Extended FifoLayers::Issue(Extended quantity)
{
    if (quantity <= Tolerance)
        return NextCost();
    Extended need = quantity;
    Extended value = 0;
    while (need > Tolerance && !FLayers.empty()) {
        Layer& oldest = FLayers.front();
        const Extended taken = std::min(need, oldest.Quantity);
        value += taken * oldest.Cost;
        need -= taken;
        oldest.Quantity -= taken;
        if (oldest.Quantity <= Tolerance)
            FLayers.pop_front();
    }
    if (need > Tolerance) {
        value += need * FLastCost;
        FShort += need;
    }
    return value / quantity;
}

Extended FifoLayers::NextCost() const
{
    return FLayers.empty() ? FLastCost : FLayers.front().Cost;
}

void AddFifoCosts(ReportPlan& plan, const Tu_session& session, const FifoCosting& costing)
{
    const TBC_Options& options = *session.Options;
    QList<Sql> keys{"bill_detail.Process_Material_ID"};
    for (const CostKey& key : CostKeys(session, {.Serial = true}))
        keys << Sql("ifnull({}, '')", key.Column);
    const bool storesApart = options.SeperateMatCostForStor;
    const ReportCurrency& currency = costing.Currency;
    const Sql received("if(bill_type.WorkasResturn = 'Y' or bill_type.BType_iO = 0, {}, bill_detail.costprice)",
                       session.StorFunctions->GetcostbuypriceField());
    Sql select = Sql(R"(select bill_detail.Bill_Detail_ID, storage.Storage_ID, concat_ws('|', {}) as cost_key,
                               {} as side, bill_detail.Amount + bill_detail.Mat_Gift as quantity,
                               {} / units.Ut_Equal as cost,
                               case when bill_detail.Store_From_ID != 0 and bill_detail.Store_To_ID != 0 then {}
                                    when bill_type.WorkasResturn = 'Y' and bill_type.BType_iO = 1 then {}
                                    else {} end as kind,
                               {} as wanted)",
                     Sql::Join(keys, ", "), GetLineDirectionSql(), currency.OfBill(received), int(Transfer),
                     int(ClientReturn), int(Ordinary), Sql("not ({})", costing.Dates.IsBefore("bill.Movement_Date")));
    const Sql joins = currency.Join("bill.Movement_Date") + "join units on units.Ut_Id = bill_detail.Unit_ID";
    select += FromStockLines(
        session, {.Materials = costing.Materials, .Joins = joins, .Rights = StockLineRights::LevelsAndBranch});
    select += "and bill.Bill_ID != 0" + WhereNotProcessPart(session);
    select += costing.Dates.WhereUpTo("bill.Movement_Date");
    select += R"(order by bill.Movement_Date, bill.Bill_ID, bill_detail.Bill_Detail_ID, side)";

    const Sql table = costing.Table;
    plan.Stage([select, table, storesApart](WorkTables& tables) {
        tables.Define(table, "Bill_Detail_ID int, Storage_ID int, unit_cost decimal(38, 10), "
                             "primary key (Bill_Detail_ID, Storage_ID)");
        QHash<QString, FifoLayers> layers;
        QStringList values;
        const auto flush = [&] {
            if (values.isEmpty())
                return;
            tables.Execute(Sql("insert into {} values", table) + Sql::Trusted(values.join(',')));
            values.clear();
        };
        int transferLine = 0;
        Extended transferCost = 0;
        for (const Row& row : tables.Connection().Query(select)) {
            const int line = row[0].AsInteger();
            FifoLayers& key = layers[row[2].AsString()];
            const bool leaves = row[3].AsInteger() < 0;
            const Extended quantity = row[4].AsFloat();
            Extended cost = 0;
            switch (row[6].AsInteger()) {
            case Transfer:
                // Its side out of a store comes first, and the side in takes back what that one took.
                if (!storesApart)
                    cost = key.NextCost();
                else if (leaves)
                    cost = key.Issue(quantity);
                else {
                    cost = transferLine == line ? transferCost : key.NextCost();
                    key.Receive(quantity, cost);
                }
                transferLine = line;
                transferCost = cost;
                break;
            case ClientReturn:
                if (leaves) {
                    cost = key.Issue(quantity);
                } else {
                    FifoLayers before = key;
                    cost = before.Issue(quantity);
                    key.Receive(quantity, cost);
                }
                break;
            default:
                if (leaves) {
                    cost = key.Issue(quantity);
                } else {
                    cost = row[5].AsFloat();
                    key.Receive(quantity, cost);
                }
            }
            if (row[7].AsBoolean()) {
                values << QStringLiteral("(%1,%2,%3)")
                              .arg(line)
                              .arg(row[1].AsInteger())
                              .arg(QString::number(double(cost), 'g', 17));
                if (values.size() >= Batch)
                    flush();
            }
        }
        flush();
    });
}
