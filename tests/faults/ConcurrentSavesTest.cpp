// Eight processes save bills and receipts into one company at once, each as a delegate on a device of its own.
#include "accounts/vouchers/Bond.h"
#include "support/SavedBillTest.h"
#include "support/core/ChildProcess.h"

using namespace Template;

namespace {

constexpr int Processes = 8, Rounds = 6;
constexpr double OilPrice = 12, RicePrice = 6, Paid = 5;

class ConcurrentSaves : public SavedBillTest
{
};

// Arguments: the client, its account and its link, then oil and rice, each with its base unit.
const ChildWork SellAndCollect("sell-and-collect", [](const QStringList& arguments) {
    const auto number = [&](int index) { return arguments.at(index).toInt(); };
    Tu_session own({.AppDir = ProgramFolder()});
    own.ConnectToCompany(SessionTest::CompanyId);
    own.authenticate(SessionTest::AdminName, SessionTest::AdminPassword);
    TestCompany company(*own.Connection);
    company.Session = &own;
    const TestMaterial oil{number(3), {number(4)}}, rice{number(5), {number(6)}};
    // Half of them take the materials in the other order, so that their locks cross if nothing orders them.
    const bool oilFirst = ChildWork::Index() % 2 == 0;
    for (int round = 0; round < Rounds; ++round) {
        const auto bill = company.NewBill(SalesBill, number(0),
                                          oilFirst ? QList<LineSpec>{{oil, 1, OilPrice}, {rice, 1, RicePrice}}
                                                   : QList<LineSpec>{{rice, 1, RicePrice}, {oil, 1, OilPrice}});
        if (!bill->SaveData())
            throw Exception("A bill was refused");
        TBC_Bond receipt(own);
        receipt.Clear();
        receipt.SetBond_Type_ID(Receipt);
        receipt.Acc_moneymovesList.Add({.FMM_Acc_Id = number(1), .FMM_Val = -Paid, .FClient_accid = number(2)});
        receipt.Acc_moneymovesList.Add({Cash, Paid});
        if (!receipt.SaveData())
            throw Exception("A receipt was refused");
    }
});

}  // namespace

TEST_F(ConcurrentSaves, NoNumberTwiceAndNoStockLost)
{
    BuyStock();
    SellAndCollect.RunAtOnce(Processes,
                             {QString::number(client.Id), QString::number(client.Account),
                              QString::number(client.AccountLink), QString::number(oil.Id), QString::number(oil.Unit()),
                              QString::number(rice.Id), QString::number(rice.Unit())});

    constexpr int Documents = Processes * Rounds;
    EXPECT_EQ(company.Count("bill", Sql("Bill_Type_ID = {}", SalesBill)), Documents);
    EXPECT_EQ(Db.RunSelect(Sql("select count(distinct bill_tid) from bill where Bill_Type_ID = {}", SalesBill), 0),
              Documents);
    EXPECT_EQ(Db.RunSelect(Sql("select count(distinct Bn_Origin) from acc_bonds where Bond_Type_ID = {}", Receipt), 0),
              Documents);
    EXPECT_EQ(company.Stock(oil), 100 - Documents);
    EXPECT_EQ(company.Stock(rice), 50 - Documents);
    EXPECT_THAT(company.Balance(client.Account), IsAmount(Documents * (OilPrice + RicePrice - Paid)));
    EXPECT_THAT(company.Balance(Cash), IsAmount(Documents * Paid));
}
