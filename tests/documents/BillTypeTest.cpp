#include "documents/BillType.h"

#include "support/SessionTest.h"

namespace {

class BillTypes : public SessionTest
{
protected:
    TDC_bill_type Load(int id, bool forBill = false)
    {
        TDC_bill_type type(session);
        type.LoadBillType(id, forBill);
        return type;
    }
};

TEST_F(BillTypes, ASavedTypeLoadsAgainWithoutWhatItsKindCannotHave)
{
    TDC_bill_type type(session);
    type.BType_Name = " O'Neil's orders ";
    type.BType_iO = BillDirection::In;
    type.BType_Has_Bond = false;
    type.BType_exchange = type.BType_RefAutoLink = type.BType_SendEmail = true;
    type.BillRoundValue = 0.25;
    type.PaymentCondition.pc_count = 30;
    EXPECT_REFUSED(type.SaveData(MyInsert), 12002);
    type.BType_EmailReceivers = " ";
    EXPECT_REFUSED(type.SaveData(MyInsert), 12001);
    type.BType_SendEmail = false;
    ASSERT_TRUE(type.SaveData(MyInsert));
    company.Insert("bill_account", Sql("bill_type_id = {}, acc_id = 43", type.BType_ID));

    const TDC_bill_type stored = Load(type.BType_ID);
    EXPECT_EQ(stored.Display_Name, "O'Neil's orders");
    EXPECT_FALSE(stored.BType_Has_Bond || stored.BType_exchange || stored.BType_RefAutoLink);
    EXPECT_EQ(stored.BillRoundValue, 0.25);
    EXPECT_EQ(stored.BType_FCol, type.BType_FCol);
    EXPECT_EQ(stored.PaymentCondition.pc_count, 30);
    EXPECT_EQ(stored.btype_uuid.size(), 36);
    ASSERT_EQ(stored.bill_accounts.size(), 1);
    EXPECT_EQ(stored.bill_accounts[0].acc_id, 43);
    EXPECT_EQ(Load(999).BType_ID, 0);
}

TEST_F(BillTypes, ForABillItFitsTheCompanyAndTheUser)
{
    const int id = company.AddBillType({.Set = R"(BType_iO = 0, btype_usevat = 'Y', btype_usestockres = 'Y',
                                                  btype_stockresfrmstor = 7, btype_refbills = '"1"', BType_refmultiref = 'Y')"});
    company.Insert("pos", "Out_Bill = 1");
    const int clerk = company.AddUser();
    company.DenyDocumentRights(clerk, 1, id, {14});
    SetOption("EnableVat", 0);
    SetOption("AutoPostPosBills", 0);
    LoginAs(clerk);

    const TDC_bill_type plain = Load(id), fitted = Load(id, true);
    EXPECT_EQ(plain.BType_iO, BillDirection::Transfer);
    EXPECT_TRUE(plain.btype_usevat && plain.AllowAmountChangePermssion && plain.BType_refmultiref);
    EXPECT_TRUE(fitted.IsOutBill() && fitted.ISXchange() && fitted.BType_RefShowPosBills);
    EXPECT_FALSE(fitted.btype_usevat || fitted.AllowAmountChangePermssion || fitted.BType_refmultiref);
    EXPECT_EQ(fitted.BType_Def_Store, 7);
    EXPECT_TRUE(Load(1).HaveSubBills());
    EXPECT_FALSE(Load(2).HaveSubBills());
}

TEST_F(BillTypes, ANumberingGroupTakesItsMembersFromTheirOldGroups)
{
    Db.Execute(
        R"(update bill_type set btype_billnumberingtype = '"2","3"', BType_startbillid = 500 where BType_ID in (2, 3))");
    TDC_bill_type type = Load(5);
    type.btype_billnumberingtype = "1) or (1";
    EXPECT_ANY_THROW(type.SaveData(Myedit));
    EXPECT_EQ(Load(5).btype_billnumberingtype, "");

    type.btype_billnumberingtype = R"("2")";
    type.SaveData(Myedit);
    EXPECT_EQ(company.Count("bill_type", R"(btype_billnumberingtype = '"2","5"' and BType_startbillid = 500)"), 2);
    EXPECT_EQ(Load(3).btype_billnumberingtype, "");

    type.btype_billnumberingtype.clear();
    type.SaveData(Myedit);
    EXPECT_EQ(company.Count("bill_type", "btype_billnumberingtype <> ''"), 0);
}

}  // namespace
