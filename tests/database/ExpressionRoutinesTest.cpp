#include "support/RoutinesTest.h"

namespace {

class ExpressionRoutines : public RoutinesTest
{
protected:
    void ExpectValues(std::initializer_list<std::pair<Sql, const char*>> cases)
    {
        for (const auto& [expression, value] : cases)
            EXPECT_EQ(Answer(Sql("select {}", expression)), value) << expression.Text().toStdString();
    }
};

TEST_F(ExpressionRoutines, RoundingGivesAMultipleOfTheStep)
{
    ExpectValues({
        {"Acc_RoundToNereast(0, 5, 0, 14)", "10"},
        {"Acc_RoundToNereast(1, 5, 0, 11)", "15"},
        {"Acc_RoundToNereast(2, 0.25, 0, 1.125)", "1.25"},
        {"Acc_RoundToNereast(2, 0.25, 0, -1.125)", "-1"},
        {"Acc_RoundToNereast(2, 5, 0, -12.5)", "-10"},
        {"Acc_RoundToNereast(0, 5, 0, -11)", "-15"},
        {"Acc_RoundToNereast(0, 5, 1, -11)", "10"},
        {"Acc_RoundToNereast(0, 0, 0, 1.23456789012)", "1.23456789012"},
        {"Acc_RoundToNereast(1, 0.1, 0, 0.1e0 + 0.2e0)", "0.3"},
        {"Acc_RoundToNereast(0, 1, 0, Acc_RoundToNereast(0, 0, 0, 10 / 3) * 3)", "10"},
        {"Acc_RoundToNereast(1, 5, 0, null)", "NULL"},
    });
}

TEST_F(ExpressionRoutines, PartsOfATextAreCountedFromZero)
{
    ExpectValues({
        {"Acc_GetStrbyIndex('دمشق - شارع-بغداد - المزة', ' - ', 0)", "دمشق"},
        {"Acc_GetStrbyIndex('دمشق - شارع-بغداد - المزة', ' - ', 1)", "شارع-بغداد"},
        {"Acc_GetStrbyIndex('a -  - c', ' - ', 1)", ""},
        {"Acc_GetStrbyIndex('a -  - c', ' - ', 2)", "c"},
        {"Acc_GetStrbyIndex('a - b', ' - ', 2)", ""},
        {"Acc_GetStrbyIndex('a - b', ' - ', -1)", ""},
        {"Acc_GetStrbyIndex(null, ' - ', 0)", ""},
    });
}

TEST_F(ExpressionRoutines, APositionIsInsideOnlyAWellFormedPolygon)
{
    // An L, whose notch lies at the north-east.
    const auto inside = [&](const QString& lat, const QString& lng, const QString& lats = "0,0,1,1,2.5,2.5") {
        return Answer(Sql(R"(create or replace temporary table found as
                                 select Acc_IsPositionInPolygon({}, {}, {}, '-1, 2, 2, 1, 1, -1') as inside;
                             select inside from found)",
                          lat, lng, lats));
    };
    EXPECT_EQ(inside("0.5", "1.5"), "1");
    EXPECT_EQ(inside("2", "-0.5"), "1");
    EXPECT_EQ(inside("1", "0"), "1");  // level with two corners
    EXPECT_EQ(inside("2", "1.5"), "0");
    EXPECT_EQ(inside("0.5", "-2"), "0");

    EXPECT_EQ(inside("0.5", ""), "0");
    EXPECT_EQ(inside("0.5", "east"), "0");
    for (const char* lats : {"", "0,0,1,1,2.5", "0,0,1,x,2.5,2.5", "0,,1,1,2.5,2.5"})
        EXPECT_EQ(inside("0.5", "0.5", lats), "0") << lats;
    ExpectValues({{"Acc_IsPositionInPolygon(1, 1, null, null)", "0"}});
}

TEST_F(ExpressionRoutines, MaterialCodesCountOnUnderTheirClass)
{
    const auto after = [&](int classId, const QString& code) {
        return Answer(Sql(R"(insert into material (Material_Class_ID, Material_code) values ({}, {});
                             select Acc_GeneratMatCode(20))",
                          classId, code));
    };
    Db.Execute("insert into material_class (Material_Class_ID, Material_Class_Code) values (20, '05')");
    EXPECT_EQ(after(20, ""), "05001");
    EXPECT_EQ(after(20, "05001"), "05002");
    EXPECT_EQ(after(Template::GeneralClass, "05002"), "05003");
    EXPECT_EQ(after(20, "0512345678905"), "05003");
    EXPECT_EQ(after(20, "05999"), "051000");
    ExpectValues({{"Acc_GeneratMatCode(99)", "NULL"}});
}

}  // namespace
