// A document opened and saved with no change writes back what it held: every column of every table, the stock and
// costs included, after one save and after twenty.
#include "accounts/papers/PaperNote.h"
#include "accounts/vouchers/Bond.h"
#include "catalogue/stock/prices/PriceTypes.h"
#include "support/SavedBillTest.h"
#include "support/YearBooks.h"

#include <QJsonObject>

using namespace Template;

namespace {

// It is 15 June 2026: bills dated days back stay within the financial year, whatever the real day.
class UnchangedSave : public SavedBillTest
{
protected:
    UnchangedSave()
    {
        SetOption("EnableVat", 1);
        LoginAsAdmin();
        CostKind = session.Options->BillcostPrIndex;
    }

    // A way of keeping the costs, which `Set` sets over the company's own.
    struct CostKeeping
    {
        const char* Name;
        std::function<void()> Set;
    };

    // The ways of keeping the costs that a walk over them is tried in, `more` among them; the stock followed by every
    // bill comes last, as its bill types stay so.
    QList<CostKeeping> CostKeepings(const QList<CostKeeping>& more)
    {
        QList<CostKeeping> keepings{
            {"average", [] {}},
            {"purchase returns move the cost", [this] { SetOption("ReturnBuyEffectCost", 1); }},
            {"a day's sales share one cost", [this] { SetOption("FixCostDurSameDay", 1); }},
            {"first in, first out", [this] { SetOption("BillcostPrIndex", int(PriceKind::Fifo)); }},
        };
        keepings << more;
        keepings.append({"the stock followed by every bill", [this] { KeepStockContinuously(Db); }});
        return keepings;
    }

    // Keeps the costs so, with a cost for each store or one for all.
    void KeepCosts(const CostKeeping& keeping, bool byStore)
    {
        for (const char* option : {"ReturnBuyEffectCost", "FixCostDurSameDay"})
            SetOption(option, 0);
        SetOption("comma_price", 2);
        SetOption("SeperateMatCostForStor", byStore);
        SetOption("BillcostPrIndex", CostKind);
        keeping.Set();
        LoginAsAdmin();
    }

    // What each line of the material costs and books, and the stock's last costs.
    QStringList CostsOf(int material)
    {
        QStringList rows;
        for (const Row& row : Db.Query(Sql(R"(select concat_ws(' ', Movement_Date, Amount, costBuyprice,
                                                                 continuousinv_price, bd_bookcost)
                                              from bill_detail join bill using (Bill_ID)
                                              where Process_Material_ID = {} order by Bill_Detail_ID)",
                                           material)))
            rows << row[0].AsString();
        for (const Row& row : Db.Query(
                 Sql("select concat_ws(' ', storage_id, mat_lastcost) from mat_balancing where mat_id = {} order by id",
                     material)))
            rows << row[0].AsString();
        return rows;
    }

    int CostKind = 0;

    // Stores on a bill the VAT that a type whose prices include it and that shows it apart took on top of its prices
    // before: each line's, as `lineVat` works it out from the line, and the bill's; in the point of sale's tables or
    // the bills'.
    void StoreVatOnTop(const TBC_bill& bill, const Sql& lineVat, double billVat, bool pointOfSale = false)
    {
        const QString tables = pointOfSale ? "pos_bill" : "bill";
        Db.Execute(Sql("update {} set bd_vatval = {} where Bill_ID = {}", Identifier(tables + "_detail"), lineVat,
                       bill.bill_id));
        Db.Execute(Sql("update {} set bill_vatval = {} where Bill_ID = {}", Identifier(tables), billVat, bill.bill_id));
    }

    // A bill of such a type, saved as it now books (its VAT `vatNow`), stored again as the type took the VAT on top of
    // its prices before and saved as it stands: opened, it works the rest out as it was stored, with the same total,
    // and saved again unchanged books what it booked. The bill as stored.
    TestCompany::Bill KeptWithVatOnTop(TBC_bill& bill, double vatNow, const Sql& lineVat, double vatStored,
                                       double total)
    {
        EXPECT_TRUE(bill.SaveData());
        EXPECT_AMOUNT(bill.BillVat(), vatNow);
        StoreVatOnTop(bill, lineVat, vatStored);
        EXPECT_TRUE(Load(bill)->SaveData());
        auto stored = Load(bill);
        EXPECT_AMOUNT(stored->BillVat(), vatStored);
        EXPECT_AMOUNT(stored->BillTotal(), total);
        ExpectBillResavesChangeNothing(bill);
        return stored;
    }

    // What a bill booked on its type's VAT account.
    Extended VatAccountOf(const TBC_bill& bill)
    {
        return Db.RunSelect(Sql(R"(select coalesce(sum(MM_Val * Cur_Equal), 0) from acc_moneymoves
                                   where MM_Bn_Id = {} and MM_Acc_Id = {})",
                                bill.Bill_Bonds_ID, bill.bill_type->BType_vat_Acc),
                            0.0L);
    }

    // Two returns of a sale, saved: one of its first line's goods, then the rest. Together they give back on the VAT
    // account what the sale booked, and each, saved again unchanged, books what it booked.
    std::pair<TestCompany::Bill, TestCompany::Bill> ReturnedInTwo(int returnType, const TBC_bill& sale)
    {
        auto first = company.NewReturn(returnType, sale.bill_id);
        first->bill_detailsList->Delete(&Line(*first, 1), true);
        Line(*first, 0).SetAmount(1);
        EXPECT_TRUE(first->SaveData());
        auto second = company.NewReturn(returnType, sale.bill_id);
        EXPECT_TRUE(second->SaveData());
        EXPECT_AMOUNT(VatAccountOf(*first) + VatAccountOf(*second), double(-VatAccountOf(sale)));
        Answers = QList<bool>(40, true);
        ExpectBillResavesChangeNothing(*first);
        ExpectBillResavesChangeNothing(*second);
        return {std::move(first), std::move(second)};
    }

    // Every row of every table of the company, as text, without what each save renews by its nature: the keys of
    // rows written anew, the stamps of the moment, the change log, which records each save for the other devices, the
    // count of the books' lock, which every save writes so that a cluster carries the lock, and the mark by which a
    // save whose answer is lost is found.
    QStringList WholeDatabase()
    {
        static const QStringList Renewed{"alteruid",        "alterdatetime", "Bill_Detail_ID", "Process_Id",
                                         "Create_Date",     "MM_Id",         "bp_id",          "bamm_id",
                                         "Bn_CTime",        "br_id",         "billref_id",     "books_lock_writes",
                                         "bill_changed_at", "bn_changed_at", "pn_changed_at",  "bill_changes",
                                         "bn_changes",      "pn_changes",    "cm_mark"};
        QStringList texts;
        const TQuery tables = Db.Query("select table_name from information_schema.tables "
                                       "where table_schema = database() and table_type = 'BASE TABLE' "
                                       "and table_name != 'transactions_log'");
        for (const Row& table : tables) {
            const QString name = table[0].AsString();
            const TQuery rows = Db.Query(Sql("select * from {}", Identifier(name)));
            for (const Row& row : rows) {
                QStringList values{name};
                for (const TField& field : rows.Fields)
                    if (!Renewed.contains(field.FieldName, Qt::CaseInsensitive))
                        values << field.FieldName + u'=' + row[field.FieldName].AsString();
                texts << values.join(u' ');
            }
        }
        texts.sort();
        return texts;
    }

    static std::string Difference(QStringList before, QStringList after)
    {
        QString changes;
        for (const QString& row : std::as_const(before))
            if (!after.removeOne(row))
                changes += "- " + row + u'\n';
        for (const QString& row : std::as_const(after))
            changes += "+ " + row + u'\n';
        return changes.toStdString();
    }

    // Opens the document again and saves it unchanged twenty times.
    void ExpectResavesChangeNothing(const std::function<bool()>& resave)
    {
        const QStringList before = WholeDatabase();
        for (int save = 1; save <= 20; ++save) {
            ASSERT_TRUE(resave()) << "save " << save;
            if (save == 1 || save == 20) {
                EXPECT_EQ(Difference(before, WholeDatabase()), "") << "after save " << save;
            }
        }
    }

    void ExpectBillResavesChangeNothing(const TBC_bill& bill)
    {
        SCOPED_TRACE(testing::Message() << "bill type " << bill.Bill_Type_ID());
        ExpectResavesChangeNothing([&] { return Load(bill)->SaveData(); });
    }

    // A sale taken back whole on a type, or a tea of it and then the rest, each return saved again unchanged moving
    // nothing: the vouchers of the returns.
    IdList TakeBackWholeOrATeaFirst(const TBC_bill& sale, int backType, bool aTeaFirst)
    {
        IdList vouchers;
        for (const bool first : aTeaFirst ? QList<bool>{true, false} : QList<bool>{false}) {
            auto back = company.NewReturn(backType, sale.bill_id);
            if (first) {
                for (int line = back->bill_detailsList->Count() - 1; line > 0; --line)
                    back->bill_detailsList->Delete(&Line(*back, line), true);
                Line(*back, 0).SetAmount(1);
            }
            Answers = QList<bool>(20, true);
            EXPECT_TRUE(back->SaveData());
            vouchers << back->Bill_Bonds_ID;
            Answers = QList<bool>(40, true);
            ExpectBillResavesChangeNothing(*back);
        }
        return vouchers;
    }

    const FixedClock Clock{DateTime::FromDate(2026, 6, 15).At(DateTime::FromTime(9, 0))};
    const TestMaterial tea = company.AddMaterial({.Name = "Tea", .VatPercent = 15});
};

// The kinds of a type: the VAT added, included, both, and brief bills.
const char* const Kinds[] = {"btype_usevat = 0",
                             "btype_usevat = 1",
                             "btype_usettc = 1",
                             "btype_usevat = 1, btype_usettc = 1",
                             "btype_usettc = 1, BType_briefbill = 'Y'",
                             "btype_usevat = 1, BType_briefbill = 'Y'"};

}  // namespace

// The goods come in on the template's purchase and on purchase types that the company adds after its users and
// branches were given their lists of types; each sale costs them as on its first save.
TEST_F(UnchangedSave, PurchasesAndSalesOfEveryKindWithTheirReturns)
{
    QList<int> purchases{PurchaseBill}, sales{SalesBill};
    for (const char* kind : Kinds) {
        purchases << company.AddBillType({.Like = PurchaseBill, .Set = Sql::Trusted(kind)});
        sales << company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted(kind)});
    }
    // Each purchase at another price, so that the average cost moves with each.
    double price = 21.64;
    for (const int type : purchases) {
        auto bill = company.NewBill(type, supplier, {{tea, 7, price}, {oil, 3, 35.5 + price}});
        price += 1.37;
        bill->SetBillDiscount(1.25);
        bill->SetBillAdd(0.4);
        ASSERT_TRUE(bill->SaveData());
        ExpectBillResavesChangeNothing(*bill);
    }
    for (const int type : sales) {
        auto bill = company.NewBill(type, client, {{tea, 3, 35.5}, {oil, 1, 47.5}});
        bill->SetBillDiscountPercent(12.5);
        ASSERT_TRUE(bill->SaveData());
        EXPECT_GT(double(Cost(*bill, tea)), 0);
        ExpectBillResavesChangeNothing(*bill);
    }
    const auto sale = Save(SalesBill, client, {{tea, 2, 35.5}});
    auto salesReturn = company.NewReturn(SalesReturnBill, sale->bill_id);
    ASSERT_TRUE(salesReturn->SaveData());
    // The return settles the sale, and each save asks before it takes the settlement back to write it again.
    Answers = QList<bool>(20, true);
    ExpectBillResavesChangeNothing(*salesReturn);
    const auto purchaseReturn = Save(PurchaseReturnBill, supplier, {{tea, 1, 21.64}});
    ExpectBillResavesChangeNothing(*purchaseReturn);
}

// A brief bill of a taxed table stored with its table's tax on top of an addition of 20, as a value typed there was
// once taken: oil at 110, 11 of tax beside the 20, 31 added in all. Opened, it shows what it stored and saved unchanged
// moves nothing and asks nothing. The addition's field shows all of its side, the tax too, and a value typed there
// is all of it: 40 leaves 29 beside the tax, and one below the tax is refused, saying what the tax comes to.
TEST_F(UnchangedSave, ABriefTaxedBillStoredWithItsTaxOnTopOfItsAdditionSavesAgainUnchanged)
{
    session.Options->TaxAccId = company.AddAccount();
    const int type = company.AddBillType({.Like = SalesBill, .Set = "BType_briefbill = 'Y'"});
    auto bill = company.NewBill(type, client, {{oil, 1, 110}});
    bill->SetBillAdd(20);
    bill->AddTbInfo = {.TaxPer = 10, .havetax = true};
    bill->CalcBill();
    EXPECT_AMOUNT(bill->BillAdd(), 31);
    ASSERT_TRUE(bill->SaveData());
    Messages.clear();
    auto opened = Load(*bill);
    EXPECT_AMOUNT(opened->BillAdd(), 31);
    EXPECT_AMOUNT(opened->BillTotal(), 141);
    ExpectBillResavesChangeNothing(*opened);
    EXPECT_EQ(Messages, QStringList());

    opened->SetBillAdd(40);
    EXPECT_AMOUNT(opened->BillAdd(), 40);
    EXPECT_AMOUNT(opened->BillTotal(), 150);
    opened->SetBillAdd(5);
    EXPECT_AMOUNT(opened->BillAdd(), 40);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].endsWith(session.Functions->Format_price_thousand(11))) << Messages[0].toStdString();
}

// A return of two sales whose prices include the VAT: tea 3 x 35.50 at 15 % with an addition of 500, and oil 2 x 47.50
// with none. The addition comes back with the tea, and so does its VAT, 65.22. A discount typed on the return opened
// again leaves the addition standing as stored: its lines keep the tea's sale's share of it, and it keeps its VAT,
// where it was shared over all the lines at 34.47 by their prices and the next save unchanged moved it back to 65.22.
TEST_F(UnchangedSave, AnAdditionThatStandsAsStoredBesideATypedDiscountKeepsItsSalesVat)
{
    const int type = company.AddBillType({.Like = SalesBill, .Set = "btype_usettc = 1"});
    const int returnType = company.AddBillType({.Like = SalesReturnBill, .Set = "btype_usettc = 1"});
    auto withTea = company.NewBill(type, client, {{tea, 3, 35.5}});
    withTea->SetBillAdd(500);
    ASSERT_TRUE(withTea->SaveData());
    const auto withOil = Save(type, client, {{oil, 2, 47.5}});
    auto back = company.NewBill(returnType, 0);
    IntArray kept;
    ASSERT_TRUE(back->LoadRef({withTea->bill_id, withOil->bill_id}, kept));
    Answers = QList<bool>(20, true);
    ASSERT_TRUE(back->SaveData());
    EXPECT_AMOUNT(back->BillAdd(), 500);
    EXPECT_AMOUNT(back->AdditionVat(), 65.22);

    auto discounted = Load(*back);
    discounted->SetBillDiscountPercent(10);
    EXPECT_AMOUNT(discounted->BillAdd(), 500);
    EXPECT_AMOUNT(discounted->AdditionVat(), 65.22);
    Answers = QList<bool>(20, true);
    ASSERT_TRUE(discounted->SaveData());
    EXPECT_AMOUNT(VatAccountOf(*discounted), double(discounted->BillVat()));
    Answers = QList<bool>(40, true);
    ExpectBillResavesChangeNothing(*discounted);
}

// A return of a restaurant's taxed sale with 12 % off, tea 3 x 35.50 at 15 % and cake 7 x 1.33 at 5 %, opened again
// with one tea fewer and a figure typed on it: the sale's 12 % typed again, or an addition of 2.5 % of its own, which
// leaves the discount as a figure of its own too. Its lines then keep nothing of the sale's discount. Opened and saved
// again unchanged, it books what it booked, though the discount is just what the sale's percent gives on its lines.
TEST_F(UnchangedSave, AReturnWhoseFiguresWereTypedKeepsThemAsItsOwn)
{
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    session.Options->TaxAccId = company.AddAccount();
    session.Options->UseVatForTax = true;
    session.Options->VatTaxPer = 15;
    struct Case
    {
        const char* Name;
        const char* Types;
        bool TypedDiscount;
    };
    for (const Case& c :
         {Case{"the VAT on top, the discount typed", "btype_usevat = 1", true},
          Case{"the VAT on top, an addition typed", "btype_usevat = 1", false},
          Case{"prices with the VAT, an addition typed", "btype_usevat = 1, btype_usettc = 1", false}}) {
        SCOPED_TRACE(c.Name);
        const int type = company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted(c.Types)});
        const int returnType = company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted(c.Types)});
        auto sale = company.NewBill(type, client, {{tea, 3, 35.5}, {cake, 7, 1.33}});
        sale->SetBillDiscountPercent(12);
        sale->AddTbInfo = {.TaxPer = 10, .havetax = true};
        sale->CalcBill();
        ASSERT_TRUE(sale->SaveData());
        auto back = company.NewReturn(returnType, sale->bill_id);
        ASSERT_TRUE(back->SaveData());
        auto typed = Load(*back);
        Line(*typed, 0).SetUnitAmount(2);
        if (c.TypedDiscount)
            typed->SetBillDiscountPercent(12);
        else
            typed->SetBillAddPercent(2.5);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(typed->SaveData());
        EXPECT_EQ(
            Db.RunSelect(
                Sql("select count(*) from bill_detail where Bill_ID = {} and bd_backdisc != 0", typed->bill_id), 0),
            0);
        Answers = QList<bool>(40, true);
        ExpectBillResavesChangeNothing(*typed);
    }
}

// In dollars at 3.75, on a type whose prices include the VAT, a return of one of five cakes at 1.73 and 5 %, opened
// again and given an addition of 8.5 % of its own, then a discount of 17 % as well: the addition of 0.15 carries 0.01
// of VAT out of its gross, as the discount of 0.29 does, though its lines keep nothing of their sale's. Opened and
// saved again unchanged, each books what its edit booked: the VAT of a figure so small is within the cent of what the
// lines keep, but that is none of it.
TEST_F(UnchangedSave, AReturnInAnotherCurrencyKeepsTheVatOfItsOwnSmallFigures)
{
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    const int type = company.AddBillType({.Like = SalesBill, .Set = "btype_usettc = 1"});
    const int returnType = company.AddBillType({.Like = SalesReturnBill, .Set = "btype_usettc = 1"});
    auto sale = company.NewBill(type, client);
    sale->Setcur_id(company.AddCurrency({.Rate = 3.75L}));
    company.AddLine(*sale, {cake, 5, 1.73});
    ASSERT_TRUE(sale->SaveData());
    auto back = company.NewReturn(returnType, sale->bill_id);
    Line(*back, 0).SetUnitAmount(1);
    ASSERT_TRUE(back->SaveData());
    struct Case
    {
        const char* Typed;
        std::function<void(TBC_bill&)> Type;
        double Vat, Total;
    };
    for (const Case& c :
         {Case{"an addition", [](TBC_bill& bill) { bill.SetBillAddPercent(8.5); }, 0.09, 1.88},
          Case{"a discount beside it", [](TBC_bill& bill) { bill.SetBillDiscountPercent(17); }, 0.08, 1.59}}) {
        SCOPED_TRACE(c.Typed);
        auto typed = Load(*back);
        c.Type(*typed);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(typed->SaveData());
        EXPECT_AMOUNT(typed->BillVat(), c.Vat);
        EXPECT_AMOUNT(typed->BillTotal(), c.Total);
        Answers = QList<bool>(40, true);
        ExpectBillResavesChangeNothing(*typed);
    }
}

// Returns of two sales in dollars at 3.75 with 10 % off and 5 % added, tea 3 x 35.55 at 15 % and cake 7 x 1.33 at 5 %,
// on a type whose prices include the VAT: one of a tea and three cakes of each sale beside two cakes of no sale, whose
// lines keep 8.19 of the sales' discount beside its own 8.17, followed by a return of the rest; and one given 7 % off
// of its own, then 0 %. In the company's money too. Opened and saved again unchanged, each writes back what it was
// stored with, though its lines keep more or less of the sales' figures than it shows.
TEST_F(UnchangedSave, AReturnWhoseLinesKeepOtherFiguresThanItsOwnSavesAgainUnchanged)
{
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    const int dollar = company.AddCurrency({.Rate = 3.75L});
    const int type = company.AddBillType({.Like = SalesBill, .Set = "btype_usettc = 1"});
    const int returnType = company.AddBillType({.Like = SalesReturnBill, .Set = "btype_usettc = 1"});
    struct Case
    {
        const char* Name;
        bool Foreign, TypedAndCleared;
    };
    for (const Case& c : {Case{"dollars, a line of no sale and the rest returned", true, false},
                          Case{"dollars, a discount typed and cleared", true, true},
                          Case{"the company's money, a line of no sale and the rest returned", false, false}}) {
        SCOPED_TRACE(c.Name);
        IdList sales;
        for (int i = 0; i < 2; ++i) {
            auto sale = company.NewBill(type, client);
            if (c.Foreign)
                sale->Setcur_id(dollar);
            company.AddLine(*sale, {tea, 3, 35.55});
            company.AddLine(*sale, {cake, 7, 1.33});
            sale->SetBillDiscountPercent(10);
            sale->SetBillAddPercent(5);
            ASSERT_TRUE(sale->SaveData());
            sales.append(sale->bill_id);
        }
        // Of what is left of the sales: a tea and three cakes of each, or all.
        const auto newReturn = [&](bool part) {
            auto back = company.NewBill(returnType, 0);
            IntArray kept;
            EXPECT_TRUE(back->LoadRef(sales, kept));
            for (TDc_bill_detail* line : back->bill_detailsList->Items())
                if (line->Material_ID != 0 && part)
                    line->SetUnitAmount(line->Material_ID == tea.Id ? 1 : 3);
            return back;
        };
        auto back = newReturn(true);
        if (!c.TypedAndCleared)
            company.AddLine(*back, {cake, 2, 1.37});
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(back->SaveData());
        if (c.TypedAndCleared) {
            for (const double percent : {7.0, 0.0}) {
                auto typed = Load(*back);
                typed->SetBillDiscountPercent(percent);
                Answers = QList<bool>(20, true);
                ASSERT_TRUE(typed->SaveData());
            }
        } else {
            auto rest = newReturn(false);
            Answers = QList<bool>(20, true);
            ASSERT_TRUE(rest->SaveData());
            Answers = QList<bool>(40, true);
            ExpectBillResavesChangeNothing(*rest);
        }
        Answers = QList<bool>(40, true);
        ExpectBillResavesChangeNothing(*back);
    }
}

// A bill of a type whose prices include the VAT and that shows it apart, stored while such a type took the VAT on top
// of the prices: tea 3 x 35.50 at 15 %, a tenth off and an addition of 5,000 carried 15.98 of VAT on the tea, 1.60 on
// the discount and 750 on the addition, 764.38 of the 5,095.85 paid. Opened and saved again unchanged, it books what it
// was stored with; from its first change it carries the VAT out of its prices, 13.89 - 1.39 + 521.74 with an addition
// of 4,000, and the change undone gives back what it was stored with.
TEST_F(UnchangedSave, ABillStoredWithItsVatOnTopOfPricesThatIncludeItKeepsIt)
{
    const int type = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1, btype_usettc = 1"});
    auto bill = company.NewBill(type, client, {{tea, 3, 35.5}});
    bill->SetBillDiscountPercent(10);
    bill->SetBillAdd(5000);
    const auto stored = KeptWithVatOnTop(*bill, 664.67, Sql("15.98"), 764.38, 5095.85);
    EXPECT_AMOUNT(Line(*stored, 0).bd_vatval(), 15.98);

    stored->SetBillAdd(4000);
    EXPECT_AMOUNT(stored->BillVat(), 534.24);
    EXPECT_AMOUNT(Line(*stored, 0).bd_vatval(), 13.89);
    EXPECT_AMOUNT(stored->BillTotal(), 4095.85);
    stored->SetBillAdd(5000);
    EXPECT_AMOUNT(stored->BillVat(), 764.38);
    EXPECT_AMOUNT(Line(*stored, 0).bd_vatval(), 15.98);
}

// So without a discount or an addition, where each line's VAT alone tells how it was stored: tea 3 x 35.50 at 15 %
// carried 15.98 and cake 7 x 1.33 at 5 % 0.47 on top of their prices. From a change of the cake, both lines carry
// their VAT out of their prices, the tea 13.89 as much as the cake.
TEST_F(UnchangedSave, ABillStoredWithItsVatOnTopWithoutADiscountKeepsIt)
{
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    const int type = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1, btype_usettc = 1"});
    auto bill = company.NewBill(type, client, {{tea, 3, 35.5}, {cake, 7, 1.33}});
    const auto stored = KeptWithVatOnTop(*bill, 14.33, Sql("if(Amount = 3, 15.98, 0.47)"), 16.45, 115.81);
    Line(*stored, 1).SetAmount(6);
    EXPECT_AMOUNT(Line(*stored, 0).bd_vatval(), 13.89);
    EXPECT_AMOUNT(Line(*stored, 1).bd_vatval(), 0.38);
    EXPECT_AMOUNT(stored->BillVat(), 14.27);
}

// So with two lines at two rates, a tenth off and an addition of 500: tea 3 x 35.50 at 15 % carried 15.98 and cake
// 7 x 1.33 at 5 % 0.47 on top of their prices, the discount 1.60 and 0.05, the addition 68.97 and 2.01, 85.78 in all.
TEST_F(UnchangedSave, ABillStoredWithItsVatOnTopAtTwoRatesKeepsIt)
{
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    const int type = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1, btype_usettc = 1"});
    auto bill = company.NewBill(type, client, {{tea, 3, 35.5}, {cake, 7, 1.33}});
    bill->SetBillDiscountPercent(10);
    bill->SetBillAdd(500);
    const auto stored = KeptWithVatOnTop(*bill, 74.78, Sql("if(Amount = 3, 15.98, 0.47)"), 85.78, 604.23);
    EXPECT_AMOUNT(Line(*stored, 1).bd_vatval(), 0.47);
}

// The returns of such a sale take back what it booked: the whole of it 85.78, and taken back in two parts, one tea and
// then the rest, the two together the same, on the VAT account: the tea 5.33 of its line's VAT, 0.53 of the discount's
// 3.55 and 22.99 of the addition's 153.27, 27.79, on top of them as the sale took it. A return of a sale stored as such
// a type now stores it carries the VAT out of the prices, as its sale did. Each return saved again unchanged books what
// it booked.
TEST_F(UnchangedSave, TheReturnsOfASaleStoredWithItsVatOnTopTakeBackWhatItBooked)
{
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    const int type = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1, btype_usettc = 1"});
    const int returnType = company.AddBillType({.Like = SalesReturnBill, .Set = "btype_usevat = 1, btype_usettc = 1"});
    const auto sale = [&](bool onTop) {
        auto bill = company.NewBill(type, client, {{tea, 3, 35.5}, {cake, 7, 1.33}});
        bill->SetBillDiscountPercent(10);
        bill->SetBillAdd(500);
        EXPECT_TRUE(bill->SaveData());
        if (onTop) {
            StoreVatOnTop(*bill, Sql("if(Amount = 3, 15.98, 0.47)"), 85.78);
            // Saved again as it stands, it books what it was stored with.
            EXPECT_TRUE(Load(*bill)->SaveData());
        }
        return Load(*bill);
    };
    struct Case
    {
        bool OnTop;
        double Vat, FirstVat;
    };
    for (const Case& c : {Case{true, 85.78, 27.79}, Case{false, 74.78, 24.16}}) {
        SCOPED_TRACE(c.OnTop ? "stored with the VAT on top" : "stored as now");
        const auto whole = sale(c.OnTop);
        EXPECT_AMOUNT(Load(*whole)->BillVat(), c.Vat);
        auto salesReturn = company.NewReturn(returnType, whole->bill_id);
        ASSERT_TRUE(salesReturn->SaveData());
        EXPECT_AMOUNT(salesReturn->BillVat(), c.Vat);
        EXPECT_AMOUNT(salesReturn->BillTotal(), double(Load(*whole)->BillTotal()));
        EXPECT_AMOUNT(VatAccountOf(*salesReturn), double(-VatAccountOf(*whole)));
        Answers = QList<bool>(20, true);
        ExpectBillResavesChangeNothing(*salesReturn);

        const auto parts = sale(c.OnTop);
        const auto [first, second] = ReturnedInTwo(returnType, *parts);
        EXPECT_AMOUNT(first->BillVat(), c.FirstVat);
        EXPECT_AMOUNT(first->BillVat() + second->BillVat(), c.Vat);
    }
}

// A sale stored as such a type now stores it, with no discount or addition, with ones of a few cents, where the VAT of
// a part on top and out of it may part by a cent, and with large ones: a return of all of it, and two returns of it
// together, give back on the VAT account to the cent what the sale booked, and saved again unchanged book the same.
TEST_F(UnchangedSave, TheReturnOfASaleStoredAsNowTakesBackWhatItBooked)
{
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    const int both = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1, btype_usettc = 1"});
    const int returnType = company.AddBillType({.Like = SalesReturnBill, .Set = "btype_usevat = 1, btype_usettc = 1"});
    struct Case
    {
        double Discount, Addition;
    };
    for (const Case& c : {Case{0, 0}, Case{0.07, 0}, Case{0.03, 0.04}, Case{0, 0.11}, Case{1.01, 0.99},
                          Case{0.13, 0.07}, Case{11.5, 5000}}) {
        SCOPED_TRACE(QString("discount %1 addition %2").arg(c.Discount).arg(c.Addition).toStdString());
        auto bill = company.NewBill(both, client, {{tea, 3, 35.5}, {cake, 7, 1.33}});
        bill->SetBillDiscount(c.Discount);
        bill->SetBillAdd(c.Addition);
        ASSERT_TRUE(bill->SaveData());
        auto salesReturn = company.NewReturn(returnType, bill->bill_id);
        ASSERT_TRUE(salesReturn->SaveData());
        EXPECT_AMOUNT(VatAccountOf(*salesReturn), double(-VatAccountOf(*bill)));
        auto parts = company.NewBill(both, client, {{tea, 3, 35.5}, {cake, 7, 1.33}});
        parts->SetBillDiscount(c.Discount);
        parts->SetBillAdd(c.Addition);
        ASSERT_TRUE(parts->SaveData());
        ReturnedInTwo(returnType, *parts);
    }
}

// Tea 3 x 35.50 at 15 % and cake 7 x 1.33 at 5 %, a tenth off and an addition of 500, on a type whose prices include
// the VAT and that shows it apart, and the return of the whole of it: the return takes back the VAT that the sale
// booked, and each of them, opened and saved again unchanged, books what it booked.
TEST_F(UnchangedSave, ASaleWhosePricesIncludeTheVatShownApartAndItsReturn)
{
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    const int type = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1, btype_usettc = 1"});
    const int returnType = company.AddBillType({.Like = SalesReturnBill, .Set = "btype_usevat = 1, btype_usettc = 1"});
    auto bill = company.NewBill(type, client, {{tea, 3, 35.5}, {cake, 7, 1.33}});
    bill->SetBillDiscountPercent(10);
    bill->SetBillAdd(500);
    ASSERT_TRUE(bill->SaveData());
    ExpectBillResavesChangeNothing(*bill);
    auto salesReturn = company.NewReturn(returnType, bill->bill_id);
    ASSERT_TRUE(salesReturn->SaveData());
    EXPECT_AMOUNT(salesReturn->BillTotal(), double(bill->BillTotal()));
    EXPECT_AMOUNT(salesReturn->BillVat(), double(bill->BillVat()));
    Answers = QList<bool>(20, true);
    ExpectBillResavesChangeNothing(*salesReturn);
}

// A sale of a type that adds the VAT on top of its prices alone, tea 3 x 35.50 at 15 % and cake 7 x 1.33 at 5 %, a
// tenth off and an addition of 500, booked 85.78 of VAT, which its lines carry with their shares of the discount and
// the addition. Its returns under a type whose prices include the VAT, shown apart or not, give back those 85.78 on
// the VAT account, whole and in two parts, and the prices stand as the return's type states them, with the VAT put in
// on top of the sale's: the whole return gives back the 690.01 paid (it gave back 604.23, the sale's net prices taken
// for prices with the VAT). Saved again unchanged, each books what it booked. A line taken back carries its sale's
// VAT from the moment it is known to be its sale's, though nothing else of it changes then.
TEST_F(UnchangedSave, AReturnUnderATypeThatIncludesTheVatGivesBackWhatItsSaleAddedOnTop)
{
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    const int onTop = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1"});
    const auto sale = [&] {
        auto bill = company.NewBill(onTop, client, {{tea, 3, 35.5}, {cake, 7, 1.33}});
        bill->SetBillDiscountPercent(10);
        bill->SetBillAdd(500);
        EXPECT_TRUE(bill->SaveData());
        EXPECT_AMOUNT(bill->BillVat(), 85.78);
        return bill;
    };
    struct Case
    {
        const char* Kind;
        double Total;
    };
    for (const Case& c : {Case{"btype_usevat = 1, btype_usettc = 1", 690.01}, Case{"btype_usettc = 1", 690.01},
                          Case{"btype_usevat = 1", 690.01}}) {
        SCOPED_TRACE(c.Kind);
        const int returnType = company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted(c.Kind)});
        const auto whole = sale();
        auto salesReturn = company.NewReturn(returnType, whole->bill_id);
        ASSERT_TRUE(salesReturn->SaveData());
        EXPECT_AMOUNT(salesReturn->BillVat(), 85.78);
        EXPECT_AMOUNT(salesReturn->BillTotal(), c.Total);
        EXPECT_AMOUNT(VatAccountOf(*salesReturn), double(-VatAccountOf(*whole)));
        Answers = QList<bool>(20, true);
        ExpectBillResavesChangeNothing(*salesReturn);
        const auto [first, second] = ReturnedInTwo(returnType, *sale());
        EXPECT_AMOUNT(first->BillVat() + second->BillVat(), 85.78);
    }
    // So without a discount or an addition, where the lines alone carry it, and with ones of a few cents and large
    // ones. With the few cents, the return's prices with the VAT put in (tea 40.82 for 40.825, cake 1.40 for 1.3965)
    // and the addition's share with its VAT (0.05 for 0.046) come to 0.02 above what the client paid: the return's
    // addition takes that rounding, and its lines carry the VAT of the sale's net, not of the rounded prices.
    const int both = company.AddBillType({.Like = SalesReturnBill, .Set = "btype_usevat = 1, btype_usettc = 1"});
    for (const auto& [discount, addition] : {std::pair{0.0, 0.0}, {0.03, 0.04}, {11.5, 5000.0}}) {
        SCOPED_TRACE(QString("discount %1 addition %2").arg(discount).arg(addition).toStdString());
        const auto bill = [&] {
            auto bill = company.NewBill(onTop, client, {{tea, 3, 35.5}, {cake, 7, 1.33}});
            bill->SetBillDiscount(discount);
            bill->SetBillAdd(addition);
            EXPECT_TRUE(bill->SaveData());
            return bill;
        };
        const auto whole = bill();
        auto salesReturn = company.NewReturn(both, whole->bill_id);
        ASSERT_TRUE(salesReturn->SaveData());
        EXPECT_AMOUNT(VatAccountOf(*salesReturn), double(-VatAccountOf(*whole)));
        ReturnedInTwo(both, *bill());
    }
}

// A sale of a type whose prices include the VAT and that shows it apart, which makes a discount bill of itself at each
// save: tea 3 x 35.50 at 15 %, a tenth off and an addition of 5,000. Stored as it now books, its discount bill
// carries its 664.67 of VAT; stored with the VAT on top of its prices, 15.98 on the tea and 764.38 in all, and saved
// again unchanged, the discount bill made anew carries those, as the sale opened does, and books on the VAT account
// what the sale booked.
TEST_F(UnchangedSave, ADiscountBillCarriesTheVatThatItsSaleWasStoredWith)
{
    const int discounts = company.AddBillType(
        {.Like = SalesReturnBill, .Set = "BType_Has_Store = 0, btype_usevat = 1, btype_usettc = 1"});
    const int type = company.AddBillType(
        {.Like = SalesBill,
         .Set = Sql("btype_usevat = 1, btype_usettc = 1, BType_workasdiscountbill = 'Y', BType_discountbilltypeid = {}",
                    discounts)});
    const auto discountBill = [&] {
        const TQuery stored = Db.Query(Sql(R"(select b.bill_vatval, d.bd_vatval,
                                                     (select coalesce(sum(MM_Val * Cur_Equal), 0) from acc_moneymoves
                                                      where MM_Bn_Id = b.Bill_Bonds_ID and MM_Acc_Id = t.BType_vat_Acc)
                                                         as booked
                                              from bill b join bill_detail d on d.Bill_ID = b.Bill_ID
                                                   join bill_type t on t.BType_ID = b.Bill_Type_ID
                                              where b.Bill_Type_ID = {})",
                                           discounts));
        EXPECT_EQ(stored.RecordCount(), 1);
        return std::tuple{double(stored[0].AsFloat()), double(stored[1].AsFloat()), double(stored[2].AsFloat())};
    };
    auto bill = company.NewBill(type, client, {{tea, 3, 35.5}});
    bill->SetBillDiscountPercent(10);
    bill->SetBillAdd(5000);
    ASSERT_TRUE(bill->SaveData());
    const auto [vat, lineVat, booked] = discountBill();
    EXPECT_AMOUNT(vat, 664.67);
    EXPECT_AMOUNT(lineVat, 13.89);
    EXPECT_AMOUNT(booked, double(-VatAccountOf(*bill)));

    StoreVatOnTop(*bill, Sql("15.98"), 764.38);
    ASSERT_TRUE(Load(*bill)->SaveData());
    EXPECT_AMOUNT(Load(*bill)->BillVat(), 764.38);
    const auto [vatOnTop, lineVatOnTop, bookedOnTop] = discountBill();
    EXPECT_AMOUNT(vatOnTop, 764.38);
    EXPECT_AMOUNT(lineVatOnTop, 15.98);
    EXPECT_AMOUNT(bookedOnTop, double(-VatAccountOf(*bill)));
}

// An insurer that covers a tenth of the tea, 3 x 35.50 at 15 %, takes its part of what the client pays for the line:
// 12.25 of 122.48 where the VAT is added on top, 10.65 of 106.50 where the prices include it, shown apart or not. A
// bill of the last kind stored while its insurer's part was taken of the line's net and VAT, 12.04 (106.50 + 13.89) or,
// stored with its VAT on top of its prices, 12.25 (106.50 + 15.98), keeps it while it stands as stored, and books what
// it booked; from its first change it takes its part of what the client pays, and the change undone gives back what it
// was stored with.
TEST_F(UnchangedSave, TheInsurersPartIsOfWhatTheClientPaysForTheLine)
{
    SetOption("EnableInsurance", 1);
    const auto [insurer, cover] = company.AddCover({.Items = {{tea, 10}}});
    const auto insured = [&](int type) {
        auto bill = company.NewBill(type, client, {{tea, 3, 35.5}});
        bill->InsuranceInfo->Fill_InsuranceInfoRec({.ic_ID = cover, .inscomp_id = insurer});
        bill->InsuranceInfo->Setic_ID(0);
        bill->InsuranceInfo->Setic_ID(cover);
        EXPECT_TRUE(bill->SaveData());
        return bill;
    };
    struct Kind
    {
        const char* Flags;
        double Insured, Total;
    };
    for (const Kind& kind : {Kind{"btype_usevat = 1", 12.25, 110.23}, Kind{"btype_usettc = 1", 10.65, 95.85},
                             Kind{"btype_usevat = 1, btype_usettc = 1", 10.65, 95.85}}) {
        SCOPED_TRACE(kind.Flags);
        const auto bill = insured(company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted(kind.Flags)}));
        EXPECT_AMOUNT(bill->BillDetialsInsurance(), kind.Insured);
        EXPECT_AMOUNT(bill->BillTotal(), kind.Total);
        EXPECT_AMOUNT(bill->TotalWithInsur(), kind.Insured + kind.Total);
        ExpectBillResavesChangeNothing(*bill);
    }

    const int both = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1, btype_usettc = 1"});
    struct Stored
    {
        const char* Name;
        bool VatOnTop;
        double Insured, Booked;
    };
    for (const Stored& c :
         {Stored{"as the VAT is now", false, 12.039, 12.04}, Stored{"with the VAT on top", true, 12.248, 12.25}}) {
        SCOPED_TRACE(c.Name);
        const auto bill = insured(both);
        if (c.VatOnTop)
            StoreVatOnTop(*bill, Sql("15.98"), 15.98);
        Db.Execute(Sql("update bill_detail set bd_insurval = {} where Bill_ID = {}", c.Insured, bill->bill_id));
        ASSERT_TRUE(Load(*bill)->SaveData());
        const auto stored = Load(*bill);
        EXPECT_AMOUNT(stored->BillDetialsInsurance(), c.Booked);
        EXPECT_AMOUNT(stored->TotalWithInsur(), 106.5);
        ExpectBillResavesChangeNothing(*bill);
        Line(*stored, 0).SetAmount(2);
        EXPECT_AMOUNT(stored->BillDetialsInsurance(), 7.1);
        Line(*stored, 0).SetAmount(3);
        EXPECT_AMOUNT(stored->BillDetialsInsurance(), c.Booked);
    }
}

// A line so small that its VAT comes to the same cent on top of its price or out of it tells nothing of how the bill
// was stored: tea 1 x 0.03 at 15 % with an addition of 1,000, stored with 150 of VAT on the addition, keeps it while it
// stands as it was stored, and from its first change carries 130.43.
TEST_F(UnchangedSave, ABillStoredWithItsVatOnTopWhoseLinesGiveTheSameVatEitherWayKeepsIt)
{
    const int type = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1, btype_usettc = 1"});
    auto bill = company.NewBill(type, client, {{tea, 1, 0.03}});
    bill->SetBillAdd(1000);
    ASSERT_TRUE(bill->SaveData());
    EXPECT_AMOUNT(bill->BillVat(), 130.43);
    Db.Execute(Sql("update bill set bill_vatval = 150 where Bill_ID = {}", bill->bill_id));
    ASSERT_TRUE(Load(*bill)->SaveData());
    const auto stored = Load(*bill);
    EXPECT_AMOUNT(stored->BillVat(), 150);
    EXPECT_AMOUNT(stored->BillTotal(), 1000.03);
    ExpectBillResavesChangeNothing(*bill);
    stored->SetBillAdd(999);
    EXPECT_AMOUNT(stored->BillVat(), 130.30);
}

// So a bill of the point of sale, in its own tables.
TEST_F(UnchangedSave, APointOfSaleBillStoredWithItsVatOnTopOfPricesThatIncludeItKeepsIt)
{
    const int type = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1, btype_usettc = 1"});
    TBC_bill bill(session, type, {.AUsePos_bill = true});
    company.AddLine(bill, {tea, 3, 35.5});
    bill.SetBillDiscountPercent(10);
    bill.SetBillAdd(5000);
    EXPECT_AMOUNT(bill.BillTotal(), 5095.85);
    bill.banklpayinfo->AddingCashPayment({}, 5095.85);
    ASSERT_TRUE(bill.SaveData({.GenerateNewRid = true}));
    EXPECT_AMOUNT(bill.BillVat(), 664.67);
    StoreVatOnTop(bill, Sql("15.98"), 764.38, true);
    const auto load = [&] {
        auto loaded = std::make_unique<TBC_bill>(session, type, BillSetup{.AUsePos_bill = true});
        EXPECT_TRUE(loaded->LoadBill(bill.bill_id));
        return loaded;
    };
    ASSERT_TRUE(load()->SaveData());
    EXPECT_AMOUNT(load()->BillVat(), 764.38);
    EXPECT_AMOUNT(load()->BillTotal(), 5095.85);
    ExpectResavesChangeNothing([&] { return load()->SaveData(); });
}

// Two tea at 20, then one at 63.333 in another currency, which comes into the stock at the 237.68 that it booked in the
// company's currency (63.33 at 3.7531 is 237.6838): the average, 24.6622791825 at 3.7531, makes the item's last cost
// 92.5599999998 of what the line keeps, as an edit of the bill works it out again.
TEST_F(UnchangedSave, APurchaseInAnotherCurrencyKeepsTheLastCostThatItsEditGives)
{
    ASSERT_TRUE(Save(PurchaseBill, supplier, {{tea, 2, 20}}));
    auto bill = company.NewBill(PurchaseBill, supplier);
    bill->Setcur_id(company.AddCurrency({.Rate = 3.7531L}));
    company.AddLine(*bill, {tea, 1, 63.333});
    ASSERT_TRUE(bill->SaveData());
    EXPECT_EQ(Db.RunSelect(Sql("select concat(costBuyprice, ' ', mat_lastcost) from bill_detail, mat_balancing "
                               "where Bill_ID = {} and mat_id = {}",
                               bill->bill_id, tea.Id),
                           QString()),
              "24.6622791825 92.5599999998");
    ExpectBillResavesChangeNothing(*bill);
}

TEST_F(UnchangedSave, StockBillsAndTransfers)
{
    const int van = company.AddStore({.Name = "Van"});
    const auto opening = Save(OpeningStockBill, NoClient, {{tea, 10, 18.8173913043}});
    ExpectBillResavesChangeNothing(*opening);
    for (const int type : {StockInBill, StockOutBill}) {
        const auto bill = Save(type, NoClient, {{tea, 3, 21.64}});
        ExpectBillResavesChangeNothing(*bill);
    }
    const auto transfer = company.NewTransfer(MainStore, van, {{tea, 4, 21.64}});
    ASSERT_TRUE(transfer->SaveData());
    ExpectBillResavesChangeNothing(*transfer);
}

TEST_F(UnchangedSave, ReceiptsChequesAndVouchers)
{
    const auto voucherOf = [&](int type, const QList<PostingValues>& lines) {
        auto bond = std::make_unique<TBC_Bond>(session);
        bond->Clear();
        bond->SetBond_Type_ID(type);
        for (const PostingValues& line : lines)
            bond->Acc_moneymovesList.Add(line);
        EXPECT_TRUE(bond->SaveData());
        return bond->Bn_Id;
    };
    const auto resaveVoucher = [&](int id) {
        return [&, id] {
            TBC_Bond bond(session);
            return bond.LoadBond(id) && bond.SaveData();
        };
    };
    const int receipt =
        voucherOf(Receipt, {{.FMM_Acc_Id = client.Account, .FMM_Val = -750.25, .FClient_accid = client.AccountLink},
                            {Cash, 750.25}});
    ExpectResavesChangeNothing(resaveVoucher(receipt));
    const int payment =
        voucherOf(Payment, {{.FMM_Acc_Id = supplier.Account, .FMM_Val = 100.1, .FClient_accid = supplier.AccountLink},
                            {Cash, -100.1}});
    ExpectResavesChangeNothing(resaveVoucher(payment));
    const int entry = voucherOf(JournalEntry, {{Rent, 33.33}, {Bank, 66.67}, {Cash, -100}});
    ExpectResavesChangeNothing(resaveVoucher(entry));

    TBC_PaperNote cheque(session);
    cheque.SetPaperTypeId(Cheque);
    cheque.pn_number = "701";
    cheque.pn_value = 1048.51;
    cheque.pn_fto_accid = client.Account;
    cheque.pn_ClientId = client;
    cheque.pn_Client_accid = client.AccountLink;
    ASSERT_TRUE(cheque.SaveData());
    ExpectResavesChangeNothing([&] {
        TBC_PaperNote loaded(session);
        loaded.LoadPaper(cheque.pn_id);
        return loaded.SaveData();
    });
}

// The last cost is the latest receipt's as the stock keeps it: a sale in a third currency between the two purchases,
// which stores that cost again at ten decimals of its own, and two lines of the purchase of one material, the second
// going on from the first, cost the purchase on its first save as its edit does.
TEST_F(UnchangedSave, AReceiptAfterASaleInAThirdCurrencyKeepsItsCost)
{
    const auto inCurrency = [&](int type, const TestClient& party, Extended rate, const QList<LineSpec>& lines) {
        auto bill = company.NewBill(type, party);
        bill->Setcur_id(company.AddCurrency({.Rate = rate}));
        for (const LineSpec& line : lines)
            company.AddLine(*bill, line);
        EXPECT_TRUE(bill->SaveData());
        return bill;
    };
    inCurrency(PurchaseBill, supplier, 1.0937L, {{tea, 3, 10.007}, {tea, 4, 18.797}});
    inCurrency(SalesBill, client, 3.7531L, {{tea, 2, 20}});
    const auto bill = inCurrency(PurchaseBill, supplier, 0.2713L, {{tea, 2, 5.123}, {tea, 1, 7.777}});
    ExpectBillResavesChangeNothing(*bill);
}

// A table's late-evening charge of 5.00 falls from 22:00 on every day, and in the small hours on the evening before.
// Worked out from the clock as the table is served, it stays what its bill stored when the bill is opened again at
// another hour and saved unchanged: before the charge's hour as after it, and in the small hours. Moved to another
// day, the bill is charged anew by the clock; moved back, it charges what it stored.
TEST_F(UnchangedSave, ATablesLateChargeStaysWhatItsBillStored)
{
    SetOption("DEF_Days", "1111111");
    SetOption("DEF_SOH", "22:00");
    SetOption("DEF_Over", "5");
    const int lateCharges = company.AddAccount();
    session.Options->ResOverAcc = lateCharges;
    const DateTime day = DateTime::FromDate(2026, 6, 15);
    const auto at = [&](int hour) { return day.AddDays(hour / 24).At(DateTime::FromTime(hour % 24, 30)); };
    struct Case
    {
        const char* Name;
        int SavedAt, OpenedAt;  // hours from the bill's day, 25 being half past one of the next
        double Charged, ChargedOnAnotherDay;
    };
    for (const Case& which : {Case{"saved before the hour, opened after it", 21, 23, 0, 5},
                              Case{"saved after the hour, opened the next morning", 23, 33, 5, 0},
                              Case{"saved after the hour, opened in the small hours", 23, 25, 5, 5},
                              Case{"saved in the morning, opened the next small hours", 10, 25, 0, 5}}) {
        SCOPED_TRACE(which.Name);
        FixedClock clock(at(which.SavedAt));
        auto bill = company.NewBill(SalesBill, client, {{tea, 2, 35.5}});
        bill->SetMovement_Date(day);
        bill->TB_ID = 1;
        bill->AddTbInfo = {.havetax = true};
        bill->CalcBill();
        const double unposted = double(company.Balance(lateCharges));
        ASSERT_TRUE(bill->SaveData());
        const auto stored = [&] {
            return double(Db.RunSelect(Sql("select orcst_tb from add_tb where Bill_id = {}", bill->bill_id), 0.0L));
        };
        EXPECT_EQ(stored(), which.Charged);
        const double posted = double(company.Balance(lateCharges));
        EXPECT_EQ(posted - unposted, -which.Charged);

        clock.Set(at(which.OpenedAt));
        const QStringList before = WholeDatabase();
        auto opened = Load(*bill);
        EXPECT_EQ(double(opened->AddTbInfo.orcst_tb), which.Charged) << "shown as opened";
        ASSERT_TRUE(opened->SaveData());
        EXPECT_EQ(Difference(before, WholeDatabase()), "") << "an unchanged save";

        opened = Load(*bill);
        opened->SetMovement_Date(day.AddDays(-1));
        opened->CalcBill();
        EXPECT_EQ(double(opened->AddTbInfo.orcst_tb), which.ChargedOnAnotherDay) << "on the day before";
        opened->SetMovement_Date(day);
        opened->CalcBill();
        EXPECT_EQ(double(opened->AddTbInfo.orcst_tb), which.Charged) << "back on its day";
        ASSERT_TRUE(opened->SaveData());
        EXPECT_EQ(Difference(before, WholeDatabase()), "") << "moved and moved back";
        EXPECT_EQ(double(company.Balance(lateCharges)), posted);
    }
}

// A table's bill of a type that makes a discount bill of itself at each save, charged nothing at half past nine, saved
// again unchanged after the late-evening charge's hour: the discount bill is made again from the bill as it stored,
// its charge too.
TEST_F(UnchangedSave, ATablesDiscountBillTakesTheLateChargeThatItsBillStored)
{
    SetOption("DEF_Days", "1111111");
    SetOption("DEF_SOH", "22:00");
    SetOption("DEF_Over", "5");
    session.Options->ResOverAcc = company.AddAccount();
    const int discounts = company.AddBillType({.Like = SalesReturnBill, .Set = "BType_Has_Store = 0"});
    const int type =
        company.AddBillType({.Set = Sql("BType_workasdiscountbill = 'Y', BType_discountbilltypeid = {}", discounts)});
    const DateTime day = DateTime::FromDate(2026, 6, 15);
    FixedClock clock(day.At(DateTime::FromTime(21, 30)));
    auto bill = company.NewBill(type, client, {{tea, 2, 35.5}});
    bill->SetMovement_Date(day);
    bill->TB_ID = 1;
    bill->AddTbInfo = {.havetax = true};
    bill->CalcBill();
    ASSERT_TRUE(bill->SaveData());
    // The discount bill is made anew at each save, under a number of its own: its total and its late charge.
    const auto discountBill = [&] {
        const TQuery stored =
            Db.Query(Sql(R"(select b.total, t.orcst_tb from bill b join add_tb t on t.Bill_id = b.Bill_ID
                                              where b.Bill_Type_ID = {})",
                         discounts));
        return std::pair{double(stored[0].AsFloat()), double(stored[1].AsFloat())};
    };
    EXPECT_EQ(discountBill(), std::pair(71.0, 0.0));

    clock.Set(day.At(DateTime::FromTime(23, 30)));
    ASSERT_TRUE(Load(*bill)->SaveData());
    EXPECT_EQ(discountBill(), std::pair(71.0, 0.0));

    // Changed after the hour, the bill is charged, and its discount bill with it.
    auto changed = Load(*bill);
    changed->bill_detailsList->GetItem(0).SetAmount(3);
    ASSERT_TRUE(changed->SaveData());
    EXPECT_EQ(discountBill().second, 5.0);
}

// The late-evening charge is kept only by a bill saved as it was stored. Opened at another hour and changed in what
// the user may set on it, a line, a quantity, a price, a discount, it is worked out anew by the clock; changed and
// changed back, it is what it stored. The charge posted is the charge stored.
TEST_F(UnchangedSave, AChangedTablesBillWorksItsLateChargeOutAnew)
{
    SetOption("DEF_Days", "1111111");
    SetOption("DEF_SOH", "22:00");
    SetOption("DEF_Over", "5");
    const int lateCharges = company.AddAccount();
    session.Options->ResOverAcc = lateCharges;
    const DateTime day = DateTime::FromDate(2026, 6, 15);
    const auto at = [&](int hour) { return day.AddDays(hour / 24).At(DateTime::FromTime(hour % 24, 30)); };
    struct Case
    {
        const char* Name;
        int SavedAt, OpenedAt;
        std::function<void(TBC_bill&)> Change;
        double Charged;
    };
    const auto first = [](TBC_bill& bill) -> TDc_bill_detail& { return bill.bill_detailsList->GetItem(0); };
    for (const Case& which : {
             Case{"unchanged", 21, 23, [](TBC_bill&) {}, 0},
             Case{"a quantity", 21, 23, [&](TBC_bill& bill) { first(bill).SetAmount(3); }, 5},
             Case{"a price", 21, 23, [&](TBC_bill& bill) { first(bill).SetPrice(36); }, 5},
             Case{"a line's discount", 21, 23, [&](TBC_bill& bill) { first(bill).SetMatDiscount(1); }, 5},
             Case{"the bill's discount", 21, 23, [](TBC_bill& bill) { bill.SetBillDiscount(7); }, 5},
             Case{"a line added", 21, 23,
                  [&](TBC_bill& bill) {
                      company.AddLine(bill, {tea, 1, 35.5});
                  },
                  5},
             Case{"a quantity changed back", 21, 23,
                  [&](TBC_bill& bill) {
                      first(bill).SetAmount(7);
                      bill.CalcBill();
                      first(bill).SetAmount(2);
                  },
                  0},
             Case{"moved to another table", 21, 23, [](TBC_bill& bill) { bill.TB_ID = 2; }, 5},
             Case{"moved to another table and back", 21, 23,
                  [](TBC_bill& bill) {
                      bill.TB_ID = 2;
                      bill.CalcBill();
                      bill.TB_ID = 1;
                  },
                  0},
             Case{"late, unchanged the next morning", 23, 34, [](TBC_bill&) {}, 5},
             Case{"late, a quantity the next morning", 23, 34, [&](TBC_bill& bill) { first(bill).SetAmount(3); }, 0},
         }) {
        SCOPED_TRACE(which.Name);
        FixedClock clock(at(which.SavedAt));
        const double unposted = double(company.Balance(lateCharges));
        auto bill = company.NewBill(SalesBill, client, {{tea, 2, 35.5}});
        bill->SetMovement_Date(day);
        bill->TB_ID = 1;
        bill->AddTbInfo = {.havetax = true};
        bill->CalcBill();
        ASSERT_TRUE(bill->SaveData());

        clock.Set(at(which.OpenedAt));
        auto opened = Load(*bill);
        which.Change(*opened);
        opened->CalcBill();
        EXPECT_EQ(double(opened->AddTbInfo.orcst_tb), which.Charged) << "shown";
        ASSERT_TRUE(opened->SaveData());
        EXPECT_EQ(double(Db.RunSelect(Sql("select orcst_tb from add_tb where Bill_id = {}", bill->bill_id), 0.0L)),
                  which.Charged)
            << "stored";
        EXPECT_EQ(double(company.Balance(lateCharges)) - unposted, -which.Charged) << "posted";

        // Saved again as it stands, at the hour of its first save, it keeps what it stored last.
        clock.Set(at(which.SavedAt));
        ASSERT_TRUE(opened->SaveData());
        EXPECT_EQ(double(Db.RunSelect(Sql("select orcst_tb from add_tb where Bill_id = {}", bill->bill_id), 0.0L)),
                  which.Charged)
            << "saved again";
        EXPECT_EQ(double(company.Balance(lateCharges)) - unposted, -which.Charged) << "posted again";
    }
}

// A table's bill at the point of sale, saved before the late-evening charge's hour and saved again after it as it
// stands, or opened again and saved unchanged, keeps the charge that it stored; a line added brings the charge in.
TEST_F(UnchangedSave, ATablesBillAtThePointOfSaleKeepsItsLateCharge)
{
    SetOption("DEF_Days", "1111111");
    SetOption("DEF_SOH", "22:00");
    SetOption("DEF_Over", "5");
    session.Options->ResOverAcc = company.AddAccount();
    const DateTime day = DateTime::FromDate(2026, 6, 15);
    FixedClock clock(day.At(DateTime::FromTime(21, 30)));
    TBC_bill bill(session, SalesBill, {.AUsePos_bill = true});
    bill.Setpay_type(true);
    bill.SetMovement_Date(day);
    bill.TB_ID = 1;
    bill.AddTbInfo = {.havetax = true};
    company.AddLine(bill, {tea, 2, 35.5});
    ASSERT_TRUE(bill.SaveData());
    const auto stored = [&] {
        return double(Db.RunSelect(Sql("select orcst_tb from pos_add_tb where Bill_id = {}", bill.bill_id), -1.0L));
    };
    ASSERT_EQ(stored(), 0);

    clock.Set(day.At(DateTime::FromTime(23, 30)));
    ASSERT_TRUE(bill.SaveData());
    EXPECT_EQ(stored(), 0) << "saved again as it stands";

    TBC_bill opened(session, SalesBill, {.AUsePos_bill = true});
    ASSERT_TRUE(opened.LoadBill(bill.bill_id, {}));
    EXPECT_EQ(double(opened.AddTbInfo.orcst_tb), 0) << "opened";
    ASSERT_TRUE(opened.SaveData());
    EXPECT_EQ(stored(), 0) << "opened and saved unchanged";

    company.AddLine(opened, {tea, 1, 35.5});
    ASSERT_TRUE(opened.SaveData());
    EXPECT_EQ(stored(), 5) << "a line added";
}

// Goods bought in dollars on the 1st at a cost of no whole cents, one sold on the 10th, then one given back to the
// supplier and one sold in dollars on the 5th: each books the change in its lot's value from what was on hand on the
// 5th, on its first save as on its edit, which read that quantity from the bills (the balances also hold the 10th).
TEST_F(UnchangedSave, ABillDatedBeforeOthersBooksTheCostThatItsEditGives)
{
    const int dollar = company.AddCurrency({.Rate = 3.75L});
    for (const double price : {0.1293, 0.1307, 0.3333, 1.005}) {
        SCOPED_TRACE(price);
        const TestMaterial item = company.AddMaterial({.Name = "Item"});
        auto bill = company.NewBill(PurchaseBill, supplier);
        bill->SetMovement_Date(DateTime::FromDate(2026, 6, 1));
        bill->Setcur_id(dollar);
        company.AddLine(*bill, {item, 5, price});
        company.AddLine(*bill, {item, 2, price * 1.37});
        ASSERT_TRUE(bill->SaveData());
        auto sale = company.NewBill(SalesBill, client, {{item, 1, 10}});
        sale->SetMovement_Date(DateTime::FromDate(2026, 6, 10));
        ASSERT_TRUE(sale->SaveData());
        for (const int type : {int(PurchaseReturnBill), int(SalesBill)}) {
            auto earlier = company.NewBill(type, type == SalesBill ? client : supplier);
            earlier->Setcur_id(dollar);
            earlier->SetMovement_Date(DateTime::FromDate(2026, 6, 5));
            company.AddLine(*earlier, {item, 1, price});
            ASSERT_TRUE(earlier->SaveData());
            ExpectBillResavesChangeNothing(*earlier);
        }
    }
}

// Where the stores share one cost, goods sold out of a van that never held them leave it a balance row below 0, which
// the average over the rows weighs as one unit: 10 bought at 5 into the main store, 2 sold from the van. A sale from
// the main store then costs 5 on its first save, as its unchanged edit, which reads the last receipt, costs it, not
// (5 x 10 + 0) / 11. A transfer edited to take goods the van never held leaves it such a row as well.
TEST_F(UnchangedSave, AStoreThatNeverHeldTheGoodsTakesTheCostThatTheOthersShare)
{
    const int van = company.AddStore({.Name = "Van"});
    // The van's stock goes below 0, which each save asks about.
    Answers = QList<bool>(40, true);
    for (const int type : {int(SalesBill), int(TransferBill)}) {
        SCOPED_TRACE(type);
        const TestMaterial item = company.AddMaterial({.Name = "Item"});
        Save(PurchaseBill, supplier, {{item, 10, 5}});
        if (type == SalesBill) {
            auto fromVan = company.NewBill(SalesBill, client, {{item, 2, 9}});
            fromVan->SetStorId(van);
            ASSERT_TRUE(fromVan->SaveData());
        } else {
            auto transfer = company.NewBill(TransferBill, NoClient, {{oil, 1, 0}});
            transfer->SetStorId(van);
            transfer->SetToStorId(MainStore);
            ASSERT_TRUE(transfer->SaveData());
            auto edited = Load(*transfer);
            company.AddLine(*edited, {item, 2, 0});
            ASSERT_TRUE(edited->SaveData());
        }
        const auto sale = Save(SalesBill, client, {{item, 1, 9}});
        EXPECT_AMOUNT(Cost(*sale, item), 5);
        ExpectBillResavesChangeNothing(*sale);
    }
}

// The same in each way of keeping the costs: where the stores share one cost, the van's row takes the main store's 5
// and a sale from the main store costs 5; where each store keeps its own, the van's row keeps none of it.
TEST_F(UnchangedSave, AStoreThatNeverHeldTheGoodsTakesTheSharedCostInEachWayOfKeepingIt)
{
    const int van = company.AddStore({.Name = "Van"});
    for (const CostKeeping& keeping : CostKeepings({}))
        for (const bool byStore : {false, true}) {
            SCOPED_TRACE(std::string(keeping.Name) + (byStore ? ", a cost for each store" : ", one cost"));
            KeepCosts(keeping, byStore);
            Answers = QList<bool>(40, true);
            const TestMaterial item = company.AddMaterial({.Name = "Item"});
            Save(PurchaseBill, supplier, {{item, 10, 5}});
            auto fromVan = company.NewBill(SalesBill, client, {{item, 2, 9}});
            fromVan->SetStorId(van);
            ASSERT_TRUE(fromVan->SaveData());
            const Extended vanCost = Db.RunSelect(
                Sql("select mat_lastcost from mat_balancing where mat_id = {} and storage_id = {}", item.Id, van),
                Extended(-1));
            EXPECT_AMOUNT(vanCost, byStore ? 0 : 5);
            const auto sale = Save(SalesBill, client, {{item, 1, 9}});
            EXPECT_AMOUNT(Cost(*sale, item), 5);
            ExpectBillResavesChangeNothing(*sale);
        }
}

// Two tea at 10 and one at 11 cost 10.3333333333 a tea, which is 2.7555555556 in dollars at 3.75, and that, taken back
// at the rate, 10.3333333335. Saves recost the bills after theirs. A sale in dollars on the 5th, among sales in the
// company's currency and a transfer after it, is saved again unchanged, or an earlier sale is deleted so that the walk
// over the costs starts at it: the lines after it keep the cost that their saves gave them, the stock its last cost, as
// a walk over the whole history gives them.
TEST_F(UnchangedSave, ASaleInAnotherCurrencyLeavesTheCostsAfterItAsTheyStood)
{
    SetOption("AutoRetransFer", 1);
    const int dollar = company.AddCurrency({.Rate = 3.75L});
    const int van = company.AddStore({.Name = "Van"});
    for (const bool deleteEarlier : {false, true}) {
        SCOPED_TRACE(deleteEarlier ? "an earlier sale deleted" : "the sale in dollars saved again");
        const TestMaterial item = company.AddMaterial({.Name = "Item"});
        const auto saveOn = [&](int day, int type, const LineSpec& line, int currency = 1) {
            auto bill = company.NewBill(type, type == PurchaseBill ? supplier.Id : client.Id);
            bill->SetMovement_Date(DateTime::FromDate(2026, 6, day));
            if (currency != 1)
                bill->Setcur_id(currency);
            company.AddLine(*bill, line);
            if (type == TransferBill) {
                bill->SetStorId(MainStore);
                bill->SetToStorId(van);
            }
            EXPECT_TRUE(bill->SaveData());
            return bill;
        };
        saveOn(1, PurchaseBill, {item, 2, 10});
        saveOn(2, PurchaseBill, {item, 1, 11});
        const auto earlier = saveOn(4, SalesBill, {item, 1, 20});
        const auto inDollars = saveOn(5, SalesBill, {item, 1, 5}, dollar);
        const auto later = saveOn(6, SalesBill, {item, 1, 20});
        const auto transfer = saveOn(7, TransferBill, {item, 1, 0});
        const auto costs = [&] {
            return Db.RunSelect(Sql(R"(select concat_ws(' ', group_concat(costBuyprice order by Bill_ID),
                                                        (select group_concat(distinct mat_lastcost) from mat_balancing
                                                         where mat_id = {}))
                                       from bill_detail where Process_Material_ID = {} and Bill_ID in ({}, {}, {}))",
                                    item.Id, item.Id, inDollars->bill_id, later->bill_id, transfer->bill_id),
                                QString());
        };
        EXPECT_EQ(costs(), "2.7555555556,10.3333333333,10.3333333333 10.3333333333");
        if (deleteEarlier) {
            ASSERT_TRUE(Load(*earlier)->DelBill());
        } else {
            ExpectBillResavesChangeNothing(*inDollars);
        }
        EXPECT_EQ(costs(), "2.7555555556,10.3333333333,10.3333333333 10.3333333333");
        TBC_bill::RecalcMatCost(session, {.MatId = item.Id});
        EXPECT_EQ(costs(), "2.7555555556,10.3333333333,10.3333333333 10.3333333333");
    }
}

// A walk over the costs that starts at a line not moving the average, in dollars, a sale, a transfer or a sale of a
// third of a unit, or at the return and the purchase after the transfer, or at the van's sale and after it, leaves
// every cost, and the stock's last cost, as the walk from the start leaves them, in each way of keeping the costs: at
// 3.75 the ten decimals of the line's own cost do not come back into the average, a transfer sets no last cost where
// the stores share one, and the walk opens with the third of a unit on hand, not the quantity at the digits shown.
// Goods sold before any came in open their walk at a line of the company's currency.
TEST_F(UnchangedSave, AWalkOpenedInAnotherCurrencyLeavesTheCostsAsTheWalkFromTheStart)
{
    const int dollar = company.AddCurrency({.Rate = 3.75L});
    const int van = company.AddStore({.Name = "Van"});
    for (const CostKeeping& keeping :
         CostKeepings({{"a cost for each store", [&] { SetOption("SeperateMatCostForStor", 1); }}})) {
        SCOPED_TRACE(keeping.Name);
        KeepCosts(keeping, false);
        const TestMaterial item = company.AddMaterial({.Name = "Item", .Units = {{"Box", 12}, {"Third", 1.0 / 3}}});
        const TestMaterial late = company.AddMaterial({.Name = "Late"});
        const auto saveOn = [&](int day, int type, const QList<LineSpec>& lines, int currency = 1, int store = 0) {
            auto bill =
                company.NewBill(type, type == PurchaseBill || type == PurchaseReturnBill ? supplier.Id : client.Id);
            bill->SetMovement_Date(DateTime::FromDate(2026, 5, day));
            if (currency != 1)
                bill->Setcur_id(currency);
            if (store != 0)
                bill->SetStorId(store);
            for (const LineSpec& line : lines)
                company.AddLine(*bill, line);
            if (type == TransferBill) {
                bill->SetStorId(MainStore);
                bill->SetToStorId(van);
            }
            EXPECT_TRUE(bill->SaveData()) << day;
        };
        saveOn(1, OpeningStockBill, {{item, 2, 10}});
        saveOn(1, SalesBill, {{late, 1, 4}}, dollar);
        saveOn(2, PurchaseBill, {{item, 1, 11}, {late, 3, 7}});
        saveOn(3, SalesBill, {{item, 1, 5}}, dollar);
        saveOn(4, TransferBill, {{item, 1, 0}}, dollar);
        saveOn(5, SalesReturnBill, {{item, 1, 5}}, dollar);
        saveOn(6, PurchaseBill, {{item, 2, 3.1}}, dollar);
        saveOn(7, PurchaseReturnBill, {{item, 1, 3}}, dollar);
        saveOn(8, SalesBill, {{.Material = item, .Quantity = 1, .Price = 2, .Unit = 2}}, dollar);
        saveOn(9, SalesBill, {{item, 1, 5}}, dollar, van);
        saveOn(10, SalesBill, {{.Material = item, .Quantity = 1, .Price = 90, .Unit = 1}, {late, 1, 9}});
        saveOn(11, SalesBill, {{item, 1, 20}, {late, 1, 9}});
        const auto costs = [&] {
            return Db.RunSelect(
                Sql(R"(select concat_ws(' / ', (select group_concat(concat_ws(' ', costBuyprice, continuousinv_price,
                                                                               bd_bookcost) order by Bill_Detail_ID)
                                               from bill_detail where Process_Material_ID in ({}, {})),
                                        (select group_concat(mat_lastcost order by id) from mat_balancing
                                         where mat_id in ({}, {}))))",
                    item.Id, late.Id, item.Id, late.Id),
                QString());
        };
        for (const int material : {item.Id, late.Id})
            TBC_bill::RecalcMatCost(session, {.MatId = material});
        const QString fromTheStart = costs();
        for (const int day : {3, 4, 5, 6, 8, 9, 10}) {
            for (const int material : {item.Id, late.Id})
                TBC_bill::RecalcMatCost(session, {.MatId = material});
            for (const int material : {item.Id, late.Id})
                TBC_bill::RecalcMatCost(session, {.Frmdate = DateTime::FromDate(2026, 5, day), .MatId = material});
            EXPECT_EQ(costs(), fromTheStart) << "from day " << day;
        }
    }
}

// A third of a unit sold leaves 29.6666666667 on hand, which at the digits shown is 29.667. In each way of keeping the
// costs, with one cost for all stores and with one for each, the first saves, in the order of the days or each before
// later bills, a walk opened at any day and a walk from the start give each line one cost and book one change in its
// lot's value, and leave the stock one last cost: all three read the quantities on hand and in the lots as the lines
// store them, a purchase of thirds at the quantity that its line stores, and goods moved to the van bring there the
// cost that they had, into the average of what the van still holds. A purchase and a sale dated back among them book on
// their first save what they book saved again unchanged.
TEST_F(UnchangedSave, AfterAThirdOfAUnitAFirstSaveAndEveryWalkBookOneCost)
{
    const int van = company.AddStore({.Name = "Van"});
    const auto atThreeDecimals = [&] {
        SetOption("BillcostPrIndex", int(PriceKind::Fifo));
        SetOption("comma_price", 3);
    };
    int run = 0;
    for (const CostKeeping& keeping :
         CostKeepings({{"first in, first out, prices at three decimals", atThreeDecimals}}))
        for (const bool byStore : {false, true}) {
            SCOPED_TRACE(std::string(keeping.Name) + (byStore ? ", a cost for each store" : ", one cost"));
            KeepCosts(keeping, byStore);
            for (const bool beforeOthers : {false, true}) {
                SCOPED_TRACE(beforeOthers ? "saved before later bills" : "saved in the order of the days");
                const TestMaterial item =
                    company.AddMaterial({.Name = "Item", .Units = {{"Box", 12}, {"Third", 1.0 / 3}}});
                // Each history after the last, and again a day before it, so that its first saves stand before other
                // bills.
                const DateTime start = DateTime::FromDate(2026, 1, 2).AddDays(13 * run - (beforeOthers ? 1 : 0));
                const auto onDay = [&](int day) { return start.AddDays(day - 1); };
                const auto saveOn = [&](int day, int type, const LineSpec& line, int store = 0) {
                    auto bill = company.NewBill(type, type == PurchaseBill ? supplier.Id : client.Id);
                    bill->SetMovement_Date(onDay(day));
                    if (store != 0)
                        bill->SetStorId(store);
                    company.AddLine(*bill, line);
                    if (type == TransferBill) {
                        bill->SetStorId(MainStore);
                        bill->SetToStorId(van);
                    }
                    EXPECT_TRUE(bill->SaveData()) << day;
                    return bill;
                };
                const LineSpec aThird{.Material = item, .Quantity = 1, .Price = 4, .Unit = 2};
                saveOn(1, OpeningStockBill, {item, 20, 10});
                saveOn(2, PurchaseBill, {item, 10, 11.1});
                saveOn(3, SalesBill, aThird);
                saveOn(4, TransferBill, {item, 5, 0});
                saveOn(5, SalesBill, {item, 1, 20});
                saveOn(6, PurchaseBill, {item, 4, 3.1});
                const auto intoTheVan = saveOn(6, TransferBill, {item, 3, 0});
                saveOn(7, SalesBill, aThird, van);
                saveOn(8, SalesBill, {item, 2, 20}, van);
                saveOn(9, SalesBill, {.Material = item, .Quantity = 1, .Price = 200, .Unit = 1});
                saveOn(10, SalesBill, aThird);
                saveOn(11, SalesBill, {item, 3, 20});
                saveOn(12, PurchaseBill, {item, 2.125, 3.3});
                saveOn(12, PurchaseBill, {.Material = item, .Quantity = 4, .Price = 1.1, .Unit = 2});
                saveOn(13, SalesBill, {item, 13, 20});
                const QStringList firstSaves = CostsOf(item.Id);
                TBC_bill::RecalcMatCost(session, {.MatId = item.Id});
                const QStringList fromTheStart = CostsOf(item.Id);
                EXPECT_EQ(Difference(firstSaves, fromTheStart), "")
                    << "the first saves against the walk from the start";
                for (const int day : {3, 4, 5, 7, 8, 9, 10, 11, 12, 13}) {
                    TBC_bill::RecalcMatCost(session, {.MatId = item.Id});
                    TBC_bill::RecalcMatCost(session, {.Frmdate = onDay(day), .MatId = item.Id});
                    EXPECT_EQ(Difference(fromTheStart, CostsOf(item.Id)), "") << "from day " << day;
                }
                // Goods moved into the van that still held some, saved again unchanged, keep what they brought.
                const QStringList walked = CostsOf(item.Id);
                ASSERT_TRUE(Load(*intoTheVan)->SaveData());
                EXPECT_EQ(Difference(walked, CostsOf(item.Id)), "") << "the transfer saved again unchanged";
                // Bills dated back among them, the later lines left as they stood: each books on its first save what
                // it books saved again unchanged, as of its day.
                for (const auto& [type, line] : {std::pair{int(PurchaseBill), LineSpec{item, 3, 12}},
                                                 std::pair{int(SalesBill), LineSpec{item, 2, 20}}}) {
                    SCOPED_TRACE(type == PurchaseBill ? "a purchase dated back" : "a sale dated back");
                    const auto bill = saveOn(5, type, line);
                    const QStringList saved = CostsOf(item.Id);
                    ASSERT_TRUE(Load(*bill)->SaveData());
                    EXPECT_EQ(Difference(saved, CostsOf(item.Id)), "") << "saved again unchanged";
                }
            }
            ++run;
        }
}

// A cost for each store: 10 at 10 in the main store, 3 at 20 in the van, then 5 moved to the van. The line keeps the
// van's new average, 13.75, which the van's later sales take (first in, first out its oldest lot), and books the 50
// that the goods cost where they left: the main store holds 50 by its lines and the van 110. Before, the first save
// booked 50 and kept 10, and a walk kept 13.75 and booked 68.75 (31.25 left in the main store, 128.75 in the van). A
// transfer dated before them moves the 2 that it takes at 10; saved again unchanged, and walked over, neither moves a
// figure.
TEST_F(UnchangedSave, GoodsMovedIntoAStoreThatHoldsSomeBookWhatTheyCostWhereTheyLeft)
{
    const int van = company.AddStore({.Name = "Van"});
    int run = 0;
    for (const CostKeeping& keeping : CostKeepings({})) {
        SCOPED_TRACE(keeping.Name);
        KeepCosts(keeping, true);
        const TestMaterial item = company.AddMaterial({.Name = "Item"});
        const DateTime start = DateTime::FromDate(2026, 3, 1).AddDays(10 * run++);
        const auto saveOn = [&](int day, int type, const LineSpec& line, int store, int toStore = 0) {
            auto bill = company.NewBill(type, type == PurchaseBill ? supplier.Id : client.Id);
            bill->SetMovement_Date(start.AddDays(day));
            bill->SetStorId(store);
            if (toStore != 0)
                bill->SetToStorId(toStore);
            company.AddLine(*bill, line);
            EXPECT_TRUE(bill->SaveData()) << day;
            return bill;
        };
        const auto bookedIn = [&](int store) {
            return double(Db.RunSelect(Sql(R"(select round(sum(bd_bookcost * if(Store_To_ID = {}, 1, -1)), 2)
                                              from bill_detail where Process_Material_ID = {}
                                                and {} in (Store_From_ID, Store_To_ID))",
                                           store, item.Id, store),
                                       0.0L));
        };
        const auto cost = [&](const TBC_bill& bill) {
            return double(
                Db.RunSelect(Sql("select costBuyprice from bill_detail where Bill_ID = {}", bill.bill_id), 0.0L));
        };
        saveOn(2, PurchaseBill, {item, 10, 10}, MainStore);
        saveOn(3, PurchaseBill, {item, 3, 20}, van);
        const auto moved = saveOn(4, TransferBill, {item, 5, 0}, MainStore, van);
        EXPECT_NEAR(cost(*moved), 13.75, 1e-9);
        EXPECT_EQ(bookedIn(MainStore), 50);
        EXPECT_EQ(bookedIn(van), 110);
        const auto sold = saveOn(5, SalesBill, {item, 1, 30}, van);
        EXPECT_NEAR(cost(*sold), 13.75, 1e-9);
        // First in, first out, the sale takes the van's oldest lot.
        const double soldAt = std::string_view(keeping.Name) == "first in, first out" ? 20 : 13.75;
        EXPECT_EQ(bookedIn(van), 110 - soldAt);
        const QStringList saved = CostsOf(item.Id);
        ASSERT_TRUE(Load(*moved)->SaveData());
        EXPECT_EQ(Difference(saved, CostsOf(item.Id)), "") << "the transfer saved again unchanged";
        TBC_bill::RecalcMatCost(session, {.MatId = item.Id});
        EXPECT_EQ(Difference(saved, CostsOf(item.Id)), "") << "a walk";

        const auto earlier = saveOn(1, TransferBill, {item, 2, 0}, MainStore, van);
        EXPECT_NEAR(cost(*earlier), 10, 1e-9);
        EXPECT_EQ(bookedIn(MainStore) + bookedIn(van), 160 - soldAt);
        const QStringList dated = CostsOf(item.Id);
        ASSERT_TRUE(Load(*earlier)->SaveData());
        EXPECT_EQ(Difference(dated, CostsOf(item.Id)), "") << "the earlier transfer saved again unchanged";
    }
}

// First in, first out, a lot of 1.125 between lots of 1 at 10 and 2 at 30: 1.5 sold take what is left of the oldest
// lot and the rest at 20, reading the lots at the digits of the prices as the costs of the bills already stored were
// read, 13.3666666667 at 2 digits (the lot of 1.13 leaves 0.995 of the first), 13.3333333333 at 3. The first save, its
// reopen-saves and a walk from the start give the sale that one cost, and the stock's value on hand. The price offered
// for them before the sale reads the lots at two decimals, whatever the digits of the prices.
TEST_F(UnchangedSave, FirstInFirstOutReadsItsLotsAtTheDigitsOfThePrices)
{
    SetOption("BillcostPrIndex", int(PriceKind::Fifo));
    const struct
    {
        int Digits;
        double Cost;
        double Offered;
    } cases[] = {{2, 13.3666666667, 13.3666666667}, {3, 13.3333333333, 13.3666666667}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Digits);
        SetOption("comma_price", c.Digits);
        LoginAsAdmin();
        const TestMaterial item = company.AddMaterial({.Name = "Item"});
        const auto saveOn = [&](int day, int type, const LineSpec& line) {
            auto bill = company.NewBill(type, type == SalesBill ? client.Id : supplier.Id);
            bill->SetMovement_Date(DateTime::FromDate(2026, 6, day));
            company.AddLine(*bill, line);
            EXPECT_TRUE(bill->SaveData());
            return bill;
        };
        saveOn(1, OpeningStockBill, {item, 1, 10});
        saveOn(2, PurchaseBill, {item, 1.125, 20});
        saveOn(3, PurchaseBill, {item, 2, 30});
        EXPECT_AMOUNT(session.StorFunctions->Get_Mat_FifoPriceBeforBill({.Material = item.Id}, {.Unit = item.Unit()},
                                                                        {}, {.RequestAmt = 1.5}),
                      c.Offered)
            << "offered";
        const auto sale = saveOn(4, SalesBill, {item, 1.5, 40});
        const auto price = [&] {
            return Db.RunSelect(Sql("select continuousinv_price from bill_detail where Bill_ID = {}", sale->bill_id),
                                0.0L);
        };
        EXPECT_AMOUNT(price(), c.Cost);
        ExpectBillResavesChangeNothing(*sale);
        const QStringList stored = CostsOf(item.Id);
        TBC_bill::RecalcMatCost(session, {.MatId = item.Id});
        EXPECT_EQ(Difference(stored, CostsOf(item.Id)), "");
    }
}

// So at the point of sale, in its own tables: one tea taken back and then the rest give back the sale's 85.78, 27.79
// and 57.99, and of a sale stored as such a type now stores it its 74.78.
TEST_F(UnchangedSave, ThePointOfSaleReturnsOfASaleStoredWithItsVatOnTopTakeBackWhatItBooked)
{
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    const int type = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1, btype_usettc = 1"});
    const int returnType = company.AddBillType({.Like = SalesReturnBill, .Set = "btype_usevat = 1, btype_usettc = 1"});
    struct Case
    {
        bool OnTop;
        double First, Rest;
    };
    for (const Case& c : {Case{true, 27.79, 57.99}, Case{false, 24.16, 50.62}}) {
        SCOPED_TRACE(c.OnTop ? "stored with the VAT on top" : "stored as now");
        TBC_bill sale(session, type, {.AUsePos_bill = true});
        sale.SetClient(client.Id, 0, {.CheckCLientValidation = false});
        company.AddLine(sale, {tea, 3, 35.5});
        company.AddLine(sale, {cake, 7, 1.33});
        sale.SetBillDiscountPercent(10);
        sale.SetBillAdd(500);
        ASSERT_TRUE(sale.SaveData({.GenerateNewRid = true}));
        if (c.OnTop)
            StoreVatOnTop(sale, Sql("if(Amount = 3, 15.98, 0.47)"), 85.78, true);
        IntArray kept;
        TBC_bill first(session, returnType, {.AUsePos_bill = true});
        ASSERT_TRUE(first.LoadRef({sale.bill_id}, kept));
        first.bill_detailsList->Delete(&Line(first, 1), true);
        Line(first, 0).SetAmount(1);
        ASSERT_TRUE(first.SaveData({.GenerateNewRid = true}));
        TBC_bill rest(session, returnType, {.AUsePos_bill = true});
        ASSERT_TRUE(rest.LoadRef({sale.bill_id}, kept));
        ASSERT_TRUE(rest.SaveData({.GenerateNewRid = true}));
        EXPECT_AMOUNT(first.BillVat(), c.First);
        EXPECT_AMOUNT(rest.BillVat(), c.Rest);
        EXPECT_AMOUNT(first.BillTotal() + rest.BillTotal(), 604.23);
    }
}

// A return gives back the insurer's part that its sale booked for what comes back, whatever its own type would work out
// of the percent: tea 3 x 35.50 at 15 %, a tenth insured. A sale with the VAT on top booked 12.25, a sale whose prices
// include it 10.65, one of a type that shows it apart stored with the part of the net and VAT 12.04; returned whole
// they leave nothing with the insurer, and so returned in two, one tea and then two; each return, saved again
// unchanged, books what it booked.
TEST_F(UnchangedSave, AReturnGivesBackTheInsurersPartItsSaleBooked)
{
    SetOption("EnableInsurance", 1);
    const auto [insurer, cover] = company.AddCover({.Items = {{tea, 10}}});
    const auto insurerOf = [&](const TBC_bill& bill) {
        return double(Db.RunSelect(Sql("select coalesce(sum(MM_Val * Cur_Equal), 0) from acc_moneymoves "
                                       "where MM_Bn_Id = {} and MM_Acc_Id = 14",
                                       bill.Bill_Bonds_ID),
                                   0.0L));
    };
    struct Case
    {
        const char *Sale, *Return;
        double StoredAs, Insured;
    };
    for (const Case& c :
         {Case{"btype_usevat = 1", "btype_usevat = 1, btype_usettc = 1", 0, 12.25},
          Case{"btype_usevat = 1, btype_usettc = 1", "btype_usevat = 1", 0, 10.65},
          Case{"btype_usevat = 1, btype_usettc = 1", "btype_usevat = 1, btype_usettc = 1", 12.039, 12.04},
          Case{"btype_usevat = 1, btype_usettc = 1", "btype_usettc = 1", 12.039, 12.04}}) {
        SCOPED_TRACE(std::string(c.Sale) + " returned as " + c.Return);
        const int saleType = company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted(c.Sale)});
        const int returnType = company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted(c.Return)});
        const auto sale = [&] {
            auto bill = company.NewBill(saleType, client, {{tea, 3, 35.5}});
            bill->InsuranceInfo->Fill_InsuranceInfoRec({.ic_ID = cover, .inscomp_id = insurer});
            bill->InsuranceInfo->Setic_ID(0);
            bill->InsuranceInfo->Setic_ID(cover);
            EXPECT_TRUE(bill->SaveData());
            if (c.StoredAs != 0) {
                Db.Execute(
                    Sql("update bill_detail set bd_insurval = {} where Bill_ID = {}", c.StoredAs, bill->bill_id));
                EXPECT_TRUE(Load(*bill)->SaveData());
            }
            EXPECT_AMOUNT(insurerOf(*bill), c.Insured);
            return bill;
        };
        Answers = QList<bool>(60, true);
        const auto whole = sale();
        auto salesReturn = company.NewReturn(returnType, whole->bill_id);
        ASSERT_TRUE(salesReturn->SaveData());
        EXPECT_AMOUNT(salesReturn->BillDetialsInsurance(), c.Insured);
        EXPECT_AMOUNT(insurerOf(*salesReturn), -c.Insured);
        ExpectBillResavesChangeNothing(*salesReturn);

        const auto parted = sale();
        auto first = company.NewReturn(returnType, parted->bill_id);
        Line(*first, 0).SetAmount(1);
        ASSERT_TRUE(first->SaveData());
        auto second = company.NewReturn(returnType, parted->bill_id);
        ASSERT_TRUE(second->SaveData());
        EXPECT_AMOUNT(insurerOf(*first) + insurerOf(*second), -c.Insured);
        ExpectBillResavesChangeNothing(*first);
        ExpectBillResavesChangeNothing(*second);
        // Changed and changed back, the first return books what it was stored with.
        const auto again = Load(*first);
        Line(*again, 0).SetAmount(2);
        Line(*again, 0).SetAmount(1);
        EXPECT_AMOUNT(again->BillDetialsInsurance(), -insurerOf(*first));
    }
    // Two lines of the tea at one price, 7 a tenth off (22.365 insured) and 12 (42.60): three of the first and all of
    // the second come back with 9.585 + 42.60, each line's own part, not a part of both together.
    const int both = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1, btype_usettc = 1"});
    auto sale = company.NewBill(
        both, client, {{.Material = tea, .Quantity = 7, .Price = 35.5, .DiscountPercent = 10}, {tea, 12, 35.5}});
    sale->InsuranceInfo->Fill_InsuranceInfoRec({.ic_ID = cover, .inscomp_id = insurer});
    sale->InsuranceInfo->Setic_ID(0);
    sale->InsuranceInfo->Setic_ID(cover);
    ASSERT_TRUE(sale->SaveData());
    EXPECT_NEAR(insurerOf(*sale), 64.965, 0.006);
    auto salesReturn = company.NewReturn(
        company.AddBillType({.Like = SalesReturnBill, .Set = "btype_usevat = 1, btype_usettc = 1"}), sale->bill_id);
    Line(*salesReturn, 0).SetAmount(3);
    ASSERT_TRUE(salesReturn->SaveData());
    EXPECT_NEAR(insurerOf(*salesReturn), -52.185, 0.006);
}

// Two lines of the tea at 10.00, 2,000 each, the second 0.99 off, half insured: 10,000 and 9,999.505, a unit of the
// second under a twentieth of a cent below one of the first. Each comes back with its own part, whole or in parts, the
// second first too; before, the two counted as one and a return of either gave back a share of both: 9,999.75 and
// 9,999.76 whole, a cent more than both booked, and 2,499.94, 7,499.81 and 9,999.76 in parts.
TEST_F(UnchangedSave, LinesAFractionOfACentApartGiveBackTheirOwnInsurersPart)
{
    SetOption("EnableInsurance", 1);
    const auto [insurer, cover] = company.AddCover({.Items = {{tea, 50}}});
    const struct
    {
        const char* Name;
        QList<std::pair<int, double>> Returns;  // the line of the sale and the quantity taken back
        QList<double> Insured;                  // what each return gives the insurer back
    } cases[] = {{"second first", {{1, 1000}, {0, 2000}, {1, 1000}}, {4999.75, 10000, 4999.755}},
                 {"whole", {{0, 2000}, {1, 2000}}, {10000, 9999.505}},
                 {"in parts", {{0, 500}, {0, 1500}, {1, 2000}}, {2500, 7500, 9999.505}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Answers = QList<bool>(200, true);
        auto sale = company.NewBill(SalesBill, client, {{tea, 2000, 10}, {tea, 2000, 10}});
        Line(*sale, 1).SetMatDiscount(0.99);
        sale->InsuranceInfo->Fill_InsuranceInfoRec({.ic_ID = cover, .inscomp_id = insurer});
        sale->InsuranceInfo->Setic_ID(0);
        sale->InsuranceInfo->Setic_ID(cover);
        ASSERT_TRUE(sale->SaveData());
        ASSERT_EQ(sale->bill_detailsList->Count(), 2);
        EXPECT_AMOUNT(Line(*sale, 0).bd_insurval(), 10000);
        EXPECT_AMOUNT(Line(*sale, 1).bd_insurval(), 9999.505);
        for (int at = 0; at < c.Returns.size(); ++at) {
            const auto [of, quantity] = c.Returns[at];
            auto back = company.NewReturn(SalesReturnBill, sale->bill_id);
            // The return offers what is left of both lines: the one of the other goes.
            for (int index = back->bill_detailsList->Count() - 1; index >= 0; --index)
                if ((Line(*back, index).MatDiscount() != 0) != (of == 1))
                    back->Delete(Line(*back, index));
            ASSERT_EQ(back->bill_detailsList->Count(), 1);
            Line(*back, 0).SetAmount(quantity);
            EXPECT_NEAR(double(back->BillDetialsInsurance()), c.Insured[at], 0.0051) << "return " << at;
            ASSERT_TRUE(back->SaveData());
        }
    }
}

// Two lines of the tea, 2,000 each, the one 0.80 over the other, half insured, and a return of 1,000 whose unit lies
// exactly between theirs: it comes back to the earlier line of the sale, whichever of the two that is, at any price.
// Before, the one that came first from the server or that a rounding far below the cent put nearer took it.
TEST_F(UnchangedSave, AReturnAsNearToTwoLinesComesBackToTheEarlier)
{
    SetOption("EnableInsurance", 1);
    const auto [insurer, cover] = company.AddCover({.Items = {{tea, 50}}});
    const struct
    {
        const char* Name;
        double Price;
        int Over;  // the line 0.80 over the other
    } cases[] = {{"the later over", 10, 1},
                 {"the earlier over", 10, 0},
                 {"the later over, dear", 123456789.01, 1},
                 {"the earlier over, dear", 123456789.01, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Answers = QList<bool>(200, true);
        auto sale = company.NewBill(SalesBill, client, {{tea, 2000, c.Price}, {tea, 2000, c.Price}});
        Line(*sale, c.Over).SetMatAdd(0.8);
        sale->InsuranceInfo->Fill_InsuranceInfoRec({.ic_ID = cover, .inscomp_id = insurer});
        sale->InsuranceInfo->Setic_ID(0);
        sale->InsuranceInfo->Setic_ID(cover);
        ASSERT_TRUE(sale->SaveData());
        ASSERT_EQ(sale->bill_detailsList->Count(), 2);
        const Extended earlier = Line(*sale, 0).bd_insurval();
        auto back = company.NewReturn(SalesReturnBill, sale->bill_id);
        ASSERT_EQ(back->bill_detailsList->Count(), 2);
        back->Delete(Line(*back, 1));
        Line(*back, 0).SetAmount(1000);
        Line(*back, 0).SetMatAdd(0.2);
        EXPECT_NEAR(double(back->BillDetialsInsurance()), double(earlier / 2), 0.0051);
        ASSERT_TRUE(back->SaveData());
    }
}

// Tea 3 x 35.50 sold under a cover that takes 10 % of it, taken back whole. Under another class of the same insurer,
// 20 %, chosen on the return, the insurer still gets back just the 10.65 that it paid, and the client what he paid:
// neither keeps anything. In dollars, the return gives back the dollars that the sale booked. Sold in dollars and taken
// back in the company's currency, or the other way round, the return gives back what the sale booked at the sale's
// rate, 39.94 or 2.84, under the other class too, and the insurer keeps nothing but the half cent; before, it took its
// own percent of its lines, 10.65 or 21.30.
TEST_F(UnchangedSave, AReturnGivesBackItsSalesInsurersPartUnderThatInsurer)
{
    SetOption("EnableInsurance", 1);
    const auto [insurer, cover] = company.AddCover({.Items = {{tea, 10}}});
    Db.Execute(Sql("insert into insurance_class (ic_inscomp_id, ic_Name) values ({}, 'Silver')", insurer));
    const int silver = Db.RunSelect(Sql("select max(ic_ID) from insurance_class"), 0);
    Db.Execute(Sql("insert into insurance_class_det (ic_ID, mat_type, mat_id, icd_discountval) values ({}, 1, {}, 20)",
                   silver, tea.Id));
    const int dollar = company.AddCurrency({.Rate = 3.75L});
    const auto insure = [&](TBC_bill& bill, int ofInsurer, int ofCover) {
        bill.InsuranceInfo->Fill_InsuranceInfoRec({.ic_ID = ofCover, .inscomp_id = ofInsurer});
        bill.InsuranceInfo->Setic_ID(0);
        bill.InsuranceInfo->Setic_ID(ofCover);
    };
    const auto insurerAccount = [&](int ofInsurer) {
        return Db.RunSelect(Sql("select inscomp_accid from insurance_comp where inscomp_id = {}", ofInsurer), 0);
    };
    const struct
    {
        const char* Name;
        int Insurer, Cover, Currency, ReturnCurrency;
        double Insured;  // what the return gives the insurer it is under, in the bill's currency
    } cases[] = {{"another class", insurer, silver, 1, 1, 10.65},
                 {"in dollars", insurer, cover, dollar, dollar, 10.65},
                 {"sold in dollars", insurer, cover, dollar, 1, 39.94},
                 {"sold in dollars, under another class", insurer, silver, dollar, 1, 39.94},
                 {"returned in dollars", insurer, cover, 1, dollar, 2.84}};
    for (const auto& which : cases) {
        SCOPED_TRACE(which.Name);
        Answers = QList<bool>(60, true);
        const Extended clientBefore = company.Balance(client.Account);
        const Extended insurerBefore = company.Balance(insurerAccount(insurer));
        auto sale = company.NewBill(SalesBill, client, {{tea, 3, 35.5}});
        if (which.Currency != 1)
            sale->Setcur_id(which.Currency);
        Line(*sale, 0).SetPrice(35.5);
        insure(*sale, insurer, cover);
        ASSERT_TRUE(sale->SaveData());
        EXPECT_AMOUNT(sale->BillDetialsInsurance(), 10.65);
        auto back = company.NewReturn(SalesReturnBill, sale->bill_id);
        if (which.ReturnCurrency != which.Currency)
            back->Setcur_id(which.ReturnCurrency);
        if (which.Cover != cover)
            insure(*back, which.Insurer, which.Cover);
        EXPECT_AMOUNT(back->BillDetialsInsurance(), which.Insured);
        ASSERT_TRUE(back->SaveData());
        ExpectBillResavesChangeNothing(*back);
        // The client's goods come back at the prices of the return, as they were carried over.
        if (which.ReturnCurrency == which.Currency) {
            EXPECT_THAT(company.Balance(client.Account), IsAmount(double(clientBefore)));
        }
        EXPECT_NEAR(double(company.Balance(insurerAccount(insurer))), double(insurerBefore), 0.005);
    }
}

// Tea 3 x 35.50 sold in dollars under a cover of 60 %, 63.90 dollars, and taken back in the company's currency at the
// prices carried over: at the sale's rate the insurer's part, 239.63, is more than the whole return, 106.50. The
// insurer takes back the whole return and the client nothing, paid in cash or on credit; before, the return was
// refused, as one whose total is below nothing or as one paid beyond its total.
TEST_F(UnchangedSave, AReturnInAnotherCurrencyGivesTheInsurerNoMoreThanItsLines)
{
    SetOption("EnableInsurance", 1);
    const auto [insurer, cover] = company.AddCover({.Items = {{tea, 60}}});
    const int dollar = company.AddCurrency({.Rate = 3.75L});
    for (const bool cash : {true, false}) {
        SCOPED_TRACE(cash ? "cash" : "credit");
        Answers = QList<bool>(60, true);
        auto sale = company.NewBill(SalesBill, client, {{tea, 3, 35.5}});
        sale->Setcur_id(dollar);
        sale->Setpay_type(cash);
        sale->InsuranceInfo->Fill_InsuranceInfoRec({.ic_ID = cover, .inscomp_id = insurer});
        sale->InsuranceInfo->Setic_ID(0);
        sale->InsuranceInfo->Setic_ID(cover);
        ASSERT_TRUE(sale->SaveData());
        EXPECT_AMOUNT(sale->BillDetialsInsurance(), 63.9);
        const Extended clientBefore = company.Balance(client.Account);
        auto back = company.NewReturn(SalesReturnBill, sale->bill_id);
        back->Setcur_id(1);
        back->Setpay_type(cash);
        EXPECT_AMOUNT(back->BillDetialsInsurance(), 106.5);
        ASSERT_TRUE(back->SaveData());
        ExpectBillResavesChangeNothing(*back);
        EXPECT_THAT(company.Balance(client.Account), IsAmount(double(clientBefore)));
    }
}

// An insurer above a clerk's level is not shown to him, and the bills under it stay as they were stored: tea 3 x 35.50
// sold under a tenth of it, 10.65, and a return of one tea, 3.55, opened and saved unchanged by the clerk, keep their
// insurer and book what they booked, and a return of the rest that he makes gives the insurer back the 7.10 left.
// The bill's data carries neither the insurer's name nor its ids for him (before, the ids and the account stood in it).
// Before, both lost their insurer on opening: the sale was refused as not balanced, the return as one under another
// insurer than its sale's, and the clerk's new return gave the insurer's part to the client.
TEST_F(UnchangedSave, AClerkKeepsTheInsurerThatHeIsNotShown)
{
    SetOption("EnableInsurance", 1);
    const auto [insurer, cover] = company.AddCover({.Items = {{tea, 10}}});
    Db.Execute(Sql("update insurance_comp set per_level = 5 where inscomp_id = {}", insurer));
    const int insurerAccount =
        Db.RunSelect(Sql("select inscomp_accid from insurance_comp where inscomp_id = {}", insurer), 0);
    const Extended insurerBefore = company.Balance(insurerAccount);
    // Its insurer and the postings of its voucher.
    const auto Booked = [&](const TBC_bill& bill) {
        return Db.RunSelect(Sql(R"(select concat_ws(' ', bill_inscomp_id, bill_insclass_id, bill_insval,
                                          (select group_concat(concat_ws(' ', MM_Acc_Id, MM_Val)
                                                               order by MM_Acc_Id, MM_Val)
                                           from acc_moneymoves where MM_Bn_Id = Bill_Bonds_ID))
                                   from bill where Bill_ID = {})",
                                bill.bill_id),
                            QString());
    };
    Answers = QList<bool>(60, true);
    auto sale = company.NewBill(SalesBill, client, {{tea, 3, 35.5}});
    sale->InsuranceInfo->Fill_InsuranceInfoRec({.ic_ID = cover, .inscomp_id = insurer});
    sale->InsuranceInfo->Setic_ID(0);
    sale->InsuranceInfo->Setic_ID(cover);
    ASSERT_TRUE(sale->SaveData());
    auto first = company.NewReturn(SalesReturnBill, sale->bill_id);
    Line(*first, 0).SetAmount(1);
    ASSERT_TRUE(first->SaveData());
    EXPECT_AMOUNT(first->BillDetialsInsurance(), 3.55);
    LoginAs(company.AddUser({.Level = 5}));
    const QJsonObject shown = Load(*sale)->ToJson();
    const QJsonObject shownInsurance = shown["InsuranceInfo"].toObject();
    EXPECT_EQ(shownInsurance["Finscomp_accid"], insurerAccount);
    EXPECT_EQ(shown["bill_inscomp_id"], insurer);

    LoginAs(company.AddUser({.Level = 3}));
    const struct
    {
        const char* Name;
        const TBC_bill& Bill;
        double Insured;
    } cases[] = {{"the sale", *sale, 10.65}, {"its return", *first, 3.55}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto opened = Load(c.Bill);
        EXPECT_EQ(opened->InsuranceInfo->ic_ID, cover);
        EXPECT_EQ(opened->InsuranceInfo->inscomp_name, "");
        EXPECT_EQ(opened->InsuranceInfo->ic_Name, "");
        // Nor does the bill's data tell him the insurer by its ids; its keys stay.
        const QJsonObject json = opened->ToJson();
        for (const char* key : {"bill_inscomp_id", "bill_insclass_id"})
            EXPECT_EQ(json[key], 0) << key;
        const QJsonObject insurance = json["InsuranceInfo"].toObject();
        for (const char* key : {"Fic_ID", "Finscomp_id", "Finscomp_accid"})
            EXPECT_EQ(insurance[key], 0) << key;
        EXPECT_EQ(insurance["Finscomp_name"], "");
        EXPECT_AMOUNT(opened->BillDetialsInsurance(), c.Insured);
        const QString stored = Booked(c.Bill);
        ASSERT_TRUE(opened->SaveData());
        EXPECT_EQ(Booked(c.Bill), stored);
    }
    auto rest = company.NewReturn(SalesReturnBill, sale->bill_id);
    EXPECT_EQ(rest->InsuranceInfo->ic_ID, cover);
    EXPECT_AMOUNT(rest->BillDetialsInsurance(), 7.1);
    ASSERT_TRUE(rest->SaveData());
    EXPECT_THAT(company.Balance(insurerAccount), IsAmount(double(insurerBefore)));
}

// Where the class that a bill was sold under has been deleted, its insurer is still one that the user may see: the
// bill's data names him and keeps his ids and the class's, the class without a name; above the user's level it tells
// neither. Before, the data of a user who may see him told no insurer at all, as if he were above his level.
TEST_F(UnchangedSave, ABillWhoseClassIsGoneShowsItsInsurer)
{
    SetOption("EnableInsurance", 1);
    const auto [insurer, cover] = company.AddCover({.Items = {{tea, 10}}});
    Db.Execute(Sql("update insurance_comp set per_level = 5, inscomp_name = 'Aman' where inscomp_id = {}", insurer));
    const int insurerAccount =
        Db.RunSelect(Sql("select inscomp_accid from insurance_comp where inscomp_id = {}", insurer), 0);
    Answers = QList<bool>(20, true);
    auto sale = company.NewBill(SalesBill, client, {{tea, 3, 35.5}});
    sale->InsuranceInfo->Fill_InsuranceInfoRec({.ic_ID = cover, .inscomp_id = insurer});
    sale->InsuranceInfo->Setic_ID(0);
    sale->InsuranceInfo->Setic_ID(cover);
    ASSERT_TRUE(sale->SaveData());
    Db.Execute(Sql("delete from insurance_class where ic_ID = {}", cover));
    const struct
    {
        int Level;
        bool Shown;
    } cases[] = {{5, true}, {3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Level);
        LoginAs(company.AddUser({.Level = c.Level}));
        const auto opened = Load(*sale);
        const QJsonObject json = opened->ToJson();
        const QJsonObject insurance = json["InsuranceInfo"].toObject();
        EXPECT_EQ(json["bill_inscomp_id"], c.Shown ? insurer : 0);
        EXPECT_EQ(json["bill_insclass_id"], c.Shown ? cover : 0);
        EXPECT_EQ(insurance["Finscomp_id"], c.Shown ? insurer : 0);
        EXPECT_EQ(insurance["Fic_ID"], c.Shown ? cover : 0);
        EXPECT_EQ(insurance["Finscomp_accid"], c.Shown ? insurerAccount : 0);
        EXPECT_EQ(insurance["Finscomp_name"], c.Shown ? "Aman" : "");
        EXPECT_EQ(insurance["Fic_Name"], "");
        // Either way the bill keeps its insurer and books his part where it was booked.
        EXPECT_EQ(opened->InsuranceInfo->inscomp_accid, insurerAccount);
        EXPECT_AMOUNT(opened->BillDetialsInsurance(), 10.65);
    }
}

// A return gives back to its sale's insurer what the sale charged him, and to no one else: tea 3 x 35.50 sold under a
// tenth of one insurer, 10.65, or under none, taken back whole under another insurer (whose cover takes a quarter),
// under one that shares the first's account, under none, or under the first where the sale had none, is refused, and so
// is a stored return moved to another insurer. Nothing is booked: before, the first kept the 10.65 that he paid while
// the other gave 26.62 back, or the client took back what the insurer paid.
// It is refused before any question: the stored one was asked first whether to undo its payments' links.
TEST_F(UnchangedSave, AReturnUnderAnotherInsurerThanItsSaleIsRefused)
{
    SetOption("EnableInsurance", 1);
    const auto [insurer, cover] = company.AddCover({.Items = {{tea, 10}}});
    const auto [other, otherCover] = company.AddCover(
        {.Insurer = "Shield", .Account = company.AddAccount({.Father = Template::Assets}), .Items = {{tea, 25}}});
    const auto [sameAccount, sameAccountCover] = company.AddCover({.Insurer = "Care Two", .Items = {{tea, 10}}});
    const auto insure = [&](TBC_bill& bill, int ofInsurer, int ofCover) {
        bill.InsuranceInfo->Fill_InsuranceInfoRec({.ic_ID = ofCover, .inscomp_id = ofInsurer});
        bill.InsuranceInfo->Setic_ID(0);
        bill.InsuranceInfo->Setic_ID(ofCover);
    };
    const auto balances = [&] {
        QList<double> all{double(company.Balance(client.Account))};
        for (int of : {insurer, other})
            all << double(company.Balance(
                Db.RunSelect(Sql("select inscomp_accid from insurance_comp where inscomp_id = {}", of), 0)));
        return all;
    };
    const struct
    {
        const char* Name;
        int SaleInsurer, SaleCover, ReturnInsurer, ReturnCover;
        bool StoredFirst;  // saved under the sale's insurer, then opened and moved
    } cases[] = {{"another insurer", insurer, cover, other, otherCover, false},
                 {"one on the same account", insurer, cover, sameAccount, sameAccountCover, false},
                 {"none", insurer, cover, 0, 0, false},
                 {"an insurer where the sale had none", 0, 0, insurer, cover, false},
                 {"a stored return moved to another insurer", insurer, cover, other, otherCover, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Answers = QList<bool>(60, true);
        auto sale = company.NewBill(SalesBill, client, {{tea, 3, 35.5}});
        insure(*sale, c.SaleInsurer, c.SaleCover);
        ASSERT_TRUE(sale->SaveData());
        auto back = company.NewReturn(SalesReturnBill, sale->bill_id);
        if (c.StoredFirst) {
            ASSERT_TRUE(back->SaveData());
            back = Load(*back);
        }
        const QList<double> before = balances();
        const QStringList stored = Snapshot();
        insure(*back, c.ReturnInsurer, c.ReturnCover);
        Questions.clear();
        EXPECT_REFUSED(back->SaveData(), 1391);
        EXPECT_THAT(Questions, testing::IsEmpty()) << "asked before the refusal";
        EXPECT_EQ(ChangesSince(stored), "");
        EXPECT_EQ(balances(), before);
        // Under the sale's insurer it is taken.
        insure(*back, c.SaleInsurer, c.SaleCover);
        ASSERT_TRUE(back->SaveData());
        ExpectBillResavesChangeNothing(*back);
    }
}

// A return found by its items takes a sale of its own insurer: tea sold to the client at 35.50 under a tenth of one
// insurer, and then under none as well, taken back one by items under none. Found only in the insured sale, it takes
// that sale with its insurer, who gets back his 3.55; beside the sale under none it takes that one, and the insurer
// keeps his part. Before, it was saved with no sale, or under the sale's insurer with nothing insured: the
// client took back the whole 35.50, the insurer's part too.
TEST_F(UnchangedSave, AReturnFoundByItsItemsTakesASaleOfItsInsurer)
{
    SetOption("EnableInsurance", 1);
    const auto [insurer, cover] = company.AddCover({.Items = {{tea, 10}}});
    Db.Execute(Sql("update bill_type set BType_RefAutoLink = 'Y', btype_refbills = {} where BType_ID = {}",
                   IdList{SalesBill}.ToQuotedText(), SalesReturnBill));
    const auto insure = [&](TBC_bill& bill, int ofInsurer, int ofCover) {
        bill.InsuranceInfo->Fill_InsuranceInfoRec({.ic_ID = ofCover, .inscomp_id = ofInsurer});
        bill.InsuranceInfo->Setic_ID(0);
        bill.InsuranceInfo->Setic_ID(ofCover);
    };
    const int insurerAccount =
        Db.RunSelect(Sql("select inscomp_accid from insurance_comp where inscomp_id = {}", insurer), 0);
    const struct
    {
        const char* Name;
        bool UninsuredSale;
        double ToInsurer;  // what the insurer gets back
    } cases[] = {{"only in the insured sale", false, -3.55}, {"beside a sale under none", true, 0}};
    Answers = QList<bool>(60, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto insured = company.NewBill(SalesBill, client, {{tea, 3, 35.5}});
        insure(*insured, insurer, cover);
        ASSERT_TRUE(insured->SaveData());
        int uninsured = 0;
        if (c.UninsuredSale) {
            auto sale = company.NewBill(SalesBill, client, {{tea, 3, 35.5}});
            ASSERT_TRUE(sale->SaveData());
            uninsured = sale->bill_id;
        }
        const Extended clientBefore = company.Balance(client.Account);
        const Extended insurerBefore = company.Balance(insurerAccount);
        auto back = company.NewBill(SalesReturnBill, client, {{tea, 1, 35.5}});
        ASSERT_TRUE(back->SaveData());
        const auto stored = Load(*back);
        EXPECT_THAT(stored->BillOriginList->BillOriginList,
                    testing::ElementsAre(c.UninsuredSale ? uninsured : insured->bill_id));
        EXPECT_EQ(stored->InsuranceInfo->ic_ID, c.UninsuredSale ? 0 : cover);
        EXPECT_THAT(company.Balance(insurerAccount) - insurerBefore, IsAmount(c.ToInsurer));
        EXPECT_THAT(company.Balance(client.Account) - clientBefore, IsAmount(-35.5 - c.ToInsurer));
        ExpectBillResavesChangeNothing(*back);
    }
}

// A return at the point of sale gives back what its sale booked for the insurer there: tea 3 x 35.50 sold with the VAT
// on top under a cover of a tenth, 12.25, taken back whole under a type whose prices include the VAT, whose tenth of
// the line comes to 10.65; before, the point of sale's sale was not looked at and the return took the 10.65.
TEST_F(UnchangedSave, AReturnOfAPointOfSaleSaleGivesBackWhatItBookedForItsInsurer)
{
    SetOption("EnableInsurance", 1);
    SetOption("AutoPostPosBills", 0);
    LoginAsAdmin();
    const auto [insurer, cover] = company.AddCover({.Items = {{tea, 10}}});
    const int saleType = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1"});
    const int returnType = company.AddBillType({.Like = SalesReturnBill, .Set = "btype_usevat = 1, btype_usettc = 1"});
    TBC_bill sale(session, saleType, {.AUsePos_bill = true});
    company.AddLine(sale, {tea, 3, 35.5});
    sale.InsuranceInfo->Fill_InsuranceInfoRec({.ic_ID = cover, .inscomp_id = insurer});
    sale.InsuranceInfo->Setic_ID(0);
    sale.InsuranceInfo->Setic_ID(cover);
    ASSERT_NEAR(double(sale.BillDetialsInsurance()), 12.25, 1e-9);
    sale.banklpayinfo->AddingCashPayment({}, sale.BillTotal());
    ASSERT_TRUE(sale.SaveData({.GenerateNewRid = true}));
    TBC_bill back(session, returnType);
    IntArray kept;
    Answers = QList<bool>(60, true);
    ASSERT_TRUE(back.LoadRef({sale.bill_id}, kept, {.ALoadFromPOsBill = true}));
    ASSERT_EQ(back.InsuranceInfo->inscomp_id, insurer);
    EXPECT_AMOUNT(back.BillDetialsInsurance(), 12.25);
    ASSERT_TRUE(back.SaveData());
    EXPECT_AMOUNT(back.BillDetialsInsurance(), 12.25);
    ExpectBillResavesChangeNothing(back);
    // The sale stands unposted at the point of sale: the insurer's account holds what the return gave back to him.
    EXPECT_THAT(company.Balance(
                    Db.RunSelect(Sql("select inscomp_accid from insurance_comp where inscomp_id = {}", insurer), 0)),
                IsAmount(-12.25));
}

// What a sale booked nothing for with its insurer comes back with nothing under another class of that insurer: tea
// 3 x 35.50 and cake 2 x 10 sold under a cover of a tenth of the tea alone, taken back whole under one of a fifth of
// both, give back the tea's 10.65 and none of the cake, where the cake took its fifth, 4.00, that the insurer never
// paid, and left it with the client.
TEST_F(UnchangedSave, WhatASaleBookedNothingForComesBackWithNothingUnderAnotherClassOfItsInsurer)
{
    SetOption("EnableInsurance", 1);
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    const auto [insurer, cover] = company.AddCover({.Items = {{tea, 10}}});
    Db.Execute(Sql("insert into insurance_class (ic_inscomp_id, ic_Name) values ({}, 'Silver')", insurer));
    const int silver = Db.RunSelect(Sql("select max(ic_ID) from insurance_class"), 0);
    Db.Execute(Sql(R"(insert into insurance_class_det (ic_ID, mat_type, mat_id, icd_discountval)
                      values ({}, 1, {}, 20), ({}, 1, {}, 20))",
                   silver, tea.Id, silver, cake.Id));
    const auto insure = [&](TBC_bill& bill, int ofCover) {
        bill.InsuranceInfo->Fill_InsuranceInfoRec({.ic_ID = ofCover, .inscomp_id = insurer});
        bill.InsuranceInfo->Setic_ID(0);
        bill.InsuranceInfo->Setic_ID(ofCover);
    };
    const int insurerAccount =
        Db.RunSelect(Sql("select inscomp_accid from insurance_comp where inscomp_id = {}", insurer), 0);
    const Extended clientBefore = company.Balance(client.Account), insurerBefore = company.Balance(insurerAccount);
    Answers = QList<bool>(60, true);
    auto sale = company.NewBill(SalesBill, client, {{tea, 3, 35.5}, {cake, 2, 10}});
    insure(*sale, cover);
    ASSERT_TRUE(sale->SaveData());
    EXPECT_AMOUNT(sale->BillDetialsInsurance(), 10.65);
    auto back = company.NewReturn(SalesReturnBill, sale->bill_id);
    insure(*back, silver);
    EXPECT_AMOUNT(Line(*back, 0).bd_insurval(), 10.65);
    EXPECT_AMOUNT(Line(*back, 1).bd_insurval(), 0);
    ASSERT_TRUE(back->SaveData());
    ExpectBillResavesChangeNothing(*back);
    EXPECT_THAT(company.Balance(client.Account), IsAmount(double(clientBefore)));
    EXPECT_THAT(company.Balance(insurerAccount), IsAmount(double(insurerBefore)));
}

// A sale, tea 8 x 22 at 15 % and oil 2 x 40.50 with 17.50 off, and its return of a tea and an oil (3.08 of VAT where
// it is added on top), edited to carry a discount, an addition or both of its own, and some changed again later: where
// the VAT is added on top, the tea then carries the VAT of its own net after its share of them, and once the return's
// figures follow its sale again, what its sale booked on it. Where the prices include the VAT, it carries what it did.
// Each state, opened and saved again unchanged, books what it booked, on the VAT account too.
TEST_F(UnchangedSave, AReturnWithFiguresOfItsOwnCarriesTheVatOfItsNet)
{
    const char* const onTop = "btype_usevat = 1";
    const char* const included = "btype_usevat = 1, btype_usettc = 1";
    struct Figures
    {
        double Discount, Addition;
    };
    struct Case
    {
        const char* Name;
        const char* Kind;
        QList<Figures> Edits;
        QList<std::optional<double>> Vat;  // after each edit; none where it is of the tea's net after its share
        double Teas = 1;                   // taken back
    };
    const std::nullopt_t own = std::nullopt;
    const QList<Case> cases{
        {"a typed discount", onTop, {{12.4, 0}}, {own}},
        {"a typed addition", onTop, {{0, 10.53}}, {own}},
        {"a large addition, changed later", onTop, {{0, 1440.17}, {0, 10.53}}, {own, own}},
        {"both", onTop, {{3.5, 250}}, {own}},
        {"a discount cleared later", onTop, {{12.4, 0}, {0, 0}}, {own, 3.08}},
        {"both cleared later", onTop, {{3.5, 250}, {0, 0}}, {own, 3.08}},
        {"all the tea, an addition changed later", onTop, {{0, 1440.17}, {0, 10.53}}, {own, own}, 8},
        {"all the tea, a discount cleared later", onTop, {{12.4, 0}, {0, 0}}, {own, 24.6}, 8},
        {"prices with the VAT: a discount, cleared later", included, {{12.4, 0}, {0, 0}}, {2.30, 2.87}},
        {"prices with the VAT: both", included, {{3.5, 250}}, {14.19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int type = company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted(c.Kind)});
        const int back = company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted(c.Kind)});
        auto sale = company.NewBill(type, client, {{tea, 8, 22}, {oil, 2, 40.5}});
        sale->SetBillDiscount(17.5);
        ASSERT_TRUE(sale->SaveData());
        auto salesReturn = company.NewReturn(back, sale->bill_id);
        Line(*salesReturn, 0).SetAmount(c.Teas);
        Line(*salesReturn, 1).SetAmount(1);
        ASSERT_TRUE(salesReturn->SaveData());
        EXPECT_AMOUNT(salesReturn->BillVat(), c.Kind != onTop ? 2.67 : c.Teas == 1 ? 3.08 : 24.6);
        for (qsizetype edit = 0; edit < c.Edits.size(); ++edit) {
            SCOPED_TRACE(testing::Message() << "edit " << edit + 1);
            auto edited = Load(*salesReturn);
            edited->SetBillDiscount(c.Edits[edit].Discount);
            edited->SetBillAdd(c.Edits[edit].Addition);
            // The return settles the sale, and each save asks before it takes the settlement back to write it again.
            Answers = QList<bool>(40, true);
            ASSERT_TRUE(edited->SaveData());
            // The VAT of the tea's net as it booked it, after its share of the return's discount and addition.
            const auto ofItsNet = [&] {
                const Extended net = Db.RunSelect(
                    Sql("select bd_booknet from bill_detail where Bill_ID = {} and Process_Material_ID = {}",
                        salesReturn->bill_id, tea.Id),
                    Extended(0));
                return std::round(double(net) * 15) / 100;
            };
            EXPECT_AMOUNT(edited->BillVat(), c.Vat[edit].value_or(ofItsNet()));
            EXPECT_AMOUNT(VatAccountOf(*edited), double(edited->BillVat()));
            ExpectBillResavesChangeNothing(*edited);
            // Stored as such a return took its sale's VAT before, and saved again as it stands, it keeps that; its
            // discount typed again, it carries the VAT of its net.
            if (c.Kind == onTop && edit == 0 && c.Edits[0].Discount != 0 && c.Edits.size() == 1) {
                StoreVatOnTop(*edited, Sql("if(Process_Material_ID = {}, 3.08, 0)", tea.Id), 3.08);
                Answers = QList<bool>(40, true);
                ASSERT_TRUE(Load(*edited)->SaveData());
                EXPECT_AMOUNT(Load(*edited)->BillVat(), 3.08);
                EXPECT_AMOUNT(VatAccountOf(*edited), 3.08);
                ExpectBillResavesChangeNothing(*edited);
                auto again = Load(*edited);
                again->SetBillDiscount(c.Edits[0].Discount + 1);
                Answers = QList<bool>(40, true);
                ASSERT_TRUE(again->SaveData());
                EXPECT_AMOUNT(again->BillVat(), ofItsNet());
            }
        }
    }
}

// The same sale and return, where the VAT is added on top: a discount typed on the return before its first save and
// cleared again leaves the tea the VAT that its sale booked; a return stored with a discount of its own, opened,
// cleared and typed back without a save, and opened again, carries what it was stored with; in another currency too,
// where the VAT account holds it at the rate.
TEST_F(UnchangedSave, AReturnsOwnDiscountUndoneOrRetypedKeepsItsVat)
{
    for (const bool inDollars : {false, true}) {
        SCOPED_TRACE(inDollars ? "in dollars" : "in the company's currency");
        const int type = company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted("btype_usevat = 1")});
        const int back = company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted("btype_usevat = 1")});
        auto sale = company.NewBill(type, client, {{tea, 8, 22}, {oil, 2, 40.5}});
        const Extended rate = inDollars ? 3.75L : 1;
        if (inDollars)
            sale->Setcur_id(company.AddCurrency({.Rate = rate}));
        sale->SetBillDiscount(17.5);
        ASSERT_TRUE(sale->SaveData());
        auto salesReturn = company.NewReturn(back, sale->bill_id);
        Line(*salesReturn, 0).SetAmount(1);
        Line(*salesReturn, 1).SetAmount(1);
        salesReturn->SetBillDiscount(12.4);
        EXPECT_AMOUNT(salesReturn->BillVat(), 2.65);
        salesReturn->SetBillDiscount(0);
        EXPECT_AMOUNT(salesReturn->BillVat(), 3.08);
        Answers = QList<bool>(40, true);
        ASSERT_TRUE(salesReturn->SaveData());
        EXPECT_AMOUNT(Load(*salesReturn)->BillVat(), 3.08);
        EXPECT_AMOUNT(VatAccountOf(*salesReturn), std::round(3.08 * double(rate) * 100) / 100);

        auto edited = Load(*salesReturn);
        edited->SetBillDiscount(12.4);
        Answers = QList<bool>(40, true);
        ASSERT_TRUE(edited->SaveData());
        EXPECT_AMOUNT(edited->BillVat(), 2.65);
        auto undone = Load(*salesReturn);
        undone->SetBillDiscount(0);
        EXPECT_AMOUNT(undone->BillVat(), 3.08);
        undone->SetBillDiscount(12.4);
        EXPECT_AMOUNT(undone->BillVat(), 2.65);
        EXPECT_AMOUNT(Load(*salesReturn)->BillVat(), 2.65);
        EXPECT_AMOUNT(VatAccountOf(*salesReturn), std::round(2.65 * double(rate) * 100) / 100);
        Answers = QList<bool>(40, true);
        ExpectBillResavesChangeNothing(*salesReturn);
    }
}

// The same sale and return where the VAT is added on top, with the company's option that takes a line's share of the
// bill's discount and addition off its VAT's base turned off: the tea's VAT is of its net before its share, 3.30 a
// tea, on the sale and so on the return, as it follows its sale or carries figures of its own, cleared again or not;
// saved again unchanged, each books what it booked, on the VAT account too.
TEST_F(UnchangedSave, AReturnWithoutTheDiscountInTheVatBaseGivesBackTheVatOfItsNet)
{
    session.Options->UseMatCosePrForVal = false;
    const int type = company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted("btype_usevat = 1")});
    const int back = company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted("btype_usevat = 1")});
    auto sale = company.NewBill(type, client, {{tea, 8, 22}, {oil, 2, 40.5}});
    sale->SetBillDiscount(17.5);
    ASSERT_TRUE(sale->SaveData());
    ASSERT_NEAR(double(sale->BillVat()), 26.4, 1e-9);
    struct Case
    {
        const char* Name;
        double Teas;
        QList<std::pair<double, double>> Edits;  // discount and addition typed on the return, saved after each
    };
    const QList<Case> cases{
        {"as it follows its sale", 1, {}},
        {"a typed discount", 1, {{12.4, 0}}},
        {"a typed addition, cleared later", 1, {{0, 10.53}, {0, 0}}},
        {"both, cleared later", 1, {{3.5, 250}, {0, 0}}},
        {"three teas, a discount cleared later", 3, {{12.4, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const double vat = std::round(c.Teas * 22 * 15) / 100;
        auto salesReturn = company.NewReturn(back, sale->bill_id);
        Line(*salesReturn, 0).SetAmount(c.Teas);
        Line(*salesReturn, 1).SetAmount(1);
        EXPECT_AMOUNT(salesReturn->BillVat(), vat);
        Answers = QList<bool>(40, true);
        ASSERT_TRUE(salesReturn->SaveData());
        EXPECT_AMOUNT(Load(*salesReturn)->BillVat(), vat);
        EXPECT_AMOUNT(VatAccountOf(*salesReturn), vat);
        for (const auto& [discount, addition] : c.Edits) {
            SCOPED_TRACE(testing::Message() << "discount " << discount << " addition " << addition);
            auto edited = Load(*salesReturn);
            edited->SetBillDiscount(discount);
            edited->SetBillAdd(addition);
            EXPECT_AMOUNT(edited->BillVat(), vat);
            Answers = QList<bool>(40, true);
            ASSERT_TRUE(edited->SaveData());
            EXPECT_AMOUNT(Load(*salesReturn)->BillVat(), vat);
            EXPECT_AMOUNT(VatAccountOf(*salesReturn), vat);
        }
        Answers = QList<bool>(40, true);
        ExpectBillResavesChangeNothing(*salesReturn);
        ASSERT_TRUE(Load(*salesReturn)->DelBill());
    }
}

// A restaurant's table in dollars taxed 10 %, its tax bearing 15 % of VAT, with the VAT added on top: oil 4 x 22.50 and
// soap 2 x 39.50 at 5 %, 4.8639 % off. A soap taken back gives back its share of the discount, of the tax and of their
// VAT; an addition of 3.25 % typed on it then is its own, 1.28 beside the tax's 3.76, and carries the soap's VAT from
// the save that writes it on, 0.06, as it does opened again: an unchanged save moves neither the VAT nor the total.
// So in the company's currency, and for a return of a soap of each of two such sales, the second 7.3 % off: opened
// again, the return is costed as it was saved, its figure of its own with the sales' discount over all its lines by
// their prices (before, each line took its own sale's discount there: the VAT moved 4.95 -> 4.94, and a line's VAT
// by a fraction of a cent where the sale is one). Its lines changed then, its figure still its own, it is costed so at
// that save too, and opened again it moves nothing (before, its soap's VAT moved 3.824 -> 3.822).
TEST_F(UnchangedSave, AnAdditionTypedOnATaxedReturnCarriesItsVatFromItsSave)
{
    session.Options->TaxAccId = company.AddAccount();
    session.Options->UseVatForTax = true;
    session.Options->VatTaxPer = 15;
    const TestMaterial soap = company.AddMaterial({.Name = "Soap", .VatPercent = 5});
    const int dollar = company.AddCurrency({.Rate = 3.75L});
    const int type = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1"});
    const int returnType = company.AddBillType({.Like = SalesReturnBill, .Set = "btype_usevat = 1"});
    struct Case
    {
        const char* Name;
        bool Dollars;
        QList<double> Discounts;  // of each sale, as a percent
        double Vat;               // before the addition
        double Addition, VatAdded, Total, VatBooked;
        double VatOfBoth;  // with both soaps of each sale taken back
    };
    for (const Case& c : {Case{"in dollars", true, {4.8639}, 2.44, 5.04, 2.5, 45.12, 9.38, 4.95},
                          Case{"in the company's currency", false, {4.8639}, 2.44, 5.04, 2.5, 45.12, 2.5, 4.95},
                          Case{"of two sales", false, {4.8639, 7.3}, 4.82, 9.99, 4.95, 89.14, 4.95, 9.77}}) {
        SCOPED_TRACE(c.Name);
        IntArray sales;
        for (const double discount : c.Discounts) {
            auto sale = company.NewBill(type, client);
            if (c.Dollars)
                sale->Setcur_id(dollar);
            company.AddLine(*sale, {.Material = oil, .Quantity = 4, .Price = 22.5});
            company.AddLine(*sale, {.Material = soap, .Quantity = 2, .Price = 39.5});
            sale->SetBillDiscountPercent(discount);
            sale->AddTbInfo = {.TaxPer = 10, .havetax = true};
            sale->CalcBill();
            ASSERT_TRUE(sale->SaveData());
            sales << sale->bill_id;
        }
        auto back = company.NewBill(returnType, 0);
        IntArray kept;
        ASSERT_TRUE(back->LoadRef(sales, kept));
        for (TDc_bill_detail* line : back->bill_detailsList->Items())
            if (line->Material_ID == oil.Id)
                back->Delete(*line);
        for (const auto& line : *back->bill_detailsList)
            line->SetUnitAmount(1);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(back->SaveData());
        EXPECT_AMOUNT(back->BillVat(), c.Vat);

        auto added = Load(*back);
        added->SetBillAddPercent(3.25);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(added->SaveData());
        EXPECT_AMOUNT(added->BillAdd(), c.Addition);
        EXPECT_AMOUNT(added->BillVat(), c.VatAdded);
        EXPECT_AMOUNT(added->BillTotal(), c.Total);
        const auto stored = [&] {
            return Db.RunSelect(
                Sql("select concat(Bill_VAtVal, ' ', total) from bill where Bill_ID = {}", added->bill_id), QString());
        };
        const QString written = stored();
        for (int save = 0; save < 2; ++save) {
            auto again = Load(*added);
            EXPECT_AMOUNT(again->BillVat(), c.VatAdded) << "opened " << save;
            Answers = QList<bool>(20, true);
            ASSERT_TRUE(again->SaveData());
            EXPECT_EQ(stored(), written) << "saved again " << save;
            EXPECT_THAT(VatAccountOf(*again), IsAmount(c.VatBooked)) << "saved again " << save;
        }
        Answers = QList<bool>(40, true);
        ExpectBillResavesChangeNothing(*added);

        auto more = Load(*added);
        for (const auto& line : *more->bill_detailsList)
            line->SetUnitAmount(2);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(more->SaveData());
        EXPECT_AMOUNT(more->BillVat(), c.VatOfBoth);
        Answers = QList<bool>(40, true);
        ExpectBillResavesChangeNothing(*more);
    }
}

// A brief bill keeps its own discount and addition in its side table, at the moment that it was made: 09:00 on 15
// June. The bill's date holds no time of day, and opened again and saved unchanged, the rows were written at 00:00.
TEST_F(UnchangedSave, ABriefBillsOwnDiscountAndAdditionKeepTheirTimeOfDay)
{
    for (const char* kind : {"BType_tranmatnet = 'Y', BType_briefbill = 'Y'",
                             "BType_tranmatnet = 'Y', btype_usevat = 1, BType_briefbill = 'Y'",
                             "BType_tranmatnet = 'Y', btype_usettc = 1, BType_briefbill = 'Y'"}) {
        SCOPED_TRACE(kind);
        const int type = company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted(kind)});
        auto bill = company.NewBill(type, client, {{tea, 3, 35.5}, {oil, 1, 47.5}});
        bill->SetBillDiscount(4.25);
        bill->SetBillAdd(2.5);
        ASSERT_TRUE(bill->SaveData());
        const auto moments = [&] {
            return Db.RunSelect(Sql("select group_concat(bamm_date order by bamm_acc_id) from bill_addmmdetails "
                                    "where bamm_bill_id = {}",
                                    bill->bill_id),
                                QString());
        };
        EXPECT_EQ(moments(), "2026-06-15 09:00:00,2026-06-15 09:00:00");
        ExpectBillResavesChangeNothing(*bill);
        EXPECT_EQ(moments(), "2026-06-15 09:00:00,2026-06-15 09:00:00");
    }
}

// A brief bill's own discount and addition, stored at 09:00, beside rent paid from the bank on a date of its own on the
// bill's day, at midnight or at 14:30: saved again unchanged, each row keeps its moment, where the rent was written at
// the discount's 09:00. Moved to another day, the rows are of that day and no time of day.
TEST_F(UnchangedSave, ARowOfADateOfItsOwnOnABriefBillsDayKeepsItsMomentBesideTheOthers)
{
    const int type = company.AddBillType(
        {.Like = SalesBill, .Set = "BType_tranmatnet = 'Y', btype_usettc = 1, BType_briefbill = 'Y'"});
    for (const auto& [own, at] :
         {std::pair{Now().Date(), "00:00:00"}, std::pair{Now().Date().At(DateTime::FromTime(14, 30)), "14:30:00"}}) {
        SCOPED_TRACE(at);
        auto bill = company.NewBill(type, client, {{tea, 3, 35.5}});
        bill->SetBillDiscount(4.25);
        bill->SetBillAdd(2.5);
        bill->OtherAccountsList->Add({.AccId = Rent, .Madean = 10, .RAccid = Bank, .MM_Date = own});
        ASSERT_TRUE(bill->SaveData());
        const auto moments = [&] {
            return Db.RunSelect(Sql("select group_concat(concat(bamm_acc_id, ' ', bamm_date) order by bamm_acc_id) "
                                    "from bill_addmmdetails where bamm_bill_id = {}",
                                    bill->bill_id),
                                QString());
        };
        const QString stored = QString("53 2026-06-15 09:00:00,54 2026-06-15 09:00:00,62 2026-06-15 ") + at;
        EXPECT_EQ(moments(), stored);
        ExpectBillResavesChangeNothing(*bill);
        EXPECT_EQ(moments(), stored);
        auto moved = Load(*bill);
        moved->SetMovement_Date(Now().Date().AddDays(-1));
        ASSERT_TRUE(moved->SaveData());
        EXPECT_EQ(moments(), "53 2026-06-14 00:00:00,54 2026-06-14 00:00:00,62 2026-06-14 00:00:00");
    }
}

// Without VAT, a sale of tea 7 and 12 x 6.40 with 10 off, one line with an addition or a discount of its own, at home
// and in dollars at 3.75 and at 0.2667 (bought so too; both move nothing saved again), and a return of three of the
// first line and the second whole: opened and saved unchanged, the return keeps each line's cost and the stock's last
// cost to the last digit. It spread its own discount over its lines anew, not its sale's shares as when it was stored,
// and moved the cost of the line with the addition from 6.2600575483 to 6.2600575484.
TEST_F(UnchangedSave, AReturnWithoutVatKeepsTheCostsOfItsLinesAsStored)
{
    SetOption("EnableBillDbDiscount", 1);
    LoginAsAdmin();
    const int type = company.AddBillType({.Like = SalesBill, .Set = "btype_usettc = 0, btype_usevat = 0"});
    const int returnType = company.AddBillType({.Like = SalesReturnBill, .Set = "btype_usettc = 0, btype_usevat = 0"});
    struct Case
    {
        const char* Name;
        double Rate, Discount, Addition;
    };
    for (const Case& c :
         {Case{"at home, an addition", 0, 0, 2.89}, Case{"at home, a discount", 0, 3.11, 0},
          Case{"dollars at 3.75, an addition", 3.75, 0, 2.89}, Case{"dollars at 3.75, a discount", 3.75, 3.11, 0},
          Case{"dollars at 0.2667, an addition", 0.2667, 0, 2.89},
          Case{"dollars at 0.2667, a discount", 0.2667, 3.11, 0}}) {
        SCOPED_TRACE(c.Name);
        const int currency = c.Rate != 0 ? company.AddCurrency({.Rate = Extended(c.Rate)}) : 0;
        auto purchase = company.NewBill(PurchaseBill, supplier);
        if (currency != 0)
            purchase->Setcur_id(currency);
        company.AddLine(*purchase, {tea, 19, 5.17});
        ASSERT_TRUE(purchase->SaveData());
        ExpectBillResavesChangeNothing(*purchase);
        auto sale = company.NewBill(type, client, {{tea, 7, 6.40}, {tea, 12, 6.40}});
        if (currency != 0)
            sale->Setcur_id(currency);
        for (int index = 0; index < 2; ++index)
            Line(*sale, index).SetPrice(6.40);
        Line(*sale, 0).SetMatDiscount(c.Discount);
        Line(*sale, 0).SetMatAdd(c.Addition);
        sale->SetBillDiscount(10);
        ASSERT_TRUE(sale->SaveData());
        ExpectBillResavesChangeNothing(*sale);
        auto back = company.NewBill(returnType, 0);
        IntArray kept;
        ASSERT_TRUE(back->LoadRef({sale->bill_id}, kept));
        Line(*back, 0).SetAmount(3);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(back->SaveData());
        const QStringList costs = CostsOf(tea.Id);
        const auto lineCosts = [&] {
            return Db.RunSelect(Sql("select group_concat(costprice order by Bill_Detail_ID) from bill_detail "
                                    "where Bill_ID = {}",
                                    back->bill_id),
                                QString());
        };
        const QString stored = lineCosts();
        Answers = QList<bool>(40, true);
        ExpectBillResavesChangeNothing(*back);
        EXPECT_EQ(lineCosts(), stored);
        EXPECT_EQ(CostsOf(tea.Id), costs);
        // Opened again and given a cent of second discount on its first line, it no longer stands as stored: that
        // line's cost follows the cent (it kept 6.2600575483 before, the cent being within a cent over the line).
        if (currency == 0 && c.Addition != 0) {
            auto reopened = company.NewBill(returnType, 0);
            ASSERT_TRUE(reopened->LoadBill(back->bill_id));
            Line(*reopened, 0).SetMatDiscount2(0.01);
            ASSERT_TRUE(reopened->SaveData());
            EXPECT_LT(lineCosts().split(',').first().toDouble(), stored.split(',').first().toDouble() - 0.001);
        }
    }
}

namespace {

// Every account that the vouchers booked together stands at nothing, in their own currency and in the company's; the
// goods of a sale and of its returns (51 and 52) as one.
void ExpectAccountsAtNothing(Tconnection& db, const IdList& vouchers)
{
    for (const char* const value : {"MM_Val", "MM_Val * Cur_Equal"})
        for (const Row& row : db.Query(Sql(R"(select if(MM_Acc_Id in (51, 52), 0, MM_Acc_Id) as account,
                                                     round(sum({}), 6) as balance
                                              from acc_moneymoves where MM_Bn_Id in {} group by 1)",
                                           Sql::Trusted(value), vouchers)))
            EXPECT_NEAR(double(row["balance"].AsFloat()), 0, 1e-6)
                << "account " << row["account"].AsInteger() << " in " << value;
}

}  // namespace

// Tea 3 x 35.50 at 15 % and cake 7 x 1.33 at 5 %, sold on a type that adds the VAT on top, with no discount or
// addition, with a tenth off and 500 added, or with a few cents of each, and taken back on a type whose prices include
// it, shown apart or not, whole or in three parts (a tea, a tea, the rest), at home or in dollars at 3.75: the return
// shows the sale's prices with the VAT put in, the tea at 40.82, and once all is back each account that the sale
// booked, the client, the goods, the discount, the addition and the VAT, stands at nothing in both currencies; each
// part gives back its share of what the client paid. Each return saved again unchanged moves nothing. Before, the
// whole return of 10 % and 500 gave back 604.23 of the 690.01 paid, its goods 30.03 of 115.81: the sale's net prices
// were taken for prices with the VAT. With a few cents of discount and addition, the rounding of the prices with the
// VAT and of the addition's share with its VAT left 0.02 on the client and the VAT: the return's addition takes it.
TEST_F(UnchangedSave, AReturnOfTheOtherVatKindLeavesTheSalesAccountsAtNothing)
{
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    const int dollar = company.AddCurrency({.Rate = 3.75L});
    struct Case
    {
        const char* Sale;
        const char* Back;
        Extended Discount, Addition;
        bool Percent = false;
        bool InParts = false;
        bool Dollars = false;
    };
    const char* const onTop = "btype_usevat = 1";
    const char* const included = "btype_usettc = 1";  // the VAT in the prices, not shown apart
    const char* const shown = "btype_usevat = 1, btype_usettc = 1";
    const Case cases[] = {
        {onTop, shown, 10, 500, true},
        {onTop, shown, 10, 500, true, true},
        {onTop, included, 10, 500, true},
        {onTop, included, 10, 500, true, true},
        {onTop, shown, 0, 0},
        {onTop, shown, 0, 0, false, true},
        {onTop, shown, 0.03, 0.04},
        {onTop, included, 0.03, 0.04, false, true},
        {onTop, shown, 10, 500, true, true, true},
        {onTop, included, 0, 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("sale %1, back %2, discount %3 addition %4%5%6")
                         .arg(c.Sale, c.Back)
                         .arg(double(c.Discount))
                         .arg(double(c.Addition))
                         .arg(c.InParts ? ", in parts" : "", c.Dollars ? ", in dollars" : "")
                         .toStdString());
        const int saleType = company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted(c.Sale)});
        const int backType = company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted(c.Back)});
        auto sale = company.NewBill(saleType, client);
        if (c.Dollars)
            sale->Setcur_id(dollar);
        for (const LineSpec& line : {LineSpec{tea, 3, 35.5}, LineSpec{cake, 7, 1.33}})
            company.AddLine(*sale, line);
        c.Percent ? sale->SetBillDiscountPercent(c.Discount) : sale->SetBillDiscount(c.Discount);
        sale->SetBillAdd(c.Addition);
        ASSERT_TRUE(sale->SaveData());
        const Extended paid = Extended(Db.RunSelect(
            Sql("select coalesce(sum(MM_Val), 0) from acc_moneymoves where MM_Bn_Id = {} and MM_Acc_Id = {}",
                sale->Bill_Bonds_ID, client.Account),
            0.0L));
        std::vector<TestCompany::Bill> returns;
        const QList<QList<std::pair<int, double>>> parts =
            c.InParts ? QList<QList<std::pair<int, double>>>{{{0, 1}}, {{0, 1}}, {{0, 1}, {1, 7}}}
                      : QList<QList<std::pair<int, double>>>{{{0, 3}, {1, 7}}};
        Extended given = 0;
        for (const QList<std::pair<int, double>>& part : parts) {
            auto back = company.NewReturn(backType, sale->bill_id);
            for (int index = back->bill_detailsList->Count() - 1; index >= 0; --index) {
                const auto taken = std::ranges::find(part, index, &std::pair<int, double>::first);
                if (taken == part.end())
                    back->bill_detailsList->Delete(&Line(*back, index), true);
                else
                    Line(*back, index).SetAmount(taken->second);
            }
            EXPECT_AMOUNT(Line(*back, 0).Price(), 40.82);
            Answers = QList<bool>(20, true);
            ASSERT_TRUE(back->SaveData());
            const Extended back_ = -Db.RunSelect(
                Sql("select coalesce(sum(MM_Val), 0) from acc_moneymoves where MM_Bn_Id = {} and MM_Acc_Id = {}",
                    back->Bill_Bonds_ID, client.Account),
                0.0L);
            given += back_;
            // A part gives back its share of what the client paid, within the rounding of its shares of the discount
            // and the addition with their VAT and of the prices with theirs.
            Extended share = 0;
            for (const auto& [index, amount] : part)
                share += amount / (index == 0 ? 3 : 7) *
                         Extended(Db.RunSelect(Sql(R"(select bd_curnet + bd_curvat from bill_detail where Bill_ID = {}
                                                     order by Bill_Detail_ID limit 1 offset {})",
                                                   sale->bill_id, index),
                                               0.0L));
            EXPECT_NEAR(double(back_), double(share), 0.1);
            Answers = QList<bool>(40, true);
            ExpectBillResavesChangeNothing(*back);
            returns.push_back(std::move(back));
        }
        EXPECT_AMOUNT(given, double(paid));
        // Every account of the sale stands at nothing, the goods of the sale and of its returns together.
        IdList vouchers{sale->Bill_Bonds_ID};
        for (const auto& back : returns)
            vouchers << back->Bill_Bonds_ID;
        ExpectAccountsAtNothing(Db, vouchers);
    }
}

// A return of such a sale stored as returns were before their prices took the VAT in, at the sale's prices without it
// (tea 35.50, cake 1.33, 10 % off and 500 added), its lines carrying the sale's VAT: opened again it stands at those
// prices and figures, and saved again unchanged it moves nothing, whole or a tea alone.
TEST_F(UnchangedSave, AReturnStoredAtItsOnTopSalesPricesStandsAsStored)
{
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    const int onTop = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1"});
    const int backType = company.AddBillType({.Like = SalesReturnBill, .Set = "btype_usevat = 1, btype_usettc = 1"});
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole" : "a tea");
        auto sale = company.NewBill(onTop, client, {{tea, 3, 35.5}, {cake, 7, 1.33}});
        sale->SetBillDiscountPercent(10);
        sale->SetBillAdd(500);
        ASSERT_TRUE(sale->SaveData());
        auto back = company.NewReturn(backType, sale->bill_id);
        if (!whole) {
            back->bill_detailsList->Delete(&Line(*back, 1), true);
            Line(*back, 0).SetAmount(1);
        }
        for (int index = 0; index < back->bill_detailsList->Count(); ++index)
            Line(*back, index).SetPrice(index == 0 ? 35.5 : 1.33);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(back->SaveData());
        const Extended total = back->BillTotal();
        auto opened = Load(*back);
        EXPECT_AMOUNT(opened->BillTotal(), double(total));
        EXPECT_AMOUNT(Line(*opened, 0).Price(), 35.5);
        Answers = QList<bool>(40, true);
        ExpectBillResavesChangeNothing(*back);
    }
}

// Such a sale in a currency below one (0.2667), with a third line, of jam at price 0, and a few cents or a tenth and
// 500 of discount and addition, taken back on a type whose prices include the VAT: a tea first, that return
// opened again and changed to two teas and saved, then the rest. Each account of the sale stands at nothing in both
// currencies once all is back, the VAT and the client to the cent; the changed return saved again unchanged moves
// nothing.
TEST_F(UnchangedSave, AReturnOfTheOtherVatKindChangedAfterItsSaveLeavesTheSalesAccountsAtNothing)
{
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    const TestMaterial jam = company.AddMaterial({.Name = "Jam", .VatPercent = 15});
    const int below = company.AddCurrency({.Rate = 0.2667L});
    const int saleType = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1"});
    const int backType = company.AddBillType({.Like = SalesReturnBill, .Set = "btype_usevat = 1, btype_usettc = 1"});
    struct Case
    {
        LineSpec Third;
        Extended Discount, Addition;
        bool Percent;
    };
    for (const Case& c : {Case{{jam, 2, 0.0}, 10, 500, true}, Case{{jam, 2, 0.0}, 0.03, 0.04, false}}) {
        SCOPED_TRACE(QString("jam at %1, discount %2 addition %3")
                         .arg(*c.Third.Price)
                         .arg(double(c.Discount))
                         .arg(double(c.Addition))
                         .toStdString());
        auto sale = company.NewBill(saleType, client);
        sale->Setcur_id(below);
        for (const LineSpec& line : {LineSpec{tea, 3, 35.5}, LineSpec{cake, 7, 1.33}, c.Third})
            company.AddLine(*sale, line);
        c.Percent ? sale->SetBillDiscountPercent(c.Discount) : sale->SetBillDiscount(c.Discount);
        sale->SetBillAdd(c.Addition);
        ASSERT_TRUE(sale->SaveData());
        auto first = company.NewReturn(backType, sale->bill_id);
        for (int index = first->bill_detailsList->Count() - 1; index > 0; --index)
            first->bill_detailsList->Delete(&Line(*first, index), true);
        Line(*first, 0).SetAmount(1);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(first->SaveData());
        auto changed = Load(*first);
        Line(*changed, 0).SetAmount(2);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(changed->SaveData());
        Answers = QList<bool>(40, true);
        ExpectBillResavesChangeNothing(*changed);
        auto rest = company.NewReturn(backType, sale->bill_id);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(rest->SaveData());
        Answers = QList<bool>(40, true);
        ExpectBillResavesChangeNothing(*rest);
        EXPECT_AMOUNT(VatAccountOf(*changed) + VatAccountOf(*rest), double(-VatAccountOf(*sale)));
        ExpectAccountsAtNothing(Db, IdList{sale->Bill_Bonds_ID, changed->Bill_Bonds_ID, rest->Bill_Bonds_ID});
    }
}

// A sale on a type that adds the VAT on top (tea at 35.50 and 15 %, cake 7 x 1.33 at 5 %, 10 % off and 500 added),
// taken back whole on a type whose prices include it, at the sale's prices without it, as returns were stored before
// their prices took the VAT in: each line carries the VAT that its sale's line booked. Opened again and changed, each
// line still carries its part of its sale line's VAT, and a tea typed at a price of its own the VAT of that price.
// Where the tea was also sold at 40.82, which is 35.50 with its VAT, that line cut from 2 to 1 took itself for one of
// the teas at 35.50 with the VAT put in: its VAT 5.32 for 24.41, the return's 94.54 for 113.63. A line of the return at
// a price of its sale's lines now says that the return stands at its sale's prices. A tea typed at 40.82 is read as
// one at 40.81. Every return saves again unchanged.
TEST_F(UnchangedSave, AReturnAtItsOnTopSalesPricesIsToldByItsOwnLinesNotByAPriceOfAnother)
{
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    const int onTop = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1"});
    const int backType = company.AddBillType({.Like = SalesReturnBill, .Set = "btype_usevat = 1, btype_usettc = 1"});
    struct Case
    {
        const char* Name;
        double SecondTea;  // a second line of 2 teas on the sale at this price; 0: one line of 3
        int Cut;           // the line cut once the return is stored
        double Amount;     // to this quantity
        double Typed = 0;  // and typed at this price; 0: not typed
    };
    const Case cases[] = {
        {"sold at 35.50 and 40.83, the 40.83 teas cut to 1", 40.83, 1, 1},
        {"sold at 35.50 and 40.82, the 40.82 teas cut to 1", 40.82, 1, 1},
        {"sold at 35.50 and 40.82, the 35.50 teas cut to 1", 40.82, 0, 1},
        {"sold at 35.50 and 40.82, the cake cut to 3", 40.82, 2, 3},
        {"the teas cut to 2 and typed at 40.81", 0, 0, 2, 40.81},
        {"the teas cut to 2 and typed at 40.82", 0, 0, 2, 40.82},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto sale = company.NewBill(onTop, client);
        QList<LineSpec> lines{{tea, c.SecondTea != 0 ? 2.0 : 3.0, 35.5}};
        if (c.SecondTea != 0)
            lines << LineSpec{tea, 2, c.SecondTea};
        lines << LineSpec{cake, 7, 1.33};
        for (const LineSpec& line : lines)
            company.AddLine(*sale, line);
        sale->SetBillDiscountPercent(10);
        sale->SetBillAdd(500);
        ASSERT_TRUE(sale->SaveData());
        const auto vats = [&](int id) {
            QList<Extended> figures;
            for (const Row& row :
                 Db.Query(Sql("select bd_vatval from bill_detail where Bill_ID = {} order by Bill_Detail_ID", id)))
                figures << row[0].AsFloat();
            return figures;
        };
        const QList<Extended> sold = vats(sale->bill_id);
        auto back = company.NewReturn(backType, sale->bill_id);
        ASSERT_EQ(back->bill_detailsList->Count(), lines.size());
        for (int index = 0; index < lines.size(); ++index)
            Line(*back, index).SetPrice(*lines[index].Price);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(back->SaveData());
        const QList<Extended> whole = vats(back->bill_id);
        ASSERT_EQ(whole.size(), sold.size());
        for (int index = 0; index < sold.size(); ++index)
            EXPECT_NEAR(double(whole[index]), double(sold[index]), 1e-6) << index;
        Answers = QList<bool>(40, true);
        ExpectBillResavesChangeNothing(*back);
        auto changed = Load(*back);
        Line(*changed, c.Cut).SetAmount(c.Amount);
        if (c.Typed != 0)
            Line(*changed, c.Cut).SetPrice(c.Typed);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(changed->SaveData());
        const QList<Extended> carried = vats(back->bill_id);
        ASSERT_EQ(carried.size(), sold.size());
        for (int index = 0; index < lines.size(); ++index) {
            SCOPED_TRACE(index);
            const double share = index != c.Cut ? double(sold[index])
                                 : c.Typed != 0 ? c.Typed * c.Amount * 0.15 / 1.15
                                                : double(sold[index]) * c.Amount / lines[index].Quantity;
            EXPECT_NEAR(double(carried[index]), share, 0.0051);
        }
        Answers = QList<bool>(40, true);
        ExpectBillResavesChangeNothing(*changed);
    }
}

// Such a sale of tea 3 x 35.50 and cake 7 x 1.33, beside bread 4 x 2.00 at no VAT or 2 rolls at price 0, with a gift
// of a tea, in dollars at 3.75 or with a cake at -1.33, taken back whole, or a tea (with the gift) first and then the
// rest, at the prices as the return's type states them (the tea at 40.82, the bread at 2.00 still): every account of
// the sale stands at nothing, and each return saved again unchanged moves nothing. None of these lines takes the return
// for one at its sale's prices without the VAT: before, the bread at no VAT, at its sale's price, left 64.75 on the
// client. Before, the cake below nothing came at -1.33, without its VAT put in, and carried its sale line's VAT: 0.31
// was left on the client, 0.35 on the goods and 0.04 on the discount.
TEST_F(UnchangedSave, AReturnOfTheOtherVatKindOfRarerLinesLeavesTheSalesAccountsAtNothing)
{
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    const TestMaterial bread = company.AddMaterial({.Name = "Bread", .VatPercent = 0});
    const TestMaterial roll = company.AddMaterial({.Name = "Roll", .VatPercent = 15});
    const int onTop = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1"});
    const int backType = company.AddBillType({.Like = SalesReturnBill, .Set = "btype_usevat = 1, btype_usettc = 1"});
    const int dollar = company.AddCurrency({.Rate = 3.75L});
    struct Case
    {
        const char* Name;
        QList<LineSpec> Lines;
        int Currency = 0;
    };
    const Case cases[] = {
        {"a bread at no VAT", {{tea, 3, 35.5}, {bread, 4, 2.0}, {cake, 7, 1.33}}},
        {"a gift of a tea", {{.Material = tea, .Quantity = 3, .Price = 35.5, .Gift = 1}, {cake, 7, 1.33}}},
        {"a roll at price 0", {{tea, 3, 35.5}, {roll, 2, 0.0}, {cake, 7, 1.33}}},
        {"in dollars", {{tea, 3, 35.5}, {cake, 7, 1.33}}, dollar},
        {"a cake below nothing", {{tea, 3, 35.5}, {cake, 7, 1.33}, {cake, 1, -1.33}}},
    };
    for (const Case& c : cases)
        for (const bool inParts : {false, true}) {
            SCOPED_TRACE(QString("%1, %2").arg(c.Name, inParts ? "a tea, then the rest" : "whole").toStdString());
            auto sale = company.NewBill(onTop, client);
            if (c.Currency != 0)
                sale->Setcur_id(c.Currency);
            for (const LineSpec& line : c.Lines)
                company.AddLine(*sale, line);
            sale->SetBillDiscountPercent(10);
            sale->SetBillAdd(500);
            ASSERT_TRUE(sale->SaveData());
            IdList vouchers{sale->Bill_Bonds_ID};
            for (int part = 0; part < (inParts ? 2 : 1); ++part) {
                auto back = company.NewReturn(backType, sale->bill_id);
                EXPECT_AMOUNT(Line(*back, 0).Price(), 40.82);
                if (inParts && part == 0) {
                    for (int index = back->bill_detailsList->Count() - 1; index > 0; --index)
                        back->bill_detailsList->Delete(&Line(*back, index), true);
                    Line(*back, 0).SetAmount(1);
                }
                Answers = QList<bool>(20, true);
                ASSERT_TRUE(back->SaveData());
                Answers = QList<bool>(40, true);
                ExpectBillResavesChangeNothing(*back);
                vouchers << back->Bill_Bonds_ID;
            }
            ExpectAccountsAtNothing(Db, vouchers);
        }
}

// Tea 3 x 35.50 at 15 % and cake 7 x 1.33 at 5 % (with jam 2 x 4.15 at 15 % in a currency below one), sold on a type
// whose prices include the VAT or that adds it on top, with a tenth off and 500 added or with neither, taken back on a
// type that states the VAT the other way (beside them, on one that states it as the sale does): whole, in three parts
// (a tea, a tea, the rest), or a tea first, opened again and changed to two, then the rest. Once all is back every
// account of the sale stands at nothing in both currencies, the client given back what he paid; each return saved
// again unchanged moves nothing. A part of the other kind gives back its share within the cents of its prices stated
// a unit at a time; one of the same kind, what the sale charged for its units up to it less what those before gave
// back, to the cent. Before, an included sale taken back whole on top gave back 604.25 for 604.23 (115.84 for 115.81
// with neither), its goods 0.02 over: the prices without their VAT, 30.87 a tea and 1.27 a cake, come to 101.50 where
// the sale's goods came to 101.48. Taken back on top in parts with the tenth and the 500, each tea came back with
// 24.16 of VAT, its own net's and its shares' each at the cent, the last part too: 74.79 for the 74.78 that the sale
// booked, 604.24 for 604.23; the last part now takes the rest. In a currency below one, an included sale whose return
// on top was changed from a tea to two gave back 611.73 for the 611.70 that the client paid: the returns on top held
// the sale's goods and VAT at what the lines' prices come to without it, as at home they follow what the lines booked.
TEST_F(UnchangedSave, AReturnOfTheOtherVatKindGivesBackWhatTheSaleChargedForWhatItTakes)
{
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    const TestMaterial jam = company.AddMaterial({.Name = "Jam", .VatPercent = 15});
    const int below = company.AddCurrency({.Rate = 0.2667L});
    const char* const onTop = "btype_usevat = 1";
    const char* const included = "btype_usettc = 1";
    const char* const shown = "btype_usevat = 1, btype_usettc = 1";
    enum class Taken
    {
        Whole,
        InParts,
        Changed
    };
    struct Case
    {
        const char* Name;
        const char* Sale;
        const char* Back;
        Taken How = Taken::Whole;
        bool Adjusted = true;
        bool Below = false;
    };
    const Case cases[] = {
        {"included back on top, whole", included, onTop},
        {"included back on top, whole, neither", included, onTop, Taken::Whole, false},
        {"shown back on top, whole", shown, onTop},
        {"included back on top, in parts", included, onTop, Taken::InParts},
        {"included back on top, in parts, neither", included, onTop, Taken::InParts, false},
        {"included back on top, changed, below one", included, onTop, Taken::Changed, true, true},
        {"included back on top, in parts, below one", included, onTop, Taken::InParts, true, true},
        {"on top back shown, in parts", onTop, shown, Taken::InParts},
        {"on top back included, whole, below one", onTop, included, Taken::Whole, true, true},
        {"on top back shown, changed, below one", onTop, shown, Taken::Changed, true, true},
        {"on top back shown, changed, below one, neither", onTop, shown, Taken::Changed, false, true},
        {"on top back on top, in parts", onTop, onTop, Taken::InParts},
        {"included back included, changed, below one", included, included, Taken::Changed, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const bool sameKind = std::string(c.Sale) == c.Back;
        const int saleType = company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted(c.Sale)});
        const int backType = company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted(c.Back)});
        auto sale = company.NewBill(saleType, client);
        if (c.Below)
            sale->Setcur_id(below);
        QList<LineSpec> lines{{tea, 3, 35.5}, {cake, 7, 1.33}};
        if (c.Below)
            lines << LineSpec{jam, 2, 4.15};
        for (const LineSpec& line : lines)
            company.AddLine(*sale, line);
        if (c.Adjusted) {
            sale->SetBillDiscountPercent(10);
            sale->SetBillAdd(500);
        }
        ASSERT_TRUE(sale->SaveData());
        const auto clientOf = [&](const TBC_bill& bill) {
            return Extended(Db.RunSelect(
                Sql("select coalesce(sum(MM_Val), 0) from acc_moneymoves where MM_Bn_Id = {} and MM_Acc_Id = {}",
                    bill.Bill_Bonds_ID, client.Account),
                0.0L));
        };
        // What the sale charged for the tea, a unit.
        const Extended tea = Extended(Db.RunSelect(
            Sql("select (bd_curnet + bd_curvat) / Amount from bill_detail where Bill_ID = {} order by Bill_Detail_ID "
                "limit 1",
                sale->bill_id),
            0.0L));
        const Extended paid = clientOf(*sale);
        std::vector<TestCompany::Bill> returns;
        // Of each return but the last, the teas that it takes back: 0 for the whole sale.
        const QList<double> teas = c.How == Taken::Whole     ? QList<double>{0}
                                   : c.How == Taken::InParts ? QList<double>{1, 1, 0}
                                                             : QList<double>{1, 0};
        Extended given = 0;
        double teasBefore = 0;
        for (int index = 0; index < teas.size(); ++index) {
            auto back = company.NewReturn(backType, sale->bill_id);
            if (teas[index] != 0) {
                for (int line = back->bill_detailsList->Count() - 1; line > 0; --line)
                    back->bill_detailsList->Delete(&Line(*back, line), true);
                Line(*back, 0).SetAmount(teas[index]);
            }
            Answers = QList<bool>(20, true);
            ASSERT_TRUE(back->SaveData());
            double taken = teas[index];
            if (c.How == Taken::Changed && index == 0) {
                auto changed = Load(*back);
                Line(*changed, 0).SetAmount(taken = 2);
                Answers = QList<bool>(20, true);
                ASSERT_TRUE(changed->SaveData());
                back = std::move(changed);
            }
            const Extended backNow = -clientOf(*back);
            // At home, of the same kind what the sale charged for the teas up to this one less what those before
            // gave back; of the other kind, what it charged for these teas, within the cents of the prices.
            if (taken != 0 && !c.Below) {
                const Extended share =
                    sameKind ? sale->Round(tea * (teasBefore + taken)) - given : sale->Round(tea * taken);
                EXPECT_NEAR(double(backNow), double(share), sameKind ? 1e-9 : 0.05 + 1e-9) << "return " << index;
            }
            teasBefore += taken;
            given += backNow;
            Answers = QList<bool>(40, true);
            ExpectBillResavesChangeNothing(*back);
            returns.push_back(std::move(back));
        }
        EXPECT_AMOUNT(given, double(paid));
        IdList vouchers{sale->Bill_Bonds_ID};
        for (const auto& back : returns)
            vouchers << back->Bill_Bonds_ID;
        ExpectAccountsAtNothing(Db, vouchers);
    }
}

// A sale whose prices include the VAT (tea at 15 %, cake at 5 %, no discount or addition) taken back in part on a type
// that adds the VAT on top gives back what its own lines come to: a tea typed back at 20.00 gives back 23.00, and of
// teas sold at 35.50 and at 20.00 the two at 20.00 give back 40.00, not the sale's average over its teas.
TEST_F(UnchangedSave, APartReturnOnTopOfAnIncludedSaleGivesBackWhatItsOwnLinesComeTo)
{
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    const int saleType = company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted("btype_usettc = 1")});
    const int backType = company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted("btype_usevat = 1")});
    struct Case
    {
        const char* Name;
        QList<LineSpec> Sold;
        // The line that comes back, and the price that it is typed at (0: as converted).
        int Kept;
        double Price;
        double Back;
    };
    const Case cases[] = {
        {"a tea typed at 20.00", {{tea, 3, 35.5}, {cake, 7, 1.33}}, 0, 20, 23},
        {"the teas at 20.00 of two prices", {{tea, 1, 35.5}, {tea, 2, 20}, {cake, 7, 1.33}}, 1, 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto sale = company.NewBill(saleType, client);
        for (const LineSpec& line : c.Sold)
            company.AddLine(*sale, line);
        ASSERT_TRUE(sale->SaveData());
        auto back = company.NewReturn(backType, sale->bill_id);
        for (int line = back->bill_detailsList->Count() - 1; line >= 0; --line)
            if (line != c.Kept)
                back->bill_detailsList->Delete(&Line(*back, line), true);
        if (c.Kept == 0)
            Line(*back, 0).SetAmount(1);
        if (c.Price != 0)
            Line(*back, 0).SetPrice(c.Price);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(back->SaveData());
        const Extended given = -Extended(Db.RunSelect(
            Sql("select coalesce(sum(MM_Val), 0) from acc_moneymoves where MM_Bn_Id = {} and MM_Acc_Id = {}",
                back->Bill_Bonds_ID, client.Account),
            0.0L));
        EXPECT_NEAR(double(given), c.Back, 0.05);
        Answers = QList<bool>(40, true);
        ExpectBillResavesChangeNothing(*back);
    }
}

// So with a gift and a line at price 0 or a table tax of 10 % on the sale: taken back on top whole or in two (a tea,
// then the rest), every account of the sale stands at nothing once all is back, and each return saves again
// unchanged. Before, a return on top of the taxed sale gave back 10.15 of its 11.58 of tax, and 10.15 again as an
// addition of 10 %, which an unchanged save then took for its own beside the tax (20.30 on the tax's account, then
// 30.45): the sale's tax came back restated as though its VAT were in it, so the return did not know it for the tax,
// and its lines weighed without their VAT against the sale's with it. Beside it the VAT was a cent over (14.34).
TEST_F(UnchangedSave, AnIncludedSaleWithAGiftOrATableTaxComesBackOnTopAsItWasBooked)
{
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    const int saleType = company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted("btype_usettc = 1")});
    session.Options->GiftAccId = company.AddAccount();
    session.Options->AGiftAccId = company.AddAccount();
    session.Options->TaxAccId = company.AddAccount();
    session.Options->UseVatForTax = true;
    session.Options->VatTaxPer = 15;
    struct Case
    {
        const char* Name;
        bool Gift = false;
        bool TableTax = false;
        bool Adjusted = false;
        bool InParts = false;
        const char* Back = "btype_usevat = 1";
    };
    const Case cases[] = {
        {"a gift and a line at 0", true},
        {"a gift and a line at 0, adjusted", true, false, true},
        {"a gift and a line at 0, in parts", true, false, false, true},
        {"a table tax", false, true},
        {"a table tax, same kind", false, true, false, false, "btype_usettc = 1"},
        {"a table tax, adjusted", false, true, true},
        {"a table tax, in parts", false, true, false, true},
        {"a table tax, adjusted, in parts", false, true, true, true},
        {"a table tax, adjusted, in parts, same kind", false, true, true, true, "btype_usettc = 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int backType = company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted(c.Back)});
        auto sale = company.NewBill(saleType, client);
        company.AddLine(*sale, {.Material = tea, .Quantity = 3, .Price = 35.5, .Gift = c.Gift ? 1.0 : 0.0});
        company.AddLine(*sale, {cake, 7, 1.33});
        if (c.Gift)
            company.AddLine(*sale, {cake, 2, 0});
        if (c.Adjusted) {
            sale->SetBillDiscountPercent(10);
            sale->SetBillAdd(500);
        }
        if (c.TableTax)
            sale->AddTbInfo = {.TaxPer = 10, .havetax = true};
        sale->CalcBill();
        ASSERT_TRUE(sale->SaveData());
        IdList vouchers{sale->Bill_Bonds_ID};
        vouchers << TakeBackWholeOrATeaFirst(*sale, backType, c.InParts);
        ExpectAccountsAtNothing(Db, vouchers);
    }
}

// An included sale taken back on top a tea at a time, the first of them deleted, the rest taken back after: the client
// has back what he paid and every account of the sale stands at nothing; the one left, saved again, moves nothing.
TEST_F(UnchangedSave, AnIncludedSaleTakenBackOnTopAfterAReturnOfItWentStandsAtNothing)
{
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    const int saleType = company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted("btype_usettc = 1")});
    const int backType = company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted("btype_usevat = 1")});
    for (const bool adjusted : {false, true}) {
        SCOPED_TRACE(adjusted ? "adjusted" : "neither");
        auto sale = company.NewBill(saleType, client);
        company.AddLine(*sale, {tea, 3, 35.5});
        company.AddLine(*sale, {cake, 7, 1.33});
        if (adjusted) {
            sale->SetBillDiscountPercent(10);
            sale->SetBillAdd(500);
        }
        ASSERT_TRUE(sale->SaveData());
        std::vector<TestCompany::Bill> teas;
        for (int index = 0; index < 2; ++index) {
            auto back = company.NewReturn(backType, sale->bill_id);
            for (int line = back->bill_detailsList->Count() - 1; line > 0; --line)
                back->bill_detailsList->Delete(&Line(*back, line), true);
            Line(*back, 0).SetAmount(1);
            Answers = QList<bool>(20, true);
            ASSERT_TRUE(back->SaveData());
            teas.push_back(std::move(back));
        }
        ASSERT_TRUE(Load(*teas[0])->DelBill({.CheckDelVaildation = false, .ForceDelBill = true}));
        auto rest = company.NewReturn(backType, sale->bill_id);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(rest->SaveData());
        Answers = QList<bool>(40, true);
        ExpectBillResavesChangeNothing(*teas[1]);
        ExpectBillResavesChangeNothing(*rest);
        ExpectAccountsAtNothing(Db, IdList{sale->Bill_Bonds_ID, teas[1]->Bill_Bonds_ID, rest->Bill_Bonds_ID});
    }
}

// A sale that adds the VAT on top (tea 3 x 35.50 at 15 %, cake 7 x 1.33 at 5 %) with a table tax of 10 %, 11.58, which
// carries the VAT of 15 %, taken back whole on a type whose prices include the VAT, shown apart or not: the return
// gives the tax back once, as it was charged, and saved again unchanged moves nothing. Before, the tax came back
// restated as though it were a price without its VAT (13.31) and was not known for the tax: the return gave back 11.58
// of tax beside it as an addition of 10.06 %, 24.89 on the tax's account, and each unchanged save gave it once more
// (36.47). The tax's VAT, 1.74, which the client paid on top, comes back beside the goods: before, the return gave
// none of it back (143.84 of 145.57) or, showing the VAT apart, took it out of the goods (114.07 of 115.81). The lines
// with the VAT put in a unit at a time came to 132.26 for 132.25, and each carried the VAT of its own net at the cent
// (16.45 for the 16.44 that the sale booked): the client got 145.58; every account of the sale now stands at nothing.
TEST_F(UnchangedSave, AnOnTopSaleWithATableTaxComesBackOnTheOtherKindWithItsTaxOnce)
{
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    const int saleType = company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted("btype_usevat = 1")});
    session.Options->TaxAccId = company.AddAccount();
    session.Options->UseVatForTax = true;
    session.Options->VatTaxPer = 15;
    const auto taxOf = [&](const TBC_bill& bill) {
        return Extended(Db.RunSelect(
            Sql("select coalesce(sum(MM_Val), 0) from acc_moneymoves where MM_Bn_Id = {} and MM_Acc_Id = {}",
                bill.Bill_Bonds_ID, session.Options->TaxAccId),
            0.0L));
    };
    for (const char* back : {"btype_usettc = 1", "btype_usevat = 1, btype_usettc = 1"}) {
        SCOPED_TRACE(back);
        const int backType = company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted(back)});
        auto sale = company.NewBill(saleType, client);
        company.AddLine(*sale, {tea, 3, 35.5});
        company.AddLine(*sale, {cake, 7, 1.33});
        sale->AddTbInfo = {.TaxPer = 10, .havetax = true};
        sale->CalcBill();
        ASSERT_TRUE(sale->SaveData());
        ASSERT_NEAR(double(taxOf(*sale)), -11.58, 1e-9);
        auto whole = company.NewReturn(backType, sale->bill_id);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(whole->SaveData());
        EXPECT_AMOUNT(taxOf(*whole), 11.58);
        EXPECT_AMOUNT(whole->BillAdd(), 11.58);
        Answers = QList<bool>(40, true);
        ExpectBillResavesChangeNothing(*whole);
        EXPECT_AMOUNT(taxOf(*whole), 11.58);
        // The client has back the tax's VAT with the tax, 145.57 in all, the goods 115.81, the VAT 18.18: the lines'
        // 16.44 as the sale booked it, and the tax's 1.74.
        EXPECT_AMOUNT(whole->AddTbInfo.bill_taxvatval, 1.74);
        EXPECT_AMOUNT(
            Extended(Db.RunSelect(
                Sql("select round(sum(bd_vatval), 2) from bill_detail where Bill_ID = {}", whole->bill_id), 0.0L)),
            16.44);
        EXPECT_AMOUNT(
            Extended(Db.RunSelect(Sql("select coalesce(sum(MM_Val), 0) from acc_moneymoves where MM_Bn_Id = {} "
                                      "and MM_Acc_Id in (51, 52)",
                                      whole->Bill_Bonds_ID),
                                  0.0L)),
            115.81);
        EXPECT_NEAR(double(sale->BillTotal()), 145.57, 1e-9);
        EXPECT_AMOUNT(whole->BillTotal(), 145.57);
        ExpectAccountsAtNothing(Db, IdList{sale->Bill_Bonds_ID, whole->Bill_Bonds_ID});
    }
}

// A sale with a table tax of 10 % (its VAT 15 %) beside rarer lines, taken back whole, or a tea and then the rest, on a
// type that states the VAT the other way: a bottle whose VAT is a fixed 0.335 a unit, a gift, a line at price 0, or in
// a currency above or below one. Each return saved again unchanged moves nothing; where not marked open, the tax comes
// back whole with the last return, and every account of the sale stands at nothing once all is back.
TEST_F(UnchangedSave, ATaxedSaleOfTheOtherVatKindWithRarerLinesComesBackAsItWasCharged)
{
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    const TestMaterial bottle = company.AddMaterial(
        {.Name = "Bottle", .SellPrice = 4.15, .Set = "mat_usevat = 1, mat_usevatper = 0, mat_vatper = 0.335"});
    const int above = company.AddCurrency({.Rate = 3.75L});
    const int below = company.AddCurrency({.Rate = 0.2667L});
    session.Options->GiftAccId = company.AddAccount();
    session.Options->AGiftAccId = company.AddAccount();
    session.Options->TaxAccId = company.AddAccount();
    session.Options->UseVatForTax = true;
    session.Options->VatTaxPer = 15;
    const char* const onTop = "btype_usevat = 1";
    const char* const included = "btype_usettc = 1";
    enum class Rare
    {
        Bottle,
        Gift,
        AtNothing,
        Above,
        Below
    };
    struct Case
    {
        const char* Name;
        const char* Sale;
        const char* Back;
        Rare With;
        bool InParts = false;
        // Before, an included sale in another currency came back on top with its lines cents off (at 3.75 the sale's
        // accounts were left up to 0.07 off nothing), and a sale adding the VAT on top came back on a type whose prices
        // include it a cent over, its lines with the VAT of their own nets at the cent (16.45 for
        // 16.44); the bottle's price restated a unit at a time (3.82 for 3.815, 4.48 for 4.485) brought its goods
        // back cents off, and its tax was weighed at the 8.07 % that its VAT shows of its price, 0.01 short.
    };
    const Case cases[] = {
        {"included back on top, a bottle", included, onTop, Rare::Bottle, false},
        {"included back on top, a bottle, in parts", included, onTop, Rare::Bottle, true},
        {"included back on top, a gift", included, onTop, Rare::Gift},
        {"included back on top, a line at 0, in parts", included, onTop, Rare::AtNothing, true},
        {"included back on top, above one", included, onTop, Rare::Above},
        {"included back on top, above one, in parts", included, onTop, Rare::Above, true},
        {"included back on top, below one", included, onTop, Rare::Below},
        {"on top back included, a bottle", onTop, included, Rare::Bottle, false},
        {"on top back included, a gift", onTop, included, Rare::Gift, false},
        {"on top back included, a gift, in parts", onTop, included, Rare::Gift, true},
        {"on top back included, a line at 0", onTop, included, Rare::AtNothing, false},
        {"on top back included, above one", onTop, included, Rare::Above, false},
    };
    const auto taxOf = [&](const IdList& vouchers) {
        return Extended(Db.RunSelect(
            Sql("select coalesce(sum(MM_Val), 0) from acc_moneymoves where MM_Bn_Id in {} and MM_Acc_Id = {}", vouchers,
                session.Options->TaxAccId),
            0.0L));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int saleType = company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted(c.Sale)});
        const int backType = company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted(c.Back)});
        auto sale = company.NewBill(saleType, client);
        if (c.With == Rare::Above || c.With == Rare::Below)
            sale->Setcur_id(c.With == Rare::Above ? above : below);
        company.AddLine(*sale,
                        {.Material = tea, .Quantity = 3, .Price = 35.5, .Gift = c.With == Rare::Gift ? 1.0 : 0.0});
        company.AddLine(*sale, {cake, 7, 1.33});
        if (c.With == Rare::Bottle)
            company.AddLine(*sale, {bottle, 6, 4.15});
        if (c.With == Rare::AtNothing)
            company.AddLine(*sale, {cake, 2, 0});
        sale->AddTbInfo = {.TaxPer = 10, .havetax = true};
        sale->CalcBill();
        ASSERT_TRUE(sale->SaveData());
        IdList vouchers{sale->Bill_Bonds_ID};
        const Extended charged = -taxOf(vouchers);
        ASSERT_GT(double(charged), 0);
        vouchers << TakeBackWholeOrATeaFirst(*sale, backType, c.InParts);
        EXPECT_AMOUNT(taxOf(vouchers), 0);
        ExpectAccountsAtNothing(Db, vouchers);
    }
}

// A bottle whose VAT is a fixed 0.335 a unit, sold 6 at 4.15 beside tea and cake with no tax, no discount or addition,
// taken back on a type that states the VAT the other way, whole or a tea first and then the rest: the client has back
// what he paid and every account of the sale stands at nothing. Before, the bottle's price was restated a unit at a
// time, 3.82 for 3.815 on top of an included sale (140.77 given back for 140.71) and 4.48 for 4.485 the other way
// (159.14 for 159.16), and nothing carried those cents back beside the prices.
TEST_F(UnchangedSave, AFixedVatItemTakenBackOnTheOtherVatKindGivesBackWhatTheSaleCharged)
{
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    const TestMaterial bottle = company.AddMaterial(
        {.Name = "Bottle", .SellPrice = 4.15, .Set = "mat_usevat = 1, mat_usevatper = 0, mat_vatper = 0.335"});
    const char* const onTop = "btype_usevat = 1";
    const char* const included = "btype_usettc = 1";
    struct Case
    {
        const char* Sale;
        const char* Back;
        bool InParts;
        double Paid;
    };
    const Case cases[] = {
        {included, onTop, false, 140.71},
        {included, onTop, true, 140.71},
        {onTop, included, false, 159.16},
        {onTop, included, true, 159.16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Sale) + " back " + c.Back + (c.InParts ? ", a tea first" : ", whole"));
        const int saleType = company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted(c.Sale)});
        const int backType = company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted(c.Back)});
        auto sale = company.NewBill(saleType, client);
        company.AddLine(*sale, {tea, 3, 35.5});
        company.AddLine(*sale, {cake, 7, 1.33});
        company.AddLine(*sale, {bottle, 6, 4.15});
        ASSERT_TRUE(sale->SaveData());
        ASSERT_NEAR(double(sale->BillTotal()), c.Paid, 1e-9);
        IdList vouchers{sale->Bill_Bonds_ID};
        vouchers << TakeBackWholeOrATeaFirst(*sale, backType, c.InParts);
        ExpectAccountsAtNothing(Db, vouchers);
    }
}

// A sale adding the VAT on top, of many units, taken back on a type whose prices include it: each unit's price with
// its VAT comes at the cent (tea 35.50 at 15 % comes back at 40.82 for 40.825), and the lines of a return that takes
// back the rest of the sale come back at what the sale booked for them, never more. Tea 1,000 and sugar without VAT 300
// at 0.10 were charged 40,855.00: whole, the return gives back just that, where its prices come to 40,850.00. 400 teas
// taken back first give back the 16,330.00 that the sale charged for them, and the rest the 24,525.00 left. Before,
// the first gave back 16,328.00, what its prices come to, and the last was held to its prices too beside the 2.00 that
// the first carried beyond them, so the client had 40,850.00 back.
TEST_F(UnchangedSave, ManyUnitsOfAnOnTopSaleComeBackOnTheOtherKindAtNoMoreThanTheSaleCharged)
{
    const TestMaterial sugar = company.AddMaterial({.Name = "Sugar", .VatPercent = 0});
    const int saleType = company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted("btype_usevat = 1")});
    const int backType = company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted("btype_usettc = 1")});
    for (const bool inParts : {false, true}) {
        SCOPED_TRACE(inParts ? "400 teas first" : "whole");
        auto sale = company.NewBill(saleType, client);
        company.AddLine(*sale, {tea, 1000, 35.5});
        company.AddLine(*sale, {sugar, 300, 0.1});
        ASSERT_TRUE(sale->SaveData());
        ASSERT_NEAR(double(sale->BillTotal()), 40855.00, 1e-9);
        IdList vouchers{sale->Bill_Bonds_ID};
        Extended given = 0;
        for (const bool first : inParts ? QList<bool>{true, false} : QList<bool>{false}) {
            auto back = company.NewReturn(backType, sale->bill_id);
            if (first) {
                back->bill_detailsList->Delete(&Line(*back, 1), true);
                Line(*back, 0).SetAmount(400);
            }
            Answers = QList<bool>(20, true);
            ASSERT_TRUE(back->SaveData());
            EXPECT_AMOUNT(back->BillTotal(), !inParts ? 40855.00 : first ? 16330.00 : 24525.00);
            given += back->BillTotal();
            vouchers << back->Bill_Bonds_ID;
            Answers = QList<bool>(40, true);
            ExpectBillResavesChangeNothing(*back);
        }
        EXPECT_AMOUNT(given, 40855.00);
        ExpectAccountsAtNothing(Db, vouchers);
    }
}

// Of the same sale, 7 teas at a time taken back on the two kinds in turn, then the rest on a type whose prices include
// the VAT: each comes back at its share of what the sale charged, within half a cent a unit, and all of them at
// 40,855.00, the goods and the VAT each as booked, in the company's currency too; saved again unchanged once all are
// stored, none moves. Before, the client had 40,854.96 back: a return on top summed the included ones at their prices
// with the VAT in them, so the one after an included return took its 0.04 beyond them off its own (285.73 or 285.74
// for 285.775; at 3.75, included first, 40,854.93 in all); and at 3.75, on top three times, the rest booked its VAT at
// the rate on its own (19,549.42 of the 19,549.43 left), the goods taking the cent, the other kind's returns standing
// apart from its own. Of tea 3 x 8.875 and oil 2.995 (33.61), a tea at a time, an on-top return after an included
// one: the included tea comes back at 10.21 less its cent, 8.87 without the VAT; counted at 8.88, its price without the
// VAT, the rest on top gave back 13.19 (23.40 for two teas and the oil), 33.60 in all; as it stands, 13.21 (33.62).
// The other way, the rest included after teas back on top: it gives back what the sale booked less what they gave back,
// 13.20 after 10.21 and 10.20; before, it counted only the included returns' teas, and the oil of no VAT at 2.995 read
// as a price with the VAT put in, so it gave back its prices' 13.21 (33.62, at 0.2667 the client and the goods 0.01
// off in the company's currency).
// Its cases run in four parts, each on a company of its own: the sale of 1,000 teas, then the half cents at home, at
// 3.75 and at 0.2667.
class UnchangedSaveInParts : public UnchangedSave, public testing::WithParamInterface<int>
{
};

TEST_P(UnchangedSaveInParts, SmallReturnsOfAnOnTopSaleOnBothKindsGiveBackWhatTheSaleCharged)
{
    const TestMaterial sugar = company.AddMaterial({.Name = "Sugar", .VatPercent = 0});
    const int saleType = company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted("btype_usevat = 1")});
    const int includedBack = company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted("btype_usettc = 1")});
    const int onTopBack = company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted("btype_usevat = 1")});
    const int dollar = company.AddCurrency({.Rate = 3.75L});
    struct Case
    {
        const char* Kinds;  // of the returns in turn, the last taking the rest: o adds the VAT on top, i includes it
        int Currency = 0;
        bool HalfCents = false;  // tea 3 x 8.875 and oil 2.995 (33.61), a tea at a time
    };
    const int below = company.AddCurrency({.Rate = 0.2667L});
    std::vector<Case> cases;
    if (GetParam() == 0)
        cases = {{"oioi"}, {"iooi"}, {"oooi", dollar}, {"ioio", dollar}, {"iooi", below}};
    else
        for (const char* kinds : {"ioo", "oio", "iio", "io", "ioio", "iooi", "oioi", "ooi", "oii", "oi"})
            cases.push_back({kinds, GetParam() == 1 ? 0 : GetParam() == 2 ? dollar : below, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Kinds) + (c.HalfCents ? " of half cents" : "") +
                     (c.Currency == dollar  ? " at 3.75"
                      : c.Currency == below ? " at 0.2667"
                                            : ""));
        auto sale = company.NewBill(saleType, client);
        if (c.Currency != 0)
            sale->Setcur_id(c.Currency);
        company.AddLine(*sale, c.HalfCents ? LineSpec{tea, 3, 8.875} : LineSpec{tea, 1000, 35.5});
        company.AddLine(*sale, c.HalfCents ? LineSpec{oil, 1, 2.995} : LineSpec{sugar, 300, 0.1});
        ASSERT_TRUE(sale->SaveData());
        IdList vouchers{sale->Bill_Bonds_ID};
        Extended given = 0;
        std::vector<decltype(company.NewReturn(0, 0))> returns;
        for (const char* kind = c.Kinds; *kind != 0; ++kind) {
            auto back = company.NewReturn(*kind == 'o' ? onTopBack : includedBack, sale->bill_id);
            const bool last = kind[1] == 0;
            if (!last) {
                back->bill_detailsList->Delete(&Line(*back, 1), true);
                Line(*back, 0).SetAmount(c.HalfCents ? 1 : 7);
            }
            Answers = QList<bool>(20, true);
            ASSERT_TRUE(back->SaveData());
            if (!last && !c.HalfCents) {
                EXPECT_NEAR(double(back->BillTotal()), 7 * 40.825, 0.005 + 1e-9);
            }
            given += back->BillTotal();
            vouchers << back->Bill_Bonds_ID;
            returns.push_back(std::move(back));
        }
        EXPECT_AMOUNT(given, c.HalfCents ? 33.61 : 40855.00);
        ExpectAccountsAtNothing(Db, vouchers);
        Answers = QList<bool>(40 * int(returns.size()), true);
        for (const auto& back : returns)
            ExpectBillResavesChangeNothing(*back);
    }
}

INSTANTIATE_TEST_SUITE_P(UnchangedSave, UnchangedSaveInParts, testing::Range(0, 4));

// Of tea 3 x 8.875 and oil 2.995 sold adding the VAT on top (33.61), all taken back at once on a type whose prices
// include it, at home, 3.75 and 0.2667: the goods come back as they were sold, as with no other return the rest is
// read at its own prices, and the client and the VAT account come to nothing. Read at the sale's prices, the goods kept
// a cent (0.01, 0.04 at 3.75) beside the VAT's, the VAT of a type whose prices include it being its lines' own 4.00,
// not the sale's 3.99; read at its own prices, the client had 33.62 back, the VAT a cent over (at 3.75 0.0125, at
// 0.2667 0.0173 in the company's currency).
TEST_F(UnchangedSave, AnOnTopSaleWithAHalfCentLineOfNoVatTakenBackWholeOnTheOtherKindGivesBackItsGoods)
{
    const int saleType = company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted("btype_usevat = 1")});
    const int includedBack = company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted("btype_usettc = 1")});
    for (const int currency : {0, company.AddCurrency({.Rate = 3.75L}), company.AddCurrency({.Rate = 0.2667L})}) {
        SCOPED_TRACE(currency);
        auto sale = company.NewBill(saleType, client, {{tea, 3, 8.875}, {oil, 1, 2.995}});
        if (currency != 0)
            sale->Setcur_id(currency);
        ASSERT_TRUE(sale->SaveData());
        auto back = company.NewReturn(includedBack, sale->bill_id);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(back->SaveData());
        for (const char* const value : {"MM_Val", "MM_Val * Cur_Equal"})
            EXPECT_NEAR(double(Db.RunSelect(Sql(R"(select round(sum({}), 6) from acc_moneymoves
                                                   where MM_Bn_Id in {} and MM_Acc_Id in (51, 52))",
                                                Sql::Trusted(value), IdList{sale->Bill_Bonds_ID, back->Bill_Bonds_ID}),
                                            0.0L)),
                        0, 1e-6)
                << value;
        for (const int account : {client.Account, back->bill_type->BType_vat_Acc})
            EXPECT_NEAR(double(Db.RunSelect(Sql(R"(select round(sum(MM_Val), 6) from acc_moneymoves
                                                   where MM_Bn_Id in {} and MM_Acc_Id = {})",
                                                IdList{sale->Bill_Bonds_ID, back->Bill_Bonds_ID}, account),
                                            0.0L)),
                        0, 1e-6)
                << "account " << account;
        Answers = QList<bool>(40, true);
        ExpectBillResavesChangeNothing(*back);
    }
}

// The same return, its sale then deleted by force: saved again unchanged, it keeps the cent of the sale's VAT that it
// was stored with beside the value's, as it can no longer be worked out from the sale.
TEST_F(UnchangedSave, AnIncludedReturnOfAnOnTopSaleDeletedUnderItKeepsTheCentOfItsVat)
{
    const int saleType = company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted("btype_usevat = 1")});
    const int includedBack = company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted("btype_usettc = 1")});
    auto sale = company.NewBill(saleType, client, {{tea, 3, 8.875}, {oil, 1, 2.995}});
    ASSERT_TRUE(sale->SaveData());
    auto back = company.NewReturn(includedBack, sale->bill_id);
    Answers = QList<bool>(20, true);
    ASSERT_TRUE(back->SaveData());
    const Extended vat = back->BillVat();
    ASSERT_TRUE(Load(*sale)->DelBill({.CheckDelVaildation = false, .ForceDelBill = true}));
    Answers = QList<bool>(40, true);
    auto again = Load(*back);
    EXPECT_NEAR(double(again->BillVat()), double(vat), 1e-9);
    ExpectBillResavesChangeNothing(*back);
}

// Tea 3 x 35.50 at 15 % and cake 7 x 1.33 at 5 %, sold adding the VAT on top with a tenth off and 5 added (124.74), a
// tea at a time taken back on the two kinds in an order, the last taking the rest, at home and at 3.75: the client is
// to have back to the cent what he paid, in both currencies, the VAT, the discount and the addition to stand within the
// cents of their rounding, and no return to move when saved again unchanged.
// Open (TARVO_OPEN_OTHER_KIND_SHARES=1): a return counts the other kind's returns of a sale that added the VAT on top
// at their own prices (`TakeRatesOfOrigins` puts the VAT in or takes it out only for a sale whose prices include it).
// One whose prices include the VAT reads the discount and the addition that an on-top return before it carried (3.55
// and 1.53 of a tea, their VAT in that return's lines) as shares with the VAT in that carried none of it, and takes
// that VAT too: 0.47 more VAT on the discount and 0.20 more on the addition for each. On top, included, on top: the
// included tea books VAT 4.76 for 5.03 (discount 4.08 with 1.00 of VAT for 0.53, addition 1.76 with 0.43 for 0.23),
// and the accounts end VAT -0.26, discount +0.47, addition -0.21; on top twice then the included rest, VAT 4.94 for
// 5.47 and -0.52, +0.92, -0.39 (at 3.75 -1.95, +3.41, -1.46 at home); the client is up to two cents off. Saved again
// unchanged, an included return with on-top ones after it reads them so beside what all took and moves: 4.76 -> 4.50
// (on top, included, on top), 5.03 -> 4.50 (included, on top, on top), 5.03 -> 4.77 and 5.01 -> 4.75 (included twice,
// then on top). Counting them in this return's form brings the VAT, the discount and the addition within two cents
// and no return made so moves but the first of included, on top, on top (5.03 -> 5.04); the client stays up to three
// cents off (the on-top rest 47.72 of 47.74). Returns stored as they are counted now, saved again unchanged counting
// so, read the others' shares as stored and move where they did not: included, on top, included 5.03 -> 5.29 and
// 5.19 -> 5.45, on top, included, included 5.46 -> 5.73 (the VAT account +0.26, +0.27). Nothing stored tells them
// apart.
TEST_F(UnchangedSave, ReturnsOfBothKindsOfASaleWithADiscountAndAnAdditionGiveBackWhatItCharged)
{
    if (qEnvironmentVariableIntValue("TARVO_OPEN_OTHER_KIND_SHARES") != 1)
        GTEST_SKIP() << "open: the other kind's returns of a sale with the VAT on top counted at their own prices";
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    const int dollar = company.AddCurrency({.Rate = 3.75L});
    const int saleType = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1"});
    const int includedBack = company.AddBillType({.Like = SalesReturnBill, .Set = "btype_usettc = 1"});
    const int onTopBack = company.AddBillType({.Like = SalesReturnBill, .Set = "btype_usevat = 1"});
    for (const int currency : {0, dollar})
        for (const char* kinds : {"oio", "ooi", "ioi", "oii", "ioo", "iio"}) {
            SCOPED_TRACE(std::string(kinds) + (currency == dollar ? " at 3.75" : ""));
            auto sale = company.NewBill(saleType, client);
            if (currency != 0)
                sale->Setcur_id(currency);
            company.AddLine(*sale, {tea, 3, 35.5});
            company.AddLine(*sale, {cake, 7, 1.33});
            sale->SetBillDiscountPercent(10);
            sale->SetBillAdd(5);
            ASSERT_TRUE(sale->SaveData());
            ASSERT_NEAR(double(sale->BillTotal()), 124.74, 1e-9);
            IdList vouchers{sale->Bill_Bonds_ID};
            std::vector<decltype(company.NewReturn(0, 0))> returns;
            for (const char* kind = kinds; *kind != 0; ++kind) {
                auto back = company.NewReturn(*kind == 'o' ? onTopBack : includedBack, sale->bill_id);
                if (kind[1] != 0) {
                    back->bill_detailsList->Delete(&Line(*back, 1), true);
                    Line(*back, 0).SetAmount(1);
                }
                Answers = QList<bool>(20, true);
                ASSERT_TRUE(back->SaveData());
                vouchers << back->Bill_Bonds_ID;
                returns.push_back(std::move(back));
            }
            const Extended rate = currency == dollar ? 3.75L : 1;
            for (const char* const value : {"MM_Val", "MM_Val * Cur_Equal"})
                for (const Row& row : Db.Query(Sql(R"(select if(MM_Acc_Id in (51, 52), 0, MM_Acc_Id) as account,
                                                             round(sum({}), 6) as balance
                                                      from acc_moneymoves where MM_Bn_Id in {} group by 1)",
                                                   Sql::Trusted(value), vouchers))) {
                    const bool ofClient = row["account"].AsInteger() == client.Account;
                    const double cents = std::string_view(value) == "MM_Val" ? 0.04 : double(0.04L * rate);
                    EXPECT_NEAR(double(row["balance"].AsFloat()), 0, ofClient ? 1e-6 : cents + 1e-6)
                        << "account " << row["account"].AsInteger() << " in " << value;
                }
            Answers = QList<bool>(40 * int(returns.size()), true);
            for (const auto& back : returns)
                ExpectBillResavesChangeNothing(*back);
        }
}

// Of tea 3 x 8.875 at 15 % and oil 2.995 sold adding the VAT on top (33.61, VAT 3.99), the teas taken back on a type
// whose prices include it (3.99 of VAT, their own 4.00 less the sale's cent), then the oil, on either kind, at home and
// at 3.75: the client has back what he paid, the goods and the VAT come back as sold, and no return moves when saved
// again unchanged. The oil on top counted the teas' own 4.00 and gave back the cent again (the client 33.62).
TEST_F(UnchangedSave, TheTeasOfAnOnTopSaleBackOnTheOtherKindThenTheOilGiveBackWhatItCharged)
{
    const int saleType = company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted("btype_usevat = 1")});
    const int included = company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted("btype_usettc = 1")});
    const int onTop = company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted("btype_usevat = 1")});
    const auto keepOnly = [&](TBC_bill& bill, bool teas) {
        for (int line = bill.bill_detailsList->Count() - 1; line >= 0; --line)
            if ((Line(bill, line).Material_ID == tea.Id) != teas)
                bill.bill_detailsList->Delete(&Line(bill, line), true);
    };
    const struct
    {
        const char* Name;
        int OilBack;
        bool WholeFirst;  // all taken back, then the oil taken off that return
    } cases[] = {{"teas included, oil on top", onTop, false},
                 {"teas included, oil included", included, false},
                 {"whole included less the oil, oil on top", onTop, true},
                 {"whole included less the oil, oil included", included, true}};
    for (const int currency : {0, company.AddCurrency({.Rate = 3.75L})})
        for (const auto& entry : cases) {
            SCOPED_TRACE(testing::Message() << entry.Name << ", currency " << currency);
            auto sale = company.NewBill(saleType, client, {{tea, 3, 8.875}, {oil, 1, 2.995}});
            if (currency != 0)
                sale->Setcur_id(currency);
            ASSERT_TRUE(sale->SaveData());
            auto teas = company.NewReturn(included, sale->bill_id);
            if (!entry.WholeFirst)
                keepOnly(*teas, true);
            Answers = QList<bool>(20, true);
            ASSERT_TRUE(teas->SaveData());
            if (entry.WholeFirst) {
                teas = Load(*teas);
                keepOnly(*teas, true);
                Answers = QList<bool>(20, true);
                ASSERT_TRUE(teas->SaveData());
            }
            auto oilBack = company.NewReturn(entry.OilBack, sale->bill_id);
            keepOnly(*oilBack, false);
            Answers = QList<bool>(20, true);
            ASSERT_TRUE(oilBack->SaveData());
            const IdList vouchers{sale->Bill_Bonds_ID, teas->Bill_Bonds_ID, oilBack->Bill_Bonds_ID};
            for (const char* const value : {"MM_Val", "MM_Val * Cur_Equal"})
                for (const auto& [name, accounts] :
                     {std::pair{"client", Sql("= {}", client.Account)}, std::pair{"goods", Sql::Trusted("in (51, 52)")},
                      std::pair{"VAT", Sql("= {}", sale->bill_type->BType_vat_Acc)}})
                    EXPECT_NEAR(double(Db.RunSelect(Sql(R"(select round(sum({}), 6) from acc_moneymoves
                                                           where MM_Bn_Id in {} and MM_Acc_Id {})",
                                                        Sql::Trusted(value), vouchers, accounts),
                                                    0.0L)),
                                0, 1e-6)
                        << value << " " << name;
            Answers = QList<bool>(40, true);
            ExpectBillResavesChangeNothing(*teas);
            ExpectBillResavesChangeNothing(*oilBack);
        }
}
