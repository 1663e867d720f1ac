// The picker of data-builder fields: the tables that a grid's rows reach through their references (and, as they are
// opened, the tables behind their foreign keys), the fields of the chosen table with their values for the current row,
// and adding the ticked fields to the grid as dynamic columns. It also serves as the view of a row's additional data.
#pragma once

#include "DataBuilder/TreeStruct.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

class Tframe_DataBuilderColsList : public QWidget
{
    Q_OBJECT
public:
    explicit Tframe_DataBuilderColsList(QWidget* parent = nullptr);
    ~Tframe_DataBuilderColsList() override;

    void SetDataGrid(TQorvanStringGrid* grid);
    /// True when the grid's rows carry references. The additional-data view shows values and ticks nothing.
    bool InitFrame(bool initForAddionalData);
    /// Shows the values of that row of the data grid.
    void RefreshData(int row);
    int SelectedCount() const;
    /// Adds the ticked fields, under their captions as edited, as dynamic columns of the data grid.
    void AddColsToGrid(bool isPublicCols);

    QTreeWidget& TreeTables() const { return *tvTreeTables; }
    TQorvanStringGrid& FieldsGrid() const { return *grdFields; }
    /// The node of a tree item.
    const TQorvanDataBuliderTreeNode* NodeOf(const QTreeWidgetItem* item) const;

signals:
    void SelectChange();

private:
    void InitFieldsGrid();
    void FillTablesTree();
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, std::unique_ptr<TQorvanDataBuliderTreeNode> node);
    void AddForeignKeyNodes(QTreeWidgetItem& item);
    void FillFieldsList();
    void ShowCurrentValues(int row);

    QPointer<TQorvanStringGrid> FDataGrid;
    bool FAddionalDataMode = false;
    QTreeWidget* tvTreeTables;
    TQorvanStringGrid* grdFields;
    QLineEdit* edtFieldsSearch;
    TQorvanGridCol* Col_FieldSelect = nullptr;
    TQorvanGridCol* Col_FieldCaption = nullptr;
    TQorvanGridCol* Col_FieldCurrVal = nullptr;
    std::map<const QTreeWidgetItem*, std::unique_ptr<TQorvanDataBuliderTreeNode>> FNodes;
    std::vector<const TQorvanDataBuliderSQL::TSQLField*> FRowFields;  // per fields-grid row, from the first data row
    int FUserEditListener = 0;
};
