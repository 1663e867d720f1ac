#include "session/DC_user_Unit.h"
#include "session/writers/BillDeletes.h"
#include "session/writers/CostCentreWriter.h"
#include "session/writers/LogWriters.h"
#include "session/writers/ModifierWriters.h"
#include "session/writers/PointsWriters.h"
#include "session/writers/VisitWriters.h"
#include "support/SessionTest.h"
#include "support/StockLedger.h"

namespace {

using RecordWriters = SessionTest;

TEST_F(RecordWriters, AnUpdateOfAVisitKeepsItsUuid)
{
    VisitRow visit{.cli_id = 4, .vst_indate = DateTime::FromDate(2025, 5, 6).AddMinutes(90), .vst_uuid = "v-1"};
    visit.vst_id = insup_tarvo_visits(session, visit);
    visit.vst_note = " it's \\ ";
    visit.vst_uuid = "other";
    EXPECT_EQ(insup_tarvo_visits(session, visit), visit.vst_id);
    const int event = insup_tarvo_events(session, {.vst_id = visit.vst_id});
    insup_tarvo_events(session, {.eve_id = event, .vst_id = visit.vst_id, .eve_orgin_Id = 9});

    EXPECT_EQ(Db.SelectTexts(R"(select concat_ws('|', vst_uuid, vst_indate, vst_note, eve_orgin_Id)
                                from tarvo_visits left join tarvo_events using (vst_id))"),
              QStringList({"v-1|2025-05-06 01:30:00|it's \\|9"}));
}

TEST_F(RecordWriters, ModifierRowsJoinUp)
{
    const int set = insup_modifiertemplate(Db, {.Name = "Pizza", .Uuid = NewUuid});
    const int group = insup_modifiergroup(Db, {.TemplateId = set, .Name = "Crust"});
    const int question = insup_modifiertemplatequestion(Db, {.TemplateId = set, .Name = "Which?"});
    const int thin = insup_modifier(Db, {.GroupId = group, .Price = 1.5, .Name = "Thin"});
    insup_modifierquestion(Db, {.ModifierId = thin, .QuestionId = question, .Price = 0.25});
    insup_modifiergroup(Db, {group, set, 1, "Base"});

    EXPECT_EQ(company.Count(R"(modifiertemplate
                               join modifiergroup on modifiergroup_template_id = modifiertemplate_id
                               join modifier on modifier_group_id = modifiergroup_id
                               join modifierquestion using (modifier_id)
                               join modifiertemplatequestion using (modifiertemplatequestion_id))",
                            "length(modifiertemplate_uuid) = 36 and modifiergroup_name = 'Base' "
                            "and modifier_price + modifierquestion_price = 1.75"),
              1);
}

TEST_F(RecordWriters, CardsAreLoggedUnderTheirOwnUuid)
{
    const int client = company.AddClient({.Set = "client_uuid = 'c'"});
    LogClientTransaction(session, {client, MyInsert});
    LogMaterialTransaction(session, {company.AddMaterial({.Set = "material_uuid = 'm'"}), Myedit});
    LogMatClassTransaction(session, {company.AddClass({.Set = "material_class_uuid = 'k'"}), Myedit});
    LogPaymentConditionTransaction(session, {company.Insert("payment_conditions", "pc_uuid = 'p'"), Myedit});
    LogClientTransaction(session, {999, MyDel, "gone"});
    LogClientTransaction(session, {0, MyInsert});
    LogClientTransaction(session, {client, Myedit, {}, {.AddToPtpLog = false}});

    EXPECT_EQ(Db.SelectTexts("select concat(tran_orgin, tran_uuid, tran_type) from transactions_log order by trlg_id"),
              QStringList({"7c1", "5m2", "13k2", "12p2", "7gone3"}));
}

TEST_F(RecordWriters, AMovedCostCentreIsCountedByItsNewFather)
{
    const int north = company.AddCostCentre(), south = company.AddCostCentre();
    LoginAs(company.AddUser({.CostCentres = {north}}));
    const int van = insup_acc_costcenter(session, {.CC_Name = "Van", .cc_Fatherid = north});
    EXPECT_EQ(session.user->Perm_CcCard, IdList({north, van}));
    EXPECT_EQ(Db.SelectIds("select CC_Id from acc_costcenter where cc_Sons = 1"), IdList({north}));

    insup_acc_costcenter(session, {.CC_Id = van, .CC_Name = "Van", .cc_Fatherid = south});
    EXPECT_EQ(Db.SelectIds("select CC_Id from acc_costcenter where cc_Sons != 0"), IdList({south}));
}

TEST_F(RecordWriters, ASaleEarnsPointsAndAReturnGivesThemBack)
{
    SetOption("pointperofbill", "0.01");
    SetOption("PointPerOfGift", "0.5");
    AddBillClientPoints(session, {.ClientId = 1, .Direction = -1, .BillValue = 1000});
    SetOption("GroupPointasPerOfBill", 1);
    SetOption("SpendPointasPerOfBill", 1);
    AddBillClientPoints(session, {.ClientId = 0, .Points = 3});
    AddBillClientPoints(session, {.ClientId = 1, .Points = 3, .Direction = -1, .BillValue = 1000, .SpendValue = 8});
    AddBillClientPoints(session, {.ClientId = 1, .Origin = 4, .Direction = 1, .BillValue = 200});

    EXPECT_EQ(Db.SelectTexts("select Point_Num from client_points order by Client_PointId"), QStringList({"9", "-2"}));
    EXPECT_EQ(company.Count("transactions_log join client_points on cp_uuid = tran_uuid", "tran_orgin = 17"), 1);
}

TEST_F(RecordWriters, ABillsSideRowsGoAndThoseOfOthersStay)
{
    const struct
    {
        void (*Delete)(Tu_session&, int);
        Sql Table;
        Sql Column;
    } cases[] = {
        {Del_bill_Delivery, "bill_delivery", "bdel_Billid"},
        {Del_bill_paymentsdet, "bill_paymentsdet", "bp_bill_id"},
        {Del_pos_bill_Delivery, "pos_bill_delivery", "bdel_Billid"},
        {Del_pos_bill_addmmdetails, "pos_bill_addmmdetails", "bamm_bill_id"},
        {Del_pos_bill_paymentsdet, "pos_bill_paymentsdet", "bp_bill_id"},
    };
    for (const auto& [remove, table, column] : cases) {
        Db.Execute(Sql("insert into {} ({}) values (1), (2)", table, column));
        remove(session, 1);
        EXPECT_EQ(Db.SelectIds(Sql("select {} from {}", column, table)), IdList({2}));
    }

    Db.Execute(R"(insert into packing_list values (5); insert into packing_list_details values (5);
                  insert into packing_list_bills values (5, 1))");
    EXPECT_FALSE(Del_PackingLists(session, 0, 2));
    EXPECT_TRUE(Del_PackingLists(session, 0, 1));
    EXPECT_EQ(
        company.Count("packing_list") + company.Count("packing_list_details") + company.Count("packing_list_bills"), 0);
}

class StockReversals : public SessionTest
{
protected:
    // on hand, in, out, value in, value out, statistic
    QString Balance(int store)
    {
        const TQuery sums = Db.Query(Sql(R"(select sum(mat_amount), sum(mat_inamount), sum(mat_outamount),
                                                   sum(mat_intotalprice), sum(mat_outtotalprice), sum(mat_statstic)
                                            from mat_balancing where storage_id = {})",
                                         store));
        QStringList figures;
        for (int i = 0; i < sums.FieldCount(); ++i)
            figures << QString::number(double(sums[i].AsFloat()));
        return figures.join(u' ');
    }

    StockLedger ledger{company, false};
};

TEST_F(StockReversals, EachKindOfBillIsTakenOffItsOwnSide)
{
    Db.Execute("update bill_type set effect_avg = 'Y'");
    const struct
    {
        int Type;
        const char* Main;
        const char* Van = "0 0 0 0 0 0";
    } cases[] = {
        {Template::PurchaseBill, "-21 -21 0 -147 0 -4"},
        {Template::SalesBill, "21 0 -21 0 -147 4"},
        {Template::SalesReturnBill, "-21 0 21 0 147 -4"},
        {Template::PurchaseReturnBill, "21 21 0 147 0 4"},
        {Template::TransferBill, "21 0 -21 0 -147 4", "-21 -21 0 -147 0 -4"},
    };
    for (const auto& [type, main, van] : cases) {
        // Two boxes and a piece, at 7 a piece.
        const int bill = ledger.Post({.Type = type,
                                      .Quantity = 2,
                                      .Price = 35,
                                      .ToStore = type == Template::TransferBill ? ledger.Van : 0,
                                      .Unit = ledger.Box,
                                      .Gift = 1,
                                      .InDollars = true,
                                      .Set = "Statistics_Amount = 4"});
        Db.Execute("delete from mat_balancing");
        Del_BillDetails(session, bill);
        EXPECT_EQ(Balance(ledger.Main), main) << type;
        EXPECT_EQ(Balance(ledger.Van), van) << type;
    }
    EXPECT_EQ(company.Count("bill_detail"), 0);
}

TEST_F(StockReversals, ALineIsTakenOffTheRowOfItsOwnKey)
{
    company.Insert("mat_sections", "Sec_Name = 'Shade'");
    SetOption("SepeateCostBySn", 1);
    const int bill = ledger.Post({.Quantity = 5, .Price = 2, .Serial = "A", .Sections = "x~~~~~"});
    ledger.Post({.Quantity = 3, .Price = 2, .Serial = "B", .Sections = "x~~~~~", .Bill = bill});
    ledger.Post({.Quantity = 1, .Price = 2, .Serial = "B", .Bill = bill});

    Rebalance_BillDetails(session,
                          {.LineIds = Db.SelectIds("select Bill_Detail_ID from bill_detail where Amount = 3")});
    EXPECT_EQ(Db.SelectIds("select mat_amount from mat_balancing order by id"), IdList({5, 0, 1}));
}

TEST_F(StockReversals, TheLinesStayWhenTheirStockCannotBeReversed)
{
    const int bill = ledger.Post({.Quantity = 5, .Price = 2});
    ledger.Post({.Quantity = 3, .Price = 2, .Bill = bill});
    Db.Execute("create trigger refuse before update on mat_balancing for each row "
               "set new.mat_id = if(new.mat_amount = 0, null, new.mat_id)");

    ExpectDatabaseError("cannot be null");
    EXPECT_THROW(Del_BillDetails(session, bill), EDatabaseError);
    EXPECT_EQ(company.Count("bill_detail"), 2);
    EXPECT_EQ(company.Stock(ledger.Oil), 8);
}

}  // namespace
