// The stored formulas that work out a bill line's quantity or price from its other values. A formula is a list of
// tokens in one or more parts; each part is an arithmetic expression that the database evaluates, and may assign its
// value to an element.
#pragma once

#include "catalogue/stock/lookups/LookupTypes.h"

#include <optional>

class TCustomField;
class Tconnection;
class Tu_session;

// A named value that a formula may read and assign.
struct TQorvanEquationElement
{
    QString ElementName;
    QString ElementCaption = {};
    Extended ElementValue = 0;
    int LeftSideCount = 0;   // how often it was assigned
    int RightSideCount = 0;  // how often it was read
};
using TQorvanEquationElements = QList<TQorvanEquationElement>;

// Letter case counts here, although it does not in a formula. -1 when there is none.
int IndexOfEquationElement(const TQorvanEquationElements& elements, const QString& name);

// The values of a bill line, for TBc_StorFunctions::GetCalcEquationElements.
struct EquationInputs
{
    Extended AmountVal = 0;
    Extended LengthVal = 0;
    Extended WidthVal = 0;
    Extended HeightVal = 0;
    Extended CountVal = 0;
    Extended GiftVal = 0;
    Extended PriceVal = 0;
    Extended UnitEqual = 1;
    Extended MatDiscount1 = 0;
    Extended MatDiscount2 = 0;
    Extended MDiscountPer = 0;
    Extended MDiscount2Per = 0;
    const TCustomField* MatCustomField = nullptr;
    QStringList MatCustomFieldsVal = {};
    const TCustomField* BillDetCustomField = nullptr;
    QStringList BillDetCustomFieldsVal = {};
    TMatSecAr MatSecArr = {};
};

enum TQorvanEquationVariableTypes : int
{
    svtStaticValue,
    svtElement,
    svtExper,  // an operator
    svtBracket,
    svtUnknown,
    svtEqual,
    svtNewEquation,  // ends one part and begins the next
    svtIF,
};

struct TQorvanEquationIFSide
{
    TQorvanEquationVariableTypes VarType = svtStaticValue;  // any other kind stands for the element
    Extended StaticValue = 0;
    QString VarName = {};
    QString VarString = {};
};

// One token. The rounding applies to an element, or to all that an opening bracket encloses.
struct TQorvanEquationVariable
{
    TQorvanEquationVariableTypes VarType = svtStaticValue;
    Extended StaticValue = 0;
    Extended DefaultValue = 0;
    Extended MyRoundto = 0;  // the step; down, unless one of the flags says otherwise
    bool RoundUp = false;
    bool AbsValue = false;
    QString VarName = {};
    bool RoundNearest = false;
    int IFValueType = 0;  // 0 to 4: = > >= < <=
    TQorvanEquationIFSide IFFirstSide = {};
    TQorvanEquationIFSide IFSecoundSide = {};
    TQorvanEquationIFSide IFTrue = {};
    TQorvanEquationIFSide IFFalse = {};
    QString VarString = {};  // the text that it was read from
};
using TQorvanEquationVariables = QList<TQorvanEquationVariable>;

class TQorvanEquation
{
public:
    struct ElementCounts
    {
        int LeftSideCount = 0;
        int RightSideCount = 0;

        bool operator==(const ElementCounts&) const = default;
    };

    explicit TQorvanEquation(Tconnection& connection, TQorvanEquationElements elements = {});

    // The value of the formula's last part; 0 when there is no such formula. The elements receive what it assigns, and
    // their counts. A malformed formula raises and leaves them as they were.
    static Extended CalcEquation(Tu_session& session, Tconnection& connection, int equationId,
                                 TQorvanEquationElements& elements);
    // How one formula, or all of them together, use an element. Nothing for a name that is no element.
    static std::optional<ElementCounts> GetElementCount(Tu_session& session, Tconnection& connection, int equationId,
                                                        const TQorvanEquationElements& elements, const QString& name);
    static std::optional<ElementCounts> GetElementCount(Tu_session& session, Tconnection& connection,
                                                        const TQorvanEquationElements& elements, const QString& name);
    // Whether the tokens can be evaluated, with 1 for every element.
    bool TestEquation(const TQorvanEquationVariables& variables);

    // The stored forms of one token and of a whole formula.
    static TQorvanEquationVariable StringToExperVar(Tu_session& session, const QString& text);
    static QString ExperVarToString(const TQorvanEquationVariable& token);
    static QString EquationToString(const TQorvanEquationVariables& tokens);

private:
    void LoadEquation(Tu_session& session, int equationId);
    void SetAllElementsToOne();
    Extended Calculate();
    Extended EvaluatePart(TQorvanEquationVariables part);
    QString ExpressionOf(const TQorvanEquationVariable& token);
    Extended CompareIf(const TQorvanEquationVariable& token);
    Extended GetElementValue(const TQorvanEquationVariable& token);
    TQorvanEquationElement* FindElement(const QString& name);

    Tconnection& FConnection;
    TQorvanEquationElements FElements;
    TQorvanEquationVariables FVariables;
};
