#include "catalogue/Equation.h"

#include "catalogue/stock/StorFunctions.h"
#include "platform/CommaText.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// A stored formula is a list of tokens, and each token a list of fields.
constexpr QChar TokenSeparator = u'@';
constexpr QChar TokenQuote = u'&';
constexpr QChar FieldSeparator = u'^';
constexpr QChar FieldQuote = u'!';
constexpr int LeastFieldCount = 7;

constexpr int FreeVariableCount = 10;

constexpr std::array ConditionSides{&TQorvanEquationVariable::IFFirstSide, &TQorvanEquationVariable::IFSecoundSide,
                                    &TQorvanEquationVariable::IFTrue, &TQorvanEquationVariable::IFFalse};

[[noreturn]] void RaiseMalformed(const QString& text)
{
    throw EConvertError(QString("Malformed formula: \"%1\"").arg(text));
}

// Formulas arrive by import, so a token may hold nothing but arithmetic.
QString Arithmetic(const QString& text)
{
    static const QRegularExpression allowed(R"(\A[-+*/%.() 0-9]*\z)");
    if (!allowed.match(text).hasMatch())
        RaiseMalformed(text);
    return text;
}

// Two signs that follow each other must not become the start of a comment.
Sql WithoutComments(QString expression)
{
    if (expression.contains("/*"))
        RaiseMalformed(expression);
    return Sql::Trusted(expression.replace(u'-', " -"));
}

Extended RoundToStep(Extended value, const TQorvanEquationVariable& token)
{
    const Extended step = token.MyRoundto;
    if (step <= 0)
        return value;
    // Nine places, so that binary noise does not cost a whole step.
    const Extended steps = std::round(value / step * 1e9L) / 1e9L;
    if (token.RoundNearest)
        return std::floor(steps + 0.5L) * step;
    return (token.RoundUp ? std::ceil(steps) : std::floor(steps)) * step;
}

void AddCustomFields(TQorvanEquationElements& elements, const Tu_session& session, const TCustomField* fields,
                     const QStringList& values)
{
    for (int index = 0; fields && index < fields->FieldsArr.size(); ++index) {
        const CustomFielsRec& field = fields->FieldsArr[index];
        const bool isShown = !field.ColObj.isEmpty();
        elements.append(
            {field.FieldQueryNAme, field.FieldCap, isShown ? session.Functions->MyFloat(values.value(index)) : 0});
    }
}

}  // namespace

int IndexOfEquationElement(const TQorvanEquationElements& elements, const QString& name)
{
    const auto found = std::ranges::find(elements, name, &TQorvanEquationElement::ElementName);
    return found == elements.end() ? -1 : int(found - elements.begin());
}

TQorvanEquation::TQorvanEquation(Tconnection& connection, TQorvanEquationElements elements)
    : FConnection(connection), FElements(std::move(elements))
{
    for (TQorvanEquationElement& element : FElements)
        element.LeftSideCount = element.RightSideCount = 0;
}

Extended TQorvanEquation::CalcEquation(Tu_session& session, Tconnection& connection, int equationId,
                                       TQorvanEquationElements& elements)
{
    TQorvanEquation equation(connection, elements);
    equation.LoadEquation(session, equationId);
    const Extended result = equation.Calculate();
    elements = equation.FElements;
    return result;
}

std::optional<TQorvanEquation::ElementCounts> TQorvanEquation::GetElementCount(Tu_session& session,
                                                                               Tconnection& connection, int equationId,
                                                                               const TQorvanEquationElements& elements,
                                                                               const QString& name)
{
    TQorvanEquation equation(connection, elements);
    const TQorvanEquationElement* element = equation.FindElement(name);
    if (!element || name.trimmed().isEmpty())
        return {};
    equation.SetAllElementsToOne();
    equation.LoadEquation(session, equationId);
    equation.Calculate();
    return ElementCounts{element->LeftSideCount, element->RightSideCount};
}

std::optional<TQorvanEquation::ElementCounts> TQorvanEquation::GetElementCount(Tu_session& session,
                                                                               Tconnection& connection,
                                                                               const TQorvanEquationElements& elements,
                                                                               const QString& name)
{
    std::optional<ElementCounts> total;
    for (const int id : connection.SelectIds("select CalcUt_id from calcut")) {
        const std::optional<ElementCounts> counts = GetElementCount(session, connection, id, elements, name);
        if (!counts)
            return {};
        const ElementCounts before = total.value_or(ElementCounts{});
        total = {before.LeftSideCount + counts->LeftSideCount, before.RightSideCount + counts->RightSideCount};
    }
    return total;
}

bool TQorvanEquation::TestEquation(const TQorvanEquationVariables& variables)
{
    FVariables = variables;
    SetAllElementsToOne();
    try {
        Calculate();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

TQorvanEquationVariable TQorvanEquation::StringToExperVar(Tu_session& session, const QString& text)
{
    QStringList fields = SplitDelimitedText(text, FieldSeparator, FieldQuote);
    if (fields.size() < LeastFieldCount)
        RaiseMalformed(text);
    const auto next = [&] { return fields.isEmpty() ? QString() : fields.takeFirst(); };
    const auto kind = [&] { return TQorvanEquationVariableTypes(StrToIntDef(next(), 0)); };
    const auto number = [&] { return session.Functions->MyFloat(next()); };
    const auto flag = [&] { return next() == u"Y"; };

    // A braced list is evaluated from left to right.
    TQorvanEquationVariable token{
        kind(), number(), number(), number(), flag(), flag(), next(), flag(), StrToIntDef(next(), 0)};
    for (const auto side : ConditionSides)
        token.*side = TQorvanEquationIFSide{kind(), number(), next(), next()};
    token.VarString = text;
    return token;
}

QString TQorvanEquation::ExperVarToString(const TQorvanEquationVariable& token)
{
    const auto flag = [](bool value) { return QString(value ? "Y" : "N"); };
    QStringList fields{QString::number(token.VarType),
                       FloatToStr(token.StaticValue),
                       FloatToStr(token.DefaultValue),
                       FloatToStr(token.MyRoundto),
                       flag(token.RoundUp),
                       flag(token.AbsValue),
                       token.VarName,
                       flag(token.RoundNearest),
                       QString::number(token.IFValueType)};
    for (const auto member : ConditionSides) {
        const TQorvanEquationIFSide& side = token.*member;
        fields << QString::number(side.VarType) << FloatToStr(side.StaticValue) << side.VarName << side.VarString;
    }
    return JoinDelimitedText(fields, FieldSeparator, FieldQuote);
}

QString TQorvanEquation::EquationToString(const TQorvanEquationVariables& tokens)
{
    QStringList texts;
    std::ranges::transform(tokens, std::back_inserter(texts), ExperVarToString);
    return JoinDelimitedText(texts, TokenSeparator, TokenQuote);
}

void TQorvanEquation::LoadEquation(Tu_session& session, int equationId)
{
    const QString stored =
        FConnection.RunSelect(Sql("select CalcUt_Equation from calcut where CalcUt_id = {}", equationId), "");
    for (const QString& token : SplitDelimitedText(stored, TokenSeparator, TokenQuote))
        FVariables << StringToExperVar(session, token);
}

void TQorvanEquation::SetAllElementsToOne()
{
    for (TQorvanEquationElement& element : FElements)
        element.ElementValue = 1;
}

Extended TQorvanEquation::Calculate()
{
    Extended result = 0;
    TQorvanEquationVariables part;
    for (const TQorvanEquationVariable& token : std::as_const(FVariables)) {
        if (token.VarType == svtNewEquation)
            result = EvaluatePart(std::exchange(part, {}));
        else
            part << token;
    }
    return part.isEmpty() ? result : EvaluatePart(part);
}

Extended TQorvanEquation::EvaluatePart(TQorvanEquationVariables part)
{
    const bool assigns = std::ranges::count(part, svtEqual, &TQorvanEquationVariable::VarType) > 0;
    TQorvanEquationElement* target =
        assigns && part.first().VarType == svtElement ? FindElement(part.takeFirst().VarName) : nullptr;

    QString expression;
    for (const TQorvanEquationVariable& token : std::as_const(part))
        expression += ExpressionOf(token);
    const Extended value = FConnection.RunSelect(Sql("select ({}) as EqResult", WithoutComments(expression)), 0.0L);
    if (target) {
        target->ElementValue = value;
        ++target->LeftSideCount;
    }
    return value;
}

QString TQorvanEquation::ExpressionOf(const TQorvanEquationVariable& token)
{
    switch (token.VarType) {
    case svtStaticValue:
        return FloatToStr(token.StaticValue);
    case svtElement:
        return FloatToStr(GetElementValue(token));
    case svtIF:
        return FloatToStr(CompareIf(token));
    case svtBracket:
        if (token.VarName == u"(")
            return Sql("Acc_RoundToNereast({}, {}, {}, ",
                       token.RoundUp        ? 1
                       : token.RoundNearest ? 2
                                            : 0,
                       token.MyRoundto, int(token.AbsValue))
                .Text();
        [[fallthrough]];
    case svtExper:
        return Arithmetic(token.VarName);
    default:
        return {};
    }
}

Extended TQorvanEquation::CompareIf(const TQorvanEquationVariable& token)
{
    const auto valueOf = [this](const TQorvanEquationIFSide& side) {
        return side.VarType == svtStaticValue ? side.StaticValue : GetElementValue({.VarName = side.VarName});
    };
    const Extended first = valueOf(token.IFFirstSide);
    const Extended second = valueOf(token.IFSecoundSide);
    const Extended ifTrue = valueOf(token.IFTrue);
    const Extended ifFalse = valueOf(token.IFFalse);
    const QList<bool> outcomes{first == second, first > second, first >= second, first < second, first <= second};
    return outcomes.value(token.IFValueType) ? ifTrue : ifFalse;
}

Extended TQorvanEquation::GetElementValue(const TQorvanEquationVariable& token)
{
    TQorvanEquationElement* element = FindElement(token.VarName);
    if (!element)
        return 0;
    ++element->RightSideCount;
    return RoundToStep(token.AbsValue ? std::abs(element->ElementValue) : element->ElementValue, token);
}

TQorvanEquationElement* TQorvanEquation::FindElement(const QString& name)
{
    for (TQorvanEquationElement& element : FElements)
        if (element.ElementName.compare(name, Qt::CaseInsensitive) == 0)
            return &element;
    return nullptr;
}

TQorvanEquationElements TBc_StorFunctions::GetCalcEquationElements(const EquationInputs& line) const
{
    const auto text = [this](Tag tag) { return FSession.Text(tag); };
    const bool twoDiscounts = Options().EnableBillDbDiscount;
    TQorvanEquationElements elements{
        {"Amount", text(128_tag), line.AmountVal},      {"m_length", text(506_tag), line.LengthVal},
        {"m_width", text(508_tag), line.WidthVal},      {"m_height", text(3011_tag), line.HeightVal},
        {"m_count", text(278_tag), line.CountVal},      {"mat_gift", text(3010_tag), line.GiftVal},
        {"price", text(2782_tag), line.PriceVal},       {"unitequal", text(4275_tag), line.UnitEqual},
        {"discount", text(613_tag), line.MatDiscount1},
    };
    if (twoDiscounts)
        elements.append({"discount2", text(4503_tag), line.MatDiscount2});
    elements.append({"discountper", text(613_tag) + " %", line.MDiscountPer});
    if (twoDiscounts)
        elements.append({"discount2per", text(4503_tag) + " %", line.MDiscount2Per});

    AddCustomFields(elements, FSession, line.MatCustomField, line.MatCustomFieldsVal);
    AddCustomFields(elements, FSession, line.BillDetCustomField, line.BillDetCustomFieldsVal);
    for (const TMatSections& section : line.MatSecArr)
        if (section.Col_Type == u"N")
            elements.append({QString::number(section.Col_SecId), section.Col_Caption});
    for (int number = 1; number <= FreeVariableCount; ++number) {
        const QString name = QString("X%1").arg(number);
        elements.append({name, name});
    }
    return elements;
}
