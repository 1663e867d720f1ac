#include "session/writers/StockWriters.h"

#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanGlobalProcs.h"
#include "core/sql/Fields.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/writers/RowWriter.h"

#include <cmath>

namespace {

constexpr auto RequiredFields = std::tuple{
    Field{"rm_mat_id", &RequiredMaterial::rm_mat_id},       Field{"rm_unit_id", &RequiredMaterial::rm_unit_id},
    Field{"rm_str_id", &RequiredMaterial::rm_str_id},       Field{"rm_br_id", &RequiredMaterial::rm_br_id},
    Field{"rm_amount", &RequiredMaterial::rm_amount},       Field{"rm_colorid", &RequiredMaterial::rm_colorid},
    Field{"rm_sizeid", &RequiredMaterial::rm_sizeid},       Field{"rm_Sourceid", &RequiredMaterial::rm_Sourceid},
    Field{"rm_percentid", &RequiredMaterial::rm_percentid},
};

StockKey SeparatedKey(const TBC_Options& options, const StockKey& key)
{
    return {.Material = key.Material,
            .Store = key.Store,
            .Sections = options.MatSecAsVariableut ? SectionValues{} : key.Sections,
            .Spec = options.SepeatecostBySpecifications ? key.Spec : SpecIds{},
            .Serial = options.SepeateCostBySn ? key.Serial : QString(),
            .CostCentre = options.SepeatecostByCC ? key.CostCentre : 0,
            .Branch = options.SepeatecostByBr ? key.Branch : 0};
}

Sql KeyAssignments(const StockKey& key)
{
    const QString sections = PackSections(key.Sections);
    return Sql(R"(mat_id = {}, storage_id = {}, mat_col = {}, mat_colorid = {}, mat_sizeid = {}, mat_Sourceid = {},
                  mat_percentid = {}, matbal_sn = {}, mat_cc = {}, mat_brid = {})",
               key.Material, key.Store, sections.isEmpty() ? Sql("null") : QuotedSqlStr(sections), key.Spec.ColorId,
               key.Spec.SizeId, key.Spec.SourceId, key.Spec.PercentId, QuotedSqlStr(key.Serial), key.CostCentre,
               key.Branch);
}

Sql Additions(const BalanceMovement& movement)
{
    // Each value at the ten decimals that the columns keep, as the column would round it: a finer one would be rounded
    // with the sum, and taking it back again would round again, so that the totals would creep by an edit that
    // changed nothing.
    const auto add = [](const Sql& column, Extended value) {
        return Sql("{} = {} + round({}, 10)", column, column, value);
    };
    QList<Sql> additions{add("mat_amount", movement.Amount.value_or(movement.InAmount - movement.OutAmount))};
    if (movement.WriteTotals) {
        additions << add("mat_inamount", movement.InAmount) << add("mat_outamount", movement.OutAmount)
                  << add("mat_intotalprice", movement.InTotalPrice) << add("mat_outtotalprice", movement.OutTotalPrice)
                  << add("mat_totalprice", movement.InTotalPrice - movement.OutTotalPrice)
                  << add("mat_statstic", movement.Statistic);
    }
    return Sql::Join(additions);
}

// The balance row of a movement's key. A stored line keeps its sections where the company keeps none now
// (TBC_bill::RowOf), and what it moves, taken back or moved again, goes to their rows: each section's rows come to what
// its lines moved, as the cost of the stock that they kept weighs them (BuildCostBeforeBillSql) and as the sections
// read them once they are kept again.
Sql RowOfKey(const TBc_StorFunctions& stock, const StockKey& key)
{
    const QString sections = PackSections(key.Sections);
    if (sections.isEmpty() || stock.CheckMatSection())
        return stock.BalanceRowCondition(key);
    return Sql("and mat_col = {}", QuotedSqlStr(sections)) + stock.BalanceRowCondition(key, true);
}

// Where all stores share one cost, a store's new row takes the cost that the other stores' rows of its key hold, as
// each receipt sets it on all of them: with none, the average over the rows would weigh a cost of 0 beside theirs.
Extended LastCostOfNewRow(Tu_session& session, const BalanceMovement& movement, const StockKey& key)
{
    if (movement.LastCost != 0 || session.Options->SeperateMatCostForStor)
        return movement.LastCost;
    return session.Connection->RunSelect(
        Sql("select mat_lastcost from mat_balancing where mat_id = {} {} order by id limit 1", key.Material,
            RowOfKey(*session.StorFunctions, key)),
        Extended(0));
}

}  // namespace

std::optional<Extended> SentBackValue(Tu_session& session, const MovedLine& line)
{
    // One store: goods that only pass between stores take no cost of their own out of the average.
    const bool sentBack = line.Direction == -1 && line.WorksAsReturn && line.TypeMovesCost &&
                          session.Options->ReturnBuyEffectCost && !line.OfRecipe &&
                          (line.Store_From_ID > 0) != (line.Store_To_ID > 0);
    if (!sentBack)
        return std::nullopt;
    const Extended atRate =
        session.Functions->RoundVal(AsStored(line.costprice) * line.Quantity / SafeDivisor(line.UnitFactor)) *
        line.Rate;
    if (!line.Net || line.Rate <= 0)
        return atRate;
    const Extended near = SentBackNear(session, line.Rate);
    if (line.Booked && std::abs(*line.Booked - atRate) <= near)
        return *line.Booked;
    return std::abs(*line.Net - atRate) <= near ? *line.Net : atRate;
}

int insup_mat_balancing(Tu_session& session, const BalanceMovement& movement, QList<Sql>* statements)
{
    const StockKey key = SeparatedKey(*session.Options, movement.Key);
    const int id =
        movement.BalanceId
            ? *movement.BalanceId
            : session.Connection->RunSelect(Sql("select id from mat_balancing where storage_id = {} and mat_id = {} {}",
                                                key.Store, key.Material, RowOfKey(*session.StorFunctions, key)),
                                            0);
    const Sql statement = id != 0 ? Sql("update mat_balancing set {} where id = {};", Additions(movement), id)
                                  : Sql("insert into mat_balancing set {}, {}, mat_lastcost = {};", KeyAssignments(key),
                                        Additions(movement), LastCostOfNewRow(session, movement, key));
    if (!statements)
        return session.Connection->ExecuteInsert(statement, id);
    statements->append(statement);
    return id;
}

bool insup_mat_balancings(Tu_session& session, const QList<BalanceMovement>& movements)
{
    if (movements.isEmpty())
        return true;
    if (movements.size() == 1)
        return insup_mat_balancing(session, movements.front()), true;
    const TBc_StorFunctions& stock = *session.StorFunctions;
    // The rows of the movements that differ by their material alone are found in one grouped read: the first row of
    // each material, as a read of its own finds it.
    struct Group
    {
        int Store;
        Sql Condition;
        IdList Materials;
    };
    QList<Group> groups;
    QHash<QString, qsizetype> groupOf;
    QList<qsizetype> movementGroups;
    for (const BalanceMovement& movement : movements) {
        const StockKey key = SeparatedKey(*session.Options, movement.Key);
        const Sql condition = RowOfKey(stock, key);
        const QString text = QString::number(key.Store) + u'\n' + condition.Text();
        const auto found = groupOf.constFind(text);
        const qsizetype index = found != groupOf.cend() ? *found : groupOf[text] = groups.size();
        if (index == groups.size())
            groups << Group{key.Store, condition, {}};
        groups[index].Materials.Add(key.Material);
        movementGroups << index;
    }
    QList<Sql> lookups;
    for (qsizetype i = 0; i < groups.size(); ++i)
        lookups << Sql("select {} as balance_group, mat_id, min(id) as id from mat_balancing where storage_id = {} {} "
                       "and mat_id in {} group by mat_id",
                       int(i), groups[i].Store, groups[i].Condition, groups[i].Materials);
    QHash<std::pair<qsizetype, int>, int> found;
    for (const Row& row : session.Connection->Query(Sql::Join(lookups, " union all ")))
        found[{row["balance_group"].AsInteger(), row["mat_id"].AsInteger()}] = row["id"].AsInteger();
    QList<int> ids;
    for (qsizetype i = 0; i < movements.size(); ++i)
        ids << found.value({movementGroups[i], movements[i].Key.Material});
    // A new row is inserted alone, and a row moved twice takes its movements in turn.
    if (ids.contains(0) || QSet<int>(ids.begin(), ids.end()).size() != ids.size())
        return false;

    const bool totals = std::ranges::any_of(movements, &BalanceMovement::WriteTotals);
    const auto add = [&](const Sql& column, const std::function<Extended(const BalanceMovement&)>& value) {
        QList<Sql> cases;
        for (qsizetype i = 0; i < movements.size(); ++i)
            cases << Sql("when {} then {}", ids[i], value(movements[i]));
        return Sql("{} = {} + case id {} else 0 end", column, column, Sql::Join(cases, " "));
    };
    const auto only = [](Extended BalanceMovement::*figure) {
        return [figure](const BalanceMovement& movement) -> Extended {
            return movement.WriteTotals ? movement.*figure : 0;
        };
    };
    QList<Sql> additions{add("mat_amount", [](const BalanceMovement& movement) {
        return movement.Amount.value_or(movement.InAmount - movement.OutAmount);
    })};
    if (totals)
        additions << add("mat_inamount", only(&BalanceMovement::InAmount))
                  << add("mat_outamount", only(&BalanceMovement::OutAmount))
                  << add("mat_intotalprice", only(&BalanceMovement::InTotalPrice))
                  << add("mat_outtotalprice", only(&BalanceMovement::OutTotalPrice))
                  << add("mat_totalprice",
                         [](const BalanceMovement& movement) -> Extended {
                             return movement.WriteTotals ? movement.InTotalPrice - movement.OutTotalPrice : 0;
                         })
                  << add("mat_statstic", only(&BalanceMovement::Statistic));
    session.Connection->Execute(Sql("update mat_balancing set {} where id in {}", Sql::Join(additions), IdList(ids)));
    return true;
}

int insup_required_mat(Tu_session& session, RequiredMaterial required, int rm_id)
{
    Tconnection& connection = *session.Connection;
    const int userId = session.user->UserID;
    const TQuery open =
        connection.Query(Sql(R"(select rm_id, rm_amount
               from required_mat
               where rm_mat_id = {} and rm_str_id in ({}, 0) and rm_br_id in ({}, 0) and rm_user_id = {}
                 and rm_colorid = {} and rm_sizeid = {} and rm_Sourceid = {} and rm_percentid = {}
               order by rm_id)",
                             required.rm_mat_id, required.rm_str_id, required.rm_br_id, userId, required.rm_colorid,
                             required.rm_sizeid, required.rm_Sourceid, required.rm_percentid));
    if (!open.IsEmpty()) {
        rm_id = open["rm_id"].AsInteger();
        if (required.rm_amount == 0) {
            connection.Execute(Sql("update required_mat set rm_date = curdate() where rm_id = {}", rm_id));
            return 0;
        }
        required.rm_amount += open["rm_amount"].AsFloat();
    }
    if (required.rm_amount < 0)
        return 0;
    return WriteRow(connection, {"required_mat", "rm_id", rm_id},
                    Sql("{}, rm_date = curdate(), rm_user_id = {}", AssignFields(required, RequiredFields), userId));
}

void Del_MatLimits(Tu_session& session, int limitId, int materialId)
{
    if (limitId != 0)
        session.Connection->Execute(Sql("delete from mat_limits where ml_id = {}", limitId));
    else if (materialId != 0)
        session.Connection->Execute(Sql("delete from mat_limits where ml_matid = {}", materialId));
}

Extended SentBackNear(const Tu_session& session, Extended rate)
{
    return 3 * std::pow(10.0L, -session.Functions->GetRoundPriceDigits()) * std::max<Extended>(1, rate);
}
