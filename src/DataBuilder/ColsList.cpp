#include "DataBuilder/ColsList.h"

#include "DataBuilder/DynamicColumn.h"
#include "Grids/QorvanStringGrid.h"
#include "core/AccProcs.h"
#include "core/QorvanConnection.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int TempNodeRole = Qt::UserRole + 1;

/// The chain from the root node down to this one.
std::vector<const TQorvanDataBuliderTreeNode*> ChainTo(const TQorvanDataBuliderTreeNode& node)
{
    std::vector<const TQorvanDataBuliderTreeNode*> chain;
    for (const TQorvanDataBuliderTreeNode* step = &node; step; step = step->ParentNode)
        chain.insert(chain.begin(), step);
    return chain;
}

}  // namespace

Tframe_DataBuilderColsList::Tframe_DataBuilderColsList(QWidget* parent)
    : QWidget(parent), tvTreeTables(new QTreeWidget), grdFields(new TQorvanStringGrid), edtFieldsSearch(new QLineEdit)
{
    setObjectName("frame_DataBuilderColsList");
    tvTreeTables->setObjectName("tvTreeTables");
    tvTreeTables->setHeaderLabel(TAccProcs::TranslateLang(8749_tag));
    grdFields->setObjectName("grdFields");
    grdFields->ParentFrameClass = nullptr;
    grdFields->SaveOptions.AutoLoad = grdFields->SaveOptions.AutoSave = false;
    edtFieldsSearch->setObjectName("edtFieldsSearch");
    edtFieldsSearch->setPlaceholderText(TAccProcs::TranslateLang(8750_tag));
    connect(edtFieldsSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (Col_FieldCaption) {
            Col_FieldCaption->QuickFilterText = text;
            grdFields->RefreshFilter();
        }
    });
    connect(tvTreeTables, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { AddForeignKeyNodes(*item); });
    connect(tvTreeTables, &QTreeWidget::currentItemChanged, this, [this] {
        FillFieldsList();
        if (FDataGrid)
            ShowCurrentValues(FDataGrid->Row());
        edtFieldsSearch->clear();
    });

    auto* fields = new QWidget;
    auto* fieldsLayout = new QVBoxLayout(fields);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    fieldsLayout->addWidget(new QLabel(TAccProcs::TranslateLang(8751_tag)));
    fieldsLayout->addWidget(edtFieldsSearch);
    fieldsLayout->addWidget(grdFields, 1);
    auto* splitter = new QSplitter;
    splitter->addWidget(tvTreeTables);
    splitter->addWidget(fields);
    (new QVBoxLayout(this))->addWidget(splitter);
    layout()->setContentsMargins(0, 0, 0, 0);
}

Tframe_DataBuilderColsList::~Tframe_DataBuilderColsList() = default;

void Tframe_DataBuilderColsList::SetDataGrid(TQorvanStringGrid* grid)
{
    FDataGrid = grid;
    if (!grid)
        return;
    GridColors colours = grdFields->Colors();
    colours.FirstRow = grid->Colors().FirstRow;
    colours.SecoundRow = grid->Colors().SecoundRow;
    colours.Fixed = grid->Colors().Fixed;
    grdFields->SetColors(colours);
    setLayoutDirection(grid->layoutDirection());
}

bool Tframe_DataBuilderColsList::InitFrame(bool initForAddionalData)
{
    FAddionalDataMode = initForAddionalData;
    InitFieldsGrid();
    FillTablesTree();
    return FDataGrid && !TQG_DynamicDataProcs::GetDataProcs(*FDataGrid).UsedReferances().empty();
}

void Tframe_DataBuilderColsList::InitFieldsGrid()
{
    grdFields->SetSimpleMode();
    grdFields->ClearData();
    grdFields->SetColCount(0);
    Col_FieldSelect = nullptr;
    if (!FAddionalDataMode)
        Col_FieldSelect = grdFields->AddCol(
            {.Name = "FieldSelect", .Title = TAccProcs::TranslateLang(8752_tag), .Width = 40, .DataType = dtBoolean});
    Col_FieldCaption = grdFields->AddCol({.Name = "FieldCaption",
                                          .Title = TAccProcs::TranslateLang(8753_tag),
                                          .Width = FAddionalDataMode ? 40 : 50,
                                          .ReadOnly = FAddionalDataMode});
    Col_FieldCurrVal = grdFields->AddCol({.Name = "FieldCurrVal",
                                          .Title = TAccProcs::TranslateLang(8754_tag),
                                          .Width = FAddionalDataMode ? 50 : 40,
                                          .ReadOnly = true});
    grdFields->Options.Editing = !FAddionalDataMode;
    grdFields->AutoSizeColsToGridWidth();
    grdFields->OnAfterUserCellChanged.Remove(FUserEditListener);
    FUserEditListener = grdFields->OnAfterUserCellChanged.Add(
        [this](const GridCellChange& change) {
            // A caption edited in the picker chooses its field.
            if (&change.Col == Col_FieldCaption && Col_FieldSelect)
                Col_FieldSelect->GetCellObject(change.Row.Row())->SetAsBoolean(true);
            if (&change.Col == Col_FieldCaption || &change.Col == Col_FieldSelect)
                emit SelectChange();
        },
        this);
}

const TQorvanDataBuliderTreeNode* Tframe_DataBuilderColsList::NodeOf(const QTreeWidgetItem* item) const
{
    const auto found = FNodes.find(item);
    return found == FNodes.end() ? nullptr : found->second.get();
}

QTreeWidgetItem* Tframe_DataBuilderColsList::AddNode(QTreeWidgetItem* parent,
                                                     std::unique_ptr<TQorvanDataBuliderTreeNode> node)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvTreeTables);
    item->setText(0, node->Caption);
    TQorvanDataBuliderTable& table = *node->Table;
    FNodes[item] = std::move(node);
    // The tables behind the foreign keys are found when the node opens, not before.
    for (const TQorvanDataBuliderSQL::TLine& line : table.SQL().Lines())
        if (line.PartType == TQorvanDataBuliderSQL::ptSelectPart &&
            line.Field->FieldType == TQorvanDataBuliderSQL::ftKeyForeign &&
            table.Parent().GetTableByPrimaryKeyName(line.Field->RelativeKeys)) {
            auto* placeholder = new QTreeWidgetItem(item);
            placeholder->setText(0, TAccProcs::TranslateLang(8755_tag));
            placeholder->setData(0, TempNodeRole, true);
            break;
        }
    return item;
}

void Tframe_DataBuilderColsList::FillTablesTree()
{
    tvTreeTables->clear();
    FNodes.clear();
    if (!FDataGrid)
        return;
    for (TQG_DynamicData::TReferance* ref : TQG_DynamicDataProcs::GetDataProcs(*FDataGrid).UsedReferances())
        for (TQorvanDataBuliderTable* table : ref->UsedByObjects)
            AddNode(nullptr, std::make_unique<TQorvanDataBuliderTreeNode>(
                                 TQorvanDataBuliderTreeNode{table, ref, nullptr, nullptr, table->Caption()}));
}

void Tframe_DataBuilderColsList::AddForeignKeyNodes(QTreeWidgetItem& item)
{
    if (item.childCount() != 1 || !item.child(0)->data(0, TempNodeRole).toBool())
        return;
    delete item.child(0);
    const TQorvanDataBuliderTreeNode& node = *NodeOf(&item);
    for (const TQorvanDataBuliderSQL::TLine& line : node.Table->SQL().Lines()) {
        if (line.PartType != TQorvanDataBuliderSQL::ptSelectPart ||
            line.Field->FieldType != TQorvanDataBuliderSQL::ftKeyForeign)
            continue;
        TQorvanDataBuliderTable* related = node.Table->Parent().GetTableByPrimaryKeyName(line.Field->RelativeKeys);
        if (!related)
            continue;
        AddNode(&item, std::make_unique<TQorvanDataBuliderTreeNode>(TQorvanDataBuliderTreeNode{
                           related, node.Ref, line.Field.get(), &node,
                           QString("%1 (%2)").arg(line.Field->Caption, related->Caption())}));
    }
}

void Tframe_DataBuilderColsList::FillFieldsList()
{
    FRowFields.clear();
    GridUpdate update(*grdFields);
    grdFields->ClearData();
    const TQorvanDataBuliderTreeNode* node = NodeOf(tvTreeTables->currentItem());
    if (!node)
        return;
    for (const TQorvanDataBuliderSQL::TLine& line : node->Table->SQL().Lines())
        if (line.PartType == TQorvanDataBuliderSQL::ptSelectPart &&
            line.Field->FieldType > TQorvanDataBuliderSQL::ftKeyTree)
            FRowFields.push_back(line.Field.get());
    if (node->Table->HaveTreeTable())
        FRowFields.push_back(node->Table->AllGroupsNameField());
    grdFields->SetRowCount(int(FRowFields.size()) + grdFields->FixedRows());
    for (size_t index = 0; index < FRowFields.size(); ++index)
        Col_FieldCaption->GetCellObject(int(index) + grdFields->FixedRows())->SetAsString(FRowFields[index]->Caption);
}

void Tframe_DataBuilderColsList::ShowCurrentValues(int row)
{
    for (int index = grdFields->FirstDataRow(); index < grdFields->RowCount(); ++index)
        Col_FieldCurrVal->GetCellObject(index)->SetAsString({});
    const TQorvanDataBuliderTreeNode* node = NodeOf(tvTreeTables->currentItem());
    TQorvanGridRow* rowObj = FDataGrid ? FDataGrid->GetRowObject(row) : nullptr;
    if (!node || !rowObj || FRowFields.empty())
        return;
    const int value = rowObj->Attached<TQG_RowReferances>().GetRefValue(node->Ref->RefName);
    if (value == 0)
        return;
    const std::vector<const TQorvanDataBuliderTreeNode*> chain = ChainTo(*node);
    TQorvanDataBuliderQuery query(*FDataGrid->GetMyConnection(), node->Table->Parent());
    TQorvanDataBuliderQuery::TSelectTable* last = nullptr;
    QStringList names;
    for (const TQorvanDataBuliderSQL::TSQLField* field : FRowFields)
        names << field->FirstName();
    for (size_t index = 0; index < chain.size(); ++index)
        last = &query.AddSelectFields(
            chain[index]->Table, index + 1 == chain.size() ? names : QStringList(),
            index == 0 ? TQorvanDataBuliderQuery::jtDefualt : TQorvanDataBuliderQuery::jtInnerJoin, last,
            chain[index]->ParentField ? chain[index]->ParentField->FirstName() : QString());
    query.AddWhereByKeyField(value);
    const TQuery record = FDataGrid->GetMyConnection()->Query(query.BuildSQL());
    if (record.IsEmpty())
        return;
    for (size_t index = 0; index < FRowFields.size(); ++index) {
        const int field = record.FieldIndex(query.GetFieldSQLName(*last->Table, FRowFields[index]->FirstName()));
        if (field >= 0)
            Col_FieldCurrVal->GetCellObject(int(index) + grdFields->FixedRows())->SetAsString(record[field].AsString());
    }
}

void Tframe_DataBuilderColsList::RefreshData(int row)
{
    ShowCurrentValues(row);
}

int Tframe_DataBuilderColsList::SelectedCount() const
{
    if (!Col_FieldSelect)
        return 0;
    int count = 0;
    for (int index = grdFields->FirstDataRow(); index < grdFields->RowCount(); ++index)
        count += index - grdFields->FirstDataRow() < int(FRowFields.size()) &&
                 Col_FieldSelect->GetCellObject(index)->AsBoolean();
    return count;
}

void Tframe_DataBuilderColsList::AddColsToGrid(bool isPublicCols)
{
    const TQorvanDataBuliderTreeNode* node = NodeOf(tvTreeTables->currentItem());
    if (!node || !FDataGrid || !Col_FieldSelect)
        return;
    QStringList names, captions;
    for (size_t index = 0; index < FRowFields.size(); ++index) {
        const int row = int(index) + grdFields->FixedRows();
        if (!Col_FieldSelect->GetCellObject(row)->AsBoolean())
            continue;
        names << FRowFields[index]->FirstName();
        captions << Col_FieldCaption->GetCellObject(row)->AsString();
    }
    if (names.isEmpty())
        return;
    QStringList tables, keys;
    for (const TQorvanDataBuliderTreeNode* step : ChainTo(*node)) {
        tables << step->Table->Name();
        keys << (step->ParentField ? step->ParentField->FirstName() : QString());
    }
    DynamicColumns::AddDynamicColsToGrid(*FDataGrid, tables.join(u','), keys.join(u','), node->Ref->RefName, names,
                                         captions, isPublicCols);
}
