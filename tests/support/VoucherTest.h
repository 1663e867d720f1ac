// The fixture of the tests of vouchers, settlements and paper notes. Each of them ends with the check of the books.
#pragma once

#include "accounts/vouchers/Bond.h"
#include "accounts/vouchers/BondRelations.h"
#include "support/Books.h"
#include "support/SessionTest.h"

class VoucherTest : public SessionTest
{
protected:
    // Its financial year is that of the day on which the tests run, 15 December 2026.
    VoucherTest() { LoginAsAdmin(); }
    ~VoucherTest() override { ExpectSoundBooks(Db); }

    static DateTime Day(int month, int day) { return DateTime::FromDate(2026, month, day); }

    // Not saved yet.
    std::unique_ptr<TBC_Bond> NewVoucher(const QList<PostingValues>& lines, int type = Template::JournalEntry)
    {
        auto bond = std::make_unique<TBC_Bond>(session);
        bond->Clear();
        bond->SetBond_Type_ID(type);
        for (const PostingValues& line : lines)
            bond->Acc_moneymovesList.Add(line);
        return bond;
    }

    // The client's line comes first.
    std::unique_ptr<TBC_Bond> NewReceipt(Extended value, DateTime date = Today())
    {
        auto bond = NewVoucher({{.FMM_Acc_Id = client.Account, .FMM_Val = -value, .FClient_accid = client.AccountLink},
                                {Template::Cash, value}},
                               Template::Receipt);
        bond->Bn_Date = date;
        return bond;
    }

    // The voucher of a credit bill, with as much of the bill's row as settlements read. A return has a value below 0.
    std::unique_ptr<TBC_Bond> NewBillVoucher(Extended value, DateTime date = Today())
    {
        auto bond = NewReceipt(-value, date);
        bond->SetBond_Type_ID(Template::JournalEntry);
        bond->Acc_moneymovesList.GetItem(1).FMM_Acc_Id = Template::Sales;
        bond->Bn_Orgin2 = VoucherOrigin::Bill;
        bond->bn_extref1 = value > 0 ? Template::SalesBill : Template::SalesReturnBill;
        bond->Bn_OrginId = company.Insert(
            "bill",
            Sql("Bill_Type_ID = {}, total = {}, Movement_Date = {}, Client_AccId = {}, bill_tid = {}, bill_uuid = uuid()",
                bond->bn_extref1, std::abs(value), DateToSql(date), client.AccountLink, company.Count("bill") + 1));
        return bond;
    }

    static std::unique_ptr<TBC_Bond> Saved(std::unique_ptr<TBC_Bond> bond, const VoucherSave& save = {})
    {
        bond->SaveData(save);
        return bond;
    }

    std::unique_ptr<TBC_Bond> Loaded(int bondId)
    {
        auto bond = std::make_unique<TBC_Bond>(session);
        EXPECT_TRUE(bond->LoadBond(bondId));
        return bond;
    }

    SettlementAccount ClientAccount() const { return {client.Account, client.AccountLink}; }
    Extended OpenValue(const TDC_Bond& bond)
    {
        return TDC_BondReleations::GetRemainValOfbond(session, bond.Bn_Id, ClientAccount(), bond.Bn_Date);
    }

    // A currency of rate 4 that stands at 3 in March.
    int AddDollar()
    {
        const int dollar = company.AddCurrency({.Rate = 4});
        Db.Execute(Sql(R"(delete from currency_bulletin where cb_curid = {};
                          insert into currency_bulletin values ({}, {}, {}, 3))",
                       dollar, dollar, DateToSql(Day(3, 1)), DateToSql(Day(3, 31))));
        return dollar;
    }

    FixedClock Clock{Day(12, 15).At(DateTime::FromTime(10, 0))};
    const TestClient client = company.AddClient({.Name = "Samir"});
};
