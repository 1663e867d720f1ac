// Saving, posting and deleting a voucher, and what follows each of them.
#include "accounts/papers/MultiPaper.h"
#include "accounts/vouchers/BondFields.h"
#include "accounts/vouchers/BondRelations.h"
#include "accounts/vouchers/CentPostings.h"
#include "server/sync/Ptp.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/Attachments.h"
#include "session/records/CustomFields.h"
#include "session/records/DocSignIn.h"
#include "session/writers/VoucherDeletes.h"

namespace {

bool IsStored(Tconnection& connection, int bondId)
{
    return bondId != 0 && connection.CheckIfQueryHaveResult(Sql("select 1 from acc_bonds where Bn_Id = {}", bondId));
}

// A save whose answer was lost may have been committed all the same. Saving the voucher again then edits what that save
// wrote, under its numbers, instead of writing it twice.
bool AdoptStoredVoucher(Tconnection& connection, TDC_Bond& bond)
{
    if (AsksForNewUuid(bond.bn_uuid))
        return false;
    const TQuery stored = connection.Query(Sql(
        "select Bn_Id, Bn_Origin, bn_series from acc_bonds where bn_uuid = {} order by Bn_Id limit 1", bond.bn_uuid));
    if (stored.IsEmpty())
        return false;
    bond.Bn_Id = stored["Bn_Id"].AsInteger();
    bond.Bn_Origin = stored["Bn_Origin"].AsInt64();
    bond.bn_series = stored["bn_series"].AsInt64();
    return true;
}

}  // namespace

bool TDC_Bond::SaveData(const VoucherSave& asked)
{
    WriteWhole(FSession, [&] {
        BooksTransaction transaction(Connection());
        FUndo.Restore(transaction, static_cast<VoucherHeader&>(*this), bn_isposted, Acc_moneymovesList);
        const DiscountsSetAside givenUp(FSession);

        // One that a person opened for a change is saved only over what was opened.
        if (asked.Mode == Myedit)
            RequireAsOpened();
        VoucherSave save = asked;
        save.Mode = asked.Mode == Myedit && IsStored(Connection(), Bn_Id) ? Myedit : MyInsert;
        if (save.Mode == MyInsert && AdoptStoredVoucher(Connection(), *this)) {
            save.Mode = Myedit;
            // What that save stored may have been changed since by another.
            RequireAsOpened();
        } else if (save.Mode == MyInsert)
            RequireNotDeletedSince(FSession, ChangeOrigin::Bond, bn_uuid, FUnconfirmedStamps);
        if (per_level == UnnumberedLevel)
            bn_series = Bn_Origin = 0;
        bn_isposted = save.BnPostType == BEA_Default ? GetTypeAutoPost() : save.BnPostType == BEA_Posted;

        IdList settledBefore, papersBefore, paidBefore;
        QList<Settlement> ownCurrency, stoodBefore;
        // A voucher saved again as it stands keeps what it settled, where settling anew could take no more than that:
        // it would take its share again as it lies. Where it or one of its vouchers has something open beside the
        // other, it settles anew and takes it, as an edit does. Where every voucher meets every open item on each
        // save, it meets them again as any voucher does.
        const bool mayKeep = save.Mode == Myedit && save.KeepSettlementsOfUnchanged && save.SpecialBondRelationList &&
                             !(save.AllowAutoLink && FSession.Options->AutoLinkePayments) &&
                             SettlesEachAsStored(*save.SpecialBondRelationList) &&
                             NothingLeftToSettleWith(*save.SpecialBondRelationList);
        const QStringList postedBefore = mayKeep ? StoredPostings() : QStringList();
        FSettlementsKept = false;
        if (save.Mode == Myedit) {
            if (FSession.Options->AutoLinkePayments || Bn_Orgin2 == VoucherOrigin::Bill) {
                settledBefore = TDC_BondReleations::GetRelatedBnList(FSession, Bn_Id);
                ownCurrency = SettledInTheirOwnCurrency();
            }
            papersBefore = StoredPapers();
            paidBefore = SettledByThis();
            stoodBefore = StoredSettlements();
            UpdateHeader();
            DeleteBondDetails(mayKeep);
        } else {
            TakeNumbers(save);
            InsertHeader();
        }
        BondCustomField->SaveRecord(Bn_Id, BondCustomFieldsVal);
        MutiPaper->SaveData({.Mode = save.Mode, .CheckDataVaildation = false, .AAddDetToBnId = this});

        DropVoucherCents(*this);
        RequireBalance();
        SettleVoucherInBasicCents(FSession, *this);
        if (save.FixAgainstAcc)
            Acc_moneymovesList.CorrectAgainstAcc();
        Acc_moneymovesList.InsertAll();

        if (mayKeep) {
            FSettlementsKept = !postedBefore.isEmpty() && StoredPostings() == postedBefore;
            if (!FSettlementsKept)
                DeleteBOndRealtionsByBnid(FSession, {.Bn_id = Bn_Id});
        }
        if (save.SpecialBondRelationList && !FSettlementsKept)
            Settle(*save.SpecialBondRelationList);
        if (save.AddToEndOfBondInUp)
            EndOfBondInsertUpdateDelete(save, settledBefore, papersBefore, ownCurrency, stoodBefore);
        // What this one gave up of its vouchers goes to the others that settle them and have room, at once: else
        // it would wait for whichever of them happened to be saved next, and stand open on both sides till then. So
        // for a payment edited down, as for one deleted.
        if (!FSettlementsKept) {
            IdList settled = paidBefore;
            if (save.KeepSettlementsOfUnchanged && save.SpecialBondRelationList) {
                settled.Add(settledBefore);
                for (const TDC_BondReleationsRecord& other : *save.SpecialBondRelationList)
                    settled.Add(other.Bn_ID);
            }
            SettleOtherBillsAgainst(settled);
        }
        OpenedStamp = WriteChangeStamp(FSession, VoucherStamps, Bn_Id, FUnconfirmedStamps);
        givenUp.Finish(FSession);
        transaction.Commit();
    });
    return true;
}

bool TDC_Bond::GetTypeAutoPost() const
{
    return Bn_Type != OrdinaryKind || FBond_Type_ID == 0 ||
           Connection().RunSelect(Sql("select Bntype_autopost from bond_type where bn_typeid = {}", FBond_Type_ID),
                                  true);
}

void TDC_Bond::RequireBalance()
{
    for (TDc_Acc_moneymoves& line : Acc_moneymovesList) {
        if (line.FMM_Acc_Id <= 0 && line.FMM_Val != 0)
            FSession.Refuse(1007, FSession.Text(2880_tag, 1338_tag), &line);
    }
    if (!CorrectDiff())
        FSession.Refuse(1008,
                        FSession.Text(9801_tag) + u' ' + FloatToStr(FSession.Functions->RoundValMid(GetBonddef())));
}

void TDC_Bond::TakeNumbers(const VoucherSave& save)
{
    if (per_level == UnnumberedLevel)
        return;
    const auto serialIsTaken = [&] {
        return Connection().CheckIfQueryHaveResult(
            Sql("select 1 from acc_bonds where bn_series = {} {} limit 1", bn_series,
                SqlIf(save.CheckBranchForbn_series, Sql("and bond_brid = {}", bond_brid))));
    };
    if (save.GenerateNewSerial || bn_series == 0 || (!save.UseSameBondTid && serialIsTaken()))
        bn_series = Connection().maxindex("acc_bonds", "bn_series") + 1;

    if (Bn_Type != OrdinaryKind)
        return;
    // Without a type, a paper voucher goes by the id of its note and any other by its serial.
    if (FBond_Type_ID == 0 && (Bn_Origin == 0 || !TDC_PaperNote::CheckISPaperBond(Bn_Orgin2)))
        Bn_Origin = bn_series;
    else if (Bn_Origin == 0)
        Bn_Origin = GetNewBondId(FSession, true, FBond_Type_ID, bond_brid, Bn_Date);
}

void TDC_Bond::InsertHeader()
{
    if (IsStored(Connection(), Bn_Id))
        Bn_Id = 0;
    if (AsksForNewUuid(bn_uuid))
        bn_uuid = FSession.Functions->GetNewUuid(true);
    Bn_Id = Connection().ExecuteInsert(
        Sql("insert into acc_bonds set {}, Bond_Type_ID = {}", AssignFields(*this, BondFields::All), FBond_Type_ID),
        Bn_Id);

    if (Bn_Orgin2 == VoucherOrigin::Bill)
        Connection().Execute(Sql("update bill set Bill_Bonds_ID = {} where Bill_ID = {}", Bn_Id, Bn_OrginId));
    if (Bn_Type == OrdinaryKind) {
        TDC_DocSignIn::CheckDocSignIn(FSession, bond_brid,
                                      {.Document = {SignKind::Bond, FBond_Type_ID, Bn_Id},
                                       .Number = Bn_Origin,
                                       .Date = Bn_Date,
                                       .Time = Bn_CTime.Time(),
                                       .PreLevel = per_level});
    }
}

void TDC_Bond::UpdateHeader()
{
    const TQuery stored = Connection().Query(Sql(R"(update acc_bonds set {}, Bond_Type_ID = {} {} {} where Bn_Id = {};
               select {} from acc_bonds where Bn_Id = {})",
                                                 AssignFields(*this, BondFields::Edited), FBond_Type_ID,
                                                 SqlIf(Bn_Origin != 0, Sql(", Bn_Origin = {}", Bn_Origin)),
                                                 SqlIf(Bn_UserId != 0, Sql(", Bn_UserId = {}", Bn_UserId)), Bn_Id,
                                                 FieldColumns(BondFields::Identity), Bn_Id));
    LoadFields(*this, stored, BondFields::Identity);
}

void TDC_Bond::Settle(const TDC_BondReleationsList& vouchers)
{
    for (const TDC_BondReleationsRecord& other : vouchers) {
        TDC_BondReleations::AddPAymentToBond(
            FSession, {.Fbn_id = Bn_Id,
                       .Sbn_id = other.Bn_ID,
                       .Account = {other.Bn_AccId, other.Bn_Client_accId, other.Bn_CurID, other.Bn_CurEqual},
                       .Value = other.Bn_PaymentVal,
                       .SbnVal = other.Bn_OrginVal,
                       .FbnDate = Bn_Date,
                       .SbnDate = other.Bn_Date,
                       .CheckPaymentdiscount = other.CheckPaymentdiscount});
    }
}

IdList TDC_Bond::StoredPapers() const
{
    if (!TDC_PaperNote::CheckISPaperBond(Bn_Orgin2))
        return {};
    return Connection().SelectIds(
        Sql("select distinct MM_BD_ID from acc_moneymoves where MM_Bn_Id = {} and MM_BD_ID > 0", Bn_Id));
}

void TDC_Bond::DeleteBondDetails(bool keepSettlements)
{
    if (!keepSettlements)
        DeleteBOndRealtionsByBnid(FSession, {.Bn_id = Bn_Id});
    Connection().Execute(Sql("call acc_delete_bonddetatis({})", Bn_Id));
}

QStringList TDC_Bond::StoredPostings() const
{
    QStringList postings = Connection().SelectTexts(
        Sql(R"(select concat_ws(' ', MM_Acc_Id, Client_accid, MM_Val, Cur_Id, Cur_Equal, mm_curdiff, mm_date)
               from acc_moneymoves where MM_Bn_Id = {} and MM_Val <> 0)",
            Bn_Id));
    postings.sort();
    return postings;
}

// Each of the vouchers is settled with this one on its account, in the currency and at the rate asked.
bool TDC_Bond::SettlesEachAsStored(const TDC_BondReleationsList& vouchers) const
{
    if (vouchers.isEmpty())
        return false;
    for (const TDC_BondReleationsRecord& other : vouchers)
        if (!Connection().CheckIfQueryHaveResult(Sql(R"(select 1 from bond_relations
                                                        where br_fbn_id = {} and br_sbn_id = {} and br_accid = {}
                                                          and br_Cur_id = {} and br_Cur_equal = {} and br_value > 0
                                                        limit 1)",
                                                     Bn_Id, other.Bn_ID, other.Bn_AccId, other.Bn_CurID,
                                                     other.Bn_CurEqual)))
            return false;
    return true;
}

bool TDC_Bond::NothingLeftToSettleWith(const TDC_BondReleationsList& vouchers) const
{
    const auto open = [&](int bondId, const TDC_BondReleationsRecord& other, DateTime date) {
        return FSession.Functions->RoundVal(TDC_BondReleations::GetRemainValOfbond(
                   FSession, bondId, {other.Bn_AccId, other.Bn_Client_accId, other.Bn_CurID, other.Bn_CurEqual},
                   date)) > 0;
    };
    for (const TDC_BondReleationsRecord& other : vouchers)
        if (open(Bn_Id, other, Bn_Date) && open(other.Bn_ID, other, other.Bn_Date))
            return false;
    return true;
}

// The vouchers that this one pays or settles. A discount is no payment: it goes and comes with the settlements that
// earn it.
IdList TDC_Bond::SettledByThis() const
{
    if (Bn_Id == 0 || Bn_Orgin2 == VoucherOrigin::EarlyPaymentDiscount)
        return {};
    return Connection().SelectIds(Sql("select distinct br_sbn_id from bond_relations where br_fbn_id = {}", Bn_Id));
}

QList<Settlement> TDC_Bond::StoredSettlements() const
{
    QList<Settlement> stored;
    for (const Row& row : Connection().Query(
             Sql(R"(select br_fbn_id, br_sbn_id, br_accid, br_Client_accid, br_Cur_id, br_Cur_equal, br_value
                    from bond_relations where br_fbn_id = {} or br_sbn_id = {} order by br_id)",
                 Bn_Id, Bn_Id)))
        stored << Settlement{.Fbn_id = row["br_fbn_id"].AsInteger(),
                             .Sbn_id = row["br_sbn_id"].AsInteger(),
                             .Account = {row["br_accid"].AsInteger(), row["br_Client_accid"].AsInteger(),
                                         row["br_Cur_id"].AsInteger(), row["br_Cur_equal"].AsFloat()},
                             .Value = row["br_value"].AsFloat()};
    return stored;
}

void TDC_Bond::SettleOtherBillsAgainst(const IdList& settled)
{
    if (settled.isEmpty())
        return;
    IdList changed;
    for (const Row& row : Connection().Query(Sql(R"(select br_id, br_fbn_id, br_sbn_id, br_accid, br_Client_accid,
                                                          br_Cur_id, br_Cur_equal, f.Bn_Date as first_date,
                                                          s.Bn_Date as second_date, s.Bn_Orgin2 as second_origin,
                                                          s.Bn_OrginId as second_bill
                                                   from bond_relations
                                                   join acc_bonds f on f.Bn_Id = br_fbn_id
                                                   join acc_bonds s on s.Bn_Id = br_sbn_id
                                                   where br_sbn_id in {} and br_fbn_id != {} and f.Bn_Orgin2 = {}
                                                         and br_value > 0
                                                   order by br_id)",
                                                 settled, Bn_Id, VoucherOrigin::Bill))) {
        Settlement again{.Fbn_id = row["br_fbn_id"].AsInteger(),
                         .Sbn_id = row["br_sbn_id"].AsInteger(),
                         .Account = {row["br_accid"].AsInteger(), row["br_Client_accid"].AsInteger(),
                                     row["br_Cur_id"].AsInteger(), row["br_Cur_equal"].AsFloat()},
                         .Value = 1e15L,
                         .SbnVal = 1e15L,
                         .FbnDate = row["first_date"].AsDateTime(),
                         .SbnDate = row["second_date"].AsDateTime()};
        // A bill is settled as the return's save settles it: against the bill's whole value in the return's
        // currency, so that an early payment earns the discount of its terms.
        if (row["second_origin"].As<VoucherOrigin>() == VoucherOrigin::Bill) {
            TDC_BondReleationsList bill(FSession);
            bill.FillBondRealationForBillPayment({.BillId = row["second_bill"].AsInteger(),
                                                  .CurId = again.Account.CurId,
                                                  .CurEqual = again.Account.CurEqual,
                                                  .Value = again.Value,
                                                  .AccId = again.Account.AccId});
            if (!bill.isEmpty()) {
                again.SbnVal = bill.first().Bn_OrginVal;
                again.CheckPaymentdiscount = true;
            }
        }
        const auto open = [&](int bondId, DateTime date) {
            return FSession.Functions->RoundVal(
                       TDC_BondReleations::GetRemainValOfbond(FSession, bondId, again.Account, date)) > 0;
        };
        if (!open(again.Sbn_id, again.SbnDate) || !open(again.Fbn_id, again.FbnDate))
            continue;
        // Settled anew as its own save would settle it: what it had, and what has come open beside.
        Connection().Execute(Sql("delete from bond_relations where br_id = {}", row["br_id"].AsInteger()));
        TDC_BondReleations::AddPAymentToBond(FSession, again);
        changed.Add(again.Fbn_id);
    }
    // They are documents other than this one, which nothing else logs: so also where this one leaves its log to its
    // owner.
    if (!changed.isEmpty())
        FSession.Ptp->AddBnArrToTransactions_log(changed);
}

// A settlement made in the vouchers' own currency, at a rate of theirs, is no figure of its account's currency: the
// open items, which are reckoned in that, would write it again as so much of that currency at a rate of 1, and beside
// what was settled so before, the rest of a half cent. Those that the other voucher still stands in, by its header or
// by its lines on the account (a receipt headed in one currency that pays in another settles in its lines'), are kept,
// to take all that the two leave open, in the order in which the open items meet the vouchers settled before: the
// first settled first, while this one stands in that currency too. So also where it no longer does, when the other is a
// return that settles this one on its own save: that save writes its settlement in the return's currency at its rate,
// whatever this one stands in, and an unchanged save of either must leave it as the other wrote it. Made again by the
// save, as the open items make theirs, they are no longer settlements made by hand.
QList<Settlement> TDC_Bond::SettledInTheirOwnCurrency() const
{
    constexpr Extended AllThatIsOpen = 1e15L;
    QList<Settlement> settled;
    for (const Row& row : Connection().Query(Sql(R"(select br_fbn_id, br_sbn_id, br_accid, br_Client_accid,
                                                          br_Cur_id, br_Cur_equal, f.Bn_Date as first_date,
                                                          s.Bn_Date as second_date
                                                   from bond_relations
                                                   join acc_account on acc_account.Acc_Id = br_accid
                                                   join acc_bonds f on f.Bn_Id = br_fbn_id
                                                   join acc_bonds s on s.Bn_Id = br_sbn_id
                                                   where (br_fbn_id = {} or br_sbn_id = {}) and br_value > 0
                                                         and br_Cur_id != acc_account.Cur_Id
                                                         and (if(br_fbn_id = {}, s.Cur_Id, f.Cur_Id) = br_Cur_id
                                                              or exists (select 1 from acc_moneymoves
                                                                         where MM_Bn_Id = if(br_fbn_id = {}, br_sbn_id,
                                                                                             br_fbn_id)
                                                                           and MM_Acc_Id = br_accid
                                                                           and Cur_Id = br_Cur_id))
                                                         and (br_Cur_id = {}
                                                              or (br_sbn_id = {} and f.Bn_Orgin2 = {}
                                                                  and exists (select 1 from bill
                                                                              join bill_type on BType_ID = Bill_Type_ID
                                                                              where Bill_ID = f.Bn_OrginId
                                                                                and Bill_Bonds_ID = f.Bn_Id
                                                                                and WorkasResturn = 'Y')))
                                                   order by br_id)",
                                                 Bn_Id, Bn_Id, Bn_Id, Bn_Id, Cur_Id, Bn_Id, VoucherOrigin::Bill)))
        settled << Settlement{.Fbn_id = row["br_fbn_id"].AsInteger(),
                              .Sbn_id = row["br_sbn_id"].AsInteger(),
                              .Account = {row["br_accid"].AsInteger(), row["br_Client_accid"].AsInteger(),
                                          row["br_Cur_id"].AsInteger(), row["br_Cur_equal"].AsFloat()},
                              .Value = AllThatIsOpen,
                              .FbnDate = row["first_date"].AsDateTime(),
                              .SbnDate = row["second_date"].AsDateTime(),
                              .AutoRecord = true};
    return settled;
}

void TDC_Bond::EndOfBondInsertUpdateDelete(const VoucherSave& save, IdList settledBefore, IdList papers,
                                           const QList<Settlement>& ownCurrency, const QList<Settlement>& stoodBefore)
{
    SettleOpenItems(save, std::move(settledBefore), ownCurrency, stoodBefore);
    if (save.AddToPtpLog) {
        FSession.Ptp->AddBnToTransactions_log(
            {save.Mode, Bn_Id, bn_uuid, FBond_Type_ID, int(Bn_Orgin2), save.TransActionLogUuid}, Bn_Type);
    }
    papers.Add(StoredPapers());
    for (const int noteId : papers)
        TDC_PaperNote::UpdatePaperStat(FSession, noteId);
}

// An edited voucher first meets the vouchers that it had settled; without automatic settlement it meets only those.
// What it had settled with them in their own currency, while it still stands in that or a return settles it so, it
// settles so again at the rate that it was settled at, as far as both are open, unless this save settled the two again
// already.
void TDC_Bond::SettleOpenItems(const VoucherSave& save, IdList preferred, const QList<Settlement>& ownCurrency,
                               const QList<Settlement>& stoodBefore)
{
    const bool automatic = save.AllowAutoLink && FSession.Options->AutoLinkePayments;
    // Settlements kept as they stand meet no voucher again.
    const bool isEdit = save.Mode == Myedit && Bn_Type == OrdinaryKind && !FSettlementsKept;
    for (Settlement settled : ownCurrency)
        if (isEdit && !Connection().CheckIfQueryHaveResult(Sql(
                          "select 1 from bond_relations where (br_fbn_id, br_sbn_id) in (({}, {}), ({}, {})) limit 1",
                          settled.Fbn_id, settled.Sbn_id, settled.Sbn_id, settled.Fbn_id))) {
            // An early payment earns its discount again, as the open items' settlements do: the discount's voucher
            // went with the settlement. It is a share of what the second voucher comes to in that currency.
            settled.CheckPaymentdiscount = save.CheckPaymentdiscount;
            settled.SbnVal =
                Connection().RunSelect(Sql(R"(select abs(sum(if(Cur_Id = {}, MM_Val, MM_Val * Cur_Equal / {})))
                       from acc_moneymoves where MM_Bn_Id = {} and MM_Acc_Id = {}
                         and not (mm_curdiff = 'Y' and MM_BD_ID = {}) {})",
                                           settled.Account.CurId, settled.Account.CurEqual, settled.Sbn_id,
                                           settled.Account.AccId, PostingLink::BasicCents,
                                           SqlIf(FSession.Options->UseSameAccForClients,
                                                 Sql("and Client_accid = {}", settled.Account.Client_accId))),
                                       0.0L);
            TDC_BondReleations::AddPAymentToBond(FSession, settled);
        }
    if (isEdit) {
        if (preferred.isEmpty() && (automatic || Bn_Orgin2 == VoucherOrigin::Bill))
            preferred = TDC_BondReleations::GetRelatedBnList(FSession, Bn_Id);
        if (preferred.isEmpty() && Bn_Orgin2 == VoucherOrigin::BillPayment)
            preferred = Connection().SelectIds(Sql("select Bill_Bonds_ID from bill where Bill_ID = {}", Bn_OrginId));
        if (!preferred.isEmpty())
            preferred << Bn_Id;
    }
    if (!automatic && (!isEdit || preferred.isEmpty()))
        return;

    const Sql clientAccounts(R"(select distinct client_accs.Acc_Id, client_accs.Client_accId, currency.Cur_id,
                                       currency.Cur_Equal, client.IsSuplier
                                from acc_moneymoves
                                join client_accs on client_accs.Client_accId = acc_moneymoves.Client_accid
                                join client on client.Client_ID = client_accs.Client_Id
                                join acc_account on acc_account.Acc_Id = client_accs.Acc_Id
                                join currency on currency.Cur_id = acc_account.Cur_Id
                                where MM_Bn_Id = {})",
                             Bn_Id);
    for (const Row& row : Connection().Query(clientAccounts)) {
        TDC_BondReleations relations(FSession);
        // The vouchers that carry the settlements made are logged for the other sites, as nothing else logs them;
        // this one logs itself, or leaves its log to its owner. One settled again as it stood has not changed.
        relations.AddToPtp = true;
        relations.LogsItself = Bn_Id;
        if (isEdit)
            relations.StoodBefore = stoodBefore;
        relations.GetRelatedBond({row[0].AsInteger(), row[1].AsInteger(), row[2].AsInteger(), row[3].AsFloat()},
                                 {.BondReleationType = row["IsSuplier"].AsBoolean() ? BRT_Daen : BRT_Madean,
                                  .SpeicalBnlist = automatic ? IdList() : preferred,
                                  .OrderBySpecialBnList = preferred});
        relations.MAkeRelations(
            {.RelateAllRecords = true, .AutoLink = true, .CheckPaymentdiscount = save.CheckPaymentdiscount});
    }
}

bool TDC_Bond::SetBnPosted()
{
    if (Bn_Id <= 0 || bn_isposted)
        return false;
    BooksTransaction transaction(Connection());
    Connection().Execute(Sql("call acc_SetBnPosted({})", Bn_Id));
    EndOfBondInsertUpdateDelete({.Mode = Myedit}, {}, {}, {}, {});
    transaction.Commit();
    return true;
}

bool TDC_Bond::DeleteOrReleaseBond(const VoucherDelete& how)
{
    BooksTransaction transaction(Connection());
    // A delete would remove, unseen, what another saved after the person opened the voucher.
    RequireAsOpened(how.JustRelease ? Meant::Saving : Meant::Deleting);
    const IdList papers = StoredPapers();
    if (Bn_Orgin2 == VoucherOrigin::Installment)
        Connection().Execute(Sql("update installment_details set Ind_Ispaied = 'N' where Ind_Id = {}", Bn_OrginId));

    // What a bill's voucher or a payment settled goes to the other bills' vouchers settling the same, as far as they
    // have room. A discount is no payment: it goes and comes with the settlements that earn it.
    const IdList settled = how.JustRelease ? IdList() : SettledByThis();
    // A released voucher still books its notes, so they stay with it.
    if (!how.JustRelease) {
        DeleteBondDetails();
        RequireOriginPaperNotesDeleted(FSession, {.Origin = PaperOrigin::Voucher, .OriginId = Bn_Id, .AllNotes = true});
    }
    TDC_Attachments::Del_Attachments(FSession, {.Origin = AttachmentOrigin::Bond, .OriginId = Bn_Id});
    Connection().Execute(
        how.JustRelease
            ? Sql("update acc_bonds set Bn_Orgin2 = 0, Bn_OrginId = 0 where Bn_Id = {}", Bn_Id)
            : Sql("delete from acc_conformity where con_bondid = {}; delete from acc_bonds where Bn_Id = {}", Bn_Id,
                  Bn_Id));
    // The change log leaves a voucher of another kind out, and so its delete, which a save made again must know of.
    if (!how.JustRelease && Bn_Type != OrdinaryKind)
        KeepDeleteOutsideTheLog(Connection(), ChangeOrigin::Bond, bn_uuid);

    EndOfBondInsertUpdateDelete(
        {.Mode = MyDel, .AddToPtpLog = how.AddToPtpLog, .TransActionLogUuid = how.TransActionLogUuid}, {}, papers, {},
        {});
    SettleOtherBillsAgainst(settled);
    transaction.Commit();
    return true;
}

bool TBC_Bond::DelBond(const VoucherDelete& how)
{
    if (Bn_Id == 0)
        return false;
    WriteWhole(FSession, [&] {
        BooksTransaction transaction(Connection());
        if (Bn_Type == OrdinaryKind) {
            const SignedDocument document{SignKind::Bond, Bond_Type_ID(), Bn_Id};
            if (how.ForeceDelete)
                TDC_DocSignIn::DeleteDocSignIn(FSession, document);
            else if (TDC_DocSignIn::checkSignExist(FSession, document, false))
                FSession.Refuse(901, 2906_tag);
        }
        DeleteOrReleaseBond(how);
        transaction.Commit();
    });
    return true;
}

void TDC_Bond::DeleteBOndRealtionsByBnid(Tu_session& session, const RelationChoice& choice)
{
    const bool isPair = choice.Bn_id == 0;
    if (isPair && (choice.Fbnid == 0 || choice.Sbnid == 0))
        return;
    Tconnection& connection = *session.Connection;
    BooksTransaction transaction(connection);

    const Sql chosen = isPair ? Sql("(br_fbn_id, br_sbn_id) in (({}, {}), ({}, {}))", choice.Fbnid, choice.Sbnid,
                                    choice.Sbnid, choice.Fbnid)
                              : Sql("br_fbn_id = {} or br_sbn_id = {}", choice.Bn_id, choice.Bn_id);
    IdList relations, vouchers;
    for (const Row& row :
         connection.Query(Sql("select br_id, br_fbn_id, br_sbn_id from bond_relations where {}", chosen))) {
        relations << row[0].AsInteger();
        vouchers << row[1].AsInteger() << row[2].AsInteger();
    }
    if (!relations.isEmpty())
        connection.Execute(Sql("delete from bond_relations where br_id in {}", relations));
    if (choice.AddToPtp)
        session.Ptp->AddBnArrToTransactions_log({isPair ? choice.Sbnid : choice.Bn_id});

    const Sql discounts("select Bn_Id from acc_bonds where Bn_Orgin2 = {} and Bn_OrginId in {} and Bn_Id != {}",
                        VoucherOrigin::EarlyPaymentDiscount, vouchers, choice.Bn_id);
    // One that the save under way keeps aside logs its delete at the end of the save, if it is not written again.
    for (const int discountId : connection.SelectIds(discounts))
        Del_BondById(session, discountId,
                     {.ForeceDelete = true, .AddToPtpLog = !DiscountsSetAside::Keep(session, discountId)});
    transaction.Commit();
}
