#include "reports/sales/targets/TargetRows.h"
#include "support/Bills.h"
#include "support/ReportLedger.h"

using namespace testing;

namespace {

constexpr int OfDelegates = 597;
constexpr int OfClients = 740;
constexpr int OfDrivers = 878;

enum Scope
{
    Material = 1,
    Class,
    Group,
    All
};

enum Measure
{
    Quantity = 1,
    Value
};

struct Bracket
{
    Scope Of;
    int Item = 0;
    Measure By = Quantity;
    double Minimum = 1;
    double Maximum = 1000;
    double Percent = 0;
    double PerUnit = 0;
    double Fixed = 0;
};

class TargetReports : public ReportLedger
{
protected:
    TargetReports() { UseEnglish(); }

    // Monthly, unless `set` says otherwise.
    int AddTarget(const QString& prefix, int holder, const QList<Bracket>& lines, const Sql& set = {})
    {
        const auto name = [&](const char* suffix) { return Identifier(prefix + suffix); };
        const auto reward = [&](const char* suffix) {
            return Identifier(QString(prefix == "client" ? "discount" : "commision") + suffix);
        };
        const int target =
            company.Insert(Sql("{}", name("_target")),
                           Sql("{} = {}, {} = 'Y', {} = 1, {} = 1", name("_id"), holder, Identifier("is_" + prefix),
                               name("_target_count"), name("_target_datetype")));
        if (!set.IsEmpty())
            Db.Execute(Sql("update {} set {} where id = {}", name("_target"), set, target));
        for (const Bracket& line : lines) {
            company.Insert(Sql("{}", name("_target_detail")),
                           Sql("{} = {}, mat_type = {}, mat_id = {}, target_type = {}, minimum_target = {}, "
                               "maximum_target = {}, {} = {}, {} = {}, {} = {}",
                               name("_target_id"), target, line.Of, line.Item, line.By, line.Minimum, line.Maximum,
                               reward("_perc"), line.Percent, reward("_perunit"), line.PerUnit, reward("_val"),
                               line.Fixed));
        }
        return target;
    }

    // Without the headings and totals.
    ReportAnswer Lines(const ControlValues& values = {}, int report = OfDelegates)
    {
        QJsonArray lines;
        for (const QJsonValue& row : RunReport(session, report, values).Rows()) {
            if (row["target_typeId"] != "0")
                lines << row;
        }
        return {QJsonObject{{"DATA", lines}}};
    }

    const ControlValues FromTheFifth{{"DFrom", Day(2024, 3, 5)}};
};

// From the 5th on Ali has sold 5 oil, net of the return, for 50.
TEST_F(TargetReports, ABracketDecidesWhatCountsAndWhatItEarns)
{
    const struct
    {
        Bracket Line;
        bool Accumulated;
        double Quantity, Value, Reward;
    } cases[] = {
        {{Material, 0, Quantity, 2, 10, 10}, false, 5, 50, 5},
        {{Material, 0, Quantity, 5, 5, 10, 3}, false, 5, 50, 15},
        {{Material, 0, Quantity, 6, 10, 0, 0, 7}, false, 5, 50, 0},
        {{Material, 0, Quantity, 1, 4, 10}, false, 0, 50, 0},
        {{Material, 0, Quantity, 1, 4, 10, 3, 7}, false, 0, 50, 7},
        {{Material, 0, Quantity, 2, 4, 10}, true, 3, 50, 3},
        {{Material, 0, Value, 20, 100, 2}, false, 5, 50, 1},
        {{Material, 0, Value, 20, 0, 2}, false, 5, 0, 0},
        {{Material, 0, Value, 21, 40, 10}, true, 5, 20, 2},
        {{Material, 0, Value, 21, 40, 10, 3}, true, 5, 20, 15},
    };
    for (auto [line, accumulated, quantity, value, reward] : cases) {
        SCOPED_TRACE(Message() << line.Minimum << " to " << line.Maximum);
        Db.Execute("delete from del_target");
        line.Item = Oil.Unit();
        AddTarget("del", Ali, {line}, Sql("del_accumulativePercent = {}", accumulated));

        const ReportAnswer lines = Lines(FromTheFifth);
        EXPECT_THAT(lines.Numbers("selled_amt"), ElementsAre(quantity));
        EXPECT_THAT(lines.Numbers("realv"), ElementsAre(value));
        EXPECT_THAT(lines.Numbers("ommision"), ElementsAre(reward));
    }
}

// The goals display reads how far each line was reached, up to its minimum. Selling beyond a bracket's maximum, which
// the bracket itself does not count, keeps the line reached. Ali's 5 oil for 50, as above.
TEST_F(TargetReports, SellingBeyondABracketKeepsItsLineReached)
{
    const struct
    {
        Bracket Line;
        int Percent;
    } cases[] = {
        {{Material, 0, Value, 20, 40, 10}, 100},
        {{Material, 0, Quantity, 2, 4, 10}, 100},
        {{Material, 0, Quantity, 10, 100, 10}, 50},
        {{Material, 0, Value, 100, 0, 10}, 50},
    };
    QList<Bracket> all;
    for (auto [line, percent] : cases) {
        SCOPED_TRACE(Message() << line.Minimum << " to " << line.Maximum);
        Db.Execute("delete from del_target");
        line.Item = Oil.Unit();
        AddTarget("del", Ali, {line});
        EXPECT_EQ(TargetProgress(RunReport(session, OfDelegates, FromTheFifth).Rows()), percent);
        all << line;
    }
    Db.Execute("delete from del_target");
    AddTarget("del", Ali, all);
    EXPECT_EQ(TargetProgress(RunReport(session, OfDelegates, FromTheFifth).Rows()), 75);

    const auto row = [](int type, int quantity, int value) {
        return QJsonObject{{"target_typeId", type},
                           {"minimum_target", "1000"},
                           {ReachedQuantityField, quantity},
                           {ReachedValueField, value}};
    };
    EXPECT_EQ(TargetProgress(QJsonArray{row(1, 1500, 0), row(2, 0, 500), row(0, 0, 0)}), 75);
    EXPECT_EQ(TargetProgress(QJsonArray{row(2, 0, -500)}), 0);
    EXPECT_EQ(TargetProgress(QJsonArray()), 0);
}

// Ali sold no rice from the fifth on; a bracket that starts at nothing reaches the line all the same.
TEST_F(TargetReports, ABracketFromNothingWithNothingSoldEarnsNothing)
{
    AddTarget("del", Ali, {{Material, Rice.Unit(), Quantity, 0, 10, 10}, {Material, Rice.Unit(), Value, 0, 0, 10}});
    const ReportAnswer lines = Lines(FromTheFifth);
    EXPECT_THAT(lines.Numbers("selled_amt"), ElementsAre(0, 0));
    EXPECT_THAT(lines.Numbers("ommision"), ElementsAre(0, 0));
}

TEST_F(TargetReports, TiersShareTheSalesInTheUnitOfTheirLine)
{
    auto bill = company.NewSale(Huda, {{Oil, 15, 12}});
    bill->SetDel_id(Omar);
    SaveBill(12, std::move(bill));
    const int box = Oil.Units[1];
    AddTarget("del", Omar, {{Material, box, Quantity, 3, 9, 20}, {Material, box, Quantity, 1, 2, 10}},
              "del_accumulativePercent = 'Y'");

    // 2.5 boxes for 81 + 180. The first two were sold for 81 + 120, and weigh 208.8 at the average price.
    const ReportAnswer lines = Lines();
    EXPECT_THAT(lines.Numbers("selled_amt"), ElementsAre(2, 2.5));
    EXPECT_THAT(lines.Numbers("realv"), ElementsAre(261, 261));
    EXPECT_THAT(lines.Numbers("ommision"), ElementsAre(20.88, 0));
    EXPECT_EQ(lines.Texts("selled_value").value(0).toDouble(), 201);
    EXPECT_THAT(lines.Texts("ut_name"), Each("Box"));
}

// 10 rice at 8 and 1 free: the gift adds nothing to the quantity, and the line is worth what was paid for it, 80, not
// the 72.73 of a price shared with the free unit. The goals display reads 50 % and 80 % of the two minimums.
TEST_F(TargetReports, AGiftCountsNeitherInTheQuantityNorAgainstTheValue)
{
    auto bill = company.NewSale(Huda, {{.Material = Rice, .Quantity = 10, .Price = 8, .Gift = 1}});
    bill->SetDel_id(Omar);
    SaveBill(12, std::move(bill));
    AddTarget("del", Omar,
              {{Material, Rice.Unit(), Quantity, 20, 100, 0, 1}, {Material, Rice.Unit(), Value, 100, 1000, 10}});

    const ReportAnswer lines = Lines({{"DFrom", Day(2024, 3, 10)}});
    EXPECT_THAT(lines.Numbers("selled_amt"), ElementsAre(10, 10));
    EXPECT_THAT(lines.Numbers("realv"), ElementsAre(80, 80));
    EXPECT_THAT(lines.Numbers("ommision"), ElementsAre(0, 0));

    Db.Execute("update del_target_detail set minimum_target = minimum_target / 2");
    EXPECT_THAT(Lines({{"DFrom", Day(2024, 3, 10)}}).Numbers("ommision"), ElementsAre(10, 8));
}

// A line reaches a target of value with what its bill booked for it: 10 rice at 8 and 10 oil at 12, less 20 off the
// bill and with 4 added, reach 80 - 8 + 1.60 = 73.60 for the rice.
TEST_F(TargetReports, ALineReachesWhatItsBillBookedForIt)
{
    auto bill = company.NewSale(Huda, {{Rice, 10, 8}, {Oil, 10, 12}});
    bill->SetDel_id(Omar);
    bill->SetBillDiscount(20);
    bill->SetBillAdd(4);
    const int sale = SaveBill(12, std::move(bill));
    AddTarget("del", Omar, {{Material, Rice.Unit(), Value, 1, 1000, 10}});

    const double booked = Db.RunSelect(
        Sql("select bd_booknet from bill_detail where Bill_ID = {} and Process_Material_ID = {}", sale, Rice.Id), 0.0);
    EXPECT_DOUBLE_EQ(booked, 73.6);
    const ReportAnswer lines = Lines({{"DFrom", Day(2024, 3, 10)}});
    EXPECT_THAT(lines.Numbers("realv"), ElementsAre(DoubleNear(booked, 1e-9)));
}

TEST_F(TargetReports, AMaterialCountsForItsOwnLineThenItsGroupThenItsClass)
{
    const int group = company.Insert("mat_group", "mg_name = 'Staples'");
    for (const int material : {Oil.Id, Rice.Id, company.AddMaterial().Id})
        company.Insert("mat_group_det", Sql("mg_ID = {}, mat_ID = {}", group, material));
    AddTarget("del", Omar, {{Class, Grain}, {All}, {Group, group}, {Material, Oil.Unit()}});

    const ReportAnswer lines = Lines();
    EXPECT_THAT(lines.Texts("Mat_NAme"), ElementsAre("Oil", "Staples", session.Text(2188_tag), "Grain"));
    EXPECT_THAT(lines.Numbers("selled_amt"), ElementsAre(10, 10, 10, 0));
    EXPECT_THAT(lines.Numbers("realv"), ElementsAre(81, 40, 40, 0));

    Db.Execute(Sql("update delegate set Del_Cur_id = {}", Dollar));
    EXPECT_THAT(Lines().Numbers("realv"), ElementsAre(40.5, 20, 20, 0));
}

TEST_F(TargetReports, EachPeriodHasAHeadingItsLinesAndATotal)
{
    AddTarget("del", Ali, {{Material, Oil.Unit(), Quantity, 3, 50, 0, 2}, {Class, Grain, Quantity, 1, 50, 0, 1}},
              "del_target_datetype = 0, del_target_count = 6");
    const ReportAnswer answer = RunReport(session, OfDelegates, {{"DTo", Day(2024, 3, 10)}});
    EXPECT_THAT(answer.Texts("del_id").join(u' '), QString("-1 -2 %1 %1 -3 -2 %1 -3").arg(Ali));
    EXPECT_THAT(answer.Numbers("selled_amt"), ElementsAre(0, 0, 13, 5, 18, 0, 2, 2));
    EXPECT_THAT(answer.Numbers("ommision"), ElementsAre(0, 0, 26, 5, 31, 0, 0, 0));
    EXPECT_EQ(answer.Texts("target_type").value(0), "Ali");

    Db.Execute("update del_target set del_target_count = 0");
    EXPECT_THAT(Lines().Numbers("selled_amt"), ElementsAre(15, 5));
}

TEST_F(TargetReports, AVoucherTakesCompletePeriodsAndReachedLinesSinceTheLastOne)
{
    AddTarget("del", Ali, {{Material, Oil.Unit()}, {Class, Grain, Quantity, 6}},
              "del_target_datetype = 0, del_target_count = 6");
    const ControlValues forVoucher{{"chkMakeBond", true}, {"DTo", Day(2024, 3, 10)}, {"F_Storage", Van}};
    EXPECT_THAT(RunReport(session, OfDelegates, forVoucher).Numbers("selled_amt"), ElementsAre(0, 0, 13, 13));

    const int voucher = SaveReceipt(4, Huda, -5);
    Db.Execute(Sql(R"(update acc_bonds set Bn_Orgin2 = 66 where Bn_Id = {};
                      update acc_moneymoves set mm_delid = {} where MM_Bn_Id = {};
                      update delegate set del_Acc_ID = {})",
                   voucher, Ali, voucher, Huda.Account));
    EXPECT_THAT(Lines(forVoucher).Numbers("selled_amt"), ElementsAre(3));
}

TEST_F(TargetReports, AGroupsTargetReachesItsSubgroupsButNotThoseWithTheirOwn)
{
    const int shops = company.Insert("cust_group", Sql("Group_Code = '21', ID_PARENT = {}", Wholesale));
    Db.Execute(Sql("update client set ID_GROUP = {} where IsSuplier = 'N'", shops));
    AddTarget("client", Wholesale, {{All, 0, Value, 100, 500, 10}}, "IS_client = 'N'");
    EXPECT_THAT(Lines({}, OfClients).Numbers("discount"), ElementsAre(15, 12.1));
    EXPECT_THAT(Lines({{"Frame_Acc1", Huda.Id}, {"F_Client", Samir.Id}}, OfClients).Numbers("realv"), ElementsAre(121));
    EXPECT_THAT(Lines({{"Frame_Acc1", Huda.Id}, {"Frame_Groups", shops}}, OfClients).Rows(), SizeIs(2));
    EXPECT_THAT(Lines({{"Frame_Groups", 1}}, OfClients).Rows(), IsEmpty());

    AddTarget("client", Samir, {{All, 0, Value, 100, 500, 20}});
    EXPECT_THAT(Lines({}, OfClients).Numbers("discount"), ElementsAre(30, 12.1));
    Db.Execute("update client_target set client_target_edate = '2024-03-19' where IS_client = 'Y'");
    EXPECT_THAT(Lines({}, OfClients).Numbers("discount"), ElementsAre(12.1));
}

TEST_F(TargetReports, ASupervisorHasHisTeamsBillsAndADriverThoseHeDelivered)
{
    company.Insert("supervisor_dels", Sql("Sup_Id = {}, del_id = {}", Ali, Omar));
    AddTarget("del", Ali, {{All}});
    EXPECT_THAT(Lines().Numbers("realv"), ElementsAre(271));

    const int driver = company.Insert("driver", "driver_name = 'Nabil'");
    for (const int bill : {BoxSale, BoxSale, CashSale})
        company.Insert("bill_delivery", Sql("bdel_Billid = {}, Bdel_DriverId = {}", bill, driver));
    AddTarget("driver", driver, {{Material, Oil.Unit()}});
    EXPECT_THAT(Lines({}, OfDrivers).Numbers("realv"), ElementsAre(111));
}

TEST_F(TargetReports, FiltersAndRightsNarrowTheSales)
{
    AddTarget("del", Ali, {{All}});
    const QList<std::pair<ControlValues, double>> cases{
        {{}, 20}, {{{"F_Storage", Van}}, 3}, {{{"F_Class", Grain}}, 5}, {{{"F_Material", Oil.Id}}, 15}};
    for (const auto& [values, quantity] : cases)
        EXPECT_THAT(Lines(values).Numbers("selled_amt"), ElementsAre(quantity));
    EXPECT_THAT(Lines({{"F_Client", Huda.Id}}).Rows(), IsEmpty());

    Db.Execute(Sql("update bill set per_level = 9 where Bill_ID = {}", FirstSale));
    LoginAs(company.AddUser({.Stores = {Main}}));
    EXPECT_THAT(Lines().Numbers("realv"), ElementsAre(20));
}

}  // namespace

// In a currency of its own at 0.2667, where a cent of the company's money is almost four of its cents, the delegate's
// target reaches what his bills in that currency charged there, line by line as each stores it: oil 3 x 2.995 with
// a rice 2 x 1.005 and 1.00 off, oil 7 x 10.35 with 0.35 added, and 2 of those oils taken back.
TEST_F(TargetReports, InTheDelegatesCurrencyALineReachesWhatItsBillChargedThere)
{
    const int riyal = company.AddCurrency({.Name = "Riyal", .Rate = 0.2667L});
    Db.Execute(Sql("update delegate set Del_Cur_id = {} where del_id = {}", riyal, Omar));
    const auto sale = [&](const QList<LineSpec>& lines, double discount, double addition) {
        auto bill = company.NewSale(Huda, lines);
        bill->Setcur_id(riyal);
        bill->SetDel_id(Omar);
        bill->SetBillDiscount(discount);
        bill->SetBillAdd(addition);
        return SaveBill(19, std::move(bill));
    };
    sale({{Oil, 3, 2.995}, {Rice, 2, 1.005}}, 1, 0);
    const int second = sale({{Oil, 7, 10.35}}, 0, 0.35);
    auto back = company.NewReturn(Template::SalesReturnBill, second);
    back->bill_detailsList->Items().at(0)->SetAmount(2);
    SaveBill(19, std::move(back));
    AddTarget("del", Omar, {{Material, Oil.Unit(), Measure::Value, 1, 10000, 10}});

    const double charged = Db.RunSelect(Sql(R"(select round(sum(-t.BType_iO * d.bd_curnet), 2) from bill_detail d
                            join bill b on b.Bill_ID = d.Bill_ID join bill_type t on t.BType_ID = b.Bill_Type_ID
                            where b.Cur_Id = {} and d.Process_Material_ID = {})",
                                            riyal, Oil.Id),
                                        0.0);
    EXPECT_GT(charged, 0);
    const ReportAnswer lines = Lines({{"DFrom", Day(2024, 3, 19)}});
    EXPECT_THAT(lines.Numbers("realv"), ElementsAre(DoubleNear(charged, 1e-9)));
}
