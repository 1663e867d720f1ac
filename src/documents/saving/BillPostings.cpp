// The postings of a bill. With direction -1 for a sale, "value × direction" is the goods side and its opposite the
// side of the party.
#include "accounts/AccFunctions.h"
#include "accounts/vouchers/Bond.h"
#include "accounts/vouchers/CentPostings.h"
#include "accounts/vouchers/Undo.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanGlobalProcs.h"
#include "core/sql/Flags.h"
#include "documents/Bill.h"
#include "documents/BillType.h"
#include "documents/header/BillClient.h"
#include "documents/header/BillShares.h"
#include "documents/lines/BillDetail.h"
#include "documents/parts/BillPayments.h"
#include "documents/parts/OtherAccounts.h"
#include "documents/parts/ProcessAccounts.h"
#include "documents/saving/BillSaveRun.h"
#include "documents/saving/BillVoucher.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/writers/BillDeletes.h"

#include <functional>
#include <map>
#include <optional>

namespace {

// The MM_BD_ID of these postings.
namespace Link {
constexpr int Gift = 0;
constexpr int Main = -2;
constexpr int Discount = -3;
constexpr int Addition = -4;
constexpr int Commission = -4;
constexpr int Points = -50;
constexpr int Insurance = -54;
constexpr int Combined = -57;
constexpr int BasicCents = PostingLink::BasicCents;
}  // namespace Link

// What a posting books of the bill: the lines' net (goods, their discounts and additions, the bill's rounding, the
// processing, its other accounts), their VAT, one side of a pair that moves a value between two accounts (the stock's
// cost, gifts, an other account set against one of its own), or anything else (the party, the insurer, payments,
// commission).
enum class Part
{
    Other,
    Net,
    Vat,
    Pair,
};

struct Entry
{
    int Account = 0;
    Extended Value = 0;
    int Against = 0;
    int CostCentre = 0;
    int Code = Link::Main;
    QString Note = {};
    int ClientLink = 0;
    int Delegate = 0;
    bool IsStockCost = false;  // booked under continuous inventory, even for a bill without a voucher of its own
    Part Books = Part::Other;
};

// A value that moves from one account to another, beside the bill's own.
struct Counterpart
{
    int Account = 0;
    int CostCentre = 0;
};

// Parts of a sum at the cent, each what the running sum's cents gain with it, so that the parts add up to the sum.
struct RunningCents
{
    Extended Sum = 0, Given = 0;
    Extended Next(const TBC_bill& bill, Extended value)
    {
        Sum += value;
        const Extended part = bill.Round(bill.Round(Sum) - Given);
        Given += part;
        return part;
    }
};

// A material's own account, where it has one.
int Or(int materialAccount, int fallback)
{
    return materialAccount > 0 ? materialAccount : fallback;
}

class PostingBuilder
{
public:
    PostingBuilder(TBC_bill& bill, const BillSaveRun& run, TDC_Bond& voucher)
        : FBill(bill), FRun(run), FVoucher(voucher), FSession(bill.Session()), FOptions(bill.Options()),
          FType(*bill.bill_type), FDirection(FType.BType_iO), FCashSide(bill.CashAcc()), FVat(bill.BillVat())
    {
    }

    void Build()
    {
        AddParty();
        AddInsurance();
        AddPayments();
        if (FBill.ExchangePointValue != 0)
            Add({FOptions.AgisntPointAcc, FDirection * FBill.ExchangePointValue, FCashSide, 0, Link::Points});
        if (FOptions.MakeBond4mat) {
            AddGoodsByMaterial();
        } else {
            AddGoods();
            AddStockCost({FType.BType_CostAcc, GoodsCentre()}, {FType.BType_StroageAcc, ClientCentre()},
                         FRun.ContinuousTotal);
        }
        AddCommission();
        if (FOptions.BillPreifBond)
            Compress();
        AddOtherAccounts();
        AddAdditionVat();
        AddRounding();
        AddProcessAccounts();
        if (!FOptions.MakeBond4mat)
            AddBillGifts();
        if (FBill.Round(FVat) != 0 && FType.BType_vat_Acc != 0)
            AddOfBill(
                {FType.BType_vat_Acc, FBill.RoundExt(FVat) * FDirection, FCashSide, GoodsCentre(), PostingLink::Vat},
                Part::Vat);
    }

    // Where the bill's rate leaves its postings a fraction of a cent in the basic currency, postings that count in the
    // basic currency alone bring each account the bill posts on to the cent, as a currency difference does: the party
    // to what its side of the bill comes to at the cent, less the cents of the insurer's and the payments' accounts
    // beside it, and what the cents of all of them leave over goes to the goods with the lines' net. The
    // postings in the bill's currency stay as they are, so that the party owes in that currency what the bill says.
    // Pairs that move a value between two accounts stay out of it: their sides come to one figure. By material, each
    // material's accounts then come to what its lines store, at any rate. Answers what the lines' net and their VAT
    // then book beside their value at the rate, signed as the lines' own values.
    BasicCents SettleInBasicCents()
    {
        BasicCents settled;
        if (FBill.cur_id() == BasicCurrencyId || FBill.Cur_Equal() == 1)
            return settled;
        struct Account
        {
            Extended Value = 0;
            Part Books = Part::Other;
            PostedFor For;
        };
        std::map<int, Account> accounts;
        std::vector<int> order;
        const CentAccounts found = AccountsInBasic(
            FSession, FVoucher.Acc_moneymovesList,
            [&](const TDc_Acc_moneymoves& posting) { return FParts.value(&posting, Part::Other) != Part::Pair; },
            [&](const TDc_Acc_moneymoves& posting, const CentAccount& account) {
                const Part books = FParts.value(&posting, Part::Other);
                Part& kept = accounts[account.Account].Books;
                if (kept == Part::Other || books == Part::Net)
                    kept = books;
            });
        // At a rate that leaves no fraction of a cent, every account stands at the cent: only the materials' own
        // accounts may have to come to what their lines store, which the lines share out in the basic currency.
        // A return books on each account what its sales' returns then come to at the cent together, less what the
        // others booked; the one that gives them back in whole what they booked, so that they leave nothing on any of
        // them. So does one whose own postings come to whole cents: at a tie the cent that their sum rounds to follows
        // the whole cents added to it, and the others, saved again, count on what it books of it.
        const std::optional<std::map<int, ReturnedBefore>> returned = ReturnedOfTheSales();
        if (!found.Fractions && !returned && !FOptions.MakeBond4mat)
            return settled;
        for (const CentAccount& account : found.Accounts) {
            order.push_back(account.Account);
            accounts[account.Account].Value = account.Value;
            accounts[account.Account].For = account.For;
        }
        // The goods' account takes the cents left over, else the rounding's, else the last that the lines' net posts
        // on.
        int taker = 0;
        for (const int account : order)
            if (accounts[account].Books == Part::Net)
                taker = account;
        for (const int preferred : {FType.Bill_DisAcc_Acc, FBill.PackageAcc()})
            if (preferred > 0 && accounts.contains(preferred) && accounts[preferred].Books == Part::Net)
                taker = preferred;
        if (taker == 0)
            return settled;
        // The party takes what the cents of the bill's other figures leave of their whole at the cent, the party's side
        // being what the bill comes to; the lines' net takes what is left.
        std::map<int, Extended> cents;
        Extended left = 0, others = 0, othersAtTheCent = 0;
        for (const int account : order) {
            const auto before = returned ? returned->find(account) : std::map<int, ReturnedBefore>::const_iterator();
            if (returned && before != returned->end()) {
                const ReturnedBefore& sold = before->second;
                const Extended all = sold.Exact + accounts[account].Value;
                cents[account] = FBill.RoundExt(
                    (std::abs(all + sold.Sold) < 1e-9L && sold.Sold != 0 ? -sold.SoldBooked : FBill.Round(all)) -
                    sold.Booked);
            } else {
                cents[account] = FBill.Round(accounts[account].Value);
            }
            if (accounts[account].Books == Part::Other) {
                others += accounts[account].Value;
                othersAtTheCent += cents[account];
            }
        }
        if (returned && found.Fractions)
            BookVatOfRests(accounts, cents);
        const int party = FMain ? FMain->FMM_Acc_Id : FBill.CashAcc();
        if (!returned && accounts.contains(party) && accounts[party].Books == Part::Other)
            cents[party] = FBill.RoundExt(cents[party] + FBill.Round(others) - othersAtTheCent);
        for (const int account : order)
            left += cents[account];
        cents[taker] = FBill.RoundExt(cents[taker] - left);
        BringLinesAccountsToTheirShares(order, accounts, cents, taker);
        if (returned)
            KeepStoredCents(order, cents);
        for (const int account : order) {
            const Account& booked = accounts[account];
            const Extended difference = FBill.RoundExt(cents[account] - booked.Value);
            if (std::abs(difference) < 1e-9L)
                continue;
            AddBasicCents(account, difference, booked.For, Link::BasicCents, account == taker ? FCashSide : taker);
            if (booked.Books == Part::Net)
                settled.Net += difference * FDirection;
            else if (booked.Books == Part::Vat)
                settled.Vat += difference * FDirection;
        }
        return settled;
    }

    // A return saved again with each account at what it was stored with in the basic currency keeps the cents that it
    // booked beside them: what the other returns of its sales booked may have changed since, as where one of them was
    // deleted, and the cents that they leave it would move it on a save that changes nothing. Its accounts stay at the
    // cent and its voucher balanced, as they were stored.
    void KeepStoredCents(const std::vector<int>& order, std::map<int, Extended>& cents) const
    {
        if (FBill.Bill_Bonds_ID <= 0)
            return;
        std::map<int, Extended> posted;
        for (const TDc_Acc_moneymoves& posting : FVoucher.Acc_moneymovesList)
            posted[posting.FMM_Acc_Id] += posting.FMM_Val * posting.FCur_Equal;
        struct Stored
        {
            Extended Posted = 0, Cents = 0;
        };
        std::map<int, Stored> stored;
        for (const Row& row : FBill.Connection().Query(
                 Sql(R"(select MM_Acc_Id, sum(if(mm_curdiff = 'Y', 0, MM_Val * Cur_Equal)) as posted,
                               sum(if(mm_curdiff = 'Y' and MM_BD_ID = {}, MM_Val * Cur_Equal, 0)) as cents,
                               sum(mm_curdiff = 'Y' and MM_BD_ID != {}) as others
                        from acc_moneymoves where MM_Bn_Id = {} group by MM_Acc_Id)",
                     Link::BasicCents, Link::BasicCents, FBill.Bill_Bonds_ID))) {
            if (row["others"].AsInteger() != 0)
                return;
            stored[row["MM_Acc_Id"].AsInteger()] = {.Posted = row["posted"].AsFloat(), .Cents = row["cents"].AsFloat()};
        }
        const auto same = [](Extended a, Extended b) { return std::abs(a - b) < 1e-6L; };
        for (const auto& [account, value] : posted)
            if (const auto found = stored.find(account); found == stored.end() || !same(found->second.Posted, value))
                return;
        std::map<int, Extended> kept;
        for (const auto& [account, figures] : stored) {
            const auto now = posted.find(account);
            if (now == posted.end() || std::ranges::find(order, account) == order.end()) {
                if (!same(figures.Posted, 0) || !same(figures.Cents, 0))
                    return;
                continue;
            }
            const Extended whole = FBill.RoundExt(now->second + figures.Cents);
            if (!same(whole, FBill.Round(whole)))
                return;
            kept[account] = FBill.Round(whole);
        }
        for (const int account : order)
            if (!kept.contains(account))
                return;
        Extended left = 0;
        for (const int account : order)
            left += kept[account] - cents[account];
        if (!same(left, 0))
            return;
        for (const int account : order)
            cents[account] = kept[account];
    }

    // A return whose every line with VAT takes back the rest of its sale's lines books on the VAT's account what those
    // rests booked, within the cent that the account's rounding gives: the sale booked its VAT at each rate so, and
    // the rounding of them together would move a cent from one rate to another. The lines' net takes the cent.
    template <typename Accounts>
    void BookVatOfRests(const Accounts& accounts, std::map<int, Extended>& cents) const
    {
        int vatAccount = 0;
        for (const auto& [account, booked] : accounts)
            if (booked.Books == Part::Vat) {
                if (vatAccount != 0)
                    return;
                vatAccount = account;
            }
        if (vatAccount == 0)
            return;
        const std::optional<Extended> rests = ShareOutBill(FBill, false).VatOfRests;
        if (!rests)
            return;
        const Extended booked = FBill.RoundExt(*rests * FDirection);
        const Extended cent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits());
        if (std::abs(booked - cents[vatAccount]) <= cent + 1e-9L)
            cents[vatAccount] = booked;
    }

    // By material, an account that only the lines post on comes in the basic currency to what those lines store of
    // it there: where a line posts its share of the net and of the VAT in the bill's currency, the share it stores in
    // the company's currency stands beside it, its own discounts and addition at the cent at the rate and its goods
    // taking the rest. What that moves between such accounts goes to an account of the same part that the bill posts
    // on of its own (the taker's, where it is one), so that the voucher still balances and the lines' net and VAT
    // come to what they did: the shares stored beside it stay what they are. Where there is no such account, the part
    // stays as it was settled.
    template <typename Accounts>
    void BringLinesAccountsToTheirShares(const std::vector<int>& order, Accounts& accounts,
                                         std::map<int, Extended>& cents, int taker)
    {
        if (!FOptions.MakeBond4mat || FLineEntries.empty())
            return;
        BasicCents settling;
        for (const int account : order) {
            const Extended difference = cents[account] - accounts[account].Value;
            if (accounts[account].Books == Part::Net)
                settling.Net += difference * FDirection;
            else if (accounts[account].Books == Part::Vat)
                settling.Vat += difference * FDirection;
        }
        std::map<const TDc_bill_detail*, LineShare> stored;
        for (const LineShare& share : ShareOutBill(FBill, false, true, settling).Lines)
            stored[share.Line] = share;
        const Extended rate = FBill.Cur_Equal();
        // Each line's postings of one part, in the order posted: the first, its goods, takes the rest.
        std::map<std::pair<const TDc_bill_detail*, Part>, std::vector<size_t>> ofLine;
        for (size_t index = 0; index < FLineEntries.size(); ++index)
            ofLine[{FLineEntries[index].Line, FLineEntries[index].Books}].push_back(index);
        std::vector<std::optional<Extended>> targets(FLineEntries.size());
        for (const auto& [key, entries] : ofLine) {
            const auto own = FOwnShares.find(key.first);
            const auto kept = stored.find(key.first);
            if (own == FOwnShares.end() || kept == stored.end())
                continue;
            const bool net = key.second == Part::Net;
            Extended posted = 0;
            for (const size_t index : entries)
                posted += FLineEntries[index].Value;
            if (std::abs(posted - (net ? own->second.Net : own->second.Vat) * FDirection) > 1e-6L)
                continue;
            Extended rest = FBill.RoundExt((net ? kept->second.Net : kept->second.Vat) * FDirection);
            for (size_t at = 1; at < entries.size(); ++at) {
                const Extended part = FBill.Round(FLineEntries[entries[at]].Value * rate);
                targets[entries[at]] = part;
                rest -= part;
            }
            targets[entries.front()] = FBill.RoundExt(rest);
        }
        std::map<int, Extended> wanted;
        QSet<int> mixed = FBillsOwn;
        for (size_t index = 0; index < FLineEntries.size(); ++index) {
            if (targets[index])
                wanted[FLineEntries[index].Account] += *targets[index];
            else
                mixed.insert(FLineEntries[index].Account);
        }
        for (const Part part : {Part::Net, Part::Vat}) {
            Extended moved = 0;
            int receiver = 0;
            for (const int account : order) {
                if (accounts[account].Books != part)
                    continue;
                if (mixed.contains(account) || !wanted.contains(account)) {
                    if (receiver != taker)
                        receiver = account;
                } else {
                    moved += FBill.RoundExt(wanted[account]) - cents[account];
                }
            }
            if (std::abs(moved) >= 1e-9L && receiver == 0)
                continue;
            for (const int account : order)
                if (accounts[account].Books == part && !mixed.contains(account) && wanted.contains(account))
                    cents[account] = FBill.RoundExt(wanted[account]);
            if (receiver != 0)
                cents[receiver] = FBill.RoundExt(cents[receiver] - moved);
        }
    }

    // What was given away and nothing else, as the voucher posts it: by material on each line's own gift accounts,
    // pressed with the rest where the vouchers are.
    void BuildGifts()
    {
        if (!FOptions.MakeBond4mat) {
            AddBillGifts();
        } else {
            for (const auto& line : *FBill.bill_detailsList)
                if (line->Material_ID > 0)
                    AddLineGifts(*line, AccountsOf(*line, line->Stor_Id()));
            if (FOptions.BillPreifBond)
                Compress();
        }
        SettleGiftsInBasicCents();
    }

    // What the sales that a return gives back lines of posted on each account in the basic currency, and what their
    // other returns did: at the bill's rate, and as they booked it at the cent. None for a bill that is no such return.
    struct ReturnedBefore
    {
        Extended Exact = 0;
        Extended Booked = 0;
        Extended Sold = 0;
        Extended SoldBooked = 0;
    };
    std::optional<std::map<int, ReturnedBefore>> ReturnedOfTheSales() const
    {
        if (!FType.WorkasResturn || FBill.UsePos_bill())
            return std::nullopt;
        QStringList sales = SalesTakenBack(FBill);
        if (sales.isEmpty())
            return std::nullopt;
        Tconnection& connection = FBill.Connection();
        // Returns of another type that states the VAT otherwise took back lines of the same sales: together they
        // give back what those booked.
        const Sql otherKind =
            FType.btype_usettc ? Sql("({} and not {})", FlagIsSet(Sql("btype_usevat")), FlagIsSet(Sql("btype_usettc")))
            : FType.btype_usevat ? FlagIsSet(Sql("btype_usettc"))
                                 : Sql("false");
        const Sql returnTypes("(select BType_ID from bill_type where BType_ID = {} or ({} and BType_iO = {} and {}))",
                              FBill.Bill_Type_ID(), FlagIsSet(Sql("WorkasResturn")), FType.BType_iO, otherKind);
        // The other returns of these sales may take back lines of further sales too, as a return that gave up all its
        // lines of one of its sales beside them: what they posted is of all of those, and so is what they give back in
        // whole. Each return of them counts on the same sales, whatever lines it holds now, so that one saved again
        // unchanged books what it booked.
        for (QStringList added = sales; !added.isEmpty();) {
            added.clear();
            for (const Row& row :
                 connection.Query(Sql(R"(select distinct other.bd_Ref_uuid
                                                          from bill_detail mine
                                                               join bill on bill.Bill_ID = mine.Bill_ID
                                                               join bill_detail other on other.Bill_ID = bill.Bill_ID
                                                          where mine.bd_Ref_uuid in {} and bill.Bill_ID <> {}
                                                                and bill.Bill_Type_ID in {} and bill.Cur_Id = {}
                                                                and bill.Cur_Equal = {} and other.bd_Ref_uuid != ''
                                                                and other.Process_Material_ID != 0)",
                                      sales, FBill.bill_id, returnTypes, FBill.cur_id(), FBill.Cur_Equal())))
                if (const QString sale = row[0].AsString(); !sales.contains(sale))
                    added << sale;
            sales << added;
        }
        std::map<int, ReturnedBefore> returned;
        const Sql amounts(R"(select MM_Acc_Id, sum(if(mm_curdiff = 'Y', 0, MM_Val * acc_moneymoves.Cur_Equal)),
                                    sum(MM_Val * acc_moneymoves.Cur_Equal)
                             from acc_moneymoves join bill on bill.Bill_Bonds_ID = MM_Bn_Id
                             where bill.Cur_Id = {} and bill.Cur_Equal = {} and MM_BD_ID <> {} and )",
                          FBill.cur_id(), FBill.Cur_Equal(), Link::Gift);
        for (const Row& row : connection.Query(Sql(R"({} bill.Bill_ID <> {} and bill.Bill_Type_ID in {}
                                                      and exists (select 1 from bill_detail
                                                                  where bill_detail.Bill_ID = bill.Bill_ID
                                                                    and bill_detail.bd_Ref_uuid in {})
                                                   group by MM_Acc_Id)",
                                                   amounts, FBill.bill_id, returnTypes, sales)))
            returned[row[0].AsInteger()] = {.Exact = row[1].AsFloat(), .Booked = row[2].AsFloat()};
        for (const Row& row : connection.Query(Sql("{} bill.bill_uuid in {} group by MM_Acc_Id", amounts, sales))) {
            returned[row[0].AsInteger()].Sold = row[1].AsFloat();
            returned[row[0].AsInteger()].SoldBooked = row[2].AsFloat();
        }
        return returned;
    }

    // What was given away comes to the cent in the basic currency on each of its accounts, as the rest of the bill,
    // where the cents of its two sides still come to nothing. Its own code keeps it with the gifts' postings, which a
    // recosting writes again.
    void SettleGiftsInBasicCents()
    {
        if (FBill.cur_id() == BasicCurrencyId || FBill.Cur_Equal() == 1)
            return;
        std::map<int, Extended> accounts;
        std::map<int, PostedFor> owners;
        for (const TDc_Acc_moneymoves& posting : FVoucher.Acc_moneymovesList)
            if (posting.FMM_BD_ID == Link::Gift && FParts.value(&posting, Part::Other) == Part::Pair) {
                accounts[posting.FMM_Acc_Id] += posting.FMM_Val * posting.FCur_Equal;
                owners.try_emplace(posting.FMM_Acc_Id, PostedFor::Of(posting));
            }
        Extended cents = 0;
        for (const auto& [account, value] : accounts)
            cents += FBill.Round(value);
        if (std::abs(cents) > 1e-9L)
            return;
        for (const auto& [account, value] : accounts)
            if (const Extended difference = FBill.RoundExt(FBill.Round(value) - value); std::abs(difference) >= 1e-9L)
                AddBasicCents(account, difference, owners[account], Link::Gift, 0);
    }

    void AddBasicCents(int account, Extended value, const PostedFor& owner, int code, int against)
    {
        FVoucher.Acc_moneymovesList.Add(CentPosting({.Note = FSession.Text(7893_tag),
                                                     .Date = FBill.Movement_Date().Date(),
                                                     .Reference = FBill.R_ID(),
                                                     .Level = FBill.per_level(),
                                                     .Code = code},
                                                    account, value, owner, against));
    }

    // What continuous books post of the stock's cost and nothing else, as the voucher posts it: for the whole bill,
    // or by material on each line's own accounts, pressed where the vouchers are. Answers every pair of a cost and a
    // stock account that the lines post on, those of the lines that cost nothing too.
    QList<std::pair<int, int>> BuildStockCosts()
    {
        if (!FOptions.MakeBond4mat) {
            AddStockCost({FType.BType_CostAcc, GoodsCentre()}, {FType.BType_StroageAcc, ClientCentre()},
                         FRun.ContinuousTotal);
            return {{FType.BType_CostAcc, FType.BType_StroageAcc}};
        }
        QList<std::pair<int, int>> accounts;
        for (const auto& line : *FBill.bill_detailsList)
            if (line->Material_ID > 0) {
                const std::pair<int, int> pair = AddLineStockCost(*line, AccountsOf(*line, line->Stor_Id()));
                if (!accounts.contains(pair))
                    accounts << pair;
            }
        if (FOptions.BillPreifBond)
            Compress();
        return accounts;
    }

private:
    // The gifts' cost is posted at the cent, as every other figure of the bill.
    void AddBillGifts()
    {
        if (FBill.Round(FRun.GiftCostValue) != 0)
            AddGifts({StoredAccount("DEF_Gif"), GoodsCentre()}, {StoredAccount("DEF_AGif"), ClientCentre()},
                     FBill.Round(FRun.GiftCostValue), 3010_tag);
    }

    int ClientCentre() const { return FType.CC_const4client ? FBill.CC_ID() : 0; }
    int GoodsCentre() const { return FBill.GoodsCostCentre(FBill.CC_ID()); }
    int ClientLink() const { return FBill.Client_ID() != 0 && !FBill.pay_type() ? FBill.ClientManipulateId() : 0; }
    int StoredAccount(const QString& key) const { return StrToIntDef(FOptions.GetOption(key, "0"), 0); }
    Extended Commission() const { return FBill.Del_id() != 0 ? RoundToDigits(FRun.CommissionTotal, -2) : 0; }
    // Without an account of its own, the commission comes out of the goods.
    bool GoodsBearCommission() const { return FBill.Del_id() != 0 && FType.BType_delperacc == 0; }

    int AgainstOf(Extended value) const { return (value >= 0) == FType.IsOutBill() ? FBill.PackageAcc() : FCashSide; }

    bool IsCombined() const
    {
        return FOptions.BuildCombinVoucherForCashBills && FBill.pay_type() && FBill.Round(FBill.Payment_Val()) == 0 &&
               FBill.Client_ID() != 0;
    }

    // Null when the bill books no such posting.
    TDc_Acc_moneymoves* Add(const Entry& entry)
    {
        if (entry.IsStockCost ? !FBill.Gen_ConBonds() : !FRun.GenerateBond)
            return nullptr;
        TDc_Acc_moneymoves* posting = &FVoucher.Acc_moneymovesList.Add({.FMM_Acc_Id = entry.Account,
                                                                        .FMM_Val = entry.Value,
                                                                        .FMM_CC = entry.CostCentre,
                                                                        .FMM_Note = entry.Note,
                                                                        .FMM_BD_ID = entry.Code,
                                                                        .FCur_Id = FBill.cur_id(),
                                                                        .FCur_Equal = FBill.Cur_Equal(),
                                                                        .FClient_accid = entry.ClientLink,
                                                                        .Fmm_date = FBill.Movement_Date().Date(),
                                                                        .Fmm_Rid = FBill.R_ID(),
                                                                        .Fmm_RAcc_id = entry.Against,
                                                                        .Fmm_pr_level = FBill.per_level(),
                                                                        .Fmm_mm_delid = entry.Delegate});
        FParts[posting] = entry.Books;
        if (FLine && (entry.Books == Part::Net || entry.Books == Part::Vat))
            FLineEntries.push_back({entry.Account, FLine, entry.Books, entry.Value});
        else if (entry.Books != Part::Pair)
            FBillsOwn.insert(entry.Account);
        return posting;
    }

    // Postings pressed together book what the first of them did.
    void Compress()
    {
        FVoucher.Acc_moneymovesList.Compress(false);
        QHash<const TDc_Acc_moneymoves*, Part> kept;
        for (const TDc_Acc_moneymoves& posting : FVoucher.Acc_moneymovesList)
            kept[&posting] = FParts.value(&posting, Part::Other);
        FParts = kept;
    }

    // What makes up a cash bill counts as collected by its delegate.
    TDc_Acc_moneymoves* AddOfBill(Entry entry, Part books = Part::Other)
    {
        entry.Delegate = FBill.pay_type() ? FBill.Del_id() : 0;
        entry.Books = books;
        return Add(entry);
    }

    void AddParty()
    {
        const Extended paid = FBill.Payment_Val();
        const Extended unpaid = FBill.RoundExt(FBill.TotalWithInsur() - paid);
        const Extended clientPart = FBill.RoundExt(unpaid - FBill.BillDetialsInsurance());
        const int account = FBill.CashAcc();
        FHasParty = account != 0 && clientPart != 0;
        if (!FHasParty)
            return;

        const Extended value = -(paid + clientPart) * FDirection;
        FMain = Add({account, value, FBill.PackageAcc(), ClientCentre(), Link::Main, {}, ClientLink()});
        if (FMain && IsCombined() && FBill.ClientAccId() != 0) {
            FCashSide = FMain->Fmm_RAcc_id = FBill.ClientAccId();
            const int link = FBill.ClientManipulateId();
            Add({FCashSide, -value, account, 0, Link::Combined, FSession.Text(2147_tag), link});
            Add({FCashSide, value, FBill.PackageAcc(), 0, Link::Combined, {}, link});
        }
        if (FBill.Round(paid) != 0) {
            const int first = FBill.banklpayinfo->Items().value(0).Acc_id;
            Add({account, paid * FDirection, first != 0 ? first : PaymentAccountOf(FBill), ClientCentre(), Link::Main,
                 FSession.Text(2147_tag), ClientLink(), FBill.Del_id()});
        }
    }

    void AddInsurance()
    {
        const int insurer = FBill.InsuranceInfo->inscomp_accid;
        if (FBill.BillDetialsInsurance() != 0 && insurer != 0)
            Add({insurer, -FBill.BillDetialsInsurance() * FDirection, FBill.PackageAcc(), ClientCentre(),
                 Link::Insurance, FSession.Text(369_tag)});
    }

    void AddPayments()
    {
        TBillPayments& payments = *FBill.banklpayinfo;
        if (!FRun.GenerateBond || payments.Count() == 0)
            return;
        payments.Generate_PtArrMoneyMoves({.INoutBill = FDirection,
                                           .CCid = FBill.CC_ID(),
                                           .cost4client = FType.CC_const4client,
                                           .BillDate = FBill.Movement_Date(),
                                           .Bill_rid = FBill.R_ID(),
                                           .PackageAcc = FBill.PackageAcc(),
                                           .Bill_PreLevel = FBill.per_level(),
                                           .CashAccid = PaymentAccountOf(FBill),
                                           .ClientAccId = FBill.CashAcc(),
                                           .IsCash = FBill.pay_type()},
                                          FVoucher);
        if (FHasParty || payments.Count() != 1 || payments.GetItem(0).Acc_id == 0)
            return;
        FCashSide = payments.GetItem(0).Acc_id;
        TDc_Acc_moneymovesList& postings = FVoucher.Acc_moneymovesList;
        if (payments.GetItem(0).ChargePer == 0 && postings.Count() > 0)
            FMain = &postings.GetItem(postings.Count() - 1);
    }

    // The lines' total, less what other accounts take of it.
    Extended GoodsValue() const
    {
        Extended value = FBill.BillDetialsTotal() - (GoodsBearCommission() ? Commission() : 0);
        for (const TDc_bill_detail* line : FRun.ProcessLines)
            value -= line->ProcessAccounts.Total();
        return value;
    }

    // What a type that books its goods net takes off them.
    Extended NetDeduction() const
    {
        return FBill.BillDetialsDiscount() - FBill.BillDetialsAdd() -
               (FRun.BriefNet ? FBill.BillDiscountAddTotal() : 0);
    }

    void AddGoods()
    {
        const int goods = FBill.PackageAcc();
        if (goods == 0)
            return;
        const Extended value = GoodsValue() - (FType.BType_tranmatnet ? NetDeduction() : 0);
        AddOfBill({goods, FDirection * value, FCashSide, FType.CC_const4goods ? FBill.CC_ID() : 0}, Part::Net);
        if (FType.BType_tranmatnet)
            return;
        if (const Extended discount = FBill.Round(FBill.BillDetialsDiscount()); discount != 0)
            AddOfBill({FType.Bill_DisAcc_Acc, -discount * FDirection, goods, GoodsCentre(), Link::Discount,
                       FSession.Text(361_tag)},
                      Part::Net);
        if (const Extended addition = FBill.Round(FBill.BillDetialsAdd()) * FDirection; addition != 0)
            AddOfBill({FType.Bill_AddAcc_Acc, addition, AgainstOf(addition), GoodsCentre(), Link::Addition,
                       FSession.Text(375_tag)},
                      Part::Net);
    }

    void AddPair(Counterpart first, Counterpart second, Entry entry)
    {
        const Extended value = entry.Value * FDirection;
        for (const auto& [own, other, sign] : {std::tuple{first, second, -1}, std::tuple{second, first, 1}}) {
            entry.Account = own.Account;
            entry.CostCentre = own.CostCentre;
            entry.Against = other.Account;
            entry.Value = sign * value;
            entry.Books = Part::Pair;
            Add(entry);
        }
    }

    void AddStockCost(Counterpart cost, Counterpart stock, Extended value, const QString& note = {})
    {
        if (FRun.PostsStockCost && (FType.IsOutBill() || (FType.IsInBill() && FType.WorkasResturn)))
            AddPair(cost, stock, {.Value = value, .Note = note, .IsStockCost = true});
    }

    void AddGifts(Counterpart gifts, Counterpart source, Extended value, Tag note)
    {
        if (value != 0 && gifts.Account != 0 && source.Account != 0)
            AddPair(gifts, source, {.Value = value, .Code = Link::Gift, .Note = FSession.Text(note)});
    }

    void AddCommission()
    {
        const Extended value = Commission() * FDirection;
        if (value == 0 || !FRun.GenerateBond)
            return;
        const int delegate = FSession.AccFunctions->GetDelIdAccId(FBill.Del_id());
        const int expense = FType.BType_delperacc;
        Add({delegate, value, Or(expense, FCashSide), ClientCentre(), Link::Commission});
        if (expense != 0)
            Add({expense, -value, delegate, GoodsCentre(), Link::Commission});
    }

    void AddOtherAccounts()
    {
        if (FRun.BriefNet || !FRun.GenerateBond)
            return;
        for (const auto& other : *FBill.OtherAccountsList) {
            const Extended value = other->Madean() - other->Daen();
            if (other->AccId() <= 0 || value == 0)
                continue;
            const int against = other->RAccid();
            // Set against an account of its own, it moves a value between the two; else it is of the bill's figures
            // beside its lines, which their net takes in.
            const auto add = [&](const Entry& entry) {
                TDc_Acc_moneymoves& posting = *AddOfBill(entry, against != 0 ? Part::Pair : Part::Net);
                if (other->Curid() != 0) {
                    posting.FCur_Id = other->Curid();
                    posting.FCur_Equal = other->Rate();
                }
                if (against != 0 && !other->MM_Date().IsZero())
                    posting.Fmm_date = other->MM_Date();
                posting.Fmm_racc_autoset = against == 0;
            };
            add({other->AccId(), value, against != 0 ? against : AgainstOf(value), other->GetCCForMM(),
                 other->ChangeCost() ? ExtraLink::ChangesCost : ExtraLink::KeepsCost, other->Note(),
                 other->ClientManipulateId()});
            if (against != 0)
                add({against, -value, other->AccId(), FBill.ClientCostCentre(FBill.CC_ID()), ExtraLink::ChangesCost,
                     other->Note(), other->RClientManipulateId()});
        }
    }

    // Where the prices include the VAT, the bill's addition and discount carry their own: the addition's leaves the
    // account that holds it, the goods where a brief bill books them net, for the VAT account, and the discount's goes
    // back from the discount's; one posting for each rate with the rate, so that the VAT statement counts it where it
    // belongs.
    void AddAdditionVat()
    {
        const auto add = [&](int account, const std::vector<RateVat>& parts, int sign) {
            if (account == 0)
                return;
            for (const RateVat& part : parts) {
                if (part.Vat == 0)
                    continue;
                if (TDc_Acc_moneymoves* posting = AddOfBill({account, sign * part.Vat * FDirection, FType.BType_vat_Acc,
                                                             GoodsCentre(), PostingLink::Vat, FSession.Text(578_tag)},
                                                            Part::Net))
                    posting->Fmm_vatper = part.Rate;
            }
        };
        add(FRun.BriefNet ? FBill.PackageAcc() : FType.Bill_AddAcc_Acc, FBill.AdditionVatByRate(), -1);
        add(FRun.BriefNet ? FBill.PackageAcc() : FType.Bill_DisAcc_Acc, FBill.DiscountVatByRate(), 1);
    }

    void AddRounding()
    {
        if (FBill.BillRoundVal() != 0 && FType.Bill_DisAcc_Acc != 0)
            AddOfBill({FType.Bill_DisAcc_Acc, FBill.BillRoundVal() * FDirection, FBill.PackageAcc(), GoodsCentre(),
                       ExtraLink::Rounding, FSession.Text(7893_tag)},
                      Part::Net);
    }

    void AddProcessAccounts()
    {
        for (const TDc_bill_detail* line : FRun.ProcessLines) {
            for (const TDC_ProcessAccount& charge : line->ProcessAccounts)
                AddOfBill({charge.AccId, FDirection * charge.AccValue, FCashSide, charge.CC_ID, line->Bill_Detail_ID,
                           charge.AccNote, charge.Acc_ClientId},
                          Part::Net);
        }
    }

    void AddGoodsByMaterial()
    {
        ShareOwnAdjustments();
        ShareLinesAsStored();
        // Each line's goods at the cent, as the running sum over the lines rounds: the goods and the stock accounts
        // take no fraction of a cent that the voucher would then have to spread over other postings. Where the lines
        // book their net as the bill shares it out to them, each books its share.
        const std::pair<const TDc_bill_detail*, Extended> rest = RestOfLinesGoods();
        RunningCents goods;
        Extended booked = 0;
        for (const auto& line : *FBill.bill_detailsList) {
            if (line->Material_ID <= 0)
                continue;
            const Tmat_accs accounts = AccountsOf(*line, line->Stor_Id());
            if (line->TotalPrice() != 0) {
                const Extended running = goods.Next(FBill, LineValue(*line));
                const Extended value =
                    FLineGoods.value(line.get(), running) + (line.get() == rest.first ? rest.second : 0);
                booked += value;
                FLine = line.get();
                AddLineGoods(*line, accounts, value);
                AddLineAdjustments(*line, accounts);
                FLine = nullptr;
            }
            AddLineCosts(*line, accounts);
        }
        if (FMain && !IsCombined() && FGoodsAccounts.size() == 1 && FGoodsAccounts.first() > 0)
            FMain->Fmm_RAcc_id = FGoodsAccounts.first();
        if (FMain && FMain->FMM_Val == 0)
            FVoucher.Acc_moneymovesList.Delete(*std::exchange(FMain, nullptr));

        const Extended excess = FBill.Round(booked + (FRun.BriefNet ? NetDeduction() : 0) - GoodsValue());
        if (excess != 0)
            AddOfBill({FBill.PackageAcc(), -excess * FDirection, FCashSide, GoodsCentre()}, Part::Net);
    }

    // The lines' goods at the cent come to what the bill's goods do, the last line whose goods are its running cents
    // taking the rest, where the two stand apart only as a half cent rounds: the lines' values at the cent (the
    // price less its VAT) may round a tie one way and the bill's total, less its VAT at the cent, the other. Answers
    // that line and its rest; none where there is no such line or the goods stand apart by more.
    std::pair<const TDc_bill_detail*, Extended> RestOfLinesGoods() const
    {
        if (FRun.BriefNet)
            return {};
        const Extended cent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits());
        RunningCents goods;
        Extended exact = 0, booked = 0;
        const TDc_bill_detail* last = nullptr;
        for (const auto& line : *FBill.bill_detailsList) {
            if (line->Material_ID <= 0 || line->TotalPrice() == 0)
                continue;
            const Extended value = LineValue(*line);
            exact += value;
            const Extended running = goods.Next(FBill, value);
            booked += FLineGoods.value(line.get(), running);
            if (!FLineGoods.contains(line.get()))
                last = line.get();
        }
        const Extended rest = FBill.Round(GoodsValue() - booked);
        if (last == nullptr || rest == 0 || std::abs(rest) > cent + 1e-9L ||
            (std::abs(exact - GoodsValue()) > cent / 2 + 1e-9L && !TakesBackWholeLines(*last)))
            return {};
        return {last, rest};
    }

    // A return whose prices include the VAT and whose every priced line takes back the rest of its sale's line gives
    // back what those lines booked, the rounding of its sales' prices taking the cent that its parts leave (or the last
    // return of them what the others left of it): the sale's last priced line took the rest, and so does the return's
    // where its item has goods accounts of its own. On the bill type's goods account the balancing posting takes it,
    // on the same account as the line, as returns were always stored.
    bool TakesBackWholeLines(const TDc_bill_detail& last) const
    {
        if (!FType.WorkasResturn || !FType.btype_usettc ||
            Or(AccountsOf(last, last.Stor_Id()).m_acc, FBill.PackageAcc()) == FBill.PackageAcc())
            return false;
        const std::map<const TDc_bill_detail*, std::pair<Extended, Extended>> rests =
            FBill.RestBookedOfReturnedLines(true);
        bool priced = false;
        for (const auto& line : *FBill.bill_detailsList) {
            if (line->Material_ID <= 0 || line->ProcessParent || line->TotalPrice() == 0)
                continue;
            if (!rests.contains(line.get()))
                return false;
            priced = true;
        }
        return priced;
    }

    Tmat_accs AccountsOf(const TDc_bill_detail& line, int store) const
    {
        return FSession.StorFunctions->Get_Mat_Allaccount(line.Material_ID, store, FBill.Bill_Type_ID());
    }

    // Where the prices include the VAT, the goods take the VAT that the line's own discounts carry and give up what its
    // addition carries, so that each is booked without it, as the bill's totals have them.
    Extended LineValue(const TDc_bill_detail& line) const
    {
        const Extended commission = GoodsBearCommission() ? line.DelPercentVal() : 0;
        if (FRun.BriefNet)
            return line.costprice() * line.UnitAmount() - commission;
        if (!FType.btype_usettc)
            return line.TotalPrice() - commission;
        const OwnAdjustments own = OwnOf(line);
        return line.TotalPrice() - commission - std::max(line.bd_vatval(), 0.0L) - own.Vat;
    }

    static Extended SecondDiscount(const TDc_bill_detail& line)
    {
        return line.MatDiscount2() == -1 ? 0 : line.MatDiscount2();
    }

    // A line's own discounts and addition as they are booked, and the VAT that they carry between them.
    struct OwnAdjustments
    {
        Extended Discount = 0, SecondDiscount = 0, Addition = 0;
        Extended Vat = 0;  // of the discounts, less that of the addition
    };

    OwnAdjustments OwnOf(const TDc_bill_detail& line) const
    {
        return FOwn.value(
            &line, {.Discount = line.MatDiscount(), .SecondDiscount = SecondDiscount(line), .Addition = line.MatAdd()});
    }

    // Each line's own discounts and addition as they are booked: at the cent as the running sums over the lines round,
    // so that the lines' postings add up to the bill's totals and the voucher to nothing. Where the prices include the
    // VAT, each carries it at the line's rate, rounded the same way, and is booked without it. A return charges them
    // as its sales did, which may be a cent from what its own sum rounds to: the lines of each sale whose rounding it
    // takes run apart from the others, and the last of them with a discount, or with an addition, takes that sale's
    // cent, so that the voucher balances at the cent without spreading a fraction over its postings and no material's
    // account takes the cent of another sale's lines.
    void ShareOwnAdjustments()
    {
        RunningCents discounts, additions, discountsVat, additionsVat;
        std::map<QString, RunningCents> discountsOf, additionsOf;
        std::map<QString, const TDc_bill_detail*> lastDiscounted, lastAdded;
        for (const auto& line : *FBill.bill_detailsList) {
            if (line->Material_ID <= 0 || line->TotalPrice() == 0)
                continue;
            const QString& origin = line->bd_Ref_uuid();
            const bool roundsDiscount = FBill.LinesDiscountRoundingOf(origin) != 0;
            const bool roundsAddition = FBill.LinesAddRoundingOf(origin) != 0;
            const Extended first = line->MatDiscount(), second = SecondDiscount(*line);
            const Extended discount = (roundsDiscount ? discountsOf[origin] : discounts).Next(FBill, first + second);
            const Extended addition = (roundsAddition ? additionsOf[origin] : additions).Next(FBill, line->MatAdd());
            const Extended discountVat =
                discountsVat.Next(FBill, FBill.IncludedVatOf(*line, first) +
                                             (FOptions.EnableBillDbDiscount ? FBill.IncludedVatOf(*line, second) : 0));
            const Extended additionVat = additionsVat.Next(FBill, FBill.IncludedVatOf(*line, line->MatAdd()));
            // Of two discounts on the line, each takes its part, the second what the cent leaves.
            const Extended net = discount - discountVat;
            const Extended firstNet = second == 0 || first + second == 0 ? net
                                      : first == 0                       ? 0
                                                                         : FBill.Round(net * first / (first + second));
            FOwn.insert(line.get(), {.Discount = firstNet,
                                     .SecondDiscount = FBill.RoundExt(net - firstNet),
                                     .Addition = FBill.RoundExt(addition - additionVat),
                                     .Vat = FBill.RoundExt(discountVat - additionVat)});
            if (roundsDiscount && first + second != 0)
                lastDiscounted[origin] = line.get();
            if (roundsAddition && line->MatAdd() != 0)
                lastAdded[origin] = line.get();
        }
        for (const auto& [origin, line] : lastDiscounted) {
            const RunningCents& running = discountsOf[origin];
            const Extended rounding =
                FBill.Round(FBill.Round(running.Sum + FBill.LinesDiscountRoundingOf(origin)) - running.Given);
            if (rounding == 0)
                continue;
            OwnAdjustments& own = FOwn[line];
            if (own.Discount == 0 && own.SecondDiscount != 0)
                own.SecondDiscount = FBill.RoundExt(own.SecondDiscount + rounding);
            else
                own.Discount = FBill.RoundExt(own.Discount + rounding);
        }
        for (const auto& [origin, line] : lastAdded) {
            const RunningCents& running = additionsOf[origin];
            const Extended rounding =
                FBill.Round(FBill.Round(running.Sum + FBill.LinesAddRoundingOf(origin)) - running.Given);
            if (rounding != 0)
                FOwn[line].Addition = FBill.RoundExt(FOwn[line].Addition + rounding);
        }
    }

    // What each line books of the bill, as the save stores it on the line (ShareOutBill), in the bill's currency.
    // Where the prices do not include the VAT, each line's VAT is its share of the bill's, at the cent, and the
    // material's VAT account takes it. Where the bill books nothing beside its lines' net, no discount or addition of
    // its own, no rounding, nothing on other accounts, each line's goods come to its share of the net with its own
    // discounts and addition beside it, so that its material's accounts hold what its lines booked.
    void ShareLinesAsStored()
    {
        const BillShares shares = ShareOutBill(FBill, false, false);
        for (const LineShare& share : shares.Lines)
            FOwnShares[share.Line] = share;
        // A brief bill that books its goods net holds its own discount and addition in them: each line's goods are its
        // share of the net, unless they bear a delegate's commission.
        if (FRun.BriefNet) {
            if (GoodsBearCommission())
                return;
            for (const LineShare& share : shares.Lines) {
                const TDc_bill_detail& line = *share.Line;
                if (line.Material_ID <= 0 || line.TotalPrice() == 0)
                    continue;
                FLineGoods[&line] = FBill.RoundExt(share.Net);
                if (!FType.btype_usettc)
                    FLineVats[&line] = share.Vat;
            }
            return;
        }
        RunningCents goods;
        Extended linesNet = 0;
        for (const auto& line : *FBill.bill_detailsList) {
            if (line->Material_ID <= 0 || line->TotalPrice() == 0)
                continue;
            const OwnAdjustments own = OwnOf(*line);
            linesNet += goods.Next(FBill, LineValue(*line)) - own.Discount - own.SecondDiscount + own.Addition;
        }
        const bool netAsShared = FBill.Round(linesNet - shares.Net) == 0;
        for (const LineShare& share : shares.Lines) {
            const TDc_bill_detail& line = *share.Line;
            if (line.Material_ID <= 0)
                continue;
            FLineVats[&line] = FType.btype_usettc ? line.bd_vatval() : share.Vat;
            if (netAsShared && line.TotalPrice() != 0) {
                const OwnAdjustments own = OwnOf(line);
                FLineGoods[&line] = FBill.RoundExt(share.Net + own.Discount + own.SecondDiscount - own.Addition);
            }
        }
    }

    void AddLineGoods(const TDc_bill_detail& line, const Tmat_accs& accounts, Extended value)
    {
        int goods = accounts.m_acc;
        int ownParty = accounts.m_sup_acc;
        if (FType.ISXchange() && FBill.Gen_ConBonds()) {
            const Tmat_accs target = AccountsOf(line, line.ToStor_Id());
            goods = Or(target.m_acccost, goods);
            ownParty = Or(target.m_accstor, ownParty);
        }
        if (!FGoodsAccounts.contains(goods))
            FGoodsAccounts << goods;
        goods = Or(goods, FBill.PackageAcc());
        const int party = Or(ownParty, FMain ? Or(FMain->FMM_Acc_Id, FCashSide) : FCashSide);

        if (FType.BType_tranmatnet && !FRun.BriefNet) {
            const OwnAdjustments own = OwnOf(line);
            value += own.Addition - own.Discount - own.SecondDiscount;
        }
        value *= FDirection;

        const int centre = line.cc_id();
        if (FMain && (ownParty > 0 || (centre != FBill.CC_ID() && centre != 0 && FType.CC_const4client))) {
            Add({party, -value, goods, FBill.ClientCostCentre(centre), Link::Main, line.Material_AName,
                 ownParty > 0 ? 0 : ClientLink()});
            // A sole payment that stands for the party may be in another currency.
            FMain->FMM_Val =
                FBill.RoundExt(FMain->FMM_Val + value * FBill.Cur_Equal() / SafeDivisor(FMain->FCur_Equal));
        }
        AddOfBill({goods, value, party, FBill.GoodsCostCentre(centre), Link::Main, line.Material_AName}, Part::Net);
    }

    void AddLineAdjustments(const TDc_bill_detail& line, const Tmat_accs& accounts)
    {
        const int centre = FBill.GoodsCostCentre(line.cc_id());
        const auto add = [&](int account, Extended value, Tag note) {
            if (value != 0 && !FType.BType_tranmatnet)
                AddOfBill({account, value * FDirection, FBill.PackageAcc(), centre, Link::Main,
                           FSession.Text(note) + u' ' + line.Material_AName},
                          Part::Net);
        };
        const OwnAdjustments own = OwnOf(line);
        add(Or(accounts.m_dic, FType.Bill_DisAcc_Acc), -own.Discount, 4705_tag);
        add(Or(accounts.m_dic2, FType.Bill_DisAcc_Acc), -own.SecondDiscount, 4706_tag);
        add(Or(accounts.m_add, FType.Bill_AddAcc_Acc), own.Addition, 4707_tag);

        if (accounts.m_vat > 0 && line.bd_vatval() > 0) {
            const Extended vat = FLineVats.value(&line, line.bd_vatval());
            FVat -= vat;
            AddOfBill({accounts.m_vat, vat * FDirection, FCashSide, centre, PostingLink::Vat, FSession.Text(3748_tag)},
                      Part::Vat);
        }
    }

    void AddLineCosts(const TDc_bill_detail& line, const Tmat_accs& accounts)
    {
        AddLineStockCost(line, accounts);
        AddLineGifts(line, accounts);
    }

    // Goods that are given away leave the stock at their cost too. A line posts what it booked, the change in its
    // lot's value at the cent; one not written by this save its units at their price. Answers the line's cost and
    // stock accounts.
    std::pair<int, int> AddLineStockCost(const TDc_bill_detail& line, const Tmat_accs& accounts)
    {
        const std::pair<int, int> pair{Or(accounts.m_acccost, FType.BType_CostAcc),
                                       Or(accounts.m_accstor, FType.BType_StroageAcc)};
        const Extended cost = line.BookedCost ? *line.BookedCost / SafeDivisor(FBill.Cur_Equal())
                                              : FBill.RoundExt(line.UnitTotalAmount() * line.continuousinv_price);
        if (cost != 0)
            AddStockCost({pair.first, FBill.GoodsCostCentre(line.cc_id())},
                         {pair.second, FBill.ClientCostCentre(line.cc_id())}, cost, line.Material_AName);
        return pair;
    }

    void AddLineGifts(const TDc_bill_detail& line, const Tmat_accs& accounts)
    {
        if (FRun.GenerateBond && line.Mat_Gift() != 0)
            AddGifts(
                {accounts.m_gift == -1 ? FOptions.GiftAccId : accounts.m_gift, FBill.GoodsCostCentre(line.cc_id())},
                {accounts.m_addgift == -1 ? FOptions.AGiftAccId : accounts.m_addgift,
                 FBill.ClientCostCentre(line.cc_id())},
                FBill.Round(line.UnitGift() * GiftCost(line)), 4708_tag);
    }

    // As the lines were priced on their way into the stock, where they were.
    Extended GiftCost(const TDc_bill_detail& line) const
    {
        const auto priced = FRun.GiftCosts.find(&line);
        return priced != FRun.GiftCosts.end() ? priced->second : FBill.GiftCostPrice(line);
    }

    TBC_bill& FBill;
    const BillSaveRun& FRun;
    TDC_Bond& FVoucher;
    Tu_session& FSession;
    const TBC_Options& FOptions;
    const TDC_bill_type& FType;
    const int FDirection;
    int FCashSide;  // what most postings are set against
    Extended FVat;  // what the materials' own accounts have not taken
    bool FHasParty = false;
    TDc_Acc_moneymoves* FMain = nullptr;  // the party's posting of the whole bill
    QHash<const TDc_bill_detail*, OwnAdjustments> FOwn;
    QHash<const TDc_bill_detail*, Extended> FLineGoods;  // of the lines that book their net as the bill shares it
    QHash<const TDc_bill_detail*, Extended> FLineVats;   // what each line books on its material's VAT account
    QHash<const TDc_Acc_moneymoves*, Part> FParts;
    IdList FGoodsAccounts;
    // What the lines post of their net and VAT by material, each posting with its line, in the bill's currency; and
    // the accounts that something else posts on.
    struct LineEntry
    {
        int Account = 0;
        const TDc_bill_detail* Line = nullptr;
        Part Books = Part::Other;
        Extended Value = 0;
    };
    const TDc_bill_detail* FLine = nullptr;  // the line whose goods are being posted
    std::vector<LineEntry> FLineEntries;
    QSet<int> FBillsOwn;
    std::map<const TDc_bill_detail*, LineShare> FOwnShares;  // each line's share in the bill's currency
};

}  // namespace

BasicCents BuildBillPostings(TBC_bill& bill, const BillSaveRun& run, TDC_Bond& voucher,
                             const std::function<bool(const TDC_Bond&)>& settles)
{
    PostingBuilder builder(bill, run, voucher);
    builder.Build();
    if (!settles || !settles(voucher))
        return {};
    const BasicCents cents = builder.SettleInBasicCents();
    builder.SettleGiftsInBasicCents();
    return cents;
}

namespace {

// What each line of a stored bill gives away costs as its save priced it: its bill's stock taken out of the balances
// and its lines out of the history of their materials, as a save first takes them out, and put back in the order of
// the save, each line priced before its own goods come back and after those of the lines before it. Read from the
// books as they are, the price would take in the bill's own goods (a rice given away on a purchase return at 6.98, the
// average after the return, for the 6.00 that its save posted; at first in, first out a purchase's gift at the
// purchase's own cost). All of it is undone at the end, so that the books are left exactly as they were.
void PriceGiftsAsSaved(TBC_bill& bill, BillSaveRun& run)
{
    QList<TDc_bill_detail*> lines;
    const std::function<void(TDc_bill_detail&)> add = [&](TDc_bill_detail& line) {
        lines << &line;
        for (const auto& component : line.ProcessDetails)
            add(*component);
    };
    for (const auto& line : *bill.bill_detailsList)
        add(*line);
    if (std::ranges::none_of(
            lines, [](const TDc_bill_detail* line) { return line->Material_ID > 0 && line->Mat_Gift() != 0; }))
        return;
    Tu_session& session = bill.Session();
    Tconnection& connection = bill.Connection();
    const StockReversal stock{.BillId = bill.bill_id,
                              .WorksAsReturn = bill.bill_type->WorkasResturn,
                              .WriteTotals = bill.bill_type->effect_avg};
    // A line is hidden from every read of its material's history while its material's id is turned negative.
    const auto hide = [&](const Sql& lines, bool hidden) {
        connection.Execute(Sql("update bill_detail set Process_Material_ID = -Process_Material_ID where {} and "
                               "Process_Material_ID {} 0",
                               lines, Sql(hidden ? ">" : "<")));
    };
    IdList pending;
    const auto putBack = [&] {
        if (pending.isEmpty())
            return;
        hide(Sql("Bill_Detail_ID in {}", pending), false);
        StockReversal again = stock;
        again.LineIds = std::exchange(pending, {});
        again.PutBack = true;
        Rebalance_BillDetails(session, again);
        session.StorFunctions->ForgetRecentCosts();
    };
    {
        // Never committed: only the prices stay.
        const Transaction undone(connection);
        Rebalance_BillDetails(session, stock);
        hide(Sql("Bill_ID = {}", bill.bill_id), true);
        session.StorFunctions->ForgetRecentCosts();
        // The lines between two that give something away go back together.
        for (TDc_bill_detail* line : lines) {
            if (line->Material_ID > 0 && line->Mat_Gift() != 0) {
                putBack();
                run.GiftCosts[line] = bill.GiftCostPrice(*line);
            }
            if (line->Bill_Detail_ID != 0)
                pending.Add(line->Bill_Detail_ID);
        }
    }
    session.StorFunctions->ForgetRecentCosts();
}

}  // namespace

BillSaveRun StoredCostsRun(TBC_bill& bill, bool generateBond)
{
    BillSaveRun run{.IsEdit = true, .GenerateBond = generateBond};
    run.PostsStockCost = !HoldsGoodsForDelivery(
        bill, bill.Session().StorFunctions->CheckIFBillHasStorMoves(bill.bill_id, bill.UsePos_bill()));
    QHash<int, Extended> booked;
    for (const Row& line :
         bill.Connection().Query(Sql("select Bill_Detail_ID, bd_bookcost from bill_detail where Bill_ID = {} "
                                     "and Process_Id = 0",
                                     bill.bill_id)))
        booked[line["Bill_Detail_ID"].AsInteger()] = line["bd_bookcost"].AsFloat();
    for (TDc_bill_detail* line : bill.bill_detailsList->Items())
        if (booked.contains(line->Bill_Detail_ID)) {
            line->BookedCost = booked.value(line->Bill_Detail_ID);
            run.ContinuousTotal += *line->BookedCost / SafeDivisor(bill.Cur_Equal());
        }
    PriceGiftsAsSaved(bill, run);
    if (!bill.Options().MakeBond4mat)
        for (const auto& [line, price] : run.GiftCosts)
            run.GiftCostValue += line->UnitGift() * price;
    return run;
}

void BuildBillGiftPostings(TBC_bill& bill, const BillSaveRun& run, TDC_Bond& voucher)
{
    PostingBuilder(bill, run, voucher).BuildGifts();
}

QList<std::pair<int, int>> BuildBillStockCostPostings(TBC_bill& bill, const BillSaveRun& run, TDC_Bond& voucher)
{
    return PostingBuilder(bill, run, voucher).BuildStockCosts();
}
