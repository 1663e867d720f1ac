#include "support/RoutinesTest.h"

#include <thread>

namespace {

using namespace Template;

struct Bill
{
    int Id = 0;
    int Type = SalesBill;
    int Branch = 0;
    int Level = 0;
    qint64 Number = 0;
    QString Reference = "";
    bool NewNumber = true;
    bool ReleaseNumbers = false;
    bool OneSeries = false;
    bool PerBranch = false;
    qint64 Start = 1;
    int Prefix = 0;
    bool NewReference = false;
};

// The other arguments carry their own position, so that one that lands in the wrong column shows.
Sql SaveCall(const Bill& bill)
{
    return Sql(R"(call acc_insup_bill({}, {}, 3, {}, 5, 6, 7.5, 8, 'Y', '2024-01-10', 'n11', 12, 13, '2024-01-14', 15,
                                      'N', 'Y', {}, 19, 20, 21.5, 22, 23.5, 24, 25, 26, 27, '00:28', '2024-01-29', {},
                                      31.5, 32, 33.5, 34, {}, 'n36', 37, 38.5, 39.5, null, {}, 42, null, 44, null, 46.5,
                                      47, 48, 'n49', 50, 51.5, 52, 'getnewuuid', 54, 55, 56, {}, {}, 0, '(0)', {}, {}, 0,
                                      {}, {}, {}, @id, @number, @reference))",
               int(bill.Id == 0), bill.Id, bill.Type, bill.Reference, bill.Number, bill.Level, bill.Branch,
               int(bill.NewNumber), int(bill.ReleaseNumbers), int(bill.OneSeries), int(bill.PerBranch), bill.Start,
               bill.Prefix, int(bill.NewReference));
}

class BillRoutines : public RoutinesTest
{
protected:
    BillRoutines() { Db.Execute("update bill_type set btype_billnumberingtype = ''"); }

    qint64 Number(const Bill& bill) { return Db.RunSelect(Sql("{}; select @number", SaveCall(bill)), qint64(-1)); }
    int LastId() { return Db.RunSelect("select @id", 0); }
};

TEST_F(BillRoutines, EveryArgumentReachesItsColumn)
{
    Number({.Branch = 41, .Level = 2, .Reference = "r18"});
    EXPECT_EQ(Answer(R"(select Client_ID, Bill_No, Bill_Bonds_ID, Total, User_ID, Is_Active, day(Create_Date), Notes,
                               Bill_Madeen_Acc, Bill_Dean_Acc, day(Movement_Date), Operation_Kind, Is_Audit, Pay_Type,
                               R_ID, Bill_Man_ID, CC_ID, Payment_Val, Cur_Id, Cur_Equal, Client_AccId, Bill_Orgin,
                               Bill_OrginId, TB_ID, minute(Create_Time), day(Bill_CheckTime), bill_disc, Del_id, Del_Pers,
                               Pos_id, per_level, bill_prepaidsn, cashtype, cashper, BillAdd, bill_brid, alteruid,
                               alterdatetime, bill_resdetid, bill_status, bill_vatval, bill_vatstat, bill_inscomp_id,
                               bill_insCardno, bill_insclass_id, bill_insval, bill_printcount, bill_tobrid, bill_extref1,
                               bill_extref2, length(bill_uuid), year(bill_cdatetime) > 2000, @reference
                        from bill where Bill_ID = @id)"),
              "3|5|6|7.5|8|Y|10|n11|12|13|14|15|N|Y|r18|19|20|21.5|22|23.5|24|25|26|27|28|29|31.5|32|33.5|34|2|n36|37|"
              "38.5|39.5|41|42|NULL|44|NULL|46.5|47|48|n49|50|51.5|52|54|55|56|36|1|r18");
}

TEST_F(BillRoutines, ASeriesIsATypeItsGroupOrItsBranch)
{
    EXPECT_EQ(Number({.Start = 100}), 100);
    EXPECT_EQ(Number({.Start = 100}), 101);
    EXPECT_EQ(Number({.Type = PurchaseBill}), 1);
    EXPECT_EQ(Number({.Branch = 2, .PerBranch = true}), 1);
    EXPECT_EQ(Number({.Branch = 2, .PerBranch = true}), 2);
    EXPECT_EQ(Number({.Branch = 2}), 102);

    Db.Execute(R"(update bill_type set btype_billnumberingtype = '"1","3"' where BType_ID in (1, 3))");
    EXPECT_EQ(Number({.Type = SalesReturnBill}), 103);
    EXPECT_EQ(Number({}), 104);
    EXPECT_EQ(Number({.Type = StockInBill, .OneSeries = true}), 105);

    Db.Execute("update bill_type set BType_BillSeriPerBranch = 'Y'");
    EXPECT_EQ(Number({.Branch = 3}), 1);
}

TEST_F(BillRoutines, ADatePrefixStartsAgainAndNeverRunsIntoTheNext)
{
    EXPECT_EQ(Number({.Start = 240601, .Prefix = 2406}), 240601);
    const Bill may{.Start = 240598, .Prefix = 2405};
    for (const int expected : {240598, 240599, 2405100, 2405101})
        EXPECT_EQ(Number(may), expected);
}

TEST_F(BillRoutines, AGivenNumberIsKeptOnlyWhereAllowed)
{
    EXPECT_EQ(Number({.Number = 50}), 1);
    EXPECT_EQ(Number({.Number = 50, .ReleaseNumbers = true}), 50);
    EXPECT_EQ(Number({.Number = 50, .ReleaseNumbers = true}), 51);
    EXPECT_EQ(Number({.Number = 20, .NewNumber = false}), 20);
    EXPECT_EQ(Number({.Level = 1000, .Number = 52}), 0);
    EXPECT_EQ(Number({}), 52);
}

TEST_F(BillRoutines, AnUpdateKeepsTheNumberAndTheUuidUnlessTheTypeChanges)
{
    Number({.Start = 7});
    const int id = LastId();
    const std::string uuid = Answer("select bill_uuid from bill");

    EXPECT_EQ(Number({.Id = id, .Number = 99}), 7);
    EXPECT_EQ(Number({.Id = id, .Number = 7, .ReleaseNumbers = true}), 7);
    EXPECT_EQ(Number({.Id = id, .Type = PurchaseBill}), 1);
    EXPECT_EQ(Answer("select group_concat(bill_uuid) from bill"), uuid);

    ExpectDatabaseError(Raised);
    EXPECT_THROW(Number({.Id = id + 1}), EDatabaseError);
}

TEST_F(BillRoutines, ReferencesCountOnFromTheHighestThatIsANumber)
{
    for (const char* reference : {"9", "10", "77-B"})
        Number({.Reference = reference});
    Number({.NewReference = true});
    EXPECT_EQ(Answer("select @reference, R_ID from bill where Bill_ID = @id"), "11|11");
}

TEST_F(BillRoutines, LookingAheadIgnoresLaterAndUnnumberedBills)
{
    Db.Execute(R"(insert into bill (Bill_ID, Bill_Type_ID, bill_tid, Movement_Date)
                  values (31, 1, 4, '2024-01-31'), (32, 1, null, '2024-01-31'), (33, 1, 9, '2024-02-01'))");
    EXPECT_EQ(Result("acc_GetBillNewID(1, 1, 0, 0, '(0)', 0, 0, null, 0, 0, 0, @res)"), "10");
    EXPECT_EQ(Result("acc_GetBillNewID(1, 1, 0, 0, '(0)', 0, 0, '2024-01-31', 0, 0, 0, @res)"), "5");
    EXPECT_EQ(Result("acc_GetBillNewID(1, 0, 0, 0, '(0)', 1, 0, null, 0, 0, 0, @res)"), "34");
}

TEST_F(BillRoutines, DevicesSavingTogetherNeverShareANumber)
{
    const auto device = [settings = Db.Settings()] {
        Tconnection connection(settings);
        for (int bill = 0; bill < 15; ++bill) {
            Transaction transaction(connection);
            connection.Execute(SaveCall({}));
            transaction.Commit();
        }
    };
    {
        std::jthread first(device), second(device), third(device);
    }
    EXPECT_EQ(Answer("select count(distinct bill_tid), max(bill_tid) from bill"), "45|45");
}

}  // namespace
