// The taxes of a restaurant table, VAT figures, and the rounding of a total to a cash step.
#include "core/QorvanGlobalProcs.h"
#include "documents/header/BillParts.h"

namespace {

// The extra postings that carry a table's charges. Charges on one account may share a posting.
class TablePostings
{
public:
    struct Charge
    {
        int Account;
        Extended Value;
        bool KeepsCost;
        TDC_OtherAccounts* Posting = nullptr;
    };

    // Finds the postings by the values that the last run gave them; a tax that a bill stored below nothing, as it once
    // could, by its own value too, so that it is put right rather than left beside.
    explicit TablePostings(TBC_bill& bill)
        : Tax{bill.Options().TaxAccId, std::abs(bill.AddTbInfo.TaxValue), true}, ClassTax{bill.Options().ClassTax,
                                                                                          bill.AddTbInfo.SectionTaxVal,
                                                                                          true},
          OverCharge{bill.Options().ResOverAcc, bill.AddTbInfo.orcst_tb, false}, FBill(bill)
    {
        for (Charge* charge : {&Tax, &ClassTax, &OverCharge}) {
            Extended onAccount = 0;
            for (const Charge* other : {&Tax, &ClassTax, &OverCharge})
                onAccount += other->Account == charge->Account ? other->Value : 0;
            const Extended own = charge == &Tax ? bill.AddTbInfo.TaxValue : charge->Value;
            for (Extended value : {charge->Value, onAccount, own})
                if (!charge->Posting && charge->Account != 0)
                    charge->Posting = bill.OtherAccountsList->FindOtherAcc(charge->Account, value, PostingSide::Any);
        }
    }

    void Put(Charge& charge, Extended value)
    {
        if (!charge.Posting && value == 0)
            return;
        if (!charge.Posting)
            charge.Posting = &FBill.OtherAccountsList->Add(true);
        TDC_OtherAccounts& posting = *charge.Posting;
        posting.SetAccId(charge.Account);
        const Extended sum = FSums[&posting] += value;
        const bool in = FBill.bill_type->IsInBill();
        FMoved += sum - (in ? posting.Madean() : posting.Daen());
        if (in)
            posting.SetMadean(sum);
        else
            posting.SetDaen(sum);
        if (charge.KeepsCost)
            posting.SetChangeCost(false);
    }

    // What the charges' postings moved by, on their side.
    Extended Moved() const { return FMoved; }

    Charge Tax, ClassTax, OverCharge;

private:
    TBC_bill& FBill;
    Extended FMoved = 0;
    QHash<const TDC_OtherAccounts*, Extended> FSums;
};

void CalcClassTax(TBC_bill& bill, Extended base)
{
    AddTbInfoRec& table = bill.AddTbInfo;
    const TQuery band =
        bill.Connection().Query(Sql("select Present from taxes where {} between Money_From and Money_To", base));
    if (band.IsEmpty()) {
        table.SectionTaxVal = 0;
    } else if (const Extended present = band["Present"].AsFloat(); bill.Options().UseClassTaxAsPersent) {
        table.SectionTaxVal = bill.Round(present * base / 100);
        table.SectionTaxPer = present;
    } else {
        table.SectionTaxVal = bill.Round(present);
        table.SectionTaxPer = bill.Round(PercentOf(base, table.SectionTaxVal));
    }
}

// The charge for a late evening. The small hours belong to the evening before.
Extended OverCharge(const TBC_bill& bill)
{
    const auto setting = [&](const char* key) { return bill.Options().GetOption(key, QStringLiteral("0")); };
    const DateTime now = Now();
    const int weekday = bill.Movement_Date().DayOfWeek();
    const int day = now.Hour() > 5 ? weekday : std::max(weekday - 1, 1);
    if (setting("DEF_Days").mid(day - 1, 1) != u"1")
        return 0;
    if (now.Hour() >= 5 && now.Time() <= bill.Session().Functions->Str2Time(setting("DEF_SOH")))
        return 0;
    return StrToFloatDef(setting("DEF_Over"), 0);
}

}  // namespace

// What the lines here take of a taxed sale's lines, at its prices as it stated them.
Extended TBC_bill::LinesTakenOf(const OriginTax& origin) const
{
    // Lines that state the VAT the other way than their bill weigh as its lines did, as the other returns' do.
    const bool onTop = bill_type->btype_usevat && !bill_type->btype_usettc;
    // A VAT of a fixed amount a unit is put in or taken out as such, whatever rate it shows of the price.
    const auto restated = [&](const TDc_bill_detail& line) {
        const Extended rate = line.bd_vatper();
        const Extended net = line.NetPrice();
        if (!line.Mat_VatUsePercent)
            return origin.SoldIncluded && onTop                  ? net + line.bd_vatval()
                   : origin.SoldOnTop && bill_type->btype_usettc ? net - line.bd_vatval()
                                                                 : net;
        if (rate <= 0)
            return net;
        return origin.SoldIncluded && onTop                  ? net * (1 + rate / 100)
               : origin.SoldOnTop && bill_type->btype_usettc ? net * 100 / (100 + rate)
                                                             : net;
    };
    Extended mine = 0;
    for (const auto& line : *bill_detailsList)
        if (line->Material_ID != 0 && !line->ProcessParent && line->TotalPrice() != 0 &&
            (line->bd_Ref_uuid() == origin.Uuid || (FOriginTaxes.size() == 1 && line->bd_Ref_uuid().isEmpty())))
            mine += restated(*line);
    return mine;
}

// The tax, the class tax and the late-evening charge that a taxed bill charged come back as its lines do: what each
// gives on all that the returns took of them up to this one, less what it gave on what those before took.
TBC_bill::TableChargesBack TBC_bill::ReturnedTableCharges(const QString& ofSale) const
{
    TableChargesBack back;
    if (FOriginTaxes.empty())
        return back;
    const Extended halfCent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits()) / 2;
    for (const OriginTax& origin : FOriginTaxes) {
        if (!ofSale.isEmpty() && origin.Uuid != ofSale)
            continue;
        const Extended mine = LinesTakenOf(origin);
        const auto upTo = [&](Extended taken, Extended charged) {
            if (taken <= halfCent)
                return Extended(0);
            return origin.Whole <= 0 || taken >= origin.Whole - halfCent ? charged
                                                                         : Round(charged * taken / origin.Whole);
        };
        TableChargesBack one;
        // What each charge gives on all that the returns took, this one's lines with them, less what the others
        // carry: a return changed after later ones so leaves the sale's charges whole; else less what it gives on
        // what those before took. A return gives back, never charges: where the others carry more, as after the bill
        // was lowered, it gives nothing.
        if (origin.CarriedKnown) {
            const Extended taken = origin.TakenByOthers + mine;
            const auto left = [&](Extended charged, Extended carried) {
                return std::max(RoundExt(upTo(taken, charged) - carried), Extended(0));
            };
            one = {left(origin.Tax, origin.CarriedTax), left(origin.Vat, origin.CarriedVat),
                   left(origin.ClassTax, origin.CarriedClassTax), left(origin.OverCharge, origin.CarriedOverCharge)};
        } else {
            const auto share = [&](Extended charged) {
                return upTo(origin.Taken + mine, charged) - upTo(origin.Taken, charged);
            };
            one = {share(origin.Tax), share(origin.Vat), share(origin.ClassTax), share(origin.OverCharge)};
        }
        // A stored return in another currency than its sale keeps what it gave back while its lines come to what they
        // did: the sale's figures in its own currency are no measure of the return's lines.
        if (const std::optional<KeptChargesBack>& kept = origin.KeptBack;
            kept && std::abs(mine - kept->Lines) <= 1e-9L) {
            one.Tax = kept->Tax;
            one.ClassTax = kept->ClassTax;
            one.OverCharge = kept->OverCharge;
            one.Vat = kept->Vat.value_or(one.Vat);
        }
        back.Tax += one.Tax;
        back.Vat += one.Vat;
        back.VatBeside += origin.SoldOnTop ? one.Vat : 0;
        back.ClassTax += one.ClassTax;
        back.OverCharge += one.OverCharge;
    }
    return {RoundExt(back.Tax), RoundExt(back.Vat), RoundExt(back.ClassTax), RoundExt(back.OverCharge),
            RoundExt(back.VatBeside)};
}

std::map<QString, Extended> TBC_bill::ChargesBesideAdditionBySale() const
{
    std::map<QString, Extended> bySale;
    if (FOriginTaxes.size() < 2)
        return bySale;
    for (const OriginTax& origin : FOriginTaxes) {
        const TableChargesBack back = ReturnedTableCharges(origin.Uuid);
        bySale[origin.Uuid] = RoundExt(back.Tax + back.ClassTax + back.OverCharge);
    }
    return bySale;
}

std::pair<Extended, Extended> TBC_bill::ReturnedTableTax() const
{
    const TableChargesBack back = ReturnedTableCharges();
    return {RoundExt(back.Tax + back.ClassTax + back.OverCharge), back.Vat};
}

// The table's charges are posted on the addition's side, but they are no addition, and carry none of its VAT: a return
// gives back its share of its bills' charges, any other bill charges its own.
Extended TBC_bill::ChargesBesideAddition() const
{
    if (!FOriginTaxes.empty())
        return ReturnedTableTax().first;
    if (!AddTbInfo.havetax)
        return 0;
    const TBC_Options& options = Options();
    return RoundExt((options.TaxAccId != 0 ? std::abs(AddTbInfo.TaxValue) : 0) +
                    (options.ClassTax != 0 ? AddTbInfo.SectionTaxVal : 0) +
                    (options.ResOverAcc != 0 ? AddTbInfo.orcst_tb : 0));
}

bool TBC_bill::OriginsCarryChargesByPrice(bool everySale) const
{
    return !FOriginTaxes.empty() && (!everySale || int(FOriginTaxes.size()) >= BillOriginList->Count()) &&
           std::ranges::all_of(FOriginTaxes, [](const OriginTax& origin) { return origin.ChargesByPrice; });
}

bool TBC_bill::LineCarriesTableCharges(const TDc_bill_detail& line) const
{
    return FOriginTaxes.empty() || std::ranges::any_of(FOriginTaxes, [&](const OriginTax& origin) {
               return line.bd_Ref_uuid() == origin.Uuid || (FOriginTaxes.size() == 1 && line.bd_Ref_uuid().isEmpty());
           });
}

// A taxed bill's own addition is what its addition's side holds beyond the table's charges: a percent typed is of that,
// and shown as typed when the bill is opened again, whatever the tax. A return carries back its share of its sales'
// charges as it follows them.
Extended TBC_bill::ChargesInAddition() const
{
    return bill_type->WorkasResturn ? ReturnedTableTax().first : ChargesBesideAddition();
}

Extended TBC_bill::TableChargesBackHere() const
{
    return FOriginTaxes.empty() ? 0 : RoundExt(AddTbInfo.TaxValue + AddTbInfo.SectionTaxVal + AddTbInfo.orcst_tb);
}

void TBC_bill::CalcTableTaxes(Extended linesTotal)
{
    FTableVatBesideGoods = 0;
    if (!AddTbInfo.havetax)
        return;
    const TBC_Options& options = Options();
    TablePostings postings(*this);
    // A return of taxed bills gives back its share of what they charged, not the tax worked out again on its lines.
    if (!FOriginTaxes.empty()) {
        const TableChargesBack back = ReturnedTableCharges();
        AddTbInfo.TaxValue = back.Tax;
        AddTbInfo.SectionTaxVal = back.ClassTax;
        AddTbInfo.orcst_tb = back.OverCharge;
        for (const auto& [charge, value] :
             {std::pair{&postings.Tax, back.Tax}, std::pair{&postings.ClassTax, back.ClassTax},
              std::pair{&postings.OverCharge, back.OverCharge}})
            if (charge->Account != 0)
                postings.Put(*charge, value);
        // The tax's VAT that a sale adding the VAT on top charged its client comes back with the tax, on a type whose
        // prices include the VAT too: there it stands beside the goods, as it was paid.
        const bool included = bill_type->btype_usettc && Options().EnableVat && Fbill_vatstat == 0;
        FTableVatBesideGoods = included ? back.VatBeside : 0;
        AddTbInfo.bill_taxvatval = bill_type->btype_usevat && Fbill_vatstat == 0 ? back.Vat : FTableVatBesideGoods;
        FTableChargesMoved = RoundExt(FTableChargesMoved + postings.Moved());
        return;
    }

    Extended base = linesTotal - FLinesDiscount;
    if (!options.gettaxb4discount) {
        OtherAccountsList->CalcOtherAccounts();
        base -= FBillDiscount;
    }
    // A table is charged on what it sold: where the discount comes to more than the lines, on nothing. A tax below
    // nothing would stand on the discount's side of the postings, and be taken for a discount.
    base = std::max(base, Extended(0));
    if (options.TaxAccId != 0) {
        AddTbInfo.TaxValue = Round(base * AddTbInfo.TaxPer / 100);
        postings.Put(postings.Tax, AddTbInfo.TaxValue);
        AddTbInfo.bill_taxvatval = 0;
        if (bill_type->btype_usevat && options.UseVatForTax && Fbill_vatstat == 0 && options.VatTaxPer != 0) {
            AddTbInfo.bill_taxvatval = AddTbInfo.TaxValue * options.VatTaxPer / 100;
            AddTbInfo.bill_taxvatper = options.VatTaxPer;
        }
    }
    if (options.ClassTax != 0) {
        CalcClassTax(*this, base);
        postings.Put(postings.ClassTax, AddTbInfo.SectionTaxVal);
    }
    if (TB_ID != 0 && AddTbInfo.tb_Closedt.IsZero() && options.ResOverAcc != 0) {
        const bool kept = FKeptLateCharge && FKeptLateCharge->Table == TB_ID &&
                          FKeptLateCharge->Day == FMovement_Date.Date() &&
                          (!FKeptLateCharge->Typed || *FKeptLateCharge->Typed == AsTyped());
        AddTbInfo.orcst_tb = kept ? FKeptLateCharge->Charge : Round(OverCharge(*this));
        postings.Put(postings.OverCharge, AddTbInfo.orcst_tb);
    }
    FTableChargesMoved = RoundExt(FTableChargesMoved + postings.Moved());
}

void TBC_bill::KeepLateCharge(bool opening)
{
    if (TB_ID != 0)
        FKeptLateCharge = KeptLateCharge{TB_ID, FMovement_Date.Date(), AddTbInfo.orcst_tb,
                                         opening ? std::nullopt : std::optional(AsTyped())};
}

Extended TBC_bill::RoundBillVal(Tu_session& session, Extended billVal, const CashRounding& rounding)
{
    const TBc_Functions& functions = *session.Functions;
    const Extended value = functions.RoundVal(billVal);
    if (!rounding.BRounding || value < rounding.MinBillRoundVal || (rounding.BRoundOnlyCash && !rounding.Iscashbill))
        return billVal;

    Extended step = functions.RoundVal(rounding.BRoundValue);
    if (step == 0 || std::max(rounding.BillCurId, 1) != std::max(rounding.BillTypeCurId, 1))
        step = session.Connection->RunSelect(
            Sql("select cur_defroundval from currency where Cur_id = {}", rounding.BillCurId), 0.0L);
    if (step == 0)
        return billVal;

    // The quotient is rounded first: in binary, 0.3 / 0.1 falls just short of 3.
    const Extended below = std::trunc(RoundToDigits(value / step, -9)) * step;
    const Extended rest = functions.RoundValExt(value - below);
    if (rest == 0)
        return billVal;
    if (rounding.RoundTNearest ? rest <= functions.RoundValExt(step / 2) : rounding.BRoundToCust)
        return functions.RoundValExt(below);
    return rounding.RoundTNearest || rounding.RoundToCompany ? functions.RoundValExt(below + step) : billVal;
}

void TBC_bill::CheckBillRRouting()
{
    const TDC_bill_type& type = *bill_type;
    if (type.Bill_DisAcc_Acc == 0)
        return;
    const Extended value = FBillTotal - FBillRoundVal;
    SetBillRoundVal(0);
    const bool paidOnHandOver =
        FOperation_Kind == OperationKind::Delivery || FOperation_Kind == OperationKind::Collection;
    const Extended rounded = RoundBillVal(FSession, value,
                                          {.BRounding = type.BillRounding,
                                           .BRoundToCust = type.RoundToCust,
                                           .RoundToCompany = type.RoundToCompany,
                                           .RoundTNearest = type.RoundTonearest,
                                           .BRoundOnlyCash = type.RoundOnlyCash,
                                           .BRoundValue = type.BillRoundValue,
                                           .MinBillRoundVal = type.BillRoundMinValue,
                                           .BillTypeCurId = type.bt_defcurid,
                                           .Iscashbill = Fpay_type || paidOnHandOver,
                                           .BillCurId = FCur_Id});
    const Extended difference = RoundExt(rounded - value);
    if (difference == 0)
        return;
    if (Options().UseRoundAsDiscountInTTC && type.btype_usettc)
        AddDiscountToOtherAcc(GetBillDiscount4Vat({FBillTotal, FBillVat, type.btype_usevat, Fbill_vatstat},
                                                  CorrectDiscountVal4Tax(FSession, -difference, AddTbInfo)));
    else
        SetBillRoundVal(difference);
}

Extended TBC_bill::GetVatValForTTCMat(Tu_session& session, const IncludedVat& item)
{
    return item.UsePercent ? session.Functions->GetVatForItem(item.MatVal, item.VatPer, true)
                           : session.Functions->RoundValExt(item.UtEQual * item.MatQuna * item.MatVatFixedVal);
}

QList<VatRateTotal> TBC_bill::GetVatTotals() const
{
    QList<VatRateTotal> totals;
    if (!bill_type->btype_usevat && !bill_type->btype_usettc)
        return totals;
    for (const auto& line : *bill_detailsList) {
        if (line->bd_vatper() == 0)
            continue;
        const auto found = std::ranges::find(totals, line->bd_vatper(), &VatRateTotal::Percent);
        VatRateTotal& total = found != totals.end() ? *found : totals.emplace_back(VatRateTotal{line->bd_vatper()});
        total.Vat += line->bd_vatval();
        total.NetValue += line->NetPrice();
    }
    return totals;
}

Extended TBC_bill::GetBillDiscount4Vat(const BillVatShare& bill, Extended discount)
{
    if (!bill.UseVat || bill.VatIndex != 0 || bill.BillValue == 0)
        return discount;
    return discount - RoundToDigits(bill.VatValue * discount / bill.BillValue, -6);
}

Extended TBC_bill::CorrectDiscountVal4Tax(Tu_session& session, Extended discount, const AddTbInfoRec& table)
{
    if (session.Options->gettaxb4discount)
        return discount;
    return discount / SafeDivisor((table.TaxPer + table.SectionTaxPer) / 100 + 1);
}

Extended TBC_bill::BillTotalAmt(Extended specialTaxPer) const
{
    if (specialTaxPer == 0)
        return FBillDetialsTotalAmt;
    Extended quantity = 0;
    for (const auto& line : *bill_detailsList)
        if (line->Material_ID > 0 && !line->ProcessParent && line->bd_vatper() == specialTaxPer)
            quantity += line->UnitTotalAmount();
    return quantity;
}
