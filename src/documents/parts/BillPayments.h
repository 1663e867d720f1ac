// What was paid with a bill, in its parts: cash in any currency, cards and paper notes, and the change handed back.
// With a bill attached, every change is reported to it as its paid value.
#pragma once

#include "core/QorvanGlobalTypes.h"
#include "core/sql/Sql.h"

#include <QJsonObject>

class TDC_Bond;
class TBC_bill;
class Tu_session;

// Values of paytype.pt_type.
namespace PaymentKind {
inline constexpr int PaperNote = -1;
inline constexpr int Cash = 0;
inline constexpr int Card = 1;
}  // namespace PaymentKind

// The MM_BD_ID of the postings of payments.
namespace PaymentLink {
inline constexpr int Charge = -51;
inline constexpr int Payment = -52;
inline constexpr int Difference = -55;
}  // namespace PaymentLink

struct PaymentCurrency
{
    int Id = 1;
    Extended Rate = 1;
    QString Code = {};
};

struct TPaymentType
{
    static constexpr int CashPayType = 1;

    int pay_typeid = CashPayType;
    QString pay_typename = QStringLiteral("Cash");
    int pay_type = PaymentKind::Cash;
    int Acc_id = 0;       // 0: the bill's cash account
    QString CardSn = {};  // or the number of the paper note
    int ChargeAccid = 0;
    Extended ChargePer = 0;
    Extended ChargeLimit = 0;  // 0: none
    int Curid = 1;
    Extended CurEqual = 1;
    QString CurCode = {};
    DateTime CardExp = {};
    QString CardHolder = {};
    Extended PayVal = 0;  // in its own currency; negative for change

    bool IsPlainCash() const { return pay_typeid == CashPayType && pay_type == PaymentKind::Cash; }
    QJsonObject ToJson() const;
    bool operator==(const TPaymentType&) const = default;
};

struct PaymentAdding
{
    bool SearchIfAlreadyAdded = false;  // a like payment takes the value
    bool AddToTotalPaid = false;        // matters only without a bill
    bool CheckPaymentSgin = true;       // change never merges with a payment
};

struct PaymentCard
{
    QString Number = {};
    DateTime Expiry = {};
    QString Holder = {};
};

// What the postings of the payments take from their bill.
struct PaymentPosting
{
    int INoutBill = -1;
    int CCid = 0;
    bool cost4client = false;
    DateTime BillDate = {};
    QString Bill_rid = {};
    int PackageAcc = 0;
    int Bill_PreLevel = 0;
    int CashAccid = 0;
    int ClientAccId = 0;
    bool IsCash = false;
};

struct PaymentCaption
{
    bool CashBill = false;
    bool GetPayments = true;
    bool GetReturn = true;
};

class TBillPayments
{
public:
    explicit TBillPayments(Tu_session& session, TBC_bill* bill = nullptr) : FSession(session), FBill(bill) {}
    Q_DISABLE_COPY_MOVE(TBillPayments)

    int Count() const { return int(FList.size()); }
    const TPaymentType& GetItem(int index) const;  // raises for an index that is out of range
    const QList<TPaymentType>& Items() const { return FList; }
    auto begin() const { return FList.begin(); }
    auto end() const { return FList.end(); }
    // Replaces all payments, as after a rollback.
    void SetItems(const QList<TPaymentType>& payments);
    void SetPayVal(int index, Extended value);

    // The bill's, when there is one.
    int BillCurId() const;
    Extended BillCurEqual() const;
    Extended BilTotal() const;
    void SetCur(int billCurId, Extended billCurEqual);
    void SetBilTotal(Extended total) { FBilTotal = total; }

    void Clear(bool clearBillInfo = false);
    void Assgin(const TBillPayments& source);
    void Delete(int index);
    void AddRecord(const TPaymentType& payment, PaymentAdding how = {});
    void AddingCashPayment(const PaymentCurrency& currency, Extended value, PaymentAdding how = {});
    // False for a pay type that is no card, or not the user's.
    bool AddingPayTypePayment(int payTypeId, const PaymentCurrency& currency, Extended value,
                              const PaymentCard& card = {});
    // Makes the value the one payment; false when there are several, or one in another currency.
    bool AddPaymentToPt(const PaymentCurrency& billCurrency, Extended value);
    // Hands change back from a sole cash payment in that currency.
    bool DecCashPaymentFromPtAt(int billCurId, Extended billCurEqual, Extended value);
    // Merges the cash of each currency. A bill paid exactly in cash of its own currency keeps no payment.
    void CompressPayments(Extended billTotal);

    // In the bill's currency.
    Extended CalcTotalPaid(bool justPositiveVal = false) const;
    Extended CalcTotalReturn() const;
    Extended ReCalcPtArrTotal();
    Extended GetTotalCash(int curId, Extended curEqual) const;

    // The first of the same pay type, kind and currency, and of the same card if one is named; or -1.
    int GetIndexOfPayment(const TPaymentType& like, bool checkSign) const;
    int GetPtArrHavepaperNoteIndex() const;
    bool ChecIfPtArrHavepaperNote() const { return GetPtArrHavepaperNoteIndex() >= 0; }
    bool CheckIfPaymentHasPt() const { return ChecIfPtArrHavepaperNote(); }
    bool CheckIfAccExists(int accId) const;
    // Whether enough is left of every paper note.
    bool checkPtArrPapers() const;
    // Whether one value in that currency can stand for the payments.
    bool CheckPtChange(int billCurId) const;

    // Reads nothing for a paid value of 0.
    void LoadBillPayments(int billId, const PaymentCurrency& billCurrency, Extended paymentVal, const Sql& table);
    // Answers the id of the last row.
    int insup_PtArr(OPerationMode mode, int billId, const Sql& table = "bill_paymentsdet") const;
    // A payment without an account of its own keeps the cash account that it is given here.
    void Generate_PtArrMoneyMoves(const PaymentPosting& bill, TDC_Bond& bond);

    QString GetPaymentCap(Extended defVal) const;
    QString GetRemainCap(Extended defVal) const;
    QString GetPaymentTypeCap(bool cashBill) const;
    QString GetPaymentDetTypeCap(PaymentCaption what, const TBillPayments* additional = nullptr) const;
    void AddPaperNotePrintInfo(QStringList& lines, bool forDesign) const;

    Extended TotalPaid = 0;

private:
    void Changed();
    Extended InBillCurrency(const TPaymentType& payment) const;
    Extended Counted(const TPaymentType& payment) const;
    Extended ChargeOf(const TPaymentType& payment) const;
    QString NameOf(const TPaymentType& payment) const;

    Tu_session& FSession;
    TBC_bill* FBill;
    QList<TPaymentType> FList;
    int FBillCurId = 0;
    Extended FBillCurEqual = 0;
    Extended FBilTotal = 0;
};
