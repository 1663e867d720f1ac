#include "support/ReportLedger.h"

#include "accounts/papers/GetPaper.h"
#include "accounts/vouchers/Bond.h"
#include "session/Branch.h"
#include "session/writers/UnitWriters.h"
#include "support/Bills.h"
#include "support/Books.h"

namespace {

constexpr int ChequeType = 1;

}  // namespace

ReportLedger::ReportLedger()
{
    Db.Execute(Sql("update bill_type set btype_refbills = {} where BType_ID = {}",
                   IdList{Template::SalesBill}.ToQuotedText(), Template::SalesReturnBill));
    LoginAsAdmin();

    WriteBills();
    Receipt = SaveReceipt(11, Samir, 30);
    Cheque = SaveCheque(12, Samir, 40, 15);
    Payment = SaveReceipt(13, Supplier, -100);
    PaidCheque = SaveCheque(14, Supplier, -200, 18);
    Collect(15, Cheque, 25);
}

void ReportLedger::TrackOilBySerial()
{
    Db.Execute(Sql("update material set material_hassn = 'Y' where Material_id = {}", Oil.Id));
    Db.Execute(Sql("update bill_detail set m_sn = '1001' where Process_Material_ID = {} and Bill_ID in {}", Oil.Id,
                   IdList{FirstPurchase, FirstSale}));
}

void ReportLedger::Reprice(const TestMaterial& material, Extended sellPrice)
{
    UnitRecord unit;
    unit.ReadColumns(Db.Query(Sql("select * from units where Ut_Id = {}", material.Unit())));
    unit.Ut_Sell_Price = sellPrice;
    insup_units(session, Myedit, unit, {.PricesOnly = true, .LogReprice = true, .RepriceOrigin = 2});
    Db.Execute(Sql("update mat_reprice_det set Create_Date = {} where unit_id = {}",
                   March(20).At(DateTime::FromTime(10, 0, 0)), material.Unit()));
}

ReportLedger::~ReportLedger()
{
    ExpectSoundBooks(Db);
}

void ReportLedger::WriteBills()
{
    const auto sale = [&](const TestClient& client, int store, const QList<LineSpec>& lines, int currency = 1) {
        auto bill = company.NewSale(client);
        bill->SetDel_id(client == Samir ? Ali : Omar);
        bill->SetStorId(store);
        bill->Setcur_id(currency);
        for (const LineSpec& line : lines)
            company.AddLine(*bill, line);
        return bill;
    };

    FirstPurchase = SaveBill(1, company.NewPurchase(Supplier, {{Oil, 100, 5}, {Rice, 50, 2}}));

    auto bill = company.NewPurchase(Supplier);
    bill->Setcur_id(Dollar);
    company.AddLine(*bill, {.Material = Oil, .Quantity = 2, .Price = 25, .Unit = 1});
    DollarPurchase = SaveBill(2, std::move(bill));

    Transfer = SaveBill(3, company.NewTransfer(Main, Van, {{Oil, 30, 5}}));

    bill = sale(Samir, Main, {{.Material = Oil, .Quantity = 10, .Price = 10, .Gift = 2}, {Rice, 5, 4}});
    bill->SetBillDiscount(20);
    FirstSale = SaveBill(4, std::move(bill));

    bill = sale(Huda, Van, {{.Material = Oil, .Quantity = 1, .Price = 90, .DiscountPercent = 10, .Unit = 1}});
    bill->SetMovement_Date(March(5));
    bill->PaymentCondition->SetPaymentConditionVal({.pc_count = 5});
    bill->PaymentCondition->MaturityDate = March(10);
    BoxSale = SaveBill(5, std::move(bill));

    bill = sale(Samir, Van, {{Oil, 3, 10}});
    bill->Setpay_type(true);
    CashSale = SaveBill(6, std::move(bill));

    SecondSale = SaveBill(7, sale(Samir, Main, {{Oil, 4, 10}}));

    bill = company.NewReturn(Template::SalesReturnBill, SecondSale);
    for (const auto& line : bill->bill_detailsList->Items())
        line->SetAmount(2);
    SalesReturn = SaveBill(8, std::move(bill));

    bill = sale(Huda, Main, {{Rice, 10, 2}}, Dollar);
    DollarSale = SaveBill(9, std::move(bill));
    Db.Execute(Sql("update bill set bill_tid = 6 where Bill_ID = {}", DollarSale));

    PurchaseReturn = SaveBill(10, company.NewBill(Template::PurchaseReturnBill, Supplier, {{Rice, 5, 2}}));
}

int ReportLedger::SaveBill(int day, TestCompany::Bill bill)
{
    if (bill->Movement_Date().Date() != March(day))
        bill->SetMovement_Date(March(day));
    bill->SaveData();
    EXPECT_GT(bill->bill_id, 0) << "The bill of day " << day << " was not saved";
    return bill->bill_id;
}

int ReportLedger::SaveVoucher(int day, int type, const QList<PostingValues>& lines)
{
    return SaveVoucher(March(day), type, lines, [](TBC_Bond&) {});
}

int ReportLedger::SaveVoucher(DateTime date, int type, const QList<PostingValues>& lines,
                              const std::function<void(TBC_Bond&)>& prepare, bool posted)
{
    TBC_Bond bond(session);
    bond.Clear();
    bond.SetBond_Type_ID(type);
    bond.Bn_Date = date;
    prepare(bond);
    for (const PostingValues& line : lines)
        bond.Acc_moneymovesList.Add(line);
    bond.SaveData({.BnPostType = posted ? BEA_Default : BEA_NotPosted});
    return bond.Bn_Id;
}

int ReportLedger::SaveReceipt(int day, const TestClient& client, Extended value, int delegate)
{
    return SaveVoucher(day, value > 0 ? Template::Receipt : Template::Payment,
                       {{.FMM_Acc_Id = client.Account,
                         .FMM_Val = -value,
                         .FClient_accid = client.AccountLink,
                         .Fmm_RAcc_id = Template::Cash,
                         .Fmm_mm_delid = delegate},
                        {Template::Cash, value}});
}

int ReportLedger::SaveCheque(int day, const TestClient& client, Extended value, int dueDay, int delegate)
{
    TBC_PaperNote note(session);
    note.SetPaperTypeId(ChequeType);
    note.pn_InOut = value > 0 ? PaperNoteRecord::Received : PaperNoteRecord::Paid;
    note.pn_number = QString::number(++FLastChequeNumber);
    note.pn_value = std::abs(value);
    note.pn_releasedate = March(day);
    note.pn_MaturityDate = March(dueDay);
    note.pn_fto_accid = client.Account;
    note.pn_ClientId = client;
    note.pn_Client_accid = client.AccountLink;
    note.pn_brid = session.Branch->br_id;  // as the note's screen sets it
    note.pn_delid = delegate;
    EXPECT_TRUE(note.SaveData());
    return note.pn_id;
}

void ReportLedger::Collect(int day, int noteId, Extended value)
{
    TDC_GetPaper collection(session, {.NoteId = noteId});
    collection.MaturityDate = March(day);
    collection.SetPaymentVal(value);
    EXPECT_TRUE(collection.Save());
}

void ReportLedger::AddTargetsAndOrders()
{
    Db.Execute(Sql(R"(insert into del_target set id = 1, del_id = {}, IS_Del = 'Y';
                      insert into client_target set id = 1, client_id = {}, IS_client = 'Y';
                      insert into driver_target set id = 1, driver_id = {}, is_Driver = 'Y')",
                   Ali, Samir.Id, company.Insert("driver", "driver_name = 'Nabil'")));
    for (const QString prefix : {"del", "client", "driver"}) {
        company.Insert(Sql("{}", Identifier(prefix + "_target_detail")),
                       Sql("{} = 1, mat_type = 2, mat_id = {}", Identifier(prefix + "_target_id"), Grain));
    }
    company.Insert("industry_order",
                   Sql("io_tid = 1, io_date = '2024-03-20', io_Orgin = 1, io_OrginId = {}, io_Client_ID = {}",
                       FirstSale, Samir.Id));
}

AccountLedger::AccountLedger()
{
    using namespace Template;
    Opening =
        SaveVoucher(DateTime::FromDate(2024, 1, 1), OpeningEntry, {{Cash, 1000}, {Capital, -1000}}, [](TBC_Bond&) {});
    NorthRent = SaveVoucher(March(16), JournalEntry, {{.FMM_Acc_Id = Rent, .FMM_Val = 70, .FMM_CC = Shop}, {Cash, -70}},
                            [&](TBC_Bond& bond) { bond.bond_brid = North; });
    Unposted = SaveVoucher(
        March(17), JournalEntry, {{.FMM_Acc_Id = Rent, .FMM_Val = 15, .FMM_CC = Hall}, {Cash, -15}}, [](TBC_Bond&) {},
        false);
}
