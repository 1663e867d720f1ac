// The fixture of tests that save bills: two materials, a client and a supplier. It ends with the check of the books.
#pragma once

#include "support/Bills.h"
#include "support/Books.h"

// The percents of a bill's own discount and addition that a test typed, with the values that they gave. A percent
// that was typed stands, and so does its value, until the goods change or its value is typed: where the prices
// include the VAT, the VAT of the other entry moves the lines without it, and neither follows that.
struct TypedPercents
{
    struct Typed
    {
        Extended Percent;
        Extended Value;
    };
    std::optional<Typed> Discount, Addition;

    // After a percent was typed: what the bill took of it.
    void PercentTyped(const TBC_bill& bill, bool discount);
    void ValueTyped(bool discount) { (discount ? Discount : Addition).reset(); }
    void GoodsChanged() { Discount = Addition = {}; }
    // Each value is its percent of the lines, unless it is the percent that was typed with the value that it gave.
    // No percent of no lines is anything but nothing, and the lines are never less.
    void ExpectAgree(const TBC_bill& bill, const std::string& when = {}) const;
};

class TBC_PaperNote;

// All that bills leave in the books, a text for each row, without the keys and stamps that every save renews.
QStringList BooksSnapshot(Tconnection& db);
// The rows of `before` that are not in `after` ("-") and those of `after` that are not in `before` ("+").
std::string RowChanges(const QStringList& before, QStringList after);

// A cheque of 1000 that the client gives, not yet saved.
std::shared_ptr<TBC_PaperNote> NewCheque(Tu_session& session, const TestClient& client);

class SavedBillTest : public SessionTest
{
protected:
    using Bill = TestCompany::Bill;
    static constexpr int NoClient = 0;

    // A sale beyond the stock passes without a question.
    SavedBillTest() { SetOption("AlertNegSell", 0); }
    void TearDown() override;

    // 100 of oil at 10 and 50 of rice at 6, as opening stock.
    void BuyStock();
    Bill Save(int type, int party, const QList<LineSpec>& lines);
    Bill Load(const TBC_bill& bill) { return company.LoadBill(bill.bill_id); }
    // A new bill with what is still open of the origin.
    Bill From(int type, const TBC_bill& origin);

    static TDc_bill_detail& Line(const TBC_bill& bill, int index) { return bill.bill_detailsList->GetItem(index); }
    QList<TestPosting> Postings(const TBC_bill& bill) { return company.Postings(bill.Bill_Bonds_ID); }
    // The stored cost of the bill's line of that material.
    Extended Cost(const TBC_bill& bill, int material);
    QStringList Snapshot() { return BooksSnapshot(Db); }
    // The rows that have gone ("-") and come ("+") since then.
    std::string ChangesSince(const QStringList& before) { return RowChanges(before, Snapshot()); }

    const TestMaterial oil = company.AddMaterial({.Name = "Oil"});
    const TestMaterial rice = company.AddMaterial({.Name = "Rice"});
    const TestClient client = company.AddClient();
    const TestClient supplier = company.AddClient({.IsSupplier = true});
};
