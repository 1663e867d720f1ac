// Reads a stored bill: to open it, or to take its contents over into another bill.
#include "core/sql/Fields.h"
#include "core/sql/Flags.h"
#include "documents/header/BillParts.h"
#include "documents/header/BillShares.h"

#include <QScopeGuard>

namespace {

using Plain = BillHeaderFields;
using Held = BillHeaderValues;

constexpr int PaymentConditionOfBill = 2;

// What a bill that takes another one over keeps for itself.
constexpr auto IdentityFields = std::tuple{
    Field{"Bill_ID", &Plain::bill_id},
    Field{"bill_uuid", &Plain::bill_uuid},
    Field{"bill_extref1", &Plain::bill_extref1},
    Field{"bill_extref2", &Plain::bill_extref2},
    Field{"User_ID", &Plain::User_ID},
    Field{"alteruid", &Plain::alteruid},
    Field{"bill_status", &Plain::bill_status},
    Field{"bill_cdatetime", &Plain::bill_cdatetime},
    Field{"Bill_Orgin", &Plain::Bill_Orgin},
    Field{"Bill_OrginId", &Plain::Bill_OrginId},
    Field{"Bill_Bonds_ID", &Plain::Bill_Bonds_ID},
    Field{"Bill_Madeen_Acc", &Plain::Bill_Madeen_Acc},
    Field{"Bill_Dean_Acc", &Plain::Bill_Dean_Acc},
    Field{"Pos_id", &Plain::Pos_id},
};

constexpr auto IdentityValues = std::tuple{
    Field{"Bill_Type_ID", &Held::FOld_Bill_Type_ID}, Field{"bill_tobrid", &Held::Fbill_tobrid},
    Field{"Movement_Date", &Held::AMovement_Date},   Field{"Bill_CheckTime", &Held::FBill_CheckTime},
    Field{"bill_vatval", &Held::FBillVat},
};

constexpr auto ContentFields = std::tuple{
    Field{"Bill_No", &Plain::Bill_No},
    Field{"Total", &Plain::Total},
    Field{"Is_Active", &Plain::Is_Active},
    Field{"Is_Audit", &Plain::Is_Audit},
    Field{"Create_Date", &Plain::Create_Date},
    Field{"Create_Time", &Plain::Create_Time},
    Field{"Bill_Man_ID", &Plain::Bill_Man_ID},
    Field{"TB_ID", &Plain::TB_ID},
    Field{"bill_prepaidsn", &Plain::bill_prepaidsn},
    Field{"cashtype", &Plain::cashtype},
    Field{"cashper", &Plain::cashper},
    Field{"alterdatetime", &Plain::alterdatetime},
    Field{"bill_inscomp_id", &Plain::bill_inscomp_id},
    Field{"bill_insCardno", &Plain::bill_insCardno},
    Field{"bill_insclass_id", &Plain::bill_insclass_id},
    Field{"bill_insval", &Plain::bill_insval},
    Field{"bill_printcount", &Plain::bill_printcount},
};

constexpr auto ContentValues = std::tuple{
    Field{"Operation_Kind", &Held::FOperation_Kind},
    Field{"Notes", &Held::FNotes},
    Field{"Payment_Val", &Held::FPayment_Val},
    Field{"Cur_Id", &Held::FCur_Id},
    Field{"Cur_Equal", &Held::FCur_Equal},
    Field{"bill_disc", &Held::Fbill_disc},
    Field{"Del_id", &Held::FDel_id},
    Field{"Del_Pers", &Held::FDel_Pers},
    Field{"per_level", &Held::Fper_level},
    Field{"bill_resdetid", &Held::Fbill_resdetid},
    Field{"bill_vatstat", &Held::Fbill_vatstat},
};

constexpr auto TableFields = std::tuple{
    Field{"Addtb_id", &AddTbInfoRec::Addtb_id},
    Field{"section_taxval", &AddTbInfoRec::SectionTaxVal},
    Field{"section_tax", &AddTbInfoRec::SectionTaxPer},
    Field{"bill_taxVal", &AddTbInfoRec::TaxValue},
    Field{"bill_tax", &AddTbInfoRec::TaxPer},
    Field{"bill_taxvatval", &AddTbInfoRec::bill_taxvatval},
    Field{"bill_taxvatper", &AddTbInfoRec::bill_taxvatper},
    Field{"Person_num", &AddTbInfoRec::Person_num},
    Field{"orcst_person", &AddTbInfoRec::orcst_person},
    Field{"orcst_tb", &AddTbInfoRec::orcst_tb},
    Field{"opentb_person", &AddTbInfoRec::opentb_person},
    Field{"Nomainclasstax", &AddTbInfoRec::NomainclasstaxPer},
    Field{"Nomainclasstaxval", &AddTbInfoRec::NomainclasstaxVal},
    Field{"garcon_id", &AddTbInfoRec::garcon_id},
    Field{"discount_val", &AddTbInfoRec::discount_val},
    Field{"tb_Closedt", &AddTbInfoRec::tb_Closedt},
    Field{"havetax", &AddTbInfoRec::havetax},
};

constexpr auto DeliveryFields = std::tuple{
    Field{"bdel_id", &TDelivryRec::bdel_id},
    Field{"Bdel_DriverId", &TDelivryRec::Bdel_DriverId},
    Field{"Bdel_value", &TDelivryRec::Bdel_value},
    Field{"Bdel_requestdatetime", &TDelivryRec::Bdel_requestdatetime},
    Field{"Bdel_Deliverdatetime", &TDelivryRec::Bdel_Deliverdatetime},
    Field{"Bdel_Delivereddatetime", &TDelivryRec::Bdel_Delivereddatetime},
    Field{"Bdel_stat", &TDelivryRec::Bdel_stat},
    Field{"Bdel_clientaddress", &TDelivryRec::Bdel_clientaddress},
    Field{"Bdel_clienttel", &TDelivryRec::Bdel_clienttel},
    Field{"Bdel_clientcountry", &TDelivryRec::Bdel_clientcountry},
};

// The store for the header: the one that all lines share or, where the type names none, the first. Else 0.
int StoreOfLines(const TDc_bill_detailsList& lines, int (TDc_bill_detail::*storeOf)() const, bool takeFirst)
{
    IdList stores;
    for (const auto& line : lines)
        if (const int store = (*line.*storeOf)(); line->Material_ID > 0 && (store > 0 || !takeFirst))
            stores.Add(store);
    return takeFirst || stores.size() == 1 ? stores.value(0) : 0;
}

}  // namespace

bool TBC_bill::LoadBill(int id, const BillLoading& asked)
{
    BillLoading loading = asked;
    loading.JustReload |= loading.FillForRefrence;
    loading.FillFromPOsBill |= FUsePos_bill;
    if (!loading.JustReload)
        SetEditMode(false);

    FLoadBillMod = true;
    const auto endLoading = qScopeGuard([this] { FLoadBillMod = false; });
    Clear({.SetDefaults = false,
           .JustReload = loading.JustReload,
           .FillForRefrence = loading.FillForRefrence,
           .AClearBillDetails = loading.AClearBillDetail});

    bool found = false;
    FStoredPercents = {};
    FStoredOfLinesAfterOwn = {};
    FVatOfOrigins.reset();
    {
        const CalcBracket bracket(*this);
        FEnabelEvent = false;
        const auto resumeEvents = qScopeGuard([this] { FEnabelEvent = true; });
        const IdList sources = loading.FillForRefrence ? BillOriginList->BillOriginList : IdList{id};
        FLoadedOrigins.clear();
        for (int source : sources) {
            const int linesBefore = bill_detailsList->Count();
            const auto [debitBefore, creditBefore] = OtherAccountsList->SideTotals();
            found |= LoadOneBill(source, loading);
            if (sources.size() > 1 && loading.FillForRefrence)
                KeepLoadedOrigin(linesBefore, debitBefore, creditBefore);
        }
        // The values of several bills add up; their percents do not.
        if (sources.size() > 1)
            FStoredPercents = {};
        // A bill made from another, as a discount bill from its sale, takes the charge that the other stored.
        if (found && !loading.FillForRefrence && sources.size() == 1)
            KeepLateCharge(true);
        if (found && !loading.JustReload && AddTbInfo.havetax && bill_type->WorkasResturn &&
            BillOriginList->Count() > 0)
            LoadTableTaxesOfOrigins();
        if (found && !loading.JustReload)
            banklpayinfo->LoadBillPayments(bill_id,
                                           {FCur_Id, FCur_Equal, FSession.AccFunctions->GetCurrencyName(FCur_Id)},
                                           FPayment_Val, GetPaymentDettblName(loading.FillFromPOsBill));
        FEnabelEvent = true;
        RefreshPaid();
    }
    // The totals are worked out now.
    if (found && !loading.JustReload)
        RecallOfferOnTheTotal();
    if (found && !loading.JustReload && loading.FillBillDetails) {
        KeepVatOnTopAsStored(bill_id);
        KeepInsuranceWithVatAsStored(bill_id);
        KeepVatOfOriginsAsStored(bill_id);
    }
    // A return of sales adding the VAT on top was stored with its percents of its lines after their own discounts and
    // additions while it had its sales; with them deleted under it, it takes them of its lines before those.
    if (found && !loading.JustReload && loading.FillBillDetails && bill_id != 0 && bill_type->WorkasResturn &&
        bill_type->btype_usevat && !bill_type->btype_usettc && BillOriginList->Count() == 0 &&
        !OriginsGoneOf(BasesByOrigin()).empty())
        FStoredOfLinesAfterOwn = {true, true};
    ShowStoredPercents();
    // A return to the supplier follows its purchases as a return of sales follows its sales. One whose sales were all
    // deleted under it keeps, while its lines stand as stored, what it carried of them.
    const auto ofSalesGone = [this] { return !OriginsGoneOf(BasesByOrigin()).empty(); };
    if (found && !loading.JustReload && loading.FillBillDetails && bill_id != 0 && Bill_Orgin != BillOrigin::PosBill &&
        bill_type->WorkasResturn && (BillOriginList->Count() > 0 || ofSalesGone())) {
        FStoredLines = StoredLines{.Base = AdjustmentBase(), .Bases = BasesByOrigin()};
        FStoredLines->SharesAtRates = LinesCarrySharesAtRates();
        if (!TypeHasVat()) {
            FStoredLines->AtNoRate = StoredSharesOfLines();
            FKeptCostsAtNoRate = StoredReturnFigures();
            // The lines were costed as they were read, before it knew what they were stored with.
            KeepStoredCostsAtNoRate();
        }
        // Opened, it shows what it was stored with, which its sales give it.
        FStoredWithFiguresOfItsOwn = ReturnHasFiguresOfItsOwn();
        if (FollowsSalesAtOnce()) {
            KeepReturnFiguresAsStored();
            CalcBill();
            // Whether it was stored with the VAT on top of its prices shows only beside the figures that it keeps:
            // without them a return of the rest of its sales may come to its stored VAT either way by chance.
            if (FVatOnTopAsStored) {
                FVatOnTopAsStored.reset();
                CalcBill();
                KeepVatOnTopAsStored(bill_id);
            }
        }
    }
    if (found && !loading.JustReload && loading.FillBillDetails && bill_id != 0 &&
        (TakesRoundingOfOrigins() || (KeepsRoundingOfSalesGone() && ofSalesGone())))
        KeepRoundingsOfOriginsAsStored();
    if (FKeptLateCharge)
        FKeptLateCharge->Typed = AsTyped();
    if (FKeptReturn)
        FKeptReturn->Typed = AsTyped();
    if (FKeptCostsAtNoRate)
        FKeptCostsAtNoRate->Typed = AsTyped();
    return found;
}

// What the origin just loaded gave of the discount and the addition, by the postings that it added, on the lines that
// it added.
void TBC_bill::KeepLoadedOrigin(int linesBefore, Extended debitBefore, Extended creditBefore)
{
    if (bill_detailsList->Count() <= linesBefore)
        return;
    auto [debit, credit] = OtherAccountsList->SideTotals();
    debit -= debitBefore;
    credit -= creditBefore;
    if (bill_type->IsOutBill())
        std::swap(debit, credit);
    FLoadedOrigins.push_back({.Uuid = bill_detailsList->GetItem(linesBefore).bd_Ref_uuid(),
                              .Discount = Round(credit),
                              .Addition = Round(debit),
                              .StoredPercents = FStoredPercents});
}

namespace {

std::optional<std::pair<TBC_bill::OriginTax, AddTbInfoRec>>
TaxOfOrigin(const TBC_bill& bill, int id, const QString& uuid, bool fromPointOfSale, bool evenUncharged = false);

}  // namespace

bool TBC_bill::LoadOneBill(int id, const BillLoading& loading)
{
    const TQuery header = Connection().Query(
        Sql(R"(select b.*, BType_Has_Store, btype_usestockres, BType_iO, BType_brxchange, btype_usevat, btype_usettc
               from {} b join bill_type on BType_ID = b.Bill_Type_ID
               where b.Bill_ID = {})",
            GetBillTb(loading.FillFromPOsBill), id));
    if (header.IsEmpty())
        return false;
    const Row row = *header.begin();
    const int linesBefore = bill_detailsList->Count();

    if (!loading.JustReload)
        LoadIdentity(row, loading);
    LoadBillHeader(row, loading);
    // A bill made from this one, a return or an invoice of an order, takes its percents with its values.
    FStoredPercents = {row["bill_discountper"].AsFloat(), row["bill_addper"].AsFloat()};
    LoadClient(row, loading);
    if (!loading.JustReload)
        LoadDelivryReco(loading.FillFromPOsBill);

    const bool atNetPrice = CheckLoadNetPrice(loading.JustReload, loading.FillForRefrence);
    if (loading.FillBillDetails)
        bill_detailsList->LoadBillDetails(id, row,
                                          {.JustReload = loading.JustReload,
                                           .FillNewBuyPrice = loading.FillNewBuyPrice,
                                           .FillForRefrence = loading.FillForRefrence,
                                           .LoadNetPrice = atNetPrice,
                                           .FillFromPOsBill = loading.FillFromPOsBill});
    if (bill_detailsList->Count() > 0)
        TakeStoresOfLines();
    QList<std::pair<Extended, Extended>> postingsBefore;
    for (int index = 0; index < OtherAccountsList->Count(); ++index)
        postingsBefore << std::pair{OtherAccountsList->GetItem(index).Madean(),
                                    OtherAccountsList->GetItem(index).Daen()};
    OtherAccountsList->LoadOtherAccounts(id, row,
                                         {.FillBillOtherAccs = loading.FillBillOtherAccs && !atNetPrice,
                                          .JustReload = loading.JustReload,
                                          .FillFromPOsBill = loading.FillFromPOsBill});
    if (loading.JustReload && loading.FillBillDetails && Options().EnableVat && row["btype_usettc"].AsBoolean() &&
        bill_type->btype_usevat && !bill_type->btype_usettc) {
        StateOriginAsThisTypeStatesVat(linesBefore, postingsBefore, false, std::nullopt,
                                       TableChargePostingsOf(row, postingsBefore.size(), loading.FillFromPOsBill));
        if (!bill_type->WorkasResturn)
            KeepVatOfOrigin(id, linesBefore, loading.FillFromPOsBill);
    }
    // A return of a sale that added the VAT on top, on a type whose prices include it, states them with it.
    if (loading.JustReload && loading.FillBillDetails && Options().EnableVat && bill_type->WorkasResturn &&
        row["btype_usevat"].AsBoolean() && !row["btype_usettc"].AsBoolean() && bill_type->btype_usettc &&
        row["bill_vatstat"].AsInteger() == 0)
        StateOriginAsThisTypeStatesVat(linesBefore, postingsBefore, true, ChargedByLinesOf(id, loading.FillFromPOsBill),
                                       TableChargePostingsOf(row, postingsBefore.size(), loading.FillFromPOsBill));
    if (loading.FillForRefrence && bill_type->WorkasResturn)
        TakeTableTaxOfOrigin(row, loading.FillFromPOsBill);
    return true;
}

// A bill whose prices included the VAT, taken onto one that adds it on top, comes as its prices would have been
// without it: its lines at their prices less the VAT that they held, and its discount and addition, shared over the
// rates of its lines as their prices came to them, less the VAT of each share. The VAT is added on top of them again
// as the sale booked it, so that the bill gives back what the sale charged. A bill that added it on top, taken onto
// one whose prices include it (`withVat`), comes so with the VAT put in on top of each of them.
void TBC_bill::StateOriginAsThisTypeStatesVat(int linesBefore,
                                              const QList<std::pair<Extended, Extended>>& postingsBefore, bool withVat,
                                              std::optional<Extended> sale, const QList<int>& tableCharges)
{
    const CalcBracket bracket(*this);
    std::map<Extended, Extended> priceAt;
    Extended prices = 0;
    for (int index = linesBefore; index < bill_detailsList->Count(); ++index) {
        TDc_bill_detail& line = bill_detailsList->GetItem(index);
        if (line.Material_ID == 0 || line.ProcessParent || line.TotalPrice() == 0)
            continue;
        const Extended price = PartPriceOf(line);
        priceAt[line.Mat_VatUsePercent ? line.bd_vatper() : 0] += price;
        prices += price;
        withVat ? line.PutInVatOnTop() : line.TakeOutIncludedVat();
    }
    // The last rate takes what the rounding of the shares leaves, as the sale shared them.
    const auto restated = [&](Extended value) {
        if (value == 0 || prices == 0)
            return value;
        Extended left = value, sum = 0;
        for (auto rate = priceAt.begin(); rate != priceAt.end(); ++rate) {
            const Extended part = std::next(rate) == priceAt.end() ? left : Round(value * rate->second / prices);
            left = RoundExt(left - part);
            const Extended factor = 1 + rate->first / 100;
            sum += rate->first > 0 ? Round(withVat ? part * factor : part / factor) : part;
        }
        return RoundExt(sum);
    };
    // The table's charges come back as they were charged, apart from the addition: none of them is restated.
    const auto sideOf = [&](bool debit, int index) {
        if (tableCharges.contains(index))
            return Extended(0);
        const TDC_OtherAccounts& posting = OtherAccountsList->GetItem(index);
        return debit ? posting.Madean() : posting.Daen();
    };
    const auto before = [&](bool debit, int index) {
        return index < postingsBefore.size() ? (debit ? postingsBefore[index].first : postingsBefore[index].second)
                                             : Extended(0);
    };
    // What this bill added to the postings of each side, and that restated.
    std::map<bool, Extended> added, restatedOf;
    for (const bool debit : {true, false}) {
        for (int index = 0; index < OtherAccountsList->Count(); ++index)
            added[debit] += sideOf(debit, index) - before(debit, index);
        added[debit] = RoundExt(added[debit]);
        restatedOf[debit] = restated(added[debit]);
    }
    // With the VAT put in, the prices round unit by unit and the discount and the addition with their VAT: the bill
    // then comes to what its sale charged, its addition (or its discount) taking what those roundings leave.
    if (withVat && sale)
        if (const bool addedOnDebit = !bill_type->IsOutBill(); added[addedOnDebit] != 0 || added[!addedOnDebit] != 0) {
            Extended lines = 0;
            for (int index = linesBefore; index < bill_detailsList->Count(); ++index)
                if (const TDc_bill_detail& line = bill_detailsList->GetItem(index);
                    line.Material_ID != 0 && !line.ProcessParent)
                    lines += PartPriceOf(line);
            const Extended left = RoundExt(*sale - (lines + restatedOf[addedOnDebit] - restatedOf[!addedOnDebit]));
            if (added[addedOnDebit] != 0)
                restatedOf[addedOnDebit] = RoundExt(restatedOf[addedOnDebit] + left);
            else
                restatedOf[!addedOnDebit] = RoundExt(restatedOf[!addedOnDebit] - left);
        }
    // Each posting of a side takes its share; the last posting of a side takes the rounding.
    for (const bool debit : {true, false}) {
        int last = -1;
        for (int index = 0; index < OtherAccountsList->Count(); ++index)
            if (sideOf(debit, index) - before(debit, index) != 0)
                last = index;
        const Extended net = restatedOf[debit];
        Extended left = net;
        for (int index = 0; index <= last && added[debit] != 0; ++index) {
            const Extended part = sideOf(debit, index) - before(debit, index);
            if (part == 0)
                continue;
            const Extended share = index == last ? left : Round(net * part / added[debit]);
            left = RoundExt(left - share);
            TDC_OtherAccounts& posting = OtherAccountsList->GetItem(index);
            debit ? posting.SetMadean(RoundExt(before(debit, index) + share))
                  : posting.SetDaen(RoundExt(before(debit, index) + share));
        }
    }
}

QList<int> TBC_bill::TableChargePostingsOf(const Row& header, int from, bool fromPointOfSale) const
{
    QList<int> postings;
    if (!bill_type->WorkasResturn)
        return postings;
    const auto taxed =
        TaxOfOrigin(*this, header["Bill_ID"].As<int>(), header["bill_uuid"].As<QString>(), fromPointOfSale);
    if (!taxed)
        return postings;
    const OriginTax& tax = taxed->first;
    const TBC_Options& options = Options();
    for (const auto& [account, value] :
         {std::pair{options.TaxAccId, tax.Tax}, std::pair{options.ClassTax, tax.ClassTax},
          std::pair{options.ResOverAcc, tax.OverCharge}}) {
        if (account == 0 || value == 0)
            continue;
        for (int index = from; index < OtherAccountsList->Count(); ++index) {
            const TDC_OtherAccounts& posting = OtherAccountsList->GetItem(index);
            if (!postings.contains(index) && posting.AccId() == account &&
                Round(posting.Madean() + posting.Daen()) == Round(value)) {
                postings << index;
                break;
            }
        }
    }
    return postings;
}

std::optional<Extended> TBC_bill::ChargedByLinesOf(int id, bool fromPointOfSale) const
{
    const TQuery lines = Connection().Query(
        Sql(R"(select count(*) as counted, ifnull(sum(bd_curnet is null or bd_curvat is null), 0) as unknown,
                      ifnull(sum(bd_curnet + bd_curvat), 0) as charged
               from {} where Bill_ID = {} and Process_Id = 0 and Process_Material_ID > 0)",
            GetBillDetTb(fromPointOfSale), id));
    if (lines.IsEmpty() || lines["counted"].AsInteger() == 0 || lines["unknown"].AsInteger() != 0)
        return std::nullopt;
    return RoundExt(lines["charged"].AsFloat());
}

// The VAT that the origin just loaded booked, shared over its lines as they booked it, the last line that booked any
// taking what the rounding leaves: the origin's lines taken whole onto this bill then charge what it charged.
void TBC_bill::KeepVatOfOrigin(int origin, int linesBefore, bool fromPointOfSale)
{
    if (!FVatOfOrigins)
        FVatOfOrigins = VatOfOrigins{};
    VatOfOrigins& kept = *FVatOfOrigins;
    if (!kept.Whole)
        return;
    const TQuery header = Connection().Query(Sql(R"(select b.bill_vatval, b.Cur_Id, b.bill_vatstat,
                      coalesce((select max(if(t.havetax = 'Y', t.bill_taxvatval, 0)) from {} t where t.Bill_id = b.Bill_ID),
                               0) as tax
               from {} b where b.Bill_ID = {})",
                                                 GetAddTbTb(fromPointOfSale), GetBillTb(fromPointOfSale), origin));
    const TQuery lines = Connection().Query(
        Sql("select Process_Material_ID, Amount, bd_bookvat from {} where Bill_ID = {} and Process_Id = 0 "
            "order by Bill_Detail_ID",
            GetBillDetTb(fromPointOfSale), origin));
    if (header.IsEmpty() || header["tax"].AsFloat() != 0 || header["bill_vatstat"].AsInteger() != 0 ||
        header["Cur_Id"].AsInteger() != FCur_Id || linesBefore != int(kept.Lines.size()) ||
        bill_detailsList->Count() - linesBefore != lines.RecordCount()) {
        kept.Whole = false;
        return;
    }
    const Extended whole = header["bill_vatval"].AsFloat();
    Extended booked = 0;
    int last = -1, index = 0;
    for (const Row& row : lines) {
        booked += row["bd_bookvat"].AsFloat();
        if (row["bd_bookvat"].AsFloat() != 0)
            last = index;
        ++index;
    }
    if (whole != 0 && booked == 0) {
        kept.Whole = false;
        return;
    }
    Extended left = whole;
    index = 0;
    for (const Row& row : lines) {
        const Extended vat = index == last ? left
                             : booked == 0 ? Extended(0)
                                           : Round(whole * row["bd_bookvat"].AsFloat() / booked);
        left = RoundExt(left - vat);
        kept.Lines.push_back(
            {.Material = row["Process_Material_ID"].AsInteger(), .Amount = row["Amount"].AsFloat(), .Vat = vat});
        ++index;
    }
}

// Once loaded, the bill holds its origins' VAT where each of their lines came whole and stands so.
void TBC_bill::SettleVatOfOrigins()
{
    if (!FVatOfOrigins)
        return;
    const VatOfOrigins& kept = *FVatOfOrigins;
    bool whole = kept.Whole && bill_detailsList->Count() == int(kept.Lines.size());
    for (int index = 0; whole && index < bill_detailsList->Count(); ++index) {
        const TDc_bill_detail& line = bill_detailsList->GetItem(index);
        whole = line.Material_ID == kept.Lines[index].Material &&
                std::abs(line.Amount() - kept.Lines[index].Amount) < 1e-9L;
    }
    if (!whole) {
        FVatOfOrigins.reset();
        return;
    }
    FVatOfOrigins->Figures = VatFigures();
    CalcBill();
}

// Such a bill opened again keeps the VAT that its lines were stored with while it stands as it was stored.
void TBC_bill::KeepVatOfOriginsAsStored(int storedId)
{
    FVatOfOrigins.reset();
    if (!bill_type->btype_usevat || bill_type->btype_usettc || bill_type->WorkasResturn || !Options().EnableVat ||
        Fbill_vatstat != 0 || storedId == 0 || BillOriginList->Count() == 0 || bill_detailsList->Count() == 0)
        return;
    if (Connection().RunSelect(Sql(R"(select count(*) from {} b join bill_type t on t.BType_ID = b.Bill_Type_ID
                                      where b.Bill_ID in {} and {})",
                                   GetBillTb(Bill_Orgin == BillOrigin::PosBill), IdList(BillOriginList->BillOriginList),
                                   FlagIsSet("t.btype_usettc")),
                               0) == 0)
        return;
    std::map<int, Extended> stored;
    for (const Row& row : Connection().Query(
             Sql("select Bill_Detail_ID, bd_vatval from {} where Bill_ID = {}", GetBillDetTb(), storedId)))
        stored[row["Bill_Detail_ID"].AsInteger()] = row["bd_vatval"].AsFloat();
    VatOfOrigins kept;
    for (const auto& line : *bill_detailsList) {
        const auto found = stored.find(line->Bill_Detail_ID);
        if (line->Bill_Detail_ID == 0 || found == stored.end())
            return;
        kept.Lines.push_back({.Material = line->Material_ID, .Amount = line->Amount(), .Vat = found->second});
    }
    kept.Figures = VatFigures();
    FVatOfOrigins = std::move(kept);
    CalcBill();
}

bool TBC_bill::StandsAsLoadedFromOrigins() const
{
    if (!FVatOfOrigins || !FVatOfOrigins->Figures || bill_type->WorkasResturn || !VatOnTopOfPrices())
        return false;
    const QList<Extended> now = VatFigures();
    return now.size() == FVatOfOrigins->Figures->size() &&
           std::ranges::equal(now, *FVatOfOrigins->Figures,
                              [](Extended a, Extended b) { return std::abs(a - b) <= 1e-9L; });
}

// Whether the bill stands so is found once for all its lines, with the rules that their figures are kept under: a
// change of it works them all out again.
Extended TBC_bill::VatOfLoadedLine(const TDc_bill_detail& line, Extended vat) const
{
    if (line.ProcessParent || !FVatOfOrigins || !FLineFigures.Rules.VatOfOrigins)
        return vat;
    for (int index = 0; index < bill_detailsList->Count() && index < int(FVatOfOrigins->Lines.size()); ++index)
        if (&bill_detailsList->GetItem(index) == &line)
            return FVatOfOrigins->Lines[index].Vat;
    return vat;
}

namespace {

// What a restaurant's taxed bill charged of its tax and the tax's VAT, and what its lines come to; nothing where it was
// not taxed, or, unless asked for a bill that charges nothing now, where it charged nothing.
std::optional<std::pair<TBC_bill::OriginTax, AddTbInfoRec>>
TaxOfOrigin(const TBC_bill& bill, int id, const QString& uuid, bool fromPointOfSale, bool evenUncharged)
{
    const TBC_Options& options = bill.Options();
    if (options.TaxAccId == 0 && options.ClassTax == 0 && options.ResOverAcc == 0)
        return std::nullopt;
    AddTbInfoRec table;
    const TQuery row = bill.Connection().Query(Sql("select {} from {} where Bill_id = {} limit 1",
                                                   FieldColumns(TableFields), bill.GetAddTbTb(fromPointOfSale), id));
    if (row.IsEmpty())
        return std::nullopt;
    LoadFields(table, *row.begin(), TableFields);
    // Each charge is booked on its account, and only with one.
    const Extended charged = options.TaxAccId != 0 ? table.TaxValue : 0;
    const Extended classTax = options.ClassTax != 0 ? table.SectionTaxVal : 0;
    const Extended overCharge = options.ResOverAcc != 0 ? table.orcst_tb : 0;
    if (!table.havetax || (!evenUncharged && charged == 0 && classTax == 0 && overCharge == 0))
        return std::nullopt;
    // A return that states the VAT the other way took the bill's lines with their prices restated: they weigh as the
    // bill's own lines do, with the VAT put back in or taken out again.
    const TQuery kind = bill.Connection().Query(
        Sql(R"(select ifnull(t.btype_usevat, 0) as on_top, ifnull(t.btype_usettc, 0) as included, b.bill_vatstat,
                      b.Bill_Type_ID
               from {} b left join bill_type t on t.BType_ID = b.Bill_Type_ID where b.Bill_ID = {})",
            bill.GetBillTb(fromPointOfSale), id));
    const bool withVat = bill.Options().EnableVat && !kind.IsEmpty();
    const bool soldIncluded = withVat && kind["included"].AsBoolean();
    const bool soldOnTop =
        withVat && !soldIncluded && kind["on_top"].AsBoolean() && kind["bill_vatstat"].AsInteger() == 0;
    const Sql restated = Sql(R"(if(d.bd_vatper > 0 and {} and {} and not {}, 1 + d.bd_vatper / 100,
                  if(d.bd_vatper > 0 and {} and {}, 100 / (100 + d.bd_vatper), 1)))",
                             soldIncluded ? 1 : 0, FlagIsSet("t.btype_usevat"), FlagIsSet("t.btype_usettc"),
                             soldOnTop ? 1 : 0, FlagIsSet("t.btype_usettc"));
    // The lines at their prices after their own discounts and additions, as the returns' shares of the sales' values
    // are weighed.
    const auto linesOf = [&](const Sql& details, const Sql& bills, const Sql& which) {
        return bill.Connection().RunSelect(
            Sql(R"(select coalesce(sum((d.Price * d.Amount / if(ifnull(u.Ut_Equal, 0) = 0, 1, u.Ut_Equal)
                                        - d.MatDiscount + d.MatAdd - {}) * {}), 0)
                   from {} d join {} b on b.Bill_ID = d.Bill_ID
                        join bill_type t on t.BType_ID = b.Bill_Type_ID
                        left join units u on u.Ut_Id = d.Unit_ID
                   where {} and d.Process_Material_ID != 0 and d.Process_Id = 0 and d.Price != 0)",
                Sql::Trusted(bill.Options().EnableBillDbDiscount ? "d.MatDiscount2" : "0"), restated, details, bills,
                which),
            0.0L);
    };
    TBC_bill::OriginTax tax{.Uuid = uuid,
                            .SoldIncluded = soldIncluded,
                            .SoldOnTop = soldOnTop,
                            .Tax = charged,
                            .Vat = charged != 0 ? bill.Round(table.bill_taxvatval) : 0,
                            .ClassTax = classTax,
                            .OverCharge = overCharge};
    tax.Whole = linesOf(bill.GetBillDetTb(fromPointOfSale), bill.GetBillTb(fromPointOfSale), Sql("b.Bill_ID = {}", id));
    tax.Taken = linesOf(bill.GetBillDetTb(), bill.GetBillTb(),
                        Sql("d.bd_Ref_uuid = {} and t.WorkasResturn = 'Y' and b.Bill_ID != {} {}", uuid, bill.bill_id,
                            SqlIf(bill.bill_id != 0, Sql("and b.Bill_ID < {}", bill.bill_id))));
    // All the other returns, those stored after this one too, with the charges that each of them carries: a
    // return changed after later ones takes what is left given them. Each of them, and a stored return itself, must be
    // in the bill's currency, and each carry its own table row and take back of no other bill, else its tax is not
    // this bill's alone.
    tax.TakenByOthers =
        linesOf(bill.GetBillDetTb(), bill.GetBillTb(),
                Sql("d.bd_Ref_uuid = {} and t.WorkasResturn = 'Y' and b.Bill_ID != {}", uuid, bill.bill_id));
    const int currency = bill.Connection().RunSelect(
        Sql("select Cur_Id from {} where Bill_ID = {}", bill.GetBillTb(fromPointOfSale), id), 0);
    const TQuery others = bill.Connection().Query(Sql(
        R"(select coalesce(sum(a.bill_taxVal), 0) as tax,
                  coalesce(sum(a.bill_taxvatval), 0) as vat,
                  coalesce(sum(a.section_taxval), 0) as class_tax,
                  coalesce(sum(a.orcst_tb), 0) as over_charge,
                  coalesce(sum(b.Cur_Id != {} or a.Bill_id is null or a.havetax != 'Y'
                               or exists(select 1 from {} o where o.Bill_ID = b.Bill_ID and o.bd_Ref_uuid != {}
                                                                  and ifnull(o.bd_Ref_uuid, '') != '')), 0)
                      as elsewhere
           from {} b join bill_type t on t.BType_ID = b.Bill_Type_ID
                left join {} a on a.Bill_id = b.Bill_ID
           where t.WorkasResturn = 'Y' and b.Bill_ID != {}
             and b.Bill_ID in (select d.Bill_ID from {} d where d.bd_Ref_uuid = {}))",
        currency, bill.GetBillDetTb(), uuid, bill.GetBillTb(), bill.GetAddTbTb(), bill.bill_id, bill.GetBillDetTb(),
        uuid));
    tax.InOtherCurrency = bill.bill_id != 0 && currency != bill.cur_id();
    if ((bill.bill_id == 0 || currency == bill.cur_id()) && !others.IsEmpty() && others["elsewhere"].AsInteger() == 0) {
        tax.CarriedKnown = true;
        tax.CarriedTax = bill.Round(others["tax"].AsFloat());
        tax.CarriedVat = bill.Round(others["vat"].AsFloat());
        tax.CarriedClassTax = bill.Round(others["class_tax"].AsFloat());
        tax.CarriedOverCharge = bill.Round(others["over_charge"].AsFloat());
    }
    // How its lines carry the charges, which the return's lines follow: in the sale's own currency, as it shared them.
    if (!fromPointOfSale && !kind.IsEmpty() && (bill.bill_id == 0 || currency == bill.cur_id())) {
        const auto sale = bill.CreateSiblingBill(kind["Bill_Type_ID"].AsInteger());
        sale->CheckPermissions = false;
        sale->LinesOfEveryStore = true;
        tax.ChargesByPrice = sale->LoadBill(id) && LinesCarryChargesByPrice(*sale);
    }
    return std::pair{tax, table};
}

}  // namespace

// A return of a taxed bill takes its tax, its class tax and its late-evening charge apart from its addition: their
// postings that came with the bill go, and the return posts its own share of each on its account as its lines come
// to it.
void TBC_bill::TakeTableTaxOfOrigin(const Row& header, bool fromPointOfSale)
{
    const auto taxed =
        TaxOfOrigin(*this, header["Bill_ID"].As<int>(), header["bill_uuid"].As<QString>(), fromPointOfSale);
    if (!taxed)
        return;
    const auto& [tax, table] = *taxed;
    const TBC_Options& options = Options();
    for (const auto& [account, value] :
         {std::pair{options.TaxAccId, tax.Tax}, std::pair{options.ClassTax, tax.ClassTax},
          std::pair{options.ResOverAcc, tax.OverCharge}})
        if (TDC_OtherAccounts* posting =
                value != 0 ? OtherAccountsList->FindOtherAcc(account, value, PostingSide::Any) : nullptr)
            OtherAccountsList->Delete(*posting);
    AddTbInfo.havetax = true;
    AddTbInfo.TaxPer = table.TaxPer;
    AddTbInfo.SectionTaxPer = table.SectionTaxPer;
    AddTbInfo.bill_taxvatper = table.bill_taxvatper;
    FOriginTaxes.push_back(tax);
}

// A stored return of taxed bills opened again carries its share of their tax beside what the returns before it took.
// A bill of them that was since lowered to charge nothing is still one of them: the return gives back nothing of it,
// rather than charge a tax of its own on its lines.
void TBC_bill::LoadTableTaxesOfOrigins()
{
    const bool fromPointOfSale = Bill_Orgin == BillOrigin::PosBill;
    for (const int id : BillOriginList->BillOriginList) {
        const QString uuid = Connection().RunSelect(
            Sql("select bill_uuid from {} where Bill_ID = {}", GetBillTb(fromPointOfSale), id), QString());
        if (const auto taxed = TaxOfOrigin(*this, id, uuid, fromPointOfSale, true))
            FOriginTaxes.push_back(taxed->first);
    }
    // A return in another currency than its one taxed sale, as after the sale was moved to another, gave back what it
    // stored: its lines weigh nothing against the sale's in the sale's currency.
    if (FOriginTaxes.size() == 1 && FOriginTaxes.front().InOtherCurrency) {
        OriginTax& origin = FOriginTaxes.front();
        const bool ownVat = bill_type->btype_usevat && Fbill_vatstat == 0;
        origin.KeptBack = KeptChargesBack{.Lines = LinesTakenOf(origin),
                                          .Tax = AddTbInfo.TaxValue,
                                          .ClassTax = AddTbInfo.SectionTaxVal,
                                          .OverCharge = AddTbInfo.orcst_tb,
                                          .Vat = ownVat ? std::optional(AddTbInfo.bill_taxvatval) : std::nullopt};
    }
}

void TBC_bill::LoadIdentity(const Row& row, const BillLoading& loading)
{
    LoadBillType(row["Bill_Type_ID"].As<int>());
    LoadFields<Plain>(*this, row, IdentityFields);
    LoadFields<Held>(*this, row, IdentityValues);
    FOpenedStamp = ReadChangeStamp(Connection(), BillStampsOf(loading.FillFromPOsBill), bill_id);
    if (Bill_Bonds_ID == 0 && Bill_Madeen_Acc == 0)
        Bill_Madeen_Acc = bill_type->BType_Madeen_Acc;
    if (Bill_Bonds_ID == 0 && Bill_Dean_Acc == 0)
        Bill_Dean_Acc = bill_type->BType_Daen_Acc;
    // The offers that the bill got when it was written stand.
    FPauseGroupOffer = true;

    if (!loading.FillFromPOsBill)
        PaymentCondition->LoadPaymentCondition(PaymentConditionOfBill, bill_id);
    BillOriginList->Fillbill_origins(bill_id, FUsePos_bill);
    if (Bill_Orgin == BillOrigin::PosBill)
        BillOriginList->Add(Bill_OrginId);
}

void TBC_bill::LoadBillHeader(const Row& row, const BillLoading& loading)
{
    const TDC_bill_type& type = *bill_type;
    const bool opening = !loading.JustReload;
    const int sourceId = row["Bill_ID"].As<int>();

    if (opening || type.BType_ref_useorginbransh) {
        if (const int branch = row["bill_brid"].As<int>(); loading.FillForRefrence)
            Setbill_brid(branch);
        else
            CheckToBranshVisible(false, Fbill_brid = branch);
    }
    LoadFields<Plain>(*this, row, ContentFields);
    LoadFields<Held>(*this, row, ContentValues);
    BillCustomField->FillCustomFieldsArrayFrmQry(BillCustomFieldsVal, row);
    LoadAddTbInfoRec(sourceId, loading);

    if (opening || type.BType_RefLoadDate)
        FMovement_Date = row["Movement_Date"].As<DateTime>();
    if (opening || type.BType_RefLoadRNum)
        FR_ID = row["R_ID"].As<QString>();
    if (opening || type.BType_RefloadLoasdPayType)
        Fpay_type = row["Pay_Type"].As<bool>();
    if (!loading.FillForRefrence || type.BType_refloadcc)
        Fcc_id = row["cc_id"].As<int>();
    if (opening || type.BType_refUseOrginid)
        Setbill_tid(row["bill_tid"].As<qint64>());

    if (type.BType_ThereIsINsurance)
        InsuranceInfo->Fill_InsuranceInfoRec(
            {.ic_ID = bill_insclass_id,
             .inscomp_id = bill_inscomp_id,
             .insCardno = bill_insCardno,
             .Ins_Percent = Connection().RunSelect(
                 Sql("select bd_insurper from {} where Bill_ID = {} order by Bill_Detail_ID limit 1",
                     GetBillDetTb(loading.FillFromPOsBill), sourceId),
                 0.0L)});
}

void TBC_bill::LoadClient(const Row& row, const BillLoading& loading)
{
    if (loading.JustReload && row["BType_brxchange"].As<bool>()) {
        // The receiving branch owes the one that sent the goods.
        SetClient(FSession.Branch->GetBranchCurrentID(row["bill_brid"].As<int>()));
        Setpay_type(false);
    } else if (!loading.JustReload || bill_type->BType_ref_useorginclient) {
        FClient->SetClient(row["Client_ID"].As<int>(), row["Client_AccId"].As<int>());
    } else {
        FClient->Clear();
    }
    LoadClientDiscountByClasses();
    if (!loading.JustReload)
        return;
    // The pay type or the client may have come with the source.
    if (Bill_Bonds_ID == 0)
        SetBillCashAcc();
    LoadPaymentConditionDefaults();
}

void TBC_bill::LoadAddTbInfoRec(int billId, const BillLoading& loading)
{
    if (loading.FillForRefrence)
        return;
    for (const Row& row :
         Connection().Query(Sql("select {} from {} where Bill_id = {} limit 1", FieldColumns(TableFields),
                                GetAddTbTb(loading.FillFromPOsBill), billId)))
        LoadFields(AddTbInfo, row, TableFields);
    if (loading.JustReload)
        AddTbInfo.Addtb_id = 0;
}

void TBC_bill::LoadDelivryReco(bool fromPosBill)
{
    DelivryRec = {};
    if (FOperation_Kind != OperationKind::Delivery)
        return;
    for (const Row& row : Connection().Query(
             Sql("select * from {} where bdel_Billid = {} limit 1", GetBillDeliveryTb(fromPosBill), bill_id))) {
        LoadFields(DelivryRec, row, DeliveryFields);
        DelivryRec.clientId = Client_ID();
    }
}

void TBC_bill::TakeStoresOfLines()
{
    const TDC_bill_type& type = *bill_type;
    const int store = StoreOfLines(*bill_detailsList, &TDc_bill_detail::Stor_Id, type.BType_Def_Store == 0);
    if (store <= 0 && type.BType_Def_Store != 0)
        SetDefaultsForBransh({});
    else
        AssignStore(store);
    const Tmat_accs accounts = FSession.StorFunctions->Get_Mat_Allaccount(-1, FStorId, type.BType_ID);
    FStorDisAcc_Acc = accounts.m_dic;
    FStorAddAcc_Acc = accounts.m_add;

    if (!type.ISXchange())
        return;
    const int target = StoreOfLines(*bill_detailsList, &TDc_bill_detail::ToStor_Id, type.BType_Des_Store == 0);
    AssignToStore(target > 0 ? target : type.BType_Des_Store);
}

bool TBC_bill::CheckLoadNetPrice(bool justLoad, bool fillForRefrence) const
{
    return (justLoad && bill_type->WorkasResturn && Options().LoadReturnsInNetPrice) ||
           (fillForRefrence && bill_type->BType_RefloadNetPrice && bill_type->BType_RefLoadPrice);
}

QJsonObject TBC_bill::ToJson() const
{
    QJsonObject json = FieldsToJson<Plain>(*this, std::tuple_cat(IdentityFields, ContentFields));
    // An insurer that the user is not shown is not told by its ids either; the keys stay for whatever reads them.
    if (InsuranceInfo->Hidden) {
        json["bill_inscomp_id"] = 0;
        json["bill_insclass_id"] = 0;
    }
    json["AddTbInfo"] = FieldsToJson(AddTbInfo, TableFields);
    json["DelivryRec"] = FieldsToJson(DelivryRec, DeliveryFields);
    json["FClient"] = FClient->ToJson();
    json["InsuranceInfo"] = InsuranceInfo->ToJson();
    json["bill_detailsList"] = bill_detailsList->ToJson();
    return json;
}
