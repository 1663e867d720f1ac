// The restaurant sales of a month of 100,000 point-of-sale bill lines, against one bare statement that gives the same
// sums: of the finished bills, of the deleted items, of the gifts of every bill at the cent, of what the lines booked
// by material class, and of the bills' discounts with their lines' own at the cent.
#include "bench/Bench.h"
#include "bench/LargeCompany.h"
#include "reports/BC_Report.h"
#include "session/options/Options.h"

#include <QJsonArray>

namespace {

constexpr int RestaurantSales = 688;
constexpr int Bills = 10'000;
constexpr int LinesPerBill = 10;
constexpr int Tables = 40;
constexpr int Waiters = 8;
constexpr int SalesBill = 1;
constexpr int ItemDeleted = 4;
// The kinds of line of the report.
constexpr int BillValue = 8;
constexpr int DeletedItems = 9;
constexpr int Gifts = 10;
constexpr int ClassSales = 20;
constexpr int Discount = 25;

struct Sums
{
    Extended Sales = 0;
    Extended Deleted = 0;
    Extended Gifts = 0;
    Extended Classes = 0;
    Extended Discount = 0;
};

DateTime FirstDay()
{
    return DateTime::FromDate(BenchCompany::Year, 6, 1);
}

DateTime LastDay()
{
    return DateTime::FromDate(BenchCompany::Year, 6, 30);
}

// June: tables in one section, bills at tables, taken away and delivered, a third of the cash bills with a payment
// line, a tenth off every seventh line, and a deleted item for every tenth line.
void AddMonth(Tconnection& company)
{
    if (company.RunSelect("select count(*) from pos_bill_detail where bd_booknet = Amount * Price - MatDiscount", 0) ==
            Bills * LinesPerBill &&
        company.RunSelect("select count(*) from pos_bill_detail where MatDiscount != 0", 0) > 0)
        return;
    std::fprintf(stderr, "Making a month of the restaurant\n");
    company.Execute(Sql(R"(
        delete from pos_bill; delete from pos_bill_detail; delete from pos_add_tb; delete from pos_bill_paymentsdet;
        delete from res_activitylog; delete from tb; delete from section; delete from garcon;
        insert into section (Sec_ID, Sec_Name) values (1, 'Hall');
        insert into tb (TB_ID, TB_Code, TB_SecID) select seq, seq, 1 from seq_1_to_{};
        insert into garcon (garcon_ID, garcon_Name, garcon_EName) select seq, concat('Waiter ', seq),
               concat('Waiter ', seq) from seq_1_to_{};

        insert into pos_bill (Bill_ID, Bill_Type_ID, bill_tid, bill_uuid, Movement_Date, Create_Date, Create_Time,
                              Pay_Type, TB_ID, Operation_Kind, User_ID, Cur_Id, Cur_Equal)
        select seq, {}, seq, uuid(), date_add({}, interval (seq - 1) * 30 div {} day),
               date_add({}, interval (seq - 1) * 30 div {} day), sec_to_time(36000 + seq * 37 % 36000),
               if(seq % 4 = 0, 'N', 'Y'), if(seq % 5 = 0, 0, seq % {} + 1), if(seq % 5 = 0, seq % 4, 0), 1, 1, 1
        from seq_1_to_{};

        insert into pos_bill_detail (Bill_ID, Process_Material_ID, Unit_ID, Amount, Mat_Gift, Price, costprice,
                                     MatDiscount, bd_booknet, Store_From_ID, Bill_CreateTime, User_ID)
        select straight_join pos_bill.Bill_ID, Ut_Mat_ID, Ut_Id, seq % 3 + 1, seq % 17 = 0, Ut_Sell_Price,
               Ut_Sell_Price, if(seq % 7 = 0, round(Ut_Sell_Price / 10, 2), 0),
               (seq % 3 + 1) * Ut_Sell_Price - if(seq % 7 = 0, round(Ut_Sell_Price / 10, 2), 0), 1,
               timestamp(pos_bill.Movement_Date, pos_bill.Create_Time), 1
        from seq_0_to_{}
        join pos_bill on pos_bill.Bill_ID = seq div {} + 1
        join units on Ut_Id = 2 * (seq % {}) + 1;

        update pos_bill join (select Bill_ID, sum(bd_booknet) as line_total from pos_bill_detail group by Bill_ID)
                             as totals using (Bill_ID)
        set total = line_total;

        insert into pos_add_tb (Bill_id, garcon_id, Person_num, tb_opendt, tb_Closedt)
        select Bill_ID, Bill_ID % {} + 1, Bill_ID % 6 + 1, timestamp(Movement_Date, Create_Time),
               if(Bill_ID % 97 = 0, null, timestamp(Movement_Date, Create_Time) + interval 30 + Bill_ID % 60 minute)
        from pos_bill where TB_ID != 0;

        insert into pos_bill_paymentsdet (bp_bill_id, bp_val, bp_curid, bp_type)
        select Bill_ID, total, 1, 1 from pos_bill where Pay_Type = 'Y' and Bill_ID % 3 = 0;

        insert into res_activitylog (rml_recordtype, rml_billid, rml_bill_uuid, rml_tbid, rml_garsonid, rml_matid,
                                     rml_Qnt, rml_oldval, rml_datetime, rml_userid)
        select {}, pos_bill.Bill_ID, bill_uuid, TB_ID, ifnull(garcon_id, 0), Process_Material_ID, 1, Price,
               Bill_CreateTime, 1
        from pos_bill_detail join pos_bill using (Bill_ID) left join pos_add_tb using (Bill_ID)
        where pos_bill_detail.Bill_Detail_ID % 10 = 0;

        analyze table pos_bill, pos_bill_detail, pos_add_tb, pos_bill_paymentsdet, res_activitylog)",
                        Tables, Waiters, SalesBill, DateToSql(FirstDay()), Bills, DateToSql(FirstDay()), Bills, Tables,
                        Bills, Bills * LinesPerBill - 1, LinesPerBill, BenchCompany::StockedMaterialCount, Waiters,
                        ItemDeleted));
}

Tu_session& Restaurant()
{
    Tu_session& session = BenchSession(CompanySize::Small);
    session.Options->AutoPostPosBills = false;
    return session;
}

Sums RunReport()
{
    TBC_Report report(Restaurant(), RestaurantSales);
    report.get_param_search();
    report.json.GetControl("DTP_From")->SetValue(FirstDay());
    report.json.GetControl("DTP_To")->SetValue(LastDay());
    QJsonObject result;
    if (!report.DoSearch(&result))
        throw Exception("The restaurant sales did not run");
    Sums sums;
    for (const QJsonValue& row : result["DATA"].toArray()) {
        const Extended value = row["col_note"].toString().toDouble();
        switch (row["RowType_ID"].toInt()) {
        case BillValue:
            sums.Sales = value;
            break;
        case DeletedItems:
            sums.Deleted = value;
            break;
        case Gifts:
            sums.Gifts = value;
            break;
        case ClassSales:
            sums.Classes += value;
            break;
        case Discount:
            sums.Discount = value;
            break;
        }
    }
    return sums;
}

Sums RunReference()
{
    const TQuery sums = Restaurant().Connection->Query(Sql(R"(
        with finished as (select pos_bill.Bill_ID, -bill_type.BType_iO as sign, pos_bill.total, pos_bill.bill_disc
                          from pos_bill join bill_type on bill_type.BType_ID = pos_bill.Bill_Type_ID
                          left join pos_add_tb on pos_add_tb.Bill_id = pos_bill.Bill_ID
                          where pos_bill.Movement_Date between {} and {}
                                and (pos_bill.TB_ID = 0 or pos_add_tb.tb_Closedt is not null))
        select (select sum(sign * total) from finished) as sales,
               (select sum(rml_oldval * rml_Qnt) from res_activitylog
                where rml_recordtype = {} and rml_datetime between {} and {}) as deleted,
               (select sum(gift) from (select round(sum(-bill_type.BType_iO * pos_bill_detail.Price
                                                         * pos_bill_detail.Mat_Gift / units.Ut_Equal), 2) as gift
                                       from pos_bill join bill_type on bill_type.BType_ID = pos_bill.Bill_Type_ID
                                       join pos_bill_detail on pos_bill_detail.Bill_ID = pos_bill.Bill_ID
                                       join units on units.Ut_Id = pos_bill_detail.Unit_ID
                                       where pos_bill.Movement_Date between {} and {}
                                             and pos_bill_detail.Mat_Gift != 0
                                       group by pos_bill.Bill_ID) as gifts) as gifts,
               (select sum(value) from (select sum(finished.sign * pos_bill_detail.bd_booknet) as value
                                        from finished join pos_bill_detail on pos_bill_detail.Bill_ID = finished.Bill_ID
                                        join material on material.Material_id = pos_bill_detail.Process_Material_ID
                                        group by material.Material_Class_ID) as classes) as classes,
               (select sum(finished.sign * (finished.bill_disc + round(ifnull(own.discount, 0), 2)))
                from finished
                left join (select pos_bill_detail.Bill_ID,
                                  sum(pos_bill_detail.MatDiscount + pos_bill_detail.MatDiscount2) as discount
                           from finished join pos_bill_detail on pos_bill_detail.Bill_ID = finished.Bill_ID
                           group by pos_bill_detail.Bill_ID) as own on own.Bill_ID = finished.Bill_ID) as discount)",
                                                           DateToSql(FirstDay()), DateToSql(LastDay()), ItemDeleted,
                                                           FirstDay(), LastDay().At(DateTime::FromTime(23, 59, 59)),
                                                           DateToSql(FirstDay()), DateToSql(LastDay())));
    const Row row = *sums.begin();
    return {row["sales"].AsFloat(), row["deleted"].AsFloat(), row["gifts"].AsFloat(), row["classes"].AsFloat(),
            row["discount"].AsFloat()};
}

const Benchmark Sales("report-restaurant-sales", [] {
    AddMonth(*Restaurant().Connection);
    const auto ours = RunReport();
    const auto reference = RunReference();
    for (const auto& [mine, theirs] :
         {std::pair{ours.Sales, reference.Sales}, std::pair{ours.Deleted, reference.Deleted},
          std::pair{ours.Gifts, reference.Gifts}, std::pair{ours.Classes, reference.Classes},
          std::pair{ours.Discount, reference.Discount}})
        ExpectSame(mine, theirs);
    Compare(
        "report-restaurant-sales", [] { RunReport(); }, [] { RunReference(); });
});

}  // namespace
