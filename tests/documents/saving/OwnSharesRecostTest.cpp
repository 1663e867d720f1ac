// Bills in dollars in continuous books whose lines got their figures in the bill's currency from the step that fills
// them: the cost recalculation after an earlier purchase, and the unchanged saves after it, keep them, by bill and by
// material.
#include "documents/Bill.h"
#include "documents/lines/BillDetail.h"
#include "migration/Migration.h"
#include "migration/Steps.h"
#include "support/Bills.h"
#include "support/Books.h"
#include "support/SessionTest.h"
#include "support/YearBooks.h"

#include <map>

using namespace testing;
using namespace Template;

namespace {

class OwnSharesRecost : public SessionTest, public WithParamInterface<bool>
{
protected:
    OwnSharesRecost()
    {
        SetOption("EnableVat", 1);
        SetOption("accSyear", "2025-01-01");
        KeepStockContinuously(Db);
        SetOption("AutoRetransFer", 1);
        SetOption("MakeBond4mat", int(GetParam()));
        Db.Execute("update bill_type set btype_usevat = 1 where BType_Has_Bond = 1");
        ByHand = company.AddBillType({.Like = SalesBill, .Set = "BType_autogeneratebn = 'N'"});
        LoginAsAdmin();
    }

    ~OwnSharesRecost() override { ExpectSoundBooks(Db); }

    int Save(TestCompany::Bill bill, int day)
    {
        bill->SetMovement_Date(DateTime::FromDate(2025, 3, day));
        EXPECT_TRUE(bill->SaveData());
        return bill->bill_id;
    }

    // The lines' figures in the bill's currency as the release's step fills them, from those in the company's.
    void FillByTheStep()
    {
        Db.Execute("update bill_detail set bd_curnet = 0, bd_curvat = 0");
        MigrationPlan plan = CompanyPlan();
        std::erase_if(plan.Steps, [](const MigrationStep& step) { return step.Id != 15; });
        ASSERT_EQ(plan.Steps.size(), 1u);
        Migration migration(Db, {"step_test_done", plan.Steps});
        for (const Migration::Job& job : migration.StepJobs())
            job();
    }

    // The purchase's line repriced: the cost recalculation follows.
    void Reprice(int line, double price)
    {
        auto edited = company.LoadBill(Bought);
        edited->bill_detailsList->Items().at(line)->SetPrice(price);
        Answers = {true};
        EXPECT_TRUE(edited->SaveData());
        Answers.clear();
    }

    // By bill, in the order of its lines: what each keeps in the bill's currency.
    std::map<int, QList<std::pair<double, double>>> Own()
    {
        std::map<int, QList<std::pair<double, double>>> lines;
        for (const Row& row : Db.Query(Sql(R"(select Bill_ID, bd_curnet, bd_curvat from bill_detail
                                              where Bill_ID != {} order by Bill_Detail_ID)",
                                           Bought)))
            lines[row[0].AsInteger()].append({double(row[1].AsFloat()), double(row[2].AsFloat())});
        return lines;
    }

    FixedClock Clock{DateTime::FromDate(2025, 3, 31)};
    const int Dollar = company.AddCurrency({.Name = "Dollar", .Rate = 0.2667L});
    const TestMaterial Oil = company.AddMaterial({.Name = "Oil", .SellPrice = 10, .BuyPrice = 5, .VatPercent = 10});
    const TestMaterial Rice = company.AddMaterial({.Name = "Rice", .SellPrice = 4, .BuyPrice = 2, .VatPercent = 5});
    const TestClient Client = company.AddClient({.Name = "Client"});
    const TestClient Supplier = company.AddClient({.Name = "Supplier", .IsSupplier = true});
    int ByHand = 0;
    int Bought = 0;
};

INSTANTIATE_TEST_SUITE_P(, OwnSharesRecost, Values(false, true),
                         [](const TestParamInfo<bool>& info) { return info.param ? "ByMaterial" : "ByBill"; });

// A dollar sale at 0.2667 (oil 4 x 10.35, rice 2 x 4.125 and 3 x 1.005, VAT on top, 1.50 off, 0.70 added) and one of a
// type that makes no voucher by itself (the rices alone), which had none: its rice cost nothing when it was saved. The
// step gives their lines their figures in dollars from those in the company's currency. The rice's purchase repriced,
// the recalculation books its cost on both and writes the second its voucher; the oil's repriced, it recosts the first.
// Saved again unchanged, each keeps what the step gave its lines in dollars: the second's voucher, written whole now,
// brings cents in the company's currency that it had not booked, which are no figure of its own currency.
TEST_P(OwnSharesRecost, ARecalculationAndTheSavesAfterItKeepWhatTheStepGaveTheLinesInTheBillsCurrency)
{
    Bought = Save(company.NewPurchase(Supplier, {{Oil, 200, 5}, {Rice, 100, 0}}), 5);
    int byHand = 0;
    for (const int type : {int(SalesBill), ByHand}) {
        auto bill = company.NewBill(type, Client);
        bill->Setcur_id(Dollar);
        if (type == SalesBill)
            company.AddLine(*bill, {Oil, 4, 10.35});
        company.AddLine(*bill, {Rice, 2, 4.125});
        company.AddLine(*bill, {Rice, 3, 1.005});
        bill->SetBillDiscount(1.5);
        bill->SetBillAdd(0.7);
        byHand = Save(std::move(bill), 10);
    }
    ASSERT_EQ(Db.RunSelect(Sql("select Bill_Bonds_ID from bill where Bill_ID = {}", byHand), -1), 0);
    FillByTheStep();
    const auto stepped = Own();
    Reprice(1, 3);
    EXPECT_GT(Db.RunSelect(Sql("select Bill_Bonds_ID from bill where Bill_ID = {}", byHand), 0), 0);
    EXPECT_EQ(Own(), stepped) << "the rice recosted";
    Reprice(0, 6);
    EXPECT_EQ(Own(), stepped) << "the oil recosted";
    for (const Row& row : Db.Query(Sql("select Bill_ID from bill where Bill_ID != {} order by Bill_ID", Bought))) {
        auto again = company.LoadBill(row[0].AsInteger());
        EXPECT_TRUE(again->SaveData());
        EXPECT_EQ(Own(), stepped) << "saved again " << row[0].AsInteger();
    }
}

}  // namespace

namespace {

// Bills of the type that makes no voucher by itself, whose lines the step filled and whose voucher the recalculation
// wrote, each then given another rate: the rate is a change of the bill, and it is shared out anew in dollars as a
// bill saved now shares it, though the cents its voucher books in the company's currency alone would cover what the
// rate moved of its lines' shares there.
TEST_P(OwnSharesRecost, AfterTheRecalculationAnotherRateSharesTheStepsFiguresAnew)
{
    Bought = Save(company.NewPurchase(Supplier, {{Oil, 200, 5}, {Rice, 100, 0}}), 5);
    const double rates[] = {0.2668, 0.2669, 0.2664, 0.266};
    QList<int> bills;
    for (const double price : {4.125, 3.995})
        for ([[maybe_unused]] const double rate : rates) {
            auto bill = company.NewBill(ByHand, Client);
            bill->Setcur_id(Dollar);
            company.AddLine(*bill, {Rice, 2, price});
            company.AddLine(*bill, {Rice, 3, 1.005});
            company.AddLine(*bill, {Oil, 1, 7.155});
            bill->SetBillDiscount(1.5);
            bill->SetBillAdd(0.7);
            bills << Save(std::move(bill), 10);
        }
    const auto fresh = Own();
    FillByTheStep();
    Reprice(1, 3);
    const auto stepped = Own();
    for (int index = 0; index < bills.size(); ++index) {
        const int bill = bills[index];
        const double rate = rates[index % std::size(rates)];
        auto changed = company.LoadBill(bill);
        changed->SetCur_Equal(Extended(rate));
        EXPECT_TRUE(changed->SaveData());
        EXPECT_NE(stepped.at(bill), fresh.at(bill)) << "at " << rate;
        EXPECT_EQ(Own().at(bill), fresh.at(bill)) << "at " << rate;
        auto again = company.LoadBill(bill);
        EXPECT_TRUE(again->SaveData());
        EXPECT_EQ(Own().at(bill), fresh.at(bill)) << "saved again at " << rate;
    }
}

}  // namespace
