#include "reports/sales/targets/Targets.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanConnection.h"
#include "reports/sales/targets/TargetHolders.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"

namespace {

constexpr int InDays = 0;
constexpr int InMonths = 1;

// A target without a usable length has one period.
QList<TargetPeriod> CutIntoPeriods(const Tu_session& session, DateRange dates, int length, int unit)
{
    if (length < 1 || (unit != InDays && unit != InMonths))
        return {{dates.From, dates.To}};

    QList<TargetPeriod> periods;
    DateTime start = dates.From;
    do {
        const DateTime next = unit == InDays ? start.AddDays(length) : session.Functions->IncQorvanMonth(start, length);
        const DateTime end = next.AddDays(-1);
        const bool isComplete = start <= end && end <= dates.To;
        periods.append({start, isComplete ? end : dates.To, isComplete});
        start = periods.last().To.AddDays(1);
    } while (start <= dates.To);
    return periods;
}

// A material counts for its own line only. Otherwise a group takes it from a class, and an earlier class from a later.
void SettleOverlaps(QList<TargetLine>& lines)
{
    const auto materialsOf = [&](TargetScope scope) {
        QSet<int> materials;
        for (const TargetLine& line : lines) {
            if (line.Scope == scope)
                materials += line.Materials;
        }
        return materials;
    };
    const QSet<int> named = materialsOf(TargetScope::Material);
    QSet<int> taken = named + materialsOf(TargetScope::Group);
    QHash<int, QSet<int>> ofClass;
    for (TargetLine& line : lines) {
        if (line.Scope == TargetScope::AllMaterials) {
            line.Materials = named;
        } else if (line.Scope == TargetScope::Group) {
            line.Materials -= named;
        } else if (line.Scope == TargetScope::Class) {
            if (!ofClass.contains(line.ItemId))
                ofClass[line.ItemId] = line.Materials - taken;
            line.Materials = ofClass[line.ItemId];
            taken += line.Materials;
        }
    }
}

auto ReportOrder(const TargetLine& line)
{
    const int rank = line.Scope == TargetScope::Material ? 1 : line.Scope == TargetScope::Group ? 2 : 3;
    return std::tuple(rank, line.ItemId, line.Minimum);
}

class TargetLoader
{
public:
    TargetLoader(const Tu_session& session, const TargetHolderKind& kind, const TargetChoice& choice)
        : FSession(session), FDb(*session.Connection), FKind(kind), FChoice(choice)
    {
    }

    QList<TargetHolder> Load()
    {
        const TQuery cards = FDb.Query(HolderCards());
        IdList ids;
        for (const Row& card : cards)
            ids << card["id"].AsInteger();
        ReadTargets(ids);

        QList<TargetHolder> holders;
        for (const Row& card : cards) {
            const int target = FOwn.value(card["id"].AsInteger(), FOfGroup.value(card["group_id"].AsInteger()));
            if (FTargets.contains(target))
                holders << HolderOf(card, FTargets[target]);
        }
        return holders;
    }

private:
    Sql HolderCards() const
    {
        const Identifier id = FKind.CardColumn("_id");
        const Identifier group(FKind.Cards, FKind.GroupColumn);
        const Sql name =
            FSession.NameColumn(Sql("{}", FKind.CardColumn("_Name")), Sql("{}", FKind.CardColumn("_EName")));
        Sql sql(R"(select {} as id, {} as group_id, {} as name, {} as account_id, currency.Cur_id, currency.Cur_Equal
                   from {} left join currency on currency.Cur_id = {}
                   where {} != 0)",
                id, group, name, FKind.CardColumn("_Acc_ID"), Identifier(FKind.Cards),
                Identifier(FKind.Cards, FKind.CurrencyColumn), id);
        sql += FKind.Visible(FSession);
        sql += FSession.Branch->adbranshConditionForCardToSql(FChoice.BranchId, Sql("{}", FKind.CardColumn("_brid")));
        if (FChoice.Holders || FChoice.Groups)
            sql += Sql("and ({} in {} or {} in {})", id, FChoice.Holders.Ids, group, FChoice.Groups.Ids);
        return sql + Sql("order by {}", id);
    }

    // Of several targets in force the oldest holds. An own target shuts out the group's, even when it is not in force.
    void ReadTargets(const IdList& holders)
    {
        const Sql day = DateToSql(std::min(FChoice.Dates.To, FDb.NowServer()));
        const TQuery targets = FDb.Query(Sql(
            R"(select id, {} as holder, {} as is_own, {} as length, {} as unit, {} as is_accumulated,
                      {} between ifnull({}, {}) and ifnull({}, {}) as in_force
               from {} where {} = 'N' or {} in {} order by id)",
            FKind.Named("_id"), Identifier(FKind.IsOwnColumn), FKind.Named("_target_count"),
            FKind.Named("_target_datetype"), FKind.Named("_accumulativePercent"), day, FKind.Named("_target_sdate"),
            day, FKind.Named("_target_edate"), day, FKind.Named("_target"), Identifier(FKind.IsOwnColumn),
            FKind.Named("_id"), holders));

        IdList inForce;
        for (const Row& row : targets) {
            if (row["in_force"].AsInteger())
                inForce << row["id"].AsInteger();
        }
        ReadLines(inForce);
        for (const Row& row : targets)
            Enter(row);
    }

    void Enter(const Row& row)
    {
        const int holder = row["holder"].AsInteger();
        const auto target = FTargets.find(row["id"].AsInteger());
        const int id = target == FTargets.end() ? 0 : target.key();
        const auto offer = [id](int& held) { held = held ? held : id; };
        if (row["is_own"].AsBoolean()) {
            offer(FOwn[holder]);
        } else if (id) {
            for (const int group : IdList{holder} + FKind.GroupWithSubgroups(FSession, holder))
                offer(FOfGroup[group]);
        }
        if (!id)
            return;
        target->IsAccumulated = row["is_accumulated"].AsBoolean();
        target->Periods = CutIntoPeriods(FSession, FChoice.Dates, row["length"].AsInteger(), row["unit"].AsInteger());
        SettleOverlaps(target->Lines);
        std::ranges::stable_sort(target->Lines, {}, ReportOrder);
    }

    void ReadLines(const IdList& targets)
    {
        const Sql sql(R"(
            select line.*, line.{} as target, material.Material_id, material.Material_code, units.Ut_Name,
                   units.Ut_Equal, coalesce({}, {}, mat_group.mg_name, {}) as name
            from {} line
            left join units on line.mat_type = 1 and units.Ut_Id = line.mat_id
            left join material on material.Material_id = units.Ut_Mat_ID and material.per_level <= {}
            left join material_class on line.mat_type = 2 and material_class.Material_Class_ID = line.mat_id
            left join mat_group on line.mat_type = 3 and mat_group.mg_id = line.mat_id
            where line.{} in {} and line.mat_type between 1 and 4
              and (line.mat_type != 1 or material.Material_id is not null)
            order by line.id)",
                      FKind.Named("_target_id"), FSession.NameColumn("Material_aname", "Material_ename"),
                      FSession.NameColumn("Material_Class_Name", "Material_Class_EName"), QString(),
                      FKind.Named("_target_detail"), FSession.user->per_level, FKind.Named("_target_id"), targets);
        for (const Row& row : FDb.Query(sql))
            FTargets[row["target"].AsInteger()].Lines << LineOf(row);
    }

    TargetLine LineOf(const Row& row)
    {
        TargetLine line{.Scope = TargetScope(row["mat_type"].AsInteger()),
                        .ItemId = row["mat_id"].AsInteger(),
                        .Type = StrToIntDef(row["target_type"].AsString(), 0),
                        .Minimum = row["minimum_target"].AsFloat(),
                        .Maximum = row["maximum_target"].AsFloat(),
                        .Percent = row[FKind.RewardColumn("_perc")].AsFloat(),
                        .PerUnit = row[FKind.RewardColumn("_perunit")].AsFloat(),
                        .Fixed = row[FKind.RewardColumn("_val")].AsFloat(),
                        .AccountId = row["acc_id"].AsInteger(),
                        .CostCentreId = row["cc_id"].AsInteger(),
                        .Name = row["name"].AsString(),
                        .UnitName = "--"};
        if (line.Scope == TargetScope::Material) {
            line.Code = row["Material_code"].AsString();
            line.UnitName = row["Ut_Name"].AsString();
            line.UnitFactor = NonZero(row["Ut_Equal"].AsFloat());
            line.Materials = {row["Material_id"].AsInteger()};
        } else if (line.Scope == TargetScope::AllMaterials) {
            line.Name = FSession.Text(2188_tag);
        } else {
            line.Materials = MembersOf(line.Scope, line.ItemId);
        }
        return line;
    }

    const QSet<int>& MembersOf(TargetScope scope, int id)
    {
        const auto [members, isNew] = FMembers.try_emplace({scope, id});
        if (isNew) {
            const TBc_StorFunctions& stock = *FSession.StorFunctions;
            const IdList ids = scope == TargetScope::Class
                                   ? stock.GetProMAterialClass(stock.GetSubClassForClasslist(id))
                                   : stock.GetItemGruopItems(id);
            members->second = {ids.begin(), ids.end()};
        }
        return members->second;
    }

    TargetHolder HolderOf(const Row& card, const Target& target) const
    {
        const int id = card["id"].AsInteger();
        const int account = card["account_id"].AsInteger();
        return {.Id = id,
                .Name = card["name"].AsString(),
                .AccountId = account,
                .CurrencyId = card["Cur_id"].AsInteger(),
                .Rate = NonZero(card["Cur_Equal"].AsFloat()),
                .Team = FKind.Team(FSession, id),
                .RewardedUpTo = FChoice.ForVoucher ? LastRewardDay(id, account) : DateTime(),
                .Held = target};
    }

    DateTime LastRewardDay(int holderId, int accountId) const
    {
        Sql sql(R"(select mm_date from acc_bonds join acc_moneymoves on MM_Bn_ID = Bn_ID
                   where MM_Acc_Id = {} and Bn_Orgin2 = {} and Bn_OrginId = 0)",
                accountId, FKind.RewardVoucher);
        sql += TDc_AccFunctions::AddPostedBnCondition();
        sql += SqlIf(FKind.VoucherNamesHolder, Sql("and mm_delid = {}", holderId));
        return FDb.Query(sql + "order by Bn_ID desc limit 1")["mm_date"].AsDateTime().Date();
    }

    static Extended NonZero(Extended divisor) { return divisor == 0 ? 1 : divisor; }

    const Tu_session& FSession;
    Tconnection& FDb;
    const TargetHolderKind& FKind;
    const TargetChoice& FChoice;
    QHash<int, Target> FTargets;  // those in force that have lines
    QHash<int, int> FOwn;         // by holder; 0 when none of his own is in force
    QHash<int, int> FOfGroup;
    std::map<std::pair<TargetScope, int>, QSet<int>> FMembers;
};

}  // namespace

QList<TargetHolder> LoadTargetHolders(const Tu_session& session, const TargetHolderKind& kind,
                                      const TargetChoice& choice)
{
    return TargetLoader(session, kind, choice).Load();
}
