// The values an expression of a user column may use: a letter for every number and date column of the data grid, each
// with its value in the current and the previous row and its minimum, maximum, sum and average, the parts of dates,
// and the number inputs of the grid's window. It turns the short names that the user types into the stored quoted
// references and back.
#pragma once

#include "Grids/QorvanStringGrid.h"

#include <QPointer>
#include <QWidget>

class GridButton;
class TQorvanFrame;

struct TNumVar
{
    QString Name;
    double Value = 0;
};

/// A row of the variables list.
class TGridRow_ColVar : public TQorvanGridRow
{
public:
    enum TVarType
    {
        vtNormal,
        vtParentDate,
        vtDay,
        vtMonth,
        vtYear,
        vtCount
    };

    /// The column's name, with "#DAY", "#MONTH", "#YEAR" or "#COUNT" for a part of a date; empty without a column.
    QString GetReleatedColName() const;

    TQorvanGridCol* ReleatedCol = nullptr;
    TVarType VarType = vtNormal;
};

/// A row of the list of inputs of the window.
class TGridRow_TextBoxVar : public TQorvanGridRow
{
public:
    QPointer<TQorvanFrame> ReleatedFrame;
};

class Tframe_NumColsList : public QWidget
{
    Q_OBJECT
public:
    enum TDataColsType
    {
        dctCurrValue,
        dctPrivValue,
        dctMaxValue,
        dctMinValue,
        dctSumValue,
        dctAvgValue,
        dctTextBoxVal
    };

    explicit Tframe_NumColsList(QWidget* parent = nullptr);

    /// Set the data grid and the edited column first.
    void InitFrame();
    void FillNumVarValues(int row);
    /// The name and value of a kind in a data row (from 0) of the variables, or of an input for dctTextBoxVal.
    TNumVar GetNumVar(int varIndex, TDataColsType kind) const;
    QString SelectedVar() const;
    int VarsCount() const { return grdNumuricVars->DataRowsCount(); }
    int BoxesCount() const { return grdTextBoxesVars->DataRowsCount(); }
    TDataColsType DataColsType() const { return FDataColsType; }
    void ShowDataColsType(TDataColsType kind);

    /// The short names as quoted references, and back.
    QString EncodeExper(const QString& exper) const;
    QString DecodeExper(const QString& exper) const;

    QPointer<TQorvanStringGrid> DataGrid;
    TQorvanGridCol* EditingCol = nullptr;
    TQorvanStringGrid* grdNumuricVars;
    TQorvanStringGrid* grdTextBoxesVars;
    std::map<TDataColsType, GridButton*> Buttons;

private:
    struct Names
    {
        QString Name;
        QString Reference;
    };

    void InitVarsGrid();
    void InitBoxesGrid();
    void FillVars();
    void FillBoxes();
    /// Every short name with its reference, those of the longest names first.
    std::vector<Names> AllNames() const;
    TQorvanGridCol* NameCol(TDataColsType kind) const;
    TQorvanGridCol* ValueCol(TDataColsType kind) const;

    TDataColsType FDataColsType = dctCurrValue;
    TQorvanGridCol *Col_OrginalIndex = nullptr, *Col_Grouping = nullptr, *Col_VarName = nullptr;
    std::map<TDataColsType, std::pair<TQorvanGridCol*, TQorvanGridCol*>> FKindCols;  // name and value columns
    TQorvanGridCol *Col_TextBoxName = nullptr, *Col_TextBoxNum = nullptr, *Col_TextBoxValue = nullptr;
};
