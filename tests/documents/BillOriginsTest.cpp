#include "documents/parts/BillOrigins.h"

#include "support/SessionTest.h"
#include "support/StockLedger.h"

namespace {

class BillOrigins : public SessionTest
{
protected:
    BillOrigins()
    {
        Db.Execute(R"(update bill_type set btype_refbills = '"1"' where BType_ID = 3)");
        LoginAsAdmin();
    }

    int Sell(Extended quantity)
    {
        return ledger.Post({.Type = Template::SalesBill, .Quantity = quantity, .Price = 10});
    }
    int Return(Extended quantity, const IdList& origins)
    {
        const int bill = ledger.Post({.Type = 3, .Day = 2, .Quantity = quantity, .Price = 10});
        TDC_BillOriginList own(session);
        own.BillOriginList = origins;
        own.AddTODB(bill, false);
        own.CheckRefrenceifClosed(true, MyInsert);
        return bill;
    }
    bool IsClosed(int bill) { return company.Count("bill", Sql("Bill_ID = {} and bill_status = 1", bill)) == 1; }

    StockLedger ledger{company, false};
    TDC_BillOriginList links{session};
};

TEST_F(BillOrigins, AnOriginClosesWhenAllIsTakenAndOpensAgain)
{
    const int sale = Sell(10);
    Return(4, {sale});
    EXPECT_FALSE(IsClosed(sale));
    const int rest = Return(6, {sale});
    EXPECT_TRUE(IsClosed(sale));

    Db.Execute(Sql("update bill_detail set Amount = 12 where Bill_ID = {}", sale));
    links.CheckRefrenceifClosedForBillTypes({.bill_id = sale});
    EXPECT_FALSE(IsClosed(sale));
    Db.Execute(Sql("update bill_detail set Amount = 10 where Bill_ID = {}", sale));
    links.CheckRefrenceifClosedForBillTypes({.Btype = IdList{Template::SalesBill}});
    EXPECT_TRUE(IsClosed(sale));

    links.FillForbill(rest);
    links.DeleteFrmDb(rest);
    links.CheckRefrenceifClosed(true, MyDel);
    EXPECT_FALSE(IsClosed(sale));
}

TEST_F(BillOrigins, ASeriesWidensToTheBillsTakenOverTogether)
{
    const int first = Sell(3), second = Sell(3);
    const int both = Return(1, {first, second});
    links.FBringRefSeries = true;
    links.Add(0);
    links.Add(second);
    links.CopyOriginListtoOldOriginList();
    links.CorrectOrigins(both);
    EXPECT_EQ(links.Count(), 1) << "its own links do not count";

    links.CorrectOrigins(0);
    EXPECT_TRUE(links.CheckIfOriginMatchList({first, second}));
    EXPECT_FALSE(links.CheckIfOriginMatchList({first, first}));
    EXPECT_EQ(links.GetBillOriginAsCap().count('\n'), 1);
    EXPECT_EQ(links.ToJson()["BillOriginList"], (QJsonArray{second, first}));
    EXPECT_EQ(links.ToJson()["BillOldOriginList"], (QJsonArray{second}));
}

TEST_F(BillOrigins, RedirectingMakesNoSecondLink)
{
    const int from = Sell(3), to = Sell(3);
    const int both = Return(1, {from, to}), one = Return(1, {from});
    links.ReDirectRealtedBillToBillID(from, to);

    links.Fillbill_Subs(to);
    EXPECT_EQ(links.BillSubList, IdList({both, one}));
    EXPECT_EQ(company.Count("bill_references"), 2);
}

}  // namespace
