#include "documents/parts/SideRecords.h"

#include "support/SessionTest.h"

namespace {

using SideRecords = SessionTest;

TEST_F(SideRecords, ALineOfGiftsCostsNothingAndTakesTheBillsCostCentre)
{
    const int id = insert_bill_detail(
        session, {.Bill_ID = 4, .Line = {.Acc_Notes = " it's\\ ", .Mat_Gift = 3, .costprice = 9}, .BillCostCentre = 6});
    EXPECT_EQ(
        company.Count("bill_detail", Sql(R"(Bill_Detail_ID = {} and costprice = 0 and bd_ccid = 6 and mat_col is null
                                                  and Bill_DelivTime is null and binary Acc_Notes = {})",
                                         id, QString(" it's\\ "))),
        1);
}

TEST_F(SideRecords, EditsKeepTheirRowAndAClosingTime)
{
    AddTbInfoRec table{.TaxPer = 5, .tb_Closedt = DateTime::FromDate(2024, 3, 1)};
    table.Addtb_id = insert_add_tb(session, 4, table, Now());
    table.TaxPer = 6;
    table.tb_Closedt = {};
    update_add_tb(session, table);
    EXPECT_EQ(company.Count("add_tb", "Bill_id = 4 and bill_tax = 6 and tb_Closedt = '2024-03-01'"), 1);

    TDelivryRec delivery;
    delivery.bdel_id = insup_bill_Delivery(session, Myedit, 4, delivery);
    EXPECT_EQ(insup_bill_Delivery(session, Myedit, 4, delivery), delivery.bdel_id);
    EXPECT_NE(insup_bill_Delivery(session, MyInsert, 5, delivery), delivery.bdel_id);

    EXPECT_EQ(insup_hotel_operation(session, MyInsert, {}), 0);
    const int charge = insup_hotel_operation(session, MyInsert, {.ho_value = 20});
    insup_hotel_operation(session, Myedit, {.ho_id = charge, .ho_value = 25});
    EXPECT_EQ(Db.RunSelect("select sum(ho_value) from hotel_operation", 0), 25);
}

TEST_F(SideRecords, PointOfSaleStatementsJoinIntoOneScript)
{
    const Sql bill = "@lastbillid";
    Db.Execute("set @lastbillid = 9;" + insert_pos_add_tb(bill, {}, Now()) +
               insup_pos_bill_Delivery(MyInsert, bill, {}) +
               insup_pos_bill_addmmdetails(MyInsert, bill, {.bamm_id = 3, .bamm_note = "a; b"}));
    EXPECT_EQ(company.Count("pos_add_tb", "Bill_id = 9 and tb_Closedt is null"), 1);
    EXPECT_EQ(company.Count("pos_bill_Delivery", "bdel_Billid = 9 and Bdel_Delivereddatetime is null"), 1);
    EXPECT_EQ(company.Count("pos_bill_addmmdetails", "bamm_bill_id = 9 and bamm_note = 'a; b'"), 1);
}

}  // namespace
