#include "documents/queries/ReferenceQuery.h"

#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/sql/QueryPlan.h"
#include "documents/parts/BillOrigins.h"
#include "documents/queries/ReferenceLines.h"
#include "documents/queries/ReferenceSql.h"
#include "session/BC_Usersession.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"

#include <cmath>
#include <map>

// In all statements `o` is a row of tblorginbills and `s` one of tblsubbills.
namespace {

// A quantity, by its columns in the two line tables and in the result.
struct Measure
{
    Sql OfOrigin;
    Sql OfFollowUp;
    Sql Requested;
    Sql Submitted;
    Sql Remaining;
};

QList<Measure> Measures(const RefSqlRequest& request)
{
    QList<Measure> measures{{"ReqAmt", "St_Amount", "ReqAmt", "submittedAmt", "subMat"}};
    if (request.WithSplitAmounts) {
        measures.append({"ReqJustAmt", "St_justAmount", "ReqAmtJustAmt", "submittedJustAmt", "subMatJustAmt"});
        measures.append({"ReqJustGift", "St_JustGift", "ReqAmtJustGift", "submittedJustGift", "subMatJustGift"});
    }
    if (request.WithStatistics)
        measures.append({"ReqStatistics_Amount", "Statistics_Amount", "ReqStatistics_Amount",
                         "submittedStatistics_Amount", "subStatistics_Amount"});
    return measures;
}

// The columns that keep rows apart, and in which a follow-up line must agree too.
QList<Sql> CommonKeys(const Tu_session& session, const RefSqlRequest& request)
{
    QList<Sql> columns{"mid1", "Ispr", "Matserv_id"};
    columns << RefSectionColumns(session) << RefDimensionColumns(session);
    if (request.MatchPrice)
        columns << "Price";
    if (session.Options->grouprefbyAccnote)
        columns << "Acc_Notes";
    return columns;
}

// The specifications that a follow-up line must agree in with its origin's line.
QList<Sql> MatchedSpecifications(const Tu_session& session, const RefSqlRequest& request)
{
    const TBC_Options& options = *session.Options;
    const std::pair<bool, Sql> specifications[] = {{options.GroupRefColor, "bd_colorid"},
                                                   {options.GroupRefSize, "bd_sizeid"},
                                                   {options.GroupRefSource, "bd_Sourceid"},
                                                   {options.GroupRefPercent, "bd_percentid"}};
    QList<Sql> columns;
    for (const auto& [grouped, column] : specifications)
        if (request.MatchSpec && grouped)
            columns << column;
    return columns;
}

// The specifications: the names that the follow-up lines give them, and the ids of the lines, by section.
const std::array<std::pair<Sql, Sql>, 4>& Specifications()
{
    static const std::array<std::pair<Sql, Sql>, 4> specifications{
        {{"Mcolor", "bd_colorid"}, {"Msize", "bd_sizeid"}, {"MSource", "bd_Sourceid"}, {"MPercent", "bd_percentid"}}};
    return specifications;
}

// An origin that moves stock holds its lines to their serial and expiry.
constexpr char BySerial[] = "o.orginhasstor != 0";
constexpr char ByExpiry[] = "o.orginhasstor != 0 and not (o.bio = 1 and o.btype_usestockres = 'Y')";

Sql TakesFromOrigin(const Tu_session& session, const RefSqlRequest& request)
{
    Sql sql = Sql(R"(s.billref_orginbillid = o.Bill_id and s.Subbd_Ref_uuid in ('', o.bill_uuid)
                     and (not ({}) or s.m_sn = o.m_sn) and (not ({}) or s.expd = o.expd))",
                  Sql(BySerial), Sql(ByExpiry));
    const auto agreeIn = [&](const Sql& column, bool needed = true) {
        sql += SqlIf(needed, Sql("and s.{} = o.{}", column, column));
    };
    for (const Sql& column : CommonKeys(session, request))
        agreeIn(column);
    agreeIn("orid", request.MatchOrigin);
    for (const Sql& column : MatchedSpecifications(session, request))
        agreeIn(column);
    return sql + SqlIf(request.WithDelvStore && request.MatchDelvStore,
                       "and (s.delvstor = o.delvstor or s.BType_ref_useorginstor = 'N')");
}

// Whether the rows are kept apart by what a follow-up line need not agree in, its store or its colour: such a line may
// take of several rows, and shares what it took among them (ShareLinesOfSeveralRows).
bool SharesLines(const RefSqlRequest& request)
{
    return request.KindsApart || (request.WithDelvStore && request.MatchDelvStore);
}

// Every origin row with each follow-up line that takes from it, and the row of the result that the pair belongs to.
// Origins that were taken over together have a row each while their follow-up lines name them (Subbd_Ref_uuid), and
// so has a line that no follow-up line took yet. A line that names none draws on them all, so they share one.
Sql Pairs(const Tu_session& session, const RefSqlRequest& request)
{
    // The origin's lines that a follow-up line may take of alike share a row, as they share what it took.
    QList<Sql> keys = CommonKeys(session, request);
    keys << "BillRefIndex";
    // The row of a line's own kinds, where its origin has one, is the first it takes of.
    QList<Sql> ownRow;
    if (request.KindsApart) {
        for (const auto& [name, id] : Specifications()) {
            keys << id;
            ownRow << Sql("s.{} = o.{}", id, id);
        }
        ownRow << "s.m_sn = o.m_sn"
               << "s.expd <=> o.expd";
    } else {
        keys << MatchedSpecifications(session, request);
    }
    // The origin's lines are kept apart by their store where the follow-up lines take of the store alone, though a
    // line of a type that takes of any store may take of them all.
    if (request.WithDelvStore && (request.KindsApart || request.MatchDelvStore)) {
        keys << "delvstor";
        // An origin of stores of its own keeps its lines apart by the store each is to be delivered from too, and a
        // line delivered from that store counts there first.
        if (request.MatchDelvStore && request.StoresOfOwnLines) {
            keys << "line_delvstor";
            ownRow << "s.delvstor = if(o.line_delvstor != 0, o.line_delvstor, o.delvstor)";
        } else {
            ownRow << "s.delvstor = o.delvstor";
        }
    }
    QList<Sql> originKeys;
    for (const Sql& key : keys)
        originKeys << Sql("o.{}", key);
    keys << "m_sn"
         << "expd";
    if (request.KindsApart)
        originKeys << "o.m_sn"
                   << "o.expd";
    else
        originKeys << Sql("if({}, o.m_sn, '') as m_sn", Sql(BySerial))
                   << Sql("if({}, o.expd, null) as expd", Sql(ByExpiry));
    const Sql own = ownRow.isEmpty() ? Sql("0") : Sql("coalesce({}, 0)", Sql::Join(ownRow, " and "));
    const Sql matched =
        Sql(R"(select {}, o.bill_detail_id as origin_line, s.sub_row, s.bill_detail_id as sub_line,
                                      coalesce(min(s.Subbd_Ref_uuid) over (partition by o.bill_detail_id), o.bill_uuid)
                                          as named_origin, {} as own_row
                               from tblorginbills o {} join tblsubbills s on {})",
            Sql::Join(originKeys), own, SqlIf(request.ShowUnused, "left"), TakesFromOrigin(session, request));
    return Sql(R"(select dense_rank() over (order by named_origin, {}) as result_row, origin_line, sub_row, sub_line,
                         own_row
                  from ({}) matched)",
               Sql::Join(keys), matched);
}

// A follow-up line that may take of several rows counts in them as far as they have room, what the lines that take of
// one of them alone left of it: first in its own row, then in the others in the order of the origin's lines. The room
// kept for the bill being held (RoomKeptFor) it takes only where the others have none left. What it took beyond all
// of them counts in its own row, or in the first. A line of several rows counted in each before, so a delivery of any
// store or colour was held back from every one.
void ShareLinesOfSeveralRows(WorkTables& tables, const QList<RefSqlRequest::KeptRoom>& kept)
{
    Tconnection& connection = tables.Connection();
    struct Room
    {
        int FirstLine = 0;
        Extended Left = 0;
        Extended Kept = 0;
    };
    std::map<int, Room> rows;
    for (const Row& row : connection.Query(R"(
             select r.result_row, min(r.origin_line) as first_line, sum(o.ReqAmt) as requested
             from (select distinct result_row, origin_line from ref_pairs where origin_line is not null) r
                  join tblorginbills o on o.bill_detail_id = r.origin_line
             group by r.result_row)"))
        rows[row["result_row"].AsInteger()] = {row["first_line"].AsInteger(), row["requested"].AsFloat()};
    struct Part
    {
        int Row;
        bool Own;
        Extended Held = 0;
    };
    struct Line
    {
        Extended Taken = 0;
        std::vector<Part> Parts;
    };
    std::map<int, Line> lines;
    for (const Row& row : connection.Query(R"(
             select f.result_row, f.sub_line, f.own_row, -s.St_Amount as taken
             from (select result_row, sub_line, max(own_row) as own_row, min(sub_row) as sub_row from ref_pairs
                   where sub_line is not null group by result_row, sub_line) f
                  join tblsubbills s on s.sub_row = f.sub_row
             order by f.sub_line, f.result_row)")) {
        Line& line = lines[row["sub_line"].AsInteger()];
        line.Taken = row["taken"].AsFloat();
        line.Parts.push_back({row["result_row"].AsInteger(), row["own_row"].AsInteger() != 0});
    }
    std::erase_if(lines, [&](const auto& line) {
        if (line.second.Parts.size() > 1)
            return false;
        rows[line.second.Parts.front().Row].Left -= line.second.Taken;
        return true;
    });
    if (lines.empty())
        return;
    for (auto& [id, line] : lines)
        std::ranges::stable_sort(line.Parts, {},
                                 [&](const Part& part) { return std::pair(!part.Own, rows[part.Row].FirstLine); });
    // Quantities are of three decimals at most; rounded finer, what a line holds of each row adds up to it exactly.
    const auto round = [](Extended quantity) { return std::round(quantity * 1000000) / 1000000; };
    const auto share = [&](bool ownOnly) {
        for (auto& [id, line] : lines) {
            if (line.Taken <= 0)
                continue;
            Extended left = line.Taken;
            for (const Part& part : line.Parts)
                left = round(left - part.Held);
            for (Part& part : line.Parts) {
                if (left <= 0 || (ownOnly && !part.Own))
                    continue;
                Extended& room = rows[part.Row].Left;
                const Extended held = round(std::clamp(room, Extended(0), left));
                part.Held += held;
                room -= held;
                left = round(left - held);
            }
        }
    };
    // Each line of the bill being held keeps its room in the rows it takes of, in its order, as far as they have it.
    std::map<int, Room*> byFirstLine;
    for (auto& [id, room] : rows)
        byFirstLine[room.FirstLine] = &room;
    for (const RefSqlRequest::KeptRoom& line : kept) {
        Extended wanted = line.Amount;
        for (const int first : line.Rows) {
            const auto found = byFirstLine.find(first);
            if (wanted <= 0 || found == byFirstLine.end())
                continue;
            Room& room = *found->second;
            const Extended held = round(std::clamp(room.Left - room.Kept, Extended(0), wanted));
            room.Kept += held;
            wanted = round(wanted - held);
        }
    }
    for (auto& [id, room] : rows)
        room.Left -= room.Kept;
    share(true);
    share(false);
    for (auto& [id, room] : rows)
        room.Left += std::exchange(room.Kept, 0);
    share(true);
    share(false);
    QList<Sql> values;
    for (auto& [id, line] : lines) {
        Extended left = line.Taken;
        for (const Part& part : line.Parts)
            left -= part.Held;
        line.Parts.front().Held += round(left);
        for (const Part& part : line.Parts)
            values << (line.Taken == 0 ? Sql("({}, {}, {}, 1)", part.Row, id, int(&part == &line.Parts.front()))
                                       : Sql("({}, {}, {}, {})", part.Row, id, part.Held, line.Taken));
    }
    tables.Define("ref_shares", "result_row int, sub_line int, held decimal(65, 30), taken decimal(65, 30), "
                                "primary key (result_row, sub_line)");
    tables.Execute("insert into ref_shares values" + Sql::Join(values));
    tables.Execute(R"(update ref_pairs p join ref_shares x on x.result_row = p.result_row and x.sub_line = p.sub_line
                      set p.share = x.held / x.taken)");
    tables.Execute("update ref_pairs set sub_row = null, sub_line = null where share = 0");
}

// The follow-up lines that take from no origin row get a row for each material.
void AddUnmatchedLines(QueryPlan& plan)
{
    plan.Table("ref_unmatched", R"(
        select -dense_rank() over (order by mid1, Subbd_Ref_uuid) as result_row, sub_row, bill_detail_id
        from tblsubbills s where not exists (select 1 from ref_pairs where sub_line = s.bill_detail_id))");
    plan.Execute("insert into ref_pairs (result_row, sub_row, sub_line) select * from ref_unmatched");
}

// A line counts once in its row, however many pairs it is in.
void AddSums(QueryPlan& plan, const RefSqlRequest& request)
{
    Sql requested, submitted;
    for (const Measure& measure : Measures(request)) {
        requested += Sql(", sum(o.{}) as {}", measure.OfOrigin, measure.Requested);
        submitted += Sql(", sum(s.{} {}) as {}", measure.OfFollowUp, SqlIf(SharesLines(request), "* follow_ups.share"),
                         measure.Submitted);
    }
    for (const auto& [name, id] : Specifications())
        requested += Sql(", count(distinct o.{}) as {}_kinds", id, id);
    plan.Table("ref_requested", Sql(R"(select result_row, min(origin_line) as origin_line, sum(o.m_count) as m_count,
                             group_concat(o.line_ids order by origin_line) as orginbdlist {}
                      from (select distinct result_row, origin_line from ref_pairs) origins
                      left join tblorginbills o on o.bill_detail_id = origin_line
                      group by result_row)",
                                    requested));
    plan.Table(
        "ref_submitted",
        Sql(R"(select result_row, min(s.sub_row) as sub_row, group_concat(sub_line order by sub_line) as bdlist {}
                      from (select result_row, sub_line, min(sub_row) as sub_row, max(share) as share
                            from ref_pairs group by result_row, sub_line) follow_ups
                      join tblsubbills s on s.sub_row = follow_ups.sub_row
                      group by result_row)",
            submitted),
        "primary key (result_row)");
}

Sql Rest(const Measure& measure)
{
    return Sql("ifnull(requested.{}, 0) + ifnull({}, 0)", measure.Requested, measure.Submitted);
}

Sql OptionalColumns(Tu_session& session, const RefSqlRequest& request)
{
    const std::pair<bool, Sql> choices[] = {
        {request.WithLineLists, "bdlist, orginbdlist"},
        {request.WithOrgLineId, "origin_line as orgindetid"},
        {request.WithCosts, "orgincost, SubCost"},
        {request.WithUnits, "orginUtEqual, orginUtid, SubUtEqual, SubUtid"},
        {request.WithCurrencies, "SubCurId, SubCurEqual, orginCurId, orginCurEqual"},
        {request.WithOrgClient, "orginclientid, orginClient_AccId"},
        {request.WithRefIds, "SubRefId, orginRefId"},
        {request.WithBranches, "Subbill_brid, orginbill_brid"},
        {request.WithDelvStore, "o.delvstor, o.line_delvstor"},
        {request.WithCostCentre, "CC_Name, CC_Id"},
        {request.WithDelegate, "del_Name"},
        {request.WithStoreNames, "Storage_Name, ToStorage_Name"},
        {request.WithRecordGuid, "cast(uuid() as char(36)) as RecordGuid"},
    };
    // The names of the first follow-up line's specifications; a row that stands for lines of several colours, where
    // the company does not keep them apart, names none of them.
    Sql sql;
    for (int section = 0; section < int(Specifications().size()); ++section) {
        const auto& [name, id] = Specifications()[section];
        if (session.StorFunctions->HasSpecValues(section))
            sql += Sql(", if(requested.{}_kinds > 1, '', {}) as {}, if(requested.{}_kinds > 1, 0, {}id) as {}id", id,
                       name, name, id, name, name);
    }
    for (const auto& [wanted, columns] : choices)
        sql += SqlIf(wanted, "," + columns);
    if (request.WithCustomFields) {
        TCustomField fields(session);
        fields.GetCustomFieldForCard(CustomCard::Bill);
        for (const CustomFielsRec& field : fields.FieldsArr)
            sql += Sql(", o.{}", Identifier(field.FieldQueryNAme));
    }
    return sql;
}

Sql MatchedRows(Tu_session& session, const RefSqlRequest& request)
{
    const QList<Measure> measures = Measures(request);
    Sql sql = "select";
    // The rest is wide enough for a caller to count it down in the result table.
    for (const Measure& measure : measures)
        sql +=
            Sql("cast({} as decimal(28, 10)) as {}, ifnull(requested.{}, 0) as {}, ifnull({}, 0) as {},", Rest(measure),
                measure.Remaining, measure.Requested, measure.Requested, measure.Submitted, measure.Submitted);
    sql +=
        R"(ifnull(s.mid1, o.mid1) as mid1, ifnull(s.Ispr, o.Ispr) as ispr1, ifnull(s.Mat_NAme, o.Mat_NAme) as matname,
              ifnull(s.Mat_Unit, o.Mat_Unit) as utname,
              o.Mat_Col1, o.Mat_Col2, o.Mat_Col3, o.Mat_Col4, o.Mat_Col5, o.Mat_Col6, o.m_length, o.m_width, o.m_height,
              round(if(o.CalcUt_id = 0, o.m_count,
                       requested.m_count * (1 - ifnull(abs(submittedAmt / nullif(requested.ReqAmt, 0)), 0))), 3) as m_count,
              o.Matserv_id, o.MatDiscount, o.CalcUt_id, o.m_sn, o.Price, o.Acc_Notes, o.expd,
              o.bd_colorid, o.bd_sizeid, o.bd_Sourceid, o.bd_percentid, o.Material_code, o.barcode,
              o.Bill_Id, o.Bill_Id as OrginBillid, o.Bill_tid as OrginBilltid, s.Bill_Id as SubBillid,
              o.BType_Name, o.Client_Name, o.R_ID, ifnull(o.Movement_Date, s.Movement_Date) as Movement_Date,
              o.bill_status, o.Notes, o.bill_uuid, o.Bill_Type_ID, o.orginhasstor)";
    sql += OptionalColumns(session, request);
    sql += R"(from ref_requested requested
              left join ref_submitted submitted on submitted.result_row = requested.result_row
              left join tblorginbills o on o.bill_detail_id = origin_line
              left join tblsubbills s on s.sub_row = submitted.sub_row
              where true)";
    if (!request.NoRemainFilter)
        sql +=
            Sql("and origin_line is not null and not (o.bill_status <=> {}) and {} {} 0",
                TDC_BillOriginList::ClosedByHand, Rest(measures.first()), request.ShowUnmatched ? Sql("!=") : Sql(">"));
    if (request.ShowUnused && !request.RefBillTypes.isEmpty())
        sql += Sql("and (s.sub_row is not null or o.Bill_Type_ID in {})", request.RefBillTypes);

    sql += "order by";
    if (!request.ShowUnmatched && !request.OrgBillList.isEmpty())
        sql += Sql("find_in_set(o.Bill_Id, {}),", request.OrgBillList.ToText());
    return sql + "ifnull(o.Movement_Date, s.Movement_Date), o.Bill_Id, ifnull(s.mid1, o.mid1), origin_line, s.sub_row";
}

}  // namespace

QueryPlan RefReportPlan(Tu_session& session, const RefSqlRequest& request)
{
    QueryPlan plan;
    AddFollowUpLines(plan, session, request);
    if (request.SubLinesOnly) {
        plan.Select = request.SubLineIds.isEmpty()
                          ? "select * from tblsubbills order by Movement_Date, Bill_id, sub_row"
                          : EachFollowUpLine();
    } else {
        AddOriginLines(plan, session, request);
        plan.Table("ref_pairs", Pairs(session, request),
                   "origin_line int null, own_row int not null default 0, share decimal(65, 30) not null default 1, "
                   "key (sub_line)");
        if (SharesLines(request))
            plan.Stage([kept = request.RoomKeptFor](WorkTables& tables) { ShareLinesOfSeveralRows(tables, kept); });
        if (request.ShowUnmatched && request.ShowUnused)
            AddUnmatchedLines(plan);
        AddSums(plan, request);
        plan.Select = MatchedRows(session, request);
    }
    if (!request.ResultTable.IsEmpty()) {
        plan.Table(request.ResultTable, plan.Select);
        plan.Select = "select * from" + request.ResultTable;
    }
    return plan;
}

Sql EachFollowUpLine()
{
    return "select * from tblsubbills group by bill_detail_id order by Movement_Date, Bill_id, bill_detail_id";
}

TQuery GetRefReportSql(WorkTables& tables, Tu_session& session, const RefSqlRequest& request)
{
    return RefReportPlan(session, request).Open(tables).Main;
}

TQuery GetRefReportSql(Tu_session& session, const RefSqlRequest& request)
{
    return RefReportPlan(session, request).Open(*session.Connection).Main;
}
