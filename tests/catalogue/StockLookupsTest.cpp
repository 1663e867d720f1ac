#include "core/Images.h"
#include "core/ReportTable.h"
#include "session/Dc_Functions.h"
#include "support/StockTest.h"

#include <QDir>
#include <QTemporaryDir>

using namespace Template;
using StockLookups = StockTest;

namespace {

IdList Ids(const TQuery& rows)
{
    IdList ids;
    for (const Row& row : rows)
        ids << row[0].AsInteger();
    return ids;
}

}  // namespace

TEST_F(StockLookups, TypeListsFollowTheirFiltersAndTheBranch)
{
    Db.Execute(R"(insert into or_type (Ortype_IO) values (1), (-1); insert into assets (per_level) values (0), (2000);
                  insert into paytype set pt_type = 1; insert into cust_reports set rep_name = 'Mine';
                  insert into bill_references set billref_orginbillid = 3, billref_subbillid = 5)");
    LoginAsAdmin();
    EXPECT_EQ(Ids(stock.GetBilltypesList({.BType_iO = 1, .WorkasResturn = false})), IdList({2, 5, 6}));
    EXPECT_EQ(Ids(stock.GetBilltypesList({{1, 2, 3}, "order by BType_ID desc", false, AnyDirection, {}, true})),
              IdList({3, 1}));
    EXPECT_EQ(Ids(stock.GetSalesBill()), IdList({1, 3}));
    EXPECT_EQ(Ids(stock.GetOrdertypesList({1, 2}, -1)), IdList{2});
    EXPECT_EQ(Ids(stock.GetAssetsList()), IdList{1});
    EXPECT_EQ(Ids(stock.GetPaymentTypes()), IdList{2});
    EXPECT_EQ(Ids(stock.GetSubBillList(ledger.FirstSale)), IdList{ledger.SalesReturn});
    EXPECT_EQ(stock.GetCustomReport(1)["rep_name"].AsString(), "Mine");

    LoginAsAdmin(company.AddBranch({.BillTypes = IdList{SalesBill}}));
    EXPECT_EQ(Ids(stock.GetBilltypesList()), IdList{SalesBill});
}

TEST_F(StockLookups, SmallQuestionsSeeTheirRows)
{
    const auto answers = [&] {
        return IdList{stock.CheckIfThereSn(),
                      stock.CheckIfThereExpireDate(),
                      stock.CheckIfTThereIsBillTypeUseConInv(),
                      stock.CheckIFBillMatsConfermity(3),
                      stock.CheckIFThereIsPaperForOrgin(2, 3),
                      stock.CheckGarsonBranchAccess(1, 0),
                      stock.GetReserveStor().contains(9),
                      stock.get_pack_list(3),
                      stock.GetLastPosPOstedBill(),
                      stock.GetClassDefStor(GeneralClass) == 9,
                      int(stock.GetNewOrderId(4)) - 1};
    };
    EXPECT_EQ(answers(), IdList(11, 0));
    Db.Execute(R"(update material set material_hassn = 'Y', Material_expired_Date = 'Y';
                  update bill_type set BType_continuousinv = 'Y', btype_usestockres = 'Y', btype_stockrestostor = 9 where BType_ID = 1;
                  insert into material_conformity set bill_id = 3; insert into paper_note set pn_orgin = 2, pn_orginid = 3;
                  insert into garcon set garcon_brid = 0; insert into packing_list_bills set pl_id = 1, bill_id = 3;
                  insert into pos_bill_post set pbp_endbillid = 1; update material_class set Material_Class_DefStor = 9;
                  insert into cust_or set Order_Type = 4, Or_tID = 1)");
    EXPECT_EQ(answers(), IdList(11, 1));
    stock.DeleteBillMatsConfirmity(3);
    EXPECT_FALSE(stock.CheckIFBillMatsConfermity(3));

    EXPECT_TRUE(stock.CheckIFReturnBill(ledger.SalesReturn) && !stock.CheckIFReturnBill(ledger.FirstSale));
    EXPECT_EQ(stock.GetBillBillTypeId(ledger.Transfer), TransferBill);
    EXPECT_EQ(stock.GetBillUUid(ledger.Transfer).size(), 36);
    EXPECT_EQ(stock.GetMatUnitId(ledger.Oil), ledger.Piece);

    const int father = company.AddCostCentre();
    const int son = company.AddCostCentre({.Father = father});
    Options().LockMainCC = true;
    EXPECT_TRUE(stock.CheckIfCcIsLocked(father) && !stock.CheckIfCcIsLocked(son));
}

TEST_F(StockLookups, PointOfSaleNumbersAndCashCloses)
{
    Db.Execute("insert into pos_bill (Bill_Type_ID, bill_tid, R_ID) values (1, 41, '6'), (2, 90, '70')");
    EXPECT_EQ(stock.GetNewPOsBillTId(SalesBill, 0), 42);
    EXPECT_EQ(Db.RunSelect(stock.GetNewPOsBillRIdSql(SalesBill, 0, "@next") + "; select @next", 0), 7);
    Db.Execute("insert into tb_close set end_billid = 2");
    EXPECT_FALSE(Db.CheckIfQueryHaveResult(stock.GetNewPOsBillRIdSql(SalesBill, 0)));

    Options().CloseCashBillId = 150;
    Options().CloseCashBondId = 20;
    EXPECT_REFUSED(stock.CheckCashClose({.CurBill_Id = 150}), 0);
    EXPECT_REFUSED(stock.CheckCashClose({.CurBond = 20, .ACheckOPtion = false}), 1367);
    Options().CheckCashClose = true;
    EXPECT_REFUSED(stock.CheckCashClose({.CurBill_Id = 150}), 1367);
    EXPECT_REFUSED(stock.CheckCashClose({.CurBill_Id = 151, .CurBond = 20}), 0);
    EXPECT_REFUSED(stock.CheckCashClose({.AIsPosBill = true, .CurBill_Id = 150}), 0);
    EXPECT_TRUE(stock.CheckIFBillHasStorMoves(ledger.FirstSale, true));
    Options().AutoPostPosBills = false;
    EXPECT_REFUSED(stock.CheckCashClose({.AIsPosBill = true, .CurBill_Id = 150}), 1367);
    EXPECT_FALSE(stock.CheckIFBillHasStorMoves(ledger.FirstSale, true));
}

TEST_F(StockLookups, ListsOfMaterialsHoldMinusOneForNothing)
{
    const int food = company.AddClass();
    const int grain = company.AddClass({.Father = food});
    EXPECT_EQ(stock.GetSubClassForClasslist(QString("%1,%2").arg(food).arg(grain)), IdList({food, grain, grain}));
    EXPECT_EQ(stock.GetClassItemsList(food), IdList{-1});
    EXPECT_EQ(stock.GetItemGruopItems(7), IdList{-1});

    Db.Execute(Sql(R"(insert into material_class_relations set material_id = {}, class_id = {};
                      insert into mat_group_det set mg_ID = 7, mat_ID = {})",
                   rice.Id, grain, rice.Id));
    EXPECT_EQ(stock.GetClassItemsList(food), IdList{rice});
    const auto inGroup = [&](int group) {
        return company.Count("material", "true" + stock.AddMatGroupCondition(group, "Material_id"));
    };
    EXPECT_EQ(IdList({inGroup(0), inGroup(7), inGroup(8)}), IdList({2, 1, 0}));

    const int rye = company.AddClass({.Father = grain});
    const TreeAncestor ofRye = stock.GetSpecificLevelOFMatClassSon(rye, 1);
    EXPECT_EQ(std::pair(ofRye.Id, ofRye.OrginaccLevel), std::pair(grain, 3));
    EXPECT_EQ(stock.GetSpecificLevelOFMatClassSon(grain, 2).Id, grain);
    const int shelf = company.AddStore({.Father = ledger.Van});
    EXPECT_THAT(stock.GetSubStorForStorlist({ledger.Main, ledger.Van}),
                testing::UnorderedElementsAre(ledger.Main, ledger.Van, shelf));
}

TEST_F(StockLookups, TheNearestRowDecidesAllAccounts)
{
    const auto add = [&](int kind, int id, const Sql& accounts) {
        company.Insert("mat_account",
                       Sql("mat_bill_type_id = 1, recordtype = {}, mat_id = {}, {}", kind, id, accounts));
        return stock.Get_Mat_Allaccount(rice, ledger.Van, SalesBill);
    };
    EXPECT_EQ(add(2, ledger.Van, "mat_acc_Storage = 18"), Tmat_accs{.m_accstor = 18});
    EXPECT_EQ(add(1, GeneralClass, "mat_acc_vat = 37"), Tmat_accs{.m_vat = 37});
    EXPECT_EQ(add(0, rice, "mat_acc_mat = 51"), Tmat_accs{.m_acc = 51});
    EXPECT_EQ(stock.Get_Mat_Allaccount(rice, ledger.Van, PurchaseBill), Tmat_accs{});
}

TEST_F(StockLookups, PicturesComeOnlyFromThePictureFolder)
{
    const QTemporaryDir home;
    QDir(home.path()).mkdir("pictures");
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (const char* name : {"outside.jpg", "pictures/100.jpg", "pictures/org_100.jpg", "pictures/200.bmp"})
        ASSERT_TRUE(picture.save(home.filePath(name), "JPG"));
    Options().MPIcPath = home.filePath("pictures");

    EXPECT_EQ(stock.GetMatPicPAth("100", true), home.filePath("pictures/org_100.jpg"));
    EXPECT_EQ(stock.GetMatPicPAth("200", true), home.filePath("pictures/200.jpg"));
    EXPECT_EQ(stock.GetMatPicPAth("../outside"), "");
    const auto width = [&](const char* code) { return stock.LoadMatPic(PictureToJpeg(picture), code).width(); };
    EXPECT_EQ(IdList({width("100"), width("200"), width("300"), width("../outside")}), IdList({4, 4, 0, 0}));
    Options().SAveMPicInDB = true;
    EXPECT_EQ(width("300"), 4);
}

TEST_F(StockLookups, AddressLineAndSideTablesOfAPrintedBill)
{
    Db.Execute(
        R"(insert into client_address (ca_id, ca_fatherid, ca_type, ca_name) values (1, 0, 0, 'Land'), (2, 1, 2, 'Street');
                  insert into installment set Ins_id = 1, Ins_Orgin = 3, Ins_OrginId = 8;
                  insert into installment_details set Ind_Ins_Id = 1, Ind_Value = 1500, Ind_date = '2024-04-01';
                  insert into paper_note set pn_orgin = 2, pn_orginid = 8, pn_number = '77', pn_value = 1500,
                                             pn_MaturityDate = '2024-04-01')");
    EXPECT_EQ(stock.GetClientAddressFull(2), "Land Street");

    TReportTables tables;
    stock.AddBillINstallmentToReport(tables, ledger.BoxSale, 1, 1);
    stock.AddBillPaperNoteToReport(tables, ledger.BoxSale, 1, 1);
    for (int index : {0, 1, 1})
        tables[index].ExecProc(tables[index].TableArray, tables[index].Params);
    const QString value = session.Functions->Format_price_thousand(1500);
    EXPECT_EQ(tables[0].TableArray.mid(2), T2DStringArray({{value, "01/04/2024"}}));
    EXPECT_EQ(tables[1].TableArray.mid(2), T2DStringArray({{"77", value, "01/04/2024"}}));
}
