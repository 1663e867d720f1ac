// Holds the lines of a bill against what its origins still have open: ordered but not delivered, sold but not returned.
#include "core/sql/WorkTables.h"
#include "documents/Bill.h"
#include "documents/BillType.h"
#include "documents/lines/BillDetail.h"
#include "documents/parts/BillOrigins.h"
#include "documents/parts/OtherAccounts.h"
#include "documents/queries/ReferenceQuery.h"
#include "documents/saving/LinesAlike.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

#include <functional>
#include <map>
#include <optional>

namespace {

// Like lines of an origin, with the base quantity that no line has taken yet. An item that the origin holds at
// several prices is open line by line: each of its rows then stands for the origin's lines at one price (Line, the
// first of them) and is one of a group that shares the values of the item.
struct OpenRow
{
    Row Values;
    Extended Open;
    int Line = 0;
    std::optional<Extended> Price;
    // What a line must agree in with it, read once, and its kinds by the ways of matching that asked for them.
    AlikeValues Alike = AlikeValues::OfOrigin(Values);
    mutable std::map<int, QString> Kinds = {};
};

int WayOf(AlikeBy by)
{
    return int(by.Batch) | int(by.Expiry) << 1 | int(by.Price) << 2 | int(by.Store) << 3;
}

// The kinds of a line of the bill, each worked out once.
class LineKinds
{
public:
    LineKinds(const Tu_session& session, const TDc_bill_detail& line)
        : Line(line), Values(AlikeValues::Of(line)), FSession(session)
    {
    }

    const QString& By(AlikeBy by)
    {
        const auto [kind, fresh] = FKinds.try_emplace(WayOf(by));
        if (fresh)
            kind->second = KindOf(FSession, Values, by);
        return kind->second;
    }

    const TDc_bill_detail& Line;
    const AlikeValues Values;

private:
    const Tu_session& FSession;
    std::map<int, QString> FKinds;
};

bool SamePrice(Extended a, Extended b)
{
    return std::abs(a - b) < 0.0000005L;
}

bool SameGroup(const OpenRow& a, const OpenRow& b)
{
    return a.Line != 0 && b.Line != 0 && a.Values["orgindetid"].AsInteger() == b.Values["orgindetid"].AsInteger();
}

class OpenAmounts
{
public:
    OpenAmounts(TBC_bill& bill, IntArray& usedOrigins, OpenAmountChecking checking)
        : FBill(bill), FSession(bill.Session()), FOptions(bill.Options()), FType(*bill.bill_type),
          FUsedOrigins(usedOrigins), FChecking(checking),
          FRaises(checking.JustForCheck && checking.withmsg && !bill.ReftransFer)
    {
    }

    bool Pass()
    {
        const CalcBracket bracket(FBill);
        Read();
        bool allCovered = true;
        const QList<TDc_bill_detail*> lines = FBill.bill_detailsList->Items();
        ReadHeldOfBillsGone(lines);
        ReservePricedRows(lines);
        ReserveOwnRows(lines);
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            if (FBill.bill_detailsList->IndexOf(*line) >= 0 && (*line)->Material_ID > 0) {
                GiveBackReserved(**line);
                if (TDc_bill_detail* beyond = HoldAsStored(**line))
                    allCovered &= Cover(*beyond);
            }
        }
        if (!allCovered)
            FBill.OtherAccountsList->Clear();
        return !FChecking.JustForCheck || (TakesEnough() && allCovered);
    }

private:
    void Read()
    {
        const int first = FBill.BillOriginList->GetBillorigin(0);
        const bool fromPos = FBill.Bill_Orgin == BillOrigin::PosBill || FBill.UsePos_bill();
        RefSqlRequest request{.OrgBillList = FBill.BillOriginList->BillOriginList,
                              .ExceptSubBillId = FBill.bill_id,
                              .OrgStoreId =
                                  FChecking.CheckForRef && FType.BType_refloadbillstoritem ? FBill.StorId() : 0,
                              .NoRemainFilter = FChecking.AGetAllOrginBills,
                              .ShowUnused = true,
                              .MatchPrice = FOptions.GroupRefPrice,
                              .MatchSpec = true,
                              .WithOrgLineId = true,
                              .WithDelvStore = true,
                              .WithStatistics = true,
                              .BillTable = FBill.GetBillTb(fromPos),
                              .DetailTable = FBill.GetBillDetTb(fromPos),
                              .SubBillTable = FBill.GetBillTb(),
                              .SubDetailTable = FBill.GetBillDetTb()};
        if (first == 0)
            return;
        WorkTables tables(FBill.Connection());
        if (fromPos) {
            request.RefTable = "bill_references_TEMP";
            tables.Create(request.RefTable,
                          Sql("select Bill_OrginId as billref_orginbillid, Bill_ID as billref_subbillid from {} "
                              "where Bill_Orgin = {} and Bill_OrginId = {}",
                              request.SubBillTable, BillOrigin::PosBill, first) +
                              SqlIf(FBill.UsePos_bill(),
                                    "union select billref_orginbillid, billref_subbillid from pos_bill_references"));
        }
        const TQuery type = FBill.Connection().Query(
            Sql("select btype_usestockres, BType_iO from bill_type join {} on Bill_Type_ID = BType_ID "
                "where Bill_ID = {}",
                request.BillTable, first));
        FOriginReserves = type["btype_usestockres"].AsBoolean();
        FOriginAwaitsGoods = FOriginReserves && type["BType_iO"].AsInteger() == BillDirection::In;
        // A line that takes the store of its origin takes of the origin's lines in that store alone: the store they are
        // delivered from, or that of the origin's own lines where it has stores of its own.
        request.MatchDelvStore = request.StoresOfOwnLines = TakesTheStore();
        // The bill's own stored lines are left out; a line of another that may take of any store leaves their room to
        // them in the rows that they take of, as it would to them stored, so that the bill is held alike whichever was
        // saved first. Those rows are read first, with those that have nothing left.
        if (request.MatchDelvStore) {
            RefSqlRequest every = request;
            every.NoRemainFilter = true;
            ReadRows(tables, every);
            if (SharesAnyLine(tables))
                request.RoomKeptFor = RoomOfOwnLines();
        }
        ReadRows(tables, request);
        OpenLineByLine();
    }

    void ReadRows(WorkTables& tables, const RefSqlRequest& request)
    {
        FRows.clear();
        FQuery.emplace(GetRefReportSql(tables, FSession, request));
        for (const Row& row : *FQuery)
            FRows.push_back({row, row["subMat"].AsFloat()});
        std::ranges::stable_sort(FRows, std::greater(),
                                 [](const OpenRow& row) { return row.Values["orgindetid"].AsInteger(); });
    }

    // Whether a line of the other follow-ups took of several rows, or could have: it holds a share of its row.
    bool SharesAnyLine(WorkTables& tables) const
    {
        return tables.Connection().RunSelect("select count(*) from ref_pairs where share < 1", 0) > 0;
    }

    // What each of the bill's lines takes, and the rows that it may take it of, in the order that it takes of them.
    QList<RefSqlRequest::KeptRoom> RoomOfOwnLines()
    {
        QList<RefSqlRequest::KeptRoom> kept;
        for (const TDc_bill_detail* line : FBill.bill_detailsList->Items()) {
            if (line->Material_ID <= 0 || line->ProcessParent != nullptr || FBill.RoundExt(line->TotalAmount()) <= 0)
                continue;
            LineKinds kinds(FSession, *line);
            QList<const OpenRow*> rows;
            for (const OpenRow& row : FRows)
                if (row.Values["orgindetid"].AsInteger() != 0 && Matches(row, kinds))
                    rows << &row;
            std::stable_partition(rows.begin(), rows.end(), [&](const OpenRow* row) { return AtPriceOf(*row, *line); });
            std::stable_partition(rows.begin(), rows.end(), [&](const OpenRow* row) {
                return row->Values["bill_uuid"].AsString() == line->bd_Ref_uuid();
            });
            RefSqlRequest::KeptRoom room{line->TotalAmount(), {}};
            for (const OpenRow* row : rows)
                if (const int first = row->Values["orgindetid"].AsInteger(); !room.Rows.contains(first))
                    room.Rows << first;
            if (!room.Rows.isEmpty())
                kept << room;
        }
        return kept;
    }

    // Where a row holds an item that its origin sold at several prices, what the follow-up lines took is counted first
    // on the origin's lines at their own price, from the first down, and only what those do not hold on all of them,
    // from the first down, as where the prices are one: what is left of each comes back at its price. The follow-up
    // lines name no line of their origin, only the origin, and their price tells them apart. The row gives way to one
    // for each price, last line first, as the rows stand.
    void OpenLineByLine()
    {
        struct Part
        {
            int Line;
            Extended Open, Price;
        };
        std::map<int, std::vector<Part>> origins;
        for (const Row& row : FBill.Connection().Query(R"(
                 select p.result_row, o.bill_detail_id, o.ReqAmt, o.Price
                 from (select distinct result_row, origin_line from ref_pairs where origin_line is not null) p
                      join tblorginbills o on o.bill_detail_id = p.origin_line
                 order by p.result_row, o.bill_detail_id)"))
            origins[row["result_row"].AsInteger()].push_back(
                {row["bill_detail_id"].AsInteger(), row["ReqAmt"].AsFloat(), row["Price"].AsFloat()});
        std::erase_if(origins, [](const auto& group) {
            return std::ranges::all_of(group.second,
                                       [&](const Part& part) { return SamePrice(part.Price, group.second[0].Price); });
        });
        if (origins.empty())
            return;
        std::map<int, std::vector<std::pair<Extended, Extended>>> takers;
        for (const Row& row : FBill.Connection().Query(R"(
                 select f.result_row, -s.St_Amount * f.share as taken, s.Price
                 from (select result_row, sub_line, min(sub_row) as sub_row, max(share) as share from ref_pairs
                       where sub_line is not null group by result_row, sub_line) f
                      join tblsubbills s on s.sub_row = f.sub_row
                 order by f.result_row, s.bill_detail_id)"))
            if (origins.contains(row["result_row"].AsInteger()))
                takers[row["result_row"].AsInteger()].emplace_back(row["taken"].AsFloat(), row["Price"].AsFloat());
        std::map<int, std::vector<Part>> byFirstLine;
        for (auto& [group, parts] : origins) {
            for (bool atItsPrice : {true, false})
                for (auto& [taken, price] : takers[group])
                    for (Part& part : parts)
                        if (!atItsPrice || SamePrice(part.Price, price)) {
                            const Extended held = std::clamp(part.Open, Extended(0), std::max(taken, Extended(0)));
                            part.Open -= held;
                            taken -= held;
                        }
            // What the lines took beyond all that was sold stays counted on the item, as where the prices are one.
            for (const auto& [taken, price] : takers[group])
                parts.back().Open -= taken;
            byFirstLine.emplace(parts.front().Line, std::move(parts));
        }
        std::vector<OpenRow> rows;
        for (OpenRow& row : FRows) {
            const auto parts = byFirstLine.find(row.Values["orgindetid"].AsInteger());
            if (parts == byFirstLine.end()) {
                rows.push_back(std::move(row));
                continue;
            }
            for (auto part = parts->second.rbegin(); part != parts->second.rend(); ++part)
                rows.push_back({row.Values, part->Open, part->Line, part->Price});
        }
        FRows = std::move(rows);
    }

    bool TakesTheStore() const { return FOriginReserves && FType.BType_ref_useorginstor; }

    // As the lines of the bills made from an origin hold it to what they took (`LeftOfFollowUpsOrigins`).
    bool Matches(const OpenRow& row, LineKinds& line) const
    {
        if (row.Alike.Material != line.Values.Material)
            return false;
        const AlikeBy by{.Batch = row.Values["orginhasstor"].AsBoolean() && !FOriginAwaitsGoods,
                         .Expiry = line.Line.Material_HasExpiredDate &&
                                   (FType.BType_RefloadLoasdExp || !FChecking.CheckForRef),
                         .Price = FOptions.GroupRefPrice && FType.BType_RefLoadPrice,
                         .Store = TakesTheStore()};
        const auto [kind, fresh] = row.Kinds.try_emplace(WayOf(by));
        if (fresh)
            kind->second = KindOf(FSession, row.Alike, by);
        return kind->second == line.By(by);
    }

    // A line taken from a bill that is no longer there, a sale deleted under its returns, keeps what the bill held of
    // it as stored: no origin covers it, and it takes nothing of the others, which it never came from.
    void ReadHeldOfBillsGone(const QList<TDc_bill_detail*>& lines)
    {
        QStringList unseen;
        for (const TDc_bill_detail* line : lines) {
            const QString& origin = line->bd_Ref_uuid();
            if (line->Material_ID > 0 && !origin.isEmpty() && !unseen.contains(origin) &&
                std::ranges::none_of(FRows,
                                     [&](const OpenRow& row) { return row.Values["bill_uuid"].AsString() == origin; }))
                unseen << origin;
        }
        if (unseen.isEmpty())
            return;
        Tconnection& connection = FBill.Connection();
        for (const Row& row : connection.Query(Sql("select bill_uuid from {} where bill_uuid in {} "
                                                   "union select bill_uuid from {} where bill_uuid in {}",
                                                   FBill.GetBillTb(), unseen, FBill.GetBillTb(true), unseen)))
            unseen.removeAll(row["bill_uuid"].AsString());
        for (const QString& origin : unseen)
            FHeldOfGone[origin];
        if (unseen.isEmpty() || FBill.bill_id == 0)
            return;
        for (const Row& row :
             connection.Query(Sql(R"(select bd_Ref_uuid, Process_Material_ID, sum(Amount + Mat_Gift) as held from {}
                        where Bill_ID = {} and Process_Id = 0 and bd_Ref_uuid in {}
                        group by bd_Ref_uuid, Process_Material_ID)",
                                  FBill.GetBillDetTb(), FBill.bill_id, unseen)))
            FHeldOfGone[row["bd_Ref_uuid"].AsString()][row["Process_Material_ID"].AsInteger()] = row["held"].AsFloat();
    }

    // Answers the line, or what of it goes beyond what it held of its bill that is gone, to be covered as a new line;
    // nothing where it holds no more than that.
    TDc_bill_detail* HoldAsStored(TDc_bill_detail& line)
    {
        const auto gone = FHeldOfGone.find(line.bd_Ref_uuid());
        if (line.bd_Ref_uuid().isEmpty() || gone == FHeldOfGone.end())
            return &line;
        Extended& held = gone->second[line.Material_ID];
        if (FBill.RoundExt(line.TotalAmount() - held) <= 0) {
            held -= line.TotalAmount();
            return nullptr;
        }
        const Extended kept = std::max(held, Extended(0));
        held = 0;
        // Refused before the line is cut, as where an origin has too little open.
        if (FRaises) {
            Extended open = 0;
            for (const OpenRow* row : RowsFor(line))
                open += row->Open;
            if (FBill.RoundExt(line.TotalAmount() - kept - open) > 0)
                FBill.ShowException(FSession.Text(3139_tag), 1311, &line);
        }
        if (FBill.RoundExt(kept) <= 0) {
            line.Fbd_Ref_uuid.clear();
            line.SetStatistics_Amount(0);
            return &line;
        }
        const Extended countPerUnit = line.Amount() != 0 ? line.m_count() / line.Amount() : 0;
        return &SplitOff(line, kept, countPerUnit);
    }

    // Those of the bill that the line was taken from come first, and of those, the lines at its price.
    QList<OpenRow*> RowsFor(const TDc_bill_detail& line)
    {
        QList<OpenRow*> rows;
        LineKinds kinds(FSession, line);
        for (OpenRow& row : FRows)
            if (FBill.RoundExt(row.Open) > 0 && Matches(row, kinds))
                rows << &row;
        std::stable_partition(rows.begin(), rows.end(), [&](const OpenRow* row) { return AtPriceOf(*row, line); });
        std::stable_partition(rows.begin(), rows.end(), [&](const OpenRow* row) {
            return row->Values["bill_uuid"].AsString() == line.bd_Ref_uuid();
        });
        return rows;
    }

    bool AtPriceOf(const OpenRow& row, const TDc_bill_detail& line) const
    {
        return row.Price && SamePrice(*row.Price, line.Price());
    }

    Extended ReservedFor(const TDc_bill_detail& line) const
    {
        Extended reserved = 0;
        for (const Reservation& held : FReserved)
            if (held.Line == &line)
                reserved += held.Amount;
        return reserved;
    }

    // Each line holds first what the origin's lines at its price have open of an item sold at several prices, of the
    // origin that it was taken from where it names one, so that a line at another price cannot take it over.
    void ReservePricedRows(const QList<TDc_bill_detail*>& lines)
    {
        for (auto line = lines.rbegin(); line != lines.rend(); ++line)
            if ((*line)->Material_ID > 0)
                Reserve(**line, [&](const OpenRow& row) {
                    return AtPriceOf(row, **line) && ((*line)->bd_Ref_uuid().isEmpty() ||
                                                      row.Values["bill_uuid"].AsString() == (*line)->bd_Ref_uuid());
                });
    }

    // Each line that was taken from an origin holds first what that origin has open for it, so that another line,
    // whose own origin has nothing left, cannot take it over at its own price.
    void ReserveOwnRows(const QList<TDc_bill_detail*>& lines)
    {
        for (auto line = lines.rbegin(); line != lines.rend(); ++line)
            if ((*line)->Material_ID > 0 && !(*line)->bd_Ref_uuid().isEmpty())
                Reserve(**line, [&](const OpenRow& row) {
                    return row.Values["bill_uuid"].AsString() == (*line)->bd_Ref_uuid();
                });
    }

    void Reserve(const TDc_bill_detail& line, const std::function<bool(const OpenRow&)>& takes)
    {
        Extended wanted = line.TotalAmount() - ReservedFor(line);
        LineKinds kinds(FSession, line);
        for (OpenRow& row : FRows) {
            if (FBill.RoundExt(wanted) <= 0)
                break;
            if (FBill.RoundExt(row.Open) <= 0 || !takes(row) || !Matches(row, kinds))
                continue;
            const Extended held = std::min(wanted, row.Open);
            row.Open -= held;
            wanted -= held;
            FReserved.push_back({&line, &row, held});
        }
    }

    void GiveBackReserved(const TDc_bill_detail& line)
    {
        for (Reservation& reserved : FReserved) {
            if (reserved.Line != &line)
                continue;
            reserved.Row->Open += reserved.Amount;
            reserved.Amount = 0;
        }
    }

    // Ties the line to its origins, with a line for each. What they do not cover is removed, and gives false.
    bool Cover(TDc_bill_detail& whole)
    {
        // A line below nothing takes nothing of its origins, and would give them back what no line took: it fails as
        // a line that they do not cover.
        if (FBill.RoundExt(whole.TotalAmount()) < 0) {
            if (FRaises)
                FBill.ShowException(FSession.Text(3139_tag), 1311, &whole);
            FBill.Delete(whole);
            return false;
        }
        const QList<OpenRow*> rows = RowsFor(whole);
        Extended open = 0;
        for (const OpenRow* row : rows)
            open += row->Open;
        if (FRaises && (rows.isEmpty() || FBill.RoundExt(whole.TotalAmount() - open) > 0))
            FBill.ShowException(FSession.Text(3139_tag), 1311, &whole);

        // A line goes on over the rows of one item at several prices that follow each other, as over one row.
        TDc_bill_detail* line = &whole;
        Extended held = 0;
        for (qsizetype at = 0; at < rows.size(); ++at) {
            OpenRow* row = rows[at];
            if (held == 0)
                Tie(*line, row->Values);
            const Extended wanted = line->TotalAmount() - held;
            if (FBill.RoundExt(wanted - row->Open) <= 0) {
                row->Open -= wanted;
                return true;
            }
            held += row->Open;
            row->Open = 0;
            if (at + 1 < rows.size() && SameGroup(*row, *rows[at + 1]))
                continue;
            line = &SplitOffExcess(*line, *row, held);
            held = 0;
        }
        FBill.Delete(*line);
        return false;
    }

    void Tie(TDc_bill_detail& line, const Row& row)
    {
        line.Fbd_Ref_uuid = row["bill_uuid"].AsString();
        if (const int origin = row["Bill_Id"].AsInteger(); !FUsedOrigins.contains(origin))
            FUsedOrigins << origin;
        if (const Extended left = row["subStatistics_Amount"].AsFloat(); !FChecking.JustForCheck && left >= 0)
            line.SetStatistics_Amount(left);
    }

    // The line keeps what it holds of the row, its paid quantity first. Answers the new line with the rest.
    static TDc_bill_detail& SplitOffExcess(TDc_bill_detail& line, const OpenRow& row, Extended held)
    {
        return SplitOff(line, held, row.Values["m_count"].AsFloat() / row.Values["subMat"].AsFloat());
    }

    static TDc_bill_detail& SplitOff(TDc_bill_detail& line, Extended kept, Extended countPerUnit)
    {
        const Extended amount = line.Amount(), gift = line.Mat_Gift();
        const Extended keptAmount = std::min(amount, kept), keptGift = std::min(gift, kept - keptAmount);
        const auto give = [&](TDc_bill_detail& part, Extended partAmount, Extended partGift) {
            if (countPerUnit != 0)
                part.Setm_count(countPerUnit * partAmount);
            part.DoSetAmount(partAmount);
            part.DoSetMat_Gift(partGift);
        };
        TDc_bill_detail& rest = *line.duplicate();
        give(line, keptAmount, keptGift);
        give(rest, amount - keptAmount, gift - keptGift);
        rest.Fbd_Ref_uuid.clear();
        rest.SetStatistics_Amount(0);
        return rest;
    }

    bool TakesEnough() const
    {
        Extended left = 0;
        for (const OpenRow& row : FRows)
            left += row.Open;
        return FType.BType_RefAllowPartLoad || FSession.Functions->RoundCount(left) <= 0 ||
               (FRaises && FBill.ShowException(FSession.Text(8746_tag), 1371));
    }

    TBC_bill& FBill;
    Tu_session& FSession;
    const TBC_Options& FOptions;
    const TDC_bill_type& FType;
    IntArray& FUsedOrigins;
    const OpenAmountChecking FChecking;
    const bool FRaises;
    bool FOriginReserves = false;
    bool FOriginAwaitsGoods = false;  // an order of goods whose batches are not known yet
    std::optional<TQuery> FQuery;
    std::vector<OpenRow> FRows;
    struct Reservation
    {
        const TDc_bill_detail* Line;
        OpenRow* Row;
        Extended Amount;
    };
    std::vector<Reservation> FReserved;
    // By the uuid of each bill gone that lines were taken from: what the bill as stored holds of each material of it.
    std::map<QString, std::map<int, Extended>> FHeldOfGone;
};

}  // namespace

bool TBC_bill::CheckReturnedAmmounts(IntArray& refBillList, OpenAmountChecking checking)
{
    return OpenAmounts(*this, refBillList, checking).Pass();
}
