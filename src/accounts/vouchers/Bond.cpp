// The voucher in memory: loading, its balance and its checks.
#include "accounts/vouchers/Bond.h"

#include "accounts/AccFunctions.h"
#include "accounts/papers/MultiPaper.h"
#include "accounts/types/BondType.h"
#include "accounts/types/PaperNoteType.h"
#include "accounts/vouchers/BondFields.h"
#include "server/EditingList.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"

#include <cmath>
#include <map>

namespace {

constexpr int LongestNote = 250;

// Values of acc_alertdirc: the side on which an account's maximum is watched.
constexpr int WatchesDebit = 0, WatchesCredit = 1;

struct BondTypeCache
{
    QString SessionCashId;
    std::map<int, TDC_bond_type> Types;
};

BondTypeCache& TypeCache()
{
    static BondTypeCache cache;
    return cache;
}

}  // namespace

TDC_Bond::TDC_Bond(Tu_session& session, bool filterCustomFieldsByType)
    : BondCustomField(std::make_unique<TCustomField>(session)),
      BnDetailsCustomField(std::make_unique<TCustomField>(session)),
      bond_type(std::make_unique<TDC_bond_type>(session)), MutiPaper(std::make_unique<TDc_MutiPaper>(session)),
      FSession(session), FFilterCustomFieldsByType(filterCustomFieldsByType)
{
    BnDetailsCustomField->GetCustomFieldForCard(CustomCard::MoneyMove);
    LoadBondCustomFields();
}

TDC_Bond::~TDC_Bond()
{
    if (LockOnEdit)
        FSession.EditingList->Delete(LockedRecord::Voucher, this);
}

Tconnection& TDC_Bond::Connection() const
{
    return *FSession.Connection;
}

void TDC_Bond::Clear()
{
    VoucherHeader::operator=({});
    bn_isposted = true;
    Acc_moneymovesList.Clear();
    MutiPaper->Clear();
    InitForRepeatBond();
    BondCustomField->SetCustomFieldsDefaluts(BondCustomFieldsVal);
}

void TDC_Bond::InitForRepeatBond()
{
    Bn_Id = Bn_OrginId = bn_extref1 = bn_extref2 = 0;
    Bn_Origin = 0;
    Bn_Orgin2 = VoucherOrigin::None;
    Bn_Date = Bn_CTime = Connection().NowServer();
    Bn_UserId = FSession.user->UserID;
    bn_uuid = FSession.Functions->GetNewUuid(true);
    for (TDc_Acc_moneymoves& line : Acc_moneymovesList)
        line.Setmm_date(Bn_Date);
}

void TDC_Bond::AdjustCurEqualToDate()
{
    Cur_Equal = FSession.AccFunctions->GetCurEqual(Cur_Id, Bn_Date);
    for (TDc_Acc_moneymoves& line : Acc_moneymovesList)
        line.FCur_Equal =
            line.FCur_Id == Cur_Id ? Cur_Equal : FSession.AccFunctions->GetCurEqual(line.FCur_Id, line.mm_date());
}

void TDC_Bond::Set_acc_bonds_Variables(const VoucherHeader& header, int bondTypeId)
{
    VoucherHeader::operator=(header);
    SetBond_Type_ID(bondTypeId);
}

void TDC_Bond::SetBond_Type_ID(int typeId)
{
    if (typeId == FBond_Type_ID)
        return;
    FBond_Type_ID = typeId;
    bond_type->LoadBondType(typeId, true);
    if (typeId == 0)
        bond_type->WorkAsGeneralBn = true;
    MutiPaper->SetPaperTypeId(bond_type->Bntype_Pntid);
    LoadBondCustomFields();
}

bool TDC_Bond::LoadVatAccs() const
{
    return FLoadVatAccs || !bond_type->bn_usevat;
}

void TDC_Bond::RequireAsOpened(Meant meant) const
{
    if ((LockOnEdit || FUnconfirmedStamps.Any()) && Bn_Id != 0)
        RequireUnchanged(FSession, VoucherStamps, Bn_Id, OpenedStamp, FUnconfirmedStamps, meant);
}

void TDC_Bond::SetEditMode(bool editing)
{
    if (editing == FEditMode)
        return;
    if (LockOnEdit)
        FSession.EditingList->Hold(LockedRecord::Voucher, bn_uuid, this, editing);
    FEditMode = editing;
}

void TDC_Bond::LoadBondCustomFields()
{
    CustomFieldSelection selection;
    if (FBond_Type_ID != 0 && FFilterCustomFieldsByType)
        selection.SpecialFieldsIds = TCustomField::ParseFieldIds(bond_type->Bntype_customfields);
    BondCustomField->GetCustomFieldForCard(CustomCard::Bond, selection);
    BondCustomFieldsVal.resize(BondCustomField->Count);
}

bool TDC_Bond::LoadBondHeader(int id)
{
    Clear();
    const TQuery row = Connection().Query(Sql("select * from acc_bonds where Bn_Id = {}", id));
    if (row.IsEmpty())
        return false;
    LoadFields(*this, row, BondFields::All);
    OpenedStamp = ReadChangeStamp(Connection(), VoucherStamps, Bn_Id);
    SetBond_Type_ID(row["Bond_Type_ID"].AsInteger());
    BondCustomField->FillCustomFieldsArrayFrmQry(BondCustomFieldsVal, row);
    return true;
}

bool TDC_Bond::LoadBond(int id)
{
    if (!LoadBondHeader(id))
        return false;
    MutiPaper->LoadMultiPn(PaperOrigin::Voucher, Bn_Id);
    LoadBondDetaild(Bn_Id);
    SetEditMode(false);
    return true;
}

Extended TDC_Bond::ValueInBondCurrency(const PostingValues& line) const
{
    return line.FCur_Equal == Cur_Equal ? line.FMM_Val : line.FMM_Val * line.FCur_Equal / Cur_Equal;
}

Extended TDC_Bond::GetBonddef() const
{
    Extended difference = 0;
    for (const TDc_Acc_moneymoves& line : Acc_moneymovesList) {
        if (line.FMM_Acc_Id > 0)
            difference += ValueInBondCurrency(line);
    }
    return difference;
}

bool TDC_Bond::CorrectDiff()
{
    const TDc_Functions& functions = *FSession.Functions;
    const Extended excess = GetBonddef();
    if (!std::isfinite(excess))
        return false;
    if (functions.RoundValExt(excess) == 0)
        return true;

    const Extended lastDigit = std::pow(10.0L, -functions.GetRoundPriceDigits());
    const int side = excess > 0 ? 1 : -1;
    QList<TDc_Acc_moneymoves*> lines;
    for (TDc_Acc_moneymoves& line : Acc_moneymovesList) {
        if (line.FMM_Acc_Id > 0 && line.FMM_Val != 0 && line.FCur_Equal > 0)
            lines << &line;
    }

    // The lines of the heavier side give up what they can without changing their rounded values.
    QList<std::pair<TDc_Acc_moneymoves*, Extended>> cuts;
    Extended left = std::abs(excess);
    for (TDc_Acc_moneymoves* line : lines) {
        const Extended spare = side * (line->FMM_Val - functions.RoundVal(line->FMM_Val)) + 0.4L * lastDigit;
        if (side * line->FMM_Val < 0 || spare <= 0)
            continue;
        const Extended cut = std::min(spare, left * Cur_Equal / line->FCur_Equal);
        cuts.append({line, cut});
        left -= cut * line->FCur_Equal / Cur_Equal;
        if (functions.RoundValExt(left) != 0)
            continue;
        for (const auto& [cutLine, amount] : cuts)
            cutLine->FMM_Val -= side * amount;
        return true;
    }

    // A document rounds a few of its totals each by itself, which leaves less than half a digit for each. The largest
    // line takes that, but not a client's while there is another: what he owes is the rounded figure.
    constexpr qsizetype RoundedTotals = 5;
    if (functions.RoundValExt(std::abs(excess) - std::min(lines.size(), RoundedTotals) * lastDigit / 2) >= 0)
        return false;
    TDc_Acc_moneymoves* taker = std::ranges::max(lines, {}, [&](const TDc_Acc_moneymoves* line) {
        const bool isUnrounded = functions.RoundValExt(line->FMM_Val - functions.RoundVal(line->FMM_Val)) != 0;
        return std::tuple(line->FClient_accid == 0, isUnrounded, std::abs(ValueInBondCurrency(*line)));
    });
    taker->FMM_Val -= excess * Cur_Equal / taker->FCur_Equal;
    return true;
}

bool TDC_Bond::CheckData()
{
    if (Bn_Note.size() > LongestNote)
        FSession.Refuse(1005, 105_tag, 9131_tag);
    if (Bn_Id != 0 && LockOnEdit && !FEditMode)
        FSession.Refuse(1028, 3146_tag);
    RequireAsOpened();

    IdList audited;
    for (TDc_Acc_moneymoves& line : Acc_moneymovesList) {
        if (line.FMM_Acc_Id <= 0)
            continue;
        if (FSession.Options->AuditClientMax && AddToIntArray(line.FMM_Acc_Id, audited, true))
            CheckAccountMaximum(line.FMM_Acc_Id);
        if (line.FMM_Note.size() > LongestNote)
            FSession.Refuse(1006, FSession.Text(105_tag, 9131_tag), &line);
        BnDetailsCustomField->CheckCustomFieldsData(Bn_Id, line.BnDetailsFieldsVal,
                                                    {.AltenatKeyField = "MM_Bn_Id", .SubObject = &line});
    }
    return true;
}

void TDC_Bond::CheckAccountMaximum(int accountId) const
{
    const TQuery account =
        Connection().Query(Sql(R"(select acc_alertdirc, acc_maxval, {} as name
               from acc_account
               where Acc_Id = {} and acc_maxval > 0 and acc_alertdirc in ({}, {}))",
                               FSession.NameColumn("Acc_Name", "Acc_ename"), accountId, WatchesDebit, WatchesCredit));
    if (account.IsEmpty())
        return;

    const int side = account["acc_alertdirc"].AsInteger() == WatchesCredit ? -1 : 1;
    Extended change = 0;
    for (const TDc_Acc_moneymoves& line : Acc_moneymovesList) {
        if (line.FMM_Acc_Id == accountId)
            change += ValueInBondCurrency(line);
    }
    if (side * change <= 0)
        return;

    const Extended balance = FSession.AccFunctions->Teacher_BookF({.Acc_ID = accountId,
                                                                   .Pr_Id = Cur_Id,
                                                                   .Pr_equal = Cur_Equal,
                                                                   .withoutbondid = Bn_Id,
                                                                   .GetPostedBn = true,
                                                                   .CheckPermissions = true});
    if (FSession.Functions->RoundValExt(side * (balance + change) - account["acc_maxval"].AsFloat()) > 0)
        FSession.Refuse(1333, FSession.Labelled(account["name"].AsString(), FSession.Text(2946_tag)));
}

const TDC_bond_type* TDC_Bond::GetCashBondType(Tu_session& session, int typeId)
{
    BondTypeCache& cache = TypeCache();
    if (cache.SessionCashId != session.SessionCashId)
        cache = {session.SessionCashId, {}};
    if (typeId == 0)
        return nullptr;
    if (!cache.Types.contains(typeId)) {
        TDC_bond_type type(session);
        type.LoadBondType(typeId);
        cache.Types.emplace(typeId, type);
    }
    return &cache.Types.at(typeId);
}

void TDC_Bond::ClearCashBondType()
{
    TypeCache().Types.clear();
}

void TBC_Bond::InitTempalteForInsert()
{
    Acc_moneymovesList.LoadAddInfo();
    InitForRepeatBond();
    AdjustCurEqualToDate();
}

// The origins 1, 61 and 66 are written by other programs of the family.
bool TBC_Bond::CHeckIfBondAsOrgin(VoucherOrigin origin)
{
    using enum VoucherOrigin;
    return QList{VoucherOrigin(1), BillPayment, Bill, CustomPayment}.contains(origin);
}

bool TBC_Bond::CheckOrginEnabled() const
{
    using enum VoucherOrigin;
    return Bond_Type_ID() != 0 ||
           !QList{None, VoucherOrigin(1), CurrencyDifference, CommissionSettlement, DelegateCommission}.contains(
               Bn_Orgin2);
}
