// The extra postings of a bill: its discount and addition, taxes, freight and whatever else goes to an account of its
// own. Every change fires a bill event, and those that count for the totals recalculate the bill.
#pragma once

#include "platform/DateTime.h"
#include "platform/Numbers.h"

#include <QJsonObject>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

class Row;
class TDC_OtherAccountsList;
class TBC_bill;
class Tu_session;

// The MM_BD_ID of these postings in the bill's voucher; Rounding is also a bamm_origin.
namespace ExtraLink {
inline constexpr int ChangesCost = -1;
inline constexpr int KeepsCost = -50;
inline constexpr int Rounding = -5;
}  // namespace ExtraLink

// Bill events. Their sender is the posting, but for Cleared and the totals.
namespace PostingEvent {
enum : int
{
    Cleared = 91,
    Account,
    Currency,
    BasicRate,
    IsBasic,
    Rate,
    CostCentre,
    BasicValue,
    CounterAccount,
    ChangeCost,
    Credit,
    Debit,
    Date,
    Note,
    Added,
    Deleting,
    DebitTotal,
    CreditTotal,
    Total,
};
static_assert(Total == 109);
}  // namespace PostingEvent

// The sides of FindOtherAcc.
namespace PostingSide {
inline constexpr int Any = 0;
inline constexpr int Debit = 1;
inline constexpr int Credit = 2;
}  // namespace PostingSide

struct OtherAccountValues
{
    int AccId = 0;
    QString AccName = {};
    int ClientManipulateId = 0;
    // In the posting's currency. At most one of the two is not 0.
    Extended Madean = 0;
    Extended Daen = 0;
    int Curid = 0;  // 0: the bill's
    QString CurName = {};
    bool CurisBasic = false;
    Extended BasicCurRate = 0;
    Extended CurRate = 0;  // 0: BasicCurRate
    int CCid = 0;          // 0: the bill's
    QString CCName = {};
    int RAccid = 0;  // the counter account; 0: the bill's own party
    QString RAccName = {};
    int RClientManipulateId = 0;
    DateTime MM_Date = {};  // zero: the bill's
    bool ChangeCost = true;
    QString Note = {};
};

class TDC_OtherAccounts
{
public:
    explicit TDC_OtherAccounts(TDC_OtherAccountsList& list) : FOwner(list) {}
    Q_DISABLE_COPY_MOVE(TDC_OtherAccounts)

    const OtherAccountValues& Values() const { return F; }
    // Without events, and without moving the list's totals.
    void SetOtherAccVal(const OtherAccountValues& values) { F = values; }

    int AccId() const { return F.AccId; }
    const QString& AccName() const { return F.AccName; }
    int ClientManipulateId() const { return F.ClientManipulateId; }
    Extended Madean() const { return F.Madean; }
    Extended Daen() const { return F.Daen; }
    int Curid() const { return F.Curid; }
    const QString& CurName() const { return F.CurName; }
    bool CurisBasic() const { return F.CurisBasic; }
    Extended BasicCurRate() const { return F.BasicCurRate; }
    Extended CurRate() const { return F.CurRate; }
    // The rate that counts, for a posting with its own currency.
    Extended Rate() const { return F.CurRate != 0 ? F.CurRate : F.BasicCurRate; }
    // NOT a rate: the value in the basic currency, without sign; 0 without an own currency.
    Extended CurEqual() const;
    int CCid() const { return F.CCid; }
    const QString& CCName() const { return F.CCName; }
    int RAccid() const { return F.RAccid; }
    const QString& RAccName() const { return F.RAccName; }
    int RClientManipulateId() const { return F.RClientManipulateId; }
    DateTime MM_Date() const { return F.MM_Date; }
    bool ChangeCost() const { return F.ChangeCost; }
    const QString& Note() const { return F.Note; }

    void SetAccId(int accId);
    void SetMadean(Extended value);
    void SetDaen(Extended value);
    void SetValByPercent(Extended percent, bool setMadean);
    void SetCurid(int curId);
    void SetCurisBasic(bool isBasic);
    void SetBasicCurRate(Extended rate);
    void SetCurRate(Extended rate);
    // The rate follows.
    void SetCurEqual(Extended basicValue);
    void SetCCid(int ccId);
    void SetRAccid(int accId);
    // Only a posting with a counter account keeps a date.
    void SetMM_Date(DateTime date);
    void SetChangeCost(bool changes);
    void SetNote(const QString& note);
    void AdjustCurrencyEqualTODate();

    // Debit is positive. In the bill's currency, or with `toBasic` an own currency in the basic one.
    Extended GetValueInCur(bool toBasic = false) const;
    int GetCCForMM() const;
    int ObjectIndex() const;
    bool MayHaveOwnCurrency(int curId) const;
    QJsonObject ToJson() const;
    // The moment that its row in the side table was stored at, on the bill's day: the bill's date holds no time of
    // day, and a row of no date of its own keeps its own. Zero where it was not loaded so.
    DateTime StoredMoment() const { return FStoredMoment; }
    void KeepStoredMoment(DateTime moment) { FStoredMoment = moment; }

    bool FEnabelEvent = true;

private:
    friend class TDC_OtherAccountsList;

    template <class T>
    bool Change(T& field, const T& value, int event)
    {
        if (std::exchange(field, value) == value)
            return false;
        Fire(event);
        return true;
    }

    TBC_bill& Bill() const;
    Tu_session& Session() const;
    void Fire(int event);
    void SetSide(bool debit, Extended value);
    void AnnounceCurEqual(Extended before);

    TDC_OtherAccountsList& FOwner;
    OtherAccountValues F;
    DateTime FStoredMoment;
};

struct OtherAccountsLoad
{
    bool FillBillOtherAccs = true;
    bool JustReload = false;  // into another bill, whose own postings stay
    bool FillFromPOsBill = false;
};

// A reference to a posting holds until that posting is deleted.
class TDC_OtherAccountsList
{
public:
    TDC_OtherAccountsList(Tu_session& session, TBC_bill& bill) : FSession(session), FBill(bill) {}
    Q_DISABLE_COPY_MOVE(TDC_OtherAccountsList)

    int Count() const { return int(FList.size()); }
    TDC_OtherAccounts& GetItem(int index) const { return *FList.at(index); }
    int IndexOf(const TDC_OtherAccounts* posting) const;
    // Over pointers: for (const auto& posting : list) posting->AccId()
    auto begin() const { return FList.begin(); }
    auto end() const { return FList.end(); }

    TDC_OtherAccounts& Add(const OtherAccountValues& values);
    TDC_OtherAccounts& Add(bool executeAddEvent, const TDC_OtherAccounts* insertBefore = nullptr);
    void AddBillTypeAccounts();
    void Delete(int index, bool executeDeleteEvent);
    void Delete(const TDC_OtherAccounts& posting);
    void Clear(bool executeEvent = false);

    // In the bill's currency.
    Extended MadeanTotal() const { return FMadeanTotal; }
    Extended DaenTotal() const { return FDaenTotal; }
    Extended Total() const { return FMadeanTotal - FDaenTotal; }
    // Works out the totals and hands them to the bill.
    void CalcOtherAccounts();
    Extended GetNoCostEffectTotal() const;
    // The debit and the credit that CalcOtherAccounts hands the bill, as the postings stand.
    std::pair<Extended, Extended> SideTotals() const;
    bool HasValues() const;

    // A value of 0 matches any.
    TDC_OtherAccounts* FindOtherAcc(int accId, Extended value, int side) const;
    int ResolveMoneyMoveCC(int ccId) const;
    // The own dates. False when the person declines one; one that is not allowed raises 1384.
    bool CheckData() const;

    // For a new date, and a new currency, of the bill.
    void AdjustCurEqualsToBillDate();
    void ResetCurrenciesToBill();

    // From the bill's voucher, else from the side table; with them the rounding and the accounts of production lines.
    // `header` has Bill_Bonds_ID, BType_iO, cc_id, Cur_Id and Cur_Equal.
    void LoadOtherAccounts(int billId, const Row& header, OtherAccountsLoad how = {});
    QJsonObject ToJson() const;

    bool loadAccDefaultCurrency = false;  // choosing an account also chooses its currency
    bool FCalcOtherAcc = false;           // CalcOtherAccounts is running

private:
    friend class TDC_OtherAccounts;

    void SetTotals(Extended debit, Extended credit);

    Tu_session& FSession;
    TBC_bill& FBill;
    std::vector<std::unique_ptr<TDC_OtherAccounts>> FList;
    Extended FMadeanTotal = 0;
    Extended FDaenTotal = 0;
};
