#include "accounts/vouchers/BondRelations.h"

#include "accounts/AccFunctions.h"
#include "accounts/vouchers/SettlementSql.h"
#include "server/sync/Ptp.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/writers/RowWriter.h"

namespace {

// What a list shows of a voucher in acc_bonds. It needs PaperTypeJoin.
Sql VoucherItems(const Tu_session& session)
{
    return Sql(R"(Bn_Id, Bn_Type, Bn_Orgin2, Bn_OrginId, {},
                  if(Bn_Orgin2 = {}, (select bill_tid from bill where Bill_ID = Bn_OrginId), Bn_Origin) as number)",
               session.Functions->GetBnOrginName({.AsNAme = "origin_name", .AddPN = true}), VoucherOrigin::Bill);
}

Sql PaperTypeJoin()
{
    return Sql(R"(left join paper_note on Bn_Orgin2 = {} and pn_id = Bn_OrginId
                  left join paper_notetype on pnt_id = pn_type)",
               VoucherOrigin::PaperNote);
}

TDC_BondReleationsRecord ListedVoucher(const Row& row)
{
    return {.Bn_ID = row["Bn_Id"].AsInteger(),
            .Bn_orgin2 = row["Bn_Orgin2"].As<VoucherOrigin>(),
            .Bn_OrginId = row["Bn_OrginId"].AsInteger(),
            .Bn_typeId = row["Bn_Type"].AsInteger(),
            .Bn_type = row["origin_name"].AsString() + " : " + row["number"].AsString(),
            .Bn_Date = row["day"].AsDateTime(),
            .Bn_OrginVal = std::abs(row["total"].AsFloat()),
            .Bn_Rid = row["mm_r_id"].AsString()};
}

Sql PostingsOn(const Tu_session& session, const SettlementAccount& account)
{
    return Sql("MM_Acc_Id = {} {}", account.AccId,
               SqlIf(session.Options->UseSameAccForClients, Sql("and Client_accid = {}", account.Client_accId)));
}

Sql Conditions(const Tu_session& session, const OpenItemFilter& filter)
{
    Sql sql = session.Branch->addbranshConditionToSql("bond_brid") +
              session.Branch->addbranshSonsoSql(filter.Brid, "bond_brid") +
              TDc_Functions::AddAccResourceFilter({filter.BntypeList, filter.BillTypeList});
    if (filter.RAcc_ID != 0)
        sql += Sql("and MM_RAcc_Id = {}", filter.RAcc_ID);
    if (filter.CC_ID != 0)
        sql += Sql("and MM_CC in {}", session.AccFunctions->Get_CCsons(filter.CC_ID));
    if (!filter.Notes.isEmpty()) {
        const QString pattern = u'%' + filter.Notes + u'%';
        sql += Sql("and {} (Bn_Note like {} or MM_Note like {})", SqlIf(!filter.NoteContain, "not"), pattern, pattern);
    }
    if (!filter.FrmDate.IsZero())
        sql += Sql("and mm_date >= {}", DateToSql(filter.FrmDate));
    if (!filter.ToDate.IsZero())
        sql += Sql("and mm_date <= {}", DateToSql(filter.ToDate));
    if (!filter.SpeicalBnlist.isEmpty())
        sql += Sql("and MM_Bn_Id in {}", filter.SpeicalBnlist);
    return sql;
}

Sql OpenItems(const Tu_session& session, const SettlementAccount& account, const OpenItemFilter& filter)
{
    const SettlementSql amounts(session, account);
    // On an account that clients share, what a voucher settled for another client is not this client's.
    const Sql ownRelations =
        SqlIf(session.Options->UseSameAccForClients, Sql("and br_Client_accid in (0, {})", account.Client_accId));
    const Sql having = filter.AccBalanceType == ABT_NOtZero
                           ? Sql("having remain != 0")
                           : SqlIf(filter.AccBalanceType == ABT_Zero, "having remain = 0");
    QList<Sql> preferred;
    for (const int id : filter.OrderBySpecialBnList)
        preferred << Sql("{}", id);

    return Sql(R"(select {}, total, abs(total) - {} as remain, mm_date as day, mm_r_id, acc_moneymoves.Cur_Id,
                         acc_moneymoves.Cur_Equal, {} as note
                  from (select min(MM_Id) as first_line, sum({}) as total
                        from acc_moneymoves
                        join acc_bonds on Bn_Id = MM_Bn_Id
                        {}
                        where {} {}
                        group by MM_Bn_Id) as vouchers
                  join acc_moneymoves on MM_Id = first_line
                  join acc_bonds on Bn_Id = MM_Bn_Id
                  {}
                  {}
                  order by {} mm_date, Bn_Id)",
               VoucherItems(session), amounts.Settled("Bn_Id", ownRelations), TDc_Functions::GetBondNoteSQl(false),
               amounts.PostingValue(), amounts.RateOn("mm_date"), PostingsOn(session, account),
               Conditions(session, filter), PaperTypeJoin(), having,
               SqlIf(!preferred.isEmpty(), Sql("field(Bn_Id, {}) desc,", Sql::Join(preferred))));
}

// In the account's working currency.
Extended OpenValue(const Tu_session& session, int bondId, const SettlementAccount& account, const Sql& limit = {})
{
    const SettlementSql amounts(session, account);
    return session.Connection->RunSelect(Sql(R"(select abs(sum({})) - {}
                                                from acc_moneymoves
                                                join acc_bonds on Bn_Id = MM_Bn_Id
                                                {}
                                                where MM_Bn_Id = {} and MM_Acc_Id = {} {})",
                                             amounts.PostingValue(), amounts.Settled(Sql("{}", bondId)),
                                             amounts.RateOn("mm_date"), bondId, account.AccId, limit),
                                         0.0L);
}

// What the postings leave open of a voucher on the account, each taken as it is, in the settlement's currency, less
// what its relations took, each taken as it is too: a voucher in another currency settled in full, each relation
// coming to a fraction of the account's cent, has nothing left open.
Extended ExactOpenValue(const Tu_session& session, int bondId, const SettlementAccount& account, const Sql& limit = {})
{
    const SettlementSql amounts(session, account);
    return session.Connection->RunSelect(Sql(R"(select abs(sum({})) - {}
               from acc_moneymoves
               join acc_bonds on Bn_Id = MM_Bn_Id
               {}
               where MM_Bn_Id = {} and MM_Acc_Id = {} {})",
                                             amounts.ExactPostingValue(), amounts.Settled(Sql("{}", bondId), {}, true),
                                             amounts.RateOn("mm_date"), bondId, account.AccId, limit),
                                         0.0L);
}

// What is open of a voucher in its account's own currency, by `open`, brought to the settlement's currency at its rate.
Extended OpenAtSettlementRate(Tu_session& session, int bondId, const SettlementAccount& account, DateTime date,
                              Extended (*open)(const Tu_session&, int, const SettlementAccount&, const Sql&),
                              const Sql& limit)
{
    SettlementAccount own = account;
    own.CurId = session.Connection->RunSelect(Sql("select Cur_Id from acc_account where Acc_Id = {}", account.AccId),
                                              BasicCurrencyId);
    if (own.CurId != account.CurId)
        own.CurEqual = session.AccFunctions->GetCurEqual(own.CurId, date);
    return open(session, bondId, own, limit) * (own.CurEqual / account.CurEqual);
}

}  // namespace

void TDC_BondReleationsList::FillBondRealationForBillPayment(const BillSettlement& payment)
{
    if (payment.Value == 0)
        return;
    const TQuery bill = FSession->Connection->Query(
        Sql("select Movement_Date, Bill_Bonds_ID, Cur_Id, Cur_Equal, total, Client_AccId from bill where Bill_ID = {}",
            payment.BillId));
    if (bill.IsEmpty())
        return;
    Extended total = bill["total"].AsFloat();
    if (bill["Cur_Id"].AsInteger() != payment.CurId)
        total = FSession->Functions->RoundVal(total * bill["Cur_Equal"].AsFloat() / payment.CurEqual);
    Add({.Bn_ID = bill["Bill_Bonds_ID"].AsInteger(),
         .Bn_CurID = payment.CurId,
         .Bn_CurEqual = payment.CurEqual,
         .Bn_orgin2 = VoucherOrigin::Bill,
         .Bn_OrginId = payment.BillId,
         .Bn_Date = bill["Movement_Date"].AsDateTime(),
         .Bn_OrginVal = total,
         .Bn_PaymentVal = payment.Value,
         .Bn_AccId = payment.AccId,
         .Bn_Client_accId = bill["Client_AccId"].AsInteger(),
         .CheckPaymentdiscount = payment.CheckPaymentdiscount});
}

TDC_BondReleations::TDC_BondReleations(Tu_session& session)
    : BillList(session), PaymentList(session), BondPaymentList(session), FSession(session)
{
}

void TDC_BondReleations::GetRelatedBond(const SettlementAccount& account, const OpenItemFilter& filter)
{
    if (account.AccId == 0)
        return;
    BillList.clear();
    PaymentList.clear();
    BondPaymentList.clear();
    FAccount = account;

    for (const Row& row : FSession.Connection->Query(OpenItems(FSession, account, filter))) {
        const bool isOwed = (row["total"].AsFloat() > 0) == (filter.BondReleationType == BRT_Madean);
        TDC_BondReleationsRecord& item = (isOwed ? BillList : PaymentList).Add(ListedVoucher(row));
        item.Bn_OrginalRemainVal = item.Bn_RemainVal = row["remain"].AsFloat();
        item.Bn_PaymentVal = item.Bn_OrginVal - item.Bn_RemainVal;
        item.Bn_CurID = row["Cur_Id"].AsInteger();
        item.Bn_CurEqual = row["Cur_Equal"].AsFloat();
        item.Bn_Note = row["note"].AsString();
    }
}

bool TDC_BondReleations::MAkeRelations(RelationsToMake how)
{
    BooksTransaction transaction(*FSession.Connection);
    FUndo.Restore(transaction, BillList, PaymentList);

    const auto takesPart = [&](const TDC_BondReleationsRecord& item) {
        return (item.IsSelected || how.RelateAllRecords) && item.Bn_ID != 0 && item.Bn_OrginalRemainVal > 0;
    };
    IdList changed;
    bool made = false;
    for (TDC_BondReleationsRecord& bill : BillList) {
        for (TDC_BondReleationsRecord& payment : PaymentList) {
            if (!takesPart(bill))
                break;
            if (!takesPart(payment))
                continue;
            made = true;
            if (Relate(bill, payment, how))
                continue;
            const bool travelsAlone =
                bill.Bn_orgin2 == VoucherOrigin::None || bill.Bn_orgin2 == VoucherOrigin::BillPayment;
            changed.Add(travelsAlone ? bill.Bn_ID : payment.Bn_ID);
        }
    }
    if (AddToPtp) {
        changed.removeAll(LogsItself);
        FSession.Ptp->AddBnArrToTransactions_log(changed);
    }
    transaction.Commit();
    return made;
}

bool TDC_BondReleations::Relate(TDC_BondReleationsRecord& bill, TDC_BondReleationsRecord& payment, RelationsToMake how)
{
    const bool billIsSecond = bill.Bn_orgin2 == VoucherOrigin::Bill;
    TDC_BondReleationsRecord& first = billIsSecond ? payment : bill;
    TDC_BondReleationsRecord& second = billIsSecond ? bill : payment;
    SettlementAccount account = FAccount;
    if (bill.Bn_CurID == payment.Bn_CurID && bill.Bn_CurID == account.CurId)
        account.CurEqual = bill.Bn_CurEqual;
    const bool mayEarnDiscount = second.Bn_orgin2 == VoucherOrigin::Bill || payment.CheckPaymentdiscount;

    // The list reckons what is open posting by posting at the cent; where a posting holds a fraction of a cent, that
    // may stand above what the postings leave open. A settlement never takes more than that, and a voucher that it
    // closes so has nothing left for the next.
    // Taken to the places of a rate, so that a sum a hair below the cent does not move a figure that is right.
    const auto exactOpen = [&](const TDC_BondReleationsRecord& item) {
        return FSession.Functions->RoundVal(ExactOpenValue(FSession, item.Bn_ID, account), {.AForCurrencyEqual = true});
    };
    const Extended firstOpen = exactOpen(first);
    const Extended secondOpen = exactOpen(second);
    const Extended value = std::min({bill.Bn_OrginalRemainVal, payment.Bn_OrginalRemainVal, firstOpen, secondOpen});
    const auto closeIfSpent = [&](TDC_BondReleationsRecord& item, Extended open, Extended taken) {
        if (open - taken <= 0 && item.Bn_OrginalRemainVal > 0) {
            item.Bn_RemainVal = FSession.Functions->RoundValExt(item.Bn_RemainVal - item.Bn_OrginalRemainVal);
            item.Bn_OrginalRemainVal = 0;
        }
    };
    if (value <= 0) {
        closeIfSpent(first, firstOpen, 0);
        closeIfSpent(second, secondOpen, 0);
        return false;
    }

    const WrittenRelation written =
        insup_bond_relations(FSession,
                             {.Fbn_id = first.Bn_ID,
                              .Sbn_id = second.Bn_ID,
                              .Account = account,
                              .Value = value,
                              .SbnVal = second.Bn_OrginVal,
                              .FbnDate = first.Bn_Date,
                              .SbnDate = second.Bn_Date,
                              .CheckPaymentdiscount = how.CheckPaymentdiscount && mayEarnDiscount,
                              .AutoRecord = how.AutoLink},
                             second.Bn_OrginalRemainVal);

    const auto lower = [&](TDC_BondReleationsRecord& item, Extended by) {
        item.Bn_OrginalRemainVal = FSession.Functions->RoundValExt(item.Bn_OrginalRemainVal - by);
        item.Bn_RemainVal = FSession.Functions->RoundValExt(item.Bn_RemainVal - by);
    };
    lower(first, written.Value);
    // A discount is only granted when it closes the voucher.
    lower(second, written.DiscountVal != 0 ? second.Bn_OrginalRemainVal : written.Value);
    closeIfSpent(first, firstOpen, written.Value);
    closeIfSpent(second, secondOpen, written.Value);

    const TDc_Functions& functions = *FSession.Functions;
    for (qsizetype index = 0; index < StoodBefore.size(); ++index) {
        const Settlement& stood = StoodBefore[index];
        const bool samePair = (stood.Fbn_id == first.Bn_ID && stood.Sbn_id == second.Bn_ID) ||
                              (stood.Fbn_id == second.Bn_ID && stood.Sbn_id == first.Bn_ID);
        if (samePair && stood.Account.AccId == account.AccId && stood.Account.CurId == account.CurId &&
            functions.RoundVal(stood.Account.CurEqual - account.CurEqual, {.AForCurrencyEqual = true}) == 0 &&
            functions.RoundVal(stood.Value - written.Value) == 0) {
            StoodBefore.removeAt(index);
            return true;
        }
    }
    return false;
}

WrittenRelation TDC_BondReleations::insup_bond_relations(Tu_session& session, const Settlement& asked,
                                                         Extended secondRemainVal, int relationId)
{
    Tconnection& connection = *session.Connection;
    BooksTransaction transaction(connection);
    Settlement settlement = asked;
    WrittenRelation written{.Value = settlement.Value = session.Functions->RoundValExt(asked.Value)};
    if (relationId == 0 && settlement.CheckPaymentdiscount) {
        const EarlyPaymentDiscount granted = CheckPaymentConditionDiscount(session, settlement, secondRemainVal, true);
        written.Value = std::max(granted.SharedVal, 0.0L);
        written.DiscountVal = granted.Discount;
    }

    const SettlementAccount& account = settlement.Account;
    if (written.Value > 0) {
        written.Id = WriteRow(connection, {"bond_relations", "br_id", relationId},
                              Sql(R"(br_fbn_id = {}, br_sbn_id = {}, br_value = {}, br_accid = {}, br_Client_accid = {},
                                     br_Cur_id = {}, br_Cur_equal = {}, br_autorec = {})",
                                  settlement.Fbn_id, settlement.Sbn_id, written.Value, account.AccId,
                                  account.Client_accId, account.CurId, account.CurEqual, settlement.AutoRecord));
    } else if (relationId != 0) {
        connection.Execute(Sql("delete from bond_relations where br_id = {}", relationId));
    }
    transaction.Commit();
    return written;
}

bool TDC_BondReleations::AddPAymentToBond(Tu_session& session, Settlement settlement)
{
    if (settlement.Fbn_id == 0 || settlement.Sbn_id == 0 || settlement.Value == 0)
        return false;
    BooksTransaction transaction(*session.Connection);
    // A voucher's open value is what its postings leave, each taken as it is: in the account's currency brought to the
    // settlement's at its rate, and in the settlement's currency. Reckoned posting by posting and settlement by
    // settlement at the cent, it may stand above that, or below it where the settlements made before convert to a half
    // cent: a return of 22.27 dollars at 3.75 then settled 22.2693 of a sale with 22.27 open, and both kept a fraction
    // open. A settlement never takes more than the smaller.
    const Sql branch = session.Branch->addbranshConditionToSql("bond_brid");
    const Extended open =
        std::min({OpenAtSettlementRate(session, settlement.Sbn_id, settlement.Account, settlement.SbnDate,
                                       ExactOpenValue, branch),
                  ExactOpenValue(session, settlement.Sbn_id, settlement.Account, branch), settlement.SbnVal});
    settlement.Value = std::min({settlement.Value, open, OpenValue(session, settlement.Fbn_id, settlement.Account),
                                 ExactOpenValue(session, settlement.Fbn_id, settlement.Account)});
    if (settlement.Value <= 0)
        return false;
    insup_bond_relations(session, settlement, open);
    transaction.Commit();
    return true;
}

Extended TDC_BondReleations::GetRemainValOfbond(Tu_session& session, int bondId, const SettlementAccount& account,
                                                DateTime date)
{
    return OpenAtSettlementRate(session, bondId, account, date, OpenValue,
                                session.Branch->addbranshConditionToSql("bond_brid"));
}

void TDC_BondReleations::GetBondPayments(int bondId)
{
    if (bondId == 0)
        return;
    const SettlementSql amounts(FSession, FAccount);
    const Sql payments(R"(select {}, Bn_Date as day, paid, sum(abs({})) as total, min(mm_r_id) as mm_r_id
                          from (select Bn_Id as partner, sum(abs({})) as paid {} {} group by Bn_Id) as partners
                          join acc_bonds on Bn_Id = partner
                          join acc_moneymoves on MM_Bn_Id = Bn_Id and {}
                          {}
                          {}
                          group by Bn_Id
                          order by Bn_Date, Bn_Id)",
                       VoucherItems(FSession), amounts.PostingValue(), amounts.RelationValue(),
                       amounts.FromPartnersOf(bondId), amounts.RateOn("Bn_Date"), PostingsOn(FSession, FAccount),
                       amounts.RateOn("mm_date"), PaperTypeJoin());
    BondPaymentList.clear();
    for (const Row& row : FSession.Connection->Query(payments))
        BondPaymentList.Add(ListedVoucher(row)).Bn_PaymentVal = row["paid"].AsFloat();
}

IdList TDC_BondReleations::GetRelatedBnList(Tu_session& session, int bondId)
{
    IdList related;
    related.Add(session.Connection->SelectIds(Sql(R"(select if(br_fbn_id = {}, br_sbn_id, br_fbn_id)
                                                     from bond_relations
                                                     where br_fbn_id = {} or br_sbn_id = {}
                                                     order by br_id desc)",
                                                  bondId, bondId, bondId)));
    return related;
}
