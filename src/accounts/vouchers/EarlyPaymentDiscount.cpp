// Terms of payment may promise a discount to whoever pays within some days. It is granted when the payment is related
// to the voucher that has the terms, and booked by a voucher of its own.
#include "accounts/AccFunctions.h"
#include "accounts/vouchers/Bond.h"
#include "accounts/vouchers/SettlementSql.h"
#include "core/QorvanGlobalProcs.h"
#include "platform/CommaText.h"
#include "server/sync/Ptp.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/writers/PaymentConditions.h"

namespace {

// A discount voucher as it was stored: what it is known by, and the figures that it books.
struct SetAsideDiscount
{
    int Id = 0;
    qint64 Series = 0, Number = 0;
    QString Uuid;
    int Kind = 0, TypeId = 0;
    DateTime Created;
    int User = 0;

    int Discounted = 0;
    DateTime Date;
    int CurId = 0;
    Extended CurEqual = 0;
    int Level = 0, Branch = 0;
    QString Note;
    int AccId = 0, ClientLink = 0;
    Extended Value = 0;  // on the client's account
    int Postings = 0;
    // Written again by the save. It stays on the list all the same: a part of the save undone to its savepoint may
    // take it away again, and then its delete is logged as for one never written again.
    bool Written = false;
};

struct SetAside
{
    const void* Owner = nullptr;
    QList<SetAsideDiscount> Vouchers;
};

SetAside& Aside()
{
    thread_local SetAside aside;
    return aside;
}

bool Stands(Tu_session& session, int bondId)
{
    return session.Connection->CheckIfQueryHaveResult(Sql("select 1 from acc_bonds where Bn_Id = {}", bondId));
}

// The one set aside by this connection's save that books what is about to be written, unless it stands written again.
std::optional<SetAsideDiscount> TakeSetAside(Tu_session& session, const SetAsideDiscount& written)
{
    SetAside& aside = Aside();
    if (aside.Owner != session.Connection.get())
        return std::nullopt;
    const TDc_Functions& functions = *session.Functions;
    const auto same = [&](Extended a, Extended b) { return functions.RoundVal(a - b) == 0; };
    for (SetAsideDiscount& kept : aside.Vouchers) {
        if (kept.Discounted == written.Discounted && kept.Date == written.Date && kept.CurId == written.CurId &&
            functions.RoundVal(kept.CurEqual - written.CurEqual, {.AForCurrencyEqual = true}) == 0 &&
            kept.Level == written.Level && kept.Branch == written.Branch && kept.Note == written.Note &&
            kept.AccId == written.AccId && kept.ClientLink == written.ClientLink && same(kept.Value, written.Value) &&
            kept.Postings == 2 && !(kept.Written && Stands(session, kept.Id))) {
            kept.Written = true;
            return kept;
        }
    }
    return std::nullopt;
}

struct Tier
{
    DateTime Deadline;
    int Percent;
    int Value;
};

// The first tier whose deadline the day has not passed.
std::optional<Tier> TierOn(DateTime day, const Row& terms)
{
    const auto items = [&](const char* column) { return SplitDelimitedText(terms[column].AsString(), u' ', u'|'); };
    const QStringList days = items("pc_disdayscount"), percents = items("pc_disper"), values = items("pc_disval");
    for (int index = 0; index < days.size(); ++index) {
        const DateTime deadline = terms["pc_Date"].AsDateTime().AddDays(StrToIntDefEx(days[index], 0));
        if (deadline.Date() >= day.Date())
            return Tier{deadline, StrToIntDefEx(percents.value(index), 0), StrToIntDefEx(values.value(index), 0)};
    }
    return std::nullopt;
}

// What return bills have settled of the second voucher, this settlement included.
Extended ReturnedValue(const Tu_session& session, const Settlement& settlement)
{
    const Sql returnBills(R"(join bill on Bn_Orgin2 = {} and Bill_ID = Bn_OrginId
                             join bill_type on BType_ID = Bill_Type_ID and bill_type.WorkasResturn = 'Y')",
                          VoucherOrigin::Bill);
    const SettlementSql amounts(session, settlement.Account);
    const Extended earlier = session.Connection->RunSelect(Sql("select sum(abs({})) {} {} {}", amounts.RelationValue(),
                                                               amounts.FromPartnersOf(settlement.Sbn_id), returnBills,
                                                               amounts.RateOn("Bn_Date")),
                                                           0.0L);
    const bool isReturn = session.Connection->CheckIfQueryHaveResult(
        Sql("select 1 from acc_bonds {} where Bn_Id = {}", returnBills, settlement.Fbn_id));
    return earlier + (isReturn ? settlement.Value : 0);
}

QString DiscountBondNote(const Tu_session& session, ConditionOrigin origin, int originId)
{
    QString owner = session.Text(2934_tag) + ": " + QString::number(originId);
    if (origin == ConditionOrigin::Bill) {
        const TQuery bill = session.Connection->Query(
            Sql("select {}, bill_tid from bill join bill_type on BType_ID = Bill_Type_ID where Bill_ID = {}",
                session.NameColumn("BType_Name", "BType_EName"), originId));
        owner = bill[0].AsString() + ": " + bill[1].AsString();
    }
    return session.Text(2933_tag) + " (" + owner + ")";
}

// The discount stands on the same side of the account as the payment. `discount.Value` is the discount.
int BuildDiscountBond(Tu_session& session, const Settlement& discount, const QString& note)
{
    const SettlementAccount& account = discount.Account;
    const TQuery payment = session.Connection->Query(
        Sql(R"(select acc_bonds.per_level, bond_brid, sum(MM_Val * acc_moneymoves.Cur_Equal) as val,
                      max(Client_accid) as client_link
               from acc_bonds
               join acc_moneymoves on MM_Bn_Id = Bn_Id
               where Bn_Id = {} and MM_Acc_Id = {} {}
               group by Bn_Id)",
            discount.Fbn_id, account.AccId,
            SqlIf(session.Options->UseSameAccForClients, Sql("and Client_accid = {}", account.Client_accId))));

    const Extended value = payment["val"].AsFloat() > 0 ? discount.Value : -discount.Value;
    const std::optional<SetAsideDiscount> kept =
        TakeSetAside(session, {.Discounted = discount.Sbn_id,
                               .Date = discount.FbnDate,
                               .CurId = account.CurId,
                               .CurEqual = account.CurEqual,
                               .Level = payment["per_level"].AsInteger(),
                               .Branch = payment["bond_brid"].AsInteger(),
                               .Note = note,
                               .AccId = account.AccId,
                               .ClientLink = payment["client_link"].AsInteger(),
                               .Value = value});
    TDC_Bond bond(session);
    bond.Set_acc_bonds_Variables({.Bn_Date = discount.FbnDate,
                                  .Bn_Note = note,
                                  .Bn_CTime = kept ? kept->Created : Now(),
                                  .Bn_UserId = kept ? kept->User : session.user->UserID,
                                  .Cur_Id = account.CurId,
                                  .Cur_Equal = account.CurEqual,
                                  .Bn_Orgin2 = VoucherOrigin::EarlyPaymentDiscount,
                                  .Bn_OrginId = discount.Sbn_id,
                                  .per_level = payment["per_level"].AsInteger(),
                                  .bond_brid = payment["bond_brid"].AsInteger()},
                                 0);
    if (kept) {
        bond.Bn_Id = kept->Id;
        bond.Bn_Origin = kept->Number;
        bond.bn_series = kept->Series;
        bond.bn_uuid = kept->Uuid;
    }
    const auto add = [&](int accountId, Extended value, int counterAccount) -> PostingValues& {
        return bond.Acc_moneymovesList.Add({.FMM_Acc_Id = accountId,
                                            .FMM_Val = value,
                                            .FMM_Note = note,
                                            .FCur_Id = account.CurId,
                                            .FCur_Equal = account.CurEqual,
                                            .Fmm_date = discount.FbnDate,
                                            .Fmm_Rid = "0",
                                            .Fmm_RAcc_id = counterAccount,
                                            .Fmm_pr_level = bond.per_level});
    };
    PostingValues& clientLine = add(account.AccId, value, session.Options->fastpayDiscount);
    clientLine.FMM_BD_ID = PostingLink::Discount;
    clientLine.FClient_accid = payment["client_link"].AsInteger();
    add(session.Options->fastpayDiscount, -value, account.AccId);

    TDC_BondReleationsList settles(session);
    settles.Add({.Bn_ID = discount.Sbn_id,
                 .Bn_CurID = account.CurId,
                 .Bn_CurEqual = account.CurEqual,
                 .Bn_Date = discount.SbnDate,
                 .Bn_OrginVal = discount.SbnVal,
                 .Bn_PaymentVal = discount.Value,
                 .Bn_AccId = account.AccId,
                 .Bn_Client_accId = account.Client_accId});
    bond.SaveData({.SpecialBondRelationList = &settles,
                   .AddToPtpLog = !kept,
                   .GenerateNewSerial = !kept,
                   .CheckPaymentdiscount = false,
                   .AllowAutoLink = false});
    return bond.Bn_Id;
}

}  // namespace

DiscountsSetAside::DiscountsSetAside(Tu_session& session)
{
    SetAside& aside = Aside();
    if (aside.Owner != nullptr)
        return;
    aside.Owner = FOwner = session.Connection.get();
    aside.Vouchers.clear();
}

DiscountsSetAside::~DiscountsSetAside()
{
    if (FOwner == nullptr)
        return;
    SetAside& aside = Aside();
    aside.Owner = nullptr;
    aside.Vouchers.clear();
}

void DiscountsSetAside::Finish(Tu_session& session) const
{
    if (FOwner == nullptr)
        return;
    SetAside& aside = Aside();
    for (const SetAsideDiscount& given : std::as_const(aside.Vouchers))
        if (!Stands(session, given.Id))
            session.Ptp->AddBnToTransactions_log(
                {MyDel, given.Id, given.Uuid, given.TypeId, int(VoucherOrigin::EarlyPaymentDiscount)}, given.Kind);
    aside.Vouchers.clear();
}

bool DiscountsSetAside::Keep(Tu_session& session, int bondId)
{
    SetAside& aside = Aside();
    if (aside.Owner != session.Connection.get())
        return false;
    // Set aside before in a part of the save undone since, which put it back: it is set aside as it was.
    if (std::ranges::any_of(aside.Vouchers, [&](const SetAsideDiscount& kept) { return kept.Id == bondId; }))
        return true;
    // Its two lines, beside the cents that a rate below 1 leaves in the company's currency, which its save makes again.
    const TQuery stored = session.Connection->Query(Sql(
        R"(select Bn_Id, bn_series, Bn_Origin, bn_uuid, Bn_Type, Bond_Type_ID, Bn_CTime, Bn_UserId, Bn_OrginId, Bn_Date,
                  Cur_Id, Cur_Equal, per_level, bond_brid, Bn_Note,
                  (select count(*) from acc_moneymoves
                   where MM_Bn_Id = Bn_Id and not (mm_curdiff = 'Y' and MM_BD_ID = {})) as postings
           from acc_bonds where Bn_Id = {} and Bn_Orgin2 = {})",
        PostingLink::BasicCents, bondId, VoucherOrigin::EarlyPaymentDiscount));
    if (stored.IsEmpty())
        return false;
    const TQuery client = session.Connection->Query(
        Sql("select MM_Acc_Id, Client_accid, MM_Val from acc_moneymoves where MM_Bn_Id = {} and MM_BD_ID = {}", bondId,
            PostingLink::Discount));
    if (client.IsEmpty())
        return false;
    aside.Vouchers << SetAsideDiscount{.Id = bondId,
                                       .Series = stored["bn_series"].AsInt64(),
                                       .Number = stored["Bn_Origin"].AsInt64(),
                                       .Uuid = stored["bn_uuid"].AsString(),
                                       .Kind = stored["Bn_Type"].AsInteger(),
                                       .TypeId = stored["Bond_Type_ID"].AsInteger(),
                                       .Created = stored["Bn_CTime"].AsDateTime(),
                                       .User = stored["Bn_UserId"].AsInteger(),
                                       .Discounted = stored["Bn_OrginId"].AsInteger(),
                                       .Date = stored["Bn_Date"].AsDateTime(),
                                       .CurId = stored["Cur_Id"].AsInteger(),
                                       .CurEqual = stored["Cur_Equal"].AsFloat(),
                                       .Level = stored["per_level"].AsInteger(),
                                       .Branch = stored["bond_brid"].AsInteger(),
                                       .Note = stored["Bn_Note"].AsString(),
                                       .AccId = client["MM_Acc_Id"].AsInteger(),
                                       .ClientLink = client["Client_accid"].AsInteger(),
                                       .Value = client["MM_Val"].AsFloat(),
                                       .Postings = stored["postings"].AsInteger()};
    return true;
}

EarlyPaymentDiscount TDC_BondReleations::CheckPaymentConditionDiscount(Tu_session& session,
                                                                       const Settlement& settlement,
                                                                       Extended secondRemainVal, bool buildDiscountBond)
{
    const EarlyPaymentDiscount none{.SharedVal = settlement.Value};
    if (settlement.SbnDate.IsZero() || session.Options->fastpayDiscount == 0)
        return none;
    const TQuery terms = session.Connection->Query(
        Sql("select * from payment_conditions where pc_Bnid = {} and pc_disdayscount != '' order by pc_id",
            settlement.Sbn_id));
    const std::optional<Tier> tier = terms.IsEmpty() ? std::nullopt : TierOn(settlement.FbnDate, terms);
    if (!tier)
        return none;

    // Terms in another currency than the payment's are worked out in the basic one.
    Settlement discount = settlement;
    Extended factor = 1;
    if (terms["pc_Cur_id"].AsInteger() != settlement.Account.CurId) {
        factor = std::exchange(discount.Account.CurEqual, 1);
        discount.Account.CurId = BasicCurrencyId;
    }
    const TDc_Functions& functions = *session.Functions;
    discount.SbnVal *= factor;
    discount.SbnDate = tier->Deadline;
    discount.Value = tier->Percent != 0 ? functions.RoundVal(tier->Percent * discount.SbnVal / 100) : tier->Value;

    const auto origin = terms["pc_Orgin"].As<ConditionOrigin>();
    if (discount.Value != 0 && origin == ConditionOrigin::Bill) {
        if (const Extended returned = ReturnedValue(session, settlement) * factor; returned != 0)
            discount.Value = functions.RoundVal((discount.SbnVal - returned) * discount.Value / discount.SbnVal);
    }

    const Extended toPay = std::abs(secondRemainVal) * factor - discount.Value;
    if (discount.Value == 0 || functions.RoundVal(toPay - settlement.Value * factor) > 0)
        return none;

    EarlyPaymentDiscount granted{discount.Value, factor == 1 ? toPay : functions.RoundVal(toPay / factor)};
    if (buildDiscountBond) {
        granted.Discountbnid =
            BuildDiscountBond(session, discount, DiscountBondNote(session, origin, terms["pc_Orginid"].AsInteger()));
    }
    return granted;
}

Extended TDC_BondReleations::GetBondTOtalCashDiscount(Tu_session& session, int bondId, DateTime date)
{
    if (bondId <= 0)
        return 0;
    return session.Connection->RunSelect(Sql(R"(select abs(MM_Val)
                                                from acc_bonds
                                                join acc_moneymoves on MM_Bn_Id = Bn_Id
                                                where Bn_Orgin2 = {} and Bn_OrginId = {} and MM_BD_ID = {} {}
                                                order by MM_Id)",
                                             VoucherOrigin::EarlyPaymentDiscount, bondId, PostingLink::Discount,
                                             SqlIf(!date.IsZero(), Sql("and mm_date = {}", DateToSql(date)))),
                                         0.0L);
}

bool TDC_BondReleations::CheckAllowReturnBill(Tu_session& session, const BillSettlement& returned, DateTime date,
                                              int returnBondId)
{
    if (returned.BillId <= 0 || session.Options->fastpayDiscount == 0 || returned.AccId == 0)
        return true;
    TDC_BondReleationsList bills(session);
    bills.FillBondRealationForBillPayment(returned);
    if (bills.isEmpty())
        return true;

    const TDC_BondReleationsRecord& bill = bills.first();
    const Settlement settlement{.Sbn_id = bill.Bn_ID,
                                .Account = {returned.AccId, bill.Bn_Client_accId, returned.CurId, returned.CurEqual},
                                .Value = returned.Value,
                                .SbnVal = bill.Bn_OrginVal,
                                .FbnDate = date,
                                .SbnDate = bill.Bn_Date};
    if (CheckPaymentConditionDiscount(session, settlement, 0, false).Discount <= 0)
        return true;
    // Inside the days every return would earn a discount, as nothing is taken to be open: what counts is whether the
    // bill's payments were granted one. A stored return saved again for the value it booked leaves that one as it is.
    if (GetBondTOtalCashDiscount(session, bill.Bn_ID) == 0)
        return true;
    if (returnBondId != 0) {
        const Extended booked =
            session.Connection->RunSelect(Sql(R"(select ifnull(sum(MM_Val * Cur_Equal), 0) from acc_moneymoves
                   where MM_Bn_Id = {} and MM_Acc_Id = {} and ifnull(mm_curdiff, 'N') != 'Y')",
                                              returnBondId, returned.AccId),
                                          0.0L);
        if (session.Functions->RoundVal(std::abs(booked) - std::abs(returned.Value) * returned.CurEqual) == 0)
            return true;
    }

    const auto lastRelation = [&](int bondId, const Sql& limit) {
        return session.Connection->RunSelect(
            Sql("select max(br_id) {} {}", SettlementSql(session, settlement.Account).FromPartnersOf(bondId), limit),
            0);
    };
    const int lastPayment = lastRelation(bill.Bn_ID, Sql("where Bn_Orgin2 != {}", VoucherOrigin::Bill));
    // A stored return that came before the payments is already part of their discount.
    return lastPayment == 0 || (returnBondId != 0 && lastRelation(returnBondId, {}) <= lastPayment);
}
