#include "core/QorvanGlobalProcs.h"
#include "platform/Numbers.h"
#include "session/AccountException.h"
#include "session/Company.h"
#include "session/Dc_Functions.h"
#include "session/Trees.h"
#include "session/options/Options.h"
#include "support/SessionTest.h"

using testing::ElementsAre;

namespace {

DateTime Day(int year, int month, int day)
{
    return DateTime::FromDate(year, month, day);
}

}  // namespace

class Functions : public SessionTest
{
protected:
    QStringList Captions(DateTime from, DateTime to, PeriodSplit split)
    {
        QStringList captions;
        for (const TPeriods& period : functions.GetPeriod(from, to, split))
            captions << period.Cap;
        return captions;
    }

    const TBc_Functions& functions = *session.Functions;
    TBC_Options& options = *session.Options;
};

TEST_F(Functions, RoundingUsesTheCompanysDecimals)
{
    EXPECT_EQ(functions.RoundVal(0.125L), 0.12L);
    EXPECT_EQ(functions.RoundVal(0.375L), 0.38L);
    EXPECT_EQ(functions.RoundValMid(1.234567L), 1.2346L);
    EXPECT_EQ(functions.RoundVal(1.23456789L, {.AForCurrencyEqual = true}), 1.234568L);
    EXPECT_EQ(functions.RoundValExt(1 / 3.0L), 0.33333333333L);
    EXPECT_EQ(functions.RoundValExt(5e12L), 5e12L) << "scaled, it is beyond a 64-bit integer";
    EXPECT_EQ(functions.GetVatForItem(115, 15, true), 15);
    EXPECT_EQ(functions.GetVatForItem(115, 15, false), 17.25L);
    EXPECT_EQ(functions.GetVatForItem(115, -100, true), 0);
    EXPECT_EQ(functions.MyFloat("1,200.5"), 1200.5L);
    EXPECT_EQ(functions.MyFloat("1.200,5", 0, QLocale(QLocale::German)), 1200.5L);
    EXPECT_EQ(functions.MyFloat("none", 4), 4);

    options.roundafet_comma = false;
    EXPECT_EQ(functions.RoundVal(1.23456L), 1.235L);
    EXPECT_EQ(functions.RoundCount(1.23456789L), 1.234568L);
}

// A typed sum of money is kept at the price decimals, or at three when the company does not round to its own, a half
// to the even digit; one beyond what those decimals keep exactly is refused naming the field.
TEST_F(Functions, ATypedAmountIsKeptAtThePriceDecimals)
{
    const std::tuple<bool, int, Extended, Extended> cases[] = {
        {true, 2, 750.255L, 750.26L}, {true, 2, 100.005L, 100.00L}, {true, 2, -0.125L, -0.12L},
        {true, 0, 12.5L, 12},         {false, 2, 100.0005L, 100},   {false, 2, 1.2345L, 1.234L},
    };
    for (const auto& [own, decimals, typed, kept] : cases) {
        options.roundafet_comma = own;
        options.COUNT_AFTER_COMMA_PRICE = decimals;
        EXPECT_EQ(functions.StoredAmount(typed, 7, 529_tag), kept) << double(typed);
        EXPECT_EQ(functions.StoredAmount(typed), kept) << double(typed);
    }
    options.roundafet_comma = true;
    options.COUNT_AFTER_COMMA_PRICE = 2;
    try {
        functions.StoredAmount(1e18L, 7, 4290_tag);
        ADD_FAILURE() << "not refused";
    } catch (const EAccountException& refusal) {
        EXPECT_EQ(refusal.ErrorCode, 7);
        EXPECT_EQ(refusal.ExceptionMsg,
                  session.Text(4290_tag) + " : " + session.Text(9586_tag) + " 9,999,999,999,999.99");
    }
    EXPECT_EQ(functions.StoredAmount(1e18L), 1e18L) << "left for the save's own check";
}

// A DECIMAL rounds in SQL as its value does in the program: ties to the even digit, on both sides of zero, and what
// only comes near a tie to its nearest.
TEST_F(Functions, TheDatabaseRoundsAsTheProgramDoes)
{
    const std::tuple<const char*, int, const char*> cases[] = {
        {"243.675", 2, "243.68"},
        {"262.575", 2, "262.58"},
        {"0.125", 2, "0.12"},
        {"0.375", 2, "0.38"},
        {"-0.125", 2, "-0.12"},
        {"12.345", 2, "12.34"},
        {"-12.345", 2, "-12.34"},
        {"1.015", 2, "1.02"},
        {"-1.015", 2, "-1.02"},
        {"-2.675", 2, "-2.68"},
        {"0.005", 2, "0"},
        {"-0.015", 2, "-0.02"},
        {"123456789012.345", 2, "123456789012.34"},
        {"-123456789012.355", 2, "-123456789012.36"},
        {"243.6750000001", 2, "243.68"},
        {"243.6749999999", 2, "243.67"},
        {"2.5", 0, "2"},
        {"-3.5", 0, "-4"},
        {"1.0025", 3, "1.002"},
        {"0.1234567850", 8, "0.12345678"},
        {"25", -1, "20"},
        {"35", -1, "40"},
    };
    for (const auto& [text, decimals, expected] : cases) {
        SCOPED_TRACE(QString("%1 to %2 decimals").arg(text).arg(decimals).toStdString());
        const Extended value = StrToFloatDef(QString(text), 999);
        const Extended rounded = StrToFloatDef(QString(expected), 999);
        EXPECT_EQ(RoundToDigits(value, -decimals), rounded);
        // The same figure held as a double on its way (a literal, a JSON number) is the decimal that it stands for:
        // 12.345 is 12.3450000000000006 there, and 1.015 is 1.0149999999999999.
        EXPECT_EQ(RoundToDigits(Extended(QString(text).toDouble()), -decimals), rounded) << "through a double";
        const Sql stored("cast({} as decimal(28,10))", QString(text));
        EXPECT_EQ(Db.RunSelect(Sql("select {}", TDc_Functions::RoundValSql(stored, decimals)), 999.0L), rounded);
    }
    // A product keeps every digit, and a half of three lines is a half: 3 x 81.225 is 243.675.
    const Sql product("cast('81.225' as decimal(28,10)) * cast('3' as decimal(28,10))");
    EXPECT_EQ(Db.RunSelect(Sql("select {}", TDc_Functions::RoundValSql(product, 2)), 999.0L), 243.68L);
    EXPECT_EQ(Db.RunSelect(Sql("select {}", TDc_Functions::RoundValSql(Sql("null"), 2)), 999.0L), 999.0L);
    // The largest amount at the rate of another currency, to the extended decimals, keeps every digit.
    const Sql converted(
        "cast('999999999999999999.1234567895' as decimal(28,10)) * cast('3.75' as decimal(28,14)) / 2.5");
    EXPECT_EQ(Db.RunSelect(Sql("select {}", TDc_Functions::RoundValSql(converted, 11)), ""),
              "1499999999999999998.68518518425");
    const Sql largest("cast('-999999999999999999.1234567885' as decimal(28,10))");
    EXPECT_EQ(Db.RunSelect(Sql("select {}", TDc_Functions::RoundValSql(largest, 9)), ""),
              "-999999999999999999.123456788");
}

// Whatever the type of the column or of the expression, the database's rounding gives what the program makes of the
// figure that it reads unrounded: a DOUBLE is read as the decimal that it stands for, and a tie of that goes to the
// even digit too. Every decimal count that the rounding takes, of ties and of plain figures of up to fifteen digits.
TEST_F(Functions, TheDatabaseRoundsEveryTypeAsTheProgramDoes)
{
    const char* const figures[] = {
        "1.015", "243.675",          "262.575",        "0.285",          "-2.675", "1.005", "8.345", "-0.125", "-0.015",
        "10.5",  "0.0000000005",     "99999.995",      "1234567890.125", "-0",     "0",     "25",    "-35",    "125",
        "250",   "4503599627370496", "123456789012345"};
    const Sql types[] = {"decimal(28,10)", "double", "signed"};
    for (const char* figure : figures) {
        for (const Sql& type : types) {
            const Sql stored("cast({} as {})", QString(figure), type);
            // Mixed: a DECIMAL column in a DOUBLE expression, and an integer in a DECIMAL one; and a difference
            // written without brackets, whose rounding must not take the factors to its last term alone.
            for (const Sql& value :
                 {stored, Sql("({} * 1e0)", stored), Sql("({} + 0.0)", stored), Sql("{} - 0", stored)}) {
                SCOPED_TRACE(value.Text().toStdString());
                QList<Sql> columns{value};
                for (int decimals = -20; decimals <= 20; ++decimals)
                    columns << TDc_Functions::RoundValSql(value, decimals);
                const TQuery row = Db.Query(Sql("select {}", Sql::Join(columns)));
                const Extended read = row[0].AsFloat();
                // Where the figure's fifteen digits all stand before the last decimal, nothing is rounded: the
                // database gives the figure, which the program, scaling it beyond 64 bits, may miss by its last bit.
                for (int decimals = -20; decimals <= 20; ++decimals) {
                    const bool whole = std::abs(read) * std::pow(10.0L, decimals) >= 1e15L;
                    EXPECT_EQ(row[decimals + 21].AsFloat(), whole ? read : RoundToDigits(read, -decimals))
                        << decimals << " decimals";
                }
            }
        }
    }
}

// A figure that the books keep to their ten decimals rounds in the program as in SQL however near a half it lies:
// 1234567.0050000005 is past the half, though a double could not tell it from one, and from about 112,600 up a
// remainder of 1e-10 lay within the noise that a double may carry; so it does up to 2^30, where a long double still
// tells each such figure from its neighbours, though scaling it to cents no longer could; a true half still goes to
// the even digit, and one read as a double too.
TEST_F(Functions, AStoredFigureRoundsInTheProgramAsInTheDatabase)
{
    const char* const nearHalves[] = {
        "1234567.0050000005",   "-1234567.0050000005",  "12345678.005000005",    "-12345678.005000005",
        "1234567.0149999995",   "112600.0050000001",    "-112600.0050000001",    "112600.0149999999",
        "-112600.0149999999",   "112600.0250000001",    "150000.0050000001",     "999999.9949999999",
        "9999999.9850000001",   "99999999.0050000001",  "199999999.0050000001",  "-199999999.0149999999",
        "223872113.0250000001", "281838293.0149999999", "-281838293.0149999999", "536870911.9950000001",
        "536870912.0049999999", "799999999.0150000001", "1073741823.0049999999", "-1073741823.9950000001"};
    const char* const halves[] = {"0.125",         "-0.125",        "2.675",          "-2.675",        "1.015",
                                  "-1.015",        "12.345",        "112600.005",     "-112600.015",   "112600.025",
                                  "1234567.005",   "12345678.015",  "-12345678.005",  "99999999.995",  "281838293.015",
                                  "536870912.005", "799999999.015", "-799999999.015", "1073741823.005"};
    QStringList figures;
    for (const char* figure : nearHalves)
        figures << figure;
    for (const char* figure : halves)
        figures << figure;
    Db.Execute("create temporary table kept (n int not null primary key, figure decimal(28,10) not null)");
    for (int n = 0; n < figures.size(); ++n)
        Db.Execute(Sql("insert into kept values ({}, {})", n, figures[n]));
    QList<Sql> columns{"figure"};
    for (int decimals = 0; decimals <= 10; ++decimals)
        columns << TDc_Functions::RoundValSql("figure", decimals);
    for (const Row& row : Db.Query(Sql("select {} from kept order by n", Sql::Join(columns)))) {
        const Extended read = row[0].AsFloat();
        SCOPED_TRACE(row[0].AsString().toStdString());
        for (int decimals = 0; decimals <= 10; ++decimals) {
            const Extended ours = RoundToDigits(read, -decimals);
            EXPECT_EQ(ours, row[decimals + 1].AsFloat())
                << decimals << " decimals: " << QString::asprintf("%.20Lg", ours).toStdString() << " against "
                << row[decimals + 1].AsString().toStdString();
        }
    }
    for (const char* figure : halves) {
        const Extended half = StrToFloatDef(QString(figure), 0);
        EXPECT_EQ(RoundToDigits(Extended(QString(figure).toDouble()), -2), RoundToDigits(half, -2))
            << figure << " through a double";
    }
}

TEST_F(Functions, ComparisonLetsAPositiveHalfCountBothWays)
{
    const std::tuple<Extended, Extended, bool> cases[] = {
        {1.375L, 1.37L, true},  {1.375L, 1.38L, true},    {1.375L, 1.39L, false},  {1.005L, 1.01L, true},
        {1.374L, 1.38L, false}, {-1.375L, -1.37L, false}, {-1.375L, -1.38L, true}, {0.001L, -0.001L, true}};
    for (const auto& [first, second, equal] : cases)
        EXPECT_EQ(functions.CompareVal(first, second), equal) << first << " and " << second;
    EXPECT_FALSE(functions.CompareVal(1.0000001L, 1, true));
}

TEST_F(Functions, NumbersAsText)
{
    options.Format_price_thousand = "#,###,##0.00";
    EXPECT_EQ(functions.Format_price_thousand(1234.5L), "1,234.5");
    EXPECT_EQ(functions.Format_price_thousand(100), "100");
    EXPECT_EQ(functions.Format_price_thousand(0.1234567L, {.AForCurrency = true}), "0.123457");
    options.Show_Zero_After_POint = true;
    EXPECT_EQ(functions.Format_price_thousand(-1234.5L), "-1,234.50");

    // A print writes every decimal place, whether the screens show trailing zeros or not.
    options.Show_Zero_After_POint = false;
    const std::tuple<const char*, bool, Extended, const char*> printed[] = {
        {"#,###,##0.##", true, 80, "80.00"},  {"#,###,##0.##", true, -1234.5L, "-1,234.50"},
        {"0.##", true, 0.125L, "0.12"},       {"0", true, 80.4L, "80"},
        {"#,###,##0.##", false, 80, "80.00"}, {"#,###,##0.##", false, 1.23456L, "1.235"}};
    for (const auto& [picture, roundedToPicture, value, text] : printed) {
        options.Format_price_thousand = picture;
        options.roundafet_comma = roundedToPicture;
        EXPECT_EQ(functions.Format_price_print(value), text) << picture << " " << double(value);
    }

    const auto number = [](const char* format, int start) {
        return TBc_Functions::GetIdForamt(format, start, Day(2024, 5, 9)).Id;
    };
    EXPECT_EQ(number("yyMM####", 7), 24050007);
    EXPECT_EQ(number("yyMMdd####", 7), 2405090007);
    EXPECT_EQ(number("yy#", 123), 24123);
    EXPECT_EQ(number("####", 7), 7);
    EXPECT_EQ(number("", 7), 7);
}

TEST_F(Functions, DatesAsText)
{
    const FixedClock clock(Day(2024, 7, 20));
    const std::pair<const char*, const char*> typed[] = {
        {"5/3", "05/03/2024"}, {"5", "05/07/2024"}, {"2021", "01/01/2021"}, {"3/2021", "01/03/2021"}, {"soon", ""}};
    for (const auto& [text, completed] : typed)
        EXPECT_EQ(functions.trystrtoQorvanDate(text), completed) << text;
    EXPECT_EQ(functions.Str2Date("31/02/2024"), Now());

    options.TimeFormat = "hh:nn ampm";
    EXPECT_EQ(functions.Str2Time("12:30 PM"), DateTime::FromTime(12, 30));
    EXPECT_EQ(functions.Str2Time("12:30 AM"), DateTime::FromTime(0, 30));
    EXPECT_EQ(functions.Str2Time(functions.Time2Str(DateTime::FromTime(17, 5))), DateTime::FromTime(17, 5));
}

TEST_F(Functions, AHijriCompanyShowsAndCountsInItsCalendar)
{
    options.UseHijriDate = true;
    const DateTime ramadan = Day(2024, 3, 11);
    EXPECT_EQ(functions.Date2Str(ramadan), "01/09/1445");
    EXPECT_EQ(functions.Date2Str({}), "");
    EXPECT_EQ(functions.Str2Date("01/09/1445"), ramadan);
    EXPECT_EQ(functions.trystrtoQorvanDate("9/1445"), "01/09/1445");
    EXPECT_EQ(functions.IncQorvanMonth(ramadan, 1), Day(2024, 4, 10));
    EXPECT_THAT(Captions(ramadan, Day(2024, 4, 10), {}), ElementsAre(R"(1445 \ 9)", R"(1445 \ 10)"));

    TQuery row = Db.Query("select cast('2024-03-11 08:30' as datetime) as moment, 1 as number");
    functions.SetHijriField(row);
    EXPECT_EQ(row.Field("moment").OnGetText(row["moment"]), "01/09/1445 08:30");
    EXPECT_EQ(row.Field("moment").OnSetText("01/09/1445"), ramadan);
    EXPECT_FALSE(row.Field("number").OnGetText);
}

TEST_F(Functions, RangesAreCutIntoPeriods)
{
    EXPECT_THAT(Captions(Day(2024, 1, 1), Day(2024, 1, 10).AddMinutes(90), {RDTDaily, 7}),
                ElementsAre("01/01/2024 > 07/01/2024", "08/01/2024 > 10/01/2024"));
    EXPECT_THAT(Captions(Day(2024, 1, 1), Day(2024, 4, 1), {RDTMonthly, 3}), ElementsAre("2024 (1>3)", "2024 (4>4)"));
    EXPECT_THAT(Captions(Day(2023, 1, 1), Day(2024, 12, 31), {RDTYearly}), ElementsAre("2023", "2024"));
    EXPECT_THAT(Captions(Day(2023, 1, 1), Day(2024, 12, 31), {.SortByYear = true}).mid(0, 3),
                ElementsAre(R"(2023 \ 1)", R"(2024 \ 1)", R"(2023 \ 2)"));
    EXPECT_EQ(Captions(Day(2024, 5, 1), Day(2024, 1, 1), {}).size(), 1);
    EXPECT_THROW(Captions(Day(2024, 1, 1), Day(2024, 5, 1), {RDTDaily, 0}), Exception);

    UseEnglish();
    EXPECT_EQ(functions.PeriodToString(800), "2 years and 2 months and 20 days");
    EXPECT_EQ(functions.PeriodToString(30), "30 days");
}

TEST_F(Functions, DocumentDatesAreChecked)
{
    const DateTime today = Db.NowServer().Date();
    options.AccFileStartDate = today.AddDays(-10);
    options.AccFileEndDate = today.AddDays(10);
    const auto refusal = [&](int days, TransactionDateCheck check = {}) {
        check.ErrorCode = 1310;
        return RefusalCode([&] { functions.CheckTransactionDate(today.AddDays(days).AddMinutes(600), check); });
    };
    EXPECT_THAT((QList{refusal(-11), refusal(-10), refusal(10), refusal(11)}), ElementsAre(1310, 0, 0, 1310));
    EXPECT_FALSE(functions.CheckTransactionDate(today.AddDays(1), {.ADialogMsg = [](auto&&...) { return false; }}));

    options.PreventSavelaterbn = options.PreventSaveBackbn = true;
    EXPECT_THAT((QList{refusal(-1), refusal(0), refusal(1)}), ElementsAre(1310, 0, 1310));
    const TransactionDateCheck edit{.IsEditMode = true, .AOrginalDate = today.AddDays(-3).AddMinutes(900)};
    EXPECT_THAT((QList{refusal(-4, edit), refusal(-3, edit)}), ElementsAre(1310, 0));

    options.LockDataB4StartAccDate = true;
    options.AccFileLockDate = today;
    EXPECT_TRUE(functions.CheckLockDate(today));
    EXPECT_FALSE(functions.CheckLockDate(today.AddMinutes(-1)));
}

TEST_F(Functions, TreeLevels)
{
    Db.Execute(R"(insert into storage (Storage_ID, Storage_father_ID, Storage_Name)
                  values (2, 1, 'north'), (3, 2, 'van'), (4, 3, 'box'), (8, 9, 'loop'), (9, 8, 'loop'))");
    EXPECT_EQ(functions.GetSonLevel(Tree::Stores, 1), 1);
    EXPECT_EQ(functions.GetSonLevel(Tree::Stores, 8), 2);
    EXPECT_THAT(functions.GetSpecificLevelOFSon(Tree::Stores, 3, 1), testing::FieldsAre(2, 3));
    EXPECT_THAT(functions.GetSpecificLevelOFSon(Tree::Stores, 3, 3), testing::FieldsAre(3, 3));
    EXPECT_TRUE(functions.IsInBranch(4, 2, Tree::Stores));
    EXPECT_FALSE(functions.IsInBranch(2, 4, Tree::Stores));

    const auto grouped = [&](int level) {
        return Db.SelectTexts(
            Sql(R"(select concat(Storage_ID, Storage_Name)
                                     from (select Storage_ID as own {} from storage) stores where own between 2 and 4 order by own)",
                functions.GetSpecificLevelOfFatherSQL(Tree::Stores, level, "Storage_Name", "Storage_EName")));
    };
    EXPECT_THAT(grouped(0), ElementsAre("2north", "3van", "4box"));
    EXPECT_THAT(grouped(3), ElementsAre("2north", "3van", "3van"));
}

TEST_F(Functions, Lookups)
{
    Db.Execute(Sql("insert into material (Material_id, Material_aname, Material_uuid) values (7, {}, 'u7')",
                   QString(R"(a\b')")));
    const UuidTable materials{"material", "Material_uuid", "Material_id"};
    EXPECT_EQ(functions.GetRelatedColID("material", "Material_id", "Material_aname", R"(a\b')"), 7);
    EXPECT_EQ(functions.GetIdByGuid(materials, functions.GetGuidByid(materials, 7)), 7);
    EXPECT_FALSE(functions.CheckIfGuidIsExists(materials, functions.GetNewUuid()));
    EXPECT_EQ(functions.GetMaxTrnlID(999, 1), 0);
    EXPECT_GT(functions.GetLastUpdateNumber(), 0);
}

TEST_F(Functions, VoucherOriginsAndNotes)
{
    Db.Execute(R"(insert into acc_bonds (Bn_Id, Bn_Type, Bn_Orgin2, bn_extref1, Bond_Type_ID, bn_Note)
                  values (1, 2, 65, 1, 0, ' Sale 5 (by van)'), (2, 2, 65, 2, 0, ''), (3, 1, 0, 0, 1, '(x)'), (4, 1, 0, 0, 0, ''),
                         (5, 2, 57, 0, 0, ''))");
    const auto vouchers = [&](PostingOrigins origins) {
        return Db.SelectIds(
            Sql("select Bn_Id from acc_bonds where true {} order by 1", functions.AddAccResourceFilter(origins)));
    };
    EXPECT_THAT(vouchers({.BondTypes = {1}, .BillTypes = {2}}), ElementsAre(2, 3));
    EXPECT_THAT(vouchers({.BillTypes = {PostingOrigins::AllTypes}}), ElementsAre(1, 2));
    EXPECT_THAT(vouchers({.BondTypes = {PostingOrigins::AllTypes}}), ElementsAre(3, 4));
    EXPECT_THAT(vouchers({}), ElementsAre(5));

    Db.Execute(
        "update bill_type set BType_Name = BType_ID; update bond_type set bn_name = 'bond'; update paper_notetype set pnt_name = 'note'");
    EXPECT_THAT(Db.SelectTexts(Sql("select {} from acc_bonds join paper_notetype on pnt_id = 1 order by Bn_Id",
                                   functions.GetBnOrginName({.GeneralBnName = "entry", .AddPN = true}))),
                ElementsAre("1", "2", "bond", "entry", "note"));

    const auto notes = [&](const QString& own, bool billNote) {
        return Db.SelectTexts(
            Sql("select {} from acc_bonds, (select {} as MM_Note) acc_moneymoves where Bn_Id in (1, 3) order by Bn_Id",
                functions.GetBondNoteSQl(billNote), own));
    };
    EXPECT_THAT(notes("", false), ElementsAre("by van", ""));
    EXPECT_THAT(notes("own", false), ElementsAre("own", "own"));
    EXPECT_THAT(notes("own", true), ElementsAre("by van", "own"));
}

TEST_F(Functions, OneUnitOfEachMaterialIsPicked)
{
    Db.Execute(R"(insert into units (Ut_Id, Ut_Mat_ID, UT_Order, UT_count, Ut_Def)
                  values (1, 1, 1, 1, 3), (2, 2, 1, 3, 2), (3, 2, 2, 3, 0), (4, 2, 3, 3, 1))");
    const auto units = [&](int order) {
        return Db.SelectIds(
            Sql("select Ut_Id from units where {} order by 1", functions.Get_SQl_SpecialUnitOrder(order)));
    };
    EXPECT_THAT(units(1), ElementsAre(1, 2));
    EXPECT_THAT(units(2), ElementsAre(1, 3));
    EXPECT_THAT(units(UnitOrder::DefaultForSales), ElementsAre(1, 4));
    EXPECT_THAT(units(UnitOrder::DefaultForPurchases), ElementsAre(1, 2));
}

TEST_F(Functions, GuardsAndSmallServices)
{
    EXPECT_REFUSED(functions.CheckInUpCard(1), 0);
    session.company->comp_RepDb = options.IsClosedFile = true;
    EXPECT_REFUSED(functions.CheckInUpCard(1, true), 1407);
    EXPECT_REFUSED(functions.CheckReadOnlymod(), 1402);
    EXPECT_REFUSED(functions.CheckReadOnlymod(false), 0);

    EXPECT_FALSE(functions.CheckUpdatePassword(""));
    functions.SetUpdatePassword("word");
    EXPECT_TRUE(functions.CheckUpdatePassword("word"));
    functions.SaveTempVar("step", "2");
    EXPECT_EQ(functions.GetTempVar("step", "0"), "2");

    options.AttachmentsFolder = "/files";
    EXPECT_EQ(functions.GetAttachamentFolder(), "/files/" + CompanyName);
    EXPECT_EQ(functions.GetAttachamentFolder("../etc"), "/files/..etc");
    EXPECT_EQ(functions.GetAttachamentFolder("/.."), "/files/__");
}

TEST_F(Functions, AddressesAndTheirAreas)
{
    Db.Execute(R"(insert into client_address (ca_id, ca_fatherid, ca_type, ca_name, ca_lat, ca_long)
                  values (1, 0, 0, 'Land', '0,0,20,20', '0,20,20,0'), (2, 1, 1, 'Town', '0,0,9,9', '0,9,9,0'),
                         (3, 2, 2, 'Road', '', ''), (4, 3, 3, 'Corner', '1,1,2,2', '1,2,2,1'))");
    const auto area = [&](AddressNames names) { return functions.GetPolygon(names).value_or(AddressArea()).Region; };
    EXPECT_EQ(area({"Land"}), "Land");
    EXPECT_EQ(area({"Land", "Town", "Road"}), "Town");
    EXPECT_EQ(area({.Region = "Corner"}), "Corner");
    EXPECT_EQ(area({"Sea", "Town"}), "");

    EXPECT_EQ(functions.CoordinatesToAddress("1.5", "1.5"), (AddressNames{"Land", "Town", "Road", "Corner"}));
    EXPECT_EQ(functions.CoordinatesToAddress("5", "5"), (AddressNames{"Land", "Town"}));
    EXPECT_FALSE(functions.CoordinatesToAddress("30", "5"));
    EXPECT_FALSE(functions.CoordinatesToAddress("5", "5) or (1"));

    EXPECT_TRUE(functions.pointInPolygon({0, 1, 1, 0}, {0, 0, 1, 1}, 0.5, 0.5));
    EXPECT_FALSE(functions.pointInPolygon({0, 1, 1, 0}, {0, 0, 1, 1}, 2, 0.5));
}
