#include "documents/queries/ReferenceQuery.h"

#include "core/sql/Transaction.h"
#include "core/sql/WorkTables.h"
#include "documents/queries/FindReferenceQuery.h"
#include "support/ReportRun.h"
#include "support/SessionTest.h"
#include "support/StockLedger.h"

using namespace testing;

namespace {

QList<double> Numbers(const TQuery& rows, const char* field)
{
    QList<double> numbers;
    for (const Row& row : rows)
        numbers << double(row[field].AsFloat());
    return numbers;
}

// Sales take orders over. The order type is the second in their list.
class References : public SessionTest
{
protected:
    References()
    {
        ChangeType(Template::SalesBill,
                   Sql("btype_refbills = {}", IdList{Template::PurchaseBill, OrderType}.ToQuotedText()));
        LoginAsAdmin();
    }

    void ChangeType(int type, const Sql& set)
    {
        Db.Execute(Sql("update bill_type set {} where BType_ID = {}", set, type));
    }
    void Change(int bill, const Sql& set) { Db.Execute(Sql("update bill set {} where Bill_ID = {}", set, bill)); }
    static QString Uuid(int bill) { return QString("bill-%1").arg(bill); }

    int Order(LedgerLine line)
    {
        line.Type = OrderType;
        const int bill = ledger.Post(line);
        Change(bill, Sql("bill_uuid = {}", Uuid(bill)));
        return bill;
    }

    // `from` is the origin that the line names, if any.
    int Deliver(const IdList& origins, LedgerLine line, int from = 0)
    {
        line.Type = Template::SalesBill;
        line.Set = SqlIf(from != 0, Sql("bd_Ref_uuid = {}", Uuid(from)));
        const int bill = ledger.Post(line);
        for (const int origin : origins)
            company.Insert("bill_references", Sql("billref_orginbillid = {}, billref_subbillid = {}", origin, bill));
        return bill;
    }

    QList<double> Open(RefSqlRequest request)
    {
        request.ShowUnused = true;
        return Numbers(GetRefReportSql(session, request), "subMat");
    }

    QList<double> Found(const FindRefFilter& filter)
    {
        return Numbers(GetFindRefReport(session, filter).Main, "Bill_ID");
    }

    FixedClock clock{StockLedger::Day(20)};
    StockLedger ledger{company, false};
    const TestMaterial rice = company.AddMaterial({.Name = "Rice"});
    const int OrderType = company.AddBillType({.Name = "Order", .Set = "BType_Has_Store = 0"});
};

TEST_F(References, TheRestIsWhatWasOrderedLessWhatWasTaken)
{
    const int order = Order({.Quantity = 2, .Price = 100, .Unit = ledger.Box, .Gift = 5});
    Order({.Quantity = 7, .Price = 3, .Unit = rice.Unit(), .Bill = order});
    const int first = Deliver({order}, {.Quantity = 8, .Price = 11, .Gift = 1}, order);
    Deliver({order}, {.Quantity = 4, .Price = 11}, order);

    const TQuery rows = GetRefReportSql(
        session,
        {.OrgBillId = order, .ShowUnused = true, .WithCosts = true, .WithUnits = true, .WithSplitAmounts = true});
    EXPECT_THAT(Numbers(rows, "mid1"), ElementsAre(ledger.Oil.Id, rice.Id));
    EXPECT_THAT(Numbers(rows, "ReqAmt"), ElementsAre(25, 7));
    EXPECT_THAT(Numbers(rows, "submittedAmt"), ElementsAre(-13, 0));
    EXPECT_THAT(Numbers(rows, "subMat"), ElementsAre(12, 7));
    EXPECT_THAT(Numbers(rows, "subMatJustGift"), ElementsAre(4, 0));
    EXPECT_THAT(Numbers(rows, "orgincost"), ElementsAre(12.5, 3));
    EXPECT_THAT(Numbers(rows, "orginUtEqual"), ElementsAre(10, 1));

    EXPECT_THAT(Open({.OrgBillId = order, .ExceptSubBillId = first}), ElementsAre(21, 7));
    EXPECT_THAT(Open({.OrgBillId = order, .MatchPrice = true}), ElementsAre(25, 7));
    EXPECT_THAT(Numbers(GetRefReportSql(session, {.OrgBillId = order}), "subMat"), ElementsAre(12));

    Deliver({order}, {.Quantity = 12}, order);
    EXPECT_THAT(Open({.OrgBillId = order}), ElementsAre(7));
    Change(order, "bill_status = 2");
    EXPECT_THAT(Open({.OrgBillId = order}), IsEmpty());
    EXPECT_THAT(Open({.OrgBillId = order, .NoRemainFilter = true}), ElementsAre(0, 7));
}

TEST_F(References, EveryLineCountsOnceHoweverTheBillsAreLinked)
{
    const int a = Order({.Quantity = 10});
    const int b = Order({.Quantity = 20});
    const int both = Deliver({a, b}, {.Quantity = 4}, a);
    Deliver({}, {.Quantity = 5, .Bill = both}, b);
    EXPECT_THAT(Open({.OrgBillList = {b, a}}), ElementsAre(15, 6));

    Deliver({a}, {.Quantity = 1});
    EXPECT_THAT(Open({.OrgBillList = {a, b}}), ElementsAre(5, 15));
    Deliver({a, b}, {.Quantity = 2});
    EXPECT_THAT(Open({.OrgBillList = {a, b}}), ElementsAre(18));
}

TEST_F(References, SerialsKeepLinesApartOnlyWhereTheOriginHoldsStock)
{
    const int order = Order({.Quantity = 1, .Serial = "A"});
    Deliver({order}, {.Quantity = 1, .Serial = "B"});
    EXPECT_THAT(Open({.OrgBillId = order}), IsEmpty());
    ChangeType(OrderType, "BType_Has_Store = 1");
    EXPECT_THAT(Open({.OrgBillId = order}), ElementsAre(1));
}

TEST_F(References, AServiceIsTakenByItsPartsWhenTheTakingTypeSaysSo)
{
    const int order = Order({.Quantity = 2, .Set = "Is_Process = 'Y'"});
    Order({.Quantity = 6, .Unit = rice.Unit(), .Bill = order, .Set = "Process_Id = 1"});
    EXPECT_THAT(Open({}), ElementsAre(2));
    ChangeType(Template::SalesBill, "BType_RefloadServiceItems = 'N'");
    EXPECT_THAT(Open({}), ElementsAre(6));
}

TEST_F(References, ABillCountsTheResultTableDownInsideItsTransaction)
{
    for (const char* option : {"IsThereMatSeciotns", "grouprefbyDimen", "grouprefbyAccnote", "ThereISColor",
                               "EnabelMultiItemSpecification", "GroupRefColor"})
        SetOption(option, 1);
    const int order = Order({.Quantity = 10, .Set = "CalcUt_id = 1, m_count = 5"});
    const int other = Order({.Quantity = 3, .Color = 1});
    Deliver({order}, {.Quantity = 4});
    Deliver({other}, {.Quantity = 3, .Color = 2});
    {
        Transaction transaction(*session.Connection);
        WorkTables tables(*session.Connection);
        const TQuery rows = GetRefReportSql(tables, session,
                                            {.OrgBillList = {order, other},
                                             .StoreId = StockLedger::Main,
                                             .ApplyRights = true,
                                             .ShowUnused = true,
                                             .MatchPrice = true,
                                             .MatchOrigin = true,
                                             .MatchSpec = true,
                                             .WithLineLists = true,
                                             .WithOrgLineId = true,
                                             .WithCosts = true,
                                             .WithUnits = true,
                                             .WithCurrencies = true,
                                             .WithOrgClient = true,
                                             .WithRefIds = true,
                                             .WithBranches = true,
                                             .WithDelvStore = true,
                                             .WithCostCentre = true,
                                             .WithStatistics = true,
                                             .WithRecordGuid = true,
                                             .ResultTable = "remainbillamt_TEMP"});
        EXPECT_THAT(Numbers(rows, "subMat"), ElementsAre(6, 3));
        EXPECT_THAT(Numbers(rows, "m_count"), ElementsAre(3, 0));
        tables.Execute(Sql("update remainbillamt_TEMP set subMat = subMat - 0.0625 where RecordGuid = {}",
                           rows["RecordGuid"].AsString()));
        EXPECT_THAT(Numbers(session.Connection->Query("select subMat from remainbillamt_TEMP"), "subMat"),
                    ElementsAre(5.9375, 3));
        transaction.Commit();
    }
    EXPECT_THAT(Open({.BillTable = "pos_bill", .DetailTable = "pos_bill_detail", .RefTable = "pos_bill_references"}),
                IsEmpty());
}

TEST_F(References, LineListsAreWholeAndTheAccountFilterFindsTheBill)
{
    Order({.Quantity = 1});
    const int order = Order({.Quantity = 500});
    Order({.Quantity = 500, .Bill = order});
    const int sale = Deliver({order}, {.Quantity = 1});
    Db.Execute(Sql("insert into bill_detail (Bill_ID, Process_Material_ID, Amount) select {}, {}, 1 from seq_1_to_299",
                   sale, ledger.Oil.Id));
    const int voucher = company.Insert("acc_bonds", Sql("Bn_Orgin2 = 65, Bn_OrginId = {}, Bn_Origin = 1", order));
    for (int posting = 0; posting < 2; ++posting)
        company.Insert("acc_moneymoves", Sql("MM_Bn_Id = {}, MM_Acc_Id = {}", voucher, ledger.Client.Account));

    const TQuery rows = GetRefReportSql(session, {.Org = {.AccountId = ledger.Client.Account}, .WithLineLists = true});
    EXPECT_THAT(Numbers(rows, "subMat"), ElementsAre(700));
    EXPECT_THAT(IdList::Parse(rows["bdlist"].AsString()), SizeIs(300));
    EXPECT_THAT(IdList::Parse(rows["orginbdlist"].AsString()), SizeIs(2));
    EXPECT_THAT(Found({.AccountId = ledger.Client.Account}), ElementsAre(order));
}

TEST_F(References, TheReportListsFollowUpsUnderTheirOriginAndThoseWithoutOne)
{
    const int order = Order({.Quantity = 10, .Price = 9});
    const int late = Deliver({order}, {.Day = 5, .Quantity = 0.125});
    const int early = Deliver({order}, {.Day = 3, .Quantity = 4});
    Deliver({}, {.Quantity = 2, .Unit = rice.Unit(), .Bill = early});

    const ReportAnswer plain = RunReport(session, 539, {{"subDatetimeFrom", 0}});
    EXPECT_THAT(plain.Numbers("Col_Sum"), ElementsAre(5.875));
    EXPECT_THAT(plain.Numbers("Col_Price"), ElementsAre(9));

    const ReportAnswer full =
        RunReport(session, 539, {{"subDatetimeFrom", 0}, {"Ch_Details", true}, {"ch_ShowUnMatchedBills", true}});
    EXPECT_THAT(full.Texts("Col_Type"), ElementsAre("1", "2", "2", "1", "2"));
    EXPECT_THAT(full.Texts("Col_BillId").mid(1, 2), ElementsAre(QString::number(early), QString::number(late)));
    EXPECT_THAT(full.Numbers("Col_WantedAmt"), ElementsAre(10, 0, 0, 0, 0));
    EXPECT_THAT(full.Numbers("Col_Submmit"), ElementsAre(4.125, 4, 0.125, 2, 2));
    EXPECT_THAT(full.Numbers("Col_Sum"), ElementsAre(5.875, 0, 0, -2, 0));
}

TEST_F(References, BillsAreFoundByTheirStateAndTheirLines)
{
    const int open = Order({.Quantity = 1, .Serial = "A"});
    const int closed = Order({.Quantity = 1, .Unit = rice.Unit()});
    Change(closed, "bill_status = 1");
    const auto holding = [&](const QList<WantedLine>& lines, const IdList& origins = {}) {
        return Found(
            {.BillTypes = IdList{OrderType}, .RefState = ReferenceState::Open, .Lines = lines, .OriginBills = origins});
    };
    EXPECT_THAT(holding({{ledger.Oil}, {rice}}), ElementsAre(open));
    EXPECT_THAT(holding({{ledger.Oil}, {rice}}, {closed}), ElementsAre(open, closed));
    EXPECT_THAT(holding({{ledger.Oil, "B"}}), IsEmpty());
    EXPECT_THAT(holding({}), IsEmpty());
    EXPECT_THAT(Found({.BillTypes = IdList{}}), IsEmpty());
    EXPECT_THAT(Found({.RefState = ReferenceState::Closed, .Direction = -1}), ElementsAre(closed));

    const int quote = company.AddBillType({.Set = "BType_refOrginvalidationDays = 10"});
    EXPECT_THAT(Found({.OneRowPerBill = false}), ElementsAre(open, open, closed));
    const TQuery expired = GetFindRefReport(session, {.RefState = ReferenceState::Expired}).Main;
    EXPECT_THAT(Numbers(expired, "RefStat"), ElementsAre(3));
    EXPECT_THAT(Numbers(expired, "NextBillTypeId"), ElementsAre(quote));
    Change(open, "Movement_Date = curdate() - interval 10 day");
    EXPECT_THAT(Found({.RefState = ReferenceState::Expired}), IsEmpty());
}

TEST_F(References, FoundBillsAreTotalledByDirectionInOneCurrency)
{
    const int order = Order({.Quantity = 10, .Price = 10, .Client = ledger.Client});
    Order({.Quantity = 1, .Price = 30, .InDollars = true, .Client = ledger.Client});
    ledger.Post({.Quantity = 4, .Price = 10, .Client = ledger.Supplier});
    for (const int method : {2, 2})
        company.Insert("bill_paymentsdet", Sql("bp_bill_id = {}, bp_type = {}", order, method));
    const auto run = [&](ControlValues values) {
        return RunReport(session, 737, values << ControlValues{{"DatetimeFrom", Day(2024, 3, 1)}});
    };

    const ReportAnswer all = run({{"SpecailCondition", "false"}});
    EXPECT_THAT(all.Numbers("total"), ElementsAre(40, 100, 30));
    EXPECT_THAT(all.Total("totalBill"), Optional(120));
    EXPECT_THAT(all.Total("CountBill"), Optional(3));
    EXPECT_THAT(run({{"ch_GroupBy", "3"}}).Numbers("total"), UnorderedElementsAre(160, -40));
    EXPECT_THAT(run({{"ch_GroupBy", "2"}, {"Frm_Currency", ledger.Dollar}}).Numbers("total"), ElementsAre(20, 80));
    EXPECT_THAT(run({{"cb_PayMethod", 2}}).Numbers("total"), ElementsAre(100));
    EXPECT_THAT(run({{"edt_frmVal", 35}, {"ExceptBilllist", QString::number(order)}}).Numbers("total"),
                ElementsAre(40));
}

}  // namespace
