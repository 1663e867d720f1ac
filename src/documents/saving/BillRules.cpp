// The rules that a bill must meet before it is saved, in the order in which they refuse.
#include "accounts/AccFunctions.h"
#include "accounts/papers/GetPaper.h"
#include "accounts/vouchers/BondRelations.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanGlobalProcs.h"
#include "documents/BillType.h"
#include "documents/lines/BillDetail.h"
#include "documents/offers/GroupOffers.h"
#include "documents/parts/BillOrigins.h"
#include "documents/parts/BillPayments.h"
#include "documents/parts/OtherAccounts.h"
#include "documents/queries/DelegateCollections.h"
#include "documents/saving/BillSaver.h"
#include "documents/saving/BillVoucher.h"
#include "server/sync/Ptp.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/Company.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"

class TBC_bill::Rules
{
public:
    Rules(TBC_bill& bill, BillChecking checking)
        : FBill(bill), FSession(bill.Session()), FOptions(bill.Options()), FType(*bill.bill_type), FChecking(checking),
          FIsEdit(bill.bill_id != 0), FGenerateBond(checking.AGenerateBond && FType.BType_Has_Bond)
    {
    }

    bool Pass()
    {
        RefuseIf(FIsEdit && FBill.LockOnEdit && !FBill.EditMode(), 1386, 3146_tag);
        // Before any question: what is asked about a bill that another has saved meanwhile is asked in vain.
        if (FIsEdit)
            FBill.RequireAsOpened();
        if (!FBill.CheckFigures())
            return false;
        RefuseIf(FBill.ReturnsUnderAnotherInsurer(), 1391, 10001_tag);
        if (!FBill.ReftransFer && !PassRulesOfEntry())
            return false;
        if (!PassBranches())
            return false;
        CheckAmountsAndAccounts();
        IntArray origins;
        if (FChecking.CheckRefAmount && FBill.MatchWithOrgin() && !FBill.CheckReturnedAmmounts(origins))
            return false;
        return FBill.CheckItems();
    }

private:
    template <class... Tags>
    void RefuseIf(bool broken, int code, Tags... tags) const
    {
        if (broken)
            FBill.ShowException(FSession.Text(tags...), code);
    }

    bool Ask(Tag question) const { return FBill.DialogMsg(FSession.Text(question), false); }
    bool IsCredit() const { return !FBill.pay_type(); }

    // These hold for what a person has entered, and not for the copies that the system makes.
    bool PassRulesOfEntry()
    {
        if (!PassHeader())
            return false;
        CheckRequiredValues();
        CheckPlacesAndParties();
        CheckReturnAgainstCreditBill();
        return FBill.ClientValidation(true) && PassPayments() && PassGoods() && FBill.MatGrouOfferList->CheckData() &&
               FBill.OtherAccountsList->CheckData();
    }

    bool PassHeader()
    {
        if (!FBill.BillCustomField->CheckCustomFieldsData(FBill.bill_id, FBill.BillCustomFieldsVal))
            return false;
        RefuseIf(FBill.Notes().size() > 255, 1377, 105_tag, 9131_tag);
        RefuseIf(FIsEdit && FBill.UsePos_bill() && FBill.bill_id <= FSession.StorFunctions->GetLastPosPOstedBill(),
                 1375, 4811_tag, 7685_tag);
        RefuseIf(!FType.IsInBill() && FOptions.GiftPerfromBill > 0 &&
                     FBill.RoundExt(FBill.BillDetialsTotalGift() - FBill.BillTotal() * FOptions.GiftPerfromBill / 100) >
                         0,
                 1369, 8651_tag);
        return FSession.Functions->CheckTransactionDate(FBill.Movement_Date(),
                                                        {.IsEditMode = FIsEdit,
                                                         .AOrginalDate = FBill.AMovement_Date,
                                                         .ADialogMsg = FBill.Callbacks().DialogMsg,
                                                         .ErrorCode = 1312,
                                                         .SubObject = {}});
    }

    void CheckRequiredValues()
    {
        const TDC_PaymentCondition& terms = *FBill.PaymentCondition;
        const int client = FBill.Client_ID();
        RefuseIf(FType.BType_enforce_cc && FBill.CC_ID() == 0, 1313, 2880_tag, 43_tag);
        RefuseIf(FType.BType_enforce_Rid && FBill.R_ID().trimmed().isEmpty(), 1314, 2880_tag, 107_tag);
        RefuseIf(FBill.cur_id() == 0, 1379, 2880_tag, 135_tag);
        RefuseIf(FType.BType_enforce_pc && terms.pc_type == 0 && terms.pc_count == 0, 1315, 2880_tag, 379_tag);
        RefuseIf(client == 0 && FSession.AccFunctions->CheckIFAccForClient(FBill.CashAcc()), 1316, 7184_tag);
        RefuseIf(FBill.GetClientPoints && client != 0 && FBill.ClientPoints() < 0 && FBill.ClientPointsVal() == 0, 1316,
                 3736_tag);
        RefuseIf(FType.BType_distinct_Rid &&
                     CheckRIDForBillISRepeated(
                         FSession, {FBill.R_ID(), FBill.IdElsewhere(), client, FType.BType_iO, FType.WorkasResturn}),
                 1317, 107_tag, 3124_tag);
        RefuseIf(FType.IsOutBill() && !FType.WorkasResturn &&
                     CheckDelExeccedBillLimts(FSession, {FBill.Del_id(), FBill.IdElsewhere(), IsCredit(),
                                                         FBill.BillTotal(), FBill.Payment_Val(), FBill.Cur_Equal()}),
                 1318, 8188_tag);
    }

    bool IsLockedStore(int store) const
    {
        return FOptions.LockMainStor && store != 0 &&
               FBill.Connection().RunSelect(Sql("select storage_Sons from storage where Storage_ID = {}", store), 0);
    }

    void CheckPlacesAndParties()
    {
        RefuseIf(IsLockedStore(FBill.StorId()), 1319, 3125_tag, 3126_tag);
        RefuseIf((FType.FIsExchange || FType.BType_iO == BillDirection::Transfer) && IsLockedStore(FBill.ToStorId()),
                 1320, 3125_tag, 3126_tag);
        RefuseIf(FSession.StorFunctions->CheckIfCcIsLocked(FBill.CC_ID()), 1321, 3125_tag, 3127_tag);
        RefuseIf(FType.BType_enforce_client && FBill.Client_ID() == 0, 1316, 2880_tag, 134_tag);
        RefuseIf(FType.BType_enforce_del && FBill.Del_id() == 0, 1322, 2880_tag, 190_tag);
    }

    void CheckReturnAgainstCreditBill()
    {
        const int origin = FGenerateBond ? BillSettledByReturn(FBill) : 0;
        if (origin == 0 || TDC_BondReleations::CheckAllowReturnBill(FSession,
                                                                    {origin, FBill.cur_id(), FBill.Cur_Equal(),
                                                                     FBill.TotalWithInsur() - FBill.Payment_Val(),
                                                                     FBill.ClientAccId()},
                                                                    FBill.Movement_Date(), FBill.Bill_Bonds_ID))
            return;
        if (FOptions.AutoLinkePayments && Ask(4663_tag))
            FBill.FAgreedRemovals.SettlementsOfVoucher = FBill.GetBillBondId(origin);
        else
            RefuseIf(true, 1387, 8848_tag);
    }

    bool PassPayments()
    {
        const TBc_AccFunctions& accounts = *FSession.AccFunctions;
        RefuseIf(IsCredit() && !accounts.CheckClientCurrencyValidation(FBill.CashAcc(), FBill.cur_id()), 1325,
                 4664_tag);
        // Found by its items only in bills in another currency, the bill is told so, not merely that it lacks one.
        RefuseIf(FType.BType_enforce_ref_use && FBill.BillOriginList->Count() == 0 &&
                     FBill.OriginsOnlyInAnotherCurrency(),
                 1329, 10000_tag);
        RefuseIf(FType.BType_enforce_ref_use && FBill.BillOriginList->Count() == 0, 1329, 2880_tag, 354_tag);
        if (FIsEdit && accounts.CheckIfThereIsPaymentOverBn(FBill.Bill_Bonds_ID) && !Ask(4663_tag))
            return false;
        RefuseIf(FIsEdit && !IsCredit() && FBill.IsTherePayment && FBill.BillTotalPayments() > 0, 1330, 4870_tag);
        if (!FIsEdit && !FSession.Functions->CheckLockDate(FBill.Movement_Date()))
            FBill.ShowException(FSession.Text(4812_tag) + u' ' + FSession.Functions->Date2Str(FOptions.AccFileLockDate),
                                1312);
        RefuseIf(!FBill.CheckVaildPaymentCondition(), 1332, 3128_tag);
        FBill.CheckBillRRouting();

        if (FIsEdit && !FBill.UsePos_bill() && FSession.StorFunctions->CheckIFBillMatsConfermity(FBill.bill_id)) {
            if (!Ask(4775_tag))
                return false;
            FBill.FAgreedRemovals.ConformityRows = true;
        }
        return FBill.CheckPtArrValidation() || FBill.ShowException(FSession.Text(3128_tag), 1332);
    }

    bool PassGoods()
    {
        if (!FSession.company->comp_AlternateDb) {
            const bool hasPrices = FGenerateBond || !FType.ISXchange();
            if ((hasPrices && !FBill.CheckMatPriceAmt()) || !FBill.CheckNegativeMatAmt())
                return false;
        }
        // The rounding may have changed the total since the client was first checked.
        return !FGenerateBond || !IsCredit() || FBill.ClientValidation(true);
    }

    bool PassBranches()
    {
        const TBC_branch& branch = *FSession.Branch;
        const int own = FBill.bill_brid();
        if (!branch.CheckTransActionOverBranch(own))
            return false;
        if (!branch.IsThereBranches())
            return true;
        RefuseIf(own != branch.br_id && !branch.CheckIfBranchHaveBillType(own, FBill.Bill_Type_ID()), 1327, 3125_tag);
        if (!FBill.ShowToBranch())
            return true;
        RefuseIf(branch.CheckIfbranchIsLocked(FBill.bill_tobrid()), 1328, 3125_tag, 4799_tag);
        RefuseIf(FSession.Ptp->HaveImportByBranchFilter && FIsEdit && FType.BType_brxchange &&
                     FBill.Connection().RunSelect(
                         Sql("select bill_tobrid from {} where Bill_ID = {}", FBill.GetBillTb(), FBill.bill_id), 0) !=
                         FBill.bill_tobrid(),
                 1328, 3125_tag);
        return true;
    }

    void CheckAmountsAndAccounts()
    {
        const bool lacksParty = FGenerateBond && FBill.CashAcc() == 0;
        RefuseIf(FBill.BillTotal() < 0, 1336, 3735_tag);
        RefuseIf(FBill.Payment_Val() > 0 && FOptions.CashAccId == 0, 1337, 3129_tag);
        RefuseIf(lacksParty && IsCredit(), 1338, 3130_tag);
        RefuseIf(FGenerateBond && FBill.PackageAcc() == 0, 1339, 3130_tag);
        RefuseIf(IsCredit() && FBill.Client_ID() == 0, 1340, 3131_tag);
        RefuseIf(lacksParty, 1338, 3130_tag);
        if (FChecking.ACheckHAveItems && FBill.BillDetialsTotalAmt() == 0)
            RefuseEmpty();

        if (FBill.ReftransFer || FOptions.MaxposDiscount == 0 || FType.IsInBill())
            return;
        const Extended percent =
            PercentOf(FBill.LinesTotalAsPriced(), FBill.LinesDiscountAsPriced() - FBill.BillDiscountAddTotal());
        RefuseIf(FBill.RoundExt(FBill.Round(percent) - FOptions.MaxposDiscount) > 0, 1361, 3136_tag, 372_tag);
    }

    // A bill whose lines have no quantity is told which line lacks it.
    void RefuseEmpty() const
    {
        for (TDc_bill_detail* line : FBill.bill_detailsList->Items())
            if (line->Material_ID > 0 && line->Amount() == 0) {
                FBill.ShowException(FBill.LineTitle(*line) + u' ' + FSession.Text(9540_tag), 1341, line);
                return;
            }
        FBill.ShowException(FSession.Text(3132_tag), 1341);
    }

    TBC_bill& FBill;
    Tu_session& FSession;
    const TBC_Options& FOptions;
    const TDC_bill_type& FType;
    const BillChecking FChecking;
    const bool FIsEdit;
    const bool FGenerateBond;
};

bool TBC_bill::CheckData(BillChecking checking)
{
    FSession.Functions->CheckReadOnlymod();
    if (bill_id == 0 && bill_type->BType_RefAutoLink)
        FindMaterialRefList();
    bill_detailsList->ErrorList.Clear();
    CalcBill();

    FAgreedRemovals = {.BillUuid = bill_uuid};
    auto withdrawConsent = qScopeGuard([this] { FAgreedRemovals = {}; });
    if (!Rules(*this, checking).Pass())
        return false;
    withdrawConsent.dismiss();
    return true;
}

bool TBC_bill::CheckVaildPaymentCondition()
{
    return !checkIfThereISPc(false) ||
           PaymentCondition->pc_type != (pay_type() ? PaymentRule::CreditOnly : PaymentRule::CashOnly);
}

bool TBC_bill::CheckPtArrValidation()
{
    CorrectCashPtArrPayment();
    // A paid part below nothing would pay the client out of the cash, as a receipt refuses too.
    if (!pay_type() && Round(Payment_Val()) < 0)
        return ShowException(FSession.Labelled(6354_tag, FSession.Text(9541_tag)), 1334);
    // Paid beyond its total, a credit bill would keep a remainder below nothing. With nothing paid, such a remainder is
    // a total below nothing, which the rules of the amounts refuse in their own words.
    if (!pay_type() && Round(Payment_Val()) != 0 && Round(Remain_Val()) < 0)
        return ShowException(FSession.Text(4713_tag), 1334);
    if (pay_type() && Payment_Val() != 0) {
        const Extended missing = Round(BillTotal()) - Round(Payment_Val());
        if (RoundExt(missing) != 0) {
            if (banklpayinfo->TotalPaid == 0)
                return ShowException(FSession.Text(4714_tag), 1335);
            return missing > 0 ? ShowException(FSession.Text(4712_tag), 1333)
                               : ShowException(FSession.Text(4713_tag), 1334);
        }
    }
    return std::ranges::all_of(*banklpayinfo, [this](const TPaymentType& payment) {
        return payment.pay_type != PaymentKind::PaperNote || PaperCollection(*this, payment)->CheckVaildData();
    });
}

bool TBC_bill::CheckIfTbBillEditable() const
{
    return ReftransFer || FSession.Ptp->CheckIfTableEditable("@Bill", Bill_Type_ID());
}

bool TBC_bill::CheckIFBillEffectCost(Tu_session& session, int direction, bool worksAsReturn)
{
    return IsPurchaceBill(direction, worksAsReturn) && (!worksAsReturn || session.Options->ReturnBuyEffectCost);
}

bool TBC_bill::CheckRIDForBillISRepeated(Tu_session& session, const ReferenceUse& use)
{
    // A purchase carries its supplier's number, which another supplier may use too.
    const bool isPurchase = IsPurchaceBill(use.Inout, use.WorkAsRturn);
    if (use.Rid.trimmed().isEmpty() || (isPurchase && use.clientId == 0))
        return false;
    const Sql purchases = "(WorkasResturn = 'N' and BType_iO = 1 or WorkasResturn = 'Y' and BType_iO = -1)";
    return session.Connection->CheckIfQueryHaveResult(
        Sql("select 1 from bill join bill_type on BType_ID = Bill_Type_ID where R_ID = {} and Bill_ID != {} {} limit 1",
            QuotedSqlStr(use.Rid), use.BillId,
            isPurchase ? Sql("and Client_ID = {} and {}", use.clientId, purchases) : Sql("and not {}", purchases)));
}

bool TBC_bill::CheckDelExeccedBillLimts(Tu_session& session, const DelegateSale& sale)
{
    if (!session.Options->PreventDelSellByExeccedLimit || sale.DelId == 0 || !sale.ISLaterBill)
        return false;
    Tconnection& connection = *session.Connection;
    const Extended limit =
        connection.RunSelect(Sql("select del_CreditBilllimit from delegate where del_ID = {}", sale.DelId), 0.0L);
    if (limit <= 0)
        return false;

    Extended open =
        sale.CurEqual * (sale.BillVal - sale.BillPaymentVal) +
        connection.RunSelect(Sql("select sum(Total * Cur_Equal) from bill where Bill_ID != {} and Del_id = {}",
                                 sale.ExceptBillId, sale.DelId),
                             0.0L);
    for (const Row& row : GetDelCollReport(
             session, {.DelId = sale.DelId, .GroupByAccountOnly = true, .ExcludedBillId = sale.ExceptBillId}))
        open -= row["DelCommVal"].AsFloat();
    return session.Functions->RoundVal(limit) < session.Functions->RoundVal(open);
}

bool TBC_bill::CheckEditAfterPrintPer(Tu_session& session, int billId, int tableId, const Sql& bills)
{
    constexpr int EditPrintedTableBills = 684;
    const bool locks = session.Options->User_LockTbAfterPrint ||
                       (tableId != 0 && !session.user->Check_privileges(EditPrintedTableBills));
    if (billId != 0 && locks &&
        session.Connection->RunSelect(Sql("select bill_printcount from {} where Bill_ID = {}", bills, billId), 0) > 0)
        session.Refuse(1403, 2924_tag);
    return true;
}
