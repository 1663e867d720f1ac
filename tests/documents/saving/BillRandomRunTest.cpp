// Thousands of saves, edits and deletes chosen by a seeded generator. The books must be right after each of them, and
// the stock of each material must be what the stored bills say it is.
#include "support/SavedBillTest.h"

#include <random>

using namespace Template;

namespace {

// CTest runs this program under three seeds side by side (Needs.cmake), so that the run has thousands of steps.
const unsigned Seed =
    qEnvironmentVariableIsSet("TARVO_RANDOM_SEED") ? qEnvironmentVariableIntValue("TARVO_RANDOM_SEED") : 20261228;
constexpr int Steps = 800;

class BillRandomRun : public SavedBillTest
{
protected:
    // What a stored bill moves, in base units, as this test wrote it.
    struct Stored
    {
        int Type;
        int Store = MainStore;  // where the goods leave from or arrive
        int ToStore = 0;        // the other end of a transfer
        QMap<int, Extended> Quantities;
    };

    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(FRandom); }
    bool Chance(int percent) { return Pick(100) < percent; }
    Extended Quantity() { return 1 + Pick(12); }
    Extended Price() { return Extended(50 + Pick(200)) / 4; }
    const TestMaterial& AnyMaterial() { return FMaterials[Pick(FMaterials.size())]; }

    static int Direction(int type)
    {
        switch (type) {
        case PurchaseBill:
        case SalesReturnBill:
        case OpeningStockBill:
            return 1;
        case TransferBill:
            return 0;
        default:
            return -1;
        }
    }

    // The stock that the stored bills account for, in base units.
    Extended Expected(int material, int store) const
    {
        Extended stock = 0;
        for (const Stored& bill : FBills) {
            const Extended quantity = bill.Quantities.value(material);
            if (bill.Type == TransferBill)
                stock += quantity * ((store == bill.ToStore) - (store == bill.Store));
            else if (store == bill.Store)
                stock += quantity * Direction(bill.Type);
        }
        return stock;
    }

    static QMap<int, Extended> QuantitiesOf(const TBC_bill& bill)
    {
        QMap<int, Extended> quantities;
        for (const auto& line : *bill.bill_detailsList)
            quantities[line->Material_ID] += line->Amount() + line->Mat_Gift();
        return quantities;
    }

    void Remember(const TBC_bill& bill, int store, int toStore)
    {
        FBills[bill.bill_id] = {bill.Bill_Type_ID(), store, toStore, QuantitiesOf(bill)};
    }

    void SaveNew()
    {
        const int kind = Pick(10);
        QList<LineSpec> lines;
        for (int count = 1 + Pick(3); count > 0; --count)
            lines.append({.Material = AnyMaterial(), .Quantity = double(Quantity()), .Price = double(Price())});
        if (kind < 2) {
            const auto bill = company.NewBill(PurchaseBill, supplier, lines);
            bill->Setpay_type(Chance(30));
            Write(*bill, MainStore, 0);
        } else if (kind < 3) {
            const auto bill = company.NewBill(TransferBill, NoClient, lines);
            const bool back = Chance(50);
            bill->SetStorId(back ? FVan : MainStore);
            bill->SetToStorId(back ? MainStore : FVan);
            Write(*bill, bill->StorId(), bill->ToStorId());
        } else if (kind < 4 && !Sales().isEmpty()) {
            const auto origin = company.LoadBill(Sales()[Pick(Sales().size())]);
            const auto back = From(SalesReturnBill, *origin);
            for (const auto& line : *back->bill_detailsList)
                line->SetUnitAmount(std::max<Extended>(1, std::trunc(line->UnitAmount() / (1 + Pick(3)))));
            if (back->bill_detailsList->Count() != 0)
                Write(*back, MainStore, 0);
        } else {
            const bool cash = Chance(30);
            const auto bill = company.NewBill(SalesBill, cash ? NoClient : FClients[Pick(FClients.size())].Id);
            if (Chance(15))
                bill->Setcur_id(FDollar);
            for (const LineSpec& line : lines)
                company.AddLine(*bill, line);
            if (!cash && Chance(20))
                bill->SetPayment_Val(std::trunc(bill->BillTotal() / 2));
            if (Chance(20))
                Line(*bill, 0).Setbd_dicountper(5 * (1 + Pick(3)));
            Write(*bill, MainStore, 0);
        }
    }

    void Edit(int id)
    {
        const auto bill = company.LoadBill(id);
        const Stored before = FBills[id];
        const int change = Pick(5);
        // Now and then a percent of the bill's own discount or addition is typed before the lines change.
        const int typed = before.Type == TransferBill || !Chance(25) ? 0 : 1 + Pick(2);
        if (typed == 1)
            bill->SetBillDiscountPercent(1 + Pick(20));
        else if (typed == 2)
            bill->SetBillAddPercent(Extended(1 + Pick(40)) / 4);
        TDc_bill_detail& line = Line(*bill, Pick(bill->bill_detailsList->Count()));
        if (change == 0 && bill->bill_detailsList->Count() > 1)
            bill->Delete(line);
        else if (change == 1 && before.Type != SalesReturnBill)
            company.AddLine(*bill,
                            {.Material = AnyMaterial(), .Quantity = double(Quantity()), .Price = double(Price())});
        else if (change == 2)
            line.SetPrice(Price());
        else if (change == 3 && bill->Client_ID() != 0)
            bill->Setpay_type(!bill->pay_type());
        else
            line.SetUnitAmount(before.Type == SalesReturnBill ? std::max<Extended>(1, line.UnitAmount() - 1)
                                                              : Quantity());
        ExpectValuesAndPercentsAgree(*bill, "edited");
        if (Write(*bill, before.Store, before.ToStore) && typed != 0) {
            const auto stored = company.LoadBill(id);
            ExpectValuesAndPercentsAgree(*stored, "opened again");
            EXPECT_AMOUNT(stored->BillDiscount(), double(bill->BillDiscount())) << "bill " << id;
            EXPECT_AMOUNT(stored->BillAdd(), double(bill->BillAdd())) << "bill " << id;
        }
    }

    // A value of the bill's own discount or addition is its percent of the lines, whatever came before.
    static void ExpectValuesAndPercentsAgree(const TBC_bill& bill, const char* when)
    {
        const Extended lines = bill.BillDetialsTotal();
        if (lines == 0)
            return;
        EXPECT_AMOUNT(bill.Round(bill.BillDiscountPercent() * lines / 100), double(bill.BillDiscount()))
            << when << ": bill " << bill.bill_id << ", a discount percent of " << double(bill.BillDiscountPercent())
            << " on " << double(lines);
        EXPECT_AMOUNT(bill.Round(bill.BillAddPercent() * lines / 100), double(bill.BillAdd()))
            << when << ": bill " << bill.bill_id << ", an addition percent of " << double(bill.BillAddPercent())
            << " on " << double(lines);
    }

    void Delete(int id)
    {
        const auto bill = company.LoadBill(id);
        // A sale with returns against it stays, and refuses without writing.
        bool deleted = false;
        RefusalCode([&] { deleted = bill->DelBill(); });
        if (deleted)
            FBills.remove(id);
        else
            ++FRefused;
    }

    bool Write(TBC_bill& bill, int store, int toStore)
    {
        bool saved = false;
        RefusalCode([&] { saved = bill.SaveData(); });
        if (saved)
            Remember(bill, store, toStore);
        else
            ++FRefused;
        return saved;
    }

    QList<int> Sales() const
    {
        QList<int> sales;
        for (auto bill = FBills.begin(); bill != FBills.end(); ++bill)
            if (bill->Type == SalesBill)
                sales << bill.key();
        return sales;
    }

    void ExpectBooksRight(int step, const char* what)
    {
        const QStringList faults = BookFaults(Db);
        ASSERT_TRUE(faults.isEmpty()) << "after step " << step << " (" << what
                                      << "): " << faults.join("; ").toStdString();
        for (const TestMaterial& material : FMaterials)
            for (const int store : {int(MainStore), FVan})
                ASSERT_NEAR(double(company.Stock(material, store)), double(Expected(material, store)), 1e-9)
                    << "material " << material.Id << " in store " << store << " after step " << step << " (" << what
                    << ")";
        ASSERT_EQ(company.Count("bill"), FBills.size()) << "after step " << step << " (" << what << ")";
    }

    std::mt19937 FRandom{Seed};
    QMap<int, Stored> FBills;
    QList<TestMaterial> FMaterials{oil, rice, company.AddMaterial({.Name = "Tea"})};
    QList<TestClient> FClients{client, company.AddClient()};
    const int FVan = company.AddStore({.Name = "Van"});
    const int FDollar = company.AddCurrency({.Rate = 3.75L});
    int FRefused = 0;
};

}  // namespace

TEST_F(BillRandomRun, BooksStayRightThroughSavesEditsAndDeletes)
{
    BuyStock();
    for (const int id : Db.SelectIds("select Bill_ID from bill")) {
        const auto bill = company.LoadBill(id);
        Remember(*bill, MainStore, 0);
    }
    int counts[3] = {};
    for (int step = 0; step < Steps; ++step) {
        // The books stay small, so that each check costs the same.
        const int action = FBills.size() < 5 ? 0 : FBills.size() > 40 ? 2 + Pick(8) : Pick(10);
        const char* what = action < 5 ? "save" : action < 8 ? "edit" : "delete";
        // The person mostly agrees to what the save or the delete asks.
        const bool agrees = Chance(80);
        Answers = {agrees, agrees, agrees, agrees};
        if (action < 5) {
            SaveNew();
        } else {
            const QList<int> ids = FBills.keys();
            const int id = ids[Pick(ids.size())];
            if (action < 8)
                Edit(id);
            else
                Delete(id);
        }
        ++counts[action < 5 ? 0 : action < 8 ? 1 : 2];
        Answers.clear();
        ASSERT_NO_FATAL_FAILURE(ExpectBooksRight(step, what));
    }
    // The run must have gone through all three, and refused only a few.
    EXPECT_GT(counts[1], Steps / 5);
    EXPECT_GT(counts[2], Steps / 10);
    EXPECT_LT(FRefused, Steps / 10);
}
