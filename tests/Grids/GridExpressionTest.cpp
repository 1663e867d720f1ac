// User columns worked out from the others: the arithmetic, the values an expression reads, and keeping them.
#include "Grids/extensions/GridExpression.h"
#include "GridFixture.h"
#include "Grids/GridLayout.h"
#include "Grids/extensions/ExpressionCols.h"
#include "Grids/extensions/NumColsFrame.h"

namespace {

double Calc(const QString& text, std::map<QString, double> names = {})
{
    return GridExpression(text).Evaluate([&](const QString& name) -> std::optional<double> {
        const auto found = names.find(name);
        return found == names.end() ? std::nullopt : std::optional(found->second);
    });
}

TEST(GridExpressionText, ReadsArithmeticComparisonsAndFunctions)
{
    const std::vector<std::pair<QString, double>> cases{{"1 + 2 * 3", 7},       {"(1 + 2) * 3", 9},
                                                        {"2 ^ 3 ^ 2", 512},     {"-2 ^ 2", -4},
                                                        {"10 / 4", 2.5},        {"7 MOD 3", 1},
                                                        {"3 > 2", 1},           {"3 <= 2", 0},
                                                        {"1 <> 1 OR 2 = 2", 1}, {"NOT 1 AND 1", 0},
                                                        {"IF(1, 5, 6)", 5},     {"IF(2, 5, 6)", 6},
                                                        {"ABS(-3.5)", 3.5},     {"ROUND(2.345, 2)", 2.35},
                                                        {"MAX(1, 7, 3)", 7},    {"INT(-2.7)", -2},
                                                        {"A + PRE_A", 15},      {"\"_SUM_qty\" * 2", 40},
                                                        {"{qty} - 1", 9},       {".5 + 1e1", 10.5}};
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(Calc(text, {{"A", 10}, {"PRE_A", 5}, {"\"_SUM_qty\"", 20}, {"{qty}", 10}}), expected)
            << text.toStdString();
}

TEST(GridExpressionText, RefusesWhatIsNoExpressionOrHasNoValue)
{
    for (const QString text : {"", "1 +", "(1", "1 2", "FOO(1)", "IF(1, 2)", "\"open", "1 $ 2"})
        EXPECT_THROW(GridExpression{text}, GridExpressionError) << text.toStdString();
    EXPECT_THROW(Calc("A + 1"), GridExpressionError);
    EXPECT_THROW(Calc("1 / 0"), GridExpressionError);
    EXPECT_THROW(Calc("1 MOD 0"), GridExpressionError);
    EXPECT_EQ(GridExpression("A + B * A + \"x\"").Names(), QStringList({"A", "B", "\"x\""}));
}

QString Repeated(const QString& piece, int times, const QString& end = {})
{
    return piece.repeated(times) + end;
}

TEST(GridExpressionText, RefusesATextLongerOrDeeperThanAnyPersonWrites)
{
    const QString brackets = Repeated("(", 3100, "1") + Repeated(")", 3100);
    const QStringList refused{brackets,
                              Repeated("1+", 24000, "1"),
                              Repeated("1+", 1900, "1"),
                              Repeated("NOT ", 900, "1"),
                              Repeated("-", 3000, "1"),
                              Repeated("2^", 1500, "1"),
                              Repeated("MIN(", 700, "1") + Repeated(")", 700),
                              Repeated(" ", 4001, "1")};
    for (const QString& text : refused)
        EXPECT_THROW(GridExpression{text}, GridExpressionError) << text.left(20).toStdString() << text.size();
    EXPECT_DOUBLE_EQ(Calc(Repeated("(", 150, "1") + Repeated(")", 150)), 1);
    EXPECT_DOUBLE_EQ(Calc(Repeated("1+", 150, "1")), 151);
    EXPECT_DOUBLE_EQ(Calc(Repeated("-", 150, "1")), 1);
}

class GridExpressionCols : public GridFixture
{
protected:
    TQorvanGridCol* qty = grid.AddCol({.Name = "qty", .Title = "Qty", .DataType = dtInteger});

    GridExpressionCols()
    {
        const QStringList quantities{"2", "3", "", "5"};
        for (int row = 1; row <= 4; ++row)
            qty->GetCellObject(row)->SetAsString(quantities[row - 1]);
    }
};

TEST_F(GridExpressionCols, FollowTheCellsTheyReadAndTheFiguresOfTheirColumns)
{
    auto* total = ExpressionCols::AddExperCol(grid, "total", "Total", "\"balance\" * \"qty\"");
    auto* share = ExpressionCols::AddExperCol(grid, "share", "Share", "ROUND(\"total\" / \"_SUM_total\" * 100, 2)");
    auto* step = ExpressionCols::AddExperCol(grid, "step", "Step", "\"qty\" - \"_PRE_qty\" + \"_MAX_qty\"");
    EXPECT_EQ(Shown(total), "2501|-120||1500");
    EXPECT_EQ(Shown(step), "7|6|2|10");
    EXPECT_EQ(Shown(share), "64.44|-3.09||38.65");

    // A typed change reaches the row, and, through the sum, every share.
    grid.WriteCellValue(qty->ColIndex(), 2, true, "0");
    EXPECT_EQ(Shown(total), "2501|||1500");
    EXPECT_EQ(Shown(share), "62.51|||37.49");
    EXPECT_EQ(Shown(step), "7|3|5|10");
    EXPECT_TRUE(share->RefersTo(*balance));
    EXPECT_FALSE(step->RefersTo(*balance));

    // A division by zero leaves the cells empty; a row that holds nothing else stays empty.
    ExpressionCols::AddExperCol(grid, "bad", "Bad", "1 / (\"qty\" - \"qty\")");
    EXPECT_EQ(Shown(grid.ColByName("bad")), "|||");
    const int free = grid.GetLastEmptyRow();
    EXPECT_EQ(free, 5);
    EXPECT_TRUE(grid.IsRowEmpty(free));
}

TEST_F(GridExpressionCols, ATooDeepExpressionLeavesItsCellsEmptyWhenTypedAndWhenItsLayoutLoads)
{
    const QString deep = Repeated("(", 3100, "\"qty\"") + Repeated(")", 3100);
    auto* typed = ExpressionCols::AddExperCol(grid, "deep", "Deep", deep);
    EXPECT_EQ(Shown(typed), "|||");
    const QJsonObject layout = grid.Layout().AsJSON();

    QWidget other;
    TQorvanStringGrid& again = *new TQorvanStringGrid(&other);
    again.AddCol({.Name = "qty", .Title = "Qty", .DataType = dtInteger});
    again.ColByName("qty")->GetCellObject(1)->SetAsString("4");
    again.Layout().SetAsJSON(layout);
    auto* loaded = dynamic_cast<TQorvanGridExpressionCol*>(again.ColByName("deep"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Exper(), deep) << "kept as it was stored";
    EXPECT_EQ(again.GetCells(loaded->ColIndex(), 1), "");
}

TEST_F(GridExpressionCols, ReadDatesByTheirPartsAndCountDaysToToday)
{
    FixedClock clock(DateTime::FromDate(2026, 3, 25));
    auto* parts =
        ExpressionCols::AddExperCol(grid, "parts", "Parts", "\"day#YEAR\" * 10000 + \"day#MONTH\" * 100 + \"day#DAY\"");
    auto* count = ExpressionCols::AddExperCol(grid, "count", "Count", "\"day#COUNT\"");
    auto* late = ExpressionCols::AddBoolExperCol(grid, "late", "Late", "\"day#COUNT\" > 30");
    EXPECT_EQ(Shown(parts), "20260305|20251231||20260320");
    EXPECT_EQ(Shown(count), "20|84||5");
    EXPECT_EQ(late->DataType(), dtBoolean);
    EXPECT_EQ(grid.GetCells(late->ColIndex(), 2), "1");
    EXPECT_EQ(grid.GetCells(late->ColIndex(), 1), "0");
}

TEST_F(GridExpressionCols, TakeTheFirstCaseThatFitsWithItsLook)
{
    auto* level = ExpressionCols::AddMultiCaseCol(grid, "level", "Level");
    level->SetLookupCol(balance);
    using enum TQorvanGridMultiCaseCol::TColCase::TCompareType;
    level->AddCase(ctSmaller, "0", "owes {name}", QColor(Qt::red));
    level->AddCase(ctLargerEqual, "{qty} * 100", "high: {qty}", QColor(Qt::green), isLeft, pngCheckedCheckbox);
    level->AddCase(ctLarger, "0", "low");
    level->RefreshAllValues();
    EXPECT_EQ(Shown(level), "high: 2|owes adel|high: |low");
    EXPECT_EQ(grid.GetCellObj(level->ColIndex(), 2)->Color(), QColor(Qt::red));
    EXPECT_EQ(grid.GetCellObj(level->ColIndex(), 1)->IconType(), pngCheckedCheckbox);
    EXPECT_FALSE(grid.GetCellObj(level->ColIndex(), 4)->Color().isValid());

    // A change of a column that a condition reads moves the row to another case.
    grid.WriteCellValue(qty->ColIndex(), 1, true, "20");
    EXPECT_EQ(Shown(level), "low|owes adel|high: |low");

    auto* byName = ExpressionCols::AddMultiCaseCol(grid, "byname", "By name");
    byName->SetLookupCol(name);
    byName->SetResultType(dtFloat);
    byName->AddCase(ctContain, "a", "{qty} * 2");
    byName->AddCase(ctStrEqual, "omar", "1");
    byName->RefreshAllValues();
    EXPECT_EQ(Shown(byName), "40|6||10");
}

TEST_F(GridExpressionCols, ComeBackExactlyFromTheLayoutAndSurviveAMissingColumn)
{
    auto* total = ExpressionCols::AddExperCol(grid, "total", "Total", "\"balance\" * \"qty\"");
    total->CreatedBy = TQorvanGridCol::cbPublicUser;
    total->CreatedUser = 7;
    auto* level = ExpressionCols::AddMultiCaseCol(grid, "level", "Level");
    level->SetLookupCol(total);
    level->SetResultType(dtFloat);
    auto& first = level->AddCase(TQorvanGridMultiCaseCol::TColCase::ctLarger, "1000", "{total} / 1000");
    first.FontColor = QColor("#123456");
    first.FontSize = fsLarge;
    first.IconSize = size32;
    level->AddCase(TQorvanGridMultiCaseCol::TColCase::ctSmallerEqual, "1000", "-1");
    level->RefreshAllValues();
    ExpressionCols::AddBoolExperCol(grid, "yes", "Yes", "\"qty\" > 2");
    const QJsonObject layout = grid.Layout().AsJSON();

    // Another grid of the same screen, after a restart: the balance column is gone.
    QWidget other;
    TQorvanStringGrid& again = *new TQorvanStringGrid(&other);
    again.AddCol({.Name = "name", .Title = "Name"});
    again.AddCol({.Name = "qty", .Title = "Qty", .DataType = dtInteger});
    again.ColByName("qty")->GetCellObject(1)->SetAsString("4");
    again.Layout().SetAsJSON(layout);
    auto* loaded = dynamic_cast<TQorvanGridMultiCaseCol*>(again.ColByName("level"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->AsJSON(), level->AsJSON());
    EXPECT_EQ(loaded->ColCases, level->ColCases);
    EXPECT_EQ(loaded->ResultType(), dtFloat);
    auto* loadedTotal = dynamic_cast<TQorvanGridExpressionCol*>(again.ColByName("total"));
    ASSERT_NE(loadedTotal, nullptr);
    EXPECT_EQ(loadedTotal->Exper(), "\"balance\" * \"qty\"");
    EXPECT_EQ(loadedTotal->CreatedBy, TQorvanGridCol::cbPublicUser);
    EXPECT_EQ(loadedTotal->CreatedUser, 7);
    EXPECT_NE(dynamic_cast<TQorvanGridBooleanExperCol*>(again.ColByName("yes")), nullptr);
    EXPECT_EQ(again.GetCells(again.ColByName("yes")->ColIndex(), 1), "1");
    EXPECT_EQ(again.GetCells(loadedTotal->ColIndex(), 1), "");
    EXPECT_EQ(again.Layout().AsJSON()["ExperCols"], layout["ExperCols"]);
}

}  // namespace

namespace {

TEST(GridExpressionVariables, LettersRunPastZAndHiddenOrTextColumnsGetNone)
{
    QWidget window;
    TQorvanStringGrid& grid = *new TQorvanStringGrid(&window);
    grid.AddCol({.Name = "text", .DataType = dtString});
    grid.AddCol({.Name = "secret", .DataType = dtFloat, .Hidden = true});
    for (int col = 0; col < 27; ++col)
        grid.AddCol({.Name = QString("n%1").arg(col), .DataType = dtInteger});
    Tframe_NumColsList frame(&window);
    frame.DataGrid = &grid;
    frame.InitFrame();
    ASSERT_EQ(frame.VarsCount(), 27);
    EXPECT_EQ(frame.GetNumVar(25, Tframe_NumColsList::dctCurrValue).Name, "Z");
    EXPECT_EQ(frame.GetNumVar(26, Tframe_NumColsList::dctCurrValue).Name, "AA");
    EXPECT_EQ(frame.GetNumVar(26, Tframe_NumColsList::dctAvgValue).Name, "AVG_AA");
    EXPECT_EQ(frame.EncodeExper("AA + A * AVG_AA"), "\"n26\" + \"n0\" * \"_AVG_n26\"");
}

}  // namespace

namespace {

// Where the user put his columns comes back, even when the program has gained a column since the layout was saved.
TEST_F(GridExpressionCols, KeepTheirPlacesWhenTheProgramGainsAColumn)
{
    auto* total = ExpressionCols::AddExperCol(grid, "total", "Total", "\"balance\" * \"qty\"");
    auto* level = ExpressionCols::AddMultiCaseCol(grid, "level", "Level");
    level->SetLookupCol(total);
    level->AddCase(TQorvanGridMultiCaseCol::TColCase::ctLarger, "0", "plus");
    // The cases first, then the total, before the quantity.
    const int before = qty->ColIndex();
    level->MoveTo(before);
    total->MoveTo(before + 1);
    QStringList names;
    for (const TQorvanGridCol* col : grid.Cols())
        names << col->Name();
    const QJsonObject layout = grid.Layout().AsJSON();

    QWidget other;
    TQorvanStringGrid& again = *new TQorvanStringGrid(&other);
    for (const TQorvanGridCol* col : grid.Cols())
        if (col->Name() != "total" && col->Name() != "level")
            again.AddCol({.Name = col->Name(), .Title = col->Title(), .DataType = col->DataType()});
    again.AddCol({.Name = "price", .Title = "Price", .DataType = dtFloat});
    again.Layout().SetAsJSON(layout);
    QStringList loaded;
    for (const TQorvanGridCol* col : again.Cols())
        loaded << col->Name();
    // The new column goes where the program puts it; the others keep their order.
    loaded.removeOne("price");
    EXPECT_EQ(loaded, names);
}

}  // namespace
