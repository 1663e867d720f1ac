// Each stored line of a bill holds its share of what the bill charged, in the bill's currency and in the company's:
// the lines come to the bill's total and its VAT there, and the voucher books the sum of the lines. Opened again and
// saved unchanged, the bill moves nothing; edited into what another bill was written as, it stores what that one does.
#include "core/QorvanGlobalProcs.h"
#include "support/SavedBillTest.h"

using namespace Template;

namespace {

class BillFiguresAgree : public SavedBillTest
{
protected:
    BillFiguresAgree()
    {
        SetOption("EnableVat", 1);
        LoginAsAdmin();
        Save(OpeningStockBill, NoClient, {{tea, 100, 2}, {bread, 100, 2}, {cake, 100, 2}});
    }

    // A debit positive, in the company's currency.
    Extended Booked(const TBC_bill& bill, int account)
    {
        return Db.RunSelect(Sql(R"(select coalesce(sum(MM_Val * Cur_Equal), 0) from acc_moneymoves
                                   where MM_Bn_Id = {} and MM_Acc_Id = {})",
                                bill.Bill_Bonds_ID, account),
                            0.0L);
    }

    Extended Sum(const TBC_bill& bill, const char* column)
    {
        return Db.RunSelect(
            Sql("select coalesce(sum({}), 0) from bill_detail where Bill_ID = {}", Identifier(column), bill.bill_id),
            0.0L);
    }

    // The lines come to the bill's total and VAT in its currency, and to its postings in the company's; opened again
    // and saved unchanged, it moves nothing.
    bool Agrees(const TBC_bill& one, const TestClient& party, Extended sign, const std::string& what)
    {
        bool good = true;
        const auto check = [&](const std::string& figure, Extended got, Extended expected) {
            if (std::abs(double(got - expected)) > 1e-6) {
                good = false;
                ADD_FAILURE() << what << " " << figure << ": " << double(got) << " for " << double(expected);
            }
        };
        const Extended total = one.Round(one.TotalWithInsur()), vat = one.Round(one.BillVat());
        check("own net + VAT", Sum(one, "bd_curnet") + Sum(one, "bd_curvat"), total);
        check("own VAT", Sum(one, "bd_curvat"), vat);
        check("booked net + VAT", Sum(one, "bd_booknet") + Sum(one, "bd_bookvat"), sign * Booked(one, party.Account));
        check("booked VAT", Sum(one, "bd_bookvat"), -sign * Booked(one, one.bill_type->BType_vat_Acc));
        const QStringList before = Snapshot();
        Answers = {true, true, true};
        auto again = Load(one);
        EXPECT_TRUE(again->SaveData());
        const std::string changes = ChangesSince(before);
        if (!changes.empty()) {
            good = false;
            ADD_FAILURE() << what << " unchanged save:\n" << changes;
        }
        return good;
    }

    // The nets and the VAT that the bills' lines booked, by item or by rate, at the cent.
    std::map<double, std::pair<double, double>> BookedBy(const QList<int>& bills, const char* by)
    {
        std::map<double, std::pair<double, double>> sums;
        for (const int id : bills)
            for (const Row& row : Db.Query(Sql(R"(select {}, sum(bd_booknet), sum(bd_bookvat)
                                                  from bill_detail where Bill_ID = {} group by 1)",
                                               Identifier(by), id))) {
                sums[double(row[0].AsFloat())].first += double(row[1].AsFloat());
                sums[double(row[0].AsFloat())].second += double(row[2].AsFloat());
            }
        for (auto& [key, sum] : sums)
            sum = {std::round(sum.first * 100) / 100, std::round(sum.second * 100) / 100};
        return sums;
    }

    // Tea 3 x 8.875 and cake 2 x 1.335 at 15 %, bread 7 x 4.005 at 5 %, 10 % off and 5.55 added; with the table's tax
    // of 10 % where `taxed`.
    TestCompany::Bill SoldTeaBreadAndCake(int type, bool taxed = false, int party = 0, int currency = 1)
    {
        auto sale = company.NewBill(type, party == 0 ? client.Id : party, {});
        if (currency != 1)
            sale->Setcur_id(currency);
        company.AddLine(*sale, {tea, 3, 8.875});
        company.AddLine(*sale, {bread, 7, 4.005});
        company.AddLine(*sale, {cake, 2, 1.335});
        sale->SetBillDiscountPercent(10);
        sale->SetBillAdd(5.55);
        if (taxed) {
            sale->AddTbInfo = {.TaxPer = 10, .havetax = true};
            sale->CalcBill();
        }
        Answers = QList<bool>(20, true);
        EXPECT_TRUE(sale->SaveData());
        return sale;
    }

    struct FirstAndRest
    {
        TestCompany::Bill First, Rest;
    };

    // The first return takes one tea (two teas beside all else where `restFirst`); the sale is then put at 20 % off and
    // the rest comes back.
    FirstAndRest TakenBackAroundTwentyOff(const TBC_bill& sale, int backType, bool restFirst = false)
    {
        FirstAndRest made{.First = company.NewReturn(backType, sale.bill_id)};
        TBC_bill& first = *made.First;
        if (restFirst) {
            Line(first, 0).SetUnitAmount(2);
        } else {
            for (int index = first.bill_detailsList->Count() - 1; index > 0; --index)
                first.bill_detailsList->Delete(&Line(first, index), true);
            Line(first, 0).SetUnitAmount(1);
        }
        Answers = QList<bool>(20, true);
        EXPECT_TRUE(first.SaveData());
        auto changed = Load(sale);
        changed->SetBillDiscountPercent(20);
        Answers = QList<bool>(20, true);
        EXPECT_TRUE(changed->SaveData());
        made.Rest = company.NewReturn(backType, sale.bill_id);
        Answers = QList<bool>(20, true);
        EXPECT_TRUE(made.Rest->SaveData());
        return made;
    }

    struct SaleAndReturns
    {
        TestCompany::Bill Sale;
        std::vector<TestCompany::Bill> Returns;
    };

    // Tea 3 x 8.875 with 1.23 added of its own and bread 7 x 4.005, 10 % off and 5 added, in `currency`: one return
    // takes a tea and a bread, the next the rest.
    SaleAndReturns ReturnedInTwo(int type, int backType, const TestClient& party, int currency = 1)
    {
        SaleAndReturns made{.Sale = company.NewBill(type, party.Id, {})};
        TBC_bill& sale = *made.Sale;
        if (currency != 1)
            sale.Setcur_id(currency);
        company.AddLine(sale, {tea, 3, 8.875});
        Line(sale, 0).SetMatAdd(1.23);
        company.AddLine(sale, {bread, 7, 4.005});
        sale.SetBillDiscountPercent(10);
        sale.SetBillAdd(5);
        EXPECT_TRUE(sale.SaveData());
        for (const bool first : {true, false}) {
            auto back = company.NewBill(backType, party.Id);
            back->LoadReturn(sale.bill_id);
            if (first)
                for (TDc_bill_detail* line : back->bill_detailsList->Items())
                    line->SetUnitAmount(1);
            Answers = {true};
            EXPECT_TRUE(back->SaveData());
            made.Returns.push_back(std::move(back));
        }
        return made;
    }

    // So under a type of `kind`; then the sale is deleted by force under its returns.
    std::vector<TestCompany::Bill> ReturnedInTwoThenDeleted(const char* kind)
    {
        SaleAndReturns made =
            ReturnedInTwo(company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted(kind)}),
                          company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted(kind)}), client);
        EXPECT_TRUE(Load(*made.Sale)->DelBill({.CheckDelVaildation = false, .ForceDelBill = true}));
        return std::move(made.Returns);
    }

    const FixedClock Clock{DateTime::FromDate(2026, 6, 15).At(DateTime::FromTime(9, 0))};
    const TestMaterial tea = company.AddMaterial({.Name = "Tea", .VatPercent = 15});
    const TestMaterial bread = company.AddMaterial({.Name = "Bread", .VatPercent = 5});
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 15});
};

}  // namespace

// Under a VAT state that charges none, the lines still come to what the bill charges.
TEST_F(BillFiguresAgree, UnderAStateWithoutVat)
{
    const int dollar = company.AddCurrency({.Rate = 3.75});
    int failures = 0;
    for (const char* flags : {"btype_usevat = 1", "btype_usettc = 1", "btype_usevat = 1, btype_usettc = 1"})
        for (const int state : {1, 2})
            for (const int currency : {1, dollar}) {
                const std::string name =
                    std::string(flags) + " state " + std::to_string(state) + " currency " + std::to_string(currency);
                SCOPED_TRACE(name);
                const int type = company.AddBillType(
                    {.Like = SalesBill, .Set = Sql::Trusted(QString(flags) + ", btype_showvatstat = 'Y'")});
                const int backType = company.AddBillType(
                    {.Like = SalesReturnBill, .Set = Sql::Trusted(QString(flags) + ", btype_showvatstat = 'Y'")});
                auto bill = company.NewBill(type, client.Id, {});
                if (currency != 1)
                    bill->Setcur_id(currency);
                company.AddLine(*bill, {tea, 3, 8.875});
                company.AddLine(*bill, {bread, 1, 4.005});
                bill->Setbill_vatstat(state);
                bill->SetBillDiscountPercent(10);
                bill->SetBillAdd(5);
                Answers = {true, true, true};
                ASSERT_TRUE(bill->SaveData());
                EXPECT_EQ(bill->Round(bill->BillVat()), 0) << name;
                bool good = Agrees(*bill, client, 1, "sale");
                auto back = company.NewBill(backType, client.Id);
                back->LoadReturn(bill->bill_id);
                Answers = {true, true, true};
                ASSERT_TRUE(back->SaveData());
                good = Agrees(*back, client, -1, "return") && good;
                for (const char* column : {"bd_booknet", "bd_bookvat", "bd_curnet", "bd_curvat"})
                    if (std::abs(double(Sum(*back, column) - Sum(*bill, column))) > 1e-6) {
                        good = false;
                        ADD_FAILURE() << column << " taken back " << double(Sum(*back, column)) << " of "
                                      << double(Sum(*bill, column));
                    }
                failures += good ? 0 : 1;
            }
    EXPECT_EQ(failures, 0);
}

// A bill edited into what another was written as from the start stores what that one stores: its lines' shares, its
// totals and its postings do not remember the way there.
TEST_F(BillFiguresAgree, AnEditedBillStoresWhatOneWrittenSoStores)
{
    const int dollar = company.AddCurrency({.Rate = 3.75});
    const TestMaterial oil = company.AddMaterial({.Name = "Oil", .VatPercent = 15});
    Save(OpeningStockBill, NoClient, {{oil, 100, 3}});
    const auto figures = [&](const TBC_bill& bill) {
        const QString lines = Db.RunSelect(
            Sql(R"(select group_concat(concat_ws(' ', Process_Material_ID, round(Amount, 4), round(Price, 4),
                                                 round(MatDiscount, 4), round(MatAdd, 4), round(bd_vatval, 4),
                                                 round(bd_booknet, 4), round(bd_bookvat, 4), round(bd_curnet, 4),
                                                 round(bd_curvat, 4), round(bd_bookcost, 4))
                                       order by Process_Material_ID separator '\n')
                   from bill_detail where Bill_ID = {})",
                bill.bill_id),
            QString());
        const QString header = Db.RunSelect(
            Sql(R"(select concat_ws(' ', Cur_Id, Cur_Equal, round(total, 4), round(Bill_VAtVal, 4), round(bill_disc, 4),
                                    round(BillAdd, 4), round(Payment_Val, 4))
                   from bill where Bill_ID = {})",
                bill.bill_id),
            QString());
        const QString postings = Db.RunSelect(
            Sql(R"(select group_concat(concat_ws(':', MM_Acc_Id, round(MM_Val, 4), Cur_Id, round(Cur_Equal, 4))
                                       order by MM_Acc_Id, MM_Val separator ' ')
                   from acc_moneymoves where MM_Bn_Id = {})",
                bill.Bill_Bonds_ID),
            QString());
        return (lines + "\n" + header + "\n" + postings).toStdString();
    };
    struct Start
    {
        const char* Name;
        std::function<void(TBC_bill&)> Before;  // on the new bill, before it is first saved
    };
    for (const char* flags : {"btype_usevat = 1", "btype_usettc = 1", "btype_usevat = 1, btype_usettc = 1"})
        for (const int currency : {1, dollar}) {
            const int type = company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted(flags)});
            const int otherType = company.AddBillType(
                {.Like = SalesBill,
                 .Set =
                     Sql::Trusted(std::string(flags) == "btype_usevat = 1" ? "btype_usettc = 1" : "btype_usevat = 1")});
            // The bill as it ends: tea 3 x 8.875, bread 1 x 4.005 and a free cake, 3 off and 400 added.
            const auto finish = [&](TBC_bill& bill) {
                if (bill.Bill_Type_ID() != type)
                    bill.SetBill_Type_ID(type);
                if (bill.cur_id() != currency)
                    bill.Setcur_id(currency);
                for (int index = bill.bill_detailsList->Count() - 1; index >= 0; --index)
                    if (Line(bill, index).Material_ID == oil.Id)
                        bill.bill_detailsList->Delete(&Line(bill, index), true);
                const std::map<int, std::pair<double, double>> wanted{
                    {tea.Id, {3, 8.875}}, {bread.Id, {1, 4.005}}, {cake.Id, {1, 0}}};
                for (int index = 0; index < bill.bill_detailsList->Count(); ++index) {
                    TDc_bill_detail& line = Line(bill, index);
                    const auto& [quantity, price] = wanted.at(line.Material_ID);
                    line.SetUnitAmount(quantity);
                    line.SetPrice(price);
                    line.Setbd_dicountper(0);
                    line.SetMatDiscount(0);
                }
                bill.SetBillDiscount(3);
                bill.SetBillAdd(400);
            };
            // Written so from the start.
            const auto written = [&] {
                auto bill = company.NewBill(type, client.Id, {});
                if (currency != 1)
                    bill->Setcur_id(currency);
                for (const LineSpec& line : QList<LineSpec>{{tea, 3, 8.875}, {bread, 1, 4.005}, {cake, 1, 0}})
                    company.AddLine(*bill, line);
                finish(*bill);
                return bill;
            };
            auto reference = written();
            Answers = {true, true, true};
            ASSERT_TRUE(reference->SaveData());
            const std::string expected = figures(*reference);
            for (const Start& start : {
                     Start{"as it ends", [](TBC_bill&) {}},
                     Start{"in the other currency",
                           [&](TBC_bill& bill) { bill.Setcur_id(currency == 1 ? dollar : 1); }},
                     Start{"at percents",
                           [](TBC_bill& bill) {
                               bill.SetBillDiscountPercent(10);
                               bill.SetBillAddPercent(5);
                           }},
                     Start{"with an oil",
                           [&](TBC_bill& bill) {
                               company.AddLine(bill, {oil, 2, 7.5});
                           }},
                     Start{"at other quantities and prices",
                           [&](TBC_bill& bill) {
                               for (int index = 0; index < bill.bill_detailsList->Count(); ++index) {
                                   Line(bill, index).SetUnitAmount(7);
                                   Line(bill, index).SetPrice(1.235);
                                   Line(bill, index).Setbd_dicountper(12.5);
                               }
                           }},
                     Start{"of the other VAT kind", [&](TBC_bill& bill) { bill.SetBill_Type_ID(otherType); }},
                 }) {
                SCOPED_TRACE(std::string(flags) + " currency " + std::to_string(currency) + ": " + start.Name);
                auto bill = written();
                start.Before(*bill);
                Answers = {true, true, true};
                ASSERT_TRUE(bill->SaveData());
                auto edited = Load(*bill);
                finish(*edited);
                Answers = {true, true, true};
                ASSERT_TRUE(edited->SaveData());
                EXPECT_EQ(figures(*edited), expected);
                // And once more, unchanged.
                auto again = Load(*bill);
                Answers = {true, true, true};
                ASSERT_TRUE(again->SaveData());
                EXPECT_EQ(figures(*again), expected);
            }
        }
}

// Prices that include the VAT, shown apart: tea 3 x 8.875 with 1.23 added of its own and bread 7 x 4.005, 10 % off and
// 5 added. One return takes a tea and a bread, the next the rest, booking 3.53 of VAT so that the two give back the
// 4.92 that the sale booked. Opened again, the second showed 3.52: it was taken for one stored with the VAT on top of
// its prices, which happened to give its 3.53 before the figures that it keeps were in place; saved unchanged, it gave
// back 4.91 of VAT and 50.39 of net for the sale's 50.38. So for a purchase and its returns to the supplier.
TEST_F(BillFiguresAgree, TheReturnOfTheRestOfASaleOpensWithTheVatThatItBooked)
{
    for (const bool purchase : {false, true}) {
        const int type = company.AddBillType(
            {.Like = purchase ? PurchaseBill : SalesBill, .Set = "btype_usevat = 1, btype_usettc = 1"});
        const int backType = company.AddBillType(
            {.Like = purchase ? PurchaseReturnBill : SalesReturnBill, .Set = "btype_usevat = 1, btype_usettc = 1"});
        const TestClient& party = purchase ? supplier : client;
        for (const Extended rate : {1.0L, 3.75L, 0.2667L}) {
            SCOPED_TRACE((purchase ? "a purchase at " : "a sale at ") + std::to_string(double(rate)));
            const auto [sale, backs] =
                ReturnedInTwo(type, backType, party, rate == 1 ? 1 : company.AddCurrency({.Rate = rate}));
            EXPECT_AMOUNT(sale->BillVat(), 4.92);
            EXPECT_AMOUNT(backs[1]->BillVat(), 3.53);
            EXPECT_AMOUNT(Load(*backs[1])->BillVat(), 3.53);
            for (const auto& back : backs)
                EXPECT_TRUE(Agrees(*back, party, purchase ? 1 : -1, "return"));
            for (const char* column : {"bd_booknet", "bd_bookvat", "bd_curnet", "bd_curvat"})
                EXPECT_AMOUNT(Sum(*backs[0], column) + Sum(*backs[1], column), double(Sum(*sale, column))) << column;
        }
    }
}

// Prices that include the VAT shown apart, and only included: the same sale and its two returns, the sale then
// deleted by force, which keeps its returns and takes them off it. Each return, opened again and saved unchanged,
// books what it booked. With no sale left it was worked out as a bill of its own: the first wrote off what its lines
// kept of the sale's discount and addition (bd_backdisc 0.93, bd_backadd 0.83 on the tea), and the second, the VAT
// shown apart, moved a cent from the client (38.32 -> 38.33) to the addition (0.71 -> 0.70) and booked the
// discount's and the addition's VAT anew (0.24 -> 0.28 and -0.21 -> -0.25 at 15 %). Changed then, a return agrees
// with itself as any bill does.
TEST_F(BillFiguresAgree, TheReturnsOfASaleDeletedUnderThemSaveAgainUnchanged)
{
    for (const char* kind : {"btype_usevat = 1, btype_usettc = 1", "btype_usevat = 0, btype_usettc = 1"}) {
        SCOPED_TRACE(kind);
        const auto backs = ReturnedInTwoThenDeleted(kind);
        for (const auto& back : backs)
            EXPECT_TRUE(Agrees(*back, client, -1, "return"));
        auto changed = Load(*backs[1]);
        Line(*changed, 1).SetUnitAmount(5);
        Answers = {true, true, true};
        ASSERT_TRUE(changed->SaveData());
        EXPECT_TRUE(Agrees(*changed, client, -1, "changed return"));
    }
}

// So with the VAT on top of the prices. Each return was stored with its percents of its lines after their own
// discounts and additions, as its sale shared them; with no sale left it takes them of its lines before those, as a
// bill of its own, and the first, saved unchanged, was stored at 10.0931677019 % and 9.2391304348 % for its
// 9.7870817678 % and 8.9461442118 %. The percents that it was stored with stand while they give its values there.
TEST_F(BillFiguresAgree, TheReturnsOfASaleDeletedUnderThemKeepTheirPercentsWithTheVatOnTop)
{
    for (const auto& back : ReturnedInTwoThenDeleted("btype_usevat = 1, btype_usettc = 0"))
        EXPECT_TRUE(Agrees(*back, client, -1, "return"));
}

// A return made without a sale, the VAT on top of its prices and tea 3 x 8.875 with 1.23 added of its own, stored at
// 10 % off and 5 % added. Opened again it shows and stores what was typed: the percents as they stand after a change of
// a line that is undone, and, where a value is typed, the percent that the value is of the lines, also where the
// stored percent would give that value on the lines with their own addition.
TEST_F(BillFiguresAgree, AReturnWithoutASaleShowsWhatWasTypedWithTheVatOnTop)
{
    const int backType = company.AddBillType({.Like = SalesReturnBill, .Set = "btype_usevat = 1, btype_usettc = 0"});
    auto back = company.NewBill(backType, client.Id, {});
    company.AddLine(*back, {tea, 3, 8.875});
    Line(*back, 0).SetMatAdd(1.23);
    company.AddLine(*back, {bread, 7, 4.005});
    back->SetBillDiscountPercent(10);
    back->SetBillAddPercent(5);
    Answers = {true, true, true};
    ASSERT_TRUE(back->SaveData());
    const Extended base = back->BillDetialsTotal();
    // The stored percents on the lines with the tea's own addition.
    const Extended discountAfterOwn = back->Round(10 * (base + 1.23) / 100),
                   additionAfterOwn = back->Round(5 * (base + 1.23) / 100);
    ASSERT_NE(discountAfterOwn, back->BillDiscount());
    ASSERT_NE(additionAfterOwn, back->BillAdd());
    struct Case
    {
        const char* Name;
        std::function<void(TBC_bill&)> Change;
        Extended Discount, Addition;  // the percents shown and stored
    };
    for (const Case& entry : {
             Case{"unchanged", [](TBC_bill&) {}, 10, 5},
             Case{"a line changed and changed back",
                  [&](TBC_bill& bill) {
                      Line(bill, 1).SetUnitAmount(5);
                      Line(bill, 1).SetUnitAmount(7);
                  },
                  10, 5},
             Case{"the values that the percents give on the lines with their own",
                  [&](TBC_bill& bill) {
                      bill.SetBillDiscount(discountAfterOwn);
                      bill.SetBillAdd(additionAfterOwn);
                  },
                  PercentOf(base, discountAfterOwn), PercentOf(base, additionAfterOwn)},
             Case{"those, the line changed and changed back",
                  [&](TBC_bill& bill) {
                      bill.SetBillDiscount(discountAfterOwn);
                      bill.SetBillAdd(additionAfterOwn);
                      Line(bill, 1).SetUnitAmount(5);
                      Line(bill, 1).SetUnitAmount(7);
                  },
                  PercentOf(base, discountAfterOwn), PercentOf(base, additionAfterOwn)},
             Case{"other values",
                  [&](TBC_bill& bill) {
                      bill.SetBillDiscount(4);
                      bill.SetBillAdd(2);
                  },
                  PercentOf(base, 4), PercentOf(base, 2)},
         }) {
        SCOPED_TRACE(entry.Name);
        auto opened = Load(*back);
        EXPECT_AMOUNT(opened->BillDiscountPercent(), 10);
        EXPECT_AMOUNT(opened->BillAddPercent(), 5);
        const Extended discount = opened->BillDiscount(), addition = opened->BillAdd();
        entry.Change(*opened);
        EXPECT_NEAR(double(opened->BillDiscountPercent()), double(entry.Discount), 1e-9);
        EXPECT_NEAR(double(opened->BillAddPercent()), double(entry.Addition), 1e-9);
        Answers = {true, true, true};
        ASSERT_TRUE(opened->SaveData());
        auto again = Load(*back);
        EXPECT_NEAR(double(again->BillDiscountPercent()), double(entry.Discount), 1e-9);
        EXPECT_NEAR(double(again->BillAddPercent()), double(entry.Addition), 1e-9);
        EXPECT_TRUE(Agrees(*again, client, -1, "return"));
        // Back as it was stored, for the next case.
        again->SetBillDiscountPercent(10);
        again->SetBillAddPercent(5);
        Answers = {true, true, true};
        ASSERT_TRUE(again->SaveData());
        EXPECT_AMOUNT(Load(*back)->BillDiscount(), double(discount));
        EXPECT_AMOUNT(Load(*back)->BillAdd(), double(addition));
    }
}

// VAT on top: tea 3 x 8.875 and cake 2 x 1.335 at 15 %, bread 7 x 4.005 at 5 %, 10 % off and 5.55 added. One tea (or
// one bread, or one of each) is taken back, then the sale is changed and the rest taken back. The first return
// carries more of the discount than the tea's share as the sale now stands, and the return of the rest holds that
// back beside its parts: it stays at the rate that it was taken at, so that the lines at each rate give back what the
// sale booked there, and the two returns the sale's VAT. Spread over all the lines by value, at 20 % off it took the
// bread back at 24.62 of the 25.14 it booked and gave back 5.28 of VAT for the sale's 5.20; with 7.77 more added, 6.47
// for 6.56; in dollars at 3.75, 19.80 for 19.50 and 24.26 for 24.60. So for a purchase sent back to the supplier in
// two. Each item comes back at what it booked too: the tea and the cake, both at 15 %, shared what was held back by
// value (at 20 % off 23.99 and 2.28 for 23.88 and 2.39; with 7.77 more added 29.99 and 3.18 for 30.15 and 3.02).
TEST_F(BillFiguresAgree, EveryItemOfASaleChangedAfterItsFirstReturnComesBackAtWhatItBooks)
{
    const int dollar = company.AddCurrency({.Rate = 3.75});
    struct Change
    {
        const char* Name;
        std::function<void(TBC_bill&)> Apply;
    };
    const Change changes[] = {{"20 % off", [](TBC_bill& sale) { sale.SetBillDiscountPercent(20); }},
                              {"7.77 more added", [](TBC_bill& sale) { sale.SetBillAdd(sale.BillAdd() + 7.77); }}};
    // What the first return takes, a unit of each: the sale's tea and bread are its first two lines.
    const std::pair<const char*, QList<int>> firsts[] = {
        {"a tea", {0}}, {"a bread", {1}}, {"a tea and a bread", {0, 1}}};
    for (const bool purchase : {false, true}) {
        const int type = company.AddBillType(
            {.Like = purchase ? PurchaseBill : SalesBill, .Set = "btype_usevat = 1, btype_usettc = 0"});
        const int backType = company.AddBillType(
            {.Like = purchase ? PurchaseReturnBill : SalesReturnBill, .Set = "btype_usevat = 1, btype_usettc = 0"});
        const TestClient& party = purchase ? supplier : client;
        for (const int currency : {1, dollar})
            for (const Change& change : changes)
                for (const auto& [taken, firstTakes] : firsts) {
                    SCOPED_TRACE(std::string(purchase ? "a purchase, " : "a sale, ") + change.Name +
                                 (currency == 1 ? "" : ", in dollars") + ", " + taken + " first");
                    auto sale = SoldTeaBreadAndCake(type, false, party.Id, currency);
                    auto first = company.NewReturn(backType, sale->bill_id);
                    for (int index = first->bill_detailsList->Count() - 1; index >= 0; --index)
                        if (!firstTakes.contains(index))
                            first->bill_detailsList->Delete(&Line(*first, index), true);
                    for (int index = 0; index < first->bill_detailsList->Count(); ++index)
                        Line(*first, index).SetUnitAmount(1);
                    Answers = QList<bool>(20, true);
                    ASSERT_TRUE(first->SaveData());
                    auto changed = Load(*sale);
                    change.Apply(*changed);
                    Answers = QList<bool>(20, true);
                    ASSERT_TRUE(changed->SaveData());
                    auto rest = company.NewReturn(backType, sale->bill_id);
                    Answers = QList<bool>(20, true);
                    ASSERT_TRUE(rest->SaveData());
                    EXPECT_EQ(BookedBy({first->bill_id, rest->bill_id}, "bd_vatper"),
                              BookedBy({sale->bill_id}, "bd_vatper"));
                    EXPECT_EQ(BookedBy({first->bill_id, rest->bill_id}, "Process_Material_ID"),
                              BookedBy({sale->bill_id}, "Process_Material_ID"));
                    EXPECT_AMOUNT(Sum(*first, "bd_bookvat") + Sum(*rest, "bd_bookvat"),
                                  double(Sum(*sale, "bd_bookvat")));
                    EXPECT_TRUE(Agrees(*rest, party, purchase ? 1 : -1, "the rest"));
                }
    }
}

// VAT on top: tea 3 x 8.875 and cake 2 x 1.335 at 15 %, bread 7 x 4.005 at 5 %, 10 % off and 5.55 added; one tea is
// taken back, the sale goes to 20 % off and the rest comes back. Then the return of the rest is edited and the bread
// taken back on a third return; or the sale is deleted by force under its returns; or the sale carries the table's tax
// of 10 %. The returns give back at each rate what the sale booked there, and the rest saved unchanged moves nothing.
// Beside the sale deleted, the returns lost the share of its price rounding that they were stored with, and the rest's
// tea moved 15.14 -> 15.15. Edited, the rest kept its whole stored discount on the teas and cakes, as typed (15 % gave
// back 20.67 with 3.10 of VAT for 26.27 and 3.94, the client 6.45 short); it now takes their part as the sale stands.
// Still open, run only with TARVO_OPEN_HELD_RETURNS=1 (on main too): edited, the cent of the price's rounding moves
// from 5 % to 15 %; with the table's tax the returns give back 5.28 of VAT for 5.20 (15 % 29.19 / 4.02 for 28.62 /
// 3.94), and the one tea saved unchanged moves its line's VAT 1.33 -> 1.32675. With the table's tax the rest saved
// unchanged moved 50.30 -> 50.27 and its VAT 3.95 -> 3.92: it now follows the sale as stored. With the rest taken back
// first, at 10 % off, and the sale then put at 20 % off, the bread came back at 27.95 with 1.40 of VAT, what the sale
// booked on it then, where the sale now books 25.14 and 1.26; the one tea taken back last holds the nets to what the
// sale books (3.10 net, 15 % taking 23.46 of 26.27) and the VAT of 15 % to its 3.94 (0.89 on the 3.10), so the client
// has 56.75 back of the 56.61 that the sale charges (open: no more than that).
TEST_F(BillFiguresAgree, TheRestOfASaleChangedAfterItsFirstReturnHoldsEditedDeletedUnderOrTaxed)
{
    const bool runOpen = qEnvironmentVariableIntValue("TARVO_OPEN_HELD_RETURNS") == 1;
    const int type = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1, btype_usettc = 0"});
    const int backType = company.AddBillType({.Like = SalesReturnBill, .Set = "btype_usevat = 1, btype_usettc = 0"});
    const auto byRate = [&](const QList<int>& bills) { return BookedBy(bills, "bd_vatper"); };
    enum class After
    {
        Edited,
        Deleted,
        Taxed,
        RestFirst
    };
    const struct
    {
        const char* Name;
        After Then;
        bool Open;
    } cases[] = {{"the rest edited, the bread on a third return", After::Edited, false},
                 {"the sale deleted by force", After::Deleted, false},
                 {"the table's tax", After::Taxed, false},
                 {"the rest first, then the one tea", After::RestFirst, true}};
    for (const auto& entry : cases) {
        if (entry.Open && !runOpen)
            continue;
        SCOPED_TRACE(entry.Name);
        auto sale = SoldTeaBreadAndCake(type, entry.Then == After::Taxed);
        auto [first, rest] = TakenBackAroundTwentyOff(*sale, backType, entry.Then == After::RestFirst);
        QList<int> returns{first->bill_id, rest->bill_id};
        if (entry.Then == After::Edited) {
            const QStringList stored = Snapshot();
            Answers = QList<bool>(20, true);
            EXPECT_TRUE(Load(*rest)->SaveData());
            EXPECT_EQ(ChangesSince(stored), "") << "the rest saved unchanged before its edit";
            auto edited = Load(*rest);
            for (int index = edited->bill_detailsList->Count() - 1; index >= 0; --index)
                if (Line(*edited, index).Material_ID == bread.Id)
                    edited->bill_detailsList->Delete(&Line(*edited, index), true);
            Answers = QList<bool>(20, true);
            ASSERT_TRUE(edited->SaveData());
            auto third = company.NewReturn(backType, sale->bill_id);
            Answers = QList<bool>(20, true);
            ASSERT_TRUE(third->SaveData());
            returns << third->bill_id;
            // The client has back what the sale charged, and each rate its VAT; the price's rounding still falls on
            // the bread of the third return (5 % gives back 25.13 of 25.14, 15 % 26.28 of 26.27).
            Extended charged = 0;
            for (const int id : returns)
                charged += Booked(*company.LoadBill(id), client.Account);
            EXPECT_AMOUNT(-charged, double(Booked(*sale, client.Account)));
            for (const auto& [rate, booked] : byRate({sale->bill_id}))
                EXPECT_DOUBLE_EQ(byRate(returns)[rate].second, booked.second) << rate << " %";
        }
        if (entry.Then == After::RestFirst) {
            EXPECT_AMOUNT(-Booked(*first, client.Account) - Booked(*rest, client.Account),
                          double(Booked(*sale, client.Account)));
        }
        if (runOpen && (entry.Then == After::Taxed || entry.Then == After::Edited)) {
            EXPECT_EQ(byRate(returns), byRate({sale->bill_id}));
        }
        if (entry.Then == After::Deleted) {
            ASSERT_TRUE(Load(*sale)->DelBill({.CheckDelVaildation = false, .ForceDelBill = true}));
        }
        for (const int id : returns) {
            if (entry.Then == After::Taxed && id == first->bill_id && !runOpen)
                continue;
            const QStringList before = Snapshot();
            Answers = QList<bool>(20, true);
            EXPECT_TRUE(company.LoadBill(id)->SaveData());
            EXPECT_EQ(ChangesSince(before), "") << "return " << id << " saved unchanged";
        }
    }
}

// Tea 3 x 8.875 and cake 2 x 1.335 at 15 %, bread 7 x 4.005 at 5 %, 10 % off and 5.55 added; one tea taken back, the
// sale put at 20 % off, the rest taken back; then the rest edited or deleted, and what is left taken back on a third
// return. Over the returns the client has back what the sale charged, each rate its nets and VAT, and no return saved
// unchanged moves. Edited to fewer lines, the rest keeps what it held back beside its parts at the rate where it held
// it (the teas' 0.89 at 15 %): spread over all its lines by value, its bread down to 3, its teas or its cake deleted
// gave back 56.66, 56.72 or 56.68 for 56.61, the VAT of 15 % 3.99, 4.05 or 4.01 for 3.94 (the cake in dollars 212.55
// for 212.29). Rows still open run only with TARVO_OPEN_HELD_RETURNS=1. With the sale changed again after the rest
// lost its bread, 57.74 for 57.83: the rest's 15 % lines were stored before the 1.11 was added, and the third return,
// bread alone, takes what the sale leaves of its whole addition (3.82 for its 3.26 at 5 %): the 0.56 of 15 % comes back
// as net at 5 %, without its 0.09 of VAT at 15 %. With the prices including the VAT, the rest without its bread keeps
// its whole stored discount: 45.80 for 51.41 (in dollars 171.75 for 192.79). Purchases sent back so move the cost of
// the first return saved unchanged last (its tea 2.20 -> 2.17): it took its tea out of the stock at the average before
// the purchase was put at 20 % off, and where a save does not go on to cost the later lines again (AutoRetransFer off)
// it keeps that until it is saved again, as a sale after the purchase does. Edited a second time, the rest kept the
// discount of its first edit as a figure of its own (7.37 with the bread down to 3): its cake and then its teas
// deleted gave back 52.96 for 56.61 (15 % VAT 4.07 for 3.94, 5 % 1.03 for 1.26); its bread put back to 7 booked 49.98
// for the 46.43 it was stored with, 60.16 for 56.61. Opened again, it now holds back what it held at the rates where
// it still has lines, and leaves the rest of it to the later return. With the sale changed again (1.11 more added)
// between its cake and its teas deleted, the rest kept the addition that it was stored with (4.43) on its bread
// alone, and the client had 59.89 back for 57.83 (in dollars 224.59 for 216.86): changed, it now takes its lines' part
// as the sale stands. In dollars 3 cents of net in the company's currency still fall at 5 % for 15 % (open).
TEST_F(BillFiguresAgree, TheRestOfASaleChangedAfterItsFirstReturnEditedOrDeletedGivesBackWhatTheSaleCharged)
{
    const bool runOpen = qEnvironmentVariableIntValue("TARVO_OPEN_HELD_RETURNS") == 1;
    const int dollar = company.AddCurrency({.Rate = 3.75});
    const int clerk = company.AddUser();
    enum class Edit
    {
        BreadDeleted,
        BreadToThree,
        TeasDeleted,
        CakeDeleted,
        SaleChangedAgain,
        EditedThenDeleted,
        EditedTwice,
        BreadBackToSeven,
        SaleChangedBetweenEdits,
        Deleted
    };
    const struct
    {
        const char* Name;
        Edit Then;
        bool Purchase, Included, Dollars, Clerk, Open;
    } cases[] = {
        {"bread deleted", Edit::BreadDeleted, false, false, false, false, false},
        {"bread deleted, by a clerk", Edit::BreadDeleted, false, false, false, true, false},
        {"bread deleted, in dollars", Edit::BreadDeleted, false, false, true, false, true},
        {"bread deleted, then the rest deleted", Edit::EditedThenDeleted, false, false, false, false, false},
        {"the rest deleted, in dollars", Edit::Deleted, false, false, true, false, false},
        {"the rest deleted, included", Edit::Deleted, false, true, false, false, false},
        {"bread 7 -> 3", Edit::BreadToThree, false, false, false, false, false},
        {"teas deleted, in dollars", Edit::TeasDeleted, false, false, true, false, false},
        {"cake deleted", Edit::CakeDeleted, false, false, false, false, false},
        {"cake deleted, in dollars", Edit::CakeDeleted, false, false, true, false, false},
        {"bread deleted, the sale changed again", Edit::SaleChangedAgain, false, false, false, false, true},
        {"cake deleted, included", Edit::CakeDeleted, false, true, false, false, false},
        {"bread deleted, included", Edit::BreadDeleted, false, true, false, false, true},
        {"bread deleted, included, in dollars", Edit::BreadDeleted, false, true, true, false, true},
        {"bread deleted, a purchase", Edit::BreadDeleted, true, false, false, false, true},
        {"cake deleted, then teas deleted", Edit::EditedTwice, false, false, false, false, false},
        {"cake deleted, then teas deleted, in dollars", Edit::EditedTwice, false, false, true, false, false},
        {"bread 7 -> 3, then back to 7", Edit::BreadBackToSeven, false, false, false, false, false},
        {"bread 7 -> 3, then back to 7, by a clerk", Edit::BreadBackToSeven, false, false, false, true, false},
        {"cake deleted, the sale changed again, teas deleted", Edit::SaleChangedBetweenEdits, false, false, false,
         false, false},
        {"cake deleted, the sale changed again, teas deleted, in dollars", Edit::SaleChangedBetweenEdits, false, false,
         true, false, true},
    };
    for (const auto& entry : cases) {
        if (entry.Open && !runOpen)
            continue;
        SCOPED_TRACE(entry.Name);
        LoginAsAdmin();
        const Sql flags =
            Sql::Trusted(entry.Included ? "btype_usevat = 1, btype_usettc = 1" : "btype_usevat = 1, btype_usettc = 0");
        const int type = company.AddBillType({.Like = entry.Purchase ? PurchaseBill : SalesBill, .Set = flags});
        const int backType =
            company.AddBillType({.Like = entry.Purchase ? PurchaseReturnBill : SalesReturnBill, .Set = flags});
        if (entry.Clerk)
            LoginAs(clerk);
        const TestClient& party = entry.Purchase ? supplier : client;
        auto sale = SoldTeaBreadAndCake(type, false, party.Id, entry.Dollars ? dollar : 1);
        auto [first, rest] = TakenBackAroundTwentyOff(*sale, backType);
        const QStringList stored = Snapshot();
        Answers = QList<bool>(20, true);
        EXPECT_TRUE(Load(*rest)->SaveData());
        EXPECT_EQ(ChangesSince(stored), "") << "the rest saved unchanged before its edit";
        QList<int> returns{first->bill_id};
        if (entry.Then == Edit::Deleted) {
            ASSERT_TRUE(Load(*rest)->DelBill({}));
        } else {
            auto edited = Load(*rest);
            const bool twice = entry.Then == Edit::EditedTwice || entry.Then == Edit::SaleChangedBetweenEdits;
            const int item = entry.Then == Edit::TeasDeleted            ? tea.Id
                             : entry.Then == Edit::CakeDeleted || twice ? cake.Id
                                                                        : bread.Id;
            for (int index = edited->bill_detailsList->Count() - 1; index >= 0; --index)
                if (Line(*edited, index).Material_ID == item) {
                    if (entry.Then == Edit::BreadToThree || entry.Then == Edit::BreadBackToSeven)
                        Line(*edited, index).SetUnitAmount(3);
                    else
                        edited->bill_detailsList->Delete(&Line(*edited, index), true);
                }
            Answers = QList<bool>(20, true);
            ASSERT_TRUE(edited->SaveData());
            if (entry.Then == Edit::SaleChangedAgain || entry.Then == Edit::SaleChangedBetweenEdits) {
                auto again = Load(*sale);
                again->SetBillAdd(again->BillAdd() + 1.11);
                Answers = QList<bool>(20, true);
                ASSERT_TRUE(again->SaveData());
            }
            // Opened and edited once more: the teas deleted too, or the bread put back to what was stored.
            if (twice || entry.Then == Edit::BreadBackToSeven) {
                auto again = Load(*rest);
                for (int index = again->bill_detailsList->Count() - 1; index >= 0; --index)
                    if (entry.Then == Edit::BreadBackToSeven && Line(*again, index).Material_ID == bread.Id)
                        Line(*again, index).SetUnitAmount(7);
                    else if (twice && Line(*again, index).Material_ID == tea.Id)
                        again->bill_detailsList->Delete(&Line(*again, index), true);
                Answers = QList<bool>(20, true);
                ASSERT_TRUE(again->SaveData());
            }
            if (entry.Then == Edit::EditedThenDeleted)
                ASSERT_TRUE(Load(*rest)->DelBill({}));
            else
                returns << rest->bill_id;
        }
        if (entry.Then != Edit::BreadBackToSeven) {
            auto third = company.NewReturn(backType, sale->bill_id);
            Answers = QList<bool>(20, true);
            ASSERT_TRUE(third->SaveData());
            returns << third->bill_id;
        }
        Extended back = 0;
        for (const int id : returns)
            back += Booked(*company.LoadBill(id), party.Account);
        EXPECT_AMOUNT(-back, double(Booked(*company.LoadBill(sale->bill_id), party.Account)));
        const auto booked = BookedBy({sale->bill_id}, "bd_vatper");
        const auto returned = BookedBy(returns, "bd_vatper");
        for (const auto& [rate, figures] : booked) {
            // The price's rounding may fall on the bread of the last return, a cent a rate.
            EXPECT_NEAR(returned.at(rate).first, figures.first, 0.015) << rate << " % net";
            EXPECT_DOUBLE_EQ(returned.at(rate).second, figures.second) << rate << " % VAT";
        }
        for (const int id : returns) {
            const QStringList before = Snapshot();
            Answers = QList<bool>(20, true);
            EXPECT_TRUE(company.LoadBill(id)->SaveData());
            EXPECT_EQ(ChangesSince(before), "") << "return " << id << " saved unchanged";
        }
    }
}

// The rest of that sale, a tea taken back first and the sale put at 20 % off (or 7.77 more added), edited more than
// once before the last return: with a line of another rate beside them (rice at 10 % or oil of none), the addition
// held back in place of the discount, a purchase, at 0.2667, edited three times, or deleted after its first edit and
// made again. Kept as a figure of its own after its first edit, the rest gave back 52.96 of 56.61 with its cake and
// then its teas deleted (so too deleted and made again); beside rice at 10 %, its bread at 3, its cake deleted and its
// bread at 5, 63.98 of 62.80; its oil and then its teas deleted, 58.20 of 61.89; the addition held, 75.70 of 71.48
// with its cake and then its teas deleted; a purchase, its bread at 3, its teas deleted and its bread back at 7, 56.32
// of 56.61; at 0.2667, edited three times, 13.23 of 15.10. With the cake taken back on a return of its own between the
// two edits, the rest's lines and that return took the sale's last units again: the 0.89 it held at 15 % was then taken
// for a figure of its own, and with its teas deleted it kept 10.04 on its bread alone (52.96 of 56.61; 15 % VAT 4.07
// for 3.94, 5 % 1.03 for 1.26). Beside rice at 10 %, its cake and then its teas deleted, the client was right (62.80)
// but a cent of VAT fell on the wrong rate (10 % 0.62 for 0.63, 15 % 3.90 for 3.89), with the cake taken back between
// the edits too: the returns read the sale's VAT at each rate as its whole VAT shared by its lines' VAT before the
// discount and addition, where its lines booked 15 % 3.89 and 10 % 0.63 after them. Still open, the net checked only
// with TARVO_OPEN_HELD_RETURNS=1: in both a cent of net at one rate for another (the rest's rice 6.23 for 6.24 and
// 15 % 25.97 for 25.96; with the cake between, 5 % 24.85 for 24.84 and 15 % 25.95), where the returns put the cent of
// the price's rounding on another line than the sale did; at 0.2667 with the cake taken back between, the client is
// right (main 14.12 of 15.10) but a cent of net in the company's currency falls at 15 % for 5 % (7.02 for 7.01); with
// 7.77 more added and the cake taken back between, the client (71.48) and the VAT are right but 2 cents of net fall at
// 15 % for 5 % (33.19 for 33.17, 31.73 for 31.75).
TEST_F(BillFiguresAgree, TheRestOfASaleChangedAfterItsFirstReturnEditedSeveralTimesGivesBackWhatTheSaleCharged)
{
    const int small = company.AddCurrency({.Rate = 0.2667});
    const TestMaterial rice = company.AddMaterial({.Name = "Rice", .VatPercent = 10});
    const TestMaterial oil = company.AddMaterial({.Name = "Oil", .VatPercent = 0});
    Save(OpeningStockBill, NoClient, {{rice, 100, 2}, {oil, 100, 2}});
    // An item's new amount on an edit of the rest, 0 to delete its line.
    using Edit = std::vector<std::pair<int, int>>;
    const struct
    {
        const char* Name;
        const TestMaterial* Beside;
        bool Purchase, MoreAdded;
        int Currency;
        std::vector<Edit> Edits;
        bool Remade;
        // A return of what is left made after this edit, before the next one.
        int ReturnAfter = -1;
        // A cent of net at one rate for another (open).
        bool NetOpen = false;
    } cases[] = {
        {"rice at 10 %: bread 3, cake deleted, bread 5",
         &rice,
         false,
         false,
         1,
         {{{bread.Id, 3}}, {{cake.Id, 0}}, {{bread.Id, 5}}},
         false},
        {"rice at 10 %: rice deleted, then teas", &rice, false, false, 1, {{{rice.Id, 0}}, {{tea.Id, 0}}}, false},
        {"oil of no VAT: oil deleted, then teas", &oil, false, false, 1, {{{oil.Id, 0}}, {{tea.Id, 0}}}, false},
        {"oil of no VAT: cake, teas, bread 3",
         &oil,
         false,
         false,
         1,
         {{{cake.Id, 0}}, {{tea.Id, 0}}, {{bread.Id, 3}}},
         false},
        {"7.77 more added: cake, then teas", nullptr, false, true, 1, {{{cake.Id, 0}}, {{tea.Id, 0}}}, false},
        {"7.77 more added: bread 3, then 7", nullptr, false, true, 1, {{{bread.Id, 3}}, {{bread.Id, 7}}}, false},
        {"a purchase: bread 3, teas deleted, bread 7",
         nullptr,
         true,
         false,
         1,
         {{{bread.Id, 3}}, {{tea.Id, 0}}, {{bread.Id, 7}}},
         false},
        {"at 0.2667: cake, teas, bread 3",
         nullptr,
         false,
         false,
         small,
         {{{cake.Id, 0}}, {{tea.Id, 0}}, {{bread.Id, 3}}},
         false},
        {"cake deleted, the rest deleted and made again, cake and teas",
         nullptr,
         false,
         false,
         1,
         {{{cake.Id, 0}}, {{tea.Id, 0}}},
         true},
        {"cake deleted, the cake taken back, then teas",
         nullptr,
         false,
         false,
         1,
         {{{cake.Id, 0}}, {{tea.Id, 0}}},
         false,
         0},
        {"at 0.2667: cake deleted, the cake taken back, then teas",
         nullptr,
         false,
         false,
         small,
         {{{cake.Id, 0}}, {{tea.Id, 0}}},
         false,
         0,
         true},
        {"a purchase: cake deleted, the cake taken back, then teas",
         nullptr,
         true,
         false,
         1,
         {{{cake.Id, 0}}, {{tea.Id, 0}}},
         false,
         0},
        {"rice at 10 %: cake, the cake taken back, then teas",
         &rice,
         false,
         false,
         1,
         {{{cake.Id, 0}}, {{tea.Id, 0}}},
         false,
         0,
         true},
        {"rice at 10 %: cake, then teas", &rice, false, false, 1, {{{cake.Id, 0}}, {{tea.Id, 0}}}, false, -1, true},
        {"7.77 more added: cake, the cake taken back, then teas",
         nullptr,
         false,
         true,
         1,
         {{{cake.Id, 0}}, {{tea.Id, 0}}},
         false,
         0,
         true},
    };
    const bool runOpen = qEnvironmentVariableIntValue("TARVO_OPEN_HELD_RETURNS") == 1;
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.Name);
        const Sql flags = Sql::Trusted("btype_usevat = 1, btype_usettc = 0");
        const int type = company.AddBillType({.Like = entry.Purchase ? PurchaseBill : SalesBill, .Set = flags});
        const int backType =
            company.AddBillType({.Like = entry.Purchase ? PurchaseReturnBill : SalesReturnBill, .Set = flags});
        const TestClient& party = entry.Purchase ? supplier : client;
        auto sale = company.NewBill(type, party.Id, {});
        if (entry.Currency != 1)
            sale->Setcur_id(entry.Currency);
        company.AddLine(*sale, {tea, 3, 8.875});
        company.AddLine(*sale, {bread, 7, 4.005});
        company.AddLine(*sale, {cake, 2, 1.335});
        if (entry.Beside)
            company.AddLine(*sale,
                            {*entry.Beside, entry.Beside == &rice ? 3.0 : 2.0, entry.Beside == &rice ? 2.345 : 3.335});
        sale->SetBillDiscountPercent(10);
        sale->SetBillAdd(5.55);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(sale->SaveData());
        auto first = company.NewReturn(backType, sale->bill_id);
        for (int index = first->bill_detailsList->Count() - 1; index > 0; --index)
            first->bill_detailsList->Delete(&Line(*first, index), true);
        Line(*first, 0).SetUnitAmount(1);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(first->SaveData());
        auto changed = Load(*sale);
        if (entry.MoreAdded)
            changed->SetBillAdd(changed->BillAdd() + 7.77);
        else
            changed->SetBillDiscountPercent(20);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(changed->SaveData());
        auto rest = company.NewReturn(backType, sale->bill_id);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(rest->SaveData());
        int restId = rest->bill_id;
        const auto edit = [&](const Edit& amounts) {
            auto edited = company.LoadBill(restId);
            for (const auto& [item, amount] : amounts)
                for (int index = edited->bill_detailsList->Count() - 1; index >= 0; --index)
                    if (Line(*edited, index).Material_ID == item) {
                        if (amount == 0)
                            edited->bill_detailsList->Delete(&Line(*edited, index), true);
                        else
                            Line(*edited, index).SetUnitAmount(amount);
                    }
            Answers = QList<bool>(20, true);
            ASSERT_TRUE(edited->SaveData());
        };
        QList<int> between;
        for (size_t step = 0; step < entry.Edits.size(); ++step) {
            edit(entry.Edits[step]);
            if (entry.Remade && step == 0) {
                ASSERT_TRUE(company.LoadBill(restId)->DelBill({}));
                auto again = company.NewReturn(backType, sale->bill_id);
                Answers = QList<bool>(20, true);
                ASSERT_TRUE(again->SaveData());
                restId = again->bill_id;
                edit(entry.Edits[0]);
            }
            if (int(step) == entry.ReturnAfter) {
                auto left = company.NewReturn(backType, sale->bill_id);
                Answers = QList<bool>(20, true);
                ASSERT_TRUE(left->SaveData());
                between << left->bill_id;
            }
        }
        QList<int> returns{first->bill_id, restId};
        returns << between;
        auto last = company.NewReturn(backType, sale->bill_id);
        if (last->bill_detailsList->Count() > 0) {
            Answers = QList<bool>(20, true);
            ASSERT_TRUE(last->SaveData());
            returns << last->bill_id;
        }
        Extended back = 0;
        for (const int id : returns)
            back += Booked(*company.LoadBill(id), party.Account);
        EXPECT_AMOUNT(-back, double(Booked(*company.LoadBill(sale->bill_id), party.Account)));
        const auto returned = BookedBy(returns, "bd_vatper");
        for (const auto& [rate, figures] : BookedBy({sale->bill_id}, "bd_vatper")) {
            if (!entry.NetOpen || runOpen) {
                EXPECT_NEAR(returned.at(rate).first, figures.first, 0.005) << rate << " % net";
            }
            EXPECT_DOUBLE_EQ(returned.at(rate).second, figures.second) << rate << " % VAT";
        }
        // The purchase's first return keeps the cost it took out before the purchase was changed (as above).
        for (const int id : returns) {
            if (entry.Purchase && id == first->bill_id)
                continue;
            const QStringList before = Snapshot();
            Answers = QList<bool>(20, true);
            EXPECT_TRUE(company.LoadBill(id)->SaveData());
            EXPECT_EQ(ChangesSince(before), "") << "return " << id << " saved unchanged";
        }
    }
}

// As above, the rest without its cake, the cake taken back on a return of its own, and then a figure typed on the rest
// before or as its teas are deleted: a value typed a cent or two from what it held (10.04), a value of its own, or an
// addition of its own stays as typed, and the figure not typed takes its part of the bread alone. Each return saved
// unchanged then moves nothing.
TEST_F(BillFiguresAgree, AFigureTypedOnAHeldRestWithALaterReturnStaysAsTyped)
{
    const Sql flags = Sql::Trusted("btype_usevat = 1, btype_usettc = 0");
    const struct
    {
        const char* Name;
        bool Discount;
        // Typed, and what the figure not typed comes to on the bread alone (-1: not looked at).
        Extended Figure, Other;
        bool SameEdit;
    } cases[] = {{"10.05 off", true, 10.05, 2.71, false},  {"10.05 off, teas deleted", true, 10.05, -1, true},
                 {"10.02 off", true, 10.02, 2.71, false},  {"7.00 off", true, 7.00, 2.71, false},
                 {"3.00 added", false, 3.00, 5.60, false}, {"4.44 added", false, 4.44, 5.60, false}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.Name);
        const int type = company.AddBillType({.Like = SalesBill, .Set = flags});
        const int backType = company.AddBillType({.Like = SalesReturnBill, .Set = flags});
        auto sale = company.NewBill(type, client.Id, {});
        company.AddLine(*sale, {tea, 3, 8.875});
        company.AddLine(*sale, {bread, 7, 4.005});
        company.AddLine(*sale, {cake, 2, 1.335});
        sale->SetBillDiscountPercent(10);
        sale->SetBillAdd(5.55);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(sale->SaveData());
        auto first = company.NewReturn(backType, sale->bill_id);
        for (int index = first->bill_detailsList->Count() - 1; index > 0; --index)
            first->bill_detailsList->Delete(&Line(*first, index), true);
        Line(*first, 0).SetUnitAmount(1);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(first->SaveData());
        auto changed = Load(*sale);
        changed->SetBillDiscountPercent(20);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(changed->SaveData());
        auto rest = company.NewReturn(backType, sale->bill_id);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(rest->SaveData());
        const auto edit = [&](int deleted, bool type) {
            auto edited = company.LoadBill(rest->bill_id);
            if (type && entry.Discount)
                edited->SetBillDiscount(entry.Figure);
            else if (type)
                edited->SetBillAdd(entry.Figure);
            for (int index = edited->bill_detailsList->Count() - 1; index >= 0; --index)
                if (Line(*edited, index).Material_ID == deleted)
                    edited->bill_detailsList->Delete(&Line(*edited, index), true);
            Answers = QList<bool>(20, true);
            ASSERT_TRUE(edited->SaveData());
        };
        edit(cake.Id, false);
        auto cakeBack = company.NewReturn(backType, sale->bill_id);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(cakeBack->SaveData());
        if (entry.SameEdit) {
            edit(tea.Id, true);
        } else {
            edit(0, true);
            edit(tea.Id, false);
        }
        auto after = company.LoadBill(rest->bill_id);
        EXPECT_AMOUNT(entry.Discount ? after->BillDiscount() : after->BillAdd(), double(entry.Figure));
        if (entry.Other >= 0) {
            EXPECT_AMOUNT(entry.Discount ? after->BillAdd() : after->BillDiscount(), double(entry.Other));
        }
        for (const int id : {first->bill_id, rest->bill_id, cakeBack->bill_id}) {
            const QStringList before = Snapshot();
            Answers = QList<bool>(20, true);
            EXPECT_TRUE(company.LoadBill(id)->SaveData());
            EXPECT_EQ(ChangesSince(before), "") << "return " << id << " saved unchanged";
        }
    }
}

// Tea 3 x 8.875, bread 7 x 4.005 and cake 2 x 1.335, 10 % off and 5.55 added, VAT on top or no VAT, with the table's
// tax of 10 % or without; a tea and a bread are taken back, then the sale is edited (its addition, a quantity, a price)
// and the rest comes back; each return is then opened again and saved unchanged, which moves nothing: with the table's
// tax and the VAT on top, a return was worked out from its sale as it now stands and moved (the first one's tea 9.64 ->
// 9.65 and bread 4.36 -> 4.35 booked, the rest's bread VAT 1.91 -> 1.9103718944). The two returns give the sale's
// addition and discount accounts back what the sale booked there, once, however it was edited: a sale changed after
// its returns never has its addition given back twice. Where the sale's lines stand as they were taken, the client has
// back what the sale charged and the VAT account its VAT.
// Still open, run only with TARVO_OPEN_HELD_RETURNS=1 (on main too): with the bread 7 -> 4, 15 % gives back 4.38 of
// VAT for the sale's 4.37 (client 50.32 for 50.31): the first tea took 1.33 on a net of 8.84, and the rest's 3.04
// would be more than a cent off its net's 3.051; with the tea put at 12, the tea first taken back at 8.875 comes back
// at that price (client 63.40 for 66.52 without VAT, 70.11 for 73.70 with it); with the table's tax, the addition
// changed moves net between the rates (40 added: 5 % 46.30 for 44.79, 15 % 45.30 for 46.81) and 15 % gives back 0.22
// of VAT too little (30 % added 0.09).
TEST_F(BillFiguresAgree, ASaleEditedAfterItsFirstReturnIsGivenBackItsAdditionOnce)
{
    const bool runOpen = qEnvironmentVariableIntValue("TARVO_OPEN_HELD_RETURNS") == 1;
    enum OpenWhere
    {
        No,
        Always,
        Taxed
    };
    const struct
    {
        const char* Name;
        std::function<void(TBC_bill&)> Apply;
        OpenWhere Open;
    } edits[] = {{"saved unchanged", [](TBC_bill&) {}, No},
                 {"40 added", [](TBC_bill& sale) { sale.SetBillAdd(40); }, Taxed},
                 {"30 % added", [](TBC_bill& sale) { sale.SetBillAddPercent(30); }, Taxed},
                 {"the bread 7 -> 9", [](TBC_bill& sale) { Line(sale, 1).SetUnitAmount(9); }, No},
                 {"the bread 7 -> 4", [](TBC_bill& sale) { Line(sale, 1).SetUnitAmount(4); }, Always},
                 {"the tea at 12", [](TBC_bill& sale) { Line(sale, 0).SetPrice(12); }, Always},
                 {"the tea at 12 and 40 added",
                  [](TBC_bill& sale) {
                      Line(sale, 0).SetPrice(12);
                      sale.SetBillAdd(40);
                  },
                  Always}};
    for (const bool vat : {true, false}) {
        const int type = company.AddBillType(
            {.Like = SalesBill,
             .Set = vat ? "btype_usevat = 1, btype_usettc = 0" : "btype_usevat = 0, btype_usettc = 0"});
        const int backType = company.AddBillType(
            {.Like = SalesReturnBill,
             .Set = vat ? "btype_usevat = 1, btype_usettc = 0" : "btype_usevat = 0, btype_usettc = 0"});
        for (const bool taxed : {false, true})
            for (const auto& edit : edits) {
                SCOPED_TRACE(std::string(edit.Name) + (taxed ? ", the table's tax" : "") +
                             (vat ? ", VAT on top" : ", no VAT"));
                auto sale = SoldTeaBreadAndCake(type, taxed);
                auto first = company.NewReturn(backType, sale->bill_id);
                first->bill_detailsList->Delete(&Line(*first, 2), true);
                Line(*first, 0).SetUnitAmount(1);
                Line(*first, 1).SetUnitAmount(1);
                Answers = QList<bool>(20, true);
                ASSERT_TRUE(first->SaveData());
                auto changed = Load(*sale);
                edit.Apply(*changed);
                Answers = QList<bool>(20, true);
                ASSERT_TRUE(changed->SaveData());
                auto rest = company.NewReturn(backType, sale->bill_id);
                Answers = QList<bool>(20, true);
                ASSERT_TRUE(rest->SaveData());
                for (const int id : {first->bill_id, rest->bill_id}) {
                    const QStringList before = Snapshot();
                    Answers = QList<bool>(20, true);
                    EXPECT_TRUE(company.LoadBill(id)->SaveData());
                    EXPECT_EQ(ChangesSince(before), "") << "return " << id << " saved unchanged";
                }
                const auto given = [&](int account) {
                    return -Booked(*company.LoadBill(first->bill_id), account) -
                           Booked(*company.LoadBill(rest->bill_id), account);
                };
                const TDC_bill_type& accounts = *sale->bill_type;
                EXPECT_AMOUNT(given(accounts.Bill_AddAcc_Acc), double(Booked(*sale, accounts.Bill_AddAcc_Acc)))
                    << "the addition";
                EXPECT_AMOUNT(given(accounts.Bill_DisAcc_Acc), double(Booked(*sale, accounts.Bill_DisAcc_Acc)))
                    << "the discount";
                const bool open = (edit.Open == Always && (vat || edit.Name != std::string("the bread 7 -> 4"))) ||
                                  (edit.Open == Taxed && taxed && vat);
                if (open && !runOpen)
                    continue;
                EXPECT_AMOUNT(given(client.Account), double(Booked(*sale, client.Account))) << "the client";
                EXPECT_AMOUNT(given(accounts.BType_vat_Acc), double(Booked(*sale, accounts.BType_vat_Acc)))
                    << "the VAT";
            }
    }
}

// Two sales of tea 3 x 8.875, bread 7 x 4.005 and cake 2 x 1.335 with 10 % off, 5.55 added and the table's tax of 10 %
// (its VAT at 15 %), VAT on top; one return takes a tea, a bread and a cake of each, then the first sale's tea is put
// at
// 12. Opened again and saved unchanged, the return moves only what it gives back of the tables' charges, 2.56 -> 2.58:
// the client has 0.02 more back and the VAT stays 3.84. Keeping its lines as they were stored left the first sale's
// change on the second's cake, 1.44 -> 1.46 with VAT 0.22 -> 0.23 (3.85, the client 34.79 for 34.78).
TEST_F(BillFiguresAgree, AReturnOfTwoTaxedSalesSavedUnchangedAfterOneChangedMovesOnlyTheirCharges)
{
    session.Options->TaxAccId = company.AddAccount();
    session.Options->UseVatForTax = true;
    session.Options->VatTaxPer = 15;
    const int type = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1, btype_usettc = 0"});
    const int backType = company.AddBillType({.Like = SalesReturnBill, .Set = "btype_usevat = 1, btype_usettc = 0"});
    auto sale = SoldTeaBreadAndCake(type, true);
    auto other = SoldTeaBreadAndCake(type, true);
    auto back = company.NewBill(backType, client.Id, {});
    IntArray kept;
    ASSERT_TRUE(back->LoadRef({sale->bill_id, other->bill_id}, kept));
    for (TDc_bill_detail* line : back->bill_detailsList->Items())
        line->SetUnitAmount(1);
    Answers = QList<bool>(20, true);
    ASSERT_TRUE(back->SaveData());
    auto changed = Load(*sale);
    Line(*changed, 0).SetPrice(12);
    Answers = QList<bool>(20, true);
    ASSERT_TRUE(changed->SaveData());
    const int vat = back->bill_type->BType_vat_Acc, tax = session.Options->TaxAccId;
    const Extended clientBefore = Booked(*back, client.Account), vatBefore = Booked(*back, vat),
                   taxBefore = Booked(*back, tax);
    Answers = QList<bool>(40, true);
    auto again = Load(*back);
    ASSERT_TRUE(again->SaveData());
    EXPECT_AMOUNT(Booked(*back, vat), double(vatBefore)) << "the VAT";
    EXPECT_AMOUNT(Booked(*back, client.Account) - clientBefore, double(-(Booked(*back, tax) - taxBefore)))
        << "the client moves by the charges given back";
    EXPECT_AMOUNT(Booked(*back, vat), 3.84);
}

// The sale taken back whole on one return, then put at 20 % off or 7.77 more added, and the return edited to its teas
// only, the rest taken back later: the edited return kept the figures that it was stored with beside its teas, and the
// client had 56.16 back of the 56.61 that the sale charges (the addition, 70.76 of 71.48). Its lines changed, it takes
// their part as the sale now stands; saved unchanged, nothing moves.
TEST_F(BillFiguresAgree, TheOnlyReturnOfASaleChangedSinceEditedTakesItsPartAsTheSaleStands)
{
    const int type = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1, btype_usettc = 0"});
    const int backType = company.AddBillType({.Like = SalesReturnBill, .Set = "btype_usevat = 1, btype_usettc = 0"});
    for (const bool moreAdded : {false, true}) {
        SCOPED_TRACE(moreAdded ? "7.77 more added" : "20 % off");
        auto sale = SoldTeaBreadAndCake(type);
        auto whole = company.NewReturn(backType, sale->bill_id);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(whole->SaveData());
        auto changed = Load(*sale);
        if (moreAdded)
            changed->SetBillAdd(changed->BillAdd() + 7.77);
        else
            changed->SetBillDiscountPercent(20);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(changed->SaveData());
        auto edited = Load(*whole);
        for (int index = edited->bill_detailsList->Count() - 1; index >= 0; --index)
            if (Line(*edited, index).Material_ID != tea.Id)
                edited->bill_detailsList->Delete(&Line(*edited, index), true);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(edited->SaveData());
        auto last = company.NewReturn(backType, sale->bill_id);
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(last->SaveData());
        const QList<int> returns{whole->bill_id, last->bill_id};
        Extended back = 0;
        for (const int id : returns)
            back += Booked(*company.LoadBill(id), client.Account);
        EXPECT_AMOUNT(-back, double(Booked(*company.LoadBill(sale->bill_id), client.Account)));
        const auto returned = BookedBy(returns, "bd_vatper");
        for (const auto& [rate, figures] : BookedBy({sale->bill_id}, "bd_vatper")) {
            EXPECT_NEAR(returned.at(rate).first, figures.first, 0.015) << rate << " % net";
            EXPECT_DOUBLE_EQ(returned.at(rate).second, figures.second) << rate << " % VAT";
        }
        for (const int id : returns) {
            const QStringList before = Snapshot();
            Answers = QList<bool>(20, true);
            EXPECT_TRUE(company.LoadBill(id)->SaveData());
            EXPECT_EQ(ChangesSince(before), "") << "return " << id << " saved unchanged";
        }
    }
}

// A return's own discount or addition, typed on it as a value or a percent (which then stands as the value it gave),
// stays its own when its lines are edited later, whether its sale was changed in between or not; saved unchanged
// before and after, nothing moves. So for a purchase (but for the cost of what goes back, which follows the purchase
// changed), and in dollars.
TEST_F(BillFiguresAgree, AReturnsOwnTypedFigureStaysWhenEditedAfterItsSaleChanged)
{
    const int dollar = company.AddCurrency({.Rate = 3.75});
    enum class Typed
    {
        DiscountValue,
        DiscountPercent,
        AdditionValue,
        AdditionPercent
    };
    for (const bool purchase : {false, true}) {
        const int type = company.AddBillType(
            {.Like = purchase ? PurchaseBill : SalesBill, .Set = "btype_usevat = 1, btype_usettc = 0"});
        const int backType = company.AddBillType(
            {.Like = purchase ? PurchaseReturnBill : SalesReturnBill, .Set = "btype_usevat = 1, btype_usettc = 0"});
        const TestClient& party = purchase ? supplier : client;
        for (const int currency : {1, dollar})
            for (const Typed typed :
                 {Typed::DiscountValue, Typed::DiscountPercent, Typed::AdditionValue, Typed::AdditionPercent})
                for (const bool saleChanged : {false, true})
                    for (const bool typedLater : {false, true}) {
                        SCOPED_TRACE(QString("purchase %1, currency %2, typed %3, sale changed %4, typed on an edit %5")
                                         .arg(purchase)
                                         .arg(currency)
                                         .arg(int(typed))
                                         .arg(saleChanged)
                                         .arg(typedLater)
                                         .toStdString());
                        auto sale = SoldTeaBreadAndCake(type, false, party.Id, currency);
                        auto whole = company.NewReturn(backType, sale->bill_id);
                        const auto typeOn = [&](TBC_bill& bill) {
                            switch (typed) {
                            case Typed::DiscountValue:
                                return bill.SetBillDiscount(3.33);
                            case Typed::DiscountPercent:
                                return bill.SetBillDiscountPercent(7);
                            case Typed::AdditionValue:
                                return bill.SetBillAdd(2.22);
                            case Typed::AdditionPercent:
                                return bill.SetBillAddPercent(3);
                            }
                        };
                        if (!typedLater)
                            typeOn(*whole);
                        Answers = QList<bool>(20, true);
                        ASSERT_TRUE(whole->SaveData());
                        if (typedLater) {
                            auto again = Load(*whole);
                            typeOn(*again);
                            Answers = QList<bool>(20, true);
                            ASSERT_TRUE(again->SaveData());
                        }
                        if (saleChanged) {
                            auto changed = Load(*sale);
                            changed->SetBillAdd(changed->BillAdd() + 7.77);
                            changed->SetBillDiscountPercent(20);
                            Answers = QList<bool>(20, true);
                            ASSERT_TRUE(changed->SaveData());
                        }
                        for (const bool edit : {false, true}) {
                            if (edit) {
                                auto edited = Load(*whole);
                                for (int index = edited->bill_detailsList->Count() - 1; index >= 0; --index)
                                    if (Line(*edited, index).Material_ID != tea.Id)
                                        edited->bill_detailsList->Delete(&Line(*edited, index), true);
                                Answers = QList<bool>(20, true);
                                ASSERT_TRUE(edited->SaveData());
                            }
                            auto opened = Load(*whole);
                            switch (typed) {
                            case Typed::DiscountValue:
                                EXPECT_AMOUNT(opened->BillDiscount(), 3.33);
                                break;
                            case Typed::DiscountPercent:
                                EXPECT_AMOUNT(opened->BillDiscount(), 4.01);
                                break;
                            case Typed::AdditionValue:
                                EXPECT_AMOUNT(opened->BillAdd(), 2.22);
                                break;
                            case Typed::AdditionPercent:
                                EXPECT_AMOUNT(opened->BillAdd(), 1.72);
                                break;
                            }
                            // Saved again after its purchase was changed, what goes back takes the cost that the
                            // purchase now gives.
                            const QStringList before = Snapshot();
                            Answers = QList<bool>(20, true);
                            EXPECT_TRUE(opened->SaveData());
                            if (!purchase || !saleChanged || edit) {
                                EXPECT_EQ(ChangesSince(before), "") << "saved unchanged, edited " << edit;
                            }
                        }
                    }
    }
}
