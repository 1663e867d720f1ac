// What each stored line of a bill booked: its net after its share of the bill's discount, addition and rounding, its
// VAT and its cost, in the company's currency, which the postings add up to.
#include "core/QorvanGlobalProcs.h"
#include "migration/Migration.h"
#include "migration/Steps.h"
#include "support/SavedBillTest.h"

using namespace Template;

namespace {

struct StoredShare
{
    Extended Net, Vat, Cost;
};

struct ShareCase
{
    const char* Name;
    const char* TypeFlags;
    QList<LineSpec> (*Lines)(const TestMaterial& tea, const TestMaterial& oil, const TestMaterial& cake);
    Extended Discount = 0;
    Extended Addition = 0;
    bool Dollars = false;
    int Type = SalesBill;
};

void PrintTo(const ShareCase& shareCase, std::ostream* out)
{
    *out << shareCase.Name;
}

// It is 15 June 2026: bills dated days back stay within the financial year, whatever the real day.
class BillLineShares : public SavedBillTest
{
protected:
    BillLineShares()
    {
        SetOption("EnableVat", 1);
        LoginAsAdmin();
        BuyStock();
    }

    QList<StoredShare> Shares(const TBC_bill& bill)
    {
        QList<StoredShare> shares;
        const TQuery rows = Db.Query(Sql(R"(select bd_booknet, bd_bookvat, bd_bookcost from bill_detail
                                            where Bill_ID = {} order by Bill_Detail_ID)",
                                         bill.bill_id));
        for (const Row& row : rows)
            shares << StoredShare{row["bd_booknet"].AsFloat(), row["bd_bookvat"].AsFloat(),
                                  row["bd_bookcost"].AsFloat()};
        return shares;
    }

    // A debit positive, in the company's currency.
    Extended Booked(const TBC_bill& bill, int account)
    {
        return Db.RunSelect(Sql(R"(select coalesce(sum(MM_Val * Cur_Equal), 0) from acc_moneymoves
                                   where MM_Bn_Id = {} and MM_Acc_Id = {})",
                                bill.Bill_Bonds_ID, account),
                            0.0L);
    }

    const FixedClock Clock{DateTime::FromDate(2026, 6, 15).At(DateTime::FromTime(9, 0))};
    const TestMaterial tea = company.AddMaterial({.Name = "Tea", .VatPercent = 15});
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    const int dollar = company.AddCurrency({.Rate = 3.75L});
};

class BillLineSharesCase : public BillLineShares, public testing::WithParamInterface<ShareCase>
{
};

}  // namespace

// The lines' nets add up to what the party was charged without its VAT, their VAT to the VAT posted, their costs to
// the cost of sales; a line given away keeps no cent of the rounding.
TEST_P(BillLineSharesCase, EachLineKeepsWhatItBookedAndThePostingsAreTheirSums)
{
    const ShareCase& shareCase = GetParam();
    const int type = company.AddBillType(
        {.Like = shareCase.Type,
         .Set = Sql::Trusted(QString("BType_continuousinv = 1, BType_CostPrType = 16, BType_CostAcc = 83, "
                                     "BType_StroageAcc = 18, ") +
                             shareCase.TypeFlags)});
    const bool in = shareCase.Type == SalesReturnBill;
    auto bill = company.NewBill(type, client, shareCase.Lines(tea, oil, cake));
    if (shareCase.Dollars)
        bill->Setcur_id(dollar);
    if (shareCase.Discount != 0)
        bill->SetBillDiscount(shareCase.Discount);
    if (shareCase.Addition != 0)
        bill->SetBillAdd(shareCase.Addition);
    ASSERT_TRUE(bill->SaveData());

    const QList<StoredShare> shares = Shares(*bill);
    ASSERT_EQ(shares.size(), bill->bill_detailsList->Count());
    Extended net = 0, vat = 0, cost = 0;
    for (const StoredShare& share : shares) {
        net += share.Net;
        vat += share.Vat;
        cost += share.Cost;
    }
    const int toward = in ? -1 : 1;
    const Extended charged = toward * Booked(*bill, client.Account);
    const Extended vatPosted = -toward * Booked(*bill, bill->bill_type->BType_vat_Acc);
    EXPECT_THAT(net, IsAmount(double(charged - vatPosted)));
    EXPECT_THAT(vat, IsAmount(double(vatPosted)));
    EXPECT_THAT(cost, IsAmount(double(toward * Booked(*bill, CostOfSales))));
    EXPECT_NE(cost, 0);
    for (int index = 0; index < shares.size(); ++index) {
        if (Line(*bill, index).Price() == 0) {
            EXPECT_EQ(shares[index].Net, 0) << "line " << index;
        }
    }
    // Stored at the cent, but for the line that takes the rest.
    int uneven = 0;
    for (const StoredShare& share : shares)
        uneven += share.Net != RoundToDigits(share.Net, -2);
    EXPECT_LE(uneven, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BillLineSharesCase,
    testing::Values(ShareCase{"VatAdded", "btype_usevat = 1",
                              [](const TestMaterial& tea, const TestMaterial& oil, const TestMaterial&) {
                                  return QList<LineSpec>{{tea, 3, 35.5}, {oil, 2, 10}};
                              },
                              10.65, 5},
                    ShareCase{"VatAddedInDollars", "btype_usevat = 1",
                              [](const TestMaterial& tea, const TestMaterial& oil, const TestMaterial&) {
                                  return QList<LineSpec>{{tea, 3, 35.5}, {oil, 7, 1.33}};
                              },
                              1.11, 0.07, true},
                    ShareCase{"AFreeLineLast", "btype_usevat = 1",
                              [](const TestMaterial&, const TestMaterial& oil, const TestMaterial& cake) {
                                  return QList<LineSpec>{{oil, 2, 1.005}, {cake, 1, 0}};
                              }},
                    ShareCase{"AReturn", "btype_usevat = 1",
                              [](const TestMaterial& tea, const TestMaterial& oil, const TestMaterial&) {
                                  return QList<LineSpec>{{tea, 1, 35.5}, {oil, 3, 10}};
                              },
                              3, 0, false, SalesReturnBill}),
    [](const testing::TestParamInfo<ShareCase>& info) { return info.param.Name; });

// The bills stored before the lines kept their shares get them from what they booked: the same as the save gives.
TEST_F(BillLineShares, TheStepGivesStoredBillsWhatTheirSavesWouldHaveStored)
{
    const int type = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1"});
    std::vector<Bill> bills;
    bills.push_back(company.NewBill(type, client, {{tea, 3, 35.5}, {oil, 7, 1.33}, {cake, 1, 0}}));
    bills.back()->Setcur_id(dollar);
    bills.back()->SetBillDiscount(1.11);
    bills.back()->SetBillAdd(0.07);
    bills.push_back(company.NewBill(type, client, {{oil, 2, 1.005}, {cake, 1, 0}}));
    bills.push_back(company.NewBill(type, client, {{tea, 1, 35.5}, {oil, 3, 10}, {cake, 3, 2.2}}));
    bills.back()->SetBillDiscount(3.33);
    QList<QList<StoredShare>> saved;
    for (Bill& bill : bills) {
        ASSERT_TRUE(bill->SaveData());
        saved << Shares(*bill);
    }
    Db.Execute("update bill_detail set bd_booknet = 0, bd_bookvat = 0, bd_bookcost = 0");

    MigrationPlan plan = CompanyPlan();
    std::erase_if(plan.Steps, [](const MigrationStep& step) { return step.Id != 9; });
    ASSERT_EQ(plan.Steps.size(), 1u);
    Migration migration(Db, {"step_test_done", plan.Steps});
    for (const Migration::Job& job : migration.StepJobs())
        job();

    for (size_t index = 0; index < bills.size(); ++index) {
        SCOPED_TRACE(index);
        const QList<StoredShare> filled = Shares(*bills[index]);
        ASSERT_EQ(filled.size(), saved[qsizetype(index)].size());
        for (qsizetype line = 0; line < filled.size(); ++line) {
            EXPECT_THAT(filled[line].Net, IsAmount(double(saved[qsizetype(index)][line].Net))) << "line " << line;
            EXPECT_THAT(filled[line].Vat, IsAmount(double(saved[qsizetype(index)][line].Vat))) << "line " << line;
            EXPECT_THAT(filled[line].Cost, IsAmount(double(saved[qsizetype(index)][line].Cost))) << "line " << line;
        }
    }
}
