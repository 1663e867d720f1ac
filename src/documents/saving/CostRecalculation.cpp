// A bill with an earlier date changes the moving average, and so the stored cost, of every later line of its materials.
#include "accounts/functions/AccFunctionTypes.h"
#include "accounts/vouchers/Bond.h"
#include "accounts/vouchers/Undo.h"
#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanGlobalProcs.h"
#include "documents/Bill.h"
#include "documents/BillType.h"
#include "documents/header/BillHeader.h"
#include "documents/header/BillShares.h"
#include "documents/lines/BillDetail.h"
#include "documents/lines/BillDetailsList.h"
#include "documents/saving/BillSaveRun.h"
#include "documents/saving/BillVoucher.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/writers/StockWriters.h"
#include "session/writers/VoucherDeletes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace {

constexpr int StatementsPerScript = 10000;
constexpr int StockCostLink = -2;  // the MM_BD_ID of a bill's stock cost postings, as of its other own postings
constexpr int GiftLink = 0;        // and of what it gives away

// One line, or with separate costs for each store one side of a transfer.
struct Movement
{
    Movement(const Row& row, bool byStore)
        : LineId(row["Bill_Detail_ID"].AsInteger()), From(row["Store_From_ID"].AsInteger()),
          To(row["Store_To_ID"].AsInteger()), Key{.Material = row["Process_Material_ID"].AsInteger(),
                                                  .Store =
                                                      byStore ? row["Storage_ID"].AsInteger() : (From != 0 ? From : To),
                                                  .Sections = UnpackSections(row["mat_col"].AsString()),
                                                  .Spec = {row["bd_colorid"].AsInteger(), row["bd_sizeid"].AsInteger(),
                                                           row["bd_Sourceid"].AsInteger(),
                                                           row["bd_percentid"].AsInteger()},
                                                  .Serial = row["m_sn"].AsString(),
                                                  .CostCentre = row["line_cc"].AsInteger(),
                                                  .Branch = row["bill_brid"].AsInteger()},
          Basis{row["Unit_ID"].AsInteger(), row["Cur_Id"].AsInteger(), SafeDivisor(row["Cur_Equal"].AsFloat()),
                SafeDivisor(row["Ut_Equal"].AsFloat())},
          Bill{row["Bill_ID"].AsInteger(), row["Movement_Date"].AsDateTime()},
          Quantity(From != 0 || To != 0 ? row["Amount"].AsFloat() + row["Mat_Gift"].AsFloat() : 0),
          IsTransfer(From != 0 && To != 0), ArrivesByTransfer(byStore && IsTransfer && To == Key.Store)
    {
    }

    int Sign() const { return From != 0 && !ArrivesByTransfer ? -1 : 1; }

    int LineId;
    int From;
    int To;
    StockKey Key;
    PriceBasis Basis;
    BillPosition Bill;
    Extended Quantity;
    bool IsTransfer;
    bool ArrivesByTransfer;
};

class CostWalk
{
public:
    CostWalk(Tu_session& session, const CostScope& scope)
        : FSession(session), FOptions(*session.Options), FStock(*session.StorFunctions), FScope(scope),
          FByStore(FOptions.SeperateMatCostForStor)
    {
    }

    void Run()
    {
        const TQuery rows = FSession.Connection->Query(LinesSql());
        if (FScope.SetProgressMax)
            FScope.SetProgressMax(rows.RecordCount());
        for (const Row& row : rows) {
            if (FScope.IncProgressPro)
                FScope.IncProgressPro();
            if (FOptions.DEF_HASManf && row["Process_Id"].AsInteger() != 0)
                continue;
            if (!Visit(row))
                break;
        }
        Flush();
        BookRecipes();
        Repost();
    }

private:
    // The values that tell one average from another.
    Sql GroupTerms() const
    {
        return Sql::Join(
            {"Process_Material_ID", SqlIf(FByStore, "Storage_ID"),
             SqlIf(FStock.CheckMatSection(), "ifnull(mat_col, '')"), SqlIf(FOptions.SepeateCostBySn, "m_sn"),
             SqlIf(FOptions.SepeatecostByCC, LineCostCentreSql()), SqlIf(FOptions.SepeatecostByBr, "bill_brid"),
             SqlIf(FOptions.SepeatecostBySpecifications, "bd_colorid, bd_sizeid, bd_Sourceid, bd_percentid")});
    }

    // In the order of time, all groups side by side, so that a transfer has left one store before it enters the other.
    Sql LinesSql() const
    {
        Sql sql(R"(select bill.Bill_ID, Bill_Detail_ID, Process_Material_ID, Process_Id, Unit_ID, Ut_Equal, Amount,
                          Mat_Gift, Store_From_ID, Store_To_ID, mat_col, bd_colorid, bd_sizeid, bd_Sourceid,
                          bd_percentid, m_sn, {} as line_cc, bill_brid, bill.Cur_Id, bill.Cur_Equal, Movement_Date,
                          costprice, costBuyprice, continuousinv_price, bd_bookcost, bd_booknet, BType_iO,
                          WorkasResturn, effect_avg, BType_continuousinv, BType_Has_Bond, BType_CostPrType,
                          concat_ws('|', {}) as cost_group {}
                   from bill_detail
                   join bill on bill.Bill_ID = bill_detail.Bill_ID
                   join bill_type on BType_ID = Bill_Type_ID
                   join units on Ut_Id = Unit_ID {}
                   where Is_Process = 'N')",
                LineCostCentreSql(), GroupTerms(), SqlIf(FByStore, ", Storage_ID"),
                SqlIf(FByStore, "join storage on Storage_ID in (Store_From_ID, Store_To_ID)"));
        sql += SqlIf(FScope.Bill_Id != 0, Sql("and bill.Bill_ID = {}", FScope.Bill_Id));
        sql += SqlIf(FScope.BillTypeid != 0, Sql("and Bill_Type_ID = {}", FScope.BillTypeid));
        sql += SqlIf(!FScope.Frmdate.IsZero(), Sql("and Movement_Date >= {}", DateToSql(FScope.Frmdate)));
        sql += SqlIf(!FScope.todate.IsZero(), Sql("and Movement_Date <= {}", DateToSql(FScope.todate)));
        sql += SqlIf(FScope.MatId != 0, Sql("and Process_Material_ID = {}", FScope.MatId));
        sql += FSession.Branch->addbranshConditionToSql("bill_brid");
        sql += FSession.Branch->addbranshSonsoSql(FScope.Brid, "bill_brid");
        return sql + Sql("order by {}",
                         Sql::Join({"Process_Material_ID, Movement_Date",
                                    SqlIf(FOptions.FixCostDurSameDay, GetBillDirectionOrderSql({})),
                                    "bill.Bill_ID, Bill_Detail_ID", SqlIf(FByStore, "Storage_ID = Store_To_ID")}));
    }

    Extended Round(Extended value) const { return FSession.Functions->RoundValExt(value); }

    // False when the walk was cancelled.
    bool Visit(const Row& row)
    {
        const Movement line(row, FByStore);
        const BillCosting type{row["BType_iO"].AsInteger(),       row["WorkasResturn"].AsBoolean(),
                               row["effect_avg"].AsBoolean(),     row["BType_continuousinv"].AsBoolean(),
                               row["BType_Has_Bond"].AsBoolean(), row["BType_CostPrType"].AsInteger()};
        const bool movesAverage =
            line.ArrivesByTransfer ||
            (type.BilltypeEffectAvg && TBC_bill::CheckIFBillEffectCost(FSession, type.Inpout, type.WorkAsRetrunBill));
        const Extended ownCost = line.ArrivesByTransfer
                                     ? FTransferCosts.value(line.LineId, row["costBuyprice"].AsFloat())
                                     : row["costprice"].AsFloat();
        const Extended quantity = line.IsTransfer && !FByStore ? 0 : Round(line.Quantity * line.Sign());
        // Goods bought came in at what their purchase booked, which the line keeps.
        const bool bought = type.Inpout == 1 && !type.WorkAsRetrunBill && !line.IsTransfer && line.Quantity != 0;
        // Goods sent back where that moves the average left at their own cost at the cent, as their save moved them.
        const std::optional<Extended> sentBack =
            SentBackValue(FSession, {.Direction = type.Inpout,
                                     .WorksAsReturn = type.WorkAsRetrunBill,
                                     .TypeMovesCost = type.BilltypeEffectAvg,
                                     .OfRecipe = row["Process_Id"].AsInteger() != 0,
                                     .Store_From_ID = line.From,
                                     .Store_To_ID = line.To,
                                     .costprice = ownCost,
                                     .Quantity = line.Quantity,
                                     .UnitFactor = line.Basis.UnitFactor,
                                     .Rate = line.Basis.Rate,
                                     .Net = row["bd_booknet"].AsFloat(),
                                     .Booked = row["bd_bookcost"].AsFloat()});
        const Extended sentBackValue = sentBack.value_or(0);
        const Extended value = bought ? row["bd_bookcost"].AsFloat() * line.Sign()
                               : sentBack
                                   ? sentBackValue * line.Sign()
                                   : ownCost * line.Basis.Rate * line.Quantity / line.Basis.UnitFactor * line.Sign();

        // What a bill gives away is posted at the price that its goods now cost on its day.
        if (row["Mat_Gift"].AsFloat() != 0 && row["Process_Id"].AsInteger() == 0)
            FGifted.Add(line.Bill.Bill);

        const QString group = row["cost_group"].AsString();
        std::optional<Extended> own;  // the line's cost, where it is not what the held average gives
        if (!FGroups.contains(group)) {
            if (FScope.CheckCancelFunc && FScope.CheckCancelFunc())
                return false;
            // The first line costs what the stock before it gives in its own unit and currency, as its save reads
            // it: through the base unit's figure at ten decimals it would part from that in its last digits.
            const Opened opened = Opening(line, movesAverage ? quantity : 0, movesAverage ? value : 0, !movesAverage);
            FGroups[group] = opened.Held;
            own = opened.LineCost;
        } else if (movesAverage) {
            // As the line's save and its edit work it out, from the last cost as the balance rows keep it.
            CostAndAmount& held = FGroups[group];
            own = FStock.AverageWithReceipt(held, line.Basis, quantity, value);
            held.Cost = Kept(*own, line.Basis);
        }
        CostAndAmount& held = FGroups[group];
        const Extended onHand = held.Amount;
        held.Amount = Round(held.Amount + quantity);

        const Extended cost = own.value_or(Round(held.Cost * line.Basis.UnitFactor / line.Basis.Rate));
        if (FByStore && line.IsTransfer && !line.ArrivesByTransfer)
            FTransferCosts[line.LineId] = cost;
        const bool posted = TBC_bill::CheckIfBillMustCalcContinuousinv_Price(FSession, type);
        // Goods moved between stores are posted at the price of the store that they leave, as the transfer's save
        // posts them: the store that they enter has none of them yet.
        const Extended price = !posted ? cost
                               : line.ArrivesByTransfer
                                   ? FTransferPrices.value(line.LineId, row["continuousinv_price"].AsFloat())
                                   : InventoryPrice(line, type, cost);
        if (FByStore && line.IsTransfer && !line.ArrivesByTransfer)
            FTransferPrices[line.LineId] = price;
        if (posted)
            Store(row, "continuousinv_price", price);
        Store(row, "costBuyprice", cost);
        // A line of goods not bought books the change in its lot's value, as its save works it out, which the reports
        // of profit and of stock read, and which its voucher posts where it posts the cost; a recipe books what its
        // parts book. Goods moved into a store that keeps its own cost book what they cost in the store that they
        // leave, as their save books it, not the average that they take on in the other.
        if (sentBack) {
            Store(row, "bd_bookcost", sentBackValue);
        } else if (!(type.Inpout == 1 && !type.WorkAsRetrunBill)) {
            const Extended stored = row[posted ? "continuousinv_price" : "costBuyprice"].AsFloat();
            const auto ofBaseUnit = [&](Extended unitPrice) {
                return AsStored(unitPrice) * line.Basis.Rate / line.Basis.UnitFactor;
            };
            const Extended booked = !posted && line.ArrivesByTransfer ? ownCost : price;
            Book(row, line, onHand, {ofBaseUnit(stored), ofBaseUnit(booked)},
                 posted && TBC_bill::CheckIfBillhaveContinuousinv(type));
        }
        return true;
    }

    struct UnitCosts
    {
        Extended Before = 0;
        Extended Now = 0;
    };

    void Book(const Row& row, const Movement& line, Extended onHand, UnitCosts costs, bool postsCost)
    {
        // A line that moves no stock, or moves it between stores, books its units at their cost, as its save does.
        const Extended units = row["Amount"].AsFloat() + row["Mat_Gift"].AsFloat();
        const auto booked = [&](Extended unitCost) {
            return line.IsTransfer || line.Quantity == 0
                       ? FSession.Functions->RoundVal(units * unitCost)
                       : StockValueChange(*FSession.Functions, onHand, units, unitCost, line.Sign() < 0);
        };
        // The parts of a recipe are not booked on their own lines: the recipe's line moves by what their costs moved.
        if (const int recipe = row["Process_Id"].AsInteger(); recipe != 0) {
            if (const Extended moved = booked(costs.Now) - booked(costs.Before); moved != 0) {
                FRecipes[recipe] += moved;
                if (postsCost)
                    FRecosted.Add(line.Bill.Bill);
            }
            return;
        }
        if (Store(row, "bd_bookcost", booked(costs.Now)) && postsCost)
            FRecosted.Add(line.Bill.Bill);
    }

    void BookRecipes()
    {
        for (auto recipe = FRecipes.cbegin(); recipe != FRecipes.cend(); ++recipe)
            FStatements << Sql("update bill_detail set bd_bookcost = bd_bookcost + {} where Bill_Detail_ID = {}",
                               recipe.value(), recipe.key());
        FRecipes.clear();
        Flush();
    }

    // The vouchers of the bills whose lines now book other costs post them, and what the bills give away is posted
    // again at what it now costs, each as a save of the bill as it is would post them: spread over the accounts' cost
    // centres and sons, by material on each line's own accounts, pressed where the vouchers are. A voucher left with
    // nothing but postings of nothing goes, as a save of its bill would not keep it; a bill that has none gets the
    // one that its save would write, where its type makes one by itself or its books post its stock's cost.
    void Repost()
    {
        IdList reposted = FRecosted;
        reposted.Add(FGifted);
        if (reposted.isEmpty())
            return;
        BooksTransaction transaction(*FSession.Connection);
        Tconnection& connection = *FSession.Connection;
        // Read before any voucher that comes to nothing is removed: such a bill would get none from its save either.
        const TQuery without = connection.Query(Sql(R"(select Bill_ID, Bill_Type_ID from bill
                                                      join bill_type on BType_ID = Bill_Type_ID
                                                      where Bill_ID in {} and Bill_Bonds_ID = 0
                                                        and (BType_continuousinv = 'Y' or BType_autogeneratebn = 'Y'))",
                                                    reposted));
        for (const Row& bill : connection.Query(Sql(R"(select Bill_ID, Bill_Bonds_ID, Bill_Type_ID,
                                                              bn_isposted = 'Y' as posted
                                                       from bill join acc_bonds on Bn_Id = Bill_Bonds_ID
                                                       where Bill_ID in {} and Bill_Bonds_ID > 0)",
                                                    reposted)))
            RepostVoucher(bill);
        for (const Row& bill : without)
            WriteVoucher(bill["Bill_ID"].AsInteger(), bill["Bill_Type_ID"].AsInteger());
        transaction.Commit();
    }

    void RepostVoucher(const Row& stored) const
    {
        Tconnection& connection = *FSession.Connection;
        const int voucher = stored["Bill_Bonds_ID"].AsInteger();
        const int billId = stored["Bill_ID"].AsInteger();
        // Its other accounts post nothing of its costs.
        TBC_bill& bill = Bill(stored["Bill_Type_ID"].AsInteger());
        if (!bill.LoadBill(billId, {.FillBillOtherAccs = false}))
            return;
        BillSaveRun run = StoredCostsRun(bill, false);
        TBC_Bond costs(FSession);
        const Sql costRows = StockCostPostingsSql(voucher, BuildBillStockCostPostings(bill, run, costs));
        // A voucher that its bill's save wrote only for the stock's cost, its type making none by itself, posts no
        // gifts until the bill's voucher is written whole; nor does an order that waits for its delivery.
        run.GenerateBond = WritesWholeVoucher(bill.Bill_Orgin, *bill.bill_type,
                                              bill.bill_type->BType_autogeneratebn && !WaitsForDelivery(bill, true),
                                              PostsMoreThanStockCost(bill, run, voucher));
        const Sql recosted = FRecosted.contains(billId)
                                 ? Sql("({} or {})", costRows, FormerCostRows(bill, run, costs, voucher, costRows))
                                 : Sql();
        connection.Execute(Sql("call acc_UncountVoucher({})", voucher));
        if (!recosted.IsEmpty())
            Rewrite(voucher, costs, recosted, true);
        if (FGifted.contains(billId)) {
            TBC_Bond gifts(FSession);
            BuildBillGiftPostings(bill, run, gifts);
            Rewrite(voucher, gifts, Sql("MM_Bn_Id = {} and MM_BD_ID = {}", voucher, GiftLink), false);
        }
        if (!connection.CheckIfQueryHaveResult(
                Sql("select 1 from acc_moneymoves where MM_Bn_Id = {} and MM_Val <> 0", voucher)) &&
            Del_BondById(FSession, voucher)) {
            connection.Execute(Sql("update bill set Bill_Bonds_ID = 0 where Bill_ID = {}", billId));
            return;
        }
        if (stored["posted"].AsBoolean())
            for (const int posting :
                 connection.SelectIds(Sql("select MM_Id from acc_moneymoves where MM_Bn_Id = {}", voucher)))
                connection.Execute(Sql("call acc_CountPosting({})", posting));
    }

    // The postings of its stock's cost that the voucher still holds on a pair of accounts that the bill no longer
    // posts its cost on, its type's or its materials' accounts having been changed since: the postings of its code
    // that a save of the bill as it is would not write, where all that the save writes besides its costs and its
    // gifts is there as it is stored, and they come to nothing together. A save writes the voucher anew and leaves
    // none of them; where more than the cost's accounts changed, the voucher is left to its bill's next save.
    Sql FormerCostRows(TBC_bill& bill, const BillSaveRun& run, const TDC_Bond& costs, int voucher,
                       const Sql& costRows) const
    {
        TBC_Bond whole(FSession);
        BuildBillPostings(bill, run, whole);
        QStringList besides;
        for (const auto& entry : whole.Acc_moneymovesList.PartsToWrite())
            if (entry.second.FMM_BD_ID != GiftLink)
                besides << RowText(entry.second.FMM_BD_ID, entry.second.FMM_Acc_Id, entry.second.Fmm_RAcc_id,
                                   entry.second.FMM_CC, entry.second.FMM_Val, entry.second.FMM_Note);
        for (const auto& entry : costs.Acc_moneymovesList.PartsToWrite())
            besides.removeOne(RowText(entry.second.FMM_BD_ID, entry.second.FMM_Acc_Id, entry.second.Fmm_RAcc_id,
                                      entry.second.FMM_CC, entry.second.FMM_Val, entry.second.FMM_Note));
        IdList former;
        Extended left = 0;
        for (const Row& posting : FSession.Connection->Query(
                 Sql(R"(select MM_Id, MM_BD_ID, MM_Acc_Id, MM_RAcc_Id, mm_cc, MM_Val, MM_Note from acc_moneymoves
                        where MM_Bn_Id = {} and MM_BD_ID <> {} and not ({}))",
                     voucher, GiftLink, costRows))) {
            const Extended value = posting["MM_Val"].AsFloat();
            if (FSession.Functions->RoundVal(value) == 0 ||
                besides.removeOne(RowText(posting["MM_BD_ID"].AsInteger(), posting["MM_Acc_Id"].AsInteger(),
                                          posting["MM_RAcc_Id"].AsInteger(), posting["mm_cc"].AsInteger(), value,
                                          posting["MM_Note"].AsString())))
                continue;
            // Of another code: the save posts it from what the bill holds beside its lines, which is not read here.
            if (posting["MM_BD_ID"].AsInteger() != StockCostLink)
                continue;
            former << posting["MM_Id"].AsInteger();
            left += value;
        }
        if (!besides.isEmpty() || former.isEmpty() || FSession.Functions->RoundVal(left) != 0)
            return Sql("false");
        return Sql("MM_Id in {}", former);
    }

    QString RowText(int code, int account, int against, int centre, Extended value, const QString& note) const
    {
        return QString::number(code) + u' ' + PostingText(account, against, centre, value, note);
    }

    // The voucher's postings that `rows` picks become those that its save would store of `built`, where they are not
    // so already: at the cent or, for the stock's cost, which the voucher's currency may hold in a fraction of its
    // cent, exactly. What the voucher's save moved onto them of its other postings' fractions of a cent stays in the
    // voucher.
    void Rewrite(int voucher, const TDC_Bond& built, const Sql& rows, bool exact) const
    {
        const QList<std::pair<const TDc_Acc_moneymoves*, PostingValues>> parts =
            built.Acc_moneymovesList.PartsToWrite();
        QList<std::pair<QString, Extended>> wanted, written;
        for (const auto& entry : parts)
            wanted.append({PostingText(entry.second.FMM_Acc_Id, entry.second.Fmm_RAcc_id, entry.second.FMM_CC,
                                       entry.second.FMM_Val, entry.second.FMM_Note),
                           entry.second.FMM_Val});
        Tconnection& connection = *FSession.Connection;
        Extended carried = 0;
        for (const Row& posting : connection.Query(
                 Sql("select MM_Acc_Id, MM_RAcc_Id, mm_cc, MM_Val, MM_Note from acc_moneymoves where {}", rows))) {
            written.append({PostingText(posting[0].AsInteger(), posting[1].AsInteger(), posting[2].AsInteger(),
                                        posting[3].AsFloat(), posting[4].AsString()),
                            posting[3].AsFloat()});
            carried += posting[3].AsFloat();
        }
        std::ranges::sort(wanted);
        std::ranges::sort(written);
        constexpr Extended StoredDigit = 1e-10L;
        if (std::ranges::equal(written, wanted, [&](const auto& stored, const auto& built) {
                return stored.first == built.first && (!exact || std::abs(stored.second - built.second) < StoredDigit);
            }))
            return;
        connection.Execute(Sql("delete from acc_moneymoves where {}", rows));
        QList<Sql> inserted;
        for (const auto& [posting, part] : parts)
            inserted << Sql("({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {})", voucher,
                            part.FMM_Acc_Id, part.Fmm_RAcc_id, part.FMM_Val + std::exchange(carried, 0),
                            DateToSql(part.Fmm_date), part.FMM_CC, posting->Fmm_pr_level, part.FMM_BD_ID, part.FCur_Id,
                            part.FCur_Equal, part.Fmm_Rid, part.Fmm_racc_autoset, part.FMM_Note, part.FClient_accid,
                            part.Fmm_mm_delid, part.Fmm_curdiff);
        if (!inserted.isEmpty())
            connection.Execute(
                Sql(R"(insert into acc_moneymoves (MM_Bn_Id, MM_Acc_Id, MM_RAcc_Id, MM_Val, mm_date, mm_cc, per_level,
                                                   MM_BD_ID, Cur_Id, Cur_Equal, mm_r_id, mm_racc_autoset, MM_Note,
                                                   Client_accid, mm_delid, mm_curdiff)
                       values {})",
                    Sql::Join(inserted)));
    }

    // One bill of each type, loaded again for each bill of the type that is posted again.
    TBC_bill& Bill(int typeId) const
    {
        std::unique_ptr<TBC_bill>& bill = FBills[typeId];
        if (!bill)
            bill = std::make_unique<TBC_bill>(FSession, typeId);
        return *bill;
    }

    QString PostingText(int account, int against, int centre, Extended value, const QString& note) const
    {
        return QString("%1/%2 %3 %4 %5")
            .arg(account)
            .arg(against)
            .arg(centre)
            .arg(double(FSession.Functions->RoundVal(value)), 0, 'f', 2)
            .arg(note);
    }

    // Everything else such a bill posts came to nothing, or it would have a voucher: it gets what its save would
    // write now, its stock's cost as its lines book it and, where its type makes its vouchers by itself, what it gives
    // away.
    void WriteVoucher(int billId, int typeId) const
    {
        TBC_bill& bill = Bill(typeId);
        if (!bill.LoadBill(billId))
            return;
        // An order that waits for its delivery posts its stock's cost alone, as its save posts it.
        const bool whole =
            WritesWholeVoucher(bill.Bill_Orgin, *bill.bill_type,
                               bill.bill_type->BType_autogeneratebn && !WaitsForDelivery(bill, true), false);
        if (!whole && !bill.Gen_ConBonds())
            return;
        // Brought to the cent in the basic currency as its save brings it, its lines then booking what it adds.
        BasicCents cents;
        const int voucher = WriteBillVoucher(bill, StoredCostsRun(bill, whole), false, &cents);
        if (voucher == 0)
            return;
        FSession.Connection->Execute(Sql("update bill set Bill_Bonds_ID = {} where Bill_ID = {}", voucher, billId));
        if (cents.Net != 0 || cents.Vat != 0)
            bill.WriteLineShares(cents);
    }

    struct Opened
    {
        CostAndAmount Held;  // the average of a base unit in the basic currency with the line, and the quantity before
        Extended LineCost;   // the line's own cost, of its unit in its bill's currency
    };

    Opened Opening(const Movement& line, Extended quantity, Extended value, bool orLastCost)
    {
        // It is read from the stored costs of the lines before.
        Flush();
        FStock.ForgetRecentCosts();
        const CostAndAmount before = FStock.GetMatCostPriceBeforeBill(line.Key, line.Basis, line.Bill,
                                                                      {.ExceptBillItems = true,
                                                                       .AddAmount = quantity,
                                                                       .AddAmountPrice = value,
                                                                       .GetLastCostIfNotExists = orLastCost});
        if (!orLastCost)
            return {{Kept(before.Cost, line.Basis), before.Amount}, Round(before.Cost)};
        // A line that does not move the average leaves it as the lines before held it: the base unit's cost in the
        // basic currency as the latest receipt gives it, as the walk from the start holds it there. Taken back from
        // the line's own cost, it would pass through ten decimals of the line's currency and unit, and move the lines
        // after it in their tenth decimal.
        FStock.ForgetRecentCosts();
        const CostAndAmount held = FStock.GetMatCostPriceBeforeBill(
            line.Key, {.Unit = line.Basis.Unit, .Currency = 1, .Rate = 1, .UnitFactor = 1}, line.Bill,
            {.ExceptBillItems = true, .GetLastCostIfNotExists = true});
        return {{AsStored(Round(held.Cost)), before.Amount}, Round(before.Cost)};
    }

    // A line's cost as the balance rows keep it for the lines after: of a base unit in the basic currency, from the
    // cost as the line stores it, at the ten decimals of the row.
    Extended Kept(Extended cost, const PriceBasis& basis) const
    {
        return AsStored(Round(AsStored(cost) * basis.Rate / basis.UnitFactor));
    }

    Extended InventoryPrice(const Movement& line, const BillCosting& type, Extended cost) const
    {
        const int kind = TBC_bill::GetContinuousinv_PriceId(FSession, type);
        if (kind == PriceKind::ActualAverage)
            return cost;
        const Extended price =
            FStock.GetMatPriceWithPS(kind, line.Key, {.Unit = line.Basis.Unit, .UnitFactor = line.Basis.UnitFactor},
                                     {.requestAmt = line.Quantity / line.Basis.UnitFactor,
                                      .Uptodate = line.Bill.Date,
                                      .IgnorPricePrivilage = true,
                                      .IgnorBillId = line.Bill.Bill,
                                      .GetLastCostIfNoAmount = true,
                                      .CurrentBillId = line.Bill.Bill,
                                      .CurrentBillMOvementDAta = line.Bill.Date,
                                      .BeforeBDId = line.LineId,
                                      .CompanyCost = true});
        return Round(price / line.Basis.Rate);
    }

    // True where the stored value changes.
    bool Store(const Row& row, const char* column, Extended value)
    {
        const int lineId = row["Bill_Detail_ID"].AsInteger();
        // Both sides of a transfer share one stored line, and the later one holds.
        if (Round(row[column].AsFloat() - value) == 0 && lineId != FLastChangedLine)
            return false;
        FLastChangedLine = FByStore ? lineId : 0;
        FStatements << Sql("update bill_detail set {} = {} where Bill_Detail_ID = {}", Identifier(column), value,
                           lineId);
        if (FStatements.size() >= StatementsPerScript)
            Flush();
        return true;
    }

    void Flush()
    {
        if (FStatements.isEmpty())
            return;
        BooksTransaction transaction(*FSession.Connection);
        FSession.Connection->Execute(Sql::Join(std::exchange(FStatements, {}), ";"));
        transaction.Commit();
        FStock.ForgetRecentCosts();
    }

    Tu_session& FSession;
    const TBC_Options& FOptions;
    TBc_StorFunctions& FStock;
    const CostScope& FScope;
    const bool FByStore;
    QHash<QString, CostAndAmount> FGroups;
    QHash<int, Extended> FTransferCosts;
    QHash<int, Extended> FTransferPrices;
    QHash<int, Extended> FRecipes;  // what the parts of each recipe line walked book
    IdList FRecosted;               // the bills whose voucher posted costs that their lines now book otherwise
    IdList FGifted;                 // the bills that give away goods whose costs were walked
    mutable std::map<int, std::unique_ptr<TBC_bill>> FBills;
    QList<Sql> FStatements;
    int FLastChangedLine = 0;
};

// An issue changes no average, but each later line of its materials books the change in its lot's value from the
// quantity on hand before it, which the issue moved (and first in, first out, which purchase it takes from): so every
// later line is walked, not only those after goods came in.
// The materials of the bills as they are now, and those that they had.
Sql MaterialsCondition(const IdList& materials, const IdList& bills)
{
    const Sql ofBills("Process_Material_ID in (select Process_Material_ID from bill_detail where Bill_ID in {})",
                      bills);
    const Sql given("Process_Material_ID in {}", materials);
    if (!bills.isEmpty() && !materials.isEmpty())
        return Sql("and ({} or {})", ofBills, given);
    return SqlIf(!bills.isEmpty(), Sql("and {}", ofBills)) + SqlIf(!materials.isEmpty(), Sql("and {}", given));
}

Sql LaterMaterialsSql(const TBC_bill& bill, DateTime from, int billId, const IdList& materials, const IdList& bills)
{
    const bool issues = bill.bill_type->IsOutBill();
    const Sql day = DateToSql(from);
    Sql sql(R"(select distinct Process_Material_ID
               from bill_detail
               join bill on bill.Bill_ID = bill_detail.Bill_ID
               join bill_type on BType_ID = Bill_Type_ID
               where Movement_Date >= {})",
            day);
    if (issues || !bill.Options().FixCostDurSameDay)
        sql += Sql("and (Movement_Date > {} or bill.Bill_ID > {})", day, billId);
    return sql + MaterialsCondition(materials, bills);
}

// An issue that stands before any goods of its material came in costs what the first of them cost, as an edit of it
// and a walk over the whole history find it: a bill that adds, changes or takes away that first receipt changes the
// cost of such issues before it. Their materials are walked from their first line. A receipt counts here only where it
// surely sets a cost, so that no such material is missed.
Sql MaterialsBeforeAnyReceiptSql(DateTime from, int billId, const IdList& materials, const IdList& bills)
{
    const Sql day = DateToSql(from);
    const auto before = [&](const Sql& bill) {
        return Sql("({}.Movement_Date < {} or ({}.Movement_Date = {} and {}.Bill_ID < {}))", bill, day, bill, day, bill,
                   billId);
    };
    return Sql(R"(select distinct Process_Material_ID
                  from bill_detail
                  join bill on bill.Bill_ID = bill_detail.Bill_ID
                  where {} and not exists (
                      select 1
                      from bill_detail receipt
                      join bill receipt_bill on receipt_bill.Bill_ID = receipt.Bill_ID
                      join bill_type on BType_ID = receipt_bill.Bill_Type_ID
                      where receipt.Process_Material_ID = bill_detail.Process_Material_ID and {}
                        and receipt.Store_To_ID != 0 and WorkasResturn = 'N' and effect_avg = 'Y'))",
               before("bill"), before("receipt_bill")) +
           MaterialsCondition(materials, bills);
}

// Each material from the day on which its walk begins.
void RecalculateMaterials(Tu_session& session, const QList<std::pair<int, DateTime>>& materials,
                          const BillCallbacks& screen)
{
    if (materials.isEmpty() ||
        (session.Options->AskForCostReCalc && screen.DialogMsg && !screen.DialogMsg(session.Text(4861_tag), true)))
        return;
    if (screen.ShowProgress)
        screen.ShowProgress(session.Text(1937_tag), int(materials.size()));
    const auto closeProgress = qScopeGuard([&] {
        if (screen.CloseProgress)
            screen.CloseProgress();
    });
    for (const auto& [material, from] : materials) {
        if (screen.IncProgress)
            screen.IncProgress(false);
        TBC_bill::RecalcMatCost(session, {.Frmdate = from, .MatId = material});
    }
}

}  // namespace

void TBC_bill::CheckCostRecalcing(int billId, const IdList& materials, IdList bills) const
{
    if (billId != 0)
        bills.Add(billId);
    if (!(Options().AutoRetransFer || FroceRecalcCost) || FUsePos_bill || (bills.isEmpty() && materials.isEmpty()))
        return;
    // An edit that moves the bill to a later day changes the costs from the day that it had.
    const DateTime from = AMovement_Date.IsZero() ? Movement_Date() : std::min(Movement_Date(), AMovement_Date);
    // A sale brings no goods in, so it changes the cost of no issue before it: it walks only what follows it.
    const bool bringsNoGoods = bill_type->IsOutBill() && !bill_type->WorkasResturn && !bill_type->ISXchange();
    const Sql beforeAnyReceipt =
        bringsNoGoods ? Sql() : MaterialsBeforeAnyReceiptSql(from, billId != 0 ? billId : bill_id, materials, bills);
    // This object may be gone by then.
    Connection().AfterCommit([&session = FSession, later = LaterMaterialsSql(*this, from, billId, materials, bills),
                              beforeAnyReceipt, from, screen = FCallbacks] {
        try {
            QList<std::pair<int, DateTime>> walks;
            const IdList fromTheirStart =
                beforeAnyReceipt.IsEmpty() ? IdList() : session.Connection->SelectIds(beforeAnyReceipt);
            for (const int material : fromTheirStart)
                walks.append({material, DateTime()});
            for (const int material : session.Connection->SelectIds(later))
                if (!fromTheirStart.contains(material))
                    walks.append({material, from});
            RecalculateMaterials(session, walks, screen);
        } catch (const Exception& failure) {
            // The bill is stored, and must not be taken for lost.
            const QString message = session.Text(1937_tag) + ": " + failure.Message();
            screen.ErrorMsg ? screen.ErrorMsg(message) : session.ErrorMsg(message);
        }
    });
}

void TBC_bill::RecalcMatCost(Tu_session& session, const CostScope& scope)
{
    RecalBillCostPrice(session, scope);
    session.StorFunctions->UpdateMatLastCostForBill(
        {.FrmDate = scope.Frmdate, .todate = scope.todate, .Matid = scope.MatId, .brid = scope.Brid});
}

void TBC_bill::RecalBillCostPrice(Tu_session& session, const CostScope& scope)
{
    CostWalk(session, scope).Run();
}
