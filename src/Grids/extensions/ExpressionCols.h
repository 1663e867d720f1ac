// Columns whose cells a user's expression works out from the other columns of the row: numbers, yes or no, and the
// first of a list of cases that fits a column's value. They follow every fill and every change of the cells they read,
// and are kept with the grid's layout.
//
// The stored expression names its values as quoted references: "qty" is the column's value in the row, "_PRE_qty" in
// the previous visible row, "_MIN_qty", "_MAX_qty", "_SUM_qty" and "_AVG_qty" its figures over the rows; "day#DAY",
// "day#MONTH", "day#YEAR" and "day#COUNT" (days from the date to today) read a date column; "_BOX_name" reads the
// number input of that name on the grid's window.
#pragma once

#include "Grids/table/GridCol.h"

#include <QColor>

class TQorvanGridExpressionCol : public TQorvanGridCol
{
public:
    const QString& Exper() const { return FExper; }
    /// Takes the stored form and works out every row again.
    void SetExper(const QString& exper);

    void RefreshRowValue(int row);
    void RefreshAllValues();

    /// The columns whose values the expression reads directly.
    virtual TQorvanGridColList ReferencedCols() const;
    /// Whether it reads the column, directly or through other expression columns.
    bool RefersTo(const TQorvanGridCol& col) const;
    /// Whether its values depend on other rows than their own (previous values and figures over the column).
    virtual bool ReadsOtherRows() const;

    virtual QJsonObject AsJSON() const;
    virtual void SetAsJSON(const QJsonObject& json);
    virtual QString ClassName() const { return "TQorvanGridExpressionCol"; }

    struct Context;

protected:
    /// The row's text; nothing leaves the cell empty.
    virtual std::optional<QString> Calculate(TQorvanGridRow& row, Context& context);
    void TakeExper(const QString& exper);
    QString FExper;

private:
    QStringList FNames;
    QString ValueFor(TQorvanGridRow& row, Context& context);
};

/// Ticked where the expression is not 0.
class TQorvanGridBooleanExperCol : public TQorvanGridExpressionCol
{
public:
    QString ClassName() const override { return "TQorvanGridBooleanExperCol"; }
    QJsonObject AsJSON() const override;
    void SetAsJSON(const QJsonObject& json) override;

    TQorvanPNGIcon TrueIcon = pngCheckedCheckbox;
    TQorvanPNGIcon FalseIcon = pngUncheckedCheckbox;
    bool DrawFalseIcon = false;

protected:
    std::optional<QString> Calculate(TQorvanGridRow& row, Context& context) override;
};

/// The first case whose condition the value of the lookup column meets gives the cell its text and its look.
class TQorvanGridMultiCaseCol : public TQorvanGridExpressionCol
{
public:
    struct TColCase
    {
        enum TCompareType
        {
            ctEqual,
            ctNotEqual,
            ctLargerEqual,
            ctLarger,
            ctSmallerEqual,
            ctSmaller,
            ctContain,
            ctNotContain,
            ctStrEqual
        };

        TCompareType CompareType = ctEqual;
        QString ExperStr;        ///< A value or an expression; column names in braces.
        QString ResultExperStr;  ///< A text with column names in braces, or an expression for a numeric result.
        QColor BackColor;        ///< Invalid: the usual one.
        QColor FontColor;
        TGridFontSize FontSize = fsNormal;
        TGridIconStatus IconStatus = isNone;
        TQorvanPNGIcon IconType{};
        TQorvanPNGSize IconSize = size24;

        bool operator==(const TColCase&) const = default;
    };

    QString ClassName() const override { return "TQorvanGridMultiCaseCol"; }
    TQorvanGridCol* LookupCol() const;
    void SetLookupCol(TQorvanGridCol* col);
    TColDataType ResultType() const { return FResultType; }
    /// dtString composes a text, dtFloat works out a number.
    void SetResultType(TColDataType type);
    std::vector<TColCase> ColCases;
    TColCase& AddCase(TColCase::TCompareType compareType, const QString& experStr, const QString& valueExperStr,
                      const QColor& backColor = {}, TGridIconStatus iconStatus = isNone, TQorvanPNGIcon iconType = {});

    TQorvanGridColList ReferencedCols() const override;
    bool ReadsOtherRows() const override { return false; }
    QJsonObject AsJSON() const override;
    void SetAsJSON(const QJsonObject& json) override;

protected:
    std::optional<QString> Calculate(TQorvanGridRow& row, Context& context) override;

private:
    QString FLookupCol;
    TColDataType FResultType = dtString;
};

namespace ExpressionCols {

TQorvanGridExpressionCol* AddExperCol(TQorvanStringGrid& grid, const QString& name, const QString& title,
                                      const QString& exper);
TQorvanGridBooleanExperCol* AddBoolExperCol(TQorvanStringGrid& grid, const QString& name, const QString& title,
                                            const QString& exper, TQorvanPNGIcon trueIcon = pngCheckedCheckbox,
                                            TQorvanPNGIcon falseIcon = pngUncheckedCheckbox,
                                            bool drawFalseIcon = false);
TQorvanGridMultiCaseCol* AddMultiCaseCol(TQorvanStringGrid& grid, const QString& name, const QString& title,
                                         const QJsonObject& json = {});

/// The quoted reference of a value: the prefix ("", "_PRE_", "_MIN_", "_MAX_", "_SUM_", "_AVG_" or "_BOX_") and the
/// column's name, with "#DAY", "#MONTH", "#YEAR" or "#COUNT" for a part of a date.
QString QuotedReference(const QString& prefix, const QString& refName);
/// The values of quoted references in a row, as an expression column reads them; nothing for a reference that names no
/// column or input.
std::vector<std::optional<double>> ReferenceValues(TQorvanStringGrid& grid, const QStringList& references,
                                                   const TQorvanGridRow& row);

/// Every expression column of the grid, those that others read before them.
void RefreshAll(TQorvanStringGrid& grid);
/// A name for a new user column that no other column of the grid has.
QString NewColName();

/// The entry of a user column in the grid's layout, and what a loaded entry says of the column's creator.
QJsonObject LayoutEntry(const TQorvanGridCol& col, const QString& className, const QJsonValue& colJson);
void TakeCreator(TQorvanGridCol& col, const QJsonObject& entry);

void SaveLayout(TQorvanStringGrid& grid, QJsonObject& layout);
/// Makes the expression columns of a loaded layout that the grid lacks.
void LoadLayout(TQorvanStringGrid& grid, const QJsonObject& layout);

}  // namespace ExpressionCols
