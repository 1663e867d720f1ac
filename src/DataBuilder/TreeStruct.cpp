#include "DataBuilder/TreeStruct.h"

#include "Grids/GridHooks.h"
#include "Grids/QorvanStringGrid.h"
#include "core/AccProcs.h"
#include "core/QorvanConnection.h"
#include "core/sql/IdList.h"
#include "core/sql/Query.h"

#include <QScopedValueRollback>

namespace {

using TSQLField = TQorvanDataBuliderSQL::TSQLField;

TQorvanGridTreeStructRowSubObject& TreeOf(TQorvanGridRow& row)
{
    return row.Attached<TQorvanGridTreeStructRowSubObject>();
}

const TQorvanGridTreeStructRowSubObject& TreeOf(const TQorvanGridRow& row)
{
    return const_cast<TQorvanGridRow&>(row).Attached<TQorvanGridTreeStructRowSubObject>();
}

/// The order numbers of a path; the unknown group's "z" goes after every number.
std::vector<qint64> OrderNumbers(const QString& order)
{
    std::vector<qint64> numbers;
    for (const QStringView part : QStringView(order).split(u',')) {
        bool isNumber = false;
        const qint64 number = part.toLongLong(&isNumber);
        numbers.push_back(isNumber ? number : std::numeric_limits<qint64>::max());
    }
    return numbers;
}

/// A chain of foreign keys ends where it would come back to a table that it passed: it would go round for ever.
bool OnChain(const TQorvanDataBuliderTable& table, const TQorvanDataBuliderTable& last,
             const TQorvanDataBuliderTreeNode* before)
{
    if (&table == &last)
        return true;
    for (const TQorvanDataBuliderTreeNode* step = before; step; step = step->ParentNode)
        if (step->Table == &table)
            return true;
    return false;
}

}  // namespace

// The nodes

void TQorvanGridDataBuliderTreeNodeList::FillFromGridDataProc(TQorvanStringGrid& grid)
{
    FNodes.clear();
    for (TQG_DynamicData::TReferance* ref : TQG_DynamicDataProcs::GetDataProcs(grid).UsedReferances())
        for (TQorvanDataBuliderTable* table : ref->UsedByObjects)
            AddTableNodes(*table, *ref, nullptr, {}, nullptr);
}

void TQorvanGridDataBuliderTreeNodeList::AddTableNodes(TQorvanDataBuliderTable& table, TQG_DynamicData::TReferance& ref,
                                                       const TSQLField* parentField, const QString& caption,
                                                       const TQorvanDataBuliderTreeNode* parentNode)
{
    const QString shown = caption.isEmpty() ? table.Caption() : caption;
    const TQorvanDataBuliderTreeNode* own = nullptr;
    const auto addOwn = [&](const QString& text) {
        FNodes.push_back(std::make_unique<TQorvanDataBuliderTreeNode>(
            TQorvanDataBuliderTreeNode{&table, &ref, parentField, parentNode, text}));
        own = FNodes.back().get();
    };
    if (table.HaveTreeTable()) {
        const TSQLField* groups = table.AllGroupsNameField();
        addOwn(shown.isEmpty() ? groups->Caption : shown + " / " + groups->Caption);
    }
    for (const TQorvanDataBuliderSQL::TLine& line : table.SQL().Lines()) {
        if (line.PartType != TQorvanDataBuliderSQL::ptSelectPart ||
            line.Field->FieldType != TQorvanDataBuliderSQL::ftKeyForeign)
            continue;
        TQorvanDataBuliderTable* related = table.Parent().GetTableByPrimaryKeyName(line.Field->RelativeKeys);
        if (!related || OnChain(*related, table, parentNode))
            continue;
        if (!own)
            addOwn(shown);
        const QString through = shown.isEmpty() ? line.Field->Caption : shown + " - " + line.Field->Caption;
        AddTableNodes(*related, ref, line.Field.get(), through, own);
    }
}

std::vector<const TQorvanDataBuliderTreeNode*> TQorvanGridDataBuliderTreeNodeList::TreeNodes() const
{
    std::vector<const TQorvanDataBuliderTreeNode*> nodes;
    for (const auto& node : FNodes) {
        if (!node->Table->HaveTreeTable())
            continue;
        const bool repeated = std::ranges::any_of(nodes, [&](const TQorvanDataBuliderTreeNode* known) {
            return known->Table == node->Table && known->ParentField && node->ParentField &&
                   known->ParentField->FirstName() == node->ParentField->FirstName() &&
                   known->ParentNode != node->ParentNode;
        });
        if (!repeated)
            nodes.push_back(node.get());
    }
    return nodes;
}

// A row's place

void TQorvanGridTreeStructRowSubObject::RecalcOrderStr()
{
    QStringList parts;
    for (TQorvanGridRow* row = &Row; row; row = TreeOf(*row).FatherRow) {
        const TQorvanGridTreeStructRowSubObject& tree = TreeOf(*row);
        parts.prepend(tree.IsGroupRow ? QString::number(tree.OrderID) : "0");
    }
    OrderStr = parts.join(u',');
    for (TQorvanGridRow* below : SubRowsList)
        TreeOf(*below).RecalcOrderStr();
}

void TQorvanGridTreeStructRowSubObject::CloseGroup()
{
    UserOpenStatus = false;
    const std::function<void(TQorvanGridRow&)> hide = [&](TQorvanGridRow& row) {
        for (TQorvanGridRow* below : TreeOf(row).SubRowsList) {
            below->Hide();
            hide(*below);
        }
    };
    hide(Row);
}

void TQorvanGridTreeStructRowSubObject::OpenGroup()
{
    UserOpenStatus = true;
    const std::function<void(TQorvanGridRow&)> show = [&](TQorvanGridRow& row) {
        for (TQorvanGridRow* below : TreeOf(row).SubRowsList) {
            below->Show();
            if (const auto& tree = TreeOf(*below); tree.IsGroupRow && tree.UserOpenStatus)
                show(*below);
        }
    };
    show(Row);
}

// The tree

TQG_DynamicTreeStruc::TQG_DynamicTreeStruc(TQorvanStringGrid& grid) : TQorvanGridObject(grid)
{
    // The rows of a fill are new: the open states stay, the rows of the old tree are gone.
    GridHooks::Registry().BeforeFill.Add(
        [this](TQorvanStringGrid& filled, GridFillSource) {
            if (&filled != &Grid)
                return;
            FTreeRows.clear();
            FUnknownGroupRow = nullptr;
            FShown = false;
        },
        this);
    // A sort by columns orders the rows within their groups; the groups keep their places.
    GridHooks::Registry().Sorting.Add(
        [this](TQorvanStringGrid& sorted, TQorvanGridRowList& order) {
            if (&sorted == &Grid && FShown)
                KeepTreeOrder(order);
        },
        this);
    grid.OnCellChanged.Add(
        [this](const GridCellChange& change) { SyncCellValue(change.Col, change.Row, change.OldValue, change.Value); },
        this);
    // A tap on a group's first cell opens or closes it.
    grid.OnClickCell.Add(
        [this](int row, int col) {
            TQorvanGridRow* rowObj = FShown ? Grid.GetRowObject(row) : nullptr;
            if (!rowObj || col != Grid.GetFirstVisibleCol() || !TreeOf(*rowObj).IsGroupRow)
                return;
            if (TreeOf(*rowObj).UserOpenStatus)
                CloseTreeStrctRow(*rowObj);
            else
                OpenTreeStrctRow(*rowObj);
        },
        this);
}

QColor TQG_DynamicTreeStruc::LevelColour(int level)
{
    // As stored: blue in the high byte, then green, then red.
    static const quint32 colours[] = {0x00CB8679, 0x00F5A542, 0x0050AF4C, 0x00636E8D,
                                      0x008B7D60, 0x00C868BA, 0x0007C1FF};
    const quint32 bgr = colours[std::clamp(level, 0, int(std::size(colours)) - 1)];
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

bool TQG_DynamicTreeStruc::TreeOrderLess(const TQorvanGridRow& left, const TQorvanGridRow& right)
{
    const TQorvanGridTreeStructRowSubObject& a = TreeOf(left);
    const TQorvanGridTreeStructRowSubObject& b = TreeOf(right);
    // Numbers as numbers, so that the tenth sibling follows the ninth.
    const std::vector<qint64> first = OrderNumbers(a.OrderStr);
    const std::vector<qint64> second = OrderNumbers(b.OrderStr);
    if (first != second)
        return first < second;
    return a.OrderID < b.OrderID;
}

void TQG_DynamicTreeStruc::AddTreeRows(const TQorvanDataBuliderTreeNode* node)
{
    {
        GridUpdate update(Grid);
        RemoveTreeRows();
        FShown = false;
        FNode = node;
    }
    if (!node)
        return;
    {
        GridUpdate update(Grid);
        struct SortAtEnd
        {
            TQG_DynamicTreeStruc& Tree;
            ~SortAtEnd() { Tree.SortByTree(); }
        } sortAtEnd{*this};
        LoadRefKeyValues(*node);
        LoadGroups(*node);
        CollectFloatCols();
        AddGroupRows();
        AttachDataRows();
        FShown = true;
        // The groups open and close as they did before the tree was built again.
        for (TQorvanGridRow* row : FTreeRows)
            if (const auto found = FOpenStates.find(TreeOf(*row).CurrGroupID); found != FOpenStates.end() && !*found)
                TreeOf(*row).CloseGroup();
    }
    GridUpdate update(Grid);
    for (TQorvanGridRow* row : FTreeRows)
        row->SetHeight(int(Grid.DefaultRowHeight() * 1.5));
}

void TQG_DynamicTreeStruc::RemoveTreeRows()
{
    // A refill has taken the rows away already, and with them the group rows.
    const TQorvanGridRowList live = Grid.DataRows();
    const std::set<const TQorvanGridRow*> alive(live.begin(), live.end());
    for (TQorvanGridRow* row : FTreeRows)
        if (alive.contains(row))
            FOpenStates[TreeOf(*row).CurrGroupID] = TreeOf(*row).UserOpenStatus;
    std::vector<int> rows;
    for (TQorvanGridRow* row : Grid.DataRows()) {
        TQorvanGridTreeStructRowSubObject& tree = TreeOf(*row);
        if (tree.IsGroupRow)
            rows.push_back(row->Row());
        else
            row->Show();
        tree.SubRowsList.clear();
        tree.FatherRow = nullptr;
    }
    if (!rows.empty())
        Grid.DeleteRows(rows);
    FTreeRows.clear();
    FUnknownGroupRow = nullptr;
}

void TQG_DynamicTreeStruc::LoadRefKeyValues(const TQorvanDataBuliderTreeNode& node)
{
    FRefKeyValueList.clear();
    const TQG_DynamicData::TReferance& ref = *node.Ref;
    if (ref.UniqueValues.empty())
        return;
    std::vector<const TQorvanDataBuliderTreeNode*> chain;
    for (const TQorvanDataBuliderTreeNode* step = &node; step; step = step->ParentNode)
        chain.insert(chain.begin(), step);
    const auto alias = [](size_t index) { return Identifier("t" + QString::number(index)); };
    TQorvanDataBuliderTable& table = *node.Table;
    const QString key = table.KeyMasterField()->FirstName();
    Sql from("{} {}", Identifier(chain.front()->Table->DBViewName()), alias(0));
    for (size_t index = 1; index < chain.size(); ++index)
        from += Sql(" inner join {} {} on {}.{} = {}.{}", Identifier(chain[index]->Table->DBViewName()), alias(index),
                    alias(index), Identifier(chain[index]->Table->KeyMasterField()->FirstName()), alias(index - 1),
                    Identifier(chain[index]->ParentField->FirstName()));
    const size_t last = chain.size() - 1;
    IdList keys;
    for (const int value : ref.UniqueValues)
        keys.Add(value);
    const TQuery query = Grid.GetMyConnection()->Query(
        Sql("select {}.{}, {}.{}, {}.{}, {}._GroupsIDs from {} where {}.{} in {}", alias(0),
            Identifier(chain.front()->Table->KeyMasterField()->FirstName()), alias(last), Identifier(key), alias(last),
            Identifier(table.MainStringField()->FirstName()), alias(last), from, alias(0),
            Identifier(chain.front()->Table->KeyMasterField()->FirstName()), keys));
    for (const Row& row : query)
        FRefKeyValueList.push_back(
            {int(row[0].AsInteger()), int(row[1].AsInteger()), row[2].AsString(), row[3].AsString()});
    std::ranges::sort(FRefKeyValueList, std::greater{}, &TRefKeyValue::Key);
}

void TQG_DynamicTreeStruc::LoadGroups(const TQorvanDataBuliderTreeNode& node)
{
    FGroupsList.clear();
    if (FRefKeyValueList.empty())
        return;
    QStringList ids;
    for (const TRefKeyValue& value : FRefKeyValueList)
        ids << value.GroupIDs.split(u',', Qt::SkipEmptyParts);
    ids.sort();
    ids.removeDuplicates();
    IdList groups;
    for (const QString& id : ids)
        groups.Add(id.toInt());
    TQorvanDataBuliderTable& table = *node.Table;
    const Identifier key(table.KeyMasterField()->FirstName());
    const TQuery query = Grid.GetMyConnection()->Query(
        Sql("select {}, {}, _UnDirectGroupID, _UnDirectGroup, _OrderGroupsIDs from {} where {} in {} "
            "order by _OrderGroupsIDs",
            key, Identifier(table.MainStringField()->FirstName()), Identifier(table.DBViewName()), key, groups));
    for (const Row& row : query)
        FGroupsList.push_back({int(row[0].AsInteger()), int(row[2].AsInteger()), row[1].AsString(), row[3].AsString(),
                               row[4].AsString()});
    // A father before its children: the paths compare number by number.
    std::ranges::stable_sort(FGroupsList, {}, [](const TRefGroup& group) { return OrderNumbers(group.OrderGroupIDs); });
}

void TQG_DynamicTreeStruc::CollectFloatCols()
{
    FFloatColList.clear();
    for (TQorvanGridCol* col : Grid.Cols())
        if (col->IsDataCol() && col->DataType() == dtFloat)
            FFloatColList.push_back(col);
}

void TQG_DynamicTreeStruc::ShowGroupRow(TQorvanGridRow& row)
{
    const TQorvanGridTreeStructRowSubObject& tree = TreeOf(row);
    const int first = Grid.GetFirstVisibleCol();
    if (first >= 0)
        Grid.GetCellObj(first, row.Row())
            ->SetDisplayValue(QString(tree.TreeLevel * 4, u' ') + (tree.UserOpenStatus ? u'\u25BE' : u'\u25B8') + u' ' +
                              tree.CurrGroupName);
    for (const auto& [col, total] : tree.Totals)
        Grid.GetCellObj(col->ColIndex(), row.Row())->SetDisplayValue(TAccProcs::FloatToStr(total));
}

void TQG_DynamicTreeStruc::AddGroupRows()
{
    FTreeRows.clear();
    TQorvanGridRow* previous = nullptr;
    int level = 0;
    TQorvanGridRow* father = nullptr;
    // The grid grows once by all the groups.
    int next = Grid.GetLastEmptyRow();
    Grid.SetRowCount(std::max(Grid.RowCount(), next + int(FGroupsList.size())));
    for (const TRefGroup& group : FGroupsList) {
        TQorvanGridRow& row = *Grid.GetRowObject(next++);
        TQorvanGridTreeStructRowSubObject& tree = TreeOf(row);
        tree.IsGroupRow = true;
        tree.CurrGroupID = group.KeyID;
        tree.CurrGroupName = group.Value;
        tree.FatherGroupID = group.FatherKeyID;
        tree.FatherGroupName = group.FatherValue;
        if (tree.FatherGroupID == 0) {
            level = 0;
            father = nullptr;
        } else {
            for (TQorvanGridRow* p = previous; p; p = TreeOf(*p).FatherRow) {
                const TQorvanGridTreeStructRowSubObject& above = TreeOf(*p);
                if (tree.FatherGroupID == above.FatherGroupID) {
                    level = above.TreeLevel;
                    father = above.FatherRow;
                    break;
                }
                if (tree.FatherGroupID == above.CurrGroupID) {
                    level = above.TreeLevel + 1;
                    father = p;
                    break;
                }
            }
        }
        tree.TreeLevel = level;
        tree.FatherRow = father;
        if (father)
            TreeOf(*father).SubRowsList.push_back(&row);
        tree.OrderID = 1;
        for (auto sibling = FTreeRows.rbegin(); sibling != FTreeRows.rend(); ++sibling)
            if (TreeOf(**sibling).TreeLevel == level && TreeOf(**sibling).FatherRow == father) {
                tree.OrderID = TreeOf(**sibling).OrderID + 1;
                break;
            }
        tree.OrignOrderStr = group.OrderGroupIDs;
        tree.OrderStr =
            father ? TreeOf(*father).OrderStr + u',' + QString::number(tree.OrderID) : QString::number(tree.OrderID);
        FTreeRows.push_back(&row);
        row.SetColor(LevelColour(level));
        row.ReadOnly = true;
        previous = &row;
    }
}

TQorvanGridRow& TQG_DynamicTreeStruc::GetUnknownGroupRow()
{
    if (FUnknownGroupRow)
        return *FUnknownGroupRow;
    TQorvanGridRow& row = *Grid.GetRowObject(Grid.AddRow());
    TQorvanGridTreeStructRowSubObject& tree = TreeOf(row);
    tree.IsGroupRow = tree.IsUnknownGroup = true;
    tree.CurrGroupID = -1;
    tree.CurrGroupName = TAccProcs::TranslateLang(8740_tag);
    tree.OrderStr = tree.OrignOrderStr = "z";
    row.SetColor(LevelColour(0));
    row.ReadOnly = true;
    FTreeRows.push_back(&row);
    FUnknownGroupRow = &row;
    return row;
}

void TQG_DynamicTreeStruc::AddToGroupTotals(TQorvanGridRow& row, const TQorvanGridCol& col, Extended value)
{
    for (TQorvanGridRow* group = TreeOf(row).FatherRow; group; group = TreeOf(*group).FatherRow)
        TreeOf(*group).Totals[&col] += value;
}

void TQG_DynamicTreeStruc::AttachDataRows()
{
    QHash<int, TQorvanGridRow*> groupOf;
    for (TQorvanGridRow* row : FTreeRows)
        groupOf.insert(TreeOf(*row).CurrGroupID, row);
    TQorvanGridRowList dataRows;
    for (TQorvanGridRow* row : Grid.DataRows())
        if (!TreeOf(*row).IsGroupRow && !row->IsEmpty())
            dataRows.push_back(row);
    for (TQorvanGridRow* row : dataRows) {
        TQorvanGridTreeStructRowSubObject& tree = TreeOf(*row);
        const int value = row->Attached<TQG_RowReferances>().GetRefValue(FNode->Ref->RefName);
        const auto found = std::ranges::lower_bound(FRefKeyValueList, value, std::greater{}, &TRefKeyValue::Key);
        const bool known = found != FRefKeyValueList.end() && found->Key == value;
        tree.CurrGroupID = known ? found->Value : 0;
        tree.CurrGroupName = known ? found->ValueStr : QString();
        tree.OrderID = row->Row();
        TQorvanGridRow* group = groupOf.value(tree.CurrGroupID);
        if (!group)
            group = &GetUnknownGroupRow();
        TQorvanGridTreeStructRowSubObject& father = TreeOf(*group);
        father.SubRowsList.push_back(row);
        tree.FatherRow = group;
        tree.OrderStr = father.OrderStr + ",0";
        tree.OrignOrderStr = father.OrignOrderStr + ",0";
        tree.TreeLevel = father.TreeLevel + 1;
        for (const TQorvanGridCol* col : FFloatColList)
            AddToGroupTotals(*row, *col,
                             row->Text(*col).isEmpty() ? 0 : row->Cell(*const_cast<TQorvanGridCol*>(col)).AsFloat());
    }
    for (TQorvanGridRow* row : FTreeRows)
        ShowGroupRow(*row);
}

void TQG_DynamicTreeStruc::KeepTreeOrder(TQorvanGridRowList& order) const
{
    // The data rows of one group share its order string, so that they keep the order they came in.
    std::vector<std::pair<std::vector<qint64>, TQorvanGridRow*>> keyed;
    keyed.reserve(order.size());
    for (TQorvanGridRow* row : order) {
        const TQorvanGridTreeStructRowSubObject& tree = TreeOf(*row);
        std::vector<qint64> key = OrderNumbers(tree.OrderStr);
        key.insert(key.begin(), !tree.IsGroupRow && row->IsEmpty());
        keyed.emplace_back(std::move(key), row);
    }
    std::ranges::stable_sort(keyed, {}, &std::pair<std::vector<qint64>, TQorvanGridRow*>::first);
    for (size_t at = 0; at < keyed.size(); ++at)
        order[at] = keyed[at].second;
}

void TQG_DynamicTreeStruc::SortByTree()
{
    // Each row's key is read once; empty rows stay at the end.
    struct Keyed
    {
        bool Empty;
        std::vector<qint64> Order;
        int OrderID;
        TQorvanGridRow* Row;
    };
    std::vector<Keyed> keyed;
    const TQorvanGridRowList rows = Grid.DataRows();
    keyed.reserve(rows.size());
    for (TQorvanGridRow* row : rows) {
        const TQorvanGridTreeStructRowSubObject& tree = TreeOf(*row);
        keyed.push_back({!tree.IsGroupRow && row->IsEmpty(), OrderNumbers(tree.OrderStr), tree.OrderID, row});
    }
    std::ranges::stable_sort(keyed, [](const Keyed& left, const Keyed& right) {
        return std::tie(left.Empty, left.Order, left.OrderID) < std::tie(right.Empty, right.Order, right.OrderID);
    });
    TQorvanGridRowList order;
    order.reserve(keyed.size());
    for (const Keyed& entry : keyed)
        order.push_back(entry.Row);
    Grid.ReorderRows(order);
}

void TQG_DynamicTreeStruc::OpenTreeStrctRow(TQorvanGridRow& row)
{
    if (!TreeOf(row).IsGroupRow)
        return;
    GridUpdate update(Grid);
    TreeOf(row).OpenGroup();
    FOpenStates[TreeOf(row).CurrGroupID] = true;
    ShowGroupRow(row);
}

void TQG_DynamicTreeStruc::CloseTreeStrctRow(TQorvanGridRow& row)
{
    TQorvanGridRow* group = TreeOf(row).IsGroupRow ? &row : TreeOf(row).FatherRow;
    if (!group)
        return;
    GridUpdate update(Grid);
    TreeOf(*group).CloseGroup();
    FOpenStates[TreeOf(*group).CurrGroupID] = false;
    ShowGroupRow(*group);
    Grid.SetRow(group->Row());
}

void TQG_DynamicTreeStruc::MoveOrderTreeStrctRow(TQorvanGridRow& row, bool moveUp)
{
    TQorvanGridRow* group = TreeOf(row).IsGroupRow ? &row : TreeOf(row).FatherRow;
    if (!group || TreeOf(*group).IsUnknownGroup)
        return;
    TQorvanGridTreeStructRowSubObject& tree = TreeOf(*group);
    if (moveUp && tree.OrderID == 1)
        return;
    const int wanted = tree.OrderID + (moveUp ? -1 : 1);
    for (TQorvanGridRow* other : FTreeRows) {
        TQorvanGridTreeStructRowSubObject& sibling = TreeOf(*other);
        if (other == group || sibling.IsUnknownGroup || sibling.FatherRow != tree.FatherRow ||
            sibling.TreeLevel != tree.TreeLevel || sibling.OrderID != wanted)
            continue;
        std::swap(sibling.OrderID, tree.OrderID);
        sibling.RecalcOrderStr();
        tree.RecalcOrderStr();
        GridUpdate update(Grid);
        SortByTree();
        return;
    }
}

void TQG_DynamicTreeStruc::SyncCellValue(TQorvanGridCol& col, TQorvanGridRow& row, const QString& oldValue,
                                         const QString& newValue)
{
    if (!FShown || FSyncing || col.DataType() != dtFloat || TreeOf(row).IsGroupRow)
        return;
    const QScopedValueRollback guard(FSyncing, true);
    AddToGroupTotals(row, col, TAccProcs::StrToFloat(newValue) - TAccProcs::StrToFloat(oldValue));
    for (TQorvanGridRow* group = TreeOf(row).FatherRow; group; group = TreeOf(*group).FatherRow)
        ShowGroupRow(*group);
}
