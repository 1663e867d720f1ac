// New lines of different materials, and the postings of a voucher, are written together in a few statements; one by one
// they must write the same.
#include "accounts/vouchers/PostingsTogether.h"
#include "documents/saving/BillSaveRun.h"
#include "support/SavedBillTest.h"

using namespace Template;

namespace {

// One set of books, saved either way, from the same empty company.
class Books : public SavedBillTest
{
public:
    explicit Books(bool together) { BillSaveRun::LinesMayGoTogether = PostingsTogether::Allowed = together; }
    ~Books() override { BillSaveRun::LinesMayGoTogether = PostingsTogether::Allowed = true; }
    void TestBody() override {}

    struct Written
    {
        QStringList Rows;
        int Inserts = 0;  // statements
        int Calls = 0;    // of routines: one per posting alone, one per voucher together
    };

    // Credit and cash sales, a return, gifts, a second unit and a second store, a serial, an expiry lot, discounts,
    // VAT and a bill in another currency; a lot without a balance, and a transfer.
    Written Save()
    {
        SetOption("EnableVat", 1);
        SetOption("UniqSn", 1);
        const int vatSale = company.AddBillType({.Set = "btype_usevat = 1"});
        const auto tea = company.AddMaterial({.Name = "Tea", .Units = {{"Box", 12}}, .VatPercent = 10});
        const auto phone = company.AddMaterial({.Name = "Phone", .Set = "material_hassn = 'Y'"});
        const auto milk = company.AddMaterial({.Name = "Milk", .Set = "Material_Expired_Date = 'Y'"});
        const auto salt = company.AddMaterial({.Name = "Salt"});
        const int van = company.AddStore();
        const int dollar = company.AddCurrency({.Rate = 4});
        // Sales are spread over two cost centres, with a rest, and cash over two sons.
        const int north = company.AddCostCentre(), south = company.AddCostCentre();
        const int till = company.AddAccount(), safe = company.AddAccount();
        Db.Execute(Sql("insert into cc_acc values ({}, {}, 50), ({}, {}, 30)", north, Sales, south, Sales));
        Db.Execute(
            Sql("insert into acc_sons (Acc_FId, Acc_Id, Acc_Per, acc_ccid) values ({}, {}, 40, 0), ({}, {}, 60, {})",
                Cash, till, Cash, safe, north));
        LoginAsAdmin();
        const DateTime soon = Now().Date().AddDays(100);

        BuyStock();
        Save(OpeningStockBill, NoClient,
             {{tea, 240, 1.5}, {.Material = rice, .Quantity = 20, .Price = 7, .Store = van}});
        const auto purchase = company.NewBill(
            PurchaseBill, supplier, {{phone, 2, 100}, {.Material = milk, .Quantity = 6, .Price = 2, .Expiry = soon}});
        Line(*purchase, 0).LoadSnList({"S1", "S2"});
        EXPECT_TRUE(purchase->SaveData());
        const int before = Inserts(), callsBefore = Calls();

        const auto credit = company.NewBill(vatSale, client,
                                            {{.Material = oil, .Quantity = 3, .Price = 12.5, .DiscountPercent = 10},
                                             {.Material = rice, .Quantity = 2, .Price = 8, .Gift = 1, .Store = van},
                                             {.Material = tea, .Quantity = 1, .Price = 20, .Unit = 1},
                                             {.Material = phone, .Quantity = 1, .Price = 150, .Serial = "S1"},
                                             {.Material = milk, .Quantity = 2, .Price = 3.25, .Expiry = soon}});
        credit->SetBillDiscount(7.5);
        EXPECT_TRUE(credit->SaveData());
        // Each line knows its own row, which the next save of the open bill edits.
        for (int index = 0; index < credit->bill_detailsList->Count(); ++index)
            EXPECT_EQ(Db.RunSelect(Sql("select Process_Material_ID from bill_detail where Bill_Detail_ID = {}",
                                       Line(*credit, index).Bill_Detail_ID),
                                   0),
                      Line(*credit, index).Material_ID)
                << index;
        Line(*credit, 1).SetUnitAmount(3);
        EXPECT_TRUE(credit->SaveData());

        const auto cash = company.NewBill(SalesBill, NoClient);
        cash->Setcur_id(dollar);
        company.AddLine(*cash, {oil, 10, 3.3});
        company.AddLine(*cash, {.Material = tea, .Quantity = 7, .Price = 0.45, .Gift = 2});
        company.AddLine(*cash, {.Material = rice, .Quantity = 1, .Price = 2.1, .DiscountPercent = 12.5});
        EXPECT_TRUE(cash->SaveData());

        Save(SalesReturnBill, client, {{oil, 1, 12.5}, {.Material = tea, .Quantity = 3, .Price = 1.8}});
        Save(SalesBill, client, {{.Material = oil, .Quantity = 0.5, .Price = 11}, {.Material = rice, .Gift = 2}});
        // Salt has no balance yet: the gift is priced on the way, and then every line goes alone.
        Save(SalesBill, client, {{.Material = tea, .Quantity = 2, .Price = 2, .Gift = 1}, {salt, 1, 5}});
        const auto transfer = company.NewBill(TransferBill, NoClient, {{oil, 5, 10}, {rice, 4, 6}});
        transfer->SetToStorId(van);
        EXPECT_TRUE(transfer->SaveData());
        ExpectSoundBooks(Db);
        EXPECT_GT(company.Count("acc_moneymoves", Sql("MM_Acc_Id = {} and mm_cc = {}", Sales, south)), 0);
        EXPECT_GT(company.Count("acc_moneymoves", Sql("MM_Acc_Id = {}", safe)), 0);
        return {Rows(), Inserts() - before, Calls() - callsBefore};
    }

private:
    // Every column but the moments that the server stamps and the unique ids that every save draws.
    QStringList Rows()
    {
        static const QRegularExpression Stamped("(alterdatetime|ctime|uuid|changed_at|_changes)$",
                                                QRegularExpression::CaseInsensitiveOption);
        QStringList texts;
        for (const char* table : {"bill", "bill_detail", "mat_balancing", "acc_bonds", "acc_moneymoves", "acc_account",
                                  "acc_balance_shares"}) {
            const TQuery rows = Db.Query(Sql("select * from {} order by 1, 2", Identifier(table)));
            for (const Row& row : rows) {
                QStringList values{table};
                for (const TField& field : rows.Fields)
                    if (!Stamped.match(field.FieldName).hasMatch())
                        values << field.FieldName + u'=' + row[field.FieldName].AsString();
                texts << values.join(u' ');
            }
        }
        return texts;
    }

    int Inserts() { return Status("COM_INSERT"); }
    int Calls() { return Status("COM_CALL_PROCEDURE"); }
    int Status(const char* name)
    {
        return Db.RunSelect(Sql("select variable_value from information_schema.global_status where variable_name = {}",
                                QuotedSqlStr(name)),
                            0);
    }

    using SavedBillTest::Save;
    const FixedClock Clock{DateTime::FromDate(2026, 6, 15).At(DateTime::FromTime(9, 0))};
};

}  // namespace

TEST(BillLinesTogether, WriteTheRowsKeysCostsBalancesAndPostingsOfOneByOne)
{
    const Books::Written together = Books(true).Save();
    const Books::Written alone = Books(false).Save();
    ASSERT_FALSE(together.Rows.isEmpty());
    EXPECT_LT(together.Inserts, alone.Inserts);
    EXPECT_LT(together.Calls, alone.Calls);
    for (qsizetype i = 0; i < std::max(together.Rows.size(), alone.Rows.size()); ++i)
        EXPECT_EQ(together.Rows.value(i), alone.Rows.value(i)) << i;
}
