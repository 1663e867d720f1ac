// The grouping view of a host frame: one result row for every distinct combination of the group fields' values over the
// visible rows of the data grid, with the chosen summaries of the other fields.
#pragma once

#include "Grids/GridObjects.h"
#include "Grids/extensions/frame/ViewForm.h"
#include "Grids/table/GridRow.h"

#include <QPointer>
#include <QVariantList>
#include <QWidget>

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;
class TQorvanStringGrid;

enum TQorvanGridGroupingFieldType
{
    gftNone,
    gftGroupField,
    gftDataField
};

enum TQorvanGridGroupingType
{
    gtNone,
    gtText,
    gtDaily,
    gtWeekly,
    gtMonthly,
    gtYearly,
    gtNumeric,
    gtCustom
};

enum TQorvanGridGroupingShowType
{
    gstNone,
    gstFirst,
    gstMax,
    gstMin,
    gstSum,
    gstAvg,
    gstConcat,
    gstCount,
    gstLast
};

/// Member k of the set is bit k, as the layout stores it.
using TQorvanGridGroupingShowTypes = quint16;

constexpr TQorvanGridGroupingShowTypes ShowBit(TQorvanGridGroupingShowType type)
{
    return TQorvanGridGroupingShowTypes(1u << type);
}

class TQG_GroupingForm;

/// The role of one column of the data grid, and the button that changes it.
class Tfram_GroupingField : public QWidget
{
    Q_OBJECT
public:
    Tfram_GroupingField(QWidget* parent, const TQorvanGridCol& col, TQG_GroupingForm& form);

    TQorvanGridCol* Col() const;
    const QString& ColName() const { return FColName; }
    void RefreshField();
    QJsonObject SaveToJSON() const;
    void LoadFromJSON(const QJsonObject& json);
    /// The menu of the roles that the column's data type allows.
    void CreateFieldsMenuItems();

    TQorvanGridGroupingFieldType GroupFieldType = gftNone;
    TQorvanGridGroupingType GroupType = gtNone;
    TQorvanGridGroupingShowTypes GroupShowTypes = 0;

    /// Its columns in the result grid: the group's, or one per summary.
    TQorvanGridCol* GroupCol = nullptr;
    TQorvanGridCol* GroupFromCol = nullptr;
    TQorvanGridCol* GroupToCol = nullptr;
    std::map<TQorvanGridGroupingShowType, TQorvanGridCol*> SummaryCols;

private:
    void Choose(TQorvanGridGroupingFieldType role, TQorvanGridGroupingType grouping, TQorvanGridGroupingShowType shown);

    TQorvanStringGrid& FGrid;
    QString FColName;
    TQG_GroupingForm& FForm;
    QToolButton* btnGrouping;
    QLabel* lblFieldCaption;
    QMenu* FMenu;
};

/// A result row knows the key of its group.
class TGroupRow : public TQorvanGridRow
{
public:
    QString GroupStr;
};

class TGroupSaveElement : public TQorvanGridSaveElement
{
    Q_OBJECT
    Q_PROPERTY(QVariantList GroupingFields READ GroupingFields WRITE SetGroupingFields)
public:
    TGroupSaveElement(TQorvanStringGrid& grid, TQG_GroupingForm& form);
    ~TGroupSaveElement() override;

    QVariantList GroupingFields() const;
    void SetGroupingFields(const QVariantList& fields);
    bool Loading() const { return FLoading; }

protected:
    void BeginLoad() override { FLoading = true; }
    void EndLoad() override;

private:
    QPointer<TQG_GroupingForm> FForm;
    QVariantList FLoaded;
    bool FLoading = false;
};

class TQG_GroupingForm : public TQG_ViewForm
{
    Q_OBJECT
public:
    explicit TQG_GroupingForm(QWidget* parent = nullptr);
    ~TQG_GroupingForm() override;

    /// Makes the field frames when the grid asks for it, and rebuilds.
    void Prepare();
    void Rebuild() override;
    /// Shows exactly the summary columns that the fields chose.
    void ApplySummaryVisibility();

    const std::vector<Tfram_GroupingField*>& GroupingFields() const { return FGroupingFields; }
    /// The field of that column, or null.
    Tfram_GroupingField* FieldOf(const QString& colName) const;
    TQorvanStringGrid& ResultGrid() const { return *grdGrouping; }
    bool GroupingEnable() const { return FGroupingEnable; }

    /// Buttons that switch the host's views, shown above the result.

private:
    friend class Tfram_GroupingField;

    void BuildColumns();
    void FillRows();
    void AddSummaryCols(Tfram_GroupingField& field, const TQorvanGridCol& source);

    TQorvanStringGrid* grdGrouping;
    QLabel* lblCaption;
    QVBoxLayout* pnlFields;
    std::vector<Tfram_GroupingField*> FGroupingFields;
    QPointer<TGroupSaveElement> FSaveElement;
    bool FGroupingEnable = false;
    bool FFirstFill = true;
};
