// Whether the stock allows a bill: negative quantities, serial numbers, and the limits of a material or a dish.
#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanGlobalProcs.h"
#include "documents/BillType.h"
#include "documents/lines/BillDetail.h"
#include "documents/saving/LineFindings.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

constexpr int StockDigits = -4;

// What all the lines of one lot move together, in base units.
struct Lot
{
    TDc_bill_detail* Line;
    Extended Quantity = 0;
    QMap<QString, Extended> Serials = {};
};

class StockRules
{
public:
    StockRules(TBC_bill& bill, const StockChecking& checking)
        : FBill(bill), FSession(bill.Session()), FStock(*FSession.StorFunctions), FChecking(checking),
          FNegatives(bill, checking.ASpecialItem), FUnavailable(FNegatives), FLimits(FNegatives)
    {
        const TBC_Options& options = bill.Options();
        const TDC_bill_type& type = *bill.bill_type;
        FHoldsStock = type.BType_Has_Store || type.btype_usestockres;
        const bool issues = FHoldsStock && type.IsOutBill();
        FSerialsMustExist = issues && checking.CheckSn && options.PreventNegSnSell;
        FSerialsMustBeNew = FHoldsStock && type.IsInBill() && checking.CheckSn && options.UniqSn;
        FPrevents = issues && (options.PreventNegSell || options.User_PreventNegSal);
        FWatchesNegatives = FPrevents || (issues && options.AlertNegSell && bill.Callbacks().DialogMsg);
    }

    bool Pass()
    {
        if (!WatchesEveryLot() && !FChecking.CheckLimitExceed)
            return true;
        Collect(*FBill.bill_detailsList);
        if (FLots.isEmpty())
            return true;
        FExceptions = FBill.getstorBillId();
        for (const Lot& lot : FLots) {
            CheckQuantity(lot);
            CheckDishLimit(lot);
            if (!CheckSerials(lot))
                return false;
        }
        return (FPrevents ? FNegatives.Refuse(1345) : FNegatives.Confirm()) && FUnavailable.Refuse(1346) &&
               FLimits.Confirm();
    }

private:
    bool WatchesEveryLot() const
    {
        return FSerialsMustExist || FSerialsMustBeNew || FWatchesNegatives ||
               (FChecking.CheckResturantLimit && FHoldsStock);
    }

    static bool HasLimits(const TDc_bill_detail& line) { return line.Material_Min != line.Material_Max; }

    // Without manufacturing, a recipe takes its components out of the stock.
    void Collect(const TDc_bill_detailsList& lines)
    {
        for (TDc_bill_detail* line : lines.Items()) {
            if (line->Is_Process && !FBill.Options().DEF_HASManf)
                Collect(line->ProcessDetails);
            else if (IsConcerned(*line) && (WatchesEveryLot() || HasLimits(*line)))
                AddToLot(*line);
        }
    }

    bool IsConcerned(const TDc_bill_detail& line) const
    {
        return FNegatives.Concerns(line) ||
               (line.Material_ID > 0 && line.ProcessParent && FNegatives.Concerns(*line.ProcessParent));
    }

    void AddToLot(TDc_bill_detail& line)
    {
        const auto found =
            std::ranges::find_if(FLots, [&](const Lot& lot) { return LineFindings::IsSameLot(*lot.Line, line); });
        Lot& lot = found != FLots.end() ? *found : FLots.emplace_back(Lot{&line});
        lot.Quantity += line.TotalAmount();
        if (line.material_hassn && !line.m_sn().trimmed().isEmpty())
            lot.Serials[line.m_sn().trimmed()] += line.TotalAmount();
    }

    void CheckQuantity(const Lot& lot)
    {
        TDc_bill_detail& line = *lot.Line;
        const bool watchesLimits = FChecking.CheckLimitExceed && HasLimits(line);
        if (!FWatchesNegatives && !watchesLimits)
            return;
        const bool issues = FBill.bill_type->IsOutBill();
        const Extended held = FStock.Material_Amount_In_Storage(line.Key(), FExceptions);
        const Extended left = RoundToDigits(held + (issues ? -lot.Quantity : lot.Quantity), StockDigits);

        if (watchesLimits && (issues ? line.Material_Min != 0 && left < line.Material_Min
                                     : line.Material_Max != 0 && left > line.Material_Max)) {
            const QString text = FSession.Text(issues ? 3099_tag : 3100_tag);
            FLimits.Add(line, {LineErrorGroup::Amount, 1372, text}, line.Material_AName + u' ' + text);
        }
        if (FWatchesNegatives && left < 0)
            FNegatives.AddOfMaterial(line, LineErrorGroup::Amount, 1345,
                                     FSession.Text(4715_tag) + " (" + AvailableText(line, held) + ')');
    }

    // What the store holds, in the line's unit when it has one.
    QString AvailableText(const TDc_bill_detail& line, Extended held) const
    {
        const bool inUnit = line.ut_equal() > 0 && !line.Ut_Name().trimmed().isEmpty();
        const Extended amount = RoundToDigits(inUnit ? held / line.ut_equal() : held, StockDigits);
        return FSession.Labelled(3772_tag, FloatToStr(std::max(amount, 0.0L)) +
                                               (inUnit ? u' ' + line.Ut_Name().trimmed() : QString()));
    }

    void CheckDishLimit(const Lot& lot)
    {
        if (!FChecking.CheckResturantLimit)
            return;
        const std::optional<Extended> left = FStock.GetResturantMatLimit(lot.Line->Material_ID, FExceptions);
        if (left && RoundToDigits(*left - lot.Quantity, StockDigits) < 0)
            FUnavailable.AddOfMaterial(*lot.Line, LineErrorGroup::Amount, 1345, FSession.Text(4715_tag));
    }

    bool CheckSerials(const Lot& lot)
    {
        if (!FSerialsMustExist && !FSerialsMustBeNew)
            return true;
        StockKey key = lot.Line->Key();
        if (FSerialsMustBeNew)
            key.Store = 0;
        for (const auto& [serial, quantity] : lot.Serials.asKeyValueRange()) {
            key.Serial = serial;
            const Extended held = FStock.GetSnAmount(key, FExceptions);
            const QString named = FSession.Text(248_tag) + u' ' + serial + u' ';
            if (FSerialsMustExist && RoundToDigits(held - quantity, StockDigits) < 0)
                FUnavailable.AddOfMaterial(*lot.Line, LineErrorGroup::Amount, 1346, named + FSession.Text(3048_tag));
            if (FSerialsMustBeNew && FSession.Functions->RoundCount(held + quantity) > 1) {
                LineFindings repeated(FBill, FChecking.ASpecialItem);
                repeated.AddOfMaterial(*lot.Line, LineErrorGroup::Amount, 1346, named + FSession.Text(3124_tag));
                return repeated.Refuse(1344);
            }
        }
        return true;
    }

    TBC_bill& FBill;
    Tu_session& FSession;
    const TBc_StorFunctions& FStock;
    const StockChecking FChecking;
    LineFindings FNegatives;
    LineFindings FUnavailable;
    LineFindings FLimits;
    bool FHoldsStock;
    bool FSerialsMustExist;
    bool FSerialsMustBeNew;
    bool FPrevents;
    bool FWatchesNegatives;
    IdList FExceptions;
    QList<Lot> FLots;
};

}  // namespace

bool TBC_bill::CheckNegativeMatAmt(const StockChecking& checking)
{
    return StockRules(*this, checking).Pass();
}
