// One column of a grid: its name, type and look, its filter, and the figures over its cells.
#pragma once

#include "Grids/GridHooks.h"
#include "Grids/GridObjects.h"
#include "Grids/table/GridFilter.h"
#include "Grids/table/GridRow.h"

#include <optional>

/// Count, total and extremes of the cells that hold a value.
struct GridFigures
{
    int Count = 0;
    Extended Total = 0;
    Extended Max = 0;
    Extended Min = 0;
    int MaxRow = 0;
    int MinRow = 0;

    void Add(Extended value, int row);
    Extended Avg() const { return Count ? Total / Count : 0; }
};

struct GridStatistics
{
    struct Scope : GridFigures
    {
        Extended TotalTopValues = 0;     ///< Above the current row.
        Extended TotalBottomValues = 0;  ///< From the current row down.
    };

    Scope All;
    Scope Filterd;
    GridFigures Group;  ///< The rows around the current one that the change flags delimit.
};

/// One distinct display text of a column and the rows that show it.
struct GridColValue
{
    QString Text;
    TQorvanGridRowList Rows;
};
using TQorvanGridColValues = std::vector<GridColValue>;

struct GridPickItem
{
    QString Text;
    int Value = 0;
};

class TQorvanGridCol
{
public:
    enum TCreatedBy
    {
        cbDesginCol,
        cbPrivateUser,
        cbPublicUser
    };

    TQorvanGridCol() = default;
    virtual ~TQorvanGridCol() = default;

    TQorvanStringGrid& Grid() const { return *FGrid; }
    int ColIndex() const { return FIndex; }
    /// Null for a row outside the grid.
    TQorvanGridCell* GetCellObject(int row);
    TQorvanGridCell* CurrCell();

    const QString& Name() const { return FName; }
    void SetName(const QString& name);
    QString Title() const;
    void SetTitle(const QString& title);
    const QString& ColGroupTitle() const { return FGroupTitle; }
    void SetColGroupTitle(const QString& title);
    TColDataType DataType() const { return FDataType; }
    void SetDataType(TColDataType type);
    bool IsNumeric() const { return FDataType == dtInteger || FDataType == dtFloat; }
    bool IsTemporal() const { return FDataType >= dtDatetime && FDataType <= dtTime; }

    /// In pixels as drawn. While the grid fits its columns to its width, the given widths act as shares.
    int Width() const;
    /// -1 and anything above 2000 keep the width; 0 makes the column invisible, and any other width visible.
    void SetWidth(int width);
    bool Visible() const { return FVisible && !FHidden; }
    void SetVisible(bool visible);
    /// A hidden column carries data for code: it is neither shown nor offered to the user.
    bool Hidden() const { return FHidden; }
    void SetHidden(bool hidden);
    /// A sticky column stays at the side while the others scroll.
    bool StickyCol() const { return FSticky; }
    void SetStickyCol(bool sticky);

    /// Neither fixed nor a numbering.
    bool IsDataCol() const;
    bool IsUserCol() const { return CreatedBy != cbDesginCol; }
    bool IsDeleted() const { return FDeleted; }
    void DeleteCol();
    /// Takes back the first width, title, visibility and place, unless the column is hidden.
    void SetDefualts();
    /// Columns that do not allow moving keep their places. Answers where the column that stood at toIndex is now.
    int MoveTo(int toIndex);

    const std::vector<GridPickItem>& PickList() const { return FPickList; }
    void AddToPickList(const QString& text, int value) { FPickList.push_back({text, value}); }
    /// Each entry gets its position as its value.
    void SetPickList(const QStringList& texts);
    void ClearPickList() { FPickList.clear(); }

    /// Further settings of extensions, saved with the layout.
    QString GetAddionalVal(const QString& key) const { return FAdditional.value(key).toString(); }
    void SetAddionalVal(const QString& key, const QString& text) { FAdditional[key] = text; }

    /// The form in which the column stores a text; nothing when the text is no value of its type.
    std::optional<QString> Normalize(const QString& text) const;
    /// A stored text as the user reads it.
    QString Format(const QString& text) const;
    /// A stored text as a number or a day count; nothing when it is neither.
    std::optional<Extended> Value(const QString& text) const;
    /// The stored text of a number or a day count.
    QString TextOf(Extended value) const;
    QString DisplayText(const TQorvanGridRow& row) const;

    /// The distinct display texts that are not empty, in the order of their values.
    TQorvanGridColValues Values() const;
    GridStatistics GetStatistics() const;
    Extended MinValue() const { return GetStatistics().All.Min; }
    Extended MaxValue() const { return GetStatistics().All.Max; }
    Extended TotalValues() const { return GetStatistics().All.Total; }
    Extended AvgValues() const { return GetStatistics().All.Avg(); }
    /// Removes the conditions; the grid's RefreshFilter shows the effect.
    void CancelFilter();

    TQorvanGridColSideProcs* SideProcs() const { return FSideProcs.get(); }
    virtual void DoUserChangedCell(int row, const QString& oldValue, const QString& newValue);

    bool ReadOnly = false;
    int MaxPicWidth = 400;                  ///< Pictures wider than this are kept smaller; 0 is no limit.
    bool ChangeColHeightByColWidth = true;  ///< A row grows to show its picture at the column's width.
    bool WrapText = false;
    /// Wrapped at its spaces: asked for, or where a grid fitted to its width has no more room for its texts.
    bool Wraps() const { return WrapText || FFittedWrap; }
    /// The widest of its figures or dates at their size, as a grid fitted to its width measured them, so that all are
    /// drawn at one size where the widest lacks room; 0 elsewhere.
    int FittedFiguresWidth() const { return FFittedFigures; }
    bool FixedWidth = false;  ///< Left alone by the automatic sizing.
    bool AllowMove = true;
    bool AllowSort = true;
    bool AllowFilter = true;
    bool SkipCol = false;  ///< Passed over by the Enter key.
    bool MultiSelectionAsText = false;
    int Tag = 0;
    Qt::Alignment TextAlign;  ///< None aligns by the data type.
    QString DisplayFormat;    ///< A number or date picture.
    QString SuffixText;
    std::optional<Extended> MinLimit;  ///< The user cannot enter less.
    const TQorvanGridLegend* Legend = nullptr;
    GridEditorClass CustomEditorClass;

    TColSortMode SortMode = smNotSorted;
    TQorvanGridFilterList FilterList;
    QString QuickFilterText;

    TCreatedBy CreatedBy = cbDesginCol;
    int CreatedUser = 0;

    QString OrginalTitle;
    int OrginalWidth = 0;
    int OrginalIndex = -1;
    bool OrginalVisible = true;

private:
    friend class TQorvanStringGrid;
    friend class TQorvanGridRow;
    friend class GridLayout;

    enum class Role
    {
        Data,
        RowNumber,
        GroupNumber
    };

    void ResetSettings();
    bool CanMove() const;

    TQorvanStringGrid* FGrid = nullptr;
    int FIndex = -1;
    int FSlot = 0;
    Role FRole = Role::Data;
    QString FName;
    QString FTitle;
    QString FGroupTitle;
    TColDataType FDataType = dtDefualt;
    double FWidth = 0;
    // Of a grid fitted to its width; a column that holds nothing may give up all its room to texts that lack it.
    static constexpr int Collapsed = -1;
    int FFittedWidth = 0;
    bool FFittedWrap = false;
    int FFittedFigures = 0;
    bool FVisible = true;
    bool FHidden = false;
    bool FSticky = false;
    bool FDeleted = false;
    std::vector<GridPickItem> FPickList;
    QJsonObject FAdditional;
    std::unique_ptr<TQorvanGridColSideProcs> FSideProcs;
};

using TQorvanGridColList = std::vector<TQorvanGridCol*>;

/// A figure over the visible rows of a column, worked out when it is asked for.
struct TQorvanGridAggregate
{
    TQorvanGridCol* Col = nullptr;
    TGridAggregateType Type = atSum;
    QString Title;
    std::function<bool(const TQorvanGridRow&)> Condition;  ///< The rows that atCustomCondation adds up.

    Extended Value() const;
    /// The row of the minimum or maximum, 0 when there is none.
    int MinMaxRow() const;
};

/// Draws a line wherever the value of one of its columns changes from one visible row to the next.
struct TQorvanGridChangeFlag
{
    QString Name;
    TQorvanGridColList Cols;
    QColor Color;
    bool ShowGroupFooter = false;  ///< Subtotals of the amount columns above the line.

    bool Separates(const TQorvanGridRow& upper, const TQorvanGridRow& lower) const;
};
