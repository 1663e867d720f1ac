#include "accounts/AccFunctions.h"
#include "catalogue/stock/StorFunctions.h"
#include "documents/Bill.h"
#include "documents/BillType.h"
#include "documents/lines/BillDetail.h"
#include "documents/parts/BillOrigins.h"
#include "documents/parts/OtherAccounts.h"
#include "documents/parts/ProcessAccounts.h"
#include "session/BC_Usersession.h"
#include "session/writers/ClientWriters.h"

namespace {

QString AccountCaption(const Row& row)
{
    return TDc_AccFunctions::GeneratName(row["Acc_Name"].AsString(), row["Acc_Code"].AsString());
}

bool IsSamePosting(const OtherAccountValues& held, const OtherAccountValues& loaded)
{
    const auto key = [](const OtherAccountValues& v) {
        return std::tie(v.AccId, v.ChangeCost, v.Note, v.Curid, v.CCid, v.CurRate, v.RAccid, v.MM_Date);
    };
    return key(held) == key(loaded) && (loaded.Madean == 0 || held.Daen == 0) && (loaded.Daen == 0 || held.Madean == 0);
}

class PostingLoader
{
public:
    PostingLoader(TBC_bill& bill, TDC_OtherAccountsList& list, const Row& header, bool justReload)
        : FBill(bill), FSession(bill.Session()), FList(list), FHeader(header), FJustReload(justReload)
    {
        const int stored = header["BType_iO"].AsInteger();
        if (justReload && bill.bill_type->BType_iO != (stored == BillDirection::Transfer ? BillDirection::Out : stored))
            FSign = -1;
        // A return made of its origins; not a bill that its own save makes of it, as a discount bill.
        if (justReload && bill.bill_type->WorkasResturn && bill.BillOriginList->Count() > 0)
            FOriginAdjustments = AdjustmentAccountsOf(header["Bill_Type_ID"].AsInteger());
    }

    void LoadVoucher(int bondId);
    void LoadSideTable(const Sql& table, int billId);

private:
    // The posting whose counter entry may be the next row.
    struct Previous
    {
        Extended Value = 0;
        int Account = 0;
        int Against = 0;
        TDC_OtherAccounts* Posting = nullptr;
    };

    TQuery Read(const Sql& select);
    void TakeVoucherPosting(const Row& row, Previous& previous);
    void TakeProcessAccount(const Row& row);
    void TakeRounding(Extended value) { FBill.SetBillRoundVal(value * FSign * FHeader["BType_iO"].AsInteger()); }
    TDC_OtherAccounts* AddOrMerge(const Row& row, OtherAccountValues values);
    void KeepStoredMoment(TDC_OtherAccounts* posting, const Row& row) const;

    // The accounts that a bill of a type posts its own discount and addition on, as the bill's store gives them.
    struct AdjustmentAccounts
    {
        int Discount = 0;
        int Addition = 0;
    };
    AdjustmentAccounts AdjustmentAccountsOf(int billType) const;
    void TakeAsOwnAdjustment(OtherAccountValues& values);

    TBC_bill& FBill;
    Tu_session& FSession;
    TDC_OtherAccountsList& FList;
    const Row& FHeader;
    bool FJustReload;
    int FSign = 1;  // -1 when the goods of this bill move the other way
    // Of a return, its origin's; each is 0 once its posting was taken, or where it is this bill's own account.
    AdjustmentAccounts FOriginAdjustments;
};

PostingLoader::AdjustmentAccounts PostingLoader::AdjustmentAccountsOf(int billType) const
{
    const TDC_bill_type* type = TBC_bill::GetCashBillType(FSession, billType);
    if (!type)
        return {};
    const Tmat_accs store = FSession.StorFunctions->Get_Mat_Allaccount(-1, FBill.StorId(), billType);
    const AdjustmentAccounts accounts{.Discount = store.m_dic > 0 ? store.m_dic : type->Bill_DisAcc_Acc,
                                      .Addition = store.m_add > 0 ? store.m_add : type->Bill_AddAcc_Acc};
    return {.Discount = accounts.Discount == FBill.Bill_DisAcc_Acc() ? 0 : accounts.Discount,
            .Addition = accounts.Addition == FBill.Bill_AddAcc_Acc() ? 0 : accounts.Addition};
}

// A return takes its origin's discount and addition as its own, on its own accounts, wherever the origin's type posts
// them: left on the origin's accounts (its goods account, say) they would stand beside the return's own discount and
// addition as other postings of their sides, and the return would give back its share on top of them. Of each side
// the first plain posting on the origin's account is the one that the origin's own figure made up.
void PostingLoader::TakeAsOwnAdjustment(OtherAccountValues& values)
{
    if (values.Curid != 0 || values.RAccid != 0 || (values.Madean == 0 && values.Daen == 0))
        return;
    const bool debit = values.Madean != 0;
    const bool inBill = FBill.bill_type->IsInBill();
    for (auto [origin, own, side] : {std::tuple{&FOriginAdjustments.Discount, FBill.Bill_DisAcc_Acc(), !inBill},
                                     std::tuple{&FOriginAdjustments.Addition, FBill.Bill_AddAcc_Acc(), inBill}}) {
        if (*origin == 0 || own == 0 || values.AccId != *origin || debit != side)
            continue;
        *origin = 0;
        values.AccId = own;
        values.AccName = FSession.AccFunctions->GetAccName(own, false);
        return;
    }
}

TQuery PostingLoader::Read(const Sql& select)
{
    TQuery rows = FSession.Connection->Query(select);
    if (!rows.IsEmpty() && !(FJustReload && FList.HasValues()))
        FList.Clear();
    return rows;
}

void PostingLoader::LoadVoucher(int bondId)
{
    Previous previous;
    for (const Row& row :
         Read(Sql(R"(select MM_Acc_Id, MM_Val, MM_CC, MM_Note, MM_BD_ID, moves.Cur_Id, moves.Cur_Equal, MM_RAcc_Id,
                            MM_Date, mm_racc_autoset, moves.Client_accid, Acc_Code, {} as Acc_Name,
                            concat({}, ' ', {}) as Client_type
                     from acc_moneymoves as moves
                     join acc_account on acc_account.Acc_Id = MM_Acc_Id
                     left join client_accs on client_accs.client_accid = moves.Client_accid
                     left join client on client.Client_ID = client_accs.client_id
                     where MM_Bn_Id = {}
                     order by MM_Id)",
                  FSession.NameColumn("Acc_Name", "Acc_EName"), FSession.NameColumn("Client_Name", "Client_EName"),
                  ClientAccountKindShown(FSession, "client_acc_type"), bondId))) {
        const int link = row["MM_BD_ID"].AsInteger();
        if (link == ExtraLink::ChangesCost || link == ExtraLink::KeepsCost)
            TakeVoucherPosting(row, previous);
        else if (link == ExtraLink::Rounding)
            TakeRounding(row["MM_Val"].AsFloat());
        else if (link > 0)
            TakeProcessAccount(row);
    }
}

void PostingLoader::TakeVoucherPosting(const Row& row, Previous& previous)
{
    const Extended value = row["MM_Val"].AsFloat();
    const int account = row["MM_Acc_Id"].AsInteger();
    const int against = row["mm_racc_autoset"].AsBoolean() ? 0 : row["MM_RAcc_Id"].AsInteger();
    const int clientRecord = row["Client_accid"].AsInteger();
    if (value == -previous.Value && account == previous.Against && against == previous.Account) {
        if (previous.Posting) {
            OtherAccountValues values = previous.Posting->Values();
            values.RClientManipulateId = clientRecord;
            previous.Posting->SetOtherAccVal(values);
        }
        previous = {};
        return;
    }
    previous = {value, account, row["MM_RAcc_Id"].AsInteger(),
                AddOrMerge(row, {.ClientManipulateId = clientRecord,
                                 .ChangeCost = row["MM_BD_ID"].AsInteger() == ExtraLink::ChangesCost})};
}

void PostingLoader::TakeProcessAccount(const Row& row)
{
    TDc_bill_detail* line = FBill.bill_detailsList->BillDetailById(row["MM_BD_ID"].AsInteger());
    if (line && line->Is_Process)
        line->ProcessAccounts.Add({.AccId = row["MM_Acc_Id"].AsInteger(),
                                   .Acc_ClientId = row["Client_accid"].AsInteger(),
                                   .AccName = AccountCaption(row),
                                   .AccValue = std::abs(row["MM_Val"].AsFloat()),
                                   .AccNote = row["MM_Note"].AsString(),
                                   .Acc_ClientName = row["Client_type"].AsString()});
}

void PostingLoader::LoadSideTable(const Sql& table, int billId)
{
    const auto clientRecordOf = [&](const DbValue& account) {
        return account.AsInteger() == 0 ? 0 : FSession.AccFunctions->GetClientManipulateId(0, account.AsInteger());
    };
    for (const Row& row :
         Read(Sql(R"(select bamm_acc_id as MM_Acc_Id, bamm_val as MM_Val, bamm_cc_id as MM_CC, bamm_note as MM_Note,
                            bamm_cur_id as Cur_Id, bamm_cur_Equal as Cur_Equal, bamm_racc_id as MM_RAcc_Id,
                            bamm_date as MM_Date, 'N' as mm_racc_autoset, bamm_effect_cost, bamm_origin, Acc_Code,
                            {} as Acc_Name, if(Acc_Type = 2, Acc_Id, 0) as client_account
                     from {}
                     join acc_account on acc_account.Acc_Id = bamm_acc_id
                     where bamm_bill_id = {}
                     order by bamm_id)",
                  FSession.NameColumn("Acc_Name", "Acc_EName"), table, billId))) {
        if (row["bamm_origin"].AsInteger() == ExtraLink::Rounding)
            TakeRounding(row["MM_Val"].AsFloat());
        else
            KeepStoredMoment(AddOrMerge(row, {.ClientManipulateId = clientRecordOf(row["client_account"]),
                                              .RClientManipulateId = clientRecordOf(row["MM_RAcc_Id"]),
                                              .ChangeCost = row["bamm_effect_cost"].AsBoolean()}),
                             row);
    }
}

// A row of no date of its own was stored at the bill's date with the time of day at which the bill was made, one of a
// date of its own on that day at its own: the bill's date holds no time, and each row keeps the moment that it was
// stored at. Not of another bill loaded into this one.
void PostingLoader::KeepStoredMoment(TDC_OtherAccounts* posting, const Row& row) const
{
    const DateTime date = row["MM_Date"].AsDateTime();
    if (posting && !FJustReload && date.Date() == FBill.Movement_Date().Date())
        posting->KeepStoredMoment(date);
}

// Completes the values from the row. Null when a posting that was there took them.
TDC_OtherAccounts* PostingLoader::AddOrMerge(const Row& row, OtherAccountValues values)
{
    const Extended value = row["MM_Val"].AsFloat() * FSign;
    (value > 0 ? values.Madean : values.Daen) = std::abs(value);
    values.AccId = row["MM_Acc_Id"].AsInteger();
    values.AccName = AccountCaption(row);
    values.CCid = row["MM_CC"].AsInteger();
    values.Note = row["MM_Note"].AsString();
    values.RAccid = row["mm_racc_autoset"].AsBoolean() ? 0 : row["MM_RAcc_Id"].AsInteger();
    if (const DateTime date = row["MM_Date"].AsDateTime();
        values.RAccid != 0 && date.Date() != FBill.Movement_Date().Date())
        values.MM_Date = date;
    const int currency = row["Cur_Id"].AsInteger();
    const Extended rate = row["Cur_Equal"].AsFloat();
    if (currency != FHeader["Cur_Id"].AsInteger() || rate != FHeader["Cur_Equal"].AsFloat()) {
        values.Curid = currency;
        values.CurRate = values.BasicCurRate = rate;
    }
    TakeAsOwnAdjustment(values);

    for (const auto& held : FList) {
        if (!IsSamePosting(held->Values(), values))
            continue;
        OtherAccountValues merged = held->Values();
        merged.AccName = values.AccName;
        merged.Madean += values.Madean;
        merged.Daen += values.Daen;
        held->SetOtherAccVal(merged);
        return nullptr;
    }

    const TBc_AccFunctions& accounts = *FSession.AccFunctions;
    if (values.Curid != 0) {
        values.CurisBasic = accounts.GetCurrencyIsBasic(values.Curid);
        values.CurName = accounts.GetCurrencyName(values.Curid);
    }
    if (FList.ResolveMoneyMoveCC(values.CCid) == FHeader["cc_id"].AsInteger())
        values.CCid = 0;
    if (values.CCid != 0)
        values.CCName = FSession.StorFunctions->GetCostCenterName(values.CCid);
    if (values.RAccid != 0)
        values.RAccName = accounts.GetAccName(values.RAccid);
    return &FList.Add(values);
}

}  // namespace

void TDC_OtherAccountsList::LoadOtherAccounts(int billId, const Row& header, OtherAccountsLoad how)
{
    if (!how.FillBillOtherAccs || (how.JustReload && !FBill.bill_type->BType_RefLoadDisAddcAccs))
        return;
    const CalcBracket bracket(FBill);
    PostingLoader loader(FBill, *this, header, how.JustReload);
    const int bondId = header["Bill_Bonds_ID"].AsInteger();
    if (bondId != 0 && !how.FillFromPOsBill)
        loader.LoadVoucher(bondId);
    if (bondId == 0 || Count() == 0)
        loader.LoadSideTable(FBill.GetBillMMdetailsTb(how.FillFromPOsBill), billId);
}
