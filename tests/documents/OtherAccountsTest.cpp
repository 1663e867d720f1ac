#include "documents/parts/OtherAccounts.h"

#include "documents/Bill.h"
#include "documents/parts/SideRecords.h"
#include "session/options/Options.h"
#include "support/SessionTest.h"

namespace {

constexpr int Freight = 43, Creditors = 38, DiscountAllowed = 53;

class OtherAccounts : public SessionTest
{
protected:
    void Load(int bondId, int direction = -1, OtherAccountsLoad how = {})
    {
        const TQuery header = Db.Query(Sql(
            "select {} as Bill_Bonds_ID, {} as BType_iO, 0 as cc_id, 1 as Cur_Id, 1 as Cur_Equal", bondId, direction));
        postings.LoadOtherAccounts(9, header, how);
    }

    void Post(int link, int account, Extended value, int against = 0)
    {
        company.Insert("acc_moneymoves",
                       Sql(R"(MM_Bn_Id = 5, MM_BD_ID = {}, MM_Acc_Id = {}, MM_Val = {}, MM_RAcc_Id = {}, Cur_Id = 1,
                              Cur_Equal = 1, mm_racc_autoset = {}, MM_Date = '2024-03-01')",
                           link, account, value, against, against == 0));
    }

    const int dollar = company.AddCurrency({.Rate = 2});
    TBC_bill bill{session, Template::SalesBill};
    TDC_OtherAccountsList& postings = *bill.OtherAccountsList;
};

TEST_F(OtherAccounts, ValueRateAndTotalsFollowEachOther)
{
    TDC_OtherAccounts& posting = postings.Add(false);
    posting.SetAccId(Freight);
    posting.SetMadean(30);
    posting.SetDaen(10);
    EXPECT_EQ(posting.Madean(), 0);
    EXPECT_EQ(bill.BillTotal(), 10);

    posting.SetCurid(dollar);
    EXPECT_EQ(posting.CurEqual(), 20);
    posting.SetCurEqual(25);
    EXPECT_EQ(posting.CurRate(), 2.5);
    EXPECT_EQ(bill.BillTotal(), 25);
    EXPECT_EQ(postings.FindOtherAcc(Freight, 10, PostingSide::Credit), &posting);
    EXPECT_EQ(postings.FindOtherAcc(Freight, 0, PostingSide::Debit), nullptr);

    posting.SetMM_Date(DateTime::FromDate(2024, 3, 1));
    EXPECT_EQ(posting.MM_Date(), DateTime());
    posting.SetRAccid(Creditors);
    EXPECT_EQ(bill.BillTotal(), 0) << "the counter account carries it";
    const DateTime inPeriod = session.Options->AccFileStartDate.AddDays(60);
    posting.SetMM_Date(inPeriod);
    EXPECT_TRUE(postings.CheckData());
    session.Options->AccFileStartDate = inPeriod.AddDays(1);
    EXPECT_REFUSED(postings.CheckData(), 1384);
    posting.SetMM_Date({});
    EXPECT_TRUE(postings.CheckData());

    posting.SetCurid(1);
    posting.SetCurRate(3);
    EXPECT_EQ(posting.GetValueInCur(), -10) << "the basic currency has no other rate than 1";
    postings.Delete(posting);
    EXPECT_EQ(postings.MadeanTotal(), 0);
}

TEST_F(OtherAccounts, APercentageIsOfTheLinesOrOfWhatTheBillCameToBeforeIt)
{
    company.AddLine(bill, {company.AddMaterial(), 4, 50});
    TDC_OtherAccounts& freight = postings.Add(false);
    freight.SetAccId(Freight);
    freight.SetValByPercent(10, false);
    EXPECT_EQ(freight.Daen(), 20);
    EXPECT_EQ(bill.BillTotal(), 220);

    session.Options->CalcBillDiscountFrmBillTotal = true;
    TDC_OtherAccounts& charge = postings.Add(false);
    charge.SetAccId(DiscountAllowed);
    charge.SetValByPercent(5, false);
    EXPECT_EQ(charge.Daen(), 11);
    freight.SetValByPercent(10, false);
    EXPECT_EQ(freight.Daen(), 20) << "the postings from it onwards do not count";
}

TEST_F(OtherAccounts, AVouchersRowsArePairedAndMerged)
{
    Post(ExtraLink::ChangesCost, DiscountAllowed, 4);
    Post(ExtraLink::KeepsCost, Freight, 7, Creditors);
    Post(ExtraLink::KeepsCost, Creditors, -7, Freight);
    Post(ExtraLink::ChangesCost, DiscountAllowed, 6);
    Post(0, Template::Sales, -100);
    Post(ExtraLink::Rounding, DiscountAllowed, 0.5);
    Load(5);

    ASSERT_EQ(postings.Count(), 2);
    EXPECT_EQ(postings.GetItem(0).Madean(), 10);
    EXPECT_EQ(postings.GetItem(0).MM_Date(), DateTime());
    EXPECT_EQ(postings.GetItem(1).RAccid(), Creditors);
    EXPECT_EQ(postings.GetItem(1).MM_Date(), DateTime::FromDate(2024, 3, 1));
    EXPECT_FALSE(postings.GetItem(1).ChangeCost());
    EXPECT_EQ(postings.Total(), 10);
    EXPECT_EQ(bill.BillRoundVal(), -0.5);

    const QJsonObject json = postings.ToJson();
    EXPECT_EQ(json["FTotal"], 10);
    ASSERT_EQ(json["FList"].toArray().size(), 2);
    EXPECT_EQ(json["FList"][1]["FRAccid"], Creditors);
    EXPECT_EQ(json["FList"][1]["FMadean"], 7);
}

TEST_F(OtherAccounts, SideRowsOfABillThatWentTheOtherWayChangeSides)
{
    insup_bill_addmmdetails(session, MyInsert, 9,
                            {.bamm_acc_id = Freight, .bamm_val = 5, .bamm_cur_id = dollar, .bamm_cur_Equal = 3});
    Load(5, 1, {.JustReload = true});
    Load(0, 1, {.JustReload = true});

    ASSERT_EQ(postings.Count(), 1);
    EXPECT_EQ(postings.GetItem(0).Daen(), 10);
    EXPECT_EQ(postings.DaenTotal(), 30);
}

}  // namespace
