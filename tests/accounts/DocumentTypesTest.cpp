// Voucher types, paper-note types and operation types, and the small rows that have no class of their own.
#include "accounts/AccountProcedures.h"
#include "accounts/types/BondType.h"
#include "accounts/types/OperationType.h"
#include "accounts/types/PaperNoteType.h"
#include "support/SessionTest.h"

using DocumentTypes = SessionTest;

TEST_F(DocumentTypes, BondTypeRules)
{
    const std::pair<std::function<void(TDC_bond_type&)>, int> cases[] = {
        {[](auto&) {}, 0},
        {[](auto& type) { type.bn_defacc = 0; }, 1600},
        {[](auto& type) { type.bn_name = " "; }, 1601},
        {[](auto& type) { type.bn_name = "Payment"; }, 1601},
        {[](auto& type) { type.Bntype_io = 0; }, 1602},
        {[](auto& type) { type.Bntype_idformat = " yyMMdd## "; }, 0},
        {[](auto& type) { type.Bntype_idformat = "MMYY##"; }, 1604},
        {[](auto& type) { type.Bntype_idformat = "YY#MM"; }, 1604},
        {[](auto& type) { type.Bntype_MultiPayments = true, type.WorkAsclientpayment = false; }, 1605},
        {[](auto& type) { type.Bntype_ShowPN = true; }, 1606},
    };
    for (const auto& row : cases) {
        TDC_bond_type type(session);
        type.LoadBondType(Template::Receipt);
        row.first(type);
        EXPECT_REFUSED(type.CheckData(), row.second) << "case " << &row - cases;
    }
}

TEST_F(DocumentTypes, ABondTypeIsCopiedAndLoadedWithWhatItsVouchersCanUse)
{
    TDC_bond_type type(session);
    type.LoadBondType(Template::Receipt);
    type.InitFOrRepeatBondType();
    type.bn_name = "Van receipt";
    type.bn_color1 = TDC_bond_type::WindowColour;
    type.bn_startbnid = 5'000'000'000;
    type.bn_usevat = type.Bntype_ShowPN = true;
    type.bn_vat_Acc = Template::VatOnSales;
    type.Bntype_Pntid = Template::Cheque;
    const int id = type.GetNewTypeId();
    ASSERT_TRUE(type.SaveData());

    type.LoadBondType(id, true);
    EXPECT_EQ(std::tuple(type.bn_startbnid, type.bn_color1, type.Bntype_ShowPN, type.bn_usevat),
              std::tuple(5'000'000'000, TDC_bond_type::WindowColour, true, false));
    SetOption("EnableVat", 1);
    type.LoadBondType(id, true);
    EXPECT_TRUE(type.bn_usevat);

    type.WorkAsDailyBn = true;
    type.SaveData();
    type.LoadBondType(id);
    EXPECT_FALSE(type.IsPaymentBond() || type.WorkAsclientpayment || type.Bntype_ShowPN || type.Bntype_Pntid);
}

TEST_F(DocumentTypes, OnlyAStoredAndUnusedBondTypeIsDeleted)
{
    TDC_bond_type type(session);
    EXPECT_FALSE(type.Delete());
    company.Insert("acc_bonds", "Bn_Type = 1, Bond_Type_ID = 1");
    type.LoadBondType(Template::Receipt);
    EXPECT_REFUSED(type.Delete(), 1603);
    type.LoadBondType(Template::Payment);
    EXPECT_TRUE(type.Delete());
    EXPECT_FALSE(type.IsEditMode());
    EXPECT_EQ(Db.SelectIds("select bn_typeid from bond_type order by 1"), (IdList{0, 1, 3, 4}));
}

TEST_F(DocumentTypes, PaperNoteTypes)
{
    TBC_PaperNoteType type(session);
    EXPECT_REFUSED(type.LoadPaperType(99), 3000);
    type.pnt_type = 3;
    EXPECT_REFUSED(type.SaveData(), 3001);
    type.pnt_type = PaperUse::Both;
    EXPECT_REFUSED(type.SaveData(), 3002);
    type.pnt_recacc = Template::NotesReceivable;
    EXPECT_REFUSED(type.SaveData(), 3003);
    type.pnt_type = PaperUse::Received;
    EXPECT_REFUSED(type.SaveData(), 3004);
    type.pnt_name = "Draft";
    type.SaveData();

    const QString uuid = std::exchange(type.paper_notetype_uuid, "another");
    type.pnt_genbn = false;
    type.SaveData();
    type.LoadPaperType(type.pnt_id);
    EXPECT_EQ(std::tuple(type.Display_Name, type.pnt_genbn, type.paper_notetype_uuid),
              std::tuple("Draft", false, uuid));
    type.pnt_id = 0;
    EXPECT_REFUSED(type.SaveData(), 3006);
}

TEST_F(DocumentTypes, OperationTypes)
{
    TDC_OperationType type(session);
    EXPECT_REFUSED(type.CheckData(), 1460);
    type.Pnop_name = "Endorsement";
    type.Pnop_direction = -1;
    type.SaveData();
    TDC_OperationType other(session);
    other.Pnop_name = type.Pnop_name;
    EXPECT_REFUSED(other.CheckData(), 1461);
    ASSERT_TRUE(other.loadRecord(type.Pnop_id()));
    EXPECT_TRUE(other.CheckData() && other.Pnop_direction == -1);

    company.Insert("acc_bonds", Sql("Bn_Orgin2 = 75, bn_extref1 = {}", type.Pnop_id()));
    EXPECT_REFUSED(type.deleteReocrd(), 1462);
    Db.Execute("delete from acc_bonds");
    EXPECT_TRUE(type.deleteReocrd());
    EXPECT_FALSE(other.loadRecord(other.Pnop_id()));
    type.loadRecord(TDC_OperationType::Collection);
    EXPECT_REFUSED(type.deleteReocrd(), 1462);
}

TEST_F(DocumentTypes, RoutinesWithoutASession)
{
    InsertBillPaymentDet(Db, {.bp_bill_id = 4, .bp_val = 12.25, .bp_cardowner = "O'Neil"});
    EXPECT_EQ(company.Count("bill_paymentsdet", "bp_val = 12.25 and bp_expdate is null"), 1);

    const int task = InsUpPosTaskMenu(Db, {.taskid = 4, .task_color = GetDefaultTaskColor(4, 1)});
    InsUpPosTaskMenu(Db, {.id = task, .taskid = 5});
    EXPECT_EQ(company.Count("pos_taskmenu", "taskid = 5 and task_color = 32768"), 1);

    Db.Execute("update acc_account set acc_domain = ''");
    RebuildAccountDomains(Db, true);
    EXPECT_EQ(company.Count("acc_account", "acc_domain = '10.15.16'"), 1);
    EXPECT_EQ(GetBondConformityCount(Db, 1), 0);
}
