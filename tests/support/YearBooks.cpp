#include "support/YearBooks.h"

#include "accounts/vouchers/Bond.h"
#include "catalogue/stock/prices/PriceTypes.h"
#include "support/Bills.h"
#include "support/Books.h"

void KeepStockContinuously(Tconnection& db)
{
    using namespace Template;
    db.Execute(Sql(R"(update bill_type set BType_continuousinv = 'Y', BType_CostPrType = {}
                      where BType_ID in ({}, {});
                      update bill_type set BType_Madeen_Acc = {} where BType_ID = {};
                      update bill_type set BType_Daen_Acc = {} where BType_ID = {})",
                   PriceKind::ActualAverage, SalesBill, SalesReturnBill, Stock, PurchaseBill, Stock,
                   PurchaseReturnBill));
}

YearBooks::YearBooks(Inventory inventory) : Mode(inventory)
{
    using namespace Template;
    SetOption("EnableVat", 1);
    Db.Execute("update bill_type set btype_usevat = 1 where BType_Has_Bond = 1");
    if (Mode == Inventory::Continuous)
        KeepStockContinuously(Db);
    Db.Execute(Sql("update bill_type set btype_refbills = {} where BType_ID = {}", IdList{SalesBill}.ToQuotedText(),
                   SalesReturnBill));
    LoginAsAdmin();

    // The count that closed the year before, written while that year was still open.
    SetOption("accSyear", "2024-12-01");
    OpeningStock = SaveBill(OnDay(12, 31, 2024), company.NewBill(OpeningStockBill, 0, {{Oil, 100, 5}}));
    SetOption("accSyear", "2025-01-01");
    const int stock = Mode == Inventory::Continuous ? Template::Stock : 81;  // Opening goods
    Opening = SaveVoucher(FirstDay, OpeningEntry, {{Cash, 5000}, {stock, 500}, {Capital, -5500}});

    Purchase = SaveBill(OnDay(2, 10), company.NewPurchase(Supplier, {{Oil, 200, 5}, {Rice, 100, 2}, {Bread, 50, 1}}));
    Sale = SaveBill(OnDay(3, 5), company.NewSale(Client, {{Oil, 150, 10}, {Rice, 50, 4}}));
    ExemptSale = SaveBill(OnDay(4, 12), company.NewSale(Client, {{Bread, 40, 3}}));
    auto bill = company.NewReturn(SalesReturnBill, Sale);
    const auto lines = bill->bill_detailsList->Items();
    bill->Delete(*lines.at(1));
    lines.at(0)->SetAmount(10);
    SalesReturn = SaveBill(OnDay(5, 20), std::move(bill));
    PurchaseReturn = SaveBill(OnDay(6, 15), company.NewBill(PurchaseReturnBill, Supplier, {{Rice, 20, 2}}));

    const auto cash = [&](DateTime date, int type, const PostingValues& line) {
        return SaveVoucher(date, type, {line, {.FMM_Acc_Id = Cash, .FMM_Val = -line.FMM_Val}});
    };
    Receipt = cash(OnDay(6, 30), Template::Receipt,
                   {.FMM_Acc_Id = Client.Account, .FMM_Val = -1000, .FClient_accid = Client.AccountLink});
    Payment = cash(OnDay(7, 31), Template::Payment,
                   {.FMM_Acc_Id = Supplier.Account, .FMM_Val = 800, .FClient_accid = Supplier.AccountLink});
    RentPaid = cash(OnDay(8, 31), Template::Payment, {.FMM_Acc_Id = Rent, .FMM_Val = 600, .FMM_CC = Shop});
    CommissionPaid =
        cash(OnDay(9, 30), Template::Payment, {.FMM_Acc_Id = Commissions, .FMM_Val = 300, .FMM_CC = Office});
    OtherIncome = cash(OnDay(10, 15), Template::Receipt, {OtherRevenues, -80});
    ToBank = cash(OnDay(11, 1), JournalEntry, {Bank, 2000});
    VatPaid = SaveVoucher(OnDay(12, 15), JournalEntry, {{VatOnSales, 150}, {VatOnPurchases, -108}, {Cash, -42}});
}

YearBooks::~YearBooks()
{
    ExpectSoundBooks(Db);
}

int YearBooks::SaveBill(DateTime date, TestCompany::Bill bill)
{
    bill->SetMovement_Date(date);
    bill->SaveData();
    EXPECT_GT(bill->bill_id, 0) << "A bill was not saved";
    return bill->bill_id;
}

int YearBooks::SaveVoucher(DateTime date, int type, const QList<PostingValues>& lines)
{
    TBC_Bond bond(session);
    bond.Clear();
    bond.SetBond_Type_ID(type);
    bond.Bn_Date = date;
    for (const PostingValues& line : lines)
        bond.Acc_moneymovesList.Add(line);
    bond.SaveData();
    EXPECT_GT(bond.Bn_Id, 0) << "A voucher was not saved";
    return bond.Bn_Id;
}
