#include "catalogue/Equation.h"

#include "catalogue/stock/StorFunctions.h"
#include "support/SessionTest.h"

namespace {

using Token = TQorvanEquationVariable;
using Counts = TQorvanEquation::ElementCounts;

Token Number(Extended value)
{
    return {.StaticValue = value};
}

Token Element(const QString& name)
{
    return {.VarType = svtElement, .VarName = name};
}

Token Operator(const QString& text)
{
    return {.VarType = svtExper, .VarName = text};
}

const Token Equal{.VarType = svtEqual};
const Token NextPart{.VarType = svtNewEquation};

class Equation : public SessionTest
{
protected:
    int Store(const QString& text) { return company.Insert("calcut", Sql("CalcUt_Equation = {}", text)); }
    Extended Run(const QString& text) { return TQorvanEquation::CalcEquation(session, Db, Store(text), elements); }
    Extended Run(const TQorvanEquationVariables& tokens) { return Run(TQorvanEquation::EquationToString(tokens)); }
    TQorvanEquationElement& Named(const QString& name) { return elements[IndexOfEquationElement(elements, name)]; }

    TQorvanEquationElements elements =
        session.StorFunctions->GetCalcEquationElements({.AmountVal = 1, .LengthVal = 2, .WidthVal = 3, .CountVal = 4});
};

TEST_F(Equation, AStoredFormulaAssignsAndLaterPartsSeeIt)
{
    // amount = m_length * m_count; Amount - -0.5
    const QString stored =
        "1^0^0^0^N^N^amount@5^0^0^0^N^N^=@1^0^0^0^N^N^m_length@&2^0^0^0^N^N^! * !&@1^0^0^0^N^N^m_count"
        "@6^0^0^0^N^N^;@1^0^0^0^N^N^Amount@2^0^0^0^N^N^-@0^-0.5^0^0^N^N^";
    EXPECT_EQ(Run(stored), 8.5);
    EXPECT_EQ(elements.first().ElementValue, 8);
    EXPECT_EQ(elements.first().LeftSideCount, 1);
    EXPECT_EQ(Named("m_length").RightSideCount, 1);

    EXPECT_EQ(TQorvanEquation::GetElementCount(session, Db, Store(stored), elements, "AMOUNT"), (Counts{1, 1}));
    EXPECT_EQ(TQorvanEquation::GetElementCount(session, Db, elements, "m_count"), (Counts{0, 2}));
    EXPECT_FALSE(TQorvanEquation::GetElementCount(session, Db, elements, "nothing"));
    EXPECT_EQ(TQorvanEquation::CalcEquation(session, Db, 999, elements), 0);
}

TEST_F(Equation, RoundingAndConditions)
{
    const struct
    {
        Extended Value, Step;
        bool Up, Nearest;
        Extended Result;
    } cases[] = {{12, 5, true, false, 15},
                 {15, 5, true, false, 15},
                 {12, 5, false, false, 10},
                 {11, 5, false, true, 10},
                 {14, 5, false, true, 15},
                 {12.5, 5, false, true, 15},
                 {-7, 5, false, false, -10},
                 {0.3L, 0.1L, false, false, 0.3L},
                 // A tie below zero, as a return or a credit has it, goes up in the program and the database alike.
                 {-12.5, 5, false, true, -10},
                 {-7.5, 5, false, true, -5},
                 {-1.125L, 0.25L, false, true, -1}};
    for (const auto& [value, step, up, nearest, result] : cases) {
        Named("X1").ElementValue = value;
        Token token{.VarType = svtElement, .MyRoundto = step, .RoundUp = up, .VarName = "X1", .RoundNearest = nearest};
        EXPECT_THAT(Run({token}), IsAmount(result)) << double(value);
        token.VarType = svtBracket;
        token.VarName = "(";
        EXPECT_THAT(Run({token, Element("X1"), {.VarType = svtBracket, .VarName = ")"}}), IsAmount(result))
            << double(value);
    }

    Named("X1").ElementValue = -7;
    EXPECT_EQ(Run({Token{.VarType = svtElement, .AbsValue = true, .VarName = "X1"}}), 7);
    EXPECT_EQ(Run({Number(1), Operator("/"), Element("X2")}), 0);

    QList<Extended> answers;
    for (int comparison = 0; comparison <= 5; ++comparison)
        answers << Run({Token{.VarType = svtIF,
                              .IFValueType = comparison,
                              .IFFirstSide = {.VarType = svtElement, .VarName = "m_width"},
                              .IFSecoundSide = {.StaticValue = 3},
                              .IFTrue = {.VarType = svtElement, .VarName = "m_count"},
                              .IFFalse = {.StaticValue = 9}}});
    EXPECT_THAT(answers, testing::ElementsAre(4, 9, 4, 9, 4, 9));
}

TEST_F(Equation, AMalformedFormulaRaisesAndChangesNothing)
{
    ExpectDatabaseError("syntax");
    const TQorvanEquationVariables good{Element("Amount"), Equal, Number(5), NextPart};
    const QList<TQorvanEquationVariables> endings{
        {Number(1), Operator("); delete from calcut; select (1")},
        {Token{.VarType = svtBracket, .VarName = "sleep(1)"}},
        {Number(1), Operator("/"), Operator("*"), Operator("*/")},
        {Number(1), Operator("+")},
        {NextPart},
    };
    for (const TQorvanEquationVariables& ending : endings) {
        EXPECT_THROW(Run(good + ending), Exception);
        EXPECT_FALSE(TQorvanEquation(Db).TestEquation(ending));
    }
    EXPECT_THROW(Run(QString("1^0^Amount")), Exception);

    EXPECT_EQ(Named("Amount").ElementValue, 1);
    EXPECT_EQ(company.Count("calcut"), 6);
    EXPECT_TRUE(TQorvanEquation(Db).TestEquation(good));
}

}  // namespace
