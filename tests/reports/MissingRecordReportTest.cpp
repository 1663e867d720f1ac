#include "support/ReportRun.h"
#include "support/SessionTest.h"

using namespace testing;

namespace {

using MissingNumbers = SessionTest;

TEST_F(MissingNumbers, AreListedForEachSeriesFromItsStart)
{
    for (const int number : {1, 3, 3, 4})
        company.Insert("acc_bonds", Sql("Bn_Type = 1, Bond_Type_ID = 0, bn_series = {}", number));
    company.Insert("acc_bonds", Sql("Bn_Type = 1, Bond_Type_ID = {}, Bn_Origin = 3", Template::Receipt));
    Db.Execute("update bill_type set BType_startbillid = 100 where BType_ID = 1");
    for (const int number : {101, 1236, 24050007})
        company.Insert("bill", Sql("Bill_Type_ID = 1, bill_uuid = uuid(), bill_tid = {}", number));

    const ReportAnswer vouchers = RunReport(session, 765, {{"Frm_Bills", ""}});
    EXPECT_THAT(vouchers.Numbers("Record_Number"), ElementsAre(2, 1, 2));
    EXPECT_EQ(vouchers.Texts("Type_Name").first(), session.Text(99_tag));

    QList<double> expected{100};
    for (int number = 102; number < 1236; ++number)
        expected << number;
    EXPECT_EQ(RunReport(session, 765, {{"Frm_bn", ""}}).Numbers("Record_Number"), expected);
}

}  // namespace
