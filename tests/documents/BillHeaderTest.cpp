#include "support/Bills.h"

using testing::ElementsAre;

namespace {

class BillHeader : public SessionTest
{
protected:
    void Listen(TBC_bill& bill)
    {
        bill.SetClassExternalEvents({.BillEvent = [this](void*, int id) { Events << id; }});
    }

    static TDc_bill_detail& Line(const TestCompany::Bill& bill, int index) { return (*bill->bill_detailsList)[index]; }

    WrittenBillRow Store(int type, DateTime date, int level = 0)
    {
        return TBC_bill::insert_bill(session, {.Bill_Type_ID = type,
                                               .Movement_Date = date,
                                               .pr_level = level,
                                               .bill_uuid = session.Functions->GetNewUuid()});
    }

    TestClient client = company.AddClient();
    TestMaterial oil = company.AddMaterial({.SellPrice = 23, .Units = {{"Box", 12}}, .VatPercent = 15});
    QList<int> Events;
};

TEST_F(BillHeader, PayTypeChoosesTheAccountAndTheMaturity)
{
    const auto slowPayer = company.AddClient({.Set = "client_pc_count = 1, client_pc_datetype = 2"});
    auto bill = company.NewBill(company.AddBillType({.Set = "BType_pc_enable = 'Y'"}), slowPayer);
    bill->SetMovement_Date(DateTime::FromDate(2027, 1, 31));
    EXPECT_EQ(bill->CashAcc(), slowPayer.Account);
    EXPECT_EQ(bill->PackageAcc(), Template::Sales);
    EXPECT_EQ(bill->PaymentCondition->MaturityDate, DateTime::FromDate(2027, 2, 28));

    Listen(*bill);
    bill->SetMovement_Date(bill->Movement_Date().AddMinutes(5));
    bill->Setpay_type(true);
    bill->Setpay_type(true);
    EXPECT_THAT(Events, ElementsAre(50, 51, 52, 90, 53, 54));
    EXPECT_EQ(bill->CashAcc(), Template::Cash);
    EXPECT_TRUE(bill->PaymentCondition->MaturityDate.IsZero());
}

TEST_F(BillHeader, ARefusedWriteStillTellsTheScreen)
{
    const int clerk = company.AddUser();
    company.DenyDocumentRights(clerk, 1, Template::SalesBill, {27});
    LoginAs(clerk);
    auto bill = company.NewSale(0);
    Listen(*bill);
    bill->Setper_level(2);
    EXPECT_EQ(bill->per_level(), 0);
    EXPECT_THAT(Events, ElementsAre(BillEvent::Level));

    bill->CheckPermissions = false;
    bill->Setper_level(2);
    EXPECT_EQ(bill->per_level(), 2);
}

TEST_F(BillHeader, AClientBringsItsDefaultsAndTakesItsStoreAway)
{
    const int north = company.AddStore(), van = company.AddStore(), delegate = company.AddDelegate();
    const int dollar = company.AddCurrency({.Rate = 4});
    const auto special =
        company.AddClient({.Currency = dollar, .Delegate = delegate, .Set = Sql("client_StorId = {}", north)});
    auto bill = company.NewSale(client, {{oil}, {.Material = oil, .Store = van}});
    const int usual = bill->StorId();

    bill->SetClient(special);
    EXPECT_EQ(bill->CashAcc(), special.Account);
    EXPECT_EQ(bill->Del_id(), delegate);
    EXPECT_AMOUNT(bill->Cur_Equal(), 4);
    EXPECT_EQ(Line(bill, 0).Stor_Id(), north);
    EXPECT_EQ(Line(bill, 1).Stor_Id(), van);

    bill->SetClient(client);
    EXPECT_EQ(bill->StorId(), usual);
    EXPECT_EQ(Line(bill, 0).Stor_Id(), usual);
}

TEST_F(BillHeader, AClientOverItsLimitIsNotTaken)
{
    session.Options->AuditClientMax = true;
    const auto limited = company.AddClient({.Set = "Client_MaxVal = 100"});
    auto bill = company.NewSale(client, {{oil, 1, 101}});
    bill->SetClient(limited);
    EXPECT_EQ(bill->Client_ID(), client.Id);
    EXPECT_THAT(Messages, ElementsAre(session.Text(4656_tag)));

    Line(bill, 0).SetPrice(100);
    bill->SetClient(limited);
    EXPECT_EQ(bill->Client_ID(), limited.Id);
    Line(bill, 0).SetPrice(100.5);
    EXPECT_REFUSED(bill->ClientValidation(true), 1323);
}

TEST_F(BillHeader, ABranchLimitsTheStoreAndOffersItsPartners)
{
    const int sent = company.AddBillType({.Like = Template::StockOutBill, .Set = "BType_brxchange = 'Y'"});
    company.AddBillType(
        {.Like = Template::StockInBill, .Set = Sql("btype_refbills = {}", IdList{sent}.ToQuotedText())});
    const int depot = company.AddStore(), shelf = company.AddStore({.Father = depot});
    const int east = company.AddBranch({.Stores = {depot}}), west = company.AddBranch();
    company.AddBranch({.BillTypes = IdList{Template::SalesBill}});
    LoginAsAdmin(east);

    EXPECT_EQ(TBC_bill::GetDefStorForBransh(session, shelf, east, 1), shelf);
    auto bill = company.NewBill(sent, 0);
    EXPECT_EQ(bill->bill_brid(), east);
    EXPECT_EQ(bill->StorId(), depot);
    EXPECT_THAT(bill->ToBrArr, ElementsAre(west, east));
    EXPECT_EQ(bill->bill_tobrid(), west);
    EXPECT_FALSE(company.NewSale(0)->ShowToBranch());
}

TEST_F(BillHeader, DefaultPrices)
{
    const int dollar = company.AddCurrency({.Rate = 4});
    const auto price = [&](ItemPriceRequest request) {
        request.Key.Material = oil;
        return TBC_bill::GetDefaultItemPriceForBill(session, request);
    };
    const int service = company.Insert("mat_service", "Matserv_sellprcie = 7");
    EXPECT_AMOUNT(price({.Basis = {oil.Units[1], dollar, 4}}), 69);
    EXPECT_AMOUNT(price({.Basis = {oil.Unit()}, .MatServiceId = service}), 7);
    EXPECT_AMOUNT(price({.Basis = {oil.Unit()}, .UserTTc = true, .VatIndex = 1}), 20);
    EXPECT_AMOUNT(price({.Prtype = PriceKind::LastSell, .BillPrType = PriceKind::Sell, .Basis = {oil.Unit()}}), 23);
}

TEST_F(BillHeader, ClientDiscountsLeaveThoseEnteredByHand)
{
    const auto regular = company.AddClient({.Set = "Client_DisAcc_Acc = 5"});
    const auto rice = company.AddMaterial({.Class = company.AddClass()});
    company.Insert("clientdiscount", Sql("clientid = {}, mattype = 2, matid = 1, DiscountVal = 8", regular.Id));
    company.Insert("clientdiscount",
                   Sql("clientid = {}, mattype = 1, matid = {}, DiscountVal = 9", regular.Id, oil.Id));
    auto bill = company.NewSale(client, {{oil, 1, 100}, {rice, 1, 100}, {rice, 1, 100, 20}});

    bill->SetClient(regular);
    EXPECT_AMOUNT(bill->BillDetialsDiscount(), 9 + 5 + 20);
    bill->SetClientDiscountPercent(7);
    EXPECT_AMOUNT(bill->BillDetialsDiscount(), 9 + 7 + 20);
}

TEST_F(BillHeader, NumbersRunOnAndCanBeSortedByDate)
{
    const int type = company.AddBillType({.Set = "BType_startbillid = 100"});
    const DateTime day = DateTime::FromDate(2026, 3, 10);
    const auto late = Store(type, day.AddDays(2)), early = Store(type, day), hidden = Store(type, day, 1000);
    EXPECT_EQ(late.bill_tid, 100);
    EXPECT_EQ(early.bill_tid, 101);
    EXPECT_TRUE(TBC_bill::checkIfBillTIdAvilable(Db, type, 101, 0, early.bill_id));
    EXPECT_FALSE(TBC_bill::checkIfBillTIdAvilable(Db, type, 101, 0, late.bill_id));

    const auto numbers = [&] { return Db.SelectIds("select bill_tid from bill order by Bill_ID"); };
    TBC_bill::ResortBills(session, {.BillTypes = IdList{type}});
    EXPECT_THAT(numbers(), ElementsAre(101, 100, 0));
    EXPECT_EQ(company.NewBill(type, 0)->bill_tid(), 102);

    company.Insert("tb_close", Sql("start_billid = {}, end_billid = {}", early.bill_id, hidden.bill_id));
    TBC_bill::ResortBills(session, {.ReSortRid = true});
    EXPECT_THAT(numbers(), ElementsAre(101, 1, 2));
}

}  // namespace

// Bills of a type numbered by day with one digit from 9, over several days on the day the clock gives, before and after
// the program starts again, in a series for each branch: every number once in its series. 10 January's "0110" is 110,
// so that its numbers, once they have grown by a digit, meet those of 1 November's "1101".
TEST_F(BillHeader, DayPrefixedNumbersOverSeveralDaysAndARestartAreGivenOncePerSeries)
{
    const int type = company.AddBillType({.Set = "BType_idformat = 'MMdd#', BType_startbillid = 9, "
                                                 "BType_BillSeriPerBranch = 'Y'"});
    const int east = company.AddBranch(), west = company.AddBranch();
    // The days are those of 2027 on whatever day the tests run.
    SetOption("accSyear", "2027-01-01");
    SetOption("accEyear", "2027-12-31");
    struct Save
    {
        DateTime Day;
        int Branch;
        int Count;
    };
    FixedClock clock(DateTime::FromDate(2027, 1, 1).At(DateTime::FromTime(9, 0)));
    ASSERT_TRUE(company.NewPurchase(0, {{oil, 100, 10}})->SaveData());
    const auto save = [&](Tu_session& on, const QList<Save>& saves) {
        TestCompany writer(*on.Connection);
        writer.Session = &on;
        for (const Save& each : saves) {
            clock.Set(each.Day.At(DateTime::FromTime(9, 0)));
            for (int count = 0; count < each.Count; ++count) {
                const auto bill = writer.NewBill(type, client, {{oil, 1, 23}});
                bill->SetMovement_Date(each.Day);
                bill->Setbill_brid(each.Branch);
                EXPECT_TRUE(bill->SaveData());
            }
            // and one at the point of sale of the main branch
            TBC_bill served(on, type, {.AUsePos_bill = true});
            writer.AddLine(served, {oil, 1, 23});
            served.SetMovement_Date(each.Day);
            served.banklpayinfo->AddingCashPayment({}, 23);
            EXPECT_TRUE(served.SaveData({.GenerateNewRid = true}));
        }
    };
    const auto day = [](int month, int date) { return DateTime::FromDate(2027, month, date); };
    save(session, {{day(1, 10), east, 3},
                   {day(11, 1), east, 2},
                   {day(2, 10), east, 12},
                   {day(1, 12), east, 1},
                   {day(1, 10), west, 2}});
    {
        const auto restarted = OpenedAgain();
        save(*restarted, {{day(1, 10), east, 2},
                          {day(11, 1), east, 1},
                          {day(1, 12), east, 2},
                          {day(10, 1), east, 1},
                          {day(2, 10), east, 1},
                          {day(1, 10), west, 1},
                          {day(11, 1), west, 1}});
    }
    QMap<QString, IdList> byDay;
    for (const Row& row : Db.Query(Sql(R"(select concat(bill_brid, '/', date_format(Movement_Date, '%m%d')), bill_tid
                                           from bill where Bill_Type_ID = {} order by Bill_ID)",
                                       type)))
        byDay[row[0].As<QString>()] << row[1].As<qint64>();
    EXPECT_EQ(company.Count("bill", Sql("Bill_Type_ID = {}", type)), 29);
    EXPECT_EQ(Db.RunSelect(Sql(R"(select count(*) from (select 1 from bill where Bill_Type_ID = {}
                                  group by bill_brid, bill_tid having count(*) > 1) as twice)",
                               type),
                           -1),
              0);
    // 10 January's "0110", read as 110, grows into the numbers that tell no other day (11000, not 1 November's 11010
    // to 11019), so that 1 November starts at 11019; 12 January's "0112" has none of its own left and grows as any
    // prefix does, into 20 to 29 November's.
    const auto eastDay = QString::number(east) + "/", westDay = QString::number(west) + "/";
    EXPECT_EQ(byDay[eastDay + "0110"], IdList({1109, 11000, 11001, 11002, 11003}));
    EXPECT_EQ(byDay[eastDay + "1101"], IdList({11019, 110110, 110111}));
    EXPECT_EQ(byDay[eastDay + "0210"],
              IdList({2109, 21010, 21011, 21012, 21013, 21014, 21015, 21016, 21017, 21018, 21019, 21020, 21021}));
    EXPECT_EQ(byDay[eastDay + "0112"], IdList({1129, 11210, 11211}));
    EXPECT_EQ(byDay[eastDay + "1001"], IdList({10019}));
    EXPECT_EQ(byDay[westDay + "0110"], IdList({1109, 11000, 11001}));
    EXPECT_EQ(byDay[westDay + "1101"], IdList({11019}));
    // The point of sale counts its own series on from 1 whatever the day, as the program did before it started again.
    EXPECT_EQ(Db.SelectIds(Sql("select bill_tid from pos_bill where Bill_Type_ID = {} order by Bill_ID", type)),
              IdList({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(BillHeader, BranchExchangeGoesToTheBranchesThatReceiveIt)
{
    const int sending = company.AddBillType({.Set = "BType_brxchange = 'Y'"});
    const int receiving =
        company.AddBillType({.Like = Template::PurchaseBill, .Set = Sql("btype_refbills = '\"{}\"'", sending)});
    const int nowhere = company.AddBillType({.Set = "BType_brxchange = 'Y'"});
    const int north = company.AddBranch({.BillTypes = IdList{sending, nowhere, receiving}});
    const int south = company.AddBranch({.BillTypes = IdList{receiving}});
    const int west = company.AddBranch({.BillTypes = IdList{receiving}});
    company.AddBranch({.BillTypes = IdList{Template::SalesBill}});
    const TestClient southOffice = company.AddClient();
    Db.Execute(Sql("update comp_branchs set br_currentid = {} where br_id = {}", southOffice.Id, south));
    LoginAsAdmin(north);

    const auto bill = std::make_unique<TBC_bill>(session, sending);
    EXPECT_TRUE(bill->ShowToBranch());
    EXPECT_THAT(bill->ToBranchSpecialBrList(), ElementsAre(south, west, north));
    EXPECT_EQ(bill->bill_tobrid(), south);
    // The receiving branch owes what it was sent.
    EXPECT_EQ(bill->Client_ID(), southOffice.Id);
    EXPECT_FALSE(bill->pay_type());
    EXPECT_EQ(bill->CashAcc(), southOffice.Account);

    bill->Setbill_tobrid(west);
    EXPECT_EQ(bill->bill_tobrid(), west);

    const auto lonely = std::make_unique<TBC_bill>(session, nowhere);
    EXPECT_FALSE(lonely->ShowToBranch());
    EXPECT_EQ(lonely->bill_tobrid(), 0);
}
