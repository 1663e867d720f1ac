// The tree of a grid's rows: each row goes under the group of the record that its reference names, in the group
// hierarchy of a data-builder table; group rows total the amount columns of everything below them.
#pragma once

#include "DataBuilder/Tables.h"
#include "Grids/GridObjects.h"
#include "Grids/table/GridCol.h"

#include <QColor>
#include <QHash>

class TQorvanGridRow;

/// A way from a grid's reference to a table with groups: straight, or through foreign keys.
struct TQorvanDataBuliderTreeNode
{
    TQorvanDataBuliderTable* Table = nullptr;
    TQG_DynamicData::TReferance* Ref = nullptr;
    const TQorvanDataBuliderSQL::TSQLField* ParentField = nullptr;
    const TQorvanDataBuliderTreeNode* ParentNode = nullptr;
    QString Caption;
};

class TQorvanGridDataBuliderTreeNodeList
{
public:
    /// The nodes of the tables that registered the references which the grid's last fill used.
    void FillFromGridDataProc(TQorvanStringGrid& grid);
    const std::vector<std::unique_ptr<TQorvanDataBuliderTreeNode>>& Nodes() const { return FNodes; }
    /// The nodes whose tables have groups, without repeats of one table reached from different parents.
    std::vector<const TQorvanDataBuliderTreeNode*> TreeNodes() const;

private:
    void AddTableNodes(TQorvanDataBuliderTable& table, TQG_DynamicData::TReferance& ref,
                       const TQorvanDataBuliderSQL::TSQLField* parentField, const QString& caption,
                       const TQorvanDataBuliderTreeNode* parentNode);

    std::vector<std::unique_ptr<TQorvanDataBuliderTreeNode>> FNodes;
};

/// A row's place in the tree.
class TQorvanGridTreeStructRowSubObject : public TQorvanGridRowSubObject
{
public:
    using TQorvanGridRowSubObject::TQorvanGridRowSubObject;

    TQorvanGridRowList SubRowsList;
    int CurrGroupID = 0;
    QString CurrGroupName;
    int FatherGroupID = 0;
    QString FatherGroupName;
    bool IsGroupRow = false;
    TQorvanGridRow* FatherRow = nullptr;
    int TreeLevel = 0;
    QString OrderStr;
    QString OrignOrderStr;
    int OrderID = 0;
    bool UserOpenStatus = true;
    bool IsUnknownGroup = false;
    std::map<const TQorvanGridCol*, Extended> Totals;  ///< Of a group row, per amount column.

    /// Walking up from the row: each group's OrderID, "0" for a data row, joined top-down.
    void RecalcOrderStr();
    void CloseGroup();
    void OpenGroup();
};

class TQG_DynamicTreeStruc : public TQorvanGridObject
{
public:
    explicit TQG_DynamicTreeStruc(TQorvanStringGrid& grid);

    /// Builds the tree of that node; null turns the tree off.
    void AddTreeRows(const TQorvanDataBuliderTreeNode* node);
    bool IsShown() const { return FShown; }
    const TQorvanGridRowList& TreeRows() const { return FTreeRows; }

    void OpenTreeStrctRow(TQorvanGridRow& row);
    void CloseTreeStrctRow(TQorvanGridRow& row);
    void MoveOrderTreeStrctRow(TQorvanGridRow& row, bool moveUp);
    /// Puts the rows into tree order.
    void SortByTree();
    /// Rearranges an order of the rows so that each stays in its group, and the groups in their order.
    void KeepTreeOrder(TQorvanGridRowList& order) const;

    struct TRefKeyValue
    {
        int Key = 0;
        int Value = 0;
        QString ValueStr;
        QString GroupIDs;
    };
    struct TRefGroup
    {
        int KeyID = 0;
        int FatherKeyID = 0;
        QString Value;
        QString FatherValue;
        QString OrderGroupIDs;
    };

    /// The colour of a level of groups.
    static QColor LevelColour(int level);
    /// True when the left one goes first: order strings compare number by number, then the OrderIDs.
    static bool TreeOrderLess(const TQorvanGridRow& left, const TQorvanGridRow& right);

private:
    void LoadRefKeyValues(const TQorvanDataBuliderTreeNode& node);
    void LoadGroups(const TQorvanDataBuliderTreeNode& node);
    void CollectFloatCols();
    void AddGroupRows();
    void AttachDataRows();
    void RemoveTreeRows();
    void ShowGroupRow(TQorvanGridRow& row);
    void AddToGroupTotals(TQorvanGridRow& row, const TQorvanGridCol& col, Extended value);
    TQorvanGridRow& GetUnknownGroupRow();
    void SyncCellValue(TQorvanGridCol& col, TQorvanGridRow& row, const QString& oldValue, const QString& newValue);

    const TQorvanDataBuliderTreeNode* FNode = nullptr;
    std::vector<TRefKeyValue> FRefKeyValueList;  // by Key descending
    std::vector<TRefGroup> FGroupsList;
    TQorvanGridColList FFloatColList;
    TQorvanGridRowList FTreeRows;
    TQorvanGridRow* FUnknownGroupRow = nullptr;
    QHash<int, bool> FOpenStates;  // kept by group across rebuilds
    bool FShown = false;
    bool FSyncing = false;
};
