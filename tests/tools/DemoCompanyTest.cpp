#include "demo/DemoCompany.h"
#include "platform/ComputerInfo.h"
#include "session/DC_user_Unit.h"
#include "support/Books.h"
#include "support/SessionTest.h"

namespace {

class DemoCompany : public SessionTest
{
protected:
    void ExpectADemoCompany();
};

void DemoCompany::ExpectADemoCompany()
{
    Demo::Create(session, "boss", "1234");
    ASSERT_TRUE(session.authenticate(Demo::DelegateLogin, "1234"));
    EXPECT_TRUE(session.user->Check_user_privileges_spec(DocumentKind::Bill, Template::SalesBill, 1));

    Tconnection& db = *session.Connection;
    EXPECT_EQ(db.RunSelect("select count(distinct Material_code) from material", 0), Demo::MaterialCount);
    EXPECT_EQ(db.RunSelect("select count(*) from currency", 0), 2);
    EXPECT_EQ(db.RunSelect("select concat(Cur_Name, '/', Cur_Tafkit_Index) from currency where Cur_id = 1", ""),
              "ريال سعودي/SaudiaArabia");
    EXPECT_EQ(db.RunSelect("select Acc_Sons from acc_account where Acc_Id = 13", 0), Demo::ClientCount);
    EXPECT_EQ(db.RunSelect("select pocket_id from tbl_pockets", ""), session.ComputerInfo->ComputerName);
    for (int day = 1; day <= 7; ++day)
        EXPECT_GE(db.RunSelect(Sql("select count(*) from tbl_delwaysdet where find_in_set({}, repdayesids)", day), 0),
                  10);

    // Two months of history, opening with the stock of every material and ending on the last day of visits before
    // today: yesterday, or the day before it when yesterday was a Friday, which has none.
    DateTime lastDay = Today().AddDays(-1);
    if (lastDay.ToQDate().dayOfWeek() == Qt::Friday)
        lastDay = lastDay.AddDays(-1);
    EXPECT_EQ(db.RunSelect("select min(Movement_Date) from bill", DateTime()), Today().AddDays(-Demo::HistoryDays));
    EXPECT_EQ(db.RunSelect("select max(Movement_Date) from bill", DateTime()), lastDay);
    EXPECT_EQ(db.RunSelect(Sql("select count(distinct Process_Material_ID) from bill_detail where Bill_ID = "
                               "(select min(Bill_ID) from bill where Bill_Type_ID = {})",
                               Template::OpeningStockBill),
                           0),
              Demo::MaterialCount);
    for (const int type : {Template::SalesBill, Template::PurchaseBill, Template::SalesReturnBill})
        EXPECT_GT(db.RunSelect(Sql("select count(*) from bill where Bill_Type_ID = {}", type), 0), 0) << type;
    EXPECT_GT(db.RunSelect("select count(*) from bill where Bill_Type_ID = 1 and Pay_Type = 'N'", 0), 50);
    EXPECT_GT(db.RunSelect("select sum(acc_balance) from acc_account where Acc_FatherAcc = 13", 0.0L), 0);
    ExpectSoundBooks(db);
}

TEST_F(DemoCompany, ItsDelegateLogsInAndHasClientsOnEveryDay)
{
    ExpectADemoCompany();
}

// As on a cluster of three nodes, which steps every AUTO_INCREMENT by three.
TEST_F(DemoCompany, IsWholeWhereIdsAreNotConsecutive)
{
    Db.Execute("set global auto_increment_increment = 3, global auto_increment_offset = 2");
    const auto restore =
        qScopeGuard([&] { Db.Execute("set global auto_increment_increment = 1, global auto_increment_offset = 1"); });
    // Connections take the server's values when they open.
    session.Connection->Close_connecttion();
    session.MConnection->Close_connecttion();
    ExpectADemoCompany();
}

}  // namespace
