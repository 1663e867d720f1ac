#include "documents/parts/BillPayments.h"

#include "accounts/AccFunctions.h"
#include "accounts/AccountProcedures.h"
#include "accounts/papers/PaperNote.h"
#include "accounts/vouchers/Bond.h"
#include "core/sql/Fields.h"
#include "documents/Bill.h"
#include "platform/Exception.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

constexpr auto StoredFields = std::tuple{
    Field{"bp_type", &TPaymentType::pay_typeid},      Field{"pt_name", &TPaymentType::pay_typename},
    Field{"pt_type", &TPaymentType::pay_type},        Field{"bp_acc_id", &TPaymentType::Acc_id},
    Field{"bp_cardSn", &TPaymentType::CardSn},        Field{"pt_chargeaccid", &TPaymentType::ChargeAccid},
    Field{"bp_per", &TPaymentType::ChargePer},        Field{"bp_limit", &TPaymentType::ChargeLimit},
    Field{"bp_curid", &TPaymentType::Curid},          Field{"bp_cur_equal", &TPaymentType::CurEqual},
    Field{"Cur_Name", &TPaymentType::CurCode},        Field{"bp_expdate", &TPaymentType::CardExp},
    Field{"bp_cardowner", &TPaymentType::CardHolder}, Field{"bp_val", &TPaymentType::PayVal},
};

// Keyed by the names of the payment's members.
constexpr auto JsonFields = std::tuple{
    Field{"Fpay_typeid", &TPaymentType::pay_typeid}, Field{"Fpay_typename", &TPaymentType::pay_typename},
    Field{"Fpay_type", &TPaymentType::pay_type},     Field{"FAcc_id", &TPaymentType::Acc_id},
    Field{"FCardSn", &TPaymentType::CardSn},         Field{"FChargeAccid", &TPaymentType::ChargeAccid},
    Field{"FChargePer", &TPaymentType::ChargePer},   Field{"FChargeLimit", &TPaymentType::ChargeLimit},
    Field{"FCurid", &TPaymentType::Curid},           Field{"FCurEqual", &TPaymentType::CurEqual},
    Field{"FCurCode", &TPaymentType::CurCode},       Field{"FCardExp", &TPaymentType::CardExp},
    Field{"FCardHolder", &TPaymentType::CardHolder}, Field{"FPayVal", &TPaymentType::PayVal},
};

template <class Test>
int FirstIndex(const QList<TPaymentType>& payments, Test test)
{
    const auto found = std::ranges::find_if(payments, test);
    return found == payments.end() ? -1 : int(found - payments.begin());
}

}  // namespace

const TPaymentType& TBillPayments::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FList[index];
}

void TBillPayments::SetItems(const QList<TPaymentType>& payments)
{
    FList = payments;
    Changed();
}

void TBillPayments::SetPayVal(int index, Extended value)
{
    if (GetItem(index).PayVal == value)
        return;
    FList[index].PayVal = value;
    Changed();
}

void TBillPayments::Changed()
{
    if (!FBill)
        return;
    TotalPaid = CalcTotalPaid();
    FBill->UpdatePayment_Val(TotalPaid);
}

int TBillPayments::BillCurId() const
{
    return FBill ? FBill->cur_id() : FBillCurId;
}

Extended TBillPayments::BillCurEqual() const
{
    return FBill ? FBill->Cur_Equal() : FBillCurEqual;
}

Extended TBillPayments::BilTotal() const
{
    return FBill ? FBill->BillTotal() : FBilTotal;
}

void TBillPayments::SetCur(int billCurId, Extended billCurEqual)
{
    FBillCurId = billCurId;
    FBillCurEqual = billCurEqual;
    TotalPaid = CalcTotalPaid();
}

void TBillPayments::Clear(bool clearBillInfo)
{
    TotalPaid = 0;
    SetItems({});
    if (clearBillInfo) {
        SetCur(0, 0);
        FBilTotal = 0;
    }
}

void TBillPayments::Assgin(const TBillPayments& source)
{
    FBillCurId = source.BillCurId();
    FBillCurEqual = source.BillCurEqual();
    FBilTotal = source.BilTotal();
    TotalPaid = source.TotalPaid;
    SetItems(source.FList);
    if (FBill)
        FBill->CorrectCashPtArrPayment();
}

void TBillPayments::Delete(int index)
{
    if (index < Count()) {
        GetItem(index);
        FList.removeAt(index);
        Changed();
    }
    SetCur(BillCurId(), BillCurEqual());
}

void TBillPayments::AddRecord(const TPaymentType& payment, PaymentAdding how)
{
    const Extended counted = Counted(payment);
    const int index = how.SearchIfAlreadyAdded ? GetIndexOfPayment(payment, how.CheckPaymentSgin) : -1;
    if (index >= 0)
        FList[index].PayVal += payment.PayVal;
    else
        FList.append(payment);
    if (how.AddToTotalPaid)
        TotalPaid += counted;
    Changed();
}

void TBillPayments::AddingCashPayment(const PaymentCurrency& currency, Extended value, PaymentAdding how)
{
    if (std::exchange(how.AddToTotalPaid, false))
        TotalPaid += value;
    AddRecord({.Curid = currency.Id, .CurEqual = currency.Rate, .CurCode = currency.Code, .PayVal = value}, how);
}

bool TBillPayments::AddingPayTypePayment(int payTypeId, const PaymentCurrency& currency, Extended value,
                                         const PaymentCard& card)
{
    const TQuery type =
        FSession.Connection->Query(Sql(R"(select pt_name, pt_accid, pt_chargeaccid, pt_chargeper, pt_chargelimit
               from paytype
               where pt_id = {} and pt_type = {} {})",
                                       payTypeId, PaymentKind::Card, FSession.Functions->AddGeneralPayTypeCondtions()));
    if (type.IsEmpty())
        return false;
    AddRecord({.pay_typeid = payTypeId,
               .pay_typename = type["pt_name"].AsString(),
               .pay_type = PaymentKind::Card,
               .Acc_id = type["pt_accid"].AsInteger(),
               .CardSn = card.Number.trimmed(),
               .ChargeAccid = type["pt_chargeaccid"].AsInteger(),
               .ChargePer = type["pt_chargeper"].AsFloat(),
               .ChargeLimit = type["pt_chargelimit"].AsFloat(),
               .Curid = currency.Id,
               .CurEqual = currency.Rate,
               .CurCode = currency.Code,
               .CardExp = card.Expiry,
               .CardHolder = card.Holder,
               .PayVal = value});
    return true;
}

bool TBillPayments::AddPaymentToPt(const PaymentCurrency& billCurrency, Extended value)
{
    FBillCurId = billCurrency.Id;
    FBillCurEqual = billCurrency.Rate;
    if (!CheckPtChange(billCurrency.Id) || (FList.isEmpty() && value == 0))
        return false;
    if (value == 0)
        FList.clear();
    else if (FList.isEmpty())
        AddingCashPayment(billCurrency, value);
    else
        FList.first().PayVal = value;
    TotalPaid = value;
    Changed();
    return true;
}

bool TBillPayments::DecCashPaymentFromPtAt(int billCurId, Extended billCurEqual, Extended value)
{
    if (value == 0)
        return true;
    if (Count() != 1 || !FList.first().IsPlainCash() || FList.first().Curid != billCurId)
        return false;
    AddingCashPayment({billCurId, billCurEqual, FList.first().CurCode}, -value,
                      {.SearchIfAlreadyAdded = true, .AddToTotalPaid = true});
    return true;
}

void TBillPayments::CompressPayments(Extended billTotal)
{
    for (int index = Count() - 1; index > 0; --index) {
        const int first = FList[index].IsPlainCash() ? GetIndexOfPayment({.Curid = FList[index].Curid}, false) : index;
        if (first == index)
            continue;
        FList[first].PayVal += FList[index].PayVal;
        Delete(index);
    }
    if (Count() == 1 && FList.first().IsPlainCash() && FList.first().Curid == BillCurId() &&
        FSession.Functions->RoundVal(TotalPaid - billTotal) == 0)
        Clear();
}

Extended TBillPayments::InBillCurrency(const TPaymentType& payment) const
{
    if (payment.Curid == BillCurId())
        return payment.PayVal;
    return payment.PayVal * payment.CurEqual / (BillCurEqual() != 0 ? BillCurEqual() : 1);
}

Extended TBillPayments::Counted(const TPaymentType& payment) const
{
    return payment.Curid == BillCurId() ? payment.PayVal : FSession.Functions->RoundVal(InBillCurrency(payment));
}

Extended TBillPayments::CalcTotalPaid(bool justPositiveVal) const
{
    Extended total = 0;
    for (const TPaymentType& payment : FList)
        if (!justPositiveVal || payment.PayVal > 0)
            total += Counted(payment);
    return FSession.Functions->RoundVal(total);
}

Extended TBillPayments::CalcTotalReturn() const
{
    Extended total = 0;
    for (const TPaymentType& payment : FList)
        if (payment.PayVal < 0)
            total -= Counted(payment);
    return total;
}

Extended TBillPayments::ReCalcPtArrTotal()
{
    return TotalPaid = CalcTotalPaid();
}

Extended TBillPayments::GetTotalCash(int curId, Extended curEqual) const
{
    Extended total = 0;
    for (const TPaymentType& payment : FList)
        if (payment.pay_type == PaymentKind::Cash)
            total += payment.Curid == curId
                         ? payment.PayVal
                         : FSession.Functions->RoundVal(payment.PayVal * payment.CurEqual / curEqual);
    return total;
}

int TBillPayments::GetIndexOfPayment(const TPaymentType& like, bool checkSign) const
{
    return FirstIndex(FList, [&](const TPaymentType& payment) {
        return payment.pay_typeid == like.pay_typeid && payment.pay_type == like.pay_type &&
               payment.Curid == like.Curid && (like.CardSn.isEmpty() || payment.CardSn == like.CardSn) &&
               (!checkSign || (payment.PayVal > 0) == (like.PayVal > 0));
    });
}

int TBillPayments::GetPtArrHavepaperNoteIndex() const
{
    return FirstIndex(FList, [](const TPaymentType& payment) { return payment.pay_type == PaymentKind::PaperNote; });
}

bool TBillPayments::CheckIfAccExists(int accId) const
{
    return std::ranges::any_of(FList, [&](const TPaymentType& payment) { return payment.Acc_id == accId; });
}

bool TBillPayments::checkPtArrPapers() const
{
    // Two payments with one note must be covered together.
    QHash<QString, Extended> used;
    return std::ranges::all_of(FList, [&](const TPaymentType& payment) {
        return payment.pay_type != PaymentKind::PaperNote ||
               FSession.AccFunctions->GetPaperNOteRemainValByPnNumber(payment.CardSn) >=
                   FSession.Functions->RoundVal(used[payment.CardSn] += payment.PayVal);
    });
}

bool TBillPayments::CheckPtChange(int billCurId) const
{
    return FList.isEmpty() || (Count() == 1 && FList.first().Curid == billCurId);
}

void TBillPayments::LoadBillPayments(int billId, const PaymentCurrency& billCurrency, Extended paymentVal,
                                     const Sql& table)
{
    Clear();
    if (paymentVal == 0 || billId == 0)
        return;
    TotalPaid = paymentVal;
    FBillCurId = billCurrency.Id;
    FBillCurEqual = billCurrency.Rate;
    for (const Row& row : FSession.Connection->Query(Sql(R"(select {}
                                                            from {}
                                                            join paytype on paytype.pt_id = bp_type
                                                            join currency on currency.Cur_id = bp_curid
                                                            where bp_bill_id = {}
                                                            order by bp_id)",
                                                         FieldColumns(StoredFields), table, billId)))
        LoadFields(FList.emplace_back(), row, StoredFields);
    if (!FList.isEmpty())
        Changed();
}

int TBillPayments::insup_PtArr(OPerationMode mode, int billId, const Sql& table) const
{
    if (mode != MyInsert)
        FSession.Connection->Execute(Sql("delete from {} where bp_bill_id = {}", table, billId));
    int lastId = 0;
    for (const TPaymentType& payment : FList)
        lastId = InsertBillPaymentDet(*FSession.Connection,
                                      {.bp_bill_id = billId,
                                       .bp_val = payment.PayVal,
                                       .bp_curid = payment.Curid,
                                       .bp_cur_equal = payment.CurEqual,
                                       .bp_cardSn = payment.CardSn,
                                       .bp_expdate = payment.CardExp,
                                       .bp_cardowner = payment.CardHolder,
                                       .bp_type = payment.pay_typeid,
                                       .bp_per = payment.ChargePer,
                                       .bp_acc_id = payment.Acc_id,
                                       .bp_limit = payment.ChargeLimit},
                                      table);
    return lastId;
}

Extended TBillPayments::ChargeOf(const TPaymentType& payment) const
{
    if (payment.ChargeAccid == 0)
        return 0;
    const Extended charge = FSession.Functions->RoundVal(payment.ChargePer * payment.PayVal / 100);
    return payment.ChargeLimit > 0 ? std::min(charge, payment.ChargeLimit) : charge;
}

void TBillPayments::Generate_PtArrMoneyMoves(const PaymentPosting& bill, TDC_Bond& bond)
{
    if (TotalPaid == 0)
        return;
    PostingValues common{
        .Fmm_date = bill.BillDate.Date(), .Fmm_Rid = bill.Bill_rid, .Fmm_pr_level = bill.Bill_PreLevel};
    const auto post = [&](int account, Extended value, int against, int link) {
        TDc_Acc_moneymoves& posting = bond.Acc_moneymovesList.Add(common);
        posting.FMM_Acc_Id = account;
        posting.FMM_Val = value * bill.INoutBill;
        posting.Fmm_RAcc_id = against;
        posting.FMM_BD_ID = link;
    };

    Extended sum = 0;
    common.FMM_CC = bill.cost4client ? bill.CCid : 0;
    const int payer = bill.ClientAccId == 0 || bill.IsCash ? bill.PackageAcc : bill.ClientAccId;
    for (TPaymentType& payment : FList) {
        if (payment.Acc_id == 0 || (bill.IsCash && payment.pay_type == PaymentKind::Cash))
            payment.Acc_id = bill.CashAccid;
        sum += InBillCurrency(payment);
        common.FCur_Id = payment.Curid;
        common.FCur_Equal = payment.CurEqual;
        common.FMM_Note = payment.CardSn.isEmpty() ? QString() : FSession.Text(2140_tag) + " : " + payment.CardSn;
        post(payment.Acc_id, -payment.PayVal, payer, PaymentLink::Payment);
        if (const Extended charge = ChargeOf(payment); charge != 0) {
            post(payment.Acc_id, charge, payment.ChargeAccid, PaymentLink::Payment);
            post(payment.ChargeAccid, -charge, payment.Acc_id, PaymentLink::Charge);
        }
    }

    // The party is credited with what the bill shows paid, at the cent, and each payment is booked as it was taken: a
    // payment in another currency comes to a fraction of a cent beside that, which goes here with any difference of the
    // cent, not into the party's posting or the till's.
    const Extended difference = FSession.Functions->RoundValExt(sum - TotalPaid);
    if (FSession.Functions->RoundVal(sum) == 0 || difference == 0)
        return;
    common.FMM_CC = 0;
    common.FMM_Note.clear();
    common.FCur_Id = BillCurId();
    common.FCur_Equal = BillCurEqual();
    const int discountAccount = FSession.Options->DefDiscount;
    post(discountAccount != 0 ? discountAccount : bill.PackageAcc, difference, bill.CashAccid, PaymentLink::Difference);
}

QString TBillPayments::GetPaymentCap(Extended defVal) const
{
    return FSession.Functions->Format_price_thousand(FList.isEmpty() ? defVal : CalcTotalPaid(true));
}

QString TBillPayments::GetRemainCap(Extended defVal) const
{
    const TBc_Functions& functions = *FSession.Functions;
    if (FList.isEmpty())
        return functions.Format_price_thousand(defVal);
    QList<TPaymentType> change = FList;
    change.removeIf([](const TPaymentType& payment) { return payment.PayVal >= 0; });
    if (change.size() == 1 && change.first().Curid == BillCurId())
        return functions.Format_price_thousand(-change.first().PayVal);
    QStringList lines;
    for (const TPaymentType& payment : change)
        lines << functions.Format_price_thousand(-payment.PayVal) + u' ' + payment.CurCode;
    return lines.join(u'\n');
}

QString TBillPayments::GetPaymentTypeCap(bool cashBill) const
{
    return FSession.Text(cashBill ? 351_tag : 2135_tag);
}

QString TBillPayments::NameOf(const TPaymentType& payment) const
{
    switch (payment.pay_type) {
    case PaymentKind::PaperNote:
        return payment.pay_typename + u':' + payment.CardSn;
    case PaymentKind::Cash:
        return FSession.Text(351_tag);
    case PaymentKind::Card:
        return payment.pay_typename;
    }
    return {};
}

QString TBillPayments::GetPaymentDetTypeCap(PaymentCaption what, const TBillPayments* additional) const
{
    QString caption;
    for (const TPaymentType& payment : FList)
        if ((payment.PayVal <= 0 || what.GetPayments) && (payment.PayVal >= 0 || what.GetReturn))
            caption += FSession.Labelled(NameOf(payment), FSession.Functions->Format_price_thousand(payment.PayVal) +
                                                              u' ' + payment.CurCode) +
                       u'\n';
    if (additional && additional->Count() > 0)
        return (caption.isEmpty() ? caption : caption + u'\n') + additional->GetPaymentDetTypeCap(what);
    return what.CashBill && FList.isEmpty() ? FSession.Text(351_tag) : caption;
}

void TBillPayments::AddPaperNotePrintInfo(QStringList& lines, bool forDesign) const
{
    const int index = GetPtArrHavepaperNoteIndex();
    if (index < 0 && !forDesign)
        return;
    TBC_PaperNote note(FSession);
    if (index >= 0 && !FList[index].CardSn.isEmpty())
        note.LoadPaperByPnNummber(FList[index].CardSn);
    note.AddPrintPaperInfo(lines);
}

QJsonObject TPaymentType::ToJson() const
{
    return FieldsToJson(*this, JsonFields);
}
