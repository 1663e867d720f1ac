// Writes a bill's lines, and sums on the way what its voucher and its client's points need.
#include "core/QorvanGlobalProcs.h"
#include "documents/header/BillParts.h"
#include "documents/header/BillShares.h"
#include "documents/lines/LineCost.h"
#include "documents/parts/SideRecords.h"
#include "documents/saving/BillSaveRun.h"
#include "documents/saving/BillVoucher.h"
#include "session/writers/PointsWriters.h"
#include "session/writers/StockWriters.h"

#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

// The line's lot in the store whose stock it moves.
StockKey MovedLot(const TDc_bill_detail& line)
{
    StockKey key = line.Key();
    key.Store = line.Store_From_ID != 0 ? line.Store_From_ID : line.Store_To_ID;
    key.Sections = {};
    return key;
}

}  // namespace

std::map<int, StoredLineCost> StoredLineCosts(const TBC_bill& bill)
{
    std::map<int, StoredLineCost> lines;
    const TQuery rows = bill.Connection().Query(
        Sql(R"(select line.Bill_Detail_ID, line.Process_Material_ID, line.Is_Process, line.Process_Id, line.Amount,
                      line.Mat_Gift, line.Unit_ID, ifnull(units.ut_equal, 1) as ut_equal, line.Store_From_ID,
                      line.Store_To_ID, ifnull(line.mat_col, '') as mat_col, ifnull(line.m_sn, '') as m_sn,
                      line.bd_colorid, line.bd_sizeid, line.bd_Sourceid, line.bd_percentid, line.bd_ccid,
                      line.costprice, line.costBuyprice, line.continuousinv_price, line.bd_bookcost
               from {} line join {} b on b.Bill_ID = line.Bill_ID left join units on units.ut_id = line.Unit_ID
               where line.Bill_ID = {} and b.Movement_Date = {} and b.Bill_Type_ID = {} and b.bill_brid = {}
                 and b.Cur_Id = {} and round(b.Cur_Equal, 10) = round({}, 10))",
            bill.GetBillDetTb(), bill.GetBillTb(), bill.bill_id, SqlValue(bill.Movement_Date()), bill.Bill_Type_ID(),
            bill.bill_brid(), bill.cur_id(), bill.Cur_Equal()));
    for (const Row& row : rows)
        lines[row["Bill_Detail_ID"].AsInteger()] = {
            .Material = row["Process_Material_ID"].AsInteger(),
            .Is_Process = row["Is_Process"].AsBoolean(),
            .Process_Id = row["Process_Id"].AsInteger(),
            .Amount = row["Amount"].AsFloat(),
            .Mat_Gift = row["Mat_Gift"].AsFloat(),
            .Unit_ID = row["Unit_ID"].AsInteger(),
            .ut_equal = row["ut_equal"].AsFloat(),
            .Store_From_ID = row["Store_From_ID"].AsInteger(),
            .Store_To_ID = row["Store_To_ID"].AsInteger(),
            .mat_col = row["mat_col"].AsString(),
            .m_sn = row["m_sn"].AsString(),
            .Spec = {row["bd_colorid"].AsInteger(), row["bd_sizeid"].AsInteger(), row["bd_Sourceid"].AsInteger(),
                     row["bd_percentid"].AsInteger()},
            .CostCentre = row["bd_ccid"].AsInteger(),
            .costprice = row["costprice"].AsFloat(),
            .costBuyprice = row["costBuyprice"].AsFloat(),
            .continuousinv_price = row["continuousinv_price"].AsFloat(),
            .BookedCost = row["bd_bookcost"].AsFloat()};
    return lines;
}

class TBC_bill::LineWriter
{
public:
    LineWriter(TBC_bill& bill, BillSaveRun& run)
        : FBill(bill), FSession(bill.FSession), FRun(run), FContinuous(bill.MustCalcContinuousinv_Price()),
          FCostKind(bill.Continuousinv_PriceId()), FNets(NetsBeforeTheStockMoves(bill, run)),
          FBoughtValues(BoughtStockValues(bill, FNets)), FBeforeOthers(!run.IsEdit && HasLaterBills(bill)),
          FAsOfItsDay((FContinuous && FCostKind == PriceKind::Fifo) || FBeforeOthers),
          FFitsLaterLines((FBeforeOthers || run.IsEdit) && !RecostsLaterLines(bill) &&
                          AtAverage(bill, FContinuous, FCostKind))
    {
        run.SetsLastCostsFromLines = FBeforeOthers && (MovesAverage(bill) || MovesBetweenStores(bill));
        KeepStoredCosts();
        KeepBoughtValuesAsStored();
        if (run.IsEdit && !run.RetransFerBillDetails)
            FKeptLines = StoredLineCosts(bill);
    }

    void Write(TDc_bill_detail& line)
    {
        if (line.Material_ID <= 0)
            return;
        line.BookedCost.reset();
        FBill.PlaceLineInStores(line, FRun.HasStore);
        ChooseCostCentre(line);
        // A line kept as stored moved the stock as its save booked it, and posts that: at its units' cost it would
        // post a fraction of a cent. One that the edit changed posts the cost of what it now holds.
        if (const auto kept = FKeptLines.find(line.Bill_Detail_ID);
            kept != FKeptLines.end() &&
            MovesAsStored(line, FBill.RowOf(line, FRun.HasStore), kept->second, MovesAverage(FBill)))
            line.BookedCost = kept->second.BookedCost;
        SumGifts(line);
        if (FContinuous && FCostKind != PriceKind::ActualAverage)
            line.continuousinv_price = ContinuousPrice(line);
        if (FRun.RetransFerBillDetails)
            Insert(line);
        Written(line);
    }

    // New lines of different materials, none of which looks at what another writes, go together in a few statements.
    // False, with nothing written, where they must go one by one.
    bool WriteTogether(const QList<TDc_bill_detail*>& all)
    {
        // A line without a material writes nothing.
        QList<TDc_bill_detail*> lines;
        for (TDc_bill_detail* line : all)
            if (line->Material_ID > 0)
                lines << line;
        if (lines.size() < 2 || !BillSaveRun::LinesMayGoTogether || !FRun.RetransFerBillDetails || FContinuous ||
            FRun.IsEdit)
            return false;
        if (std::ranges::any_of(lines, [](const TDc_bill_detail* line) {
                return line->Is_Process || line->ProcessParent || line->Bill_Detail_ID != 0;
            }))
            return false;
        // The gifts are priced before the stock moves, as one by one.
        const BillSaveRun before = FRun;
        QList<LineMovement> movements;
        QList<BillDetailRow> rows;
        for (TDc_bill_detail* line : lines) {
            FBill.PlaceLineInStores(*line, FRun.HasStore);
            ChooseCostCentre(*line);
            SumGifts(*line);
            rows << FBill.RowOf(*line, FRun.HasStore);
            movements << MovementOf(*line, rows.back());
        }
        const std::optional<QList<CostAndAmount>> costs = CalcBillDetailCostPrices(FSession, movements);
        if (!costs) {
            FRun.GiftSaleValue = before.GiftSaleValue;
            FRun.GiftCostValue = before.GiftCostValue;
            FRun.GiftCosts = before.GiftCosts;
            return false;
        }
        for (qsizetype i = 0; i < lines.size(); ++i) {
            TDc_bill_detail& line = *lines[i];
            line.BookedCost.reset();
            line.costBuyprice = (*costs)[i].Cost;
            BookCost(line, (*costs)[i].Amount);
            rows[i].Line.costBuyprice = line.costBuyprice;
            rows[i].Line.continuousinv_price = line.continuousinv_price;
        }
        const QList<int> ids = insert_bill_details(FSession, rows);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            TDc_bill_detail& line = *lines[i];
            line.Bill_Detail_ID = ids[i];
            FBill.BillDetCustomField->SaveRecord(line.Bill_Detail_ID, line.BdDetailsFieldsVal);
            Written(line);
        }
        return true;
    }

    void Written(TDc_bill_detail& line)
    {
        // A recipe's parts post what they cost, each for itself.
        if (FContinuous && !(line.Is_Process && !FSession.Options->DEF_HASManf))
            FRun.ContinuousTotal += line.BookedCost ? *line.BookedCost / SafeDivisor(FBill.Cur_Equal())
                                                    : line.UnitTotalAmount() * line.continuousinv_price;
        FRun.LastLineId = line.Bill_Detail_ID;
        if (FRun.ARetransFerBillPoints)
            FRun.Points += FBill.PointsOf(line);
        if (EarnsCommission())
            SumCommission(line);
        if (line.Is_Process)
            WriteComponents(line);
        line.OldAmount = line.Amount();
    }

    // Without a percentage for any of its materials, the delegate earns his own on the whole bill.
    void SettleCommission()
    {
        if (!EarnsCommission())
            return;
        const Extended base = FBill.Options().CalcDelPercentFrmNetPrice ? FBill.TotalWithInsur() - FBill.BillVat()
                                                                        : FBill.BillDetialsTotal();
        FRun.CommissionTotal =
            FBill.Round(FRun.PerMaterialCommission ? FRun.CommissionTotal : FBill.Del_Pers() * base / 100);
    }

private:
    bool EarnsCommission() const { return FBill.Del_id() != 0 && FRun.GenerateBond; }

    // A bill dated before others: the stores' balances hold what those later bills moved, which its lines did not
    // have on hand on their day, and their average cost counts what those bills bought. It is costed as of its day,
    // as its edit costs it, a receipt that moves the average too, whether or not its save goes on to cost the later
    // lines again: costed from the balances, its first save would store another cost than its unchanged edit.
    static bool MovesAverage(const TBC_bill& bill)
    {
        return bill.bill_type->effect_avg &&
               CheckIFBillEffectCost(bill.Session(), bill.bill_type->BType_iO, bill.bill_type->WorkasResturn);
    }

    // Goods moved into another store set their cost there, whatever the transfer's type, as its first save in the
    // order of the days sets it from the balances.
    static bool MovesBetweenStores(const TBC_bill& bill) { return bill.StorId() != 0 && bill.ToStorId() != 0; }

    // As the end of the save decides it; the user may still decline when asked.
    static bool RecostsLaterLines(const TBC_bill& bill)
    {
        return !bill.UsePos_bill() && (bill.FroceRecalcCost || (!bill.ReftransFer && bill.Options().AutoRetransFer));
    }

    // Goods costed at an average, of which a line books the change in the value of its lot.
    static bool AtAverage(const TBC_bill& bill, bool continuous, int costKind)
    {
        if (bill.Options().FixCostDurSameDay)
            return false;
        return continuous ? costKind == PriceKind::ActualAverage : bill.Options().BillcostPrIndex != PriceKind::Fifo;
    }

    // What each line of goods bought, or sent back where that moves the average, books in the company's currency,
    // its net there at the cent as the voucher will post it; empty elsewhere. A line's cost price at ten decimals can
    // leave its units a half cent from that net: 3 at 2.675 less 0.37 plus 1.11 book 8.76, and 3 at 2.9216666667 come
    // to 8.77; where the prices include the VAT, 3 at 5.335 with 2.09 VAT book 13.92, and 3 at 4.6383333333 come to
    // 13.91.
    static std::map<const TDc_bill_detail*, Extended> NetsBeforeTheStockMoves(TBC_bill& bill, const BillSaveRun& run)
    {
        std::map<const TDc_bill_detail*, Extended> nets;
        const bool sendsBack = bill.bill_type->WorkasResturn && MovesAverage(bill);
        if ((!bill.bill_type->IsBuy() && !sendsBack) || bill.Cur_Equal() <= 0)
            return nets;
        for (const LineShare& share : ShareOutBill(bill, false, true, VoucherCents(bill, run)).Lines)
            nets[share.Line] = share.Net;
        return nets;
    }

    // What each line of goods bought brings into the stock, in the bill's currency. In another currency that is what
    // the line books in the company's currency, over the rate, so that the stock, the costs and the lines' net come to
    // one figure: its value at the cent in the bill's currency at the rate leaves a fraction of a company cent beside
    // it. The cents that the rounding moves between the lines, in either currency, part a line's net from its value:
    // the line that takes the rounding of four at 2.125 dollars comes to 2.14 and 8.025 at 3.75 beside a net of 7.97.
    // Where any line's net stands further from its value than those cents, every line comes in at its value, so that
    // the goods together still come in at what the bill bought them for.
    static std::map<const TDc_bill_detail*, Extended>
    BoughtStockValues(const TBC_bill& bill, const std::map<const TDc_bill_detail*, Extended>& nets)
    {
        std::map<const TDc_bill_detail*, Extended> values = BoughtLineValues(bill);
        if (nets.empty())
            return values;
        const Extended rate = bill.Cur_Equal();
        const Extended cents = (values.size() + 1) * std::pow(10.0L, -bill.Session().Functions->GetRoundPriceDigits()) *
                               std::max<Extended>(1, rate);
        const auto netOf = [&](const TDc_bill_detail* line) {
            const auto net = nets.find(line);
            return net != nets.end() ? net->second : Extended(0);
        };
        if (std::ranges::any_of(
                values, [&](const auto& value) { return std::abs(netOf(value.first) - value.second * rate) > cents; }))
            return values;
        for (auto& [line, value] : values)
            value = netOf(line) / rate;
        return values;
    }

    static bool HasLaterBills(const TBC_bill& bill)
    {
        return !bill.Connection()
                    .SelectIds(Sql("select Bill_ID from bill where Movement_Date > {} limit 1",
                                   DateToSql(bill.Movement_Date().Date())))
                    .isEmpty();
    }

    // A save that does not cost the later lines again leaves them at what they were costed at, each booking the change
    // in its lot's value from what was on hand before it as it was saved. An edit that costs a line at what it was
    // costed at books what it booked, where nothing that its cost comes from changed: the bill's day, type, branch
    // and rate, and each of its lines of a material as its stock moved. Booked again from the quantity now on hand
    // before it, an unchanged line would take in a bill saved before it since, which the later lines do not, and move
    // its cost by a cent. Where its unit cost moved, a bill before it that moves the average changed: it books that
    // as on any edit, and a walk over the costs, where the save goes on to one, costs it again with the later lines.
    void KeepStoredCosts()
    {
        if (!FRun.IsEdit || FRun.StoredCosts.empty())
            return;
        std::map<int, int> storedLines;
        for (const auto& [id, stored] : FRun.StoredCosts)
            ++storedLines[stored.Material];
        std::map<int, bool> unchanged;
        std::map<int, int> lines;
        for (const auto& line : *FBill.bill_detailsList) {
            if (line->Material_ID <= 0)
                continue;
            // As the line is written: both are worked out again there, alike.
            FBill.PlaceLineInStores(*line, FRun.HasStore);
            ChooseCostCentre(*line);
            const BillDetailRow row = FBill.RowOf(*line, FRun.HasStore);
            const int material = row.Line.Process_Material_ID;
            ++lines[material];
            const auto stored = FRun.StoredCosts.find(line->Bill_Detail_ID);
            const bool same =
                stored != FRun.StoredCosts.end() && MovesAsStored(*line, row, stored->second, MovesAverage(FBill));
            unchanged.try_emplace(material, true).first->second &= same;
        }
        for (const auto& line : *FBill.bill_detailsList) {
            if (line->Material_ID <= 0)
                continue;
            const int material = FBill.RowOf(*line, FRun.HasStore).Line.Process_Material_ID;
            if (unchanged[material] && lines[material] == storedLines[material])
                FKeptCosts.emplace(line->Bill_Detail_ID, FRun.StoredCosts.at(line->Bill_Detail_ID));
        }
    }

    // A bill in the company's currency whose goods came in at their units' cost price, as goods bought at home did
    // before they came in at what their lines book: a line that stands as it was stored keeps what it brought into
    // the stock, the half cent that its returns took out again too, so that the stock and its returns stay one figure.
    bool AtHome() const { return FBill.cur_id() == BasicCurrencyId || FBill.Cur_Equal() == 1; }

    void KeepBoughtValuesAsStored()
    {
        if (!AtHome() || FKeptCosts.empty())
            return;
        const std::map<const TDc_bill_detail*, Extended> atCostPrice = BoughtLineValues(FBill);
        for (auto& [line, value] : FBoughtValues)
            if (const auto kept = FKeptCosts.find(line->Bill_Detail_ID);
                kept != FKeptCosts.end() && atCostPrice.contains(line) &&
                std::abs(kept->second.BookedCost - atCostPrice.at(line)) < 1e-9L)
                value = kept->second.BookedCost;
    }

    void KeepBookedCost(TDc_bill_detail& line) const
    {
        const auto kept = FKeptCosts.find(line.Bill_Detail_ID);
        // Goods bought book what they came into the stock at.
        if (kept == FKeptCosts.end() || !line.BookedCost || FBill.bill_type->IsBuy())
            return;
        const auto same = [](Extended a, Extended b) { return std::abs(AsStored(a) - AsStored(b)) < 1e-9L; };
        // Goods sent back keep no other figure near their own cost than the one that they left the stock at: a later
        // change takes such a figure for what they took out.
        if (const std::optional<Extended> ownCost = SentBackStockValue(line, std::nullopt);
            ownCost && !same(*line.BookedCost, kept->second.BookedCost) &&
            std::abs(kept->second.BookedCost - *ownCost) <= SentBackNear(FSession, FBill.Cur_Equal()))
            return;
        if (same(line.costBuyprice, kept->second.costBuyprice) &&
            same(line.continuousinv_price, kept->second.continuousinv_price))
            line.BookedCost = kept->second.BookedCost;
    }

    // Whether the line moves the stock as its stored row did. The stores, the lot and the cost centre are those
    // that the line is written with. What the line's own cost price brings into the stock moves the average only on a
    // bill that moves it; on a sale it is the line's share of the bill's price, which its discount moves.
    static bool MovesAsStored(const TDc_bill_detail& line, const BillDetailRow& row, const StoredLineCost& stored,
                              bool movesAverage)
    {
        const auto same = [](Extended a, Extended b) { return std::abs(AsStored(a) - AsStored(b)) < 1e-9L; };
        return !line.Is_Process && !line.ProcessParent && !stored.Is_Process && stored.Process_Id == 0 &&
               row.Line.Process_Id == 0 && row.Line.Process_Material_ID == stored.Material &&
               same(row.Line.Amount, stored.Amount) && same(row.Line.Mat_Gift, stored.Mat_Gift) &&
               row.Line.Unit_ID == stored.Unit_ID && same(line.ut_equal(), stored.ut_equal) &&
               row.Line.Store_From_ID == stored.Store_From_ID && row.Line.Store_To_ID == stored.Store_To_ID &&
               row.Line.mat_col == stored.mat_col && row.Line.m_sn == stored.m_sn &&
               std::array{row.Line.bd_colorid, row.Line.bd_sizeid, row.Line.bd_Sourceid, row.Line.bd_percentid} ==
                   stored.Spec &&
               row.CostCentre() == stored.CostCentre && (!movesAverage || same(row.CostPrice(), stored.costprice));
    }

    void ChooseCostCentre(TDc_bill_detail& line) const
    {
        if (FBill.Options().TherIsSpecialMatCC) {
            const Tmat_accs accounts =
                FSession.StorFunctions->Get_Mat_Allaccount(line.Material_ID, line.Stor_Id(), FBill.Bill_Type_ID());
            if (accounts.m_cc > 0)
                line.Fbd_ccid = accounts.m_cc;
        }
        if (line.Fbd_ccid < 1)
            line.Fbd_ccid = FBill.CC_ID();
    }

    // What the line gives away is priced before its goods move, as the bill's own movements are to be left out of
    // the price: a price kept in the balances would take them in once they are written.
    void SumGifts(const TDc_bill_detail& line) const
    {
        // By material only the voucher posts it.
        if (line.Mat_Gift() == 0 || (FBill.Options().MakeBond4mat && !FRun.GenerateBond))
            return;
        const Extended price = FBill.GiftCostPrice(line);
        FRun.GiftCosts[&line] = price;
        if (FBill.Options().MakeBond4mat)
            return;
        FRun.GiftSaleValue += line.TotalGiftPrice() * FBill.Cur_Equal();
        FRun.GiftCostValue += line.UnitGift() * price;
    }

    Extended ContinuousPrice(const TDc_bill_detail& line) const
    {
        // First in, first out takes the lots on hand before the line, on the first save as on an edit and in a walk
        // over the costs: the lots of now also hold the bills dated after it.
        const bool beforeTheLine = FRun.IsEdit || FCostKind == PriceKind::Fifo;
        const Extended price = FSession.StorFunctions->GetMatPriceWithPS(
            FCostKind, MovedLot(line), {.Unit = line.Unit_ID(), .UnitFactor = line.ut_equal()},
            {.requestAmt = line.UnitTotalAmount(),
             .IgnorPricePrivilage = true,
             .IgnorBillId = beforeTheLine ? FBill.bill_id : 0,
             .GetLastCostIfNoAmount = true,
             .CurrentBillId = FBill.bill_id,
             .CurrentBillMOvementDAta = FBill.Movement_Date(),
             .BeforeBDId = beforeTheLine ? FRun.LastLineId + 1 : 0,
             .CompanyCost = true});
        return FBill.RoundExt(price / SafeDivisor(FBill.Cur_Equal()));
    }

    LineMovement MovementOf(const TDc_bill_detail& line, const BillDetailRow& row) const
    {
        const TDC_bill_type& type = *FBill.bill_type;
        StockKey key = line.Key();
        key.CostCentre = row.CostCentre();
        // A line that keeps the sections that it was stored with, the company keeping none now, is costed within them,
        // as it was stored, and its unchanged save moves nothing.
        if (PackSections(key.Sections).isEmpty())
            key.Sections = UnpackSections(row.Line.mat_col);
        // Goods costed first in, first out are costed as of the bill's day, and so is the quantity that their value is
        // taken from, on the first save as on an edit: the balances also hold the bills dated after it. Where all of a
        // day's sales share one cost, both take the day's bills in the order of the walk over the costs. A bill dated
        // before others takes that quantity as of its day too, as its edit does: the change in its lot's value that a
        // line books depends on what was on hand, where the unit cost does not come to whole cents. It is costed from
        // the bills before it too, as its edit costs it: the balances' average also holds what was bought after its
        // day.
        return {.BalanceMode = !FRun.IsEdit && !FBeforeOthers,
                .QuantityFromBills = FAsOfItsDay,
                .Bill = {FBill.bill_id, FBill.Movement_Date().Date()},
                .Key = key,
                .Process_Id = row.Line.Process_Id,
                .Amount = line.Amount(),
                .Mat_Gift = line.Mat_Gift(),
                .Statistics_Amount = line.Statistics_Amount(),
                .Store_From_ID = line.Store_From_ID,
                .Store_To_ID = line.Store_To_ID,
                .costprice = AsStored(row.CostPrice()),
                .Value = BoughtValue(line) ? BoughtValue(line) : SentBackValue(line),
                .Basis = {line.Unit_ID(), FBill.cur_id(), FBill.Cur_Equal(), line.ut_equal()},
                .BType_iO = type.BType_iO,
                .WorkasResturn = type.WorkasResturn,
                .effect_avg = type.effect_avg};
    }

    std::optional<Extended> BoughtValue(const TDc_bill_detail& line) const
    {
        const auto found = FBoughtValues.find(&line);
        return found != FBoughtValues.end() ? std::optional(found->second) : std::nullopt;
    }

    // Goods sent back to their supplier, where such returns move the average, leave the stock at their own cost, as
    // they take it out of the average: their value at the cent, which the line books too, and not the change in the
    // lot's value at the average, as goods sold book it (29.88 for the 26.68 that three oils took out of it).
    // In another currency they leave at what they book in the company's currency, their net there at the cent, as
    // goods bought come in.
    std::optional<Extended> SentBackValue(const TDc_bill_detail& line) const
    {
        const Extended rate = FBill.Cur_Equal();
        const auto net = FNets.find(&line);
        const std::optional<Extended> value =
            SentBackStockValue(line, net != FNets.end() ? std::optional(net->second) : std::nullopt);
        if (!value)
            return std::nullopt;
        return *value / SafeDivisor(rate);
    }

    // What the line takes out of the stock in the company's currency, given what it books there in another currency.
    std::optional<Extended> SentBackStockValue(const TDc_bill_detail& line, std::optional<Extended> net) const
    {
        const TDC_bill_type& type = *FBill.bill_type;
        // At home one that stands as stored took out what it booked, at its own cost as it was saved then.
        const auto kept = AtHome() ? FKeptCosts.find(line.Bill_Detail_ID) : FKeptCosts.end();
        return ::SentBackValue(
            FSession,
            {.Direction = type.BType_iO,
             .WorksAsReturn = type.WorkasResturn,
             .TypeMovesCost = type.effect_avg,
             .OfRecipe = line.Is_Process || line.ProcessParent,
             .Store_From_ID = line.Store_From_ID,
             .Store_To_ID = line.Store_To_ID,
             .costprice = line.costprice(),
             .Quantity = line.Amount() + line.Mat_Gift(),
             .UnitFactor = line.ut_equal(),
             .Rate = FBill.Cur_Equal(),
             .Net = net,
             .Booked = net && kept != FKeptCosts.end() ? std::optional(kept->second.BookedCost) : std::nullopt});
    }

    // Moves the stock, which also tells what the goods cost, and stores the row.
    void Insert(TDc_bill_detail& line) const
    {
        BillDetailRow row = FBill.RowOf(line, FRun.HasStore);
        const LineCost cost = CalcBillDetailCost(FSession, MovementOf(line, row));
        if (!line.Is_Process)
            line.costBuyprice = cost.Cost;
        if (FContinuous && FCostKind == PriceKind::ActualAverage)
            line.continuousinv_price = cost.Left.value_or(line.costBuyprice);
        BookCost(line, cost.Amount, cost.Left);
        KeepBookedCost(line);
        row.Line.costBuyprice = line.costBuyprice;
        row.Line.continuousinv_price = line.continuousinv_price;
        line.Bill_Detail_ID = insert_bill_detail(FSession, row);
        FBill.BillDetCustomField->SaveRecord(line.Bill_Detail_ID, line.BdDetailsFieldsVal);
    }

    // Goods that leave the stock, or come back into it, at a cost book the change in the value of their lot: its value
    // before the line less its value after it, each at the cent, so that what the lines book adds up to what is left.
    // Goods bought book what their purchase booked, and a recipe what its parts book. Goods moved into a store that
    // keeps its own cost book what they cost in the store that they leave, not the average that they take on in the
    // other.
    void BookCost(TDc_bill_detail& line, Extended onHand, std::optional<Extended> left = std::nullopt) const
    {
        if (line.Is_Process || (FSession.Options->DEF_HASManf && line.ProcessParent))
            return;
        if (FBill.bill_type->IsBuy()) {
            if (const std::optional<Extended> value = BoughtValue(line))
                line.BookedCost = *value * FBill.Cur_Equal();
            return;
        }
        if (const std::optional<Extended> value = SentBackValue(line)) {
            line.BookedCost = *value * FBill.Cur_Equal();
            return;
        }
        const Extended units = line.Amount() + line.Mat_Gift();
        const Extended unitCost =
            (FContinuous ? AsStored(line.continuousinv_price) : AsStored(left.value_or(line.costBuyprice))) *
            FBill.Cur_Equal() / SafeDivisor(line.ut_equal());
        const bool leaves = line.Store_From_ID > 0;
        if (leaves == (line.Store_To_ID > 0)) {
            line.BookedCost = FBill.Round(units * unitCost);
            return;
        }
        line.BookedCost = StockValueChange(*FSession.Functions, onHand, units, unitCost, leaves);
        if (const auto fitted = FittedToLaterLines(line, units, unitCost, leaves))
            line.BookedCost = *fitted;
    }

    // The later lines of the lot keep what they booked where nothing costs them again, each the change in the lot's
    // value from what was on hand as it was saved. A line dated before them books the rest of the lot's value: what
    // all its other lines booked less what is left at the average, so that what the lines book still adds up to what
    // is left. Where the lot already adds up, that is the change in its value before and after the line. Only where a
    // line of the lot was saved out of the order of the days beside the bill, the bill's only line of its goods; not
    // where a later line sets the cost or went at another, which only a walk over the costs can mend. An unchanged
    // edit at the unit cost it was saved at keeps what the line booked, whatever came since (KeepStoredCosts).
    std::optional<Extended> FittedToLaterLines(const TDc_bill_detail& line, Extended units, Extended unitCost,
                                               bool leaves) const
    {
        if (!FFitsLaterLines || std::ranges::count_if(*FBill.bill_detailsList, [&](const auto& other) {
                                    return other->Material_ID == line.Material_ID;
                                }) != 1)
            return std::nullopt;
        const LotBeside lot = FSession.StorFunctions->LinesBesideBill(
            MovedLot(line), {FBill.bill_id, FBill.Movement_Date().Date()}, unitCost,
            FContinuous ? Sql("continuousinv_price") : Sql("costBuyprice"));
        if (lot.Later == 0 || lot.OutOfOrder == 0 || lot.LaterReceipts != 0 || lot.LaterAtOtherCost != 0)
            return std::nullopt;
        const TBc_Functions& functions = *FSession.Functions;
        const Extended left = functions.RoundVal((leaves ? lot.Amount - units : lot.Amount + units) * unitCost);
        const Extended rest = functions.RoundVal(leaves ? lot.Value - left : left - lot.Value);
        // It takes in what the later lines' roundings left, at most a cent each, beside the change in the value of
        // what is on hand on its day. More than that is no rounding: the lot's lines do not add up to what is left
        // for some other reason, which is not this line's to book.
        const Extended cent = std::pow(10.0L, -functions.GetRoundPriceDigits());
        if (std::abs(rest - *line.BookedCost) > lot.Later * cent + cent / 1000)
            return std::nullopt;
        return rest;
    }

    // A component is part of a line that has already earned its commission.
    void SumCommission(TDc_bill_detail& line) const
    {
        if (line.ProcessParent)
            return;
        std::optional<Extended> ofMaterial;
        if (line.TotalPrice() != 0)
            ofMaterial = FSession.AccFunctions->GetDelMatPer(line.Material_ID, FBill.Del_id(), line.Material_Class_ID);
        FRun.PerMaterialCommission |= ofMaterial.has_value();
        line.Delper = ofMaterial.value_or(FBill.Del_Pers());
        FRun.CommissionTotal += line.DelPercentVal();
    }

    void WriteComponents(TDc_bill_detail& line)
    {
        FRun.ProcessLines << &line;
        Extended cost = 0;
        for (const auto& component : line.ProcessDetails) {
            Write(*component);
            cost += component->UnitTotalAmount() * component->continuousinv_price;
        }
        if (cost != 0)
            line.continuousinv_price = cost / SafeDivisor(line.UnitTotalAmount());
    }

    TBC_bill& FBill;
    Tu_session& FSession;
    BillSaveRun& FRun;
    bool FContinuous;
    int FCostKind;
    std::map<int, StoredLineCost> FKeptLines;          // the stored lines, where an edit keeps them as they are stored
    std::map<const TDc_bill_detail*, Extended> FNets;  // in another currency, see NetsBeforeTheStockMoves
    std::map<const TDc_bill_detail*, Extended> FBoughtValues;  // what the goods bought come into the stock at
    bool FBeforeOthers;                                        // a first save of a bill dated before others
    bool FAsOfItsDay;      // the quantity on hand is read from the bills before it, not from the balances
    bool FFitsLaterLines;  // later lines of its lots keep what they booked
    std::map<int, StoredLineCost> FKeptCosts;  // by the line's stored id: what its unchanged lines were costed at
};

void TBC_bill::WriteLines(BillSaveRun& run)
{
    LineWriter writer(*this, run);
    {
        ShowProgress({}, bill_detailsList->Count());
        const auto close = qScopeGuard([this] { CloseProgress(); });
        QList<TDc_bill_detail*> lines;
        for (const auto& line : *bill_detailsList)
            lines << line.get();
        if (!writer.WriteTogether(lines))
            for (TDc_bill_detail* line : lines) {
                writer.Write(*line);
                IncProgress();
            }
    }
    if (run.ARetransFerBillPoints && run.HasStore && !bill_type->CheckIFBuyORReturnBuy(false) &&
        Options().AutoPostPosBills)
        RecordPoints(run, 0);
    writer.SettleCommission();
}

// What each written line booked, in one statement for the bill: in the company's currency, and in the bill's own. There
// each line keeps its share of the bill's own share-out in its currency, as the bill charges it there, the last priced
// line taking what the rounding leaves of the bill's own net and the last line with VAT what it leaves of its VAT: so
// the lines add up to what the bill charged in its currency, a line with nothing off keeps its own gross, and a change
// of the rate alone moves nothing there. A bill in the company's currency keeps the same figures in both; one in
// another currency at a rate of exactly 1 is still shared out in its own, as its returns at other rates read it. Lines
// stored before (by step 015, or by a save that worked them out from the company's currency) keep theirs while the bill
// stands as stored (OwnSharesKeptAsStored).
void TBC_bill::WriteLineShares(const BasicCents& cents) const
{
    const BillShares shares = ShareOutBill(*this, MustCalcContinuousinv_Price(), true, cents);
    std::vector<LineShare> own = shares.Lines;
    if (Cur_Equal() != 1 || cur_id() != BasicCurrencyId) {
        std::optional<std::vector<LineShare>> kept = OwnSharesKeptAsStored(shares.Lines);
        // The cents that the voucher books in the company's currency alone are no figure of the bill's own: a voucher
        // that the cost recalculation wrote, or written whole by the save after it, may bring them where the lines
        // were stored without them, and the lines keep their own figures beside them while they stand as stored
        // without them.
        if (!kept && (cents.Net != 0 || cents.Vat != 0))
            kept = OwnSharesKeptAsStored(ShareOutBill(*this, MustCalcContinuousinv_Price(), true).Lines);
        if (kept)
            own = std::move(*kept);
        else
            own = ShareOutBill(*this, MustCalcContinuousinv_Price(), false).Lines;
    }
    FOwnSharesAsStored.reset();
    Sql rows;
    for (size_t index = 0; index < shares.Lines.size(); ++index) {
        const LineShare& share = shares.Lines[index];
        if (share.Line->Bill_Detail_ID == 0)
            continue;
        const LineShare& inBillsCurrency = own[index];
        rows += rows.IsEmpty() ? Sql(R"(select {} as id, cast({} as decimal(28,10)) as net,
                                               cast({} as decimal(28,10)) as vat, cast({} as decimal(28,10)) as cost,
                                               cast({} as decimal(28,10)) as own_net,
                                               cast({} as decimal(28,10)) as own_vat)",
                                     share.Line->Bill_Detail_ID, share.Net, share.Vat, share.Cost, inBillsCurrency.Net,
                                     inBillsCurrency.Vat)
                               : Sql("union all select {}, {}, {}, {}, {}, {}", share.Line->Bill_Detail_ID, share.Net,
                                     share.Vat, share.Cost, inBillsCurrency.Net, inBillsCurrency.Vat);
    }
    if (!rows.IsEmpty())
        Connection().Execute(Sql(R"(update {} bill_detail join ({}) shares on shares.id = bill_detail.Bill_Detail_ID
                                    set bill_detail.bd_booknet = shares.net, bill_detail.bd_bookvat = shares.vat,
                                        bill_detail.bd_bookcost = shares.cost, bill_detail.bd_curnet = shares.own_net,
                                        bill_detail.bd_curvat = shares.own_vat)",
                                 GetBillDetTb(), rows));
    WriteRoundingsOfOrigins();
}

std::map<const TDc_bill_detail*, TBC_bill::OwnShareAsStored> TBC_bill::StoredOwnSharesOfLines() const
{
    std::map<const TDc_bill_detail*, OwnShareAsStored> lines;
    if (bill_id <= 0)
        return lines;
    std::map<int, OwnShareAsStored> stored;
    for (const Row& row :
         Connection().Query(Sql(R"(select Bill_Detail_ID, Amount, Price, MatDiscount, MatDiscount2, MatAdd,
                                                          bd_vatval, bd_booknet, bd_bookvat,
                                                          bd_curnet, bd_curvat,
                                                          bd_booknet is not null and bd_bookvat is not null
                                                          and bd_curnet is not null and bd_curvat is not null as known,
                                                          (select Cur_Equal from {} where Bill_ID = {}) as rate
                                                   from {} where Bill_ID = {} and Process_Id = 0)",
                                GetBillTb(), bill_id, GetBillDetTb(), bill_id)))
        stored[row["Bill_Detail_ID"].AsInteger()] = {.Amount = row["Amount"].AsFloat(),
                                                     .Price = row["Price"].AsFloat(),
                                                     .Discount = row["MatDiscount"].AsFloat(),
                                                     .SecondDiscount = row["MatDiscount2"].AsFloat(),
                                                     .Addition = row["MatAdd"].AsFloat(),
                                                     .LineVat = row["bd_vatval"].AsFloat(),
                                                     .Net = row["bd_booknet"].AsFloat(),
                                                     .Vat = row["bd_bookvat"].AsFloat(),
                                                     .OwnNet = row["bd_curnet"].AsFloat(),
                                                     .OwnVat = row["bd_curvat"].AsFloat(),
                                                     .Rate = row["rate"].AsFloat(),
                                                     .Known = row["known"].AsInteger() != 0};
    for (const auto& line : *bill_detailsList)
        if (const auto found = stored.find(line->Bill_Detail_ID); line->Bill_Detail_ID != 0 && found != stored.end())
            lines[line.get()] = found->second;
    return lines;
}

// The lines keep what they were stored with in the bill's currency where each keeps its quantity, its price and its
// shares in the company's currency as stored, and what they were stored with still comes to the bill's own net and
// VAT: so an unchanged save moves nothing of what a step or an earlier save gave them. A changed bill shares anew.
std::optional<std::vector<LineShare>> TBC_bill::OwnSharesKeptAsStored(const std::vector<LineShare>& shares) const
{
    const std::map<const TDc_bill_detail*, OwnShareAsStored> stored =
        FOwnSharesAsStored ? *FOwnSharesAsStored : StoredOwnSharesOfLines();
    if (stored.empty() || shares.empty())
        return std::nullopt;
    const auto same = [](Extended a, Extended b) { return std::abs(a - b) <= 1e-9L; };
    std::vector<LineShare> own = shares;
    Extended net = 0, vat = 0;
    for (LineShare& share : own) {
        const auto found = stored.find(share.Line);
        if (found == stored.end())
            return std::nullopt;
        const OwnShareAsStored& kept = found->second;
        const TDc_bill_detail& line = *share.Line;
        if (!kept.Known || !same(kept.Amount, line.Amount()) || !same(kept.Price, line.Price()) ||
            !same(kept.Discount, line.MatDiscount()) || !same(kept.SecondDiscount, line.MatDiscount2()) ||
            !same(kept.Addition, line.MatAdd()) || !same(kept.LineVat, line.bd_vatval()) ||
            !same(kept.Net, share.Net) || !same(kept.Vat, share.Vat))
            return std::nullopt;
        share.Net = kept.OwnNet;
        share.Vat = kept.OwnVat;
        net += share.Net;
        vat += share.Vat;
    }
    if (!same(net, RoundExt(TotalWithInsur() - BillVat())) || !same(vat, RoundExt(BillVat())))
        return std::nullopt;
    return own;
}

// A return's first line of each of its origins keeps what the return took of that origin's rounding, and its first
// line of each origin at each rate what it took there of the origin's discount and addition and of their VAT; its
// other lines nothing. The other returns of the origin read there what it carries.
void TBC_bill::WriteRoundingsOfOrigins() const
{
    if (!bill_type->WorkasResturn)
        return;
    std::set<QString> written;
    std::set<std::pair<QString, Extended>> writtenAtRate;
    Sql rows;
    const bool withVat = TypeHasVat();
    const std::map<QString, RateShare> atNoRate = withVat ? std::map<QString, RateShare>() : SharesOfOriginsAtNoRate();
    // Without VAT, a stored return that does not follow its sales, its lines as they were stored, keeps on them what
    // they carried of the sales' discount and addition, nothing where they were stored before they kept it.
    const std::map<const TDc_bill_detail*, KeptShare> storedAtNoRate =
        !withVat && FStoredLines && !FAdjustmentsFollowOrigins ? FStoredLines->AtNoRate
                                                               : std::map<const TDc_bill_detail*, KeptShare>();
    // A figure that stands as it was stored keeps its shares on its lines only while those that carried them are there
    // as stored: its lines would else keep less than it books, a share of lines that it no longer holds booked beside
    // them. It then keeps nothing on them, as a figure of its own; with VAT, nor their VAT at any rate.
    const auto standsOn = [&](const std::optional<RateSharesAsStored>& asStored) {
        if (!asStored)
            return std::pair{true, true};
        RateShare standing;
        for (const auto& line : *bill_detailsList)
            if (const auto kept = asStored->Lines.find(line.get());
                kept != asStored->Lines.end() && kept->second.AtRate &&
                std::abs(kept->second.Amount - line->Amount()) <= 1e-9L &&
                std::abs(kept->second.Price - line->Price()) <= 1e-9L) {
                standing.Discount += kept->second.AtRate->Discount;
                standing.Addition += kept->second.AtRate->Addition;
            }
        const Extended halfCent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits()) / 2;
        return std::pair{std::abs(standing.Discount - asStored->Carried.Discount) < halfCent,
                         std::abs(standing.Addition - asStored->Carried.Addition) < halfCent};
    };
    const std::pair<bool, bool> sharesStand = standsOn(FRateSharesAsStored);
    // So for one that keeps what it was stored with, where its discount (or its addition) is still the one that it was
    // stored with: typed anew, it is a figure of its own.
    std::pair<bool, bool> keptStand = standsOn(FKeptSharesAsStored);
    if (FKeptSharesAsStored) {
        keptStand.first =
            keptStand.first && std::abs(Round(FBillDiscount) - Round(FKeptSharesAsStored->Discount)) < 1e-9L;
        keptStand.second = keptStand.second && std::abs(Round(FBillAdd) - Round(FKeptSharesAsStored->Addition)) < 1e-9L;
    }
    for (const auto& line : *bill_detailsList) {
        if (line->Bill_Detail_ID == 0)
            continue;
        OriginRounding rounding;
        std::optional<RateShare> share = RateShare();
        if (const QString origin = line->bd_Ref_uuid(); !origin.isEmpty()) {
            if (written.insert(origin).second)
                if (const auto found = FRoundingOfOrigins.find(origin); found != FRoundingOfOrigins.end())
                    rounding = found->second;
            const std::pair key{origin, withVat ? line->bd_vatper() : Extended(0)};
            if (line->Material_ID != 0 && !line->ProcessParent && line->TotalPrice() != 0 &&
                writtenAtRate.insert(key).second) {
                if (!withVat) {
                    if (const auto found = atNoRate.find(origin); found != atNoRate.end())
                        share = found->second;
                } else if (const auto found = FRateSharesOfOrigins.find(key); found != FRateSharesOfOrigins.end())
                    share = found->second;
            }
        }
        const auto unchanged = [&](const std::map<const TDc_bill_detail*, KeptShare>& lines) {
            const auto kept = lines.find(line.get());
            return kept != lines.end() && std::abs(kept->second.Amount - line->Amount()) <= 1e-9L &&
                           std::abs(kept->second.Price - line->Price()) <= 1e-9L
                       ? &kept->second
                       : nullptr;
        };
        // A return that keeps what it was stored with keeps it on each line that keeps its quantity and price; one
        // kept as it stood, whatever became of its sales since, writes what such a line carries now where it was
        // stored before lines kept it.
        if (const KeptShare* kept = unchanged(storedAtNoRate))
            share = kept->AtRate;
        else if (const KeptShare* kept = unchanged(FSharesAsStored); kept && (kept->AtRate || !FSharesOfKeptReturn)) {
            share = kept->AtRate;
            if (share && !keptStand.first)
                share->Discount = share->DiscountVat = 0;
            if (share && !keptStand.second)
                share->Addition = share->AdditionVat = 0;
        }
        // So does a discount or an addition that no longer follows the sales but stands as it was stored: the other
        // returns of the sales read beside it what it carries of theirs at the rates.
        else if (const KeptShare* kept = FRateSharesAsStored ? unchanged(FRateSharesAsStored->Lines) : nullptr) {
            const auto follows = [&](bool discount) {
                return FAdjustmentsFollowOrigins &&
                       (!FStoredReturn || (discount ? FStoredReturn->Follows.first : FStoredReturn->Follows.second));
            };
            const auto asStored = [&](bool discount) {
                return !follows(discount) && std::abs(Round(discount ? FBillDiscount : FBillAdd) -
                                                      Round(discount ? FRateSharesAsStored->Discount
                                                                     : FRateSharesAsStored->Addition)) < 1e-9L;
            };
            for (const bool discount : {true, false})
                if (asStored(discount) && share) {
                    if (!kept->AtRate)
                        share.reset();
                    else if (discount) {
                        share->Discount = sharesStand.first ? kept->AtRate->Discount : 0;
                        share->DiscountVat = sharesStand.first ? kept->AtRate->DiscountVat : 0;
                    } else {
                        share->Addition = sharesStand.second ? kept->AtRate->Addition : 0;
                        share->AdditionVat = sharesStand.second ? kept->AtRate->AdditionVat : 0;
                    }
                }
        }
        const auto value = [&](Extended RateShare::*part) {
            return share ? Sql("cast({} as decimal(28,10))", *share.*part) : Sql("cast(null as decimal(28,10))");
        };
        rows +=
            rows.IsEmpty()
                ? Sql(R"(select {} as id, cast({} as decimal(28,10)) as price, cast({} as decimal(28,10)) as discount,
                                    cast({} as decimal(28,10)) as addition, cast({} as decimal(28,10)) as vat,
                                    {} as rate_discount, {} as rate_discount_vat, {} as rate_addition,
                                    {} as rate_addition_vat)",
                      line->Bill_Detail_ID, rounding.Value, rounding.Discount, rounding.Addition, rounding.Vat,
                      value(&RateShare::Discount), value(&RateShare::DiscountVat), value(&RateShare::Addition),
                      value(&RateShare::AdditionVat))
                : Sql("union all select {}, {}, {}, {}, {}, {}, {}, {}, {}", line->Bill_Detail_ID, rounding.Value,
                      rounding.Discount, rounding.Addition, rounding.Vat, value(&RateShare::Discount),
                      value(&RateShare::DiscountVat), value(&RateShare::Addition), value(&RateShare::AdditionVat));
    }
    if (rows.IsEmpty())
        return;
    Connection().Execute(Sql(R"(update {} bill_detail join ({}) rounding on rounding.id = bill_detail.Bill_Detail_ID
                                set bill_detail.bd_backround = rounding.price,
                                    bill_detail.bd_backrounddisc = rounding.discount,
                                    bill_detail.bd_backroundadd = rounding.addition,
                                    bill_detail.bd_backroundvat = rounding.vat,
                                    bill_detail.bd_backdisc = rounding.rate_discount,
                                    bill_detail.bd_backdiscvat = rounding.rate_discount_vat,
                                    bill_detail.bd_backadd = rounding.rate_addition,
                                    bill_detail.bd_backaddvat = rounding.rate_addition_vat)",
                             GetBillDetTb(), rows));
}

void TBC_bill::PlaceLineInStores(TDc_bill_detail& line, bool hasStore) const
{
    const TDC_bill_type& type = *bill_type;
    if (!hasStore) {
        line.Store_From_ID = line.Store_To_ID = 0;
    } else if (type.ISXchange()) {
        // The goods of an exchange arrive with its incoming half.
        line.Store_From_ID = line.Stor_Id();
        line.Store_To_ID = type.BType_exchange ? 0 : line.ToStor_Id();
        if (type.BType_exchange)
            line.bd_delvtostor = line.ToStor_Id();
    } else if (type.IsInBill()) {
        line.Store_To_ID = line.Stor_Id();
        line.Store_From_ID = line.bd_delvstor = 0;
    } else if (type.IsOutBill()) {
        line.Store_From_ID = line.Stor_Id();
        line.Store_To_ID = line.bd_delvtostor = 0;
    }
}

// Priced with the bill's own movements left out. At the actual average the price is the last cost before the bill,
// or where nothing came in before it that of the oldest receipt of any day: there, and where all of a day's sales
// share one cost, the lines that the bill has written before the one that gives something away would count, so that
// the gift would cost what the bill itself paid or nothing by the order of its lines, and otherwise again once an
// edit keeps the lines as stored. A point-of-sale bill's lines are in its own tables, which the receipts are not read
// from, and its number is no ordinary bill's: the bill of that number is not its own.
Extended TBC_bill::GiftCostPrice(const TDc_bill_detail& line) const
{
    if (Options().GfPrIndex == PriceKind::ActualAverage && bill_id > 0 && !UsePos_bill())
        return FSession.Functions->RoundValExt(FSession.StorFunctions->GetLAstCostBuyPRiceBeforeBill(
            MovedLot(line), {line.Unit_ID(), FCur_Id, FCur_Equal, line.ut_equal()}, {bill_id, FMovement_Date}, false,
            true));
    return FSession.StorFunctions->GetMatPriceWithPS(Options().GfPrIndex, MovedLot(line),
                                                     {line.Unit_ID(), FCur_Id, FCur_Equal, line.ut_equal()},
                                                     {.requestAmt = line.UnitGift(),
                                                      .IgnorPricePrivilage = true,
                                                      .IgnorBillId = bill_id,
                                                      .GetLastCostIfNoAmount = true,
                                                      .CurrentBillId = bill_id,
                                                      .CurrentBillMOvementDAta = FMovement_Date,
                                                      .CompanyCost = true});
}

namespace {

// A stored line keeps the sections that it was stored with where the company keeps none now: its movement stays in
// their balance rows, which the company no longer tells apart, and the line with them, as the average of the stock
// that they kept reads it (BuildCostBeforeBillSql) and as the sections read it once they are kept again.
QString SectionsWritten(Tu_session& session, const TDc_bill_detail& line)
{
    const QString sections = PackSections(line.Sections());
    if (sections.isEmpty() && line.Bill_Detail_ID != 0 && !session.StorFunctions->CheckMatSection(true))
        return line.mat_col;
    return sections;
}

}  // namespace

BillDetailRow TBC_bill::RowOf(const TDc_bill_detail& line, bool hasStore) const
{
    return {.Bill_ID = bill_id,
            .Line = {.Process_Material_ID = line.Material_ID,
                     .Price = line.Price(),
                     .User_ID = FSession.user->UserID,
                     .Create_Date = Now(),
                     .Acc_Notes = line.Acc_Notes(),
                     .Is_Process = line.Is_Process,
                     .Process_Id = line.ProcessParent ? line.ProcessParent->Bill_Detail_ID : 0,
                     .Amount = line.Amount(),
                     .Store_From_ID = line.Store_From_ID,
                     .Store_To_ID = line.Store_To_ID,
                     .Expire_Date = line.Expire_Date(),
                     .Unit_ID = line.Unit_ID(),
                     .Statistics_Amount = line.Statistics_Amount(),
                     .Mat_Gift = line.Mat_Gift(),
                     .Bill_CreateTime = line.Bill_CreateTime,
                     .Bill_DelivTime = line.Bill_DelivTime,
                     .m_sn = line.m_sn(),
                     .m_length = line.m_length(),
                     .m_width = line.m_width(),
                     .m_height = line.m_height(),
                     .m_count = line.m_count(),
                     .Matserv_id = line.Mat_serviceId(),
                     .MatDiscount = line.MatDiscount(),
                     .costprice = line.costprice(),
                     .costBuyprice = line.costBuyprice,
                     .per_level = Fper_level,
                     .CalcUt_id = line.CalcUt_id(),
                     .mat_col = SectionsWritten(FSession, line),
                     .MatAdd = line.MatAdd(),
                     .RefId = line.RefId(),
                     .bd_colorid = line.Colorid(),
                     .bd_sizeid = line.Sizeid(),
                     .bd_Sourceid = line.Sourceid(),
                     .bd_percentid = line.Percentid(),
                     .bd_vatper = line.bd_vatper(),
                     .bd_vatval = line.bd_vatval(),
                     .bd_dicountper = line.bd_dicountper(),
                     .MatDiscount2 = line.MatDiscount2(),
                     .bd_dicountper2 = line.bd_dicountper2(),
                     .bd_insurper = line.bd_insurper(),
                     .bd_insurval = line.bd_insurval(),
                     .bd_buynewval = line.bd_buynewval(),
                     .bd_ccid = line.bd_ccid(),
                     // A bill that moves no stock remembers here the stores that it is meant for.
                     .bd_delvstor = hasStore ? line.bd_delvstor : line.Stor_Id(),
                     .continuousinv_price = line.continuousinv_price,
                     .bd_delvtostor = hasStore ? line.bd_delvtostor : line.ToStor_Id(),
                     .bd_sellprice = line.bd_sellprice(),
                     .ut_equal = line.ut_equal(),
                     .bd_pofferid = line.bd_pofferid()},
            .bd_Ref_uuid = line.bd_Ref_uuid(),
            .BillCostCentre = Fcc_id};
}

Extended TBC_bill::PointsOf(const TDc_bill_detail& line) const
{
    if (line.ProcessParent || Client_ID() == 0 || bill_type->CheckIFBuyORReturnBuy(false))
        return 0;
    Extended earned = 0;
    if (!Options().GroupPointasPerOfBill && line.Amount() > 0 && line.Material_Point > 0)
        earned += line.Amount() * line.Material_Point;
    if (!Options().SpendPointasPerOfBill && line.Mat_Gift() > 0 && line.Material_pointG > 0)
        earned -= line.Mat_Gift() * line.Material_pointG;
    return -bill_type->BType_iO * earned;
}

void TBC_bill::RecordPoints(const BillSaveRun& run, int origin) const
{
    const Extended value = TotalWithInsur() - ExchangePointValue + ExchangePointValue * Options().PointPerOfGift;
    AddBillClientPoints(FSession, {.BillId = bill_id,
                                   .ClientId = Client_ID(),
                                   .BranchId = Fbill_brid,
                                   .Origin = origin,
                                   .Date = FMovement_Date,
                                   .Points = run.Points,
                                   .Direction = bill_type->BType_iO,
                                   .BillValue = value * FCur_Equal,
                                   .SpendValue = run.GiftSaleValue});
}
