// How much business a client brings.
#include "accounts/AccFunctions.h"
#include "catalogue/Client.h"
#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/Periods.h"

namespace {

// Books that are older than this hold last year's bills themselves.
constexpr int DaysOfOneYearsBooks = 400;

Sql InPeriod(Tu_session& session, int periodId, int monthsBack = 0)
{
    DateTime from, to;
    TBC_date::PeriodtoDate(session, periodId, from, to);
    return Sql("and Movement_Date between {} and {}", DateToSql(from.AddMonths(-monthsBack)),
               DateToSql(to.AddMonths(-monthsBack)));
}

// The bills of the client's side that the user may see, over bill and bill_type. Begins with "where".
Sql BillsOfSide(const Tu_session& session, const ClientRecord& client)
{
    return Sql("where {}", client.IsSuplier ? GetInBillTypesCondition() : GetOutBillTypesCondition()) +
           session.StorFunctions->AddBillGeneralConDtions() + session.Branch->addbranshConditionToSql("bill_brid") +
           session.Functions->AddBranshBill();
}

Sql OfClient(const ClientRecord& client)
{
    return Sql("and bill.Client_ID = {}", client.Client_ID);
}

// "sum as Val from ... where ...": the total of those bills, less their returns.
Sql TotalOfSide(const Tu_session& session, const ClientRecord& client, int curId, const QString& database = {})
{
    const Sql total = Sql("(if(WorkasResturn = 'Y', -1, 1) * {})", session.StorFunctions->CorrectBilltotalPrivilage());
    const Extended rate = session.AccFunctions->GetCurrencyEqual(curId, Now());
    return Sql("ifnull(sum({}), 0) as Val from {} join {} on BType_ID = Bill_Type_ID {} {}",
               TDc_Functions::RoundValSql(TBc_StorFunctions::CorrectBillValForCurrency(curId, rate, total),
                                          session.Functions->GetRoundPriceDigits()),
               Identifier(database, "bill"), Identifier(database, "bill_type"),
               TBc_AccFunctions::AddCurrBulletinjoin(
                   "bill.Movement_Date", curId, Sql("{} Currency_Bulletin", Identifier(database, "currency_bulletin"))),
               BillsOfSide(session, client));
}

Extended PostedTotal(const Tu_session& session, const ClientRecord& client, int curId, const Sql& period,
                     const QString& database = {})
{
    return session.Connection->RunSelect(Sql("select {} {} {} and BType_Has_Bond = 1",
                                             TotalOfSide(session, client, curId, database), OfClient(client), period),
                                         0.0L);
}

// Begins with "from".
Sql AllBillsOf(const Tu_session& session, const ClientRecord& client)
{
    return Sql("from bill where per_level <= {}", session.user->per_level) + OfClient(client) +
           session.Branch->addbranshConditionToSql("bill_brid");
}

// Begins with "from".
Sql PostingsOf(const Tu_session& session, const ClientRecord& client)
{
    const int level = session.user->per_level;
    return Sql(R"(from acc_moneymoves
                  join acc_bonds on Bn_Id = MM_Bn_Id
                  join acc_account on Acc_Id = MM_Acc_Id
                  where MM_Acc_Id = {} and acc_moneymoves.per_level <= {} and acc_bonds.per_level <= {})",
               client.Client_Acc_ID, level, level) +
           session.Branch->addbranshConditionToSql("acc_bonds.bond_brid") + TBc_AccFunctions::AddPostedBnCondition();
}

QString DaysToText(const Tu_session& session, int days)
{
    if (days == 0)
        return {};
    // In Arabic the conjunction is written as one word with the last count.
    QString text = session.Functions->PeriodToString(days);
    const QString conjunction = session.Text(3361_tag);
    const qsizetype lastPart = text.lastIndexOf(conjunction + u' ');
    if (lastPart >= 0 && text.endsWith(session.Text(4012_tag)))
        text.replace(lastPart, conjunction.size() + 1, session.Name(conjunction, conjunction + u' '));
    return text;
}

}  // namespace

Extended TBC_Client::TotalSales(int periodId, int curId) const
{
    return PostedTotal(FUsersession, *this, CurrencyOrOwn(curId), InPeriod(FUsersession, periodId));
}

Extended TBC_Client::LastYearTotalSales(int periodId, int curId) const
{
    const TBC_Options& options = *FUsersession.Options;
    QString database;
    if (options.AccFileStartDate.DaysTo(Today()) <= DaysOfOneYearsBooks) {
        database = options.LastYearFile.trimmed();
        if (database.isEmpty())
            return 0;
    }
    return PostedTotal(FUsersession, *this, CurrencyOrOwn(curId), InPeriod(FUsersession, periodId, 12), database);
}

Extended TBC_Client::SizeOfClientForTheOthers(int periodId, int curId) const
{
    const Sql total = TotalOfSide(FUsersession, *this, CurrencyOrOwn(curId)) + InPeriod(FUsersession, periodId);
    return FUsersession.Connection->RunSelect(
        Sql("select round(100 * own.Val / greatest(own.Val, everyone.Val), 1) from (select {} {}) own, (select {}) everyone",
            total, OfClient(*this), total),
        0.0L);
}

TQuery TBC_Client::BestItems(int count, int periodId) const
{
    const int level = FUsersession.user->per_level;
    return FUsersession.Connection->Query(Sql(R"(select {} as Mat_NAme,
                      round(sum(if(Storage_ID = Store_From_ID, 1, -1) * (Amount + Mat_Gift)) * {}, 2) as t
               from bill
               join bill_type on BType_ID = Bill_Type_ID
               join bill_detail on bill_detail.Bill_ID = bill.Bill_ID
               join material on material.Material_id = Process_Material_ID
               join storage on Storage_ID in (Store_From_ID, Store_To_ID)
               {} {} {}
                 and Process_Id = 0 and greatest(bill_detail.per_level, material.per_level, storage.per_level) <= {}
               group by material.Material_id
               having t > 0
               order by t desc, material.Material_id
               limit {})",
                                              FUsersession.NameColumn("Material_aname", "Material_ename"),
                                              IsSuplier ? -1 : 1, BillsOfSide(FUsersession, *this), OfClient(*this),
                                              InPeriod(FUsersession, periodId), level, std::max(count, 0)));
}

TQuery TBC_Client::TotalSalesChart(int intervalId, int curId) const
{
    const Sql label =
        intervalId != 0 ? Sql("year(Movement_Date)") : Sql("concat(month(Movement_Date), '/', year(Movement_Date))");
    return FUsersession.Connection->Query(Sql("select {} as d, {} {} group by d order by min(Movement_Date)", label,
                                              TotalOfSide(FUsersession, *this, CurrencyOrOwn(curId)), OfClient(*this)));
}

Extended TBC_Client::GetClientBalance(int curId) const
{
    if (Client_Acc_ID == 0)
        return 0;
    return FUsersession.AccFunctions->Teacher_BookF({.Acc_ID = Client_Acc_ID,
                                                     .Pr_Id = CurrencyOrOwn(curId),
                                                     .AddBranchConditions = true,
                                                     .GetPostedBn = true,
                                                     .CheckPermissions = true});
}

QString TBC_Client::GetCurCode() const
{
    return FUsersession.AccFunctions->GetCurrencyCode(Cur_Id);
}

int TBC_Client::GetCustomerSinceDays() const
{
    return FUsersession.Connection->RunSelect(Sql(R"(select datediff(curdate(), min(first_day))
               from (select min(Movement_Date) as first_day {}
                     union all
                     select min(mm_date) {} and {}
                     union all
                     select min(Movement_Date) from cust_or where Client_ID = {} {}) as firsts)",
                                                  AllBillsOf(FUsersession, *this), PostingsOf(FUsersession, *this),
                                                  int(per_level <= FUsersession.user->per_level), Client_ID,
                                                  FUsersession.Branch->addbranshConditionToSql("or_brid")),
                                              0);
}

int TBC_Client::GetLastBillDays() const
{
    return FUsersession.Connection->RunSelect(
        Sql("select datediff(curdate(), max(Movement_Date)) {}", AllBillsOf(FUsersession, *this)), 0);
}

int TBC_Client::GetPaymentsAvgDays() const
{
    // The gaps between the days of payment add up to the time from the first to the last.
    return FUsersession.Connection->RunSelect(
        Sql(R"(select round(datediff(max(mm_date), min(mm_date)) / (count(distinct mm_date) - 1))
               {} and sign(MM_Val) = {} and acc_bonds.Bn_Type in (0, 1) {})",
            PostingsOf(FUsersession, *this), IsSuplier ? 1 : -1, FUsersession.Functions->AddGeneralAccCondtions()),
        0);
}

QString TBC_Client::GetCustomerFrom() const
{
    return DaysToText(FUsersession, GetCustomerSinceDays());
}

QString TBC_Client::GetLastBillInterval() const
{
    return DaysToText(FUsersession, GetLastBillDays());
}

QString TBC_Client::GetPaymentsAvgPeriod() const
{
    return DaysToText(FUsersession, GetPaymentsAvgDays());
}

ClientHistory TBC_Client::History(const Tu_session& session, int clientId)
{
    Tconnection& connection = *session.Connection;
    const TQuery visits =
        connection.Query(Sql("select count(*), max(vst_indate) from tarvo_visits where cli_id = {}", clientId));
    // The bill written last, and when: its day and time of writing, which its own date need not be.
    const TQuery bill = connection.Query(Sql(R"(select Bill_ID, timestamp(Create_Date, Create_Time) from bill
                                               where Client_ID = {}
                                               order by Create_Date desc, Create_Time desc, Bill_ID desc limit 1)",
                                             clientId));
    return {visits[0].AsInteger(), visits[1].AsDateTime(), bill[0].AsInteger(), bill[1].AsDateTime()};
}
