// The rules that each line of a bill must meet by itself, and those on its price.
#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanGlobalProcs.h"
#include "documents/BillType.h"
#include "documents/lines/BillDetail.h"
#include "documents/saving/LineFindings.h"
#include "platform/Pictures.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"

namespace {

class LineRules
{
public:
    explicit LineRules(TBC_bill& bill)
        : FBill(bill), FSession(bill.Session()), FOptions(bill.Options()), FType(*bill.bill_type), FExpiring(bill),
          FMovesStock((FType.BType_Has_Store || (FType.btype_usestockres && !FType.IsInBill())) &&
                      !(FType.IsOutBill() && FType.WorkasResturn))
    {
    }

    bool Pass()
    {
        FBill.bill_detailsList->ErrorList.Clear();
        for (TDc_bill_detail* line : FBill.bill_detailsList->Items()) {
            if (line->Material_ID < 1) {
                if (!line->Material_AName.isEmpty())
                    FBill.Delete(*line);
            } else if (!Pass(*line)) {
                return false;
            }
        }
        if (FBill.ReftransFer)
            return true;
        return PreventsExpired() ? FExpiring.Refuse(1331) : FExpiring.Confirm();
    }

private:
    bool Pass(TDc_bill_detail& line)
    {
        const bool entered = !FBill.ReftransFer;
        return (!entered || PassEntry(line)) && PassExpiry(line) && PassSerial(line) &&
               (!entered || PassSellPrice(line)) && PassStores(line) &&
               (!entered || FType.IsInBill() || PassDiscounts(line));
    }

    bool Refuse(TDc_bill_detail& line, int code, const QString& message) const
    {
        return !FBill.ReftransFer && FBill.ShowException(message, code, &line);
    }

    // The separators before the name differ from rule to rule.
    bool RefuseMissing(TDc_bill_detail& line, int code, Tag what, const QString& beforeName) const
    {
        return Refuse(line, code, FSession.Text(2880_tag, what) + beforeName + line.Material_AName);
    }

    bool HasFraction(Extended amount) const { return FBill.RoundExt(amount - std::round(amount)) != 0; }

    bool PassEntry(TDc_bill_detail& line) const
    {
        if (line.Acc_Notes().size() > 255)
            return Refuse(line, 1378, FSession.Text(105_tag, 9131_tag));
        if (line.TotalAmount() <= 0)
            return Refuse(line, 1347, FBill.LineTitle(line) + u' ' + FSession.Text(9540_tag));
        if (!PassSpecifications(line) ||
            !FBill.BillDetCustomField->CheckCustomFieldsData(FBill.bill_id, line.BdDetailsFieldsVal,
                                                             {.AltenatKeyField = "Bill_ID", .SubObject = &line}))
            return false;
        if (FOptions.PreventCommaForQty && (HasFraction(line.UnitAmount()) || HasFraction(line.UnitGift()))) {
            const bool quantity = HasFraction(line.UnitAmount());
            return Refuse(line, quantity ? 1373 : 1374,
                          FBill.LineTitle(line) + u' ' + FSession.Text(quantity ? 9548_tag : 9549_tag));
        }
        return true;
    }

    bool PassSpecifications(TDc_bill_detail& line) const
    {
        if (!FOptions.EnabelMultiItemSpecification)
            return true;
        const std::array<std::tuple<bool, bool, Tag>, SpecSection::Specifications> sections{{
            {FOptions.ThereISColor && FType.BType_enforce_Color && line.material_forcecolor, FOptions.GroupRefColor,
             556_tag},
            {FOptions.ThereISSize && FType.BType_enforce_Size && line.material_forcesize, FOptions.GroupRefSize,
             557_tag},
            {FOptions.ThereISSource && FType.BType_enforce_Source && line.material_forcesource, FOptions.GroupRefSource,
             253_tag},
            {FOptions.ThereISPercent && FType.BType_enforce_Percent && line.material_forcepercent,
             FOptions.GroupRefPercent, 558_tag},
        }};
        for (int section = 0; section < SpecSection::Specifications; ++section) {
            const auto& [enforced, matchedByReferences, name] = sections[section];
            if (enforced && (matchedByReferences || !FType.btype_usestockres) && line.Spec()[section] == 0)
                return Refuse(line, 1348 + section, FSession.Text(2880_tag, name));
        }
        return true;
    }

    bool PreventsExpired() const { return FType.IsInBill() ? FOptions.buyPrevBillExpMats : FOptions.PrevBillExpMats; }

    bool PassExpiry(TDc_bill_detail& line)
    {
        if (!line.Material_HasExpiredDate || !FMovesStock)
            return true;
        if (line.Expire_Date().IsZero())
            return RefuseMissing(line, 1352, 3179_tag, ": ");
        const bool incoming = FType.IsInBill();
        if (FType.ISXchange() ||
            !(PreventsExpired() || (incoming ? FOptions.buyAlertBillExpMat : FOptions.AlertBillExpMat)))
            return true;
        if (FToday.IsZero())
            FToday = FBill.bill_id != 0 ? FBill.Movement_Date() : FBill.Connection().NowServer();
        if (FToday.DaysTo(line.Expire_Date()) < (incoming ? FOptions.buyExpireDAyesCount : FOptions.ExpireDAyesCount))
            FExpiring.AddOfMaterial(line, LineErrorGroup::Expiry, 1352, FSession.Text(3135_tag));
        return true;
    }

    bool PassSerial(TDc_bill_detail& line) const
    {
        if (!line.material_hassn || !line.m_sn().trimmed().isEmpty())
            return true;
        if (FOptions.AutoGenerateMatSn && FType.IsBuy() && (FBill.bill_id == 0 || line.Bill_Detail_ID == 0)) {
            line.DoSetm_sn(FBill.Connection().RunSelect("select cast(uuid_short() as char)", "1"));
            return true;
        }
        const bool isPurchase = TBC_bill::IsPurchaceBill(FType.BType_iO, FType.WorkasResturn);
        const bool forced = FType.FIsExchange ? line.material_sn_forceonin && line.material_sn_forceonout
                            : isPurchase      ? line.material_sn_forceonin
                                              : line.material_sn_forceonout;
        return !forced || !FMovesStock || RefuseMissing(line, 1353, 248_tag, FSession.LabelSeparator());
    }

    bool RecordsSellPrice() const
    {
        return FOptions.SetSnPriceFromBuyBills && (FType.BType_Has_Store || FType.BType_Has_Bond) &&
               (TBC_bill::IsPurchaceBill(FType.BType_iO, FType.WorkasResturn) || FType.BType_brxchange ||
                FType.BType_exchange);
    }

    bool PassSellPrice(TDc_bill_detail& line) const
    {
        if (!line.material_hassn || !RecordsSellPrice() || FBill.RoundExt(line.costprice() - line.bd_sellprice()) <= 0)
            return true;
        const QString warning = FSession.Text(4836_tag);
        return FBill.DialogMsg(warning + ": " + line.Material_AName + "\n" + FSession.Text(3137_tag), false) ||
               Refuse(line, 1355, warning);
    }

    bool PassStores(TDc_bill_detail& line) const
    {
        if ((FType.BType_Has_Store || FType.btype_usestockres || FType.BType_enforce_Sotr) && line.Stor_Id() == 0 &&
            !line.SetMatDefaultStor())
            return RefuseMissing(line, 1356, 185_tag, FSession.LabelSeparator());
        if (FType.ISXchange() && FType.BType_Has_Store && (line.ToStor_Id() == 0 || line.ToStor_Id() == line.Stor_Id()))
            return RefuseMissing(line, line.ToStor_Id() == 0 ? 1357 : 1358, 188_tag, FSession.LabelSeparator());
        return true;
    }

    bool PassDiscounts(TDc_bill_detail& line) const
    {
        for (const auto& [percent, limit, code] : {std::tuple{line.bd_dicountper(), FOptions.MaxposDiscount, 1359},
                                                   std::tuple{line.bd_dicountper2(), FOptions.MaxposDiscount2, 1360}}) {
            if (limit != 0 && FBill.RoundExt(percent - limit) > 0)
                return Refuse(line, code, FSession.Text(3136_tag, 3133_tag) + u' ' + line.Material_AName);
        }
        if (!FOptions.posEnableAlarms || line.Mat_Gift() <= 0)
            return true;
        const IdList groups = IdList::Parse(FOptions.GiftsGroups);
        return groups.isEmpty() ||
               FBill.Connection().CheckIfQueryHaveResult(
                   Sql("select 1 from mat_group_det where mat_ID = {} and mg_ID in {}", line.Material_ID, groups)) ||
               Refuse(line, 1370, FSession.Text(8652_tag));
    }

    TBC_bill& FBill;
    Tu_session& FSession;
    const TBC_Options& FOptions;
    const TDC_bill_type& FType;
    LineFindings FExpiring;
    const bool FMovesStock;
    DateTime FToday;
};

constexpr int PriceErrorCode = 1354;

PriceBasis BasisOf(const TDc_bill_detail& line)
{
    return {line.Unit_ID(), line.Bill().cur_id(), line.Bill().Cur_Equal(), line.ut_equal()};
}

Extended PriceOfKind(const TDc_bill_detail& line, int kind)
{
    const TBC_bill& bill = line.Bill();
    const int own = bill.IdElsewhere();
    return bill.Session().StorFunctions->GetMatPriceWithPS(kind, line.Key(), BasisOf(line),
                                                           {.requestAmt = line.UnitAmount(),
                                                            .Uptodate = bill.Movement_Date(),
                                                            .ClientId = bill.Client_ID(),
                                                            .IgnorPricePrivilage = true,
                                                            .IgnorBillId = own,
                                                            .CurrentBillId = own,
                                                            .CurrentBillMOvementDAta = bill.Movement_Date()});
}

bool IsBelowSellingLimit(const TDc_bill_detail& line)
{
    const TBC_bill& bill = line.Bill();
    const int kind = bill.Options().User_HaveSellLimitIndex;
    Extended limit = PriceOfKind(line, kind);
    if (const Extended margin = bill.Options().User_LimitMargin; margin != 0)
        limit = bill.Round(limit + limit * margin / 100);
    // The selling prices of the card include the VAT when the type's prices do.
    const bool withVat =
        bill.bill_type->btype_usettc && kind != PriceKind::Buy && TBc_StorFunctions::CheckIfStandardPr(kind);
    const Extended price = line.costprice() + (withVat ? line.bd_vatval() / SafeDivisor(line.UnitAmount()) : 0);
    return bill.RoundExt(limit) > bill.RoundExt(price);
}

Extended CostOfGoods(const TDc_bill_detail& line)
{
    if (line.Is_Process) {
        Extended cost = 0;
        for (const auto& component : line.ProcessDetails)
            cost += component->Material_ID > 0 ? CostOfGoods(*component) : 0;
        return cost;
    }
    const TBC_bill& bill = line.Bill();
    const TBc_StorFunctions& stock = *bill.Session().StorFunctions;
    if (bill.MustCalcContinuousinv_Price())
        return line.UnitAmount() * PriceOfKind(line, bill.Continuousinv_PriceId());
    if (const int own = bill.IdElsewhere(); own != 0)
        return line.UnitAmount() *
               stock.GetLAstCostBuyPRiceBeforeBill(line.Key(), BasisOf(line), {own, bill.Movement_Date()}, false);
    return line.UnitAmount() * stock.GetMatCostPrice(line.Key(), BasisOf(line)).Cost;
}

void FindLoss(TDc_bill_detail& line, LineFindings& losses)
{
    const TBC_bill& bill = line.Bill();
    const Tu_session& session = bill.Session();
    const Extended least = CostOfGoods(line) * (1 + bill.Options().ProfitPercentage / 100);
    const Extended shortfall = bill.Round(least) - bill.Round(line.UnitAmount() * line.costprice());
    if (shortfall <= 0)
        return;
    QString text = session.Text(4778_tag) + u' ' + line.Material_AName + u' ';
    if (bill.Options().Alterbillprice && session.user->Check_privileges(Privilege::ShowCostPrices))
        text += session.Text(4779_tag) + u' ' + session.Functions->Format_price_thousand(least / line.UnitAmount()) +
                u' ' + session.Text(4780_tag) + u' ' + session.Functions->Format_price_thousand(shortfall);
    else
        text += session.Text(4781_tag);
    losses.Add(line, {LineErrorGroup::Price, PriceErrorCode, text}, text);
}

}  // namespace

bool TBC_bill::CheckItems()
{
    return LineRules(*this).Pass();
}

bool TBC_bill::CheckFigures() const
{
    const auto shown = [](int decimals) {
        return std::pair{LargestExactFigure(decimals), LargestExactFigureText(decimals)};
    };
    const auto [quantities, largestQuantity] = shown(Options().COUNT_AFTER_COMMA_COUNT);
    const auto [amounts, largestAmount] = shown(Options().COUNT_AFTER_COMMA_PRICE);
    for (TDc_bill_detail* line : bill_detailsList->Items()) {
        if (line->Material_ID < 1)
            continue;
        const auto refuse = [&](Tag what, const QString& largest) {
            return ShowException(LineTitle(*line) + u' ' + FSession.Text(what) + u' ' + largest, 1388, line);
        };
        if (std::max(std::fabs(line->TotalAmount()), std::fabs(line->UnitAmount())) > quantities)
            return refuse(9580_tag, largestQuantity);
        if (std::fabs(line->Price()) > amounts)
            return refuse(9581_tag, largestAmount);
        if (std::fabs(line->TotalPrice()) > amounts)
            return refuse(9582_tag, largestAmount);
    }
    for (const Extended total : {BillDetialsTotal(), BillTotal(), TotalWithInsur()})
        if (std::fabs(total) > amounts)
            return ShowException(FSession.Text(9583_tag) + u' ' + largestAmount, 1388);
    if (std::fabs(Payment_Val()) > amounts)
        return ShowException(FSession.Text(6354_tag) + ": " + FSession.Text(9586_tag) + u' ' + largestAmount, 1388);
    // Each is posted as it is, also where the two cancel out in the total.
    for (const auto& [value, what] : {std::pair{BillDiscount(), 361_tag}, std::pair{BillAdd(), 375_tag}})
        if (std::fabs(value) > amounts)
            return ShowException(FSession.Text(what) + ": " + FSession.Text(9586_tag) + u' ' + largestAmount, 1388);
    return true;
}

QString TBC_bill::LineTitle(const TDc_bill_detail& line) const
{
    return FSession.Text(3430_tag) + u' ' + QString::number(bill_detailsList->IndexOf(&line) + 1) + " (" +
           line.Material_AName + u')';
}

bool TBC_bill::CheckMatPriceAmt(const TDc_bill_detail* specialItem)
{
    if (bill_type->IsInBill() || bill_type->WorkasResturn)
        return true;
    const TBC_Options& options = Options();
    LineFindings tooCheap(*this, specialItem);
    QList<TDc_bill_detail*> lines = bill_detailsList->Items();
    lines.removeIf([&](const TDc_bill_detail* line) { return !tooCheap.Concerns(*line) || line->Amount() == 0; });

    for (TDc_bill_detail* line : lines) {
        const QString& name = line->Material_AName;
        if (options.User_HaveSellLimit && line->Amount() > 0 && IsBelowSellingLimit(*line))
            tooCheap.Add(*line, {LineErrorGroup::Price, PriceErrorCode, FSession.Text(4497_tag, 4776_tag)},
                         FSession.Text(4497_tag) + u' ' + name + u' ' + FSession.Text(4776_tag));
        if (options.User_PreventZeroSales && line->Amount() > 0 && line->Price() == 0)
            tooCheap.Add(*line, {LineErrorGroup::Price, PriceErrorCode, FSession.Text(4777_tag)},
                         FSession.Text(4777_tag) + u' ' + name);
    }
    if (!tooCheap.Refuse(1342))
        return false;

    if (!options.PreventLossSell && !(options.Alterbillprice && FCallbacks.DialogMsg))
        return true;
    LineFindings losses(*this, specialItem);
    for (TDc_bill_detail* line : lines)
        FindLoss(*line, losses);
    return options.PreventLossSell ? losses.Refuse(1343) : losses.Confirm();
}
