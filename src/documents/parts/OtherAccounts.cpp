#include "documents/parts/OtherAccounts.h"

#include "accounts/AccFunctions.h"
#include "core/sql/Fields.h"
#include "documents/Bill.h"
#include "documents/BillType.h"
#include "documents/parts/ProcessAccounts.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

#include <QJsonArray>
#include <QScopedValueRollback>

namespace {

constexpr int BasicCurrency = 1;
constexpr int ClientAccountType = 2;

struct AccountCard
{
    QString Name;
    int Currency = 0;
    int ClientRecord = 0;
};

std::optional<AccountCard> ReadAccount(Tu_session& session, int id)
{
    const TQuery row =
        session.Connection->Query(Sql("select {} as Acc_Name, cur_id, Acc_Type from acc_account where acc_id = {}",
                                      session.NameColumn("Acc_Name", "Acc_EName"), id));
    if (row.IsEmpty())
        return std::nullopt;
    const bool isClient = row["Acc_Type"].AsInteger() == ClientAccountType;
    return AccountCard{row["Acc_Name"].AsString(), row["cur_id"].AsInteger(),
                       isClient ? session.AccFunctions->GetClientManipulateId(0, id) : 0};
}

struct Sides
{
    void Add(Extended value) { (value > 0 ? Debit : Credit) += std::abs(value); }

    Extended Debit = 0;
    Extended Credit = 0;
};

// Keyed by the names of a posting's members.
using Values = OtherAccountValues;
constexpr auto PostingJsonFields = std::tuple{
    Field{"FAccId", &Values::AccId},
    Field{"FAccName", &Values::AccName},
    Field{"FCurid", &Values::Curid},
    Field{"FCurName", &Values::CurName},
    Field{"FBasicCurRate", &Values::BasicCurRate},
    Field{"FCurisBasic", &Values::CurisBasic},
    Field{"FCurRate", &Values::CurRate},
    Field{"FCCid", &Values::CCid},
    Field{"FCCName", &Values::CCName},
    Field{"FRAccid", &Values::RAccid},
    Field{"FRAccName", &Values::RAccName},
    Field{"FMM_Date", &Values::MM_Date},
    Field{"FChangeCost", &Values::ChangeCost},
    Field{"FNote", &Values::Note},
    Field{"FDaen", &Values::Daen},
    Field{"FMadean", &Values::Madean},
    Field{"FClientManipulateId", &Values::ClientManipulateId},
    Field{"FRClientManipulateId", &Values::RClientManipulateId},
};

constexpr auto ProcessAccountJsonFields = std::tuple{
    Field{"AccId", &TDC_ProcessAccount::AccId},
    Field{"Acc_ClientId", &TDC_ProcessAccount::Acc_ClientId},
    Field{"AccName", &TDC_ProcessAccount::AccName},
    Field{"AccValue", &TDC_ProcessAccount::AccValue},
    Field{"AccNote", &TDC_ProcessAccount::AccNote},
    Field{"CC_ID", &TDC_ProcessAccount::CC_ID},
    Field{"Acc_ClientName", &TDC_ProcessAccount::Acc_ClientName},
};

// A posting with a counter account stands on both sides.
Sides SumSides(const TDC_OtherAccountsList& postings, bool withCostChanges)
{
    Sides sides;
    for (const auto& posting : postings) {
        if (posting->AccId() <= 0)
            continue;
        const Extended value = posting->GetValueInCur();
        if (withCostChanges || !posting->ChangeCost())
            sides.Add(value);
        if (posting->RAccid() != 0)
            sides.Add(-value);
    }
    return sides;
}

}  // namespace

TBC_bill& TDC_OtherAccounts::Bill() const
{
    return FOwner.FBill;
}

Tu_session& TDC_OtherAccounts::Session() const
{
    return FOwner.FSession;
}

void TDC_OtherAccounts::Fire(int event)
{
    if (FEnabelEvent)
        Bill().DoBillEvent(this, event);
}

void TDC_OtherAccounts::SetAccId(int accId)
{
    if (accId == F.AccId)
        return;
    if (const auto card = accId == 0 ? AccountCard() : ReadAccount(Session(), accId)) {
        F.AccId = accId;
        F.AccName = card->Name;
        F.ClientManipulateId = card->ClientRecord;
        if (accId != 0 && FOwner.loadAccDefaultCurrency && card->Currency != Bill().cur_id())
            SetCurid(card->Currency);
    }
    Fire(PostingEvent::Account);
    // Only a posting with an account counts.
    if (GetValueInCur() != 0)
        Bill().CalcBill();
}

void TDC_OtherAccounts::SetRAccid(int accId)
{
    if (accId == F.RAccid)
        return;
    const CalcBracket bracket(Bill());
    F.RAccid = accId;
    if (accId == 0)
        SetMM_Date({});
    const AccountCard card = ReadAccount(Session(), accId).value_or(AccountCard());
    F.RAccName = card.Name;
    F.RClientManipulateId = card.ClientRecord;
    Fire(PostingEvent::CounterAccount);
}

void TDC_OtherAccounts::SetMadean(Extended value)
{
    SetSide(true, value);
}

void TDC_OtherAccounts::SetDaen(Extended value)
{
    SetSide(false, value);
}

void TDC_OtherAccounts::SetSide(bool debit, Extended value)
{
    Extended& side = debit ? F.Madean : F.Daen;
    if (side == value)
        return;
    const CalcBracket bracket(Bill());
    const Extended before = CurEqual();
    const Extended growth = std::abs(value) - std::abs(side);
    FOwner.SetTotals(FOwner.MadeanTotal() + (debit ? growth : 0), FOwner.DaenTotal() + (debit ? 0 : growth));
    side = value;
    if (value != 0)
        SetSide(!debit, 0);
    AnnounceCurEqual(before);
    Fire(debit ? PostingEvent::Debit : PostingEvent::Credit);
}

void TDC_OtherAccounts::SetValByPercent(Extended percent, bool setMadean)
{
    Extended base = Bill().BillDetialsTotal();
    if (Session().Options->CalcBillDiscountFrmBillTotal) {
        base = Bill().BillTotal();
        for (int index = ObjectIndex(); index < FOwner.Count(); ++index)
            base -= FOwner.GetItem(index).GetValueInCur() * Bill().bill_type->BType_iO;
    }
    SetSide(setMadean, Bill().Round(percent * base / 100));
}

bool TDC_OtherAccounts::MayHaveOwnCurrency(int curId) const
{
    return curId != Bill().cur_id() || F.RAccid != 0;
}

void TDC_OtherAccounts::SetCurid(int curId)
{
    if (curId == F.Curid)
        return;
    const CalcBracket bracket(Bill());
    const Extended before = CurEqual();
    F.Curid = MayHaveOwnCurrency(curId) ? curId : 0;
    // Without such a currency the row reads as empty.
    const TQuery currency = Session().AccFunctions->GetCurrencyInfo(F.Curid, Bill().Movement_Date());
    const Extended rate = currency["Cur_Equal"].AsFloat();
    F.CurName = currency["Cur_Name"].AsString();
    SetBasicCurRate(rate);
    SetCurisBasic(currency["IsBasic"].AsBoolean());
    Change(F.CurRate, rate, PostingEvent::Rate);
    AnnounceCurEqual(before);
    Fire(PostingEvent::Currency);
}

void TDC_OtherAccounts::SetCurisBasic(bool isBasic)
{
    Change(F.CurisBasic, isBasic, PostingEvent::IsBasic);
}

void TDC_OtherAccounts::SetBasicCurRate(Extended rate)
{
    Change(F.BasicCurRate, rate, PostingEvent::BasicRate);
}

void TDC_OtherAccounts::SetCurRate(Extended rate)
{
    if (rate == F.CurRate)
        return;
    const CalcBracket bracket(Bill());
    const Extended before = CurEqual();
    if (F.Curid != BasicCurrency)
        F.CurRate = rate;
    AnnounceCurEqual(before);
    Fire(PostingEvent::Rate);
}

Extended TDC_OtherAccounts::CurEqual() const
{
    return F.Curid == 0 ? 0 : std::abs(GetValueInCur(true));
}

void TDC_OtherAccounts::SetCurEqual(Extended basicValue)
{
    const Extended before = CurEqual();
    if (basicValue == before)
        return;
    if (const Extended value = F.Madean + F.Daen; F.Curid != 0 && value != 0 && basicValue != 0)
        SetCurRate(basicValue / value);
    // A refusal is reported too, so that the screen shows the value that was kept.
    if (CurEqual() == before)
        Fire(PostingEvent::BasicValue);
}

void TDC_OtherAccounts::AnnounceCurEqual(Extended before)
{
    if (CurEqual() != before)
        Fire(PostingEvent::BasicValue);
}

void TDC_OtherAccounts::AdjustCurrencyEqualTODate()
{
    if (F.Curid > 0)
        SetCurRate(
            Session().AccFunctions->GetCurEqual(F.Curid, F.MM_Date != DateTime() ? F.MM_Date : Bill().Movement_Date()));
}

void TDC_OtherAccounts::SetCCid(int ccId)
{
    if (ccId == F.CCid)
        return;
    F.CCName = Session().AccFunctions->Getccname(ccId);
    Change(F.CCid, ccId, PostingEvent::CostCentre);
}

void TDC_OtherAccounts::SetMM_Date(DateTime date)
{
    if (date == F.MM_Date)
        return;
    F.MM_Date = F.RAccid != 0 ? date : DateTime();
    AdjustCurrencyEqualTODate();
    Fire(PostingEvent::Date);
}

void TDC_OtherAccounts::SetChangeCost(bool changes)
{
    if (Change(F.ChangeCost, changes, PostingEvent::ChangeCost))
        Bill().CalcBill();
}

void TDC_OtherAccounts::SetNote(const QString& note)
{
    Change(F.Note, note.trimmed(), PostingEvent::Note);
}

Extended TDC_OtherAccounts::GetValueInCur(bool toBasic) const
{
    const Extended value = F.Madean != 0 ? F.Madean : -F.Daen;
    if (F.Curid == 0)
        return value;
    return value * Rate() / (toBasic || Bill().Cur_Equal() == 0 ? 1 : Bill().Cur_Equal());
}

int TDC_OtherAccounts::GetCCForMM() const
{
    return FOwner.ResolveMoneyMoveCC(F.CCid);
}

int TDC_OtherAccounts::ObjectIndex() const
{
    return FOwner.IndexOf(this);
}

int TDC_OtherAccountsList::IndexOf(const TDC_OtherAccounts* posting) const
{
    const auto found = std::ranges::find_if(FList, [&](const auto& item) { return item.get() == posting; });
    return found == FList.end() ? -1 : int(found - FList.begin());
}

TDC_OtherAccounts& TDC_OtherAccountsList::Add(const OtherAccountValues& values)
{
    TDC_OtherAccounts& posting = Add(false);
    posting.SetOtherAccVal(values);
    return posting;
}

TDC_OtherAccounts& TDC_OtherAccountsList::Add(bool executeAddEvent, const TDC_OtherAccounts* insertBefore)
{
    const int index = IndexOf(insertBefore);
    TDC_OtherAccounts& posting =
        **FList.insert(index < 0 ? FList.end() : FList.begin() + index, std::make_unique<TDC_OtherAccounts>(*this));
    if (executeAddEvent)
        posting.Fire(PostingEvent::Added);
    return posting;
}

void TDC_OtherAccountsList::AddBillTypeAccounts()
{
    for (const TDc_bill_account& account : FBill.bill_type->bill_accounts)
        Add(false).SetAccId(account.acc_id);
}

void TDC_OtherAccountsList::Delete(int index, bool executeDeleteEvent)
{
    TDC_OtherAccounts& posting = GetItem(index);
    const CalcBracket bracket(FBill);
    if (executeDeleteEvent)
        posting.Fire(PostingEvent::Deleting);
    std::erase_if(FList, [&](const auto& item) { return item.get() == &posting; });
}

void TDC_OtherAccountsList::Delete(const TDC_OtherAccounts& posting)
{
    if (const int index = IndexOf(&posting); index >= 0)
        Delete(index, false);
}

void TDC_OtherAccountsList::Clear(bool executeEvent)
{
    FList.clear();
    FMadeanTotal = FDaenTotal = 0;
    if (executeEvent)
        FBill.FireBillEvent(PostingEvent::Cleared);
}

void TDC_OtherAccountsList::SetTotals(Extended debit, Extended credit)
{
    const auto change = [&](Extended& total, Extended value, int event) {
        if (std::exchange(total, value) == value)
            return;
        FBill.FireBillEvent(event);
        FBill.FireBillEvent(PostingEvent::Total);
    };
    change(FMadeanTotal, debit, PostingEvent::DebitTotal);
    change(FDaenTotal, credit, PostingEvent::CreditTotal);
}

void TDC_OtherAccountsList::CalcOtherAccounts()
{
    const QScopedValueRollback running(FCalcOtherAcc, true);
    const Sides sides = SumSides(*this, true);
    SetTotals(sides.Debit, sides.Credit);
    FBill.SetBreifAccVal(sides.Debit, sides.Credit);
}

std::pair<Extended, Extended> TDC_OtherAccountsList::SideTotals() const
{
    const Sides sides = SumSides(*this, true);
    return {sides.Debit, sides.Credit};
}

Extended TDC_OtherAccountsList::GetNoCostEffectTotal() const
{
    const Sides sides = SumSides(*this, false);
    return sides.Debit - sides.Credit;
}

bool TDC_OtherAccountsList::HasValues() const
{
    return std::ranges::any_of(FList, [](const auto& posting) { return posting->GetValueInCur() != 0; });
}

TDC_OtherAccounts* TDC_OtherAccountsList::FindOtherAcc(int accId, Extended value, int side) const
{
    for (const auto& posting : FList) {
        const bool onSide = side == PostingSide::Any || (side == PostingSide::Debit && posting->Daen() == 0) ||
                            (side == PostingSide::Credit && posting->Madean() == 0);
        if (posting->AccId() == accId && onSide &&
            (value == 0 || FBill.Round(value) == FBill.Round(posting->Madean() + posting->Daen())))
            return posting.get();
    }
    return nullptr;
}

int TDC_OtherAccountsList::ResolveMoneyMoveCC(int ccId) const
{
    return ccId > 0 ? ccId : FBill.GoodsCostCentre(FBill.CC_ID());
}

bool TDC_OtherAccountsList::CheckData() const
{
    return std::ranges::all_of(FList, [&](const auto& posting) {
        const DateTime date = posting->MM_Date();
        return date == DateTime() || posting->AccId() == 0 || posting->RAccid() == 0 ||
               FSession.Functions->CheckTransactionDate(date, {.IsEditMode = FBill.bill_id != 0,
                                                               .AOrginalDate = date,
                                                               .ADialogMsg = FBill.Callbacks().DialogMsg,
                                                               .ErrorCode = 1384,
                                                               .SubObject = posting.get()});
    });
}

void TDC_OtherAccountsList::AdjustCurEqualsToBillDate()
{
    // By index, because each change recalculates the bill, which may add or remove postings.
    for (int index = 0; index < Count(); ++index)
        if (GetItem(index).MM_Date() == DateTime())
            GetItem(index).AdjustCurrencyEqualTODate();
}

void TDC_OtherAccountsList::ResetCurrenciesToBill()
{
    for (int index = 0; index < Count(); ++index)
        if (GetItem(index).RAccid() == 0)
            GetItem(index).SetCurid(0);
}

QJsonObject TDC_OtherAccounts::ToJson() const
{
    QJsonObject json = FieldsToJson(F, PostingJsonFields);
    json["FEnabelEvent"] = FEnabelEvent;
    json["FCurEqual"] = ToJsonValue(CurEqual());
    return json;
}

QJsonObject TDC_OtherAccountsList::ToJson() const
{
    QJsonArray postings;
    for (const auto& posting : FList)
        postings << posting->ToJson();
    return {{"FList", postings},
            {"FloadAccDefaultCurrency", loadAccDefaultCurrency},
            {"FMadeanTotal", ToJsonValue(FMadeanTotal)},
            {"FDaenTotal", ToJsonValue(FDaenTotal)},
            {"FTotal", ToJsonValue(Total())},
            {"FCalcOtherAcc", FCalcOtherAcc}};
}

QJsonObject TDC_ProcessAccountsList::ToJson() const
{
    QJsonArray accounts;
    for (const TDC_ProcessAccount& account : *this)
        accounts << FieldsToJson(account, ProcessAccountJsonFields);
    return {{"FList", accounts}};
}
