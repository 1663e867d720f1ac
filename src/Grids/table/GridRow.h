// One row of a grid. It holds the row's texts and keeps its address while rows are sorted, inserted and deleted.
// Screens derive from it to tie their own data to a row.
#pragma once

#include "Grids/GridObjects.h"
#include "Grids/GridTypes.h"

#include <map>
#include <memory>
#include <typeindex>
#include <vector>

class TQorvanGridRow
{
public:
    TQorvanGridRow();
    virtual ~TQorvanGridRow();

    TQorvanStringGrid& Grid() const { return *FGrid; }
    int Row() const { return FIndex; }

    /// Neither hidden by code nor filtered out.
    bool Visible() const { return !FHidden && !FFilteredOut; }
    bool PassesFilter() const { return !FFilteredOut; }
    void SetVisible(bool visible);
    void Hide() { SetVisible(false); }
    void Show() { SetVisible(true); }
    /// Its number among the visible rows, from 1; 0 when it is not visible.
    int VisibleNum() const;

    /// With allRowEmpty no column holds a text; without it, no visible column does.
    bool IsEmpty(bool allRowEmpty = true) const;
    /// The stored text; the grid's SetCells changes it.
    const QString& Text(const TQorvanGridCol& col) const;
    TQorvanGridCell& Cell(TQorvanGridCol& col);
    /// The cell object if one has been made.
    TQorvanGridCell* FindCell(const TQorvanGridCol& col) const;

    QColor Color() const { return FColor; }
    void SetColor(const QColor& color);
    const TQorvanGridLegend* Legend() const { return FLegend; }
    void SetLegend(const TQorvanGridLegend* legend);
    int Height() const;
    void SetHeight(int height);

    /// Copies a row of this grid or, matching the columns by name, of another.
    virtual void Assign(const TQorvanGridRow& source);

    /// The row's one object of class T, made on first use.
    template <std::derived_from<TQorvanGridRowSubObject> T>
    T& Attached()
    {
        const auto make = [](TQorvanGridRow& row) -> SubObject { return std::make_unique<T>(row); };
        return static_cast<T&>(Attach(typeid(T), make));
    }

    qint64 ID = 0;
    qint64 RefID = 0;
    bool ReadOnly = false;
    /// Rows of a lower weight come first whatever the sort, which keeps a totals row at the end.
    int SortWeight = 0;

private:
    friend class TQorvanStringGrid;

    using SubObject = std::unique_ptr<TQorvanGridRowSubObject>;
    using SubObjectClass = SubObject (*)(TQorvanGridRow&);
    struct Extras;

    TQorvanGridRowSubObject& Attach(std::type_index type, SubObjectClass make);
    Extras& NeedExtras();
    void Store(const TQorvanGridCol& col, QString text);
    void Forget(const TQorvanGridCol& col);

    TQorvanStringGrid* FGrid = nullptr;
    std::vector<QString> FTexts;  // by the column's slot, so that moving a column touches no row
    std::unique_ptr<Extras> FExtras;
    const TQorvanGridLegend* FLegend = nullptr;
    QColor FColor;
    int FIndex = -1;
    int FUnsortedOrder = 0;
    int FHeight = 0;
    bool FHidden = false;
    bool FFilteredOut = false;
};

using TQorvanGridRowList = std::vector<TQorvanGridRow*>;
